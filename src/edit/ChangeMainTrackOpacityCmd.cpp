/*
 * Applies either the new or the previous percent to a track, with done_ recording which one
 * stands.
 */
#include "edit/ChangeMainTrackOpacityCmd.h"

#include "model/MainTrackBase.h"

bool ChangeMainTrackOpacityCmd::Execute(bool /*first*/) {
    // Negative percents are refused because SetOpacity gets an unsigned value: -1 would turn into
    // 4294967295.
    if (track_ == nullptr || previousPercent_ == newPercent_ || newPercent_ < 0 || previousPercent_ < 0) {
        return false;
    }
    if (!done_) {
        track_->SetOpacity(static_cast<uint32_t>(newPercent_));
        done_ = true;
    }
    return true;
}

bool ChangeMainTrackOpacityCmd::Unexecute() {
    if (track_ == nullptr) {
        return false;
    }
    if (done_ && previousPercent_ != newPercent_) {
        track_->SetOpacity(static_cast<uint32_t>(previousPercent_));
        done_ = false;
    }
    return true;
}
