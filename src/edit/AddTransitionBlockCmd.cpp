/*
 * Exchanges the transition at a junction and keeps the pointers needed to exchange it back. Plan
 * does the one-time work on the first Execute: it builds the new transition, takes the dropped
 * array off the track and notes what already sits at the junction. Execute and Unexecute then swap
 * transition_ and replaced_ on the track and in the links of the two clips. The state kept in
 * connects_ tells the destructor which of the two is left over.
 */
#include "edit/AddTransitionBlockCmd.h"

#include <string>

#include "model/AbleVideoTrackBlock.h"
#include "base/CLog.h"
#include "model/GraphicItemHelper.h"
#include "model/MainBlockArray.h"
#include "model/MainTimeline.h"
#include "model/TempBlock.h"
#include "model/TransitionBlock.h"
#include "model/VideoTrack.h"
#include "resource/Resource.h"

namespace {
// The main video track is child 0 of the timeline; the result is null without a timeline or when
// that child is not a VideoTrack.
VideoTrack* MainVideoTrack(MainTimeline* timeline) {
    return timeline != nullptr ? dynamic_cast<VideoTrack*>(timeline->GetChild(0)) : nullptr;
}
}  // namespace

AddTransitionBlockCmd::AddTransitionBlockCmd(MainTimeline* timeline, MainBlockArray* array)
    : MainTimelineCommand(timeline), array_(array) {
    if (array_ != nullptr) {
        from_ = array_->GetFromBlock();
        to_ = array_->GetToBlock();
    }
}

AddTransitionBlockCmd::~AddTransitionBlockCmd() {
    // Whichever of the two transitions is off the track in the current state belongs to nobody else.
    TransitionBlock* off = connects_.IsUndone() ? transition_ : replaced_;
    if (off != nullptr && off->GetParent() == nullptr) {
        delete off;
    }
}

bool AddTransitionBlockCmd::Plan() {
    VideoTrack* track = MainVideoTrack(timeline_);
    auto* item = dynamic_cast<TempBlock*>(array_->GetChild(0));
    if (item == nullptr || item->GetResource() == nullptr) {
        return false;
    }
    Resource* resource = item->GetResource();
    const std::string creator = "MainVideoTrack" + resource->GetTypeName();
    GraphicItem* made = GraphicItemHelper::Instance().Create(creator, resource);
    auto* transition = dynamic_cast<TransitionBlock*>(made);
    if (transition == nullptr || !transition->InitAttribute()) {
        FW_LOG(LOG_ERROR, "%p: cannot make a %s transition", static_cast<void*>(this), creator.c_str());
        // Covers both failures, an item of the wrong type and one that would not initialise; if
        // nothing was made, deleting null does nothing.
        delete made;
        return false;
    }
    // Each check that can fail comes before this step, so when Plan returns false the array has
    // not been taken off the track and transition_ is still null.
    track->RemoveChild(array_);
    transition_ = transition;
    transition_->SetUuidFromCString(nullptr);
    transition_->SyncAttributeDuration(array_->GetDuration());
    // One side is enough to find the old transition, and Execute has already checked that from_
    // and to_ are not both null.
    replaced_ = from_ != nullptr ? from_->GetOutTransition() : to_->GetInTransition();
    if (replaced_ != nullptr) {
        // An array 1000 ms long dropped on a transition that starts at 4500 and lasts 600 gives a
        // new one that starts at 4500 and lasts 600: the length set from the array above is
        // overridden.
        transition_->SetStart(replaced_->GetStart());
        transition_->SyncAttributeDuration(replaced_->GetDuration());
        // Read while the old transition is still in the list, because Execute removes it right
        // after planning.
        replacedIndex_ = track->IndexOfTransition(replaced_);
    } else {
        transition_->SetStart(array_->GetStart());
    }
    return true;
}

bool AddTransitionBlockCmd::Execute(bool first) {
    VideoTrack* track = MainVideoTrack(timeline_);
    if (array_ == nullptr || track == nullptr || (from_ == nullptr && to_ == nullptr)) {
        return false;
    }
    if (first && transition_ == nullptr && !Plan()) {
        return false;
    }
    if (transition_ == nullptr) {
        return false;
    }
    if (first) {
        startMs_ = transition_->GetStart();
        durationMs_ = transition_->GetDuration();
    } else {
        // While undone the transition is on no track, but undoing later steps may have moved it.
        transition_->SyncAttributeDuration(durationMs_);
        transition_->SetStart(startMs_);
    }
    if (replaced_ != nullptr) {
        // Off the track the replaced transition is linked to nothing; undo links it again.
        track->RemoveTransition(replaced_);
        replaced_->SetFromBlock(nullptr);
        replaced_->SetToBlock(nullptr);
    }
    if (from_ != nullptr) {
        from_->SetOutTransition(transition_);
    }
    if (to_ != nullptr) {
        to_->SetInTransition(transition_);
    }
    timeline_->UnselectAll();
    // On the track the transition is shown, whatever a later edit left on it before it was undone.
    transition_->ClearStatusFlag(GIS_HIDDEN);
    track->AddTransition(transition_);
    transition_->SetStatusFlag(GIS_SELECTED);
    connects_.Apply(timeline_);  // no links change; keeps the done state for the destructor
    return true;
}

bool AddTransitionBlockCmd::Unexecute() {
    VideoTrack* track = MainVideoTrack(timeline_);
    if (track == nullptr || transition_ == nullptr) {
        return false;
    }
    transition_->ClearStatusFlag(GIS_SELECTED);
    track->RemoveTransition(transition_);
    if (from_ != nullptr) {
        if (replaced_ != nullptr) {
            from_->SetOutTransition(replaced_);
        } else {
            from_->DetachOutTransition();
        }
    }
    if (to_ != nullptr) {
        if (replaced_ != nullptr) {
            to_->SetInTransition(replaced_);
        } else {
            to_->DetachInTransition();
        }
    }
    if (replaced_ != nullptr) {
        // The new transition is already off the track, so the saved index fits again: in a list A,
        // R, B where R was replaced, index 1 puts R back between A and B.
        track->InsertTransition(replacedIndex_, replaced_);
    }
    connects_.Revert(timeline_);
    return true;
}
