#pragma once
// Hides or shows a track. On a picture or effect track the video-effect links of its blocks follow:
// hiding disables each link whose partner lies on a visible track, showing enables it again; links
// to blocks on tracks that are hidden themselves keep their state. Like the mute command it swaps
// one kept value with the track's state; hiding a hidden track (or showing a visible one) does
// nothing and is not kept.

#include "core/CBaseCommand.h"

class TrackBase;

class ChangeMainTrackHideCmd : public CBaseCommand {
public:
    ChangeMainTrackHideCmd(TrackBase* track, bool hidden) : track_(track), value_(hidden) {}

    bool Execute(bool first) override;
    bool Unexecute() override;
    const char* GetName() override { return "change track diable status"; }

private:
    void Swap();

    TrackBase* track_ = nullptr;
    bool value_ = false;  // the hidden state to apply next
    bool done_ = false;
};
