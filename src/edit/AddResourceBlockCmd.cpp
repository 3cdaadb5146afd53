/*
 * Replaces the dropped array with blocks made from its items, and can undo and redo that. Execute
 * goes to FirstRun on a first call with nothing created yet, and otherwise to Redo, which reuses
 * the created blocks and the positions, durations and effect connects that FirstRun recorded. An
 * undo has to come between two runs, as Redo inserts without checking whether the blocks are
 * already there.
 */
#include "edit/AddResourceBlockCmd.h"

#include <string>

#include "model/AbleVideoTrackBlock.h"
#include "model/BlockResource.h"
#include "base/CLog.h"
#include "model/GraphicColor.h"
#include "model/GraphicItemHelper.h"
#include "model/MainBlockArray.h"
#include "model/MainTimeline.h"
#include "model/TempBlock.h"
#include "model/TrackBase.h"
#include "model/TransitionBlock.h"
#include "model/VideoTrack.h"
#include "resource/Resource.h"

namespace {
const GraphicColor kBlockForeground(72, 129, 187, 255);
}  // namespace

AddResourceBlockCmd::AddResourceBlockCmd(MainTimeline* timeline, MainBlockArray* array, TrackBase* target,
                                         bool newTrack)
    : MainTimelineCommand(timeline), array_(array), target_(target), newTrack_(newTrack) {}

AddResourceBlockCmd::~AddResourceBlockCmd() {
    // While the drop stands its blocks belong to the timeline, or to a later command that took one
    // away (that command frees it, and may already have): only an undone drop owns what it made.
    if (applied_) {
        return;
    }
    for (BlockResource* block : created_) {
        // Blocks of an undone new track still have that track as parent, so they are skipped here
        // and freed once, with the track.
        if (block->GetParent() == nullptr) {
            delete block;
        }
    }
    if (newTrack_ && target_ != nullptr && target_->GetParent() == nullptr) {
        delete target_;  // the undone drop's blocks go with it
    }
}

bool AddResourceBlockCmd::Execute(bool first) {
    if (target_ == nullptr || timeline_ == nullptr) {
        return false;
    }
    const bool done = first && created_.empty() ? FirstRun() : Redo();
    applied_ = applied_ || done;
    return done;
}

// On failure the blocks made so far stay in the vector and the caller deletes them. Children that
// are not TempBlocks are skipped, and the result is false if no block was made.
bool AddResourceBlockCmd::MakeBlocks(std::vector<BlockResource*>& blocks) const {
    for (int i = 0; i < array_->GetChildCount(); ++i) {
        auto* item = dynamic_cast<TempBlock*>(array_->GetChild(i));
        if (item == nullptr) {
            continue;
        }
        Resource* resource = item->GetResource();
        // The creator name joins the type names of track and resource, so the same resource can
        // give different blocks on different tracks.
        const std::string creator =
            target_->GetTypeName() + (resource != nullptr ? resource->GetTypeName() : "");
        GraphicItem* made = GraphicItemHelper::Instance().Create(creator, resource);
        auto* block = dynamic_cast<BlockResource*>(made);
        if (block == nullptr || !block->InitAttribute()) {
            FW_LOG(LOG_ERROR, "%p: cannot make a %s block", static_cast<const void*>(this), creator.c_str());
            delete made;
            return false;
        }
        block->SetUuidFromCString(nullptr);
        block->SetForegroundColor(kBlockForeground);
        block->SetBackgroundColor(GraphicColor::RandomColor(true));
        // Item starts are relative to the array: an item at 2000 in an array at 5000 starts at
        // 7000.
        block->SetStart(item->GetStart() + array_->GetStart());
        blocks.push_back(block);
    }
    return !blocks.empty();
}

