#pragma once
// A time range of the timeline or of a clip's media file, in milliseconds.

struct TLWRange {
    double location = 0.0;
    double length = 0.0;
    bool operator==(const TLWRange&) const = default;
};

inline TLWRange TLWMakeRange(double location, double length) { return {location, length}; }
