#pragma once
// Makes a drag of timeline blocks (and of one main-track transition) undoable, and moves a block
// that cannot be trimmed when its start edge is dragged. After a drop the blocks already stand at
// their new place, so the first run only finishes what the live drag left undone; with
// not-yet-moved set (the trim fallback) the command moves the blocks itself. Afterwards the main
// video track's transitions are relinked to the new clip order and refitted; undo gives each
// transition back its recorded duration at its from-clip's end. Redo gives the touched tracks back
// the children order (layer order) and the transition list order the first run left.

#include <map>
#include <memory>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

#include "edit/MainTimelineCommand.h"

class AbleVideoTrackBlock;
class BlockBase;
class GraphicItem;
class TrackBase;
class TransitionBlock;
class VideoTrack;

class MoveBlockCmd : public MainTimelineCommand {
public:
    struct BlockMove {
        TrackBase* trackBefore = nullptr;
        TrackBase* trackAfter = nullptr;
        double startBeforeMs = 0.0;
        double startAfterMs = 0.0;
        BlockBase* block = nullptr;
        // Kept only when the block leaves the main video track.
        TransitionBlock* outTransition = nullptr;
        TransitionBlock* leadingTransition = nullptr;
    };

    MoveBlockCmd(MainTimeline* timeline, bool notYetMoved);
    ~MoveBlockCmd() override;

    // Records a move of the block from track (at timeMs before a drop; to timeMs when not yet
    // moved). False when the block is on no track (nothing recorded) or nothing changes.
    bool AddBlockMove(TrackBase* track, BlockBase* block, double timeMs);
    // Records the drag of a main-track transition that displaced another one (or none). False for
    // a null dragged transition or one equal to the displaced one.
    bool SetMainTrackMove(TransitionBlock* displaced, TransitionBlock* dragged);
    // Records a block the drag pushed along, when it moved by more than 0.001 ms.
    void AddShiftedBlock(BlockBase* block, double startBeforeMs);

    bool Execute(bool first) override;
    bool Unexecute() override;
    const char* GetName() override { return "Move Block"; }

    const std::vector<BlockMove>& GetMoves() const { return moves_; }

private:
    struct TransitionMove {
        TransitionBlock* displaced = nullptr;
        int displacedPlace = -1;  // its place in the track's transition list
        TransitionBlock* dragged = nullptr;
        double savedStartMs = 0.0;
        double savedDurationMs = 0.0;
        AbleVideoTrackBlock* from = nullptr;
        AbleVideoTrackBlock* to = nullptr;
        double droppedStartMs = 0.0;
        double droppedDurationMs = 0.0;
        AbleVideoTrackBlock* dropFrom = nullptr;
        AbleVideoTrackBlock* dropTo = nullptr;
    };
    // start, end, duration before (ms)
    using Timing = std::tuple<double, double, double>;

    VideoTrack* MainTrack() const;
    std::set<const GraphicItem*> MovedBlocks() const;
    void ApplyTransitionMove(VideoTrack* main, bool first);
    void RevertTransitionMove(VideoTrack* main);
    void FollowMainTrackMove();
    void RelinkMainTrackTransitions(VideoTrack* track, bool compute, bool restore);
    void ComputeTimings(VideoTrack* track);
    void CollectConnects();
    // The first run records the children order of the tracks it touched and the main video
    // track's transition list; redo puts them back in that order.
    void RecordOrders(VideoTrack* main);
    void RestoreOrders(VideoTrack* main);
    void DropStaleTransitionLinks(BlockBase* block) const;

    std::vector<BlockMove> moves_;
    std::unique_ptr<TransitionMove> transitionMove_;
    std::map<BlockBase*, std::pair<double, double>> shiftedBlocks_;
    std::map<TransitionBlock*, Timing> timings_;
    std::vector<std::pair<TrackBase*, std::vector<GraphicItem*>>> childOrders_;
    std::vector<TransitionBlock*> transitionOrder_;
    bool notYetMoved_ = false;
    bool executed_ = false;  // the move stands: transitions it took off the track are the command's
};
