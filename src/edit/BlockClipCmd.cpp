/*
 * Cuts blocks in two at one time, and can undo and redo the cut. The first run checks, clones and
 * measures the blocks while the timeline is still whole, then changes the timeline from the stored
 * records; a redo skips the preparation and inserts the same second halves again. Undo hands the
 * out-transition and the bookmarks back to the first half, takes the second half off its track and
 * restores the saved attribute and times. The two owns flags of a record follow these steps and
 * tell the destructor what it has to free.
 */
#include "edit/BlockClipCmd.h"

#include "attr/ObjectAttribute.h"
#include "model/AbleVideoTrackBlock.h"
#include "model/BlockCanClip.h"
#include "model/MainTimeline.h"
#include "model/TMBookmark.h"
#include "model/TrackBase.h"
#include "model/TransitionBlock.h"

namespace {

// The out-transition goes from one half to the other.
void HandOverOutTransition(BlockBase* from, BlockBase* to) {
    // Serves both directions: the split passes the first half as from, the undo passes the second.
    // Without an out-transition, or when either side is not an AbleVideoTrackBlock, nothing
    // changes.
    auto* source = dynamic_cast<AbleVideoTrackBlock*>(from);
    auto* target = dynamic_cast<AbleVideoTrackBlock*>(to);
    TransitionBlock* out = source != nullptr ? source->GetOutTransition() : nullptr;
    if (out == nullptr || target == nullptr) {
        return;
    }
    // Detached first, so the transition is never the out-transition of two clips at once.
    source->DetachOutTransition();
    target->SetOutTransition(out);
}
}  // namespace

// There is no default block, so every bookmark call in this class has to name the block it works
// on.
BlockClipCmd::BlockClipCmd(MainTimeline* timeline, double splitTimeMs)
    : BookmarkCmd(nullptr), timeline_(timeline), splitTimeMs_(splitTimeMs) {}

BlockClipCmd::~BlockClipCmd() {
    for (auto& record : splits_) {
        delete record->attributeClone;
        if (record->ownsSecondHalf) {
            delete record->secondHalf;
        }
        // Set while the moved bookmarks are off the split block; then only the record still refers
        // to them.
        if (record->ownsBookmarks) {
            for (TMBookmark* bookmark : record->movedBookmarks) {
                delete bookmark;
            }
        }
    }
}

void BlockClipCmd::AddBlock(BlockCanClip* block) {
    if (block == nullptr) {
        return;
    }
    auto record = std::make_unique<SplitRecord>();
    record->splitTimeMs = splitTimeMs_;
    record->block = block;
    splits_.push_back(std::move(record));
}

// The bounds are strict, so neither half can come out empty: a block from 1000 to 5000 can be
// split at 3000, but not at 1000 or 5000.
bool BlockClipCmd::CanSplit(SplitRecord& record) const {
    BlockCanClip* block = record.block;
    return dynamic_cast<TrackBase*>(block->GetParent()) != nullptr && block->CanClipAt(record.splitTimeMs) &&
           record.splitTimeMs > block->GetStart() && record.splitTimeMs < block->GetEnd();
}

bool BlockClipCmd::PrepareSplit(SplitRecord& record) {
    if (record.secondHalf != nullptr) {
        return false;
    }
    BlockCanClip* block = record.block;
    // Both values are taken before any trim, while the block still has its full length. For a
    // block from 1000 to 5000 split at 3000, endDeltaMs is -2000, the change to the first half's
    // end, and splitOffsetMs is 2000, the amount cut from the second half's front.
    record.endDeltaMs = record.splitTimeMs - block->GetEnd();
    record.splitOffsetMs = record.splitTimeMs - block->GetStart();
    BlockResource* clone = block->Clone();
    record.secondHalf = dynamic_cast<BlockCanClip*>(clone);
    if (record.secondHalf == nullptr) {
        delete clone;
        return false;
    }
    // Set before InitAttribute can fail, so the half already counts as the command's own; the
    // caller then frees it through DropPrepared.
    record.ownsSecondHalf = true;
    if (!record.secondHalf->InitAttribute()) {
        return false;
    }
    record.attributeClone = block->GetAttribute() != nullptr ? block->GetAttribute()->Clone() : nullptr;
    record.movedBookmarks.clear();
    for (TMBookmark* bookmark : block->GetBookmarks("")) {
        // Bookmark times count from the block's start, hence the comparison with the offset. With
        // an offset of 2000, a bookmark at 2500 moves and one at 2000 stays.
        if (bookmark->GetStartTime() > record.splitOffsetMs) {
            record.movedBookmarks.push_back(bookmark);
        }
    }
    return true;
}

// Takes back the preparation of all records when one of them fails. The bookmark lists are only
// cleared, not freed, because at this stage the bookmarks are still on their blocks. Records that
// were not reached hold null pointers, which delete accepts.
void BlockClipCmd::DropPrepared() {
    for (auto& record : splits_) {
        delete record->secondHalf;
        record->secondHalf = nullptr;
        record->ownsSecondHalf = false;
        delete record->attributeClone;
        record->attributeClone = nullptr;
        record->movedBookmarks.clear();
    }
}

