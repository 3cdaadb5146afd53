#pragma once
// Splits blocks at the play-head: each block keeps the part before the split, and a copy of it
// trimmed to the part after goes in right behind it, taking the out-transition and the bookmarks
// that lie after the split along. Every block is checked before any is split: a split that
// cannot be done whole changes nothing.

#include <memory>
#include <vector>

#include "edit/BookmarkCmd.h"
#include "edit/SavedBlockTimes.h"
#include "edit/VideoEffectConnectSwap.h"

class BlockBase;
class BlockCanClip;
class MainTimeline;
class ObjectAttribute;
class TMBookmark;

class BlockClipCmd : public BookmarkCmd {
public:
    BlockClipCmd(MainTimeline* timeline, double splitTimeMs);
    ~BlockClipCmd() override;
    BlockClipCmd(const BlockClipCmd&) = delete;
    BlockClipCmd& operator=(const BlockClipCmd&) = delete;

    void AddBlock(BlockCanClip* block);

    bool Execute(bool first) override;
    bool Unexecute() override;
    const char* GetName() override { return "block clip"; }

    struct SplitRecord {
        double splitTimeMs = 0.0;
        double endDeltaMs = 0.0;
        double splitOffsetMs = 0.0;
        BlockCanClip* block = nullptr;
        BlockCanClip* secondHalf = nullptr;
        // The command holds the second half while the split is undone (or not yet run). While the
        // split stands the half belongs to the timeline, or to a later command that took it off
        // and frees it, so the command never reads it then.
        bool ownsSecondHalf = false;
        ObjectAttribute* attributeClone = nullptr;  // owned
        std::vector<TMBookmark*> movedBookmarks;
        bool ownsBookmarks = false;
        // The times of the blocks on the split block's track before and after the first split.
        SavedBlockTimes timesBefore;
        SavedBlockTimes timesAfter;
    };
    const std::vector<std::unique_ptr<SplitRecord>>& GetSplits() const { return splits_; }

private:
    bool CanSplit(SplitRecord& record) const;
    bool PrepareSplit(SplitRecord& record);
    void DropPrepared();

    MainTimeline* timeline_ = nullptr;
    double splitTimeMs_ = 0.0;
    std::vector<std::unique_ptr<SplitRecord>> splits_;
    VideoEffectConnectSwap connects_;
};
