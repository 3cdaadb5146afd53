#pragma once
// The export window's figure for a FLAC stream, measured off the GUI thread. The estimator takes
// the timeline's sound when it is made (on the GUI thread, as the window's export wrapper takes
// it) and measures it with the engine's lossless size probe on a worker thread of its own. Asking
// again cancels a measurement still running; a result reaches the `ready` callback on the GUI
// thread only while it answers the latest request, and never after the estimator is gone.

#include <QSize>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "encoder/LosslessSizeProbe.h"

class TimelineWrapper;

class LosslessSizeEstimator {
public:
    // Runs on the GUI thread after `result()` answers the latest request.
    using Ready = std::function<void()>;

    // Null timeline: no sound (the figure is the container's own bytes).
    LosslessSizeEstimator(const TimelineWrapper* timeline, QSize canvas, Ready ready);
    // Cancels a running measurement and waits for the worker.
    ~LosslessSizeEstimator();
    LosslessSizeEstimator(const LosslessSizeEstimator&) = delete;
    LosslessSizeEstimator& operator=(const LosslessSizeEstimator&) = delete;

    // Asks for the figure at `settings`; nothing when they are the settings last asked for.
    void request(const LosslessProbeSettings& settings);
    // The measured figure of the settings last asked for; none while it is being measured.
    std::optional<LosslessProbeResult> result() const;
    // True from a request until its result (or its failure) has come.
    bool pending() const;

private:
    struct Shared;
    void work();

    std::shared_ptr<Shared> shared_;
    std::unique_ptr<LosslessSizeProbe> probe_;
    std::thread worker_;
};