bool AddResourceBlockCmd::FirstRun() {
    if (array_ == nullptr || array_->GetChildCount() == 0) {
        return false;
    }
    // Has to be read before the array leaves the track, as the new blocks take its place: with the
    // array at index 2, three blocks go to 2, 3 and 4.
    const int arrayIndex = target_->IndexOfChild(array_);
    // Every block is made before the timeline changes, so a refused item leaves it untouched.
    std::vector<BlockResource*> blocks;
    if (!MakeBlocks(blocks)) {
        for (BlockResource* block : blocks) {
            delete block;
        }
        return false;
    }
    timeline_->UnselectAll();
    insertIndex_ = arrayIndex >= 0 ? arrayIndex : target_->GetChildCount();
    target_->RemoveChild(array_);

    // The batch flag spans all the inserts because VideoTrack::UpdateLength consults it before
    // packing.
    timeline_->SetStatusFlag(GIS_BATCH_INSERT);
    timeline_->SetStatusFlag(GIS_SELECT_ALL);
    target_->SetLengthDirty(true);
    for (size_t i = 0; i < blocks.size(); ++i) {
        target_->InsertChild(static_cast<int>(insertIndex_ + static_cast<int64_t>(i)), blocks[i]);
        blocks[i]->SetStatusFlag(GIS_SELECTED);
        created_.push_back(blocks[i]);
    }
    timeline_->ClearStatusFlag(GIS_BATCH_INSERT);
    timeline_->ClearStatusFlag(GIS_SELECT_ALL);

    if (dynamic_cast<VideoTrack*>(target_) != nullptr) {
        FitJunctionTransition();
        // On a video track the clips behind the drop can shift too, so connects are collected for
        // each child from the insert index on; on other tracks only the new blocks are looked at.
        for (int i = static_cast<int>(insertIndex_); i < target_->GetChildCount(); ++i) {
            auto* child = dynamic_cast<BlockBase*>(target_->GetChild(i));
            CollectStaleVideoEffectConnects(child, connects_.Removed());
            CollectNewVideoEffectConnects(timeline_, child, connects_.Added());
        }
    } else {
        for (BlockResource* block : created_) {
            CollectNewVideoEffectConnects(timeline_, block, connects_.Added());
        }
    }
    array_ = nullptr;
    if (newTrack_) {
        trackIndex_ = timeline_->IndexOfTrack(target_);
    }
    connects_.Apply(timeline_);
    return true;
}

// Runs after the inserts, when VideoTrack::InsertChild has already linked the first new block to
// the transition. Both durations are recorded for undo and redo; they keep their DBL_MAX start
// value only while junction_ is null, and PlaceJunctionTransition returns early then.
void AddResourceBlockCmd::FitJunctionTransition() {
    BlockResource* entered = created_.front();
    if (insertIndex_ > 0) {
        auto* previous =
            dynamic_cast<AbleVideoTrackBlock*>(target_->GetChild(static_cast<int>(insertIndex_ - 1)));
        if (previous == nullptr) {
            return;
        }
        junction_ = previous->GetOutTransition();
        if (junction_ != nullptr) {
            oldDurationMs_ = junction_->GetDuration();
            // A transition centred on the cut needs half its length in the new block, so it is
            // capped at twice the block's duration: with a block of 600, 2000 becomes 1200 and
            // starts 600 before the cut.
            newDurationMs_ =
                2.0 * entered->GetDuration() > oldDurationMs_ ? oldDurationMs_ : 2.0 * entered->GetDuration();
            junction_->SetStart(previous->GetOwner()->GetEnd() - newDurationMs_ * 0.5);
            junction_->SyncAttributeDuration(newDurationMs_);
        }
        previous->UpdateOutTransitionOffset();
        return;
    }
    auto* head = dynamic_cast<AbleVideoTrackBlock*>(target_->GetChild(0));
    if (head == nullptr) {
        return;
    }
    junction_ = head->GetInTransition();
    if (junction_ != nullptr) {
        oldDurationMs_ = junction_->GetDuration();
        // At the head of the track no clip comes before, so the whole transition lies in the new
        // block and is capped at its duration: with a block of 600, 2000 becomes 600.
        newDurationMs_ = entered->GetDuration() > oldDurationMs_ ? oldDurationMs_ : entered->GetDuration();
        junction_->SyncAttributeDuration(newDurationMs_);
    }
    head->UpdateOutTransitionOffset();
}

