#pragma once
// The play time of one player, read from a monotonic clock: started, paused and set with the play
// state, and reported through a tick function every period while it runs. Ticks never exceed the
// end and are never called with the ticker's mutex held.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

#include "player/MonotonicClock.h"

class PlayerTime {
public:
    using Tick = std::function<void(int64_t ms)>;

    explicit PlayerTime(Tick tick, MillisecondClock clock = monotonicMilliseconds);
    ~PlayerTime();
    PlayerTime(const PlayerTime&) = delete;
    PlayerTime& operator=(const PlayerTime&) = delete;

    void start();
    void pause(bool report);
    void stop();
    void set(bool report, bool pause, double seconds);
    double seconds() const;
    int64_t elapsedMs() const;
    void setEnd(double seconds);
    double getEnd() const;
    void setPeriod(int32_t periodMs);
    void report(int64_t ms);
    bool isPaused() const;

private:
    void run();
    int64_t endMsLocked() const;
    void callTick(int64_t ms) const;

    double end = 0.0;
    int32_t period = 25;
    bool paused = true;
    int64_t base = 0;
    int64_t pausedAt = 0;
    std::thread thread;
    bool quit = false;
    Tick tick;
    MillisecondClock clock;
    mutable std::mutex mutex;
    std::condition_variable condition;
};
