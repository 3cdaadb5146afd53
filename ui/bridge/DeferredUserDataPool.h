#pragma once
// The callback records of the preview players, and the process-wide pool that frees them late.
//
// A player's engine threads call back with a plain record pointer. When a player wrapper goes
// away, a report may already be on its way with such a pointer, so the wrapper hands its records
// to the pool instead of freeing them: the pool frees a record no sooner than 10 seconds after it
// was retired, at the first purge after that. Purges happen when a wrapper goes away, at every
// seek that replaces a seek record, and at process exit.

#include <atomic>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <list>
#include <memory>
#include <mutex>

class MediaPlayerWrapper;

// What every record begins with; the pool relies on these alone.
struct PlayerRecordHeader {
    int32_t kind = 0;       // 1 state, 2 time, 3 seek
    double expiry = -1.0;   // seconds since 1970 after which the pool may free it; -1 while in use
};

// The state (kind 1) and time (kind 2) records of a wrapper.
struct PlayerCallbackUserData : PlayerRecordHeader {
    std::atomic<uint8_t> stopped{0};            // bit 0 set by the wrapper's stop
    std::weak_ptr<MediaPlayerWrapper> owner;    // set before the callbacks are installed
    std::atomic<const void*> currentSeek{nullptr};  // time record: the owner's latest seek record
};

// The record of one seek (kind 3), passed to the engine with the seek and back with its reports.
struct SeekUserData : PlayerRecordHeader {
    std::atomic<int32_t> mode{0};  // what the player showed: 0 timeline, 1 a clip, 2 a resource (read by engine threads)
    double time = 0.0;    // requested time, ms
    bool flag = false;
};

class DeferredUserDataPool {
public:
    // Seconds since 1970.
    using Clock = std::function<double()>;
    static constexpr double kDelaySeconds = 10.0;

    static DeferredUserDataPool& instance();
    // Frees every record still held.
    ~DeferredUserDataPool();

    // Sets the expiry of each record to now + 10 s and takes it over; null entries are skipped.
    void retire(std::initializer_list<PlayerRecordHeader*> records);
    // Frees every record whose expiry is at or before `now`.
    void purge(double now);
    // The clock's current time.
    double now() const;
    // Replaces the clock (null restores the system clock). For tests.
    void setClock(Clock clock);
    // Records held.
    size_t size() const;
    // Whether `record` is held.
    bool holds(const PlayerRecordHeader* record) const;

private:
    DeferredUserDataPool() = default;
    static void Free(PlayerRecordHeader* record);

    mutable std::mutex lock_;
    std::list<PlayerRecordHeader*> records_;
    Clock clock_;
};
