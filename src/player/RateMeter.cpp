/*
 * Measures the recent rate from the time stamps of the last additions and the average from the sum
 * of units; a start resets both.
 */
#include "player/RateMeter.h"

RateMeter::RateMeter(MillisecondClock clockIn) : clock(std::move(clockIn)) {}

void RateMeter::start() {
    startMs = clock();
    total = 0;
    count = 0;
    rate = 0.0;
    // The first stamp stands for the start itself, at 0 ms.
    stamps.assign(1, 0);
}

void RateMeter::add(uint64_t units) {
    total += units;
    const int64_t elapsed = clock() - startMs;
    stamps.push_back(static_cast<uint64_t>(elapsed < 0 ? 0 : elapsed));
    if (count < kWindow) {
        ++count;
        return;
    }
    // The stamp 60 additions back: `stamps` holds the last 61 stamps, the oldest first.
    while (stamps.size() > kWindow + 1) {
        stamps.pop_front();
    }
    const uint64_t oldest = stamps.front();
    const double span = static_cast<double>(stamps.back() - oldest);
    // 60 additions over 2000 ms give 30 per second; a window within one millisecond gives 0.
    rate = span > 0 ? static_cast<double>(count) / span * 1000.0 : 0.0;
}

double RateMeter::getAverageRate() const {
    const int64_t elapsed = clock() - startMs;
    if (elapsed <= 0) {
        return 0.0;
    }
    return static_cast<double>(total) / static_cast<double>(elapsed) * 1000.0;
}
