#include "encoder/CVideoEncoder.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include "frame/FrameNode.h"
#include "player/MergeTools.h"
#include "player/PlayerSource.h"

extern "C" {
#include <libavutil/frame.h>
}

namespace {
constexpr size_t kQueueCapacity = 7;
// A frame that lies exactly half in the range counts as in it.
constexpr double kGridTolerance = 1e-5;  // well above the grid's own tolerance

// The bytes of the decoded pictures a tree holds (buffers shared between trees counted in each).
size_t TreeBytes(const FrameNode* tree) {
    size_t bytes = 0;
    tree->visitNodes([&bytes](const FrameNode& node) {
        bytes += node.frame != nullptr ? FrameBufferBytes(node.frame) : 0;
    });
    return bytes;
}

// Frees the decoded pictures of a tree whose step is over: its textures and its time serve the
// read-back and the release that follow, its pictures nothing (each holds a buffer of its decoder's
// pool).
void DropPictures(FrameNode* tree) {
    tree->visitNodes([](FrameNode& node) {
        if (node.frame != nullptr) {
            av_frame_free(&node.frame);
        }
    });
}

}  // namespace

CVideoEncoder::CVideoEncoder(PositionFn onMergePosition, ProgressFn onProgress, TimeFn onTime, FinishedFn onFinished)
    : merge_(std::make_unique<VideoMerge>(std::move(onMergePosition))),
      queue_(std::make_unique<VideoMerge::FrameQueue>(kQueueCapacity)),
      onFinished_(std::move(onFinished)),
      onProgress_(std::move(onProgress)),
      onTime_(std::move(onTime)),
      gl_(std::make_unique<CGLEncoder>([this](const std::string& message) {
          stepFailed_ = true;  // on the feed thread, inside its push
          reportEnd(false, message);
      })),
      thread_([this] { run(); }) {
    // The trees' pictures are buffers of the decoders' pools, which grow to hold every picture that
    // waits: the queue holds a few trees of full-size pictures, many of small ones.
    queue_->setByteBudget(kTreeQueueBytes, &TreeBytes);
    merge_->setWaitsForRoom(true);
}

CVideoEncoder::~CVideoEncoder() {
    // A merge blocked on a full queue must wake before it can stop.
    queue_->setActive(false);
    merge_->wakeUp();
    void* mergeKey = merge_.get();
    merge_.reset();
    {
        std::lock_guard<std::mutex> guard(lock_);
        quit_ = true;
    }
    signal_.notify_all();
    thread_.join();
    releaseTree(&current_);
    releaseTree(&previous_);
    gl_.reset();
    queue_.reset();
    ReleaseMergeTools(mergeKey);
}

void CVideoEncoder::setOutput(OutputMediaFile* output) { gl_->setOutput(output); }

double CVideoEncoder::prepare(SourceMap* map, double start, double end, double runEnd) {
    // The merge makes a frame at its end times too; the range [start, end) holds the frames of the
    // grid points whose frame lies in it for the most part, so that N seconds at R frames per
    // second give N x R frames rounded to the nearest (the picture ends within half a frame of the
    // sound; a range shorter than that still has its first frame).
    const double step = 1.0 / frameRate_;
    const auto lastOfMost = [start, step](double until) {
        return LastGridTimeBefore(start, until - step / 2.0 + kGridTolerance, step);
    };
    const double lastFrame = lastOfMost(end);
    const double lastEmpty = std::max(lastFrame, lastOfMost(runEnd));
    queue_->setActive(true);
    merge_->merge(map, queue_.get(), start, lastFrame, lastEmpty, frameRate_);
    gl_->reset();
    std::lock_guard<std::mutex> guard(lock_);
    start_ = start;
    step_ = step;
    // Progress runs over the range actually exported.
    duration_ = end - start;
    reported_ = false;
    stepFailed_ = false;
    return duration_;
}

void CVideoEncoder::start() {
    {
        std::lock_guard<std::mutex> guard(lock_);
        rate_.start();
        idle_ = false;
    }
    signal_.notify_all();
}

void CVideoEncoder::stop() {
    queue_->setActive(false);
    merge_->wakeUp();
    gl_->stop();
    {
        std::lock_guard<std::mutex> guard(lock_);
        idle_ = true;
        gl_->stop();
    }
    signal_.notify_all();
}

