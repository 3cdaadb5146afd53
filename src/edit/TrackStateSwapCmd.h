#pragma once
// Base of the commands that flip one on/off state of a track (mute, hidden). The command keeps one
// value that it swaps with the track's state on every run, so undo and redo restore exactly what the
// track had. Setting the state the track already has does nothing and is not kept.

#include "base/CBaseCommand.h"

class TrackStateSwapCmd : public CBaseCommand {
public:
    explicit TrackStateSwapCmd(bool value) : value_(value) {}

    bool Execute(bool first) override;
    bool Unexecute() override;

protected:
    // False when the command has no track to work on.
    virtual bool HasTrack() const = 0;
    virtual bool CurrentState() const = 0;
    // Applies value_ to the track and stores the track's previous state in value_.
    virtual void Swap() = 0;

    bool value_ = false;  // the state to apply next

private:
    bool done_ = false;
};
