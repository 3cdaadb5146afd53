/*
 * Switches a block between its attribute before and after an edit, together with the colour,
 * bookmarks, transitions, block times and effect links that depend on it. Only one attribute copy
 * is needed at a time: oldClone_ while the edit stands, newClone_ while it is undone, each taken
 * from the block just before it is overwritten. The first run works out transition ranges, times
 * and link changes, and later runs replay those results.
 */
#include "edit/ChangeAttributeCmd.h"

#include "attr/ObjectAttribute.h"
#include "model/AbleVideoTrackBlock.h"
#include "model/MainTimeline.h"
#include "model/TMResourceBookmark.h"
#include "model/TransitionBlock.h"
#include "model/VideoTrack.h"

ChangeAttributeCmd::ChangeAttributeCmd(MainTimeline* timeline, BlockResource* block)
    : MainTimelineCommand(timeline), block_(block) {
    if (block_ != nullptr && block_->GetAttribute() != nullptr) {
        oldClone_ = block_->GetAttribute()->Clone();
    }
    if (block_ != nullptr) {
        timesBefore_.Save(block_->GetParent());
        foreBefore_ = block_->GetForegroundColor();
    }
}

ChangeAttributeCmd::~ChangeAttributeCmd() {
    delete oldClone_;
    delete newClone_;
    bookmarks_.DeleteUnused(applied_);
}

// Uses up oldClone_, so a second call returns false.
bool ChangeAttributeCmd::Revert() {
    if (block_ == nullptr || oldClone_ == nullptr) {
        return false;
    }
    block_->CopyAttributeFrom(oldClone_);
    block_->SetForegroundColor(foreBefore_);
    delete oldClone_;
    oldClone_ = nullptr;
    return true;
}

void ChangeAttributeCmd::UpdateVisibleRange(bool force) {
    if (auto* track = dynamic_cast<VideoTrack*>(block_->GetParent())) {
        const auto [visibleStart, visibleEnd] = track->GetVisibleRange();
        block_->UpdateVisibleRange(force, visibleStart, visibleEnd);
    }
}

// Works out where the transitions lie before and after the edit, without moving them;
// PlaceTransitions does that. Attribute durations are multiplied by 1000 to match the milliseconds
// of the blocks.
void ChangeAttributeCmd::FitTransitions() {
    auto* able = dynamic_cast<AbleVideoTrackBlock*>(block_);
    TransitionBlock* in = able->GetInTransition();
    TransitionBlock* out = able->GetOutTransition();
    fitted_ = true;
    const double oldLength = oldClone_ != nullptr ? oldClone_->GetDuration() * 1000.0 : block_->GetDuration();
    const double newLength = block_->GetAttribute()->GetDuration() * 1000.0;
    const double delta = newLength - oldLength;
    double inPart = 0.0;
    double outPart = 0.0;
    if (in != nullptr) {
        inBefore_ = {in->GetStart(), in->GetDuration()};
        // A transition shared with a neighbour covers this clip with only half its duration; one
        // without a neighbour lies on it entirely.
        inPart = in->GetFromBlock() != nullptr ? in->GetDuration() / 2.0 : in->GetDuration();
    }
    if (out != nullptr) {
        outBefore_ = {out->GetStart(), out->GetDuration()};
        outPart = out->GetToBlock() != nullptr ? out->GetDuration() / 2.0 : out->GetDuration();
    }
    // There is still room for both, so the in-transition stays and the out-transition follows the
    // clip's end. A clip cut from 5000 to 4000 has a delta of -1000 and moves it 1000 earlier.
    if (delta >= 0.0 || newLength >= inPart + outPart) {
        inAfter_ = inBefore_;
        outAfter_ = {outBefore_.first + delta, outBefore_.second};
        return;
    }
    // Too short for both transitions: share the new length between them in proportion.
    double inShare = inPart * newLength / (inPart + outPart);
    // With parts of 500 and 600 and a new length of 550, the shares are 250 and 300. The sum
    // cannot be zero here, as a length of zero or more only gets this far by being smaller than
    // it.
    double outShare = outPart * newLength / (inPart + outPart);
    if (in != nullptr && out != nullptr && inShare < kMinShareMs) {
        inShare = kMinShareMs;
        outShare = newLength - kMinShareMs;
    } else if (in != nullptr && out != nullptr && outShare < kMinShareMs) {
        outShare = kMinShareMs;
        inShare = newLength - kMinShareMs;
    }
    const double start = block_->GetStart();
    const double end = start + newLength;
    // A shared transition is centred on the cut again, so it gets twice its share: a share of 250
    // starts 250 before the clip and lasts 500. Without a neighbour the share is the whole
    // duration.
    inAfter_ = in != nullptr && in->GetFromBlock() != nullptr ? Range{start - inShare, 2.0 * inShare}
                                                              : Range{inBefore_.first, inShare};
    outAfter_ = out != nullptr && out->GetToBlock() != nullptr ? Range{end - outShare, 2.0 * outShare}
                                                               : Range{end - outShare, outShare};
}

