/*
 * Runs the display side of playback: a merge fills a bounded queue with frame trees, and one
 * thread pops them, paces them and posts them to the preview control. The thread shows a tree only
 * when its successor has been popped: `current` is the tree to show, the popped one comes next,
 * and `previous` is released after a later post. Flags under `mutex` tell the thread when to rest,
 * and waiters watch `idle`. A stop has to be followed by waitStopped before the next start,
 * because trees and schedule are touched without the lock.
 */
#include "player/CVideoPlayer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>
#include <vector>

#include "frame/FrameNode.h"
#include "preview/CGLCtrlMgr.h"
#include "player/MergeTools.h"
#include "player/PlayerTime.h"
#include "player/VideoMerge.h"

namespace {

constexpr size_t kDisplayQueueCapacity = 7;
constexpr double kVideoPlayerTol = 1e-6;
// A tree is late when the master clock has passed its time by two frame periods and the pacing's
// 50 ms dead band; a late tree is dropped, but never more than this many in a row, so that the
// picture still moves when every tree comes late.
constexpr double kLateBandSec = 0.05;
constexpr int kMaxLateDropsInRow = 4;

}  // namespace

CVideoPlayer::CVideoPlayer(SyncTypeFn syncType, TimeReportFn timeReport, MasterClockFn masterClock,
                           Notify videoFinished, Notify seekFrameShown, MergePositionFn onMergePosition,
                           PauseRequestFn /*requestPause*/, PlayerTime& playClock, std::unique_ptr<CGLCtrlMgr> manager)
    : CAVPlayer(std::move(syncType), std::move(timeReport), std::move(masterClock)),
      merge(std::make_unique<VideoMerge>(std::move(onMergePosition))),
      queue(std::make_unique<BlockingQueue<FrameNode>>(kDisplayQueueCapacity)),
      onVideoFinished(std::move(videoFinished)),
      onSeekFrameShown(std::move(seekFrameShown)),
      clock(playClock),
      ctrlMgr(manager != nullptr ? std::move(manager) : std::make_unique<CGLCtrlMgr>(nullptr)) {
    // Only the address is kept, as a key; it still serves in the destructor after the merge itself
    // is gone.
    mergeKey = merge.get();
    merge->setEndShowsLastFrame(true);
    thread = std::thread([this] { displayLoop(); });
}

CVideoPlayer::~CVideoPlayer() {
    // The merge and the display thread both use the queue, so it is deactivated first and
    // destroyed only after the one is reset and the other joined.
    queue->setActive(false);
    merge.reset();
    {
        std::lock_guard<std::mutex> guard(mutex);
        quit = true;
    }
    cond.notify_all();
    thread.join();
    // Normally released by waitStopped; whatever is left goes now.
    if (current == previous) {
        previous = nullptr;
    }
    releaseNode(current);
    releaseNode(previous);
    ctrlMgr.reset();
    queue.reset();
    ReleaseMergeTools(mergeKey);
}

void CVideoPlayer::start(SourceMap* source, double startTime, double duration, double endTime) {
    nextSlot = startTime;
    queue->setActive(true);
    // The end is capped one second past the duration: with a duration of 10 and an end of 60 the
    // merge is asked for 11.
    merge->merge(source, queue.get(), startTime, duration, std::min(endTime, duration + 1.0), frameRate);
    ctrlMgr->resume();
    scheduleTime = startTime;
    std::lock_guard<std::mutex> guard(mutex);
    // Cleared last, once queue, merge and schedule are set, because this lets the display thread
    // run. `paused` stays as it was; after a stop it is true, so a play or a step is still needed.
    stopped = false;
}

void CVideoPlayer::play() {
    {
        std::lock_guard<std::mutex> guard(mutex);
        paused = false;
    }
    cond.notify_all();
}

void CVideoPlayer::pause() {
    std::lock_guard<std::mutex> guard(mutex);
    paused = true;
}

