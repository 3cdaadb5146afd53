/*
 * Sets a bookmark's start time and keeps the earlier one for undo.
 */
#include "edit/MoveBookmarkCmd.h"

#include "model/GraphicItemStatus.h"
#include "model/TMBookmark.h"

MoveBookmarkCmd::MoveBookmarkCmd(TMBookmark* bookmark, double newMs) : bookmark_(bookmark), newMs_(newMs) {}

bool MoveBookmarkCmd::Execute(bool first) {
    if (bookmark_ == nullptr) {
        return false;
    }
    // The earlier time is read only on the first run; redo reuses it. The comparison is exact, so
    // even a tiny difference counts as a move.
    if (first) {
        earlierMs_ = bookmark_->GetStartTime();
        if (earlierMs_ == newMs_) {
            return false;
        }
    }
    bookmark_->SetStartTime(newMs_);
    return true;
}

bool MoveBookmarkCmd::Unexecute() {
    if (bookmark_ == nullptr) {
        return false;
    }
    bookmark_->SetStartTime(earlierMs_);
    return true;
}