bool BlockClipCmd::Execute(bool first) {
    if (timeline_ == nullptr || splits_.empty()) {
        return false;
    }
    if (first) {
        for (auto& record : splits_) {
            if (record->secondHalf != nullptr || !CanSplit(*record)) {
                return false;
            }
        }
        // Saved for all records before any block changes, so two split blocks on one track both
        // hold the times of the unsplit track.
        for (auto& record : splits_) {
            record->timesBefore.Save(record->block->GetParent());
        }
        for (auto& record : splits_) {
            if (!PrepareSplit(*record)) {
                DropPrepared();
                return false;
            }
        }
        for (auto& record : splits_) {
            for (TMBookmark* bookmark : record->movedBookmarks) {
                RemoveBookmarkFrom(bookmark, record->block);
            }
            // The clone was made from the whole block, so what belongs before the split has to
            // come off it: bookmarks up to the offset and the front part itself.
            DeleteBookmarksInRange(record->secondHalf, 0.0, record->splitOffsetMs);
            record->secondHalf->Trim(record->splitOffsetMs, 0.0);
            record->ownsBookmarks = true;
        }
    } else {
        // On a redo the second half is still trimmed from the first run; only the bookmarks that
        // undo put back have to come off the first half again.
        for (auto& record : splits_) {
            for (TMBookmark* bookmark : record->movedBookmarks) {
                RemoveBookmarkFrom(bookmark, record->block);
            }
            record->ownsBookmarks = true;
        }
    }
    timeline_->UnselectAll();
    timeline_->SetStatusFlag(GIS_BATCH_INSERT);
    timeline_->SetStatusFlag(GIS_SELECT_ALL);
    bool result = true;
    for (auto& record : splits_) {
        auto* track = dynamic_cast<TrackBase*>(record->block->GetParent());
        if (track == nullptr || !record->block->Trim(0.0, record->endDeltaMs)) {
            result = false;
            break;
        }
        track->SetLengthDirty(true);
        HandOverOutTransition(record->block, record->secondHalf);
        // The index is looked up at each insertion, because a half inserted earlier on the same
        // track shifts the places behind it.
        track->InsertChild(track->IndexOfChild(record->block) + 1, record->secondHalf);
        record->ownsSecondHalf = false;
        record->secondHalf->SetStatusFlag(GIS_SELECTED);
    }
    timeline_->ClearStatusFlag(GIS_BATCH_INSERT);
    timeline_->ClearStatusFlag(GIS_SELECT_ALL);
    // Runs after the loop, when all halves are in, so the saved times cover the whole track. A
    // redo restores them only if every split went through.
    for (auto& record : splits_) {
        if (first) {
            record->timesAfter.Save(record->block->GetParent());
        } else if (result) {
            record->timesAfter.Restore(record->block->GetParent());
        }
    }
    // The link changes are worked out once, with the halves in place; later runs apply and revert
    // the same two sets.
    if (first) {
        for (auto& record : splits_) {
            CollectStaleVideoEffectConnects(record->block, connects_.Removed());
            CollectNewVideoEffectConnects(timeline_, record->secondHalf, connects_.Added());
        }
    }
    connects_.Apply(timeline_);
    return result;
}

bool BlockClipCmd::Unexecute() {
    if (timeline_ == nullptr) {
        return false;
    }
    timeline_->UnselectAll();
    timeline_->SetStatusFlag(GIS_BATCH_REMOVE);
    timeline_->SetStatusFlag(GIS_SELECT_ALL);
    bool result = true;
    for (auto& record : splits_) {
        record->block->SetStatusFlag(GIS_SELECTED);
        record->secondHalf->ClearStatusFlag(GIS_SELECTED);
        auto* track = dynamic_cast<TrackBase*>(record->block->GetParent());
        if (track == nullptr) {
            result = false;
            break;
        }
        // Has to come before the half leaves the track, or the transition would go with it.
        HandOverOutTransition(record->secondHalf, record->block);
        for (TMBookmark* bookmark : record->movedBookmarks) {
            AddBookmarkTo(bookmark, record->block);
        }
        record->ownsBookmarks = false;
        track->SetLengthDirty(true);
        if (track->RemoveChild(record->secondHalf) == nullptr) {
            result = false;
            break;
        }
        // From here the half is on no track, and the destructor frees it unless a redo inserts it
        // again.
        record->ownsSecondHalf = true;
        record->block->CopyAttributeFrom(record->attributeClone);
    }
    timeline_->ClearStatusFlag(GIS_BATCH_REMOVE);
    timeline_->ClearStatusFlag(GIS_SELECT_ALL);
    if (result) {
        // Restored only after every second half is off, since the saved times describe the tracks
        // without them.
        for (auto& record : splits_) {
            record->timesBefore.Restore(record->block->GetParent());
        }
    }
    connects_.Revert(timeline_);
    return result;
}
