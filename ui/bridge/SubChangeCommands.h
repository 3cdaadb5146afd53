#pragma once
// How the video wrapper turns a sub-editor's key-frame change (an event number and its arguments)
// into an engine command: the crop editors register the maker of their node commands; without one
// no change is recorded.

#include <QVariantMap>
#include <functional>
#include <memory>

class CBaseCommand;
class IVideoAttribute;

// The command of `event` bound to the clip's video attribute; null for an event that builds none.
using SubChangeCommandMaker = std::function<std::unique_ptr<CBaseCommand>(
    const QVariantMap& arguments, IVideoAttribute* attribute, unsigned event)>;

// Replaces the registered maker (null removes it). GUI thread.
void SetSubChangeCommandMaker(SubChangeCommandMaker maker);
const SubChangeCommandMaker& CurrentSubChangeCommandMaker();