void ChangeAttributeCmd::PlaceTransitions(const Range& inRange, const Range& outRange) {
    auto* able = dynamic_cast<AbleVideoTrackBlock*>(block_);
    // The ranges hold real values only after FitTransitions has run; for any other block the
    // transitions are left alone.
    if (able == nullptr || !fitted_) {
        return;
    }
    if (TransitionBlock* in = able->GetInTransition()) {
        in->SetStart(inRange.first);
        in->SyncAttributeDuration(inRange.second);
    }
    if (TransitionBlock* out = able->GetOutTransition()) {
        out->SetStart(outRange.first);
        out->SyncAttributeDuration(outRange.second);
    }
    able->UpdateOutTransitionOffset();
}

void ChangeAttributeCmd::ReplaceResourceBookmarks() {
    const BlockResource::FileTimeMapping mapping = BlockResource::GetFileTimeMapping();
    if (mapping == nullptr) {
        return;
    }
    timeline_->SetStatusFlag(GIS_LAYOUT);
    block_->FollowBookmarkFileTimes();
    timeline_->ClearStatusFlag(GIS_LAYOUT);
}

bool ChangeAttributeCmd::Execute(bool first) {
    if (timeline_ == nullptr || block_ == nullptr || block_->GetAttribute() == nullptr) {
        return false;
    }
    if (first) {
        bookmarks_.TakeFrom(block_);
    } else {
        delete oldClone_;
        // Undo freed the old copy, so a redo takes a new one before the edited attribute
        // overwrites the block's.
        oldClone_ = block_->GetAttribute()->Clone();
        bookmarks_.Reapply(block_);
    }
    block_->CopyAttributeFrom(newClone_);
    auto* main = dynamic_cast<VideoTrack*>(block_->GetParent());
    UpdateVisibleRange(false);
    if (first && main != nullptr && dynamic_cast<AbleVideoTrackBlock*>(block_) != nullptr) {
        FitTransitions();
    }
    PlaceTransitions(inAfter_, outAfter_);
    ReplaceResourceBookmarks();
    if (first && main != nullptr) {
        for (int i = 0; i < main->GetChildCount(); ++i) {
            auto* block = dynamic_cast<BlockBase*>(main->GetChild(i));
            // A change of length can shift the blocks that follow, so links are derived again for
            // the clip itself and for those starting at or after it.
            if (block != nullptr && block->GetStart() >= block_->GetStart()) {
                CollectStaleVideoEffectConnects(block, connects_.Removed());
                CollectNewVideoEffectConnects(timeline_, block, connects_.Added());
            }
        }
    }
    // Saved after the transitions are placed, so a redo can restore the final times instead of
    // working them out again.
    if (first) {
        timesAfter_.Save(block_->GetParent());
        foreAfter_ = block_->GetForegroundColor();
    } else {
        timesAfter_.Restore(block_->GetParent());
        block_->SetForegroundColor(foreAfter_);
    }
    connects_.Apply(timeline_);
    delete newClone_;
    newClone_ = nullptr;
    applied_ = true;
    return true;
}

bool ChangeAttributeCmd::Unexecute() {
    if (timeline_ == nullptr || block_ == nullptr || block_->GetAttribute() == nullptr) {
        return false;
    }
    delete newClone_;
    // The edited state has to be copied before the next line overwrites it, as it is what a redo
    // puts back.
    newClone_ = block_->GetAttribute()->Clone();
    block_->CopyAttributeFrom(oldClone_);
    block_->SetForegroundColor(foreBefore_);
    UpdateVisibleRange(true);
    bookmarks_.Revert(block_);
    PlaceTransitions(inBefore_, outBefore_);
    timesBefore_.Restore(block_->GetParent());
    connects_.Revert(timeline_);
    ReplaceResourceBookmarks();
    delete oldClone_;
    oldClone_ = nullptr;
    applied_ = false;
    return true;
}
