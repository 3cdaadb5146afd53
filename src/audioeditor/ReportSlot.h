#pragma once
// One report function of the audio editor: the caller's function bound to its user pointer. A
// report runs under the slot's lock, so once a setter has returned, the function it replaced is
// never called again, whichever thread reports. The lock is recursive: a report may set its own
// slot again on the reporting thread.

#include <functional>
#include <mutex>
#include <utility>

template <typename... Args>
class ReportSlot {
public:
    using UserFunction = std::function<void(Args..., void*)>;

    // An empty function clears the slot.
    void set(UserFunction function, void* user) {
        std::lock_guard lock(mutex_);
        if (function) {
            function_ = [function = std::move(function), user](Args... args) { function(std::move(args)..., user); };
        } else {
            function_ = nullptr;
        }
    }
    bool isSet() const {
        std::lock_guard lock(mutex_);
        return static_cast<bool>(function_);
    }
    // Calls the function when one is set.
    void operator()(Args... args) const {
        std::lock_guard lock(mutex_);
        // A copy, so that the function may replace itself while it runs.
        const std::function<void(Args...)> function = function_;
        if (function) {
            function(std::move(args)...);
        }
    }

private:
    mutable std::recursive_mutex mutex_;
    std::function<void(Args...)> function_;
};
