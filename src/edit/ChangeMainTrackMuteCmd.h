#pragma once
// Mutes or unmutes a track. The command keeps one value that it swaps with the track's state on
// every run, so undo and redo restore exactly what the track had. Muting a track that is already
// muted (or the reverse) does nothing and is not kept.

#include "edit/TrackStateSwapCmd.h"

class MainTrackBase;

class ChangeMainTrackMuteCmd : public TrackStateSwapCmd {
public:
    ChangeMainTrackMuteCmd(MainTrackBase* track, bool mute) : TrackStateSwapCmd(mute), track_(track) {}

    const char* GetName() override { return "change track mute property"; }

private:
    bool HasTrack() const override { return track_ != nullptr; }
    bool CurrentState() const override;
    void Swap() override;

    MainTrackBase* track_ = nullptr;
};
