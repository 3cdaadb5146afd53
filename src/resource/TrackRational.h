#pragma once
// A rational number as stream records keep it: frame rates, aspect ratios, HDR chromaticities.

#include <cstdint>

struct TrackRational {
    int32_t num = 0;
    int32_t den = 1;

    bool operator==(const TrackRational&) const = default;
};
