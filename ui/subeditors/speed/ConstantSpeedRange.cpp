/*
 * Derives the shortest and longest duration from the clip length once, in the constructor, and
 * answers later questions from those whole-millisecond bounds. Speeds are limited by dividing the
 * clip length by the bounds, so speed limits and duration limits agree. The object does not change
 * after construction.
 */
#include "subeditors/speed/ConstantSpeedRange.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

std::int64_t Truncated(double v) {
    if (!std::isfinite(v)) {
        return 0;
    }
    // Converting a double outside the 64-bit range is undefined; this limit lies just inside it.
    constexpr double kLimit = 9.0e18;
    return static_cast<std::int64_t>(std::clamp(v, -kLimit, kLimit));
}

}  // namespace

ConstantSpeedRange::ConstantSpeedRange(double speed, double duration, std::int64_t minDuration) {
    const double d = std::isfinite(duration) && duration > 0 ? duration : 0.0;
    duration_ = Truncated(d);
    // For 10000 ms and a minimum of 500, the speed limit alone would allow 312.5 ms, so 500 wins;
    // the longest is 320000.
    const double shortest = std::max(d / kMaxSpeed, static_cast<double>(minDuration));
    minDuration_ = Truncated(shortest);
    maxDuration_ = Truncated(std::max(d * kMaxSpeed, static_cast<double>(minDuration)));
    if (!std::isfinite(speed) || speed < kMinSpeed) {
        inputSpeed_ = 1.0;
    } else {
        inputSpeed_ = std::min(speed, kMaxSpeed);
    }
}

int ConstantSpeedRange::IndexOfSpeed(double speed) {
    for (size_t i = 0; i < kSegmentSpeeds.size(); ++i) {
        if (std::fabs(kSegmentSpeeds[i] - speed) <= 0.01) {
            return static_cast<int>(i);
        }
    }
    return 7;
}

double ConstantSpeedRange::SegmentSpeed(int index) {
    return index >= 0 && index < static_cast<int>(kSegmentSpeeds.size()) ? kSegmentSpeeds[static_cast<size_t>(index)]
                                                                          : 0.0;
}

double ConstantSpeedRange::validateTimeValue(double t) const {
    return std::max(std::min(t, static_cast<double>(maxDuration_)), static_cast<double>(minDuration_));
}

double ConstantSpeedRange::clampSpeed(double speed) const {
    if (!std::isfinite(speed) || speed <= 0) {
        return 0.0;
    }
    double low = kMinSpeed;
    double high = kMaxSpeed;
    if (duration_ > 0) {
        const double d = static_cast<double>(duration_);
        if (maxDuration_ > 0) {
            low = d / static_cast<double>(maxDuration_);
        }
        // Continuing that example, the highest speed is 10000 / 500 = 20, so a request for 25
        // gives 20.
        if (minDuration_ > 0) {
            high = d / static_cast<double>(minDuration_);
        }
        // The minimum wins when the bounds cross (a clip shorter than its allowed minimum).
        low = std::min(low, high);
    }
    return std::clamp(speed, low, high);
}

double ConstantSpeedRange::durationAtSpeed(double speed) const {
    if (!std::isfinite(speed) || speed <= 0) {
        return -1.0;
    }
    return static_cast<double>(duration_) / speed;
}

std::int64_t ConstantSpeedRange::acceptedDuration(double typedMs) const {
    // Typed values are first cut to the 32-bit range, then to the clip's bounds, so an enormous
    // entry ends at the longest duration.
    const auto whole = static_cast<double>(std::clamp<std::int64_t>(Truncated(typedMs), std::numeric_limits<std::int32_t>::min(),
                                                                    std::numeric_limits<std::int32_t>::max()));
    return Truncated(validateTimeValue(whole));
}

double ConstantSpeedRange::speedForDuration(std::int64_t acceptedMs) const {
    if (acceptedMs <= 0) {
        return 0.0;
    }
    return static_cast<double>(duration_) / static_cast<double>(acceptedMs);
}
