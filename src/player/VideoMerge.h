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

// The last time of a frame grid (multiples of `step`) before `end` (an end within the merge's
// tolerance of a grid point lies on it), at least `floor`.
double LastGridTimeBefore(double floor, double end, double step);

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
    // The player's display: the tree at the end time of a job (the end of the content, where no
    // clip covers the time any more) shows the content of the last frame before it, so that a
    // playhead parked at the end shows the last picture. The export never asks for its end time.
    void setEndShowsLastFrame(bool on) { endShowsLastFrame = on; }
    // The export: each tree is made only once the queue has room for it, so that the merge never
    // holds a tree (and the decoded pictures in it) while the queue is full. Set before a job.
    void setWaitsForRoom(bool on) { waitsForRoom = on; }
    void waitFinished();
    void wakeUp();
    bool isIdle();

private:
    void run();
    void runJob();
    // Produces the tree of t (content or empty); false when the queue went inactive.
    bool produce(double t, bool content);
    // The time whose content the tree of t shows.
    double contentTime(double t) const;

    double frameRate = 25.0;
    double startTime = 0.0;
    double endTime = 0.0;
    double limitTime = 0.0;
    FrameQueue* queue = nullptr;
    SourceMap* sourceMap = nullptr;
    bool endShowsLastFrame = false;
    bool waitsForRoom = false;
    bool stopRequested = false;
    bool idle = true;
    std::mutex lock;
    std::condition_variable wake;
    PositionFn onPosition;
    std::thread thread;
};
