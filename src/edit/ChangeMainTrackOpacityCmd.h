#pragma once
// Sets a track's opacity to the value confirmed at the end of a slider drag; undo sets the value
// from before the drag. A change to the same percent does nothing and is not kept.

#include <cstdint>

#include "base/CBaseCommand.h"

class MainTrackBase;

class ChangeMainTrackOpacityCmd : public CBaseCommand {
public:
    ChangeMainTrackOpacityCmd(MainTrackBase* track, int32_t previousPercent, int32_t newPercent)
        : track_(track), newPercent_(newPercent), previousPercent_(previousPercent) {}

    // False without track or when both percents are equal.
    bool Execute(bool first) override;
    bool Unexecute() override;
    const char* GetName() override { return "change track opacity"; }

private:
    MainTrackBase* track_ = nullptr;
    int32_t newPercent_ = 100;
    int32_t previousPercent_ = 100;
    bool done_ = false;
};
