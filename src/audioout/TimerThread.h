#pragma once
// A named worker thread that calls a task every `periodMs` milliseconds until the task returns
// false or the timer is stopped. The owner may write `task` and `periodMs` directly and then call
// `start()`; `start(period, task, repeat)` runs a given task without touching the stored ones.
//
// The task runs on the timer thread with the timer's mutex held: it must not call `start` or `stop`
// on its own timer. `stop` joins the thread; the destructor stops.

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

class TimerThread {
public:
    using Task = std::function<bool()>;

    explicit TimerThread(std::string threadName);
    ~TimerThread();
    TimerThread(const TimerThread&) = delete;
    TimerThread& operator=(const TimerThread&) = delete;

    // Stops a running thread first, then runs `work` every `period` ms (once when not `repeat`).
    void start(int period, Task work, bool repeat);
    // The same with the stored period and a copy of the stored task, repeating.
    void start();
    // Sets the stop flag, wakes the thread and joins it; nothing when no thread runs.
    void stop();
    bool isRunning() const { return thread_ != nullptr; }

    Task task;
    int periodMs = 0;
    std::atomic<int> runCount{0};
    std::string name;

private:
    void run(int period, const Task& work);

    std::atomic<bool> stopFlag_{true};
    std::atomic<bool> repeat_{false};
    std::unique_ptr<std::thread> thread_;
    std::mutex mutex_;
    std::condition_variable cond_;
};
