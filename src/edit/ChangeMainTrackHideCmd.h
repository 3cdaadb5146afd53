#pragma once
// Hides or shows a track. On a picture or effect track the video-effect links of its blocks follow:
// hiding disables each link whose partner lies on a visible track, showing enables it again; links
// to blocks on tracks that are hidden themselves keep their state. Like the mute command it swaps
// one kept value with the track's state; hiding a hidden track (or showing a visible one) does
// nothing and is not kept.

#include "edit/TrackStateSwapCmd.h"

class TrackBase;

class ChangeMainTrackHideCmd : public TrackStateSwapCmd {
public:
    ChangeMainTrackHideCmd(TrackBase* track, bool hidden) : TrackStateSwapCmd(hidden), track_(track) {}

    const char* GetName() override { return "change track diable status"; }

private:
    bool HasTrack() const override { return track_ != nullptr; }
    bool CurrentState() const override;
    void Swap() override;

    TrackBase* track_ = nullptr;
};
