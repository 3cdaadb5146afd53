/*
 * Keeps the play time as the difference between the clock and `base`, so a running player needs no
 * updates of its state. One thread, created by the first start and kept until destruction, waits
 * on `condition` while paused and otherwise reports the time every `period`. `mutex` guards the
 * shared state; each report is capped to the end under it but delivered after its release, so the
 * tick function may call back into this object.
 */
#include "player/PlayerTime.h"

#include <algorithm>
#include <chrono>
#include <cmath>

PlayerTime::PlayerTime(Tick tickIn, MillisecondClock clockIn) : tick(std::move(tickIn)), clock(std::move(clockIn)) {}

PlayerTime::~PlayerTime() {
    {
        // Set under the mutex so that a thread about to wait cannot miss the wake-up. Because of
        // the join, the tick function must not destroy this object: the thread would join itself.
        std::lock_guard<std::mutex> lock(mutex);
        quit = true;
    }
    condition.notify_all();
    if (thread.joinable()) {
        thread.join();
    }
}

int64_t PlayerTime::endMsLocked() const {
    return static_cast<int64_t>(std::trunc(end * 1000.0));
}

void PlayerTime::callTick(int64_t ms) const {
    if (tick) {
        tick(ms);
    }
}

void PlayerTime::start() {
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (!paused) {
            return;
        }
        paused = false;
        // Leaves the paused span out: paused at 5000 and resumed at 8000, `base` moves by 3000 and
        // the time goes on where it stopped.
        base += clock() - pausedAt;
        if (!thread.joinable()) {
            thread = std::thread([this] { run(); });
        }
    }
    condition.notify_all();
}

void PlayerTime::pause(bool doReport) {
    int64_t value = 0;
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (paused) {
            return;
        }
        paused = true;
        pausedAt = clock();
        value = std::min(pausedAt - base, endMsLocked());
    }
    if (doReport) {
        callTick(value);
    }
}

void PlayerTime::stop() {
    std::lock_guard<std::mutex> lock(mutex);
    paused = true;
    pausedAt = 0;
}

void PlayerTime::set(bool doReport, bool doPause, double secondsIn) {
    int64_t value = 0;
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (doPause) {
            paused = true;
        }
        const double exactMs = secondsIn * 1000.0;
        const int64_t ms = static_cast<int64_t>(std::trunc(exactMs));
        pausedAt = clock();
        base = pausedAt - ms;
        // Only the reported value rounds up: 1.0005 s is about 1000.5 ms, so `base` counts from
        // 1000 but 1001 is reported, unless the end is lower.
        const int64_t rounded = (exactMs - static_cast<double>(ms)) >= 0.001 ? ms + 1 : ms;
        value = std::min(rounded, endMsLocked());
    }
    if (doReport) {
        callTick(value);
    }
}

double PlayerTime::seconds() const {
    return static_cast<double>(elapsedMs()) / 1000.0;
}

int64_t PlayerTime::elapsedMs() const {
    std::lock_guard<std::mutex> lock(mutex);
    return clock() - base;
}

void PlayerTime::setEnd(double seconds) {
    std::lock_guard<std::mutex> lock(mutex);
    end = seconds;
}

double PlayerTime::getEnd() const {
    std::lock_guard<std::mutex> lock(mutex);
    return end;
}

void PlayerTime::setPeriod(int32_t periodMs) {
    std::lock_guard<std::mutex> lock(mutex);
    period = periodMs;
}

bool PlayerTime::isPaused() const {
    std::lock_guard<std::mutex> lock(mutex);
    return paused;
}

void PlayerTime::report(int64_t ms) {
    int64_t value = 0;
    {
        std::lock_guard<std::mutex> lock(mutex);
        value = std::min(ms, endMsLocked());
    }
    callTick(value);
}

void PlayerTime::run() {
    std::unique_lock<std::mutex> lock(mutex);
    while (true) {
        condition.wait(lock, [this] { return quit || !paused; });
        if (quit) {
            return;
        }
        const int64_t value = std::min(clock() - base, endMsLocked());
        const int32_t sleepMs = period;
        lock.unlock();
        callTick(value);
        lock.lock();
        if (sleepMs > 0 && !quit) {
            // Only quitting cuts the sleep short; a pause takes effect at the next wait above.
            // With a period of 0 or less the loop ticks without sleeping.
            condition.wait_for(lock, std::chrono::milliseconds(sleepMs), [this] { return quit; });
        }
        if (quit) {
            return;
        }
    }
}
