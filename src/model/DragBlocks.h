#pragma once
// The state of a drag of the selected clips (or of one selected transition) over the timeline.
// The model follows the pointer live; destroying the state puts everything it still holds back
// where it was, so a cancelled drag leaves the timeline as before. A drop hands the records over
// to the move command first (Release), after which destruction restores nothing.

#include <cfloat>
#include <memory>
#include <utility>
#include <vector>

#include "model/BlockOperate.h"

class BlockBase;
class MainTimeline;
class TrackBase;
class TransitionBlock;

class DragBlocks : public BlockOperate {
public:
    struct Record {
        TrackBase* sourceTrack = nullptr;
        double proposedStartMs = 0.0;
        double initialStartMs = 0.0;
        double layoutStartMs = 0.0;  // scratch value for the main video track
        BlockBase* block = nullptr;
    };

    explicit DragBlocks(MainTimeline* timeline) : timeline_(timeline) {}
    // Restores what was not handed over.
    ~DragBlocks() override;

    void AddRecord(TrackBase* sourceTrack, BlockBase* block);
    // An unselected clip of the main video track and its start at the begin.
    void AddKeptBlock(BlockBase* block);
    void SortRecordsByStart();
    void SetTransition(TransitionBlock* transition);

    // The anchor is the dragged clip under the pointer; y the pointer's track position; t the
    // wanted start of the anchor (ms, not negative).
    bool MoveBlocks(BlockBase* anchor, double y, double t);
    // Re-places the dragged transition while the pointer is over the main video track.
    bool MoveTransition(double y, double t);

    const std::vector<std::unique_ptr<Record>>& GetRecords() const { return records_; }
    const std::vector<std::pair<BlockBase*, double>>& GetKeptBlocks() const { return kept_; }
    TransitionBlock* GetTransition() const { return transition_; }
    // Forgets the records, the kept clips and the transition: the caller has recorded them.
    void Release();

private:
    Record* FindRecord(const BlockBase* block) const;
    // Raises t so that no record would start before 0.
    double RaiseTime(double anchorStartMs, double t) const;
    void LayOutMainTrackRecords(const Record* anchor);
    bool LayOutForMainTrack(Record* anchor, double& anchorStartMs);

    std::vector<std::unique_ptr<Record>> records_;
    bool layoutDone_ = false;
    std::vector<std::pair<BlockBase*, double>> kept_;
    int targetIndex_ = -1;
    double lastTimeMs_ = DBL_MAX;
    MainTimeline* timeline_ = nullptr;
    TransitionBlock* transition_ = nullptr;
    double transitionStartMs_ = DBL_MAX;
    double transitionDurationMs_ = DBL_MAX;
};
