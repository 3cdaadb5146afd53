/*
 * Takes the selected tracks, with their blocks, out of the timeline and puts the same objects back
 * on undo. The first Execute records each track with its index in tracks_, and undo and redo work
 * from that list whatever is selected by then. While removed_ is set the command holds the tracks,
 * and its destructor deletes those without a parent.
 */
#include "edit/RemoveTrackCmd.h"

#include "model/BlockResource.h"
#include "base/CLog.h"
#include "model/TimelineBase.h"
#include "model/TrackBase.h"
#include "resource/Resource.h"

RemoveTrackCmd::~RemoveTrackCmd() {
    if (!removed_) {
        return;
    }
    for (auto& [index, track] : tracks_) {
        if (track->GetParent() == nullptr) {
            delete track;
        }
    }
}

bool RemoveTrackCmd::Execute(bool /*first*/) {
    if (timeline_ == nullptr) {
        return false;
    }
    // A filled list is kept as it is, so a redo acts on the recorded tracks and not on the current
    // selection.
    if (tracks_.empty()) {
        for (int i = 0; i < timeline_->GetChildCount(); ++i) {
            auto* track = dynamic_cast<TrackBase*>(timeline_->GetChild(i));
            if (track != nullptr && track->HasStatusFlag(GIS_SELECTED)) {
                // Indexes are taken before any removal and in ascending order, which the undo
                // depends on.
                tracks_.emplace_back(i, track);
            }
        }
        if (tracks_.empty()) {
            return false;
        }
    }
    timeline_->SetStatusFlag(GIS_BATCH_REMOVE);
    for (auto& [index, track] : tracks_) {
        // Blocks that leave the timeline leave its selection too: nothing may act on them there.
        for (int i = 0; i < track->GetChildCount(); ++i) {
            if (auto* block = dynamic_cast<BlockBase*>(track->GetChild(i))) {
                block->ClearStatusFlag(GIS_SELECTED);
                timeline_->RemoveSelectedBlock(block);
            }
        }
        track->SetStatusFlag(GIS_MOVING);
        track->UpdateVisibleRange(true, 0.0, 0.0);
        timeline_->RemoveChild(track);
        track->ClearStatusFlag(GIS_MOVING);
        FW_LOG(LOG_DEBUG, "Remove track%d (%s)", index, track->GetTitle().c_str());
    }
    // Numbering and length are brought up to date once, after the last track has gone.
    timeline_->RenumberTracks();
    timeline_->ClearStatusFlag(GIS_BATCH_REMOVE);
    timeline_->UpdateLength(0.0);
    removed_ = true;
    return true;
}

bool RemoveTrackCmd::Unexecute() {
    if (timeline_ == nullptr || tracks_.empty()) {
        return false;
    }
    // The old selection is dropped first, so that the tracks marked below become the new one.
    timeline_->UnselectAll();
    timeline_->SetStatusFlag(GIS_BATCH_INSERT);
    const auto [visibleStart, visibleEnd] = timeline_->GetVisibleRange();
    for (auto& [index, track] : tracks_) {
        track->SetStatusFlag(GIS_MOVING);
        // Ascending order restores the old layout. With B and D removed from A, B, C, D, the list
        // is A, C. B goes in at 1, and only then does index 3 exist for D.
        timeline_->InsertChild(index, track);
        track->UpdateVisibleRange(true, visibleStart, visibleEnd);
        track->ClearStatusFlag(GIS_MOVING);
        track->SetStatusFlag(GIS_SELECTED);
        for (int i = 0; i < track->GetChildCount(); ++i) {
            if (auto* block = dynamic_cast<BlockResource*>(track->GetChild(i))) {
                // A resource may carry the hidden flag by now, and it is cleared because a block
                // that uses it is on the timeline again.
                if (Resource* resource = block->GetResource()) {
                    resource->ClearStatusFlag(GIS_HIDDEN);
                }
            }
        }
        FW_LOG(LOG_DEBUG, "Unremove track%d (%s)", index, track->GetTitle().c_str());
    }
    timeline_->RenumberTracks();
    timeline_->ClearStatusFlag(GIS_BATCH_INSERT);
    timeline_->UpdateLength(0.0);
    removed_ = false;
    return true;
}
