/*
 * Changes a clip's speed through its attribute's play duration and undoes that by copying back the
 * attribute cloned in the constructor. The first Execute sets duration and start, then collects
 * the effect links and, on the main track, plans the transition ranges from the clip's new state;
 * redo reuses both. PlaceTransitions serves both directions, given the after ranges or the before
 * ranges. The link swap comes last each way.
 */
#include "edit/SetPlayDurationCmd.h"

#include "attr/ObjectAttribute.h"
#include "model/AbleVideoTrackBlock.h"
#include "model/BlockResource.h"
#include "model/MainTimeline.h"
#include "model/TransitionBlock.h"
#include "model/VideoTrack.h"

SetPlayDurationCmd::SetPlayDurationCmd(MainTimeline* timeline, BlockResource* block, double startDeltaMs,
                                       double endDeltaMs)
    : MainTimelineCommand(timeline), block_(block) {
    if (block_ == nullptr) {
        return;
    }
    if (block_->GetAttribute() != nullptr) {
        savedAttribute_ = block_->GetAttribute()->Clone();
    }
    oldStartMs_ = block_->GetStart();
    newStartMs_ = IsOnMainTrack() ? oldStartMs_ : oldStartMs_ + startDeltaMs;
    // Example: a 10000 ms clip at 2000 with deltas 1000 and -500 gets 8500 ms; it starts at 3000
    // off the main track and stays at 2000 on it.
    newDurationMs_ = block_->GetDuration() - startDeltaMs + endDeltaMs;
}

SetPlayDurationCmd::~SetPlayDurationCmd() {
    delete savedAttribute_;
}

bool SetPlayDurationCmd::IsOnMainTrack() const {
    return dynamic_cast<VideoTrack*>(block_->GetParent()) != nullptr;
}

void SetPlayDurationCmd::CollectConnects() {
    auto* main = dynamic_cast<VideoTrack*>(block_->GetParent());
    if (main == nullptr) {
        CollectStaleVideoEffectConnects(block_, connects_.Removed());
        CollectNewVideoEffectConnects(timeline_, block_, connects_.Added());
        return;
    }
    // On the main track a new length also moves the clips behind this one, so the links of every
    // block from its start onwards are checked again.
    for (int i = 0; i < main->GetChildCount(); ++i) {
        auto* block = dynamic_cast<BlockBase*>(main->GetChild(i));
        if (block != nullptr && block->GetStart() >= block_->GetStart()) {
            CollectStaleVideoEffectConnects(block, connects_.Removed());
            CollectNewVideoEffectConnects(timeline_, block, connects_.Added());
        }
    }
}

// Needs the clip's attribute to hold the new duration already: the old length comes from the saved
// clone, and the difference between the two drives the refit.
void SetPlayDurationCmd::PlanTransitions() {
    auto* able = dynamic_cast<AbleVideoTrackBlock*>(block_);
    if (able == nullptr || savedAttribute_ == nullptr) {
        return;
    }
    const double oldLengthMs = savedAttribute_->GetDuration() * 1000.0;
    const double newLengthMs = block_->GetAttribute()->GetDuration() * 1000.0;
    const double deltaMs = newLengthMs - oldLengthMs;
    TransitionBlock* in = able->GetInTransition();
    TransitionBlock* out = able->GetOutTransition();
    double inShareMs = 0.0;
    double outShareMs = 0.0;
    if (in != nullptr) {
        inBefore_ = {in->GetStart(), in->GetDuration()};
        inAfter_ = inBefore_;
        // A transition shared with a neighbouring clip takes half its duration from this clip, one
        // at a free end takes all of it.
        inShareMs = in->GetFromBlock() != nullptr ? in->GetDuration() * 0.5 : in->GetDuration();
    }
    if (out != nullptr) {
        outBefore_ = {out->GetStart(), out->GetDuration()};
        outAfter_ = {out->GetStart() + deltaMs, out->GetDuration()};
        outShareMs = out->GetToBlock() != nullptr ? out->GetDuration() * 0.5 : out->GetDuration();
    }
    // Old length plus delta is the new length, so this returns when the clip did not get shorter
    // or when both shares still fit into it.
    if (deltaMs >= 0.0 || oldLengthMs - inShareMs - outShareMs + deltaMs >= 0.0) {
        return;
    }
    // Both shares no longer fit: the new length is shared between them in proportion.
    const double totalShareMs = inShareMs + outShareMs;
    // Example: shares of 500 and 1000 in a clip cut from 4000 to 1200 ms become 400 and 800.
    double inFitMs = inShareMs * newLengthMs / totalShareMs;
    double outFitMs = outShareMs * newLengthMs / totalShareMs;
    if (in != nullptr && out != nullptr && inFitMs < kMinShareMs) {
        inFitMs = kMinShareMs;
        outFitMs = newLengthMs - kMinShareMs;
    } else if (in != nullptr && out != nullptr && outFitMs < kMinShareMs) {
        outFitMs = kMinShareMs;
        inFitMs = newLengthMs - kMinShareMs;
    }
    if (in != nullptr) {
        // A shared transition straddles the cut, so it starts one share before the clip and lasts
        // two: with a share of 400 it lasts 800.
        inAfter_ = in->GetFromBlock() != nullptr ? Range{block_->GetStart() - inFitMs, 2.0 * inFitMs}
                                                 : Range{in->GetStart(), inFitMs};
    }
    if (out != nullptr) {
        outAfter_ = out->GetToBlock() != nullptr ? Range{block_->GetEnd() - outFitMs, 2.0 * outFitMs}
                                                 : Range{block_->GetEnd() - outFitMs, outFitMs};
    }
}

void SetPlayDurationCmd::PlaceTransitions(const Range& in, const Range& out) {
    auto* able = dynamic_cast<AbleVideoTrackBlock*>(block_);
    if (able == nullptr) {
        return;
    }
    if (TransitionBlock* transition = able->GetInTransition()) {
        transition->SetStart(in.first);
        transition->SyncAttributeDuration(in.second);
    }
    if (TransitionBlock* transition = able->GetOutTransition()) {
        transition->SetStart(out.first);
        transition->SyncAttributeDuration(out.second);
    }
    able->UpdateOutTransitionOffset();
}

bool SetPlayDurationCmd::Execute(bool first) {
    // The attribute takes seconds. When it refuses, this command has not yet touched the start,
    // the links or the transitions.
    if (block_ == nullptr || timeline_ == nullptr || block_->GetAttribute() == nullptr ||
        newDurationMs_ <= 0.0 || !block_->GetAttribute()->SetPlayDuration(newDurationMs_ / 1000.0)) {
        return false;
    }
    block_->SetStart(newStartMs_);
    if (first) {
        CollectConnects();
        if (IsOnMainTrack()) {
            PlanTransitions();
        }
    }
    if (IsOnMainTrack()) {
        PlaceTransitions(inAfter_, outAfter_);
    }
    connects_.Apply(timeline_);
    return true;
}

bool SetPlayDurationCmd::Unexecute() {
    if (block_ == nullptr || timeline_ == nullptr || block_->GetAttribute() == nullptr ||
        newDurationMs_ <= 0.0) {
        return false;
    }
    block_->SetStart(oldStartMs_);
    if (savedAttribute_ != nullptr) {
        block_->CopyAttributeFrom(savedAttribute_);
    }
    if (IsOnMainTrack()) {
        PlaceTransitions(inBefore_, outBefore_);
    }
    connects_.Revert(timeline_);
    return true;
}
