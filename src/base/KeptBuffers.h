#pragma once
// Work buffers that the threads of a pass over rows take and give back, kept between passes so that
// each frame does not allocate them again. Thread safe.

#include <cstdint>
#include <mutex>
#include <utility>
#include <vector>

namespace base {

class KeptBuffers {
public:
    // A kept buffer (of whatever size it had), or an empty one when none is kept.
    std::vector<uint8_t> take() {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (kept_.empty()) {
            return {};
        }
        std::vector<uint8_t> buffer = std::move(kept_.back());
        kept_.pop_back();
        return buffer;
    }
    void give(std::vector<uint8_t> buffer) {
        const std::lock_guard<std::mutex> lock(mutex_);
        kept_.push_back(std::move(buffer));
    }
    // Lets every kept buffer go.
    void release() {
        const std::lock_guard<std::mutex> lock(mutex_);
        std::vector<std::vector<uint8_t>>().swap(kept_);
    }
    bool holdsMemory() const {
        const std::lock_guard<std::mutex> lock(mutex_);
        return !kept_.empty();
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::vector<uint8_t>> kept_;
};

}  // namespace base
