#pragma once
// The video output of a player: it owns the display queue, the video merge that fills it and the
// preview's control manager, and runs a display thread that takes frame trees from the queue, paces
// them against the play clock and the master clock (while the play clock runs, a tree that comes
// far behind the master clock is dropped instead of shown, unless the video is the master), posts
// them to the play control, reports the shown time, and signals the end of the stream and the first
// shown tree after a start.
//
// The owner's task thread calls every operation; `start` and `waitStopped` only while the display
// is at rest (after stop/waitStopped or waitPaused).

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "frame/BlockingQueue.h"
#include "player/CAVPlayer.h"

class CGLCtrlMgr;
class FrameNode;
class PlayerTime;
class VideoMerge;

class CVideoPlayer : public CAVPlayer {
public:
    using Notify = std::function<void()>;
    using MergePositionFn = std::function<void(double)>;
    using PauseRequestFn = std::function<void(bool)>;

    // Without `ctrlMgr` a new root control manager with its own device is made.
    CVideoPlayer(SyncTypeFn syncType, TimeReportFn timeReport, MasterClockFn masterClock, Notify onVideoFinished,
                 Notify onSeekFrameShown, MergePositionFn onMergePosition, PauseRequestFn requestPause,
                 PlayerTime& clock, std::unique_ptr<CGLCtrlMgr> ctrlMgr = nullptr);
    ~CVideoPlayer() override;

    void start(SourceMap* source, double startTime, double duration, double endTime) override;
    void play() override;
    void pause() override;
    void waitPaused() override;
    void stop() override;
    void waitStopped() override;

    void step(bool notify);
    void requestRefresh();
    double getShownTime() const { return shownTime.load(); }
    void setFrameRate(double rate) { frameRate = rate; }
    double getFrameRate() const { return frameRate; }
    void setMaxDisplayRate(double rate) { maxDisplayRate = rate; }
    double getMaxDisplayRate() const { return maxDisplayRate; }
    CGLCtrlMgr* getCtrlMgr() const { return ctrlMgr.get(); }
    void releaseMergeTools();
    // The play-clock time at which the next tree is due.
    double getScheduleTime() const { return scheduleTime; }

private:
    void displayLoop();
    int nextDelay(FrameNode* tree);
    int presentFrame(FrameNode* tree, bool paced);
    void releaseNode(FrameNode* tree);
    // Whether a paced tree comes so late behind the master clock that it is dropped.
    bool isLate(FrameNode* tree);
    // Drops a tree without showing it; the delay to the next one.
    int dropFrame(FrameNode* tree);
    bool atRestLocked() const;

    std::unique_ptr<VideoMerge> merge;
    double frameRate = 25.0;
    double maxDisplayRate = -1.0;
    std::thread thread;
    std::mutex mutex;
    std::condition_variable cond;
    bool quit = false;
    bool stopped = false;
    bool paused = true;
    int32_t stepCount = 0;
    bool idle = true;
    bool firstPending = false;
    bool stepNotify = true;
    bool refreshRequested = false;
    std::atomic<double> shownTime{0.0};
    std::unique_ptr<BlockingQueue<FrameNode>> queue;
    FrameNode* current = nullptr;
    FrameNode* previous = nullptr;
    Notify onVideoFinished;
    Notify onSeekFrameShown;
    PlayerTime& clock;
    std::unique_ptr<CGLCtrlMgr> ctrlMgr;
    double scheduleTime = 0.0;
    double nextSlot = 0.0;
    int lateDropsInRow = 0;  // display thread only
    void* mergeKey = nullptr;  // the merge's identity, the key of its merge tools
};
