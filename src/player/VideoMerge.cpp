/*
 * Walks a job's time range on a thread that lives as long as the object and pushes the frame trees
 * into the job's queue. merge stores the job under the lock and clears idle; run wakes on that and
 * runJob reads the job's fields without the lock. This works because merge refuses another job
 * until run has set idle again.
 */
#include "player/VideoMerge.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <utility>

#include "base/CLog.h"
#include "frame/FrameNode.h"
#include "player/MergeTools.h"
#include "player/PlayerSource.h"

// With end 2.0 and step 0.04 the result is point 49, at 1.96. The tolerance keeps an end a hair
// past 2.0 from yielding 2.0 itself.
double LastGridTimeBefore(double floor, double end, double step) {
    const double points = std::ceil((end - kTimeTolerance) / step) - 1.0;
    return std::max(floor, points * step);
}

// The thread is the last member declared, so the lock, the condition variable and the flags exist
// before run uses them.
VideoMerge::VideoMerge(PositionFn position) : onPosition(std::move(position)), thread([this] { run(); }) {}

VideoMerge::~VideoMerge() {
    {
        std::lock_guard<std::mutex> guard(lock);
        stopRequested = true;
    }
    wake.notify_all();
    thread.join();
}

bool VideoMerge::merge(SourceMap* map, FrameQueue* target, double start, double end, double limit, double rate) {
    if (map == nullptr || target == nullptr || !(rate > 0.0) || !std::isfinite(rate)) {
        return false;
    }
    std::lock_guard<std::mutex> guard(lock);
    if (!idle) {
        return false;
    }
    sourceMap = map;
    queue = target;
    startTime = start;
    endTime = end;
    limitTime = limit;
    frameRate = rate;
    // Done while idle is still true, so run is not yet touching the map.
    prepareMap(sourceMap, this, startTime);
    idle = false;
    wake.notify_all();
    return true;
}

void VideoMerge::waitFinished() {
    std::unique_lock<std::mutex> guard(lock);
    wake.wait(guard, [this] { return idle; });
    FW_LOG(LOG_DEBUG, "video merger wait finished.");
}

void VideoMerge::wakeUp() {
    wake.notify_all();
}

bool VideoMerge::isIdle() {
    std::lock_guard<std::mutex> guard(lock);
    return idle;
}

void VideoMerge::run() {
    while (true) {
        {
            std::unique_lock<std::mutex> guard(lock);
            wake.wait(guard, [this] { return stopRequested || !idle; });
            // A stop takes effect only between jobs: one already handed over runs first, and the
            // destructor's join waits for it.
            if (stopRequested && idle) {
                return;
            }
        }
        runJob();
        {
            std::lock_guard<std::mutex> guard(lock);
            idle = true;
        }
        wake.notify_all();
    }
}

bool VideoMerge::produce(double t, bool content) {
    if (waitsForRoom && !queue->waitForRoom()) {
        return false;
    }
    if (onPosition) {
        onPosition(t);
    }
    FrameNode* tree = content ? getMapFrame(sourceMap, this, contentTime(t)) : FrameNode::create(t);
    if (tree != nullptr) {
        tree->time = t;
        queue->push(tree);  // an inactive queue frees the tree
    }
    return queue->isActive();
}

double VideoMerge::contentTime(double t) const {
    if (!endShowsLastFrame || endTime - t >= kTimeTolerance) {
        return t;
    }
    return std::min(t, LastGridTimeBefore(0.0, endTime, 1.0 / frameRate));
}

void VideoMerge::runJob() {
    assert(queue != nullptr && "vFrameQ");
    if (!queue->isActive()) {
        return;
    }
    const double tol = kTimeTolerance;
    const double step = 1.0 / frameRate;
    auto after = [tol](double a, double b) { return a > b + tol; };
    auto n = static_cast<int64_t>(startTime / step);
    // A start on the grid may divide to just under a whole number; truncated, it would make the
    // second time repeat the first.
    if (std::fabs(static_cast<double>(n + 1) - startTime / step) < tol) {
        ++n;
    }
    double t = startTime;
    for (int64_t i = n + 1;; ++i) {
        bool keepGoing = true;
        if (!after(t, endTime)) {
            // The first time past the end is pulled back to the end: at 25 fps with end 1.01, time
            // 1.04 becomes 1.01. With end 1.0, 1.04 is a full step on, the end is already out, and
            // the next branch decides.
            keepGoing = produce(t, true);
        } else if (t < endTime + step && std::fabs(t - (endTime + step)) >= tol) {
            keepGoing = produce(endTime, true);
        } else if (!after(t, limitTime)) {
            keepGoing = produce(t, false);
        } else if (t < limitTime + step && std::fabs(t - (limitTime + step)) >= tol) {
            keepGoing = produce(limitTime, false);
        } else {
            break;
        }
        if (!keepGoing) {
            return;
        }
        // Computed from the index rather than by adding steps, so rounding errors do not build up.
        t = static_cast<double>(i) * step;
    }
    clearMapCaches(sourceMap);
    queue->finish();
}
