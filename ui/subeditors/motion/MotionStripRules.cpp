/*
 * Works out times and indexes for the strip from plain numbers; no state is kept between calls.
 * Callers must pass clip or file times as each function expects, since nothing here can tell them
 * apart.
 */
#include "subeditors/motion/MotionStripRules.h"

#include <algorithm>
#include <cmath>

namespace motionstrip {

double AddButtonFileTime(double playheadMs, TLWRange clipValidRange, long framesPerSecond) {
    const double end = clipValidRange.location + clipValidRange.length;
    double t = std::min(playheadMs + clipValidRange.location, end);
    // A rate of 0 or less counts as 25, a period of 40 ms: with the end at 10000, 9970 becomes
    // 10000 but 9960 stays.
    const double period = 1000.0 / static_cast<double>(framesPerSecond > 0 ? framesPerSecond : 25);
    if (end - t < period) {
        t = end;
    }
    return t;
}

double ClampFlagTime(double wantedMs, double minTime, double maxTime) {
    double t = wantedMs;
    if (t > maxTime) {
        t = maxTime;
    }
    if (t < minTime) {
        t = minTime;
    }
    return t;
}

int NeighbourTag(const std::vector<double>& tagTimes, int selectedIndex, double playheadMs, bool next) {
    const int count = static_cast<int>(tagTimes.size());
    if (selectedIndex >= 0 && selectedIndex < count) {
        const int target = selectedIndex + (next ? 1 : -1);
        if (target >= 0 && target < count) {
            return target;
        }
        // At either end of the list there is no fallback to the play-head search.
        return -1;
    }
    if (next) {
        for (int i = 0; i < count; ++i) {
            if (tagTimes[static_cast<size_t>(i)] > playheadMs) {
                return i;
            }
        }
    } else {
        for (int i = count - 1; i >= 0; --i) {
            if (tagTimes[static_cast<size_t>(i)] < playheadMs) {
                return i;
            }
        }
    }
    return -1;
}

PresetRange ActiveMotionRange(double playheadFileMs, double visibleStartFileMs, double visibleEndFileMs,
                              TLWRange clipValidRange, const std::vector<double>& keyFrameFileTimes) {
    const double start = std::max(visibleStartFileMs, playheadFileMs);
    double end = std::min(visibleEndFileMs, clipValidRange.location + clipValidRange.length);
    for (double t : keyFrameFileTimes) {
        // Each hit pulls the end in, so the order of times does not matter: from 1000 to 5000, the
        // times 3000, 1400 and 2000 leave 2000.
        if (t > start + 500.0 && t - start < end - start) {
            end = t;
        }
    }
    // A negative start must not reach the unsigned casts below.
    if (!(end > start) || start < 0.0) {
        return {};
    }
    return {static_cast<uint64_t>(start), static_cast<uint64_t>(end - start)};
}

}  // namespace motionstrip
