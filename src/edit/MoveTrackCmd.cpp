/*
 * Records where dragged tracks ended up on the first run, then switches between the two sets of
 * positions on redo and undo.
 */
#include "edit/MoveTrackCmd.h"

#include "model/TimelineBase.h"
#include "model/TrackBase.h"

void MoveTrackCmd::Place(const Positions& positions) {
    timeline_->UnselectAll();
    // The tracks are all taken out before one is put back, so those still waiting do not shift the
    // places being filled.
    for (const auto& [index, track] : positions) {
        timeline_->TakeTrackOut(track);
    }
    for (const auto& [index, track] : positions) {
        track->ClearStatusFlag(GIS_ARRAY);
        track->SetStatusFlag(GIS_SELECTED);
        timeline_->PutTrackAt(index, track);
    }
    timeline_->RenumberTracks();
}

bool MoveTrackCmd::Execute(bool /*first*/) {
    // Filled positions mark a redo; the first run only records, as the tracks already stand in
    // place.
    if (!after_.empty()) {
        Place(after_);
        return true;
    }
    if (timeline_ == nullptr || before_.empty()) {
        return false;
    }
    timeline_->UnselectAll();
    for (const auto& [index, track] : before_) {
        const int current = timeline_->IndexOfTrack(track);
        if (current < 0) {
            // A half-filled list would make the next call look like a redo.
            after_.clear();
            return false;
        }
        after_.emplace_back(current, track);
        track->ClearStatusFlag(GIS_ARRAY);
        track->SetStatusFlag(GIS_SELECTED);
    }
    return true;
}

bool MoveTrackCmd::Unexecute() {
    if (timeline_ == nullptr || before_.empty() || after_.empty()) {
        return false;
    }
    Place(before_);
    return true;
}
