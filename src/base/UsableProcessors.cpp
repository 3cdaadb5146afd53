#include "base/UsableProcessors.h"

#include <sched.h>

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

int UsableProcessors() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) == 0) {
        const int count = CPU_COUNT(&set);
        if (count > 0) {
            return count;
        }
    }
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

namespace {

thread_local int tRowSliceParts = 0;  // 0: the default

}  // namespace

int RowSliceParts() {
    if (tRowSliceParts > 0) {
        return tRowSliceParts;
    }
    static const int kDefaultParts = std::min(4, UsableProcessors());
    return kDefaultParts;
}

RowSliceScope::RowSliceScope(int parts) : previous_(tRowSliceParts) {
    if (parts > 0) {
        tRowSliceParts = parts;
    }
}

RowSliceScope::~RowSliceScope() { tRowSliceParts = previous_; }

namespace {

// Threads a thread keeps for its row slices between calls. A thread made and ended for every slice
// of every pass costs a clone, its stack's guard and the stack's release when it ends, and each
// release interrupts every processor the process runs on (the encoder's and decoders' threads
// among them), some thousands of times an export.
class SliceHelpers {
public:
    SliceHelpers() = default;
    SliceHelpers(const SliceHelpers&) = delete;
    SliceHelpers& operator=(const SliceHelpers&) = delete;
    ~SliceHelpers() {
        {
            const std::lock_guard<std::mutex> hold(mutex_);
            quit_ = true;
        }
        wake_.notify_all();
        threads_.clear();  // joins them
    }

    bool busy() const { return busy_; }

    // Runs `work` over the slices [i * each, (i + 1) * each) for i < helpers on the helpers (made as
    // needed) and over the rest on the calling thread; false when a slice returned false.
    bool run(int rows, int helpers, int each, const std::function<bool(int, int)>& work) {
        busy_ = true;
        while (static_cast<int>(threads_.size()) < helpers) {
            try {
                const int index = static_cast<int>(threads_.size());
                threads_.emplace_back([this, index] { serve(index); });
            } catch (const std::system_error&) {
                break;  // no thread to be had: the calling thread does the rest
            }
        }
        const int helped = std::min(helpers, static_cast<int>(threads_.size()));
        {
            const std::lock_guard<std::mutex> hold(mutex_);
            helped_ = helped;
            each_ = each;
            work_ = &work;
            ok_ = true;
            working_ = helped;
            ++round_;
        }
        wake_.notify_all();
        const int first = helped * each;
        const bool ok = work(first, rows - first);
        std::unique_lock<std::mutex> hold(mutex_);
        done_.wait(hold, [this] { return working_ == 0; });
        work_ = nullptr;
        busy_ = false;
        return ok && ok_;
    }

private:
    void serve(int index) {
        uint64_t served = 0;
        std::unique_lock<std::mutex> hold(mutex_);
        for (;;) {
            // A helper beyond a round's slices sits it out.
            wake_.wait(hold, [&] { return quit_ || (round_ != served && index < helped_); });
            if (quit_) {
                return;
            }
            served = round_;
            const int first = index * each_;
            const int count = each_;
            const std::function<bool(int, int)>* work = work_;
            hold.unlock();
            const bool ok = (*work)(first, count);
            hold.lock();
            ok_ = ok_ && ok;
            if (--working_ == 0) {
                done_.notify_one();
            }
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;  // a round has begun, or the helpers are to end
    std::condition_variable done_;  // the round's last helper slice is done
    int helped_ = 0;  // the round's helpers: helper i works [i * each_, (i + 1) * each_)
    int each_ = 0;
    const std::function<bool(int, int)>* work_ = nullptr;
    uint64_t round_ = 0;
    int working_ = 0;
    bool ok_ = true;
    bool quit_ = false;
    bool busy_ = false;  // the owning thread is inside run (read and written by it alone)
    std::vector<std::jthread> threads_;
};

}  // namespace

bool ForRowSlices(int rows, int parts, int minRows, const std::function<bool(int, int)>& work) {
    if (rows <= 0) {
        return true;
    }
    const int slices = std::clamp(rows / std::max(1, minRows), 1, std::max(1, parts));
    const int each = (rows + slices - 1) / slices;
    // Whole slices before the calling thread's, which ends the rows.
    const int helpers = (rows - 1) / each;
    if (helpers == 0) {
        return work(0, rows);
    }
    thread_local SliceHelpers kept;
    if (!kept.busy()) {
        return kept.run(rows, helpers, each, work);
    }
    // A slice of this thread's own that slices again: helpers for this call alone.
    SliceHelpers nested;
    return nested.run(rows, helpers, each, work);
}
