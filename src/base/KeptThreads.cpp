/*
 * Spreads the indexes of a loop over the calling thread and helper threads that sleep between
 * calls. forEach publishes a round under the lock and takes a share itself; serve, the loop of
 * each helper, takes another and counts itself off, and forEach returns once the count is zero.
 */
#include "base/KeptThreads.h"

#include <algorithm>
#include <system_error>

KeptThreads::KeptThreads(int helpers) : helpers_(std::max(0, helpers)) {}

KeptThreads::~KeptThreads() {
    {
        std::lock_guard<std::mutex> hold(lock_);
        quit_ = true;
    }
    wake_.notify_all();
    for (std::thread& thread : threads_) {
        thread.join();
    }
}

void KeptThreads::forEach(int count, const std::function<void(int)>& job) {
    if (count <= 0) {
        return;
    }
    // Threads start at the first call with more than one index, and later calls reuse them.
    if (count > 1 && threads_.empty() && helpers_ > 0) {
        for (int k = 1; k <= helpers_; ++k) {
            try {
                threads_.emplace_back([this, k] { serve(k); });
            } catch (const std::system_error&) {
                break;  // no more threads to be had: those started share the work
            }
        }
    }
    // Only the helpers with an index to take are woken, and only they are waited for.
    const int working = std::min(static_cast<int>(threads_.size()), count - 1);
    if (working <= 0) {
        for (int i = 0; i < count; ++i) {
            job(i);
        }
        return;
    }
    // With 3 helpers and count 10 the stride is 4: the caller runs 0, 4, 8, helper 1 runs 1, 5, 9,
    // helper 2 runs 2, 6 and helper 3 runs 3, 7.
    const int stride = working + 1;
    {
        std::lock_guard<std::mutex> hold(lock_);
        job_ = &job;
        count_ = count;
        stride_ = stride;
        running_ = working;
        ++round_;
    }
    wake_.notify_all();
    for (int i = 0; i < count; i += stride) {
        job(i);
    }
    std::unique_lock<std::mutex> hold(lock_);
    // Helpers call the job through a pointer to the caller's object, so it must outlive their
    // shares.
    finished_.wait(hold, [this] { return running_ == 0; });
    job_ = nullptr;
}

void KeptThreads::serve(int index) {
    std::uint64_t seen = 0;
    std::unique_lock<std::mutex> hold(lock_);
    for (;;) {
        wake_.wait(hold, [&] { return quit_ || round_ != seen; });
        if (quit_) {
            return;
        }
        seen = round_;
        // running_ counts only helpers below the stride, so the others leave it alone.
        if (index >= stride_) {
            continue;  // not needed this round
        }
        const std::function<void(int)>* job = job_;
        const int count = count_;
        const int stride = stride_;
        hold.unlock();
        for (int i = index; i < count; i += stride) {
            (*job)(i);
        }
        hold.lock();
        if (--running_ == 0) {
            finished_.notify_one();
        }
    }
}
