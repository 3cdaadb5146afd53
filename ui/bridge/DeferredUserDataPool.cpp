/*
 * Holds retired callback records in one mutex-guarded list until their expiry has passed. Retiring
 * stamps a record and appends it; purging compares the stamps with a given time and deletes. The
 * destructor purges with the largest double, so nothing stays behind.
 */
#include "bridge/DeferredUserDataPool.h"

#include <chrono>
#include <limits>

DeferredUserDataPool& DeferredUserDataPool::instance() {
    // Made once on first use; destroyed at exit, freeing what it still holds.
    static DeferredUserDataPool pool;
    return pool;
}

DeferredUserDataPool::~DeferredUserDataPool() {
    purge(std::numeric_limits<double>::max());
}

void DeferredUserDataPool::Free(PlayerRecordHeader* record) {
    // The header has no virtual destructor, so the record must be deleted as its real type; kind
    // therefore has to match the allocated struct.
    switch (record->kind) {
    case 1:
    case 2:
        delete static_cast<PlayerCallbackUserData*>(record);
        break;
    case 3:
        delete static_cast<SeekUserData*>(record);
        break;
    default:
        delete record;
        break;
    }
}

double DeferredUserDataPool::now() const {
    Clock clock;
    {
        std::lock_guard<std::mutex> guard(lock_);
        clock = clock_;
    }
    // Called with the lock released, so a clock may itself use the pool.
    if (clock) {
        return clock();
    }
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::duration<double>(since).count();
}

void DeferredUserDataPool::setClock(Clock clock) {
    std::lock_guard<std::mutex> guard(lock_);
    clock_ = std::move(clock);
}

void DeferredUserDataPool::retire(std::initializer_list<PlayerRecordHeader*> records) {
    // The date is read before the lock is taken.
    const double expiry = now() + kDelaySeconds;
    // now() locks the same non-recursive mutex, so taking it earlier would deadlock.
    std::lock_guard<std::mutex> guard(lock_);
    for (PlayerRecordHeader* record : records) {
        if (record != nullptr) {
            record->expiry = expiry;
            records_.push_back(record);
        }
    }
}

void DeferredUserDataPool::purge(double time) {
    std::lock_guard<std::mutex> guard(lock_);
    for (auto it = records_.begin(); it != records_.end();) {
        // A record retired at 100.0 expires at 110.0: purge(109.9) keeps it, purge(110.0) frees
        // it.
        if ((*it)->expiry <= time) {
            Free(*it);
            it = records_.erase(it);
        } else {
            ++it;
        }
    }
}

size_t DeferredUserDataPool::size() const {
    std::lock_guard<std::mutex> guard(lock_);
    return records_.size();
}

bool DeferredUserDataPool::holds(const PlayerRecordHeader* record) const {
    std::lock_guard<std::mutex> guard(lock_);
    for (const PlayerRecordHeader* held : records_) {
        if (held == record) {
            return true;
        }
    }
    return false;
}
