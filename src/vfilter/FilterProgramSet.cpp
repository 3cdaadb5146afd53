#include "vfilter/FilterProgramSet.h"

FilterProgramSet::FilterProgramSet(std::size_t count)
    : count_(count), ids_(std::make_unique<std::atomic<GLuint>[]>(count)) {
    for (std::size_t i = 0; i < count_; ++i) {
        ids_[i].store(0);
    }
}

void FilterProgramSet::createOnce(const std::function<GLuint(std::size_t)>& build) {
    std::lock_guard<std::mutex> lock(createMutex_);
    if (created_) {
        return;
    }
    for (std::size_t i = 0; i < count_; ++i) {
        ids_[i].store(build(i), std::memory_order_release);
    }
    created_ = true;
}

GLuint FilterProgramSet::get(long long index) const {
    if (index < 0 || static_cast<unsigned long long>(index) >= count_) {
        return 0;
    }
    return ids_[static_cast<std::size_t>(index)].load(std::memory_order_acquire);
}
