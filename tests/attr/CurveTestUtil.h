/*
 * Gives the curve tests an owning handle for curves and exact or per-key views of their contents.
 */
#pragma once
// Small helpers shared by the speed-curve tests.

#include <cstdlib>
#include <memory>
#include <vector>

#include "attr/CubicBezierUtil.h"

struct CurveDeleter {
    void operator()(CubicCurve* curve) const { FreeSpeedCurve(curve); }
};
using CurveHandle = std::unique_ptr<CubicCurve, CurveDeleter>;

inline CurveHandle MakeCurve(int32_t durationMs, float fps = 25.0f) {
    return CurveHandle(CreateSpeedCurve(durationMs, fps));
}

// The stored form of a curve, for exact comparisons of whole curves.
inline std::vector<uint8_t> BlobOf(const CubicCurve* curve) {
    // The serialiser reports the length through this variable and hands over a malloc-style
    // buffer, which is released with free once its bytes are copied.
    int32_t size = 0;
    uint8_t* blob = SerializeSpeedCurve(curve, &size);
    std::vector<uint8_t> bytes(blob, blob + size);
    std::free(blob);
    return bytes;
}

// Walks the key range, not the whole array: with start 1 and length 2 in four records, it reads
// records 1 and 2 and skips the lead-in and tail.
inline std::vector<double> KeyTimes(const CubicCurve* curve) {
    std::vector<double> times;
    for (int32_t k = 0; k < curve->valid_points.len; ++k) {
        times.push_back(curve->points[curve->valid_points.start + k].time);
    }
    return times;
}

inline std::vector<double> KeyValues(const CubicCurve* curve) {
    std::vector<double> values;
    for (int32_t k = 0; k < curve->valid_points.len; ++k) {
        values.push_back(curve->points[curve->valid_points.start + k].value);
    }
    return values;
}
