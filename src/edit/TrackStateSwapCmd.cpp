/*
 * Execute and Unexecute call Swap only when done_ shows the opposite state, so repeating either
 * one changes nothing more.
 */
#include "edit/TrackStateSwapCmd.h"

bool TrackStateSwapCmd::Execute(bool first) {
    if (!HasTrack() || (first && CurrentState() == value_)) {
        return false;
    }
    if (!done_) {
        Swap();
        done_ = true;
    }
    return true;
}

bool TrackStateSwapCmd::Unexecute() {
    if (!HasTrack()) {
        return false;
    }
    if (done_) {
        Swap();
        done_ = false;
    }
    return true;
}
