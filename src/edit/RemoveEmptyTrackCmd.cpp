/*
 * Takes empty tracks out of the timeline and keeps them, with their old indexes, for undo. The
 * first Execute fills tracks_, and later runs reuse the list without looking for empty tracks
 * again. The removed_ flag records which side the tracks are on, and so whether the destructor may
 * delete them.
 */
#include "edit/RemoveEmptyTrackCmd.h"

#include "model/TimelineBase.h"
#include "model/TrackBase.h"

RemoveEmptyTrackCmd::~RemoveEmptyTrackCmd() {
    if (!removed_) {
        return;
    }
    for (auto& [index, track] : tracks_) {
        if (track->GetParent() == nullptr) {
            delete track;
        }
    }
}

bool RemoveEmptyTrackCmd::Execute(bool first) {
    if (timeline_ == nullptr) {
        return false;
    }
    if (first && tracks_.empty() && timeline_->GetChildCount() >= 2) {
        // The search starts at 1 to pass over the main track. It finishes before anything is
        // removed, so the recorded indexes are those of the full list.
        for (int i = 1; i < timeline_->GetChildCount(); ++i) {
            auto* track = dynamic_cast<TrackBase*>(timeline_->GetChild(i));
            if (track != nullptr && track->GetChildCount() == 0 && !track->HasStatusFlag(GIS_LOCKED)) {
                tracks_.emplace_back(i, track);
            }
        }
    }
    if (tracks_.empty()) {
        return false;
    }
    timeline_->SetStatusFlag(GIS_BATCH_REMOVE);
    for (auto& [index, track] : tracks_) {
        track->UpdateVisibleRange(true, 0.0, 0.0);
        track->SetStatusFlag(GIS_MOVING);
        timeline_->RemoveChild(track);
        track->ClearStatusFlag(GIS_MOVING);
    }
    timeline_->RenumberTracks();
    timeline_->ClearStatusFlag(GIS_BATCH_REMOVE);
    removed_ = true;
    return true;
}

bool RemoveEmptyTrackCmd::Unexecute() {
    if (timeline_ == nullptr || tracks_.empty()) {
        return false;
    }
    timeline_->SetStatusFlag(GIS_BATCH_INSERT);
    const auto [visibleStart, visibleEnd] = timeline_->GetVisibleRange();
    // Going up through the indexes makes each one valid again. If tracks 1 and 3 of four were
    // removed, putting 1 back leaves three tracks, and index 3 is then the end of the list.
    for (auto& [index, track] : tracks_) {
        track->SetStatusFlag(GIS_MOVING);
        timeline_->InsertChild(static_cast<int>(index), track);
        track->UpdateVisibleRange(true, visibleStart, visibleEnd);
        track->ClearStatusFlag(GIS_MOVING);
        track->SetStatusFlag(GIS_SELECTED);
    }
    timeline_->RenumberTracks();
    timeline_->ClearStatusFlag(GIS_BATCH_INSERT);
    removed_ = false;
    return true;
}
