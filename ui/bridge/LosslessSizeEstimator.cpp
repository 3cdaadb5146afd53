/*
 * Measures a stream size on a worker thread and brings the figure back to the GUI thread. A
 * request stores its settings, raises the generation and the cancel flag, and wakes the worker,
 * which takes only the newest settings. The finished result is posted with the generation it was
 * taken under and is kept only while that still matches. The shared block outlives the estimator
 * as long as a posted task holds it.
 */
#include "bridge/LosslessSizeEstimator.h"

#include <cstdint>
#include <utility>

#include "bridge/TimelineWrapper.h"
#include "model/MainTimeline.h"
#include "util/MainThread.h"

struct LosslessSizeEstimator::Shared {
    // Between the GUI thread and the worker (lock).
    std::mutex lock;
    std::condition_variable wake;
    bool quit = false;
    std::optional<LosslessProbeSettings> queued;  // asked, not yet taken by the worker
    std::uint64_t generation = 0;                 // counts the requests
    // Atomic because measure is handed it while the lock is not held.
    std::atomic<bool> cancel{false};

    // The GUI thread's alone.
    bool alive = true;
    bool pending = false;
    std::optional<LosslessProbeSettings> asked;
    std::optional<LosslessProbeResult> result;
    Ready ready;
};

LosslessSizeEstimator::LosslessSizeEstimator(const TimelineWrapper* timeline, QSize canvas, Ready ready)
    : shared_(std::make_shared<Shared>()),
      probe_(std::make_unique<LosslessSizeProbe>(timeline != nullptr ? timeline->c_timeline() : nullptr,
                                                 std::pair<int, int>{canvas.width(), canvas.height()})) {
    shared_->ready = std::move(ready);
    // Started last: the worker uses probe_ and the shared block at once.
    worker_ = std::thread([this] { work(); });
}

LosslessSizeEstimator::~LosslessSizeEstimator() {
    shared_->alive = false;
    {
        std::lock_guard<std::mutex> guard(shared_->lock);
        shared_->quit = true;
        shared_->cancel = true;
    }
    shared_->wake.notify_all();
    // The worker must be out of measure before probe_ is freed.
    worker_.join();
    probe_.reset();
}

void LosslessSizeEstimator::request(const LosslessProbeSettings& settings) {
    if (shared_->asked == settings) {
        return;
    }
    shared_->asked = settings;
    shared_->result.reset();
    shared_->pending = true;
    {
        std::lock_guard<std::mutex> guard(shared_->lock);
        shared_->queued = settings;
        ++shared_->generation;
        // Set under the lock together with queued, so the worker cannot clear the flag for a
        // request it has not taken.
        shared_->cancel = true;
    }
    shared_->wake.notify_all();
}

std::optional<LosslessProbeResult> LosslessSizeEstimator::result() const { return shared_->result; }

bool LosslessSizeEstimator::pending() const { return shared_->pending; }

void LosslessSizeEstimator::work() {
    std::shared_ptr<Shared> shared = shared_;
    while (true) {
        LosslessProbeSettings settings;
        std::uint64_t generation = 0;
        {
            std::unique_lock<std::mutex> guard(shared->lock);
            shared->wake.wait(guard, [&] { return shared->quit || shared->queued.has_value(); });
            if (shared->quit) {
                return;
            }
            settings = *shared->queued;
            shared->queued.reset();
            generation = shared->generation;
            shared->cancel = false;
        }
        const LosslessProbeResult result = probe_->measure(settings, shared->cancel);
        if (!result.ok && shared->cancel.load()) {
            continue;  // a newer request, or the end
        }
        RunOnGuiThread([shared, generation, result] {
            {
                std::lock_guard<std::mutex> guard(shared->lock);
                // Request A is generation 1; if B makes it 2 before A's task runs, 1 differs from
                // 2 and A's figure is dropped.
                if (!shared->alive || generation != shared->generation) {
                    return;
                }
            }
            shared->pending = false;
            if (result.ok) {
                shared->result = result;
            }
            // Runs with the lock released, so the callback may call request.
            if (shared->ready) {
                shared->ready();
            }
        });
    }
}
