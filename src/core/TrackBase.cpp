/*
 * Maintains the content length and the track index, and sends an event when either changes.
 * UpdateLength picks the new length and StoreLength decides whether it counts as a change.
 */
#include "core/TrackBase.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

TrackBase::TrackBase() : BlockBase(DBL_MAX) {}

int TrackBase::GetInsertIndex(BlockBase* /*block*/) {
    return -1;
}

int TrackBase::GetInsertIndexAt(double /*startMs*/) {
    return -1;
}

double TrackBase::LargestChildEnd() const {
    double end = 0.0;
    for (int i = 0; i < GetChildCount(); ++i) {
        if (const auto* block = dynamic_cast<const BlockBase*>(GetChild(i))) {
            end = std::max(end, block->GetEnd());
        }
    }
    return end;
}

void TrackBase::StoreLength(double lengthMs) {
    if (std::fabs(lengthMs - lengthMs_) > 0.001) {
        lengthMs_ = lengthMs;
        NotifyEvent(nullptr, GIET_LENGTH_CHANGE);
    }
}

// With a length of 5000, a block ending at 7000 sets 7000 at once, while one ending at 4000 forces
// a full scan, which can also shrink the length.
void TrackBase::UpdateLength(BlockBase* block) {
    if (block != nullptr && block->GetEnd() > lengthMs_) {
        StoreLength(block->GetEnd());
    } else {
        StoreLength(LargestChildEnd());
    }
}

void TrackBase::SetIndex(int index) {
    if (index != index_) {
        index_ = index;
        NotifyEvent(nullptr, GIET_MOVE);
    }
}
