#pragma once
// Mutes or unmutes a track. The command keeps one value that it swaps with the track's state on
// every run, so undo and redo restore exactly what the track had. Muting a track that is already
// muted (or the reverse) does nothing and is not kept.

#include "core/CBaseCommand.h"

class MainTrackBase;

class ChangeMainTrackMuteCmd : public CBaseCommand {
public:
    ChangeMainTrackMuteCmd(MainTrackBase* track, bool mute) : track_(track), value_(mute) {}

    bool Execute(bool first) override;
    bool Unexecute() override;
    const char* GetName() override { return "change track mute property"; }

private:
    void Swap();

    MainTrackBase* track_ = nullptr;
    bool value_ = false;  // the state to apply next
    bool done_ = false;
};
