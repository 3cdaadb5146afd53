#pragma once
// The bookmark part of an attribute or media edit: the block's bookmark journal, taken over by the
// command when the edit is committed, then replayed on redo and reverted on undo.

#include "model/BlockBase.h"

class BookmarkEdits {
public:
    // Takes the block's journal over and clears it.
    void TakeFrom(BlockBase* block);
    // Puts the edit back in force (redo).
    void Reapply(BlockBase* block);
    // Takes the edit back (undo).
    void Revert(BlockBase* block);
    // Deletes the bookmarks that are off the block in the given state.
    void DeleteUnused(bool applied);

private:
    void SwapMovedTimes();

    BlockBase::BookmarkJournal journal_;
};
