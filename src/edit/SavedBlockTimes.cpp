#include "edit/SavedBlockTimes.h"

#include "model/BlockBase.h"
#include "model/TrackBase.h"

void SavedBlockTimes::Save(GraphicItem* track) {
    saved_.clear();
    trackLengthMs_ = -1.0;
    if (track == nullptr) {
        return;
    }
    if (const auto* base = dynamic_cast<const TrackBase*>(track)) {
        trackLengthMs_ = base->GetLength();
    }
    for (int i = 0; i < track->GetChildCount(); ++i) {
        if (auto* block = dynamic_cast<BlockBase*>(track->GetChild(i))) {
            saved_.push_back({block, block->GetStart(), block->GetDuration()});
        }
    }
}

void SavedBlockTimes::Restore(GraphicItem* track) const {
    if (track == nullptr) {
        return;
    }
    for (const Times& saved : saved_) {
        for (int i = 0; i < track->GetChildCount(); ++i) {
            if (track->GetChild(i) == saved.block) {
                saved.block->RestoreSavedTimes(saved.startMs, saved.durationMs);
                break;
            }
        }
    }
    if (auto* base = dynamic_cast<TrackBase*>(track)) {
        base->UpdateLength(nullptr);
        if (trackLengthMs_ >= 0.0) {
            base->RestoreSavedLength(trackLengthMs_);
        }
    }
}
