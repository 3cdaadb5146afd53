/*
 * Makes a bookmark on the first Execute, puts it on the block, and takes it off or back on with
 * undo and redo. inUse_ records who owns it: the block while set, this command while clear.
 */
#include "edit/AddBookmarkCmd.h"

#include "model/BlockResource.h"
#include "base/CLog.h"
#include "model/TMResourceBookmark.h"
#include "resource/Resource.h"

AddBookmarkCmd::AddBookmarkCmd(BlockBase* block, double blockTimeMs)
    : BookmarkCmd(block), block_(block), timeMs_(blockTimeMs) {}

AddBookmarkCmd::~AddBookmarkCmd() {
    if (!inUse_) {
        delete bookmark_;
    }
}

TMBookmark* AddBookmarkCmd::MakeBookmark() {
    auto* resourceBlock = dynamic_cast<BlockResource*>(block_);
    if (resourceBlock == nullptr) {
        return new TMBookmark();
    }
    Resource* resource = resourceBlock->GetResource();
    if (resource == nullptr) {
        return nullptr;
    }
    if (!resource->IsTimeBased()) {
        return new TMBookmark();  // a still picture has no time axis of its own
    }
    auto* bookmark = new TMResourceBookmark();
    double fileTimeSec = -1.0;
    // The mapping works in seconds and the bookmark in milliseconds: a block time of 2500 goes in
    // as 2.5, and a result of 4.0 is stored as 4000. Without a mapping the file time is -1000.
    if (const BlockResource::TimelineTimeMapping mapping = BlockResource::GetTimelineTimeMapping()) {
        fileTimeSec = mapping(resourceBlock, timeMs_ / 1000.0);
    }
    const double fileTimeMs = fileTimeSec * 1000.0;
    FW_LOG(LOG_DEBUG, "Create new bookmark %0.3f   mapped to file %0.3f", timeMs_, fileTimeMs);
    bookmark->SetFileTime(fileTimeMs);
    return bookmark;
}

bool AddBookmarkCmd::Execute(bool /*first*/) {
    // Redo puts back the same bookmark object, with the file time found on the first run.
    if (bookmark_ == nullptr) {
        bookmark_ = MakeBookmark();
        if (bookmark_ == nullptr) {
            return false;
        }
        bookmark_->SetStartTime(timeMs_);
    }
    bookmark_->SetStatusFlag(GIS_MOVING);
    if (block_ != nullptr) {
        block_->AddBookmark(bookmark_);
    }
    bookmark_->ClearStatusFlag(GIS_MOVING);
    inUse_ = true;
    return true;
}

bool AddBookmarkCmd::Unexecute() {
    if (bookmark_ == nullptr) {
        return false;
    }
    bookmark_->SetStatusFlag(GIS_MOVING);
    const bool removed = RemoveBookmarkFrom(bookmark_);
    bookmark_->ClearStatusFlag(GIS_MOVING);
    inUse_ = false;
    return removed;
}
