#pragma once
// A small fixed pool of worker threads running queued jobs in order of arrival. Destruction stops
// it: running jobs finish, waiting workers may take one more job, the rest are dropped unrun, and
// every thread is joined.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class ThreadPool {
public:
    static constexpr int32_t kMaximumThreads = 256;

    // n threads (1 for 0), never more than 256. Throws std::system_error when a thread cannot start.
    explicit ThreadPool(int32_t threads);
    ~ThreadPool();
    ThreadPool(const ThreadPool&) = delete;
    ThreadPool& operator=(const ThreadPool&) = delete;

    // Queues a job. Throws std::runtime_error("commit on ThreadPool is stopped.") once stopped.
    void commit(std::function<void()> job);
    // Stops and joins the workers (as the destructor does); later commits throw.
    void stop();
    int32_t threadCount() const { return threadCount_; }

private:
    void WorkerLoop();

    std::vector<std::thread> workers_;
    std::deque<std::function<void()>> queue_;
    std::mutex lock_;
    std::condition_variable wake_;
    std::atomic<bool> stop_{false};
    int32_t threadCount_ = 0;
};
