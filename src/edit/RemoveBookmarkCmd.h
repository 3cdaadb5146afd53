#pragma once
// Removes bookmarks from a block: the given ones, or every bookmark the block had when the
// command was made.

#include <vector>

#include "edit/BookmarkCmd.h"

class RemoveBookmarkCmd : public BookmarkCmd {
public:
    explicit RemoveBookmarkCmd(BlockBase* block);
    RemoveBookmarkCmd(BlockBase* block, std::vector<TMBookmark*> bookmarks);
    // While removed, deletes each listed bookmark that is on no block.
    ~RemoveBookmarkCmd() override;
    RemoveBookmarkCmd(const RemoveBookmarkCmd&) = delete;
    RemoveBookmarkCmd& operator=(const RemoveBookmarkCmd&) = delete;

    bool Execute(bool first) override;
    bool Unexecute() override;
    const char* GetName() override { return "remove bookmark"; }

private:
    BlockBase* block_ = nullptr;
    std::vector<TMBookmark*> bookmarks_;
    bool removed_ = false;
};