bool CVideoPlayer::atRestLocked() const {
    // The other flags only ask for rest; `idle` says that the thread is done with its tree and
    // back at the wait. The caller holds `mutex`.
    return idle && (stopped || (paused && stepCount == 0));
}

void CVideoPlayer::waitPaused() {
    std::unique_lock<std::mutex> guard(mutex);
    cond.wait(guard, [this] { return atRestLocked(); });
}

void CVideoPlayer::stop() {
    queue->setActive(false);
    merge->wakeUp();
    ctrlMgr->stop();
    {
        std::lock_guard<std::mutex> guard(mutex);
        stopped = true;
        paused = true;
        stepCount = 0;
    }
    cond.notify_all();
}

void CVideoPlayer::waitStopped() {
    merge->waitFinished();
    std::unique_lock<std::mutex> guard(mutex);
    cond.wait(guard, [this] { return atRestLocked(); });
    ctrlMgr->stop();
    ctrlMgr->waitFrameShown();
    if (current == previous) {
        previous = nullptr;
    }
    releaseNode(current);
    releaseNode(previous);
}

void CVideoPlayer::step(bool notify) {
    {
        std::lock_guard<std::mutex> guard(mutex);
        stepNotify = notify;
        stepCount += 1;
    }
    cond.notify_all();
}

void CVideoPlayer::requestRefresh() {
    std::lock_guard<std::mutex> guard(mutex);
    refreshRequested = true;
}

void CVideoPlayer::releaseMergeTools() {
    ReleaseMergeTools(mergeKey);
}

void CVideoPlayer::releaseNode(FrameNode* tree) {
    if (tree == nullptr) {
        return;
    }
    if (tree == current) {
        current = nullptr;
    }
    if (tree == previous) {
        previous = nullptr;
    }
    std::vector<VideoTexture*> textures;
    tree->collectTextures(textures);
    ctrlMgr->releaseTextures(textures);
    delete tree;
}

int CVideoPlayer::nextDelay(FrameNode* tree) {
    if (tree == nullptr || current == nullptr) {
        return 0;
    }
    const double period = 1.0 / frameRate;
    const double lead = tree->time - period - masterClock();
    // At 25 fps the period is 0.04 s. A tree at 2.00 with the master clock at 1.80 leads by 0.16,
    // so the step doubles to 0.08; with the clock at 2.06 the lead is -0.10 and the step is 0,
    // which lets the display catch up.
    double step = period;
    if (lead <= -0.05) {
        step = 0.0;
    } else if (lead >= 0.05) {
        step = 2.0 * period;
    }
    scheduleTime += step;
    const double remaining = scheduleTime - clock.seconds();
    // With the video as master, an overdue schedule pulls the play clock back; otherwise the clock
    // is moved only when it is over 100 ms off and the step was a plain period. The returned delay
    // still rests on the earlier reading.
    if (remaining < 0 && syncType() == SYNC_VIDEO) {
        clock.set(false, false, scheduleTime - step);
    } else if (std::fabs(remaining) > 0.1 && std::fabs(step - period) < kVideoPlayerTol) {
        clock.set(false, false, scheduleTime - step);
    }
    return remaining < 0 ? 0 : static_cast<int>(remaining * 1000.0 + 0.5);
}

bool CVideoPlayer::isLate(FrameNode* tree) {
    // With the video as master the clock follows the display, and while the play clock stands the
    // display does not run in real time: then nothing is ever late.
    if (current == nullptr || lateDropsInRow >= kMaxLateDropsInRow || syncType() == SYNC_VIDEO ||
        clock.isPaused()) {
        return false;
    }
    // At 25 fps the limit is 0.08 + 0.05 = 0.13 s, so a tree at 1.00 is late once the master clock
    // has passed 1.13.
    return masterClock() - tree->time > 2.0 / frameRate + kLateBandSec;
}

int CVideoPlayer::dropFrame(FrameNode* tree) {
    const int delay = nextDelay(tree);
    releaseNode(tree);
    return delay;
}

