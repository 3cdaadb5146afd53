#pragma once
// The working half of a player. A task thread runs every state change (seek, play, pause, steps,
// sync change, stop) one at a time in request order; requests only queue tasks, and newer requests
// drop or merge the queued ones they make pointless. The owner's thread prepares new content; the
// next seek takes it over, starts the decoder and both outputs paused at the target and shows the
// target frame. It decides which clock is the master, keeps the last video and audio positions and
// turns them into time reports, and notices the end of play.
//
// Locks: queue mutex (queue, merge flags, idle, quit), resource mutex (prepared content), callback
// mutex (every callback, and the report data: speed copy, clip offset). Callback mutex before the
// ticker's mutex. Callbacks must not call back into the player.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "player/CAVPlayer.h"
#include "player/IPlayer.h"

class CAudioPlayer;
class CSpeedAttribute;
class CVideoPlayer;
class GraphicItem;
class IPlayerDecoder;
class ItemWatcher;
class MediaList;
class PlayerTime;
class SourceMap;

// {cx, cy, w, h, ratio} in normalised canvas units; w, h, ratio -1 for no region.
struct CanvasRegion {
    double cx = 0.5;
    double cy = 0.5;
    double w = -1.0;
    double h = -1.0;
    double ratio = -1.0;

    bool sameAs(const CanvasRegion& other) const;
};

class CPlayerPrivate {
public:
    enum TaskType : int {
        TASK_SEEK = 0,
        TASK_RECOVERY = 1,
        TASK_PLAY = 2,  // play, pause and the display's sync waits
        TASK_STEP_PREV = 3,
        TASK_STEP_NEXT = 4,
        TASK_STOP = 5,
        TASK_SYNC = 6,
    };

    using DecoderFactory = std::function<std::unique_ptr<IPlayerDecoder>(ItemWatcher*)>;

    // Without a factory the timeline decoder is made. Starts the task thread.
    explicit CPlayerPrivate(const DecoderFactory& makeDecoder = nullptr);
    // Stops and joins every thread; no callback runs once it returns.
    ~CPlayerPrivate();
    CPlayerPrivate(const CPlayerPrivate&) = delete;
    CPlayerPrivate& operator=(const CPlayerPrivate&) = delete;

    // ---- set-up by CPlayer ----
    void setVideoPlayer(std::unique_ptr<CVideoPlayer> player);
    void setAudioPlayer(std::unique_ptr<CAudioPlayer> player);
    CVideoPlayer* getVideoPlayer() const { return videoPlayer.get(); }
    CAudioPlayer* getAudioPlayer() const { return audioPlayer.get(); }
    PlayerTime& getTicker() { return *ticker; }
    ItemWatcher& getItemWatcher() { return *itemWatcher; }

    void setTimeCallback(void* user, PlayerTimeCallback callback);
    void setStateCallback(void* user, PlayerStateCallback callback);
    void setProgressCallback(void* user, PlayerProgressCallback callback);

    void setCanvasSize(int32_t width, int32_t height);
    void getCanvasSize(int32_t* width, int32_t* height) const;
    CanvasRegion originRegion;
    CanvasRegion lastContentRegion;
    CanvasRegion lastFittedRegion;

    // ---- requests (owner's thread) ----
    // Takes both maps (required) as the content of the next seek; drops every queued task.
    void setResource(SourceMap* video, SourceMap* audio, GraphicItem* item, const int32_t rate[2], bool keepSpeed,
                     double startOffset, double videoDuration, double audioDuration);
    void stop();
    // Blocks until every queued task ran and the task thread is idle.
    void wait();
    // -1 before any content (nothing queued); else the media-file position (clip position for a
    // file time) of a media or picture clip, or -1.
    double seek(void* seekData, bool isFileTime, double t);
    void play();
    // atEnd: the end of play trims the queue instead of queueing a pause.
    void pause(bool atEnd);
    void nextFrame();
    void prevFrame();
    void setSyncType(SYNC_TYPE type);
    SYNC_TYPE getSyncType() const { return syncType.load(); }
    void stateRecovery();
    void setQueuesActive(bool active);

    // ---- hooks of the outputs (their threads) ----
    SYNC_TYPE effectiveSyncType() const;
    // The size the preview view composites at; left as given without a view.
    void previewSize(int* width, int* height) const;
    double masterClock() const;
    void onVideoTime(double time, bool paused);
    void onAudioTime(double time, bool paused);
    void onVideoFinished();
    void onAudioFinished();
    void onSeekFrameShown();
    void onVideoMergePosition(double t);
    void onAudioMergePosition(double t);
    void requestSyncWait(bool pause);
    void onTick(int64_t ms);
    void notifyState(int32_t state);
    double clockFor(SYNC_TYPE type) const;
    // Registers a map's sources with the item watcher; nothing for null.
    void attachToWatcher(SourceMap* map);

