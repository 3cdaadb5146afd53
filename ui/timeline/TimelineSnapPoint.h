#pragma once
// A place things snap to on the timeline: x in the track table's document coordinates (points)
// and its time (ms).

struct TimelineSnapPoint {
    double position = 0.0;
    double time = 0.0;
    bool operator==(const TimelineSnapPoint&) const = default;
};
