#pragma once
// The video feed of an export: a video merge turns the prepared video map into frame trees at the
// output frame rate, a feed thread of its own takes them in order and has the GL encoder composite
// each one, read it back one step later and hand the frame to the output media file. Progress,
// the time of the last frame handed on and the end of the stream go to the driver's callbacks.
//
// The driver's thread calls prepare, start, stop and wait; the callbacks run on the feed thread
// (the merge position on the merge thread). The end is reported once per run.

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "encoder/AVEncoder.h"
#include "encoder/CGLEncoder.h"
#include "player/RateMeter.h"
#include "player/VideoMerge.h"

class FrameNode;

class CVideoEncoder : public AVEncoder {
public:
    // What the queue of frame trees between the merge and the feed may hold of decoded pictures
    // (besides its count of 7; one tree always fits).
    static constexpr size_t kTreeQueueBytes = 4u << 20;

    using PositionFn = std::function<void(double seconds)>;
    using ProgressFn = std::function<void(double progress, double fps, double averageFps)>;
    using TimeFn = std::function<void(double seconds)>;
    using FinishedFn = std::function<void(bool ok, const std::string& message)>;

    CVideoEncoder(PositionFn onMergePosition, ProgressFn onProgress, TimeFn onTime, FinishedFn onFinished);
    ~CVideoEncoder() override;

    void setOutput(OutputMediaFile* output) override;
    // Starts the merge over [start, end): the frames of that range, then empty trees up to
    // `runEnd`. Returns the length progress runs over (end - start).
    double prepare(SourceMap* map, double start, double end, double runEnd) override;
    void start() override;
    void stop() override;
    void wait() override;

    void setPassThrough(bool passThrough);
    // See CGLEncoder::setSliceThreads.
    void setSliceThreads(int threads);
    // See CGLEncoder::setDirectFormat.
    void setDirectFormat(int pixelFormat);
    // See CGLEncoder::setMixOnProcessor.
    void setMixOnProcessor(bool onProcessor);
    // See CGLEncoder::setTitleOnProcessor.
    void setTitleOnProcessor(bool onProcessor);
    CGLEncoder::FrameCounts frameCounts();
    // Whether the compositor holds its GL memory (see CGLEncoder::holdsCompositingMemory).
    bool holdsCompositingMemory();
    void setFrameRate(double frameRate);
    void setCanvasSize(int width, int height);
    void setClearColour(float red, float green, float blue, float alpha);
    void releaseMergeTools();

private:
    void run();
    // True to go on with the run; false when the run failed in this step.
    bool process(FrameNode* tree);
    void releaseTree(FrameNode** tree);
    void reportEnd(bool ok, const std::string& message);

    std::unique_ptr<VideoMerge> merge_;
    double start_ = 0.0;
    double duration_ = 0.0;
    double step_ = 0.04;
    double frameRate_ = 25.0;
    std::mutex lock_;
    std::condition_variable signal_;
    bool quit_ = false;
    bool idle_ = true;
    bool waiting_ = true;
    bool reported_ = true;      // the end of the current run was reported (guarded by lock_)
    bool stepFailed_ = false;   // a GL step of the current run failed (feed thread)
    std::unique_ptr<VideoMerge::FrameQueue> queue_;
    FrameNode* current_ = nullptr;
    FrameNode* previous_ = nullptr;
    FinishedFn onFinished_;
    ProgressFn onProgress_;
    TimeFn onTime_;
    std::unique_ptr<CGLEncoder> gl_;
    RateMeter rate_;
    std::thread thread_;
};
