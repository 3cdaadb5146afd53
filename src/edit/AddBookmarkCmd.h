#pragma once
// Adds a bookmark at a block time. On a clip with a time axis of its own the bookmark also keeps
// its moment in the media file, so that it follows speed changes.

#include "edit/BookmarkCmd.h"

class AddBookmarkCmd : public BookmarkCmd {
public:
    AddBookmarkCmd(BlockBase* block, double blockTimeMs);
    // Deletes the bookmark while it is not on the block.
    ~AddBookmarkCmd() override;
    AddBookmarkCmd(const AddBookmarkCmd&) = delete;
    AddBookmarkCmd& operator=(const AddBookmarkCmd&) = delete;

    bool Execute(bool first) override;
    bool Unexecute() override;
    const char* GetName() override { return "add bookmark"; }

    TMBookmark* GetBookmark() const { return bookmark_; }

private:
    TMBookmark* MakeBookmark();

    BlockBase* block_ = nullptr;
    double timeMs_ = 0.0;
    bool inUse_ = false;
};
