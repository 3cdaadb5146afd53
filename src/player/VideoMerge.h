#pragma once
// The producer between the decoded lanes of a video source map and its consumer (the display or
// the video encoder): on a thread of its own it walks the output times of one range at the output
// frame rate, asks the merge tools for the frame tree of each time and pushes the trees into a
// bounded queue; past the end of the content it produces empty trees up to the end of the range,
// then marks the queue finished.
//
// A job cannot be replaced while it runs: the owner deactivates the queue, wakes the merge, waits
// with waitFinished, re-activates the queue and hands the next job.

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "frame/BlockingQueue.h"

class FrameNode;
class SourceMap;

class VideoMerge {
public:
    using FrameQueue = BlockingQueue<FrameNode>;
    using PositionFn = std::function<void(double)>;

    explicit VideoMerge(PositionFn onPosition);
    ~VideoMerge();
    VideoMerge(const VideoMerge&) = delete;
    VideoMerge& operator=(const VideoMerge&) = delete;

    // Hands a job to the merge thread; false (ignored) with a null map or queue or while busy.
    bool merge(SourceMap* sourceMap, FrameQueue* queue, double startTime, double endTime, double limitTime,
               double frameRate);
    void waitFinished();
    void wakeUp();
    bool isIdle();

private:
    void run();
    void runJob();
    // Produces the tree of t (content or empty); false when the queue went inactive.
    bool produce(double t, bool content);

    double frameRate = 25.0;
    double startTime = 0.0;
    double endTime = 0.0;
    double limitTime = 0.0;
    FrameQueue* queue = nullptr;
    SourceMap* sourceMap = nullptr;
    bool stopRequested = false;
    bool idle = true;
    std::mutex lock;
    std::condition_variable wake;
    PositionFn onPosition;
    std::thread thread;
};