void CVideoEncoder::wait() {
    merge_->waitFinished();
    {
        std::unique_lock<std::mutex> guard(lock_);
        signal_.wait(guard, [this] { return waiting_ && idle_; });
    }
    gl_->stop();
    gl_->waitIdle();
    releaseTree(&current_);
    releaseTree(&previous_);
}

void CVideoEncoder::setPassThrough(bool passThrough) { gl_->setPassThrough(passThrough); }

void CVideoEncoder::setSliceThreads(int threads) { gl_->setSliceThreads(threads); }

void CVideoEncoder::setDirectFormat(int pixelFormat) { gl_->setDirectFormat(pixelFormat); }

void CVideoEncoder::setMixOnProcessor(bool onProcessor) { gl_->setMixOnProcessor(onProcessor); }

void CVideoEncoder::setTitleOnProcessor(bool onProcessor) {
    gl_->setTitleOnProcessor(onProcessor);
}

CGLEncoder::FrameCounts CVideoEncoder::frameCounts() { return gl_->frameCounts(); }

bool CVideoEncoder::holdsCompositingMemory() { return gl_->holdsCompositingMemory(); }

void CVideoEncoder::setFrameRate(double frameRate) { frameRate_ = frameRate; }

void CVideoEncoder::setCanvasSize(int width, int height) { gl_->setCanvasSize(width, height); }

void CVideoEncoder::setClearColour(float red, float green, float blue, float alpha) {
    gl_->setClearColour(red, green, blue, alpha);
}

void CVideoEncoder::releaseMergeTools() { ReleaseMergeTools(merge_.get()); }

void CVideoEncoder::run() {
    std::unique_lock<std::mutex> guard(lock_);
    while (true) {
        waiting_ = true;
        signal_.notify_all();
        bool work = false;
        while (!quit_) {
            if (idle_) {
                signal_.wait(guard);
            } else if (queue_->isActive()) {
                waiting_ = false;
                work = true;
                break;
            } else {
                // A stop is on its way: it marks the feed idle next.
                signal_.wait_for(guard, std::chrono::milliseconds(1));
            }
        }
        if (!work) {
            return;
        }
        guard.unlock();
        FrameNode* tree = queue_->pop(true);
        bool goOn = true;
        if (tree != nullptr || current_ != nullptr) {
            goOn = process(tree);
        } else {
            // End of stream: the flush reads back the last composited tree. A stopped feed (its
            // queue deactivated) has nothing to report.
            const bool stopped = !queue_->isActive();
            if (!stopped && gl_->push(nullptr, nullptr)) {
                reportEnd(true, "");
            }
            goOn = false;
        }
        guard.lock();
        if (!goOn) {
            idle_ = true;
        }
    }
}

bool CVideoEncoder::process(FrameNode* tree) {
    gl_->waitIdle();
    // A stopped encoder ignores the push; only a failed step ends the run here.
    gl_->push(current_, tree);
    if (current_ != nullptr) {
        DropPictures(current_);  // composited or handed on in this step
    }
    releaseTree(&previous_);
    previous_ = current_;
    current_ = tree;
    if (stepFailed_) {
        return false;  // reported by the step: the run ends without further frames
    }
    rate_.add(1);
    if (previous_ != nullptr) {
        const double time = previous_->time;
        // A frame counts done up to the start of the next one.
        double progress = duration_ > 0.0 ? (time + step_ - start_) / duration_ : 1.0;
        progress = std::clamp(progress, 0.0, 1.0);
        if (onProgress_) {
            onProgress_(progress, rate_.getRate(), rate_.getAverageRate());
        }
        if (onTime_) {
            onTime_(time);
        }
    }
    return true;
}

void CVideoEncoder::releaseTree(FrameNode** tree) {
    if (*tree == nullptr) {
        return;
    }
    std::vector<VideoTexture*> textures;
    (*tree)->collectTextures(textures);
    gl_->releaseTextures(textures);
    FrameNode::deleteNode(tree);
}

void CVideoEncoder::reportEnd(bool ok, const std::string& message) {
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (reported_) {
            return;
        }
        reported_ = true;
    }
    if (onFinished_) {
        onFinished_(ok, message);
    }
}
