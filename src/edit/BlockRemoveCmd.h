#pragma once
// Deletes blocks and main-track transitions. Clips of the main video track go with both their
// transitions and the track closes up; blocks of other tracks leave a gap. Undo puts every block
// back at its place in its track's order and every transition back between the same clips.

#include <utility>
#include <vector>

#include "base/CBaseCommand.h"
#include "edit/VideoEffectConnectSwap.h"

class AbleVideoTrackBlock;
class BlockBase;
class MainTimeline;
class TrackBase;
class TransitionBlock;
class VideoTrack;

class BlockRemoveCmd : public CBaseCommand {
public:
    explicit BlockRemoveCmd(MainTimeline* timeline);
    ~BlockRemoveCmd() override;
    BlockRemoveCmd(const BlockRemoveCmd&) = delete;
    BlockRemoveCmd& operator=(const BlockRemoveCmd&) = delete;

    // Ignores transitions and blocks that are not on a track.
    void AddBlock(BlockBase* block);

    bool Execute(bool first) override;
    bool Unexecute() override;
    const char* GetName() override { return "remove block"; }

private:
    struct OtherBlock {
        TrackBase* track = nullptr;
        BlockBase* block = nullptr;
        int index = -1;  // the block's place in its track, recorded on the first run
    };
    struct RemovedTransition {
        TransitionBlock* transition = nullptr;
        AbleVideoTrackBlock* from = nullptr;
        AbleVideoTrackBlock* to = nullptr;
        double startMs = 0.0;
        double durationMs = 0.0;
        int place = -1;  // its place in the track's transition list
    };

    void RecordTransition(VideoTrack* main, TransitionBlock* transition);
    void TakeConnectsOf(BlockBase* block);

    std::vector<OtherBlock> otherBlocks_;
    std::vector<std::pair<int, BlockBase*>> mainBlocks_;
    std::vector<RemovedTransition> removedTransitions_;
    MainTimeline* timeline_ = nullptr;
    VideoEffectConnectSwap connects_;
    bool removed_ = false;  // the removal stands (executed, not undone)
};
