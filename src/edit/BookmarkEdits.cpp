/*
 * Replays or reverts a block's journal of added, removed and moved bookmarks; the calls have to
 * alternate, because each one flips the stored times.
 */
#include "edit/BookmarkEdits.h"

#include "model/TMBookmark.h"

void BookmarkEdits::TakeFrom(BlockBase* block) {
    journal_ = block->TakeBookmarkJournal();
}

// Swapping makes one routine serve both directions: with 500 stored and the bookmark at 800, a
// call leaves 800 stored and the bookmark at 500.
void BookmarkEdits::SwapMovedTimes() {
    for (auto& [bookmark, timeMs] : journal_.moved) {
        const double current = bookmark->GetStartTime();
        bookmark->SetStartTime(timeMs);
        timeMs = current;
    }
}

void BookmarkEdits::Reapply(BlockBase* block) {
    for (TMBookmark* bookmark : journal_.added) {
        block->AddBookmark(bookmark);
    }
    for (TMBookmark* bookmark : journal_.removed) {
        block->RemoveBookmark(bookmark);
    }
    SwapMovedTimes();
}

void BookmarkEdits::Revert(BlockBase* block) {
    for (TMBookmark* bookmark : journal_.added) {
        block->RemoveBookmark(bookmark);
    }
    for (TMBookmark* bookmark : journal_.removed) {
        block->AddBookmark(bookmark);
    }
    SwapMovedTimes();
}

void BookmarkEdits::DeleteUnused(bool applied) {
    // Once applied, the removed bookmarks are off the block; once reverted, the added ones are.
    for (TMBookmark* bookmark : applied ? journal_.removed : journal_.added) {
        delete bookmark;
    }
    journal_ = {};
}
