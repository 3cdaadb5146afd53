// The strips and waveforms the timeline's media clips hold: released out of view, within a bound.
#include "timeline/ClipStripKeeper.h"

#include <QCoreApplication>
#include <QPainterPath>

#include <algorithm>
#include <limits>

#include "bridge/TimelineWrapper.h"
#include "model/BlockBase.h"
#include "timeline/TimelineMediaClips.h"

// ---- StripBudget ----

void StripBudget::update(Key key, std::size_t bytes, bool inView, int64_t nowMs) {
    auto it = entries_.find(key);
    if (bytes == 0) {
        if (it != entries_.end()) {
            erase(it);
        }
        return;
    }
    if (it == entries_.end()) {
        it = entries_.emplace(key, Entry{0, true, nowMs}).first;
    }
    Entry& entry = it->second;
    bytes_ = bytes_ - entry.bytes + bytes;
    entry.bytes = bytes;
    if (inView || entry.inView) {
        // In view now, or it has just left: the wait starts from now.
        entry.lastInView = nowMs;
    }
    if (inView && !entry.inView) {
        --outOfView_;
    } else if (!inView && entry.inView) {
        ++outOfView_;
    }
    entry.inView = inView;
}

void StripBudget::forget(Key key) {
    if (auto it = entries_.find(key); it != entries_.end()) {
        erase(it);
    }
}

void StripBudget::erase(std::unordered_map<Key, Entry>::iterator it) {
    bytes_ -= it->second.bytes;
    if (!it->second.inView) {
        --outOfView_;
    }
    entries_.erase(it);
}

std::vector<StripBudget::Key> StripBudget::takeDue(int64_t nowMs) {
    std::vector<Key> due;
    if (outOfView_ == 0) {
        return due;
    }
    std::vector<std::pair<int64_t, Key>> waiting;
    for (const auto& [key, entry] : entries_) {
        if (entry.inView) {
            continue;
        }
        if (nowMs - entry.lastInView >= limits_.outOfViewMs) {
            due.push_back(key);
        } else {
            waiting.emplace_back(entry.lastInView, key);
        }
    }
    for (Key key : due) {
        forget(key);
    }
    if (bytes_ > limits_.maxBytes) {
        std::sort(waiting.begin(), waiting.end());
        for (auto each = waiting.begin(); each != waiting.end() && bytes_ > limits_.maxBytes; ++each) {
            forget(each->second);
            due.push_back(each->second);
        }
    }
    return due;
}

std::optional<int64_t> StripBudget::nextDueIn(int64_t nowMs) const {
    if (outOfView_ == 0) {
        return std::nullopt;
    }
    if (bytes_ > limits_.maxBytes) {
        return 0;
    }
    int64_t soonest = std::numeric_limits<int64_t>::max();
    for (const auto& [key, entry] : entries_) {
        if (!entry.inView) {
            soonest = std::min(soonest, entry.lastInView + limits_.outOfViewMs - nowMs);
        }
    }
    return std::max<int64_t>(0, soonest);
}

// ---- ClipStripKeeper ----

ClipStripKeeper& ClipStripKeeper::shared() {
    // Never destroyed: a clip may still go after the statics of the process.
    static ClipStripKeeper* keeper = new ClipStripKeeper;
    return *keeper;
}

std::size_t ClipStripKeeper::BytesHeld(const TimelineAVClip& clip) {
    std::size_t bytes = 0;
    for (const ClipScreenShot& shot : clip.screenshots()) {
        bytes += static_cast<std::size_t>(std::max<qsizetype>(0, shot.videoImage.sizeInBytes()));
    }
    if (clip.waveForm()) {
        bytes += static_cast<std::size_t>(clip.waveForm()->waveBezierPath.elementCount()) *
                 sizeof(QPainterPath::Element);
    }
    return bytes;
}

bool ClipStripKeeper::InView(const TimelineAVClip& clip) {
    if (!clip.blockAlive() || clip.c_resourceHandle() == nullptr) {
        return false;
    }
    const auto [start, end] = clip.c_resourceHandle()->GetVisibleRange();
    return start >= 0.0 && end >= 0.0;
}

int64_t ClipStripKeeper::now() {
    if (!clock_.isValid()) {
        clock_.start();
    }
    return clock_.elapsed();
}

void ClipStripKeeper::note(TimelineAVClip* clip) {
    if (clip == nullptr) {
        return;
    }
    const std::size_t bytes = BytesHeld(*clip);
    if (bytes == 0 && !budget_.holds(clip)) {
        return;
    }
    budget_.update(clip, bytes, InView(*clip), now());
    schedule();
}

void ClipStripKeeper::forget(TimelineAVClip* clip) {
    budget_.forget(clip);
}

void ClipStripKeeper::setLimits(const StripBudget::Limits& limits) {
    budget_.setLimits(limits);
    if (timer_ != nullptr) {
        timer_->stop();
    }
    schedule();
}

void ClipStripKeeper::sweep() {
    const int64_t at = now();
    bool heldBack = false;
    for (StripBudget::Key key : budget_.takeDue(at)) {
        // Every key is a clip that is alive: a clip is forgotten as it goes.
        auto* clip = static_cast<TimelineAVClip*>(const_cast<void*>(key));
        if (InView(*clip)) {
            budget_.update(clip, BytesHeld(*clip), true, at);  // back in view without a word: kept
            continue;
        }
        TimelineWrapper* timeline = clip->timeline();
        if (timeline != nullptr && timeline->subEditorOpened()) {
            // While an editor is open over the timeline its clips do not hear of their visible
            // ranges and would not ask again: kept, and tried again after the wait.
            budget_.update(clip, BytesHeld(*clip), false, at);
            heldBack = true;
            continue;
        }
        clip->releaseStrip();
    }
    if (heldBack && timer_ != nullptr) {
        timer_->start(static_cast<int>(std::clamp<int64_t>(budget_.limits().outOfViewMs, 100, 3600 * 1000)));
        return;
    }
    schedule();
}

void ClipStripKeeper::schedule() {
    if (budget_.outOfViewCount() == 0) {
        return;  // a timer still running finds nothing to do
    }
    if (timer_ != nullptr && timer_->isActive() && budget_.heldBytes() <= budget_.limits().maxBytes) {
        return;  // the wait is the same for every strip: the ones that left later are due later
    }
    const std::optional<int64_t> due = budget_.nextDueIn(now());
    if (!due) {
        return;
    }
    if (timer_ == nullptr) {
        QCoreApplication* app = QCoreApplication::instance();
        if (app == nullptr) {
            return;  // no event loop to wait in: nothing is released
        }
        timer_ = new QTimer(app);
        timer_->setSingleShot(true);
        QObject::connect(timer_, &QTimer::timeout, app, [] { ClipStripKeeper::shared().sweep(); });
    }
    const int wait = static_cast<int>(std::min<int64_t>(*due, std::numeric_limits<int>::max()));
    if (!timer_->isActive() || timer_->remainingTime() > wait) {
        timer_->start(wait);
    }
}