void AddResourceBlockCmd::PlaceJunctionTransition(double durationMs) {
    if (junction_ == nullptr) {
        return;
    }
    AbleVideoTrackBlock* from = junction_->GetFromBlock();
    AbleVideoTrackBlock* to = junction_->GetToBlock();
    // Between two clips the transition is centred on the end of from; with no clip after, it ends
    // there. For an end of 8000 and a duration of 2000 it starts at 7000 or 6000. Without a from
    // block the start stays and only the duration changes.
    if (from != nullptr && to != nullptr) {
        junction_->SetStart(from->GetOwner()->GetEnd() - durationMs * 0.5);
    } else if (from != nullptr) {
        junction_->SetStart(from->GetOwner()->GetEnd() - durationMs);
    }
    junction_->SyncAttributeDuration(durationMs);
    if (from != nullptr) {
        from->UpdateOutTransitionOffset();
    }
}

bool AddResourceBlockCmd::Redo() {
    timeline_->UnselectAll();
    if (newTrack_) {
        if (trackIndex_ < 0) {
            return false;
        }
        // The blocks stayed inside the track, so putting the track back restores them in one step.
        target_->SetStatusFlag(GIS_MOVING);
        timeline_->InsertChild(static_cast<int>(trackIndex_), target_);
        target_->ClearStatusFlag(GIS_MOVING);
        timeline_->RenumberTracks();
        timeline_->UpdateLength(target_->GetLength());
        // Taking the track out cleared the selection inside it; the redo ends as the first run did.
        for (BlockResource* block : created_) {
            block->SetStatusFlag(GIS_SELECTED);
        }
    } else {
        timeline_->SetStatusFlag(GIS_BATCH_INSERT);
        timeline_->SetStatusFlag(GIS_SELECT_ALL);
        target_->SetLengthDirty(true);
        // Ascending order matters: each index counts the blocks put in before it.
        for (size_t i = 0; i < created_.size(); ++i) {
            BlockResource* block = created_[i];
            block->SetStatusFlag(GIS_MOVING);
            target_->InsertChild(static_cast<int>(insertIndex_ + static_cast<int64_t>(i)), block);
            block->ClearStatusFlag(GIS_MOVING);
            block->SetStatusFlag(GIS_SELECTED);
            if (block->GetResource() != nullptr && block->GetResource()->HasStatusFlag(GIS_HIDDEN)) {
                block->GetResource()->ClearStatusFlag(GIS_HIDDEN);  // back in its library list
            }
        }
        timeline_->ClearStatusFlag(GIS_BATCH_INSERT);
        timeline_->ClearStatusFlag(GIS_SELECT_ALL);
        PlaceJunctionTransition(newDurationMs_);
    }
    connects_.Apply(timeline_);
    return true;
}

bool AddResourceBlockCmd::Unexecute() {
    if (target_ == nullptr || timeline_ == nullptr || created_.empty()) {
        return false;
    }
    if (newTrack_) {
        if (trackIndex_ < 0) {
            return false;
        }
        // The recorded index, as long as the track still stands there.
        const int index = timeline_->GetChild(static_cast<int>(trackIndex_)) == target_
                              ? static_cast<int>(trackIndex_)
                              : timeline_->IndexOfTrack(target_);
        if (index >= 0) {
            target_->SetStatusFlag(GIS_MOVING);
            timeline_->RemoveChildAt(index);
            target_->ClearStatusFlag(GIS_MOVING);
        }
        timeline_->RenumberTracks();
        timeline_->UpdateLength(0.0);
    } else {
        timeline_->SetStatusFlag(GIS_BATCH_REMOVE);
        timeline_->SetStatusFlag(GIS_SELECT_ALL);
        for (BlockResource* block : created_) {
            block->ClearStatusFlag(GIS_SELECTED);
            target_->SetLengthDirty(true);
            target_->RemoveChild(block);
        }
        timeline_->ClearStatusFlag(GIS_BATCH_REMOVE);
        timeline_->ClearStatusFlag(GIS_SELECT_ALL);
        // Must follow the removals: VideoTrack::RemoveChild has by then tied the transition to the
        // clip after the drop, or to none, and that decides where it starts.
        PlaceJunctionTransition(oldDurationMs_);
    }
    timeline_->UpdateLength(0.0);
    connects_.Revert(timeline_);
    applied_ = false;
    return true;
}
