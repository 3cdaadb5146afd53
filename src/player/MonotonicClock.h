#pragma once
// Milliseconds of a monotonic clock, as the play clock and the rate meter read it. Tests hand in
// their own clock.

#include <chrono>
#include <cstdint>
#include <functional>

using MillisecondClock = std::function<int64_t()>;

inline int64_t monotonicMilliseconds() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
