/*
 * Runs and undoes a mute change through one shared Swap, with done_ blocking a second swap in the
 * same direction.
 */
#include "timeline/ChangeMainTrackMuteCmd.h"

#include "core/MainTrackBase.h"

void ChangeMainTrackMuteCmd::Swap() {
    const bool current = track_->IsMute();
    track_->SetMute(value_);
    value_ = current;
}

bool ChangeMainTrackMuteCmd::Execute(bool first) {
    // A redo skips the no-change test.
    if (track_ == nullptr || (first && track_->IsMute() == value_)) {
        return false;
    }
    if (!done_) {
        Swap();
        done_ = true;
    }
    return true;
}

bool ChangeMainTrackMuteCmd::Unexecute() {
    if (track_ == nullptr) {
        return false;
    }
    if (done_) {
        Swap();
        done_ = false;
    }
    return true;
}
