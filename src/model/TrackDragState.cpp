/*
 * Moves a run of dragged tracks within the timeline's track list while the pointer moves, and can
 * undo it. AddCandidate first collects the tracks of the dragged kind and their index span. Update
 * then places the run so the anchor stands at the wanted index, and Restore goes back to the noted
 * indexes. Both depend on the records standing in ascending index order.
 */
#include "model/TrackDragState.h"

#include <algorithm>
#include <cmath>

#include "model/MainTimeline.h"
#include "model/TrackBase.h"

void TrackDragState::AddCandidate(int index, TrackBase* track, bool dragged) {
    candidates_.push_back(index);
    minimumIndex_ = std::min(minimumIndex_, static_cast<uint32_t>(index));
    maximumIndex_ = std::max(maximumIndex_, static_cast<uint32_t>(index));
    if (dragged) {
        records_.emplace_back(index, track);
    }
}

bool TrackDragState::Update(TrackBase* anchor, double y) {
    const auto it = std::find_if(records_.begin(), records_.end(),
                                 [anchor](const Record& record) { return record.second == anchor; });
    if (y < 0.0 || candidates_.size() == records_.size() || it == records_.end()) {
        moved_ = false;
        return false;
    }
    // The run needs a records before the anchor and b after it, so the anchor's range shrinks by
    // those amounts. With candidates at 2 to 5, dragged tracks 3 and 4 and track 4 as anchor, a is
    // 1 and b is 0. The anchor may stand at 3 to 5, so y = 2.7 gives 3 and the run lands at 2 and
    // 3.
    const int a = static_cast<int>(it - records_.begin());
    const int n = static_cast<int>(records_.size());
    const int b = n - 1 - a;
    const int lowest = static_cast<int>(minimumIndex_) + a;
    const int highest = static_cast<int>(maximumIndex_) - b;
    int d = static_cast<int>(std::floor(y));
    if (d < lowest) {
        d = lowest;
    } else {
        d = std::min(d, highest);
    }
    moved_ = true;
    if (d == targetIndex_) {
        return true;
    }
    // The other tracks keep their relative order; the dragged run lands with the anchor at d.
    for (const Record& record : records_) {
        timeline_->TakeTrackOut(record.second);
    }
    for (int k = 0; k < n; ++k) {
        timeline_->PutTrackAt(d - a + k, records_[static_cast<size_t>(k)].second);
    }
    targetIndex_ = d;
    timeline_->RenumberTracks();
    return true;
}

void TrackDragState::Restore() {
    // The target index decides here, not moved_, because a refused Update clears moved_ even after
    // an earlier one has rearranged the list.
    if (targetIndex_ == -1) {
        // Nothing was moved: only the marks go.
        for (const Record& record : records_) {
            record.second->ClearStatusFlag(GIS_ARRAY);
            record.second->SetStatusFlag(GIS_SELECTED);
        }
        records_.clear();
        return;
    }
    // All dragged tracks leave before one returns, so each noted index is valid again once the
    // lower ones are back.
    for (const Record& record : records_) {
        timeline_->RemoveChild(record.second);
    }
    for (const Record& record : records_) {
        record.second->ClearStatusFlag(GIS_ARRAY);
        record.second->SetStatusFlag(GIS_SELECTED);
        timeline_->InsertChild(record.first, record.second);
    }
    records_.clear();
    timeline_->RenumberTracks();
}
