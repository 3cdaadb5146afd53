#pragma once
// A time range in milliseconds: a clip's range in its media file, or a span of the timeline.

struct TLWRange {
    double location = 0.0;
    double length = 0.0;
    bool operator==(const TLWRange&) const = default;
};
inline TLWRange TLWMakeRange(double location, double length) { return {location, length}; }
