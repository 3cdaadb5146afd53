#pragma once
// Scoped hold of the main timeline's edit lock for one operation. The lock is only ever tried,
// never waited for: when it is held elsewhere the guard reports failure and releases nothing.
//
// Modes: TIMELINE_LOCK_AUTO locks and unlocks; TIMELINE_LOCK_KEEP (a gesture begins) locks and
// keeps it for that gesture; TIMELINE_LOCK_RELEASE (the gesture ends) releases what a begin of the
// same gesture acquired, and nothing when the lock is held for another gesture or not at all.

class MainTimeline;

enum TimelineLockMode : int {
    TIMELINE_LOCK_AUTO = 0,
    TIMELINE_LOCK_KEEP = 1,
    TIMELINE_LOCK_RELEASE = 2,
};

// The gestures that keep the lock between their begin and their end.
enum TimelineGesture : int {
    TIMELINE_GESTURE_NONE = 0,
    TIMELINE_GESTURE_DRAG = 1,        // Drag or DragEnter .. DragDrop or DragLeave
    TIMELINE_GESTURE_TRACK_DRAG = 2,  // TrackDrag .. TrackdragDrop or TrackLeave
    TIMELINE_GESTURE_ATTRIBUTE = 3,   // BeginChangeAttribute .. EndChangeAttribute
};

class TimelineLockGuard {
public:
    // gesture: the gesture a KEEP begins or a RELEASE ends; unused by AUTO.
    TimelineLockGuard(MainTimeline& timeline, const char* operation, int mode,
                      TimelineGesture gesture = TIMELINE_GESTURE_NONE);
    ~TimelineLockGuard();
    TimelineLockGuard(const TimelineLockGuard&) = delete;
    TimelineLockGuard& operator=(const TimelineLockGuard&) = delete;

    // False when the lock was held elsewhere (for RELEASE: not for this gesture): the operation
    // must do nothing.
    bool IsHeld() const { return held_; }

private:
    MainTimeline& timeline_;
    const char* operation_;
    int mode_;
    TimelineGesture gesture_;
    bool held_ = false;
};