    // ---- state, for the owner's diagnostics and for tests ----
    std::vector<int> queuedTaskTypes();
    bool isResourceSet() const { return resourceSet.load(); }
    bool isRunning() const { return running.load(); }
    bool isPaused() const { return paused.load(); }
    bool isVideoEnded() const { return videoEnded.load(); }
    bool isAudioEnded() const { return audioEnded.load(); }
    double getVideoClock() const { return videoClock.load(); }
    double getAudioClock() const { return audioClock.load(); }
    // Video maps this thread laid out as it took them (SourceMap::finishLayout).
    size_t layoutsFinishedCount() const { return layoutsFinished.load(); }
    // Pictures of a seek the display has shown (the first picture after each seek that played).
    size_t seekFramesShownCount() const { return seekFramesShown.load(); }
    // Test hooks: what a display or audio thread would set.
    void setClocks(double video, double audio);
    void setEnded(bool video, bool audio);

private:
    struct Task {
        int type = 0;
        std::function<void()> run;
    };
    struct Resource {
        SourceMap* video = nullptr;
        SourceMap* audio = nullptr;
        GraphicItem* item = nullptr;
        double startOffset = 0.0;
        double videoDuration = 0.0;
        double audioDuration = 0.0;
        int32_t rateNum = 25;
        int32_t rateDen = 1;
        bool keepSpeed = true;
    };

    void threadLoop();
    // Queue helpers; the queue mutex is held.
    void dropLocked(std::initializer_list<int> types);
    void queueLocked(int type, std::function<void()> run);
    void queuePauseLocked();

    void stopTask(bool pause, bool notify);
    bool refreshData(bool* dataChanged);
    // Retakes the pending content's speed copy (owner's thread, before a request that may make the
    // task thread take up that content) so that edits since the content was set reach it.
    void refreshSpeedCopy();
    void seekTask(double t, bool isFileTime, bool setSeekData, void* data);
    void playTask(bool play, bool notify);
    void stepNextTask();
    void stepPrevTask();
    void syncTask();
    void syncWaitTask(bool pause);
    void waitOutputsPaused();
    // The step tasks' start: false without a running seek; otherwise both outputs are at rest.
    bool beginStep();
    // Starts (play) or pauses the ticker and both outputs.
    void runOutputs(bool play);
    void clearDisplay();
    void report(double time);
    void endOfPlayCheck();
    void setQueuesActiveOf(const std::vector<MediaList*>& lists, bool active);
    void setProgress(bool finished, double progress);

    int32_t canvasWidth = 1920;
    int32_t canvasHeight = 1080;
    Resource prepared;
    std::unique_ptr<CSpeedAttribute> preparedSpeed;  // prepared.item's speed, copied on the owner's thread
    Resource current;
    std::vector<MediaList*> videoQueues;
    std::vector<MediaList*> audioQueues;
    bool queuesSet = false;

    std::thread thread;
    bool quit = false;
    std::deque<Task> queue;
    bool seekQueued = false;
    int32_t pendingPrev = 0;
    bool idle = true;
    std::atomic<size_t> layoutsFinished{0};
    std::atomic<size_t> seekFramesShown{0};
    std::atomic<bool> dataDirty{true};
    std::atomic<bool> resourceSet{false};
    std::atomic<bool> running{false};
    std::atomic<bool> paused{true};
    std::atomic<bool> seekShown{true};
    std::atomic<bool> videoEnded{true};
    std::atomic<bool> audioEnded{true};
    std::atomic<SYNC_TYPE> syncType{SYNC_AUDIO};
    std::atomic<double> videoClock{0.0};
    std::atomic<double> audioClock{0.0};

    // Under the callback mutex.
    void* stateUser = nullptr;
    PlayerStateCallback stateCallback = nullptr;
    void* timeUser = nullptr;
    PlayerTimeCallback timeCallback = nullptr;
    void* progressUser = nullptr;
    PlayerProgressCallback progressCallback = nullptr;
    bool callbacksEnabled = true;
    void* seekData = nullptr;
    std::unique_ptr<CSpeedAttribute> speed;  // the current clip's speed, private copy
    double reportOffset = 0.0;               // the current content's startOffset
    bool reportClip = false;                 // the current content is a clip

    std::mutex queueMutex;
    std::mutex resourceMutex;
    std::mutex callbackMutex;
    std::condition_variable cond;

    std::unique_ptr<PlayerTime> ticker;
    std::unique_ptr<ItemWatcher> itemWatcher;
    std::unique_ptr<IPlayerDecoder> decoder;
    std::unique_ptr<CVideoPlayer> videoPlayer;
    std::unique_ptr<CAudioPlayer> audioPlayer;
};
