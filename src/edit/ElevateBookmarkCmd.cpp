/*
 * Takes a bookmark off one block and puts a second bookmark object on another block at the
 * matching time. Both objects are kept across undo and redo, and elevatedFlag_ tells which one is
 * placed and which one the destructor must delete.
 */
#include "edit/ElevateBookmarkCmd.h"

#include "model/BlockBase.h"
#include "model/TMResourceBookmark.h"

ElevateBookmarkCmd::ElevateBookmarkCmd(TMBookmark* source, BlockBase* fromBlock, BlockBase* toBlock)
    : BookmarkCmd(fromBlock), source_(source), fromBlock_(fromBlock), toBlock_(toBlock) {}

ElevateBookmarkCmd::~ElevateBookmarkCmd() {
    if (elevatedFlag_) {
        delete source_;
    } else {
        delete elevated_;
    }
}

bool ElevateBookmarkCmd::Execute(bool /*first*/) {
    if (fromBlock_ == nullptr || toBlock_ == nullptr || source_ == nullptr) {
        return false;
    }
    // A source that is not on the clip would stay there while this command later deletes it.
    if (!RemoveBookmarkFrom(source_, fromBlock_)) {
        return false;
    }
    if (elevated_ == nullptr) {
        elevated_ = new TMBookmark();
    }
    // Block time plus the clip's start: a bookmark at 1200 on a clip starting at 5000 lands at
    // 6200.
    elevated_->SetStartTime(source_->GetStartTime() + fromBlock_->GetStart());
    toBlock_->AddBookmark(elevated_);
    elevatedFlag_ = true;
    return true;
}

bool ElevateBookmarkCmd::Unexecute() {
    if (fromBlock_ == nullptr || toBlock_ == nullptr || elevated_ == nullptr) {
        return false;
    }
    RemoveBookmarkFrom(elevated_, toBlock_);
    if (source_ == nullptr) {
        source_ = new TMResourceBookmark();
    }
    // The reverse conversion uses the current time of the elevated bookmark, so 6200 becomes 1200
    // again if the clip still starts at 5000.
    source_->SetStartTime(elevated_->GetStartTime() - fromBlock_->GetStart());
    fromBlock_->AddBookmark(source_);
    elevatedFlag_ = false;
    return true;
}
