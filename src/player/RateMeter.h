#pragma once
// How fast something happens: the recent rate over the last 60 additions and the average rate
// since `start`, in units per second. One user thread, no lock.

#include <cstdint>
#include <deque>

#include "player/MonotonicClock.h"

class RateMeter {
public:
    explicit RateMeter(MillisecondClock clock = monotonicMilliseconds);

    void start();
    void add(uint64_t units);
    // 0 until 61 additions have been made.
    double getRate() const { return rate; }
    // 0 while no time has passed since `start`.
    double getAverageRate() const;

private:
    static constexpr uint64_t kWindow = 60;

    MillisecondClock clock;
    uint64_t total = 0;
    int64_t startMs = 0;
    uint64_t count = 0;
    double rate = 0.0;
    std::deque<uint64_t> stamps;  // milliseconds since start, oldest first
};
