#pragma once
// The saved state of one crop node as the key-frame commands restore it: read from a clip's video
// attribute at a time and written back at a (possibly different) time. Times in seconds, sizes and
// the centre in pixels of the source frame.

#include <cstdint>

class IVideoAttribute;

struct CropNodeSnapshot {
    double time = 0.0;
    std::int32_t ratio = 0;
    double angle = 0.0;
    double width = 0.0;
    double height = 0.0;
    double x = 0.0;
    double y = 0.0;
    double duration = 0.0;
    bool smooth = false;
    std::int32_t smoothType = 0;

    // The node at `time` (negative: the current node).
    static CropNodeSnapshot Read(IVideoAttribute& attribute, double time);
    // Ratio, angle, centre, width, height, hold, smooth flag and smooth type, in that order, onto the
    // node at `time`.
    void writeTo(IVideoAttribute& attribute, double time) const;
};

// The key-frame time within 1e-6 of `time`, or a negative value when none lies there.
double CropKeyFrameAt(IVideoAttribute& attribute, double time);
