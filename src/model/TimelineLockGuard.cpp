/*
 * Tries the timeline's edit lock on construction and settles it on destruction according to the
 * mode, with NotifyOperation(true) and NotifyOperation(false) around an operation that holds it. A
 * KEEP guard leaves the lock taken and records its gesture; a later RELEASE guard for that gesture
 * takes over the hold and frees it.
 */
#include "model/TimelineLockGuard.h"

#include "base/CLog.h"
#include "model/MainTimeline.h"

namespace {
const char* ModeName(int mode) {
    switch (mode) {
        case TIMELINE_LOCK_AUTO:
            return "autounlock";
        case TIMELINE_LOCK_KEEP:
            return "lock";
        case TIMELINE_LOCK_RELEASE:
            return "unlock";
        default:
            return "";
    }
}
}  // namespace

TimelineLockGuard::TimelineLockGuard(MainTimeline& timeline, const char* operation, int mode,
                                     TimelineGesture gesture)
    : timeline_(timeline), operation_(operation != nullptr ? operation : ""), mode_(mode), gesture_(gesture) {
    if (mode_ == TIMELINE_LOCK_RELEASE) {
        // Only a begin of this gesture took it; after a refused begin it belongs to another one.
        held_ = gesture_ != TIMELINE_GESTURE_NONE && timeline_.GetGesture() == gesture_;
        if (held_) {
            timeline_.NotifyOperation(true);
        }
        return;
    }
    FW_LOG(LOG_DEBUG, "AUTO_LOCK %s - %s ", operation_, ModeName(mode_));
    held_ = timeline_.TryLock();
    if (!held_) {
        FW_LOG(LOG_WARN, "Mutex deadlock!!!!!");
        return;
    }
    // Recorded only after TryLock succeeded, so a refused begin cannot overwrite the gesture of
    // the current holder.
    if (mode_ == TIMELINE_LOCK_KEEP) {
        timeline_.SetGesture(gesture_);
    }
    timeline_.NotifyOperation(true);
}

TimelineLockGuard::~TimelineLockGuard() {
    if (mode_ == TIMELINE_LOCK_AUTO && held_) {
        timeline_.Unlock();
        FW_LOG(LOG_DEBUG, "AUTO_UNLOCK %s - %s ", operation_, ModeName(mode_));
    } else if (mode_ == TIMELINE_LOCK_RELEASE && held_ && timeline_.EndGesture(gesture_)) {
        timeline_.Unlock();
        FW_LOG(LOG_DEBUG, "AUTO_UNLOCK %s - %s ", operation_, ModeName(mode_));
    }
    // A KEEP guard also reports the end of its operation here, although the lock stays taken for
    // the gesture.
    if (held_) {
        timeline_.NotifyOperation(false);
    }
}
