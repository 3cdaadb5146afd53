#include "audioout/TimerThread.h"

#include <pthread.h>

#include <chrono>
#include <utility>

TimerThread::TimerThread(std::string threadName) : name(std::move(threadName)) {}

TimerThread::~TimerThread() {
    stop();
}

void TimerThread::start(int period, Task work, bool repeat) {
    stop();
    stopFlag_.store(false);
    repeat_.store(repeat);
    runCount.store(0);
    thread_ = std::make_unique<std::thread>([this, period, work = std::move(work)]() { run(period, work); });
}

void TimerThread::start() {
    start(periodMs, task, true);
}

void TimerThread::stop() {
    stopFlag_.store(true);
    if (thread_ == nullptr) {
        return;
    }
    {
        // Taken so that the wake-up cannot fall between the thread's check of the flag and its wait.
        std::lock_guard<std::mutex> guard(mutex_);
        cond_.notify_all();
    }
    if (thread_->joinable()) {
        thread_->join();
    }
    thread_.reset();
}

void TimerThread::run(int period, const Task& work) {
    if (!name.empty()) {
        // The system limits thread names to 15 characters.
        pthread_setname_np(pthread_self(), name.substr(0, 15).c_str());
    }
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stopFlag_.load()) {
        if (period > 0) {
            cond_.wait_for(lock, std::chrono::milliseconds(period), [this] { return stopFlag_.load(); });
            // A stop during the wait ends the thread without another call of the task.
            if (stopFlag_.load()) {
                break;
            }
        }
        if (!work || !work()) {
            break;
        }
        runCount.fetch_add(1);
        if (!repeat_.load()) {
            break;
        }
    }
}
