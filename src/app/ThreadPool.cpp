/*
 * Workers sleep on one condition variable and take jobs from the front of a shared deque. stop_ is
 * set under the same mutex the waiters use, so a worker about to sleep cannot miss it.
 */
#include "app/ThreadPool.h"

#include <stdexcept>

ThreadPool::ThreadPool(int32_t threads) {
    const int32_t wanted = threads <= 0 ? 1 : threads;
    const int32_t count = std::min(wanted, kMaximumThreads);
    try {
        for (int32_t i = 0; i < count; ++i) {
            workers_.emplace_back([this] { WorkerLoop(); });
            ++threadCount_;
        }
    } catch (...) {
        // No destructor runs for an object whose constructor throws, so the threads already
        // started are joined here; destroying a joinable std::thread would end the process.
        stop();
        throw;
    }
}

ThreadPool::~ThreadPool() {
    stop();
}

void ThreadPool::stop() {
    {
        std::lock_guard<std::mutex> guard(lock_);
        stop_ = true;
    }
    wake_.notify_all();
    for (std::thread& worker : workers_) {
        if (worker.joinable()) {
            worker.join();
        }
    }
    // Declared outside the locked block so that the dropped jobs, and whatever their captures own,
    // are destroyed after the mutex is released.
    std::deque<std::function<void()>> dropped;
    {
        std::lock_guard<std::mutex> guard(lock_);
        dropped.swap(queue_);
    }
}

void ThreadPool::commit(std::function<void()> job) {
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (stop_) {
            throw std::runtime_error("commit on ThreadPool is stopped.");
        }
        queue_.push_back(std::move(job));
    }
    wake_.notify_one();
}

void ThreadPool::WorkerLoop() {
    while (!stop_) {
        std::function<void()> job;
        {
            std::unique_lock<std::mutex> lock(lock_);
            wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
            if (stop_ && queue_.empty()) {
                return;
            }
            job = std::move(queue_.front());
            queue_.pop_front();
        }
        job();
    }
}