int CVideoPlayer::presentFrame(FrameNode* tree, bool paced) {
    if (syncType() == SYNC_AUDIO_DROP && paced && !firstPending && tree != nullptr && !ctrlMgr->isFrameShown()) {
        return dropFrame(tree);
    }
    if (paced && !firstPending && tree != nullptr && isLate(tree)) {
        ++lateDropsInRow;
        return dropFrame(tree);
    }
    if (maxDisplayRate > 0 && frameRate > maxDisplayRate && paced && tree != nullptr && !firstPending) {
        // With 60 fps, a maximum of 30 and the slot at 0.1, the tree at 0.0833 is dropped; the one
        // at 0.1 is shown and moves the slot to 0.1333.
        if (nextSlot - tree->time >= kVideoPlayerTol) {
            return dropFrame(tree);
        }
        nextSlot += 1.0 / maxDisplayRate;
    }
    ctrlMgr->waitFrameShown();
    ctrlMgr->postFrame(current, tree);
    lateDropsInRow = 0;
    // The first tree only becomes `current`; the seek notification and its time report follow in
    // the call that brings its successor.
    if (current == nullptr) {
        firstPending = true;
        releaseNode(previous);
        previous = current;
        current = tree;
        return 0;
    }
    if (firstPending) {
        ctrlMgr->waitFrameShown();
        firstPending = false;
        if (onSeekFrameShown) {
            onSeekFrameShown();
        }
        ctrlMgr->requestFullRedraw();
    }
    const double time = current->time;
    shownTime.exchange(time);
    bool isPaused = false;
    bool notify = false;
    {
        std::lock_guard<std::mutex> guard(mutex);
        isPaused = paused;
        notify = stepNotify || refreshRequested;
        // A refresh asked for while playing stays pending until a tree is presented in the paused
        // state.
        if (isPaused && notify) {
            refreshRequested = false;
        }
    }
    if (!isPaused) {
        reportTime(false, time);
    } else if (notify) {
        clock.set(true, true, time);
        reportTime(true, time);
    }
    if (previous != current) {
        releaseNode(previous);
    }
    previous = current;
    current = tree;
    return nextDelay(tree);
}

void CVideoPlayer::displayLoop() {
    while (true) {
        {
            std::unique_lock<std::mutex> guard(mutex);
            idle = true;
            cond.notify_all();
            cond.wait(guard, [this] { return quit || !(stopped || (paused && stepCount == 0)); });
            if (quit) {
                return;
            }
            if (!queue->isActive()) {
                // stop() has deactivated the queue but not yet marked the display stopped.
                guard.unlock();
                std::this_thread::yield();
                continue;
            }
            idle = false;
        }
        FrameNode* tree = queue->pop(true);
        // The first tree after a start is not paced and uses up no step, so a single step while
        // paused goes on to pop a second tree and shows the first.
        if (tree != nullptr && current == nullptr) {
            presentFrame(tree, false);
            continue;
        }
        if (tree == nullptr && current == nullptr) {
            // Null with nothing held means the end or a stop; only a queue that is still active
            // and finished is the end.
            if (queue->isActive() && queue->isFinished()) {
                {
                    std::lock_guard<std::mutex> guard(mutex);
                    stopped = true;
                }
                ctrlMgr->waitFrameShown();
                if (onVideoFinished) {
                    onVideoFinished();
                }
            }
            if (onSeekFrameShown) {
                onSeekFrameShown();
            }
            continue;
        }
        bool stepping = false;
        {
            std::lock_guard<std::mutex> guard(mutex);
            if (stepCount > 0 && paused) {
                --stepCount;
                stepping = true;
            }
        }
        if (stepping) {
            presentFrame(tree, false);
            nextDelay(tree);
            continue;
        }
        {
            std::lock_guard<std::mutex> guard(mutex);
            if (stepCount > 0) {
                --stepCount;
            }
        }
        const int delay = presentFrame(tree, true);
        // After a stop the queue is inactive and no new sleep begins, so waitStopped is not held
        // up by one.
        if (delay != 0 && queue->isActive()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(delay));
        }
    }
}
