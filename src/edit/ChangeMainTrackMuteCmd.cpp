/*
 * Writes the kept mute value to the track and keeps the track's earlier one.
 */
#include "edit/ChangeMainTrackMuteCmd.h"

#include "model/MainTrackBase.h"

bool ChangeMainTrackMuteCmd::CurrentState() const {
    return track_->IsMute();
}

void ChangeMainTrackMuteCmd::Swap() {
    const bool current = track_->IsMute();
    track_->SetMute(value_);
    value_ = current;
}
