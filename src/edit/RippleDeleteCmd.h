#pragma once
// Deletes a block, or a gap, on a track other than the main video track and closes the hole by
// moving the later blocks left: by the distance from the deleted block's start to the next
// block's start, or by the gap's length. A gap delete that would move nothing is refused.

#include <vector>

#include "base/CBaseCommand.h"
#include "edit/VideoEffectConnectSwap.h"

class BlockBase;
class MainTimeline;
class TrackBase;

class RippleDeleteCmd : public CBaseCommand {
public:
    RippleDeleteCmd(MainTimeline* timeline, BlockBase* block);
    RippleDeleteCmd(MainTimeline* timeline, TrackBase* track, double timeMs);
    // Frees the deleted block when dropped while the delete stands.
    ~RippleDeleteCmd() override;
    RippleDeleteCmd(const RippleDeleteCmd&) = delete;
    RippleDeleteCmd& operator=(const RippleDeleteCmd&) = delete;

    bool Execute(bool first) override;
    bool Unexecute() override;
    const char* GetName() override { return "ripple delete"; }

    struct Shift {
        BlockBase* block = nullptr;
        double startBeforeMs = 0.0;
        double startAfterMs = 0.0;
    };
    const std::vector<Shift>& GetShifts() const { return shifts_; }

private:
    bool PlanBlock();
    bool PlanGap();
    void ShiftFrom(double fromMs, double byMs, const BlockBase* except);

    MainTimeline* timeline_ = nullptr;
    TrackBase* track_ = nullptr;
    bool deleted_ = false;  // the delete stands (executed, not undone)
    double timeMs_ = -1.0;
    BlockBase* block_ = nullptr;
    int blockIndex_ = -1;
    std::vector<Shift> shifts_;
    VideoEffectConnectSwap connects_;
};
