#pragma once
// A time range in milliseconds: of the timeline (visible or selected region) or of a clip in its
// media file. One definition for the whole bridge, so its headers can be used together.

// Location and length in milliseconds.
struct TLWRange {
    double location = 0.0;
    double length = 0.0;
    bool operator==(const TLWRange&) const = default;
};
inline TLWRange TLWMakeRange(double location, double length) {
    return {location, length};
}
