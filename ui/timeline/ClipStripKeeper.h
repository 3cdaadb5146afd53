#pragma once
// What the timeline's media clips hold of their thumbnail strips and waveforms, and since when each
// has been out of view. A clip whose block has been out of view for a while gives its strip and
// waveform back; and while the strips held pass a bound by memory, the clips out of view give theirs
// back at once, the one last in view longest ago first. A clip in view is never touched.
//
// Nothing is lost but memory: a clip coming back into view asks for its pictures anew (every visible
// range change does), and the thumbnail tasks answer at once with the pictures their cache still
// holds and decode only the rest, so it shows its strip as it did before.
//
// StripBudget is the bookkeeping (plain values, the time passed in); ClipStripKeeper applies it to
// the clips on the GUI thread with one timer.

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

class TimelineAVClip;

// When strips out of view are released.
struct StripLimits {
    int64_t outOfViewMs = 5000;       // a strip out of view this long is released
    std::size_t maxBytes = 24u << 20;  // over this, strips out of view are released at once
};

class StripBudget {
public:
    using Limits = StripLimits;
    using Key = const void*;

    StripBudget() = default;
    explicit StripBudget(Limits limits) : limits_(limits) {}
    const Limits& limits() const { return limits_; }
    void setLimits(const Limits& limits) { limits_ = limits; }

    // The strip of `key` holds `bytes` now (0: nothing, it is forgotten), its block in view or not,
    // at `nowMs`. A strip in view counts as last in view now; one that has just left counts from now.
    void update(Key key, std::size_t bytes, bool inView, int64_t nowMs);
    void forget(Key key);

    // The strips to release at `nowMs`, forgotten here: those out of view for outOfViewMs or longer,
    // then, while the bytes held pass maxBytes, the others out of view by the time they were last in
    // view, the oldest first.
    std::vector<Key> takeDue(int64_t nowMs);
    // Ms from `nowMs` until takeDue has something to release; none while nothing is out of view.
    std::optional<int64_t> nextDueIn(int64_t nowMs) const;

    std::size_t heldBytes() const { return bytes_; }
    std::size_t heldCount() const { return entries_.size(); }
    std::size_t outOfViewCount() const { return outOfView_; }
    bool holds(Key key) const { return entries_.count(key) != 0; }

private:
    struct Entry {
        std::size_t bytes = 0;
        bool inView = false;
        int64_t lastInView = 0;
    };
    void erase(std::unordered_map<Key, Entry>::iterator it);

    Limits limits_;
    std::unordered_map<Key, Entry> entries_;
    std::size_t bytes_ = 0;
    std::size_t outOfView_ = 0;
};

class ClipStripKeeper {
public:
    // The process's keeper (GUI thread only).
    static ClipStripKeeper& shared();

    // The clip's strip, waveform or visible range changed: what it holds and whether its block is in
    // view are read now.
    void note(TimelineAVClip* clip);
    // The clip goes away.
    void forget(TimelineAVClip* clip);
    // Releases what is due now (the timer does this by itself).
    void sweep();

    StripBudget::Limits limits() const { return budget_.limits(); }
    // Tests shorten the wait or lower the bound.
    void setLimits(const StripBudget::Limits& limits);
    std::size_t heldBytes() const { return budget_.heldBytes(); }
    std::size_t heldClips() const { return budget_.heldCount(); }

    // The bytes of the clip's pictures and waveform.
    static std::size_t BytesHeld(const TimelineAVClip& clip);
    // The clip's block has a visible range.
    static bool InView(const TimelineAVClip& clip);

private:
    ClipStripKeeper() = default;
    int64_t now();
    void schedule();

    StripBudget budget_;
    QElapsedTimer clock_;
    QPointer<QTimer> timer_;  // owned by the application object
};
