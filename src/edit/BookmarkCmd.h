#pragma once
// Base of the undoable bookmark commands: adds and removes bookmarks on a block, by default the
// block the command was made for.

#include "base/CBaseCommand.h"

class BlockBase;
class TMBookmark;

class BookmarkCmd : public CBaseCommand {
public:
    explicit BookmarkCmd(BlockBase* defaultBlock) : defaultBlock_(defaultBlock) {}

protected:
    // Each operation uses the default block when block is null.
    void AddBookmarkTo(TMBookmark* bookmark, BlockBase* block = nullptr);
    // False when there is no block or the bookmark is not in its list; the caller then owns it.
    bool RemoveBookmarkFrom(TMBookmark* bookmark, BlockBase* block = nullptr);
    bool DeleteBookmarksInRange(BlockBase* block, double startMs, double endMs);

    BlockBase* GetDefaultBlock() const { return defaultBlock_; }

    TMBookmark* bookmark_ = nullptr;

private:
    BlockBase* defaultBlock_ = nullptr;
};
