#pragma once
// Scoped hold of the main timeline's edit lock for one operation. The lock is only ever tried,
// never waited for: when it is held elsewhere the guard reports failure and releases nothing.
//
// Modes: TIMELINE_LOCK_AUTO locks and unlocks; TIMELINE_LOCK_KEEP (a gesture begins) locks and
// keeps it; TIMELINE_LOCK_RELEASE (the gesture ends) releases what the begin acquired.

class MainTimeline;

enum TimelineLockMode : int {
    TIMELINE_LOCK_AUTO = 0,
    TIMELINE_LOCK_KEEP = 1,
    TIMELINE_LOCK_RELEASE = 2,
};

class TimelineLockGuard {
public:
    TimelineLockGuard(MainTimeline& timeline, const char* operation, int mode);
    ~TimelineLockGuard();
    TimelineLockGuard(const TimelineLockGuard&) = delete;
    TimelineLockGuard& operator=(const TimelineLockGuard&) = delete;

    // False when the lock was held elsewhere: the operation must do nothing.
    bool IsHeld() const { return held_; }

private:
    MainTimeline& timeline_;
    const char* operation_;
    int mode_;
    bool held_ = false;
};
