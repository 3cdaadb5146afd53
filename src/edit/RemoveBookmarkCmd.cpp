/*
 * Takes a fixed list of bookmarks off a block and puts the same objects back on undo. The list is
 * settled in the constructor and not read again, so a redo removes the same bookmarks. The
 * removed_ flag follows each run and tells the destructor whether bookmarks without a parent are
 * its to delete.
 */
#include "edit/RemoveBookmarkCmd.h"

#include "model/BlockBase.h"
#include "model/TMBookmark.h"

RemoveBookmarkCmd::RemoveBookmarkCmd(BlockBase* block) : BookmarkCmd(block), block_(block) {
    if (block_ != nullptr) {
        bookmarks_ = block_->GetBookmarks("");
    }
}

RemoveBookmarkCmd::RemoveBookmarkCmd(BlockBase* block, std::vector<TMBookmark*> bookmarks)
    : BookmarkCmd(block), block_(block), bookmarks_(std::move(bookmarks)) {}

RemoveBookmarkCmd::~RemoveBookmarkCmd() {
    // Not run, or undone: the bookmarks are not the command's to delete.
    if (!removed_) {
        return;
    }
    for (TMBookmark* bookmark : bookmarks_) {
        if (bookmark != nullptr && bookmark->GetParent() == nullptr) {
            delete bookmark;
        }
    }
}

bool RemoveBookmarkCmd::Execute(bool /*first*/) {
    if (block_ != nullptr) {
        block_->SetStatusFlag(GIS_BOOKMARK_EDIT);
    }
    // Last first: each one is then at the end of the lists that show it (the undo adds them back in
    // their order).
    for (auto it = bookmarks_.rbegin(); it != bookmarks_.rend(); ++it) {
        TMBookmark* bookmark = *it;
        // The moving flag is up during the removal, as it is during the undo, because the bookmark
        // object lives on and may return.
        bookmark->SetStatusFlag(GIS_MOVING);
        RemoveBookmarkFrom(bookmark);
        bookmark->ClearStatusFlag(GIS_MOVING);
    }
    if (block_ != nullptr) {
        block_->ClearStatusFlag(GIS_BOOKMARK_EDIT);
    }
    removed_ = true;
    return true;
}

bool RemoveBookmarkCmd::Unexecute() {
    if (block_ != nullptr) {
        block_->SetStatusFlag(GIS_BOOKMARK_EDIT);
    }
    for (TMBookmark* bookmark : bookmarks_) {
        bookmark->SetStatusFlag(GIS_MOVING);
        if (block_ != nullptr) {
            block_->AddBookmark(bookmark);
        }
        bookmark->ClearStatusFlag(GIS_MOVING);
    }
    if (block_ != nullptr) {
        block_->ClearStatusFlag(GIS_BOOKMARK_EDIT);
    }
    removed_ = false;
    return true;
}
