#pragma once
// Trims the start and the end of a block. The out-transition of a main-track clip follows the
// clip's end; a transition between two clips grows or shrinks at both ends alike. A trim outside
// the block's trim limits is refused before anything changes.

#include "base/CBaseCommand.h"
#include "edit/SavedBlockTimes.h"
#include "edit/VideoEffectConnectSwap.h"

class BlockCanTrime;
class MainTimeline;
class ObjectAttribute;

class MainBlockTrimeCmd : public CBaseCommand {
public:
    // Deltas in ms, positive = later. A media or picture clip's attribute is copied now for the undo.
    MainBlockTrimeCmd(MainTimeline* timeline, BlockCanTrime* block, double startDeltaMs, double endDeltaMs);
    ~MainBlockTrimeCmd() override;
    MainBlockTrimeCmd(const MainBlockTrimeCmd&) = delete;
    MainBlockTrimeCmd& operator=(const MainBlockTrimeCmd&) = delete;

    bool Execute(bool first) override;
    bool Unexecute() override;
    const char* GetName() override { return "block trime"; }

    double GetStartDelta() const { return startDeltaMs_; }
    double GetEndDelta() const { return endDeltaMs_; }

private:
    bool WithinLimits();
    void ShiftOutTransition(double deltaMs, bool flagMoving);

    BlockCanTrime* block_ = nullptr;
    double startDeltaMs_ = 0.0;
    double endDeltaMs_ = 0.0;
    ObjectAttribute* attributeClone_ = nullptr;
    MainTimeline* timeline_ = nullptr;
    VideoEffectConnectSwap connects_;
    // The times of the blocks on the trimmed block's track before and after the first run.
    SavedBlockTimes timesBefore_;
    SavedBlockTimes timesAfter_;
};
