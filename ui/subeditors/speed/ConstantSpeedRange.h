#pragma once
// The arithmetic of the constant-speed dialog, without widgets: the duration bounds a clip allows,
// the fixed speeds of the segmented control and the speed that a duration or a control gives.
//
// Every speed handed back stays within [duration / longest, duration / shortest] so that no control
// (slider, stepper, segment or typed duration) can make a clip shorter than its allowed minimum; a
// speed of 0 (no segment) is never divided by.

#include <array>
#include <cstdint>

class ConstantSpeedRange {
public:
    static constexpr double kMinSpeed = 0.03125;
    static constexpr double kMaxSpeed = 32.0;
    static constexpr std::array<double, 8> kSegmentSpeeds{0.125, 0.25, 0.5, 1, 2, 4, 8, 16};

    // `duration` is the clip's length without its constant speed (ms), `minDuration` the shortest
    // the clip may become (ms). A duration that is not finite or below 0 counts as 0.
    ConstantSpeedRange(double speed, double duration, std::int64_t minDuration);

    std::int64_t videoDuration() const { return duration_; }
    std::int64_t videoMinDuration() const { return minDuration_; }
    std::int64_t videoMaxDuration() const { return maxDuration_; }
    // The speed the dialog opens with: above 32 is 32, below 1/32 (or not finite) is 1.
    double inputSpeed() const { return inputSpeed_; }

    // The segment whose speed lies within 0.01 of `speed`, in index order; 7 when none does.
    static int IndexOfSpeed(double speed);
    // The segment's speed; 0 outside 0..7.
    static double SegmentSpeed(int index);

    // min(t, longest), then max(that, shortest).
    double validateTimeValue(double t) const;
    // `speed` held so that the clip lasts between the shortest and the longest duration (and within
    // 1/32..32 for a clip of no length); 0 stays 0 (no change).
    double clampSpeed(double speed) const;
    // The duration at `speed` (ms, not held to the bounds); none (-1) for a speed not above 0.
    double durationAtSpeed(double speed) const;
    // The typed duration (ms) as the dialog takes it: truncated, held to the bounds, truncated.
    std::int64_t acceptedDuration(double typedMs) const;
    // The speed giving `acceptedMs`; 0 for a duration not above 0.
    double speedForDuration(std::int64_t acceptedMs) const;

private:
    std::int64_t duration_ = 0;
    std::int64_t minDuration_ = 0;
    std::int64_t maxDuration_ = 0;
    double inputSpeed_ = 1.0;
};
