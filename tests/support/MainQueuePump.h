#pragma once
// Runs the main queue (the view's update passes) until a condition holds, for the player's tests.

#include <chrono>
#include <functional>
#include <thread>

#include "platform/MainQueue.h"

namespace fwtest {

// Runs the main queue until `done` holds or 20 s passed; false when the time ran out.
inline bool PumpUntil(const std::function<bool()>& done) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
        if (std::chrono::steady_clock::now() > limit) {
            return false;
        }
        MainQueue::runPending();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    MainQueue::runPending();
    return true;
}

}  // namespace fwtest
