/*
 * Resolves the block each bookmark operation works on, the one passed in or else the default
 * block, and forwards the call to it.
 */
#include "edit/BookmarkCmd.h"

#include <algorithm>

#include "model/BlockBase.h"
#include "model/TMBookmark.h"

// With neither block available this does nothing and reports nothing; the bookmark stays with the
// caller.
void BookmarkCmd::AddBookmarkTo(TMBookmark* bookmark, BlockBase* block) {
    BlockBase* target = block != nullptr ? block : defaultBlock_;
    if (target != nullptr) {
        target->AddBookmark(bookmark);
    }
}

bool BookmarkCmd::RemoveBookmarkFrom(TMBookmark* bookmark, BlockBase* block) {
    BlockBase* target = block != nullptr ? block : defaultBlock_;
    if (target == nullptr || bookmark == nullptr) {
        return false;
    }
    return target->RemoveBookmark(bookmark);
}

bool BookmarkCmd::DeleteBookmarksInRange(BlockBase* block, double startMs, double endMs) {
    BlockBase* target = block != nullptr ? block : defaultBlock_;
    if (target == nullptr) {
        return false;
    }
    // The result only tells that there was a block, not that a bookmark lay in the range.
    target->DeleteBookmarksInRange(startMs, endMs);
    return true;
}
