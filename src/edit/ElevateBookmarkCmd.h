#pragma once
// Moves a bookmark from a clip onto another holder of bookmarks (the timeline), converting its
// block time into the holder's time. Undo puts the original bookmark back on the clip.

#include "edit/BookmarkCmd.h"

class ElevateBookmarkCmd : public BookmarkCmd {
public:
    ElevateBookmarkCmd(TMBookmark* source, BlockBase* fromBlock, BlockBase* toBlock);
    // Deletes whichever of the two bookmarks is off its block.
    ~ElevateBookmarkCmd() override;
    ElevateBookmarkCmd(const ElevateBookmarkCmd&) = delete;
    ElevateBookmarkCmd& operator=(const ElevateBookmarkCmd&) = delete;

    // False when the source bookmark is not on the from-block (nothing changes then).
    bool Execute(bool first) override;
    bool Unexecute() override;
    const char* GetName() override { return "elevate bookmark"; }

    TMBookmark* GetElevatedBookmark() const { return elevated_; }

private:
    TMBookmark* source_ = nullptr;
    TMBookmark* elevated_ = nullptr;
    BlockBase* fromBlock_ = nullptr;
    BlockBase* toBlock_ = nullptr;
    bool elevatedFlag_ = false;
};
