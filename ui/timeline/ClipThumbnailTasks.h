#pragma once
// The thumbnail tasks between the timeline's media clips and the engine's thumbnail task manager
// (CDecTaskManager): turning a clip into a decode request, submitting and cancelling requests, and
// bringing the pictures and waveforms that the manager's worker threads decode back to the clip on
// the GUI thread.
//
// - TimelineScreenShot serves every clip of one timeline: made on first use as a child of the
//   timeline wrapper (`of`), it owns one task manager with the engine's clip sampler.
// - TimelineMotionScreenShot serves the single clip of the motion editor with a manager of its own
//   and reports to a delegate (the editor's strip view) instead of to the clip.
//
// A result never reaches a freed clip: every request carries a token that holds the clip weakly;
// the worker copies the record into a ClipScreenShot and queues it to the GUI thread, where the
// token is checked again. After removeTask returns, nothing queued for that clip runs.

#include <QObject>
#include <QPointer>
#include <QSizeF>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "app/ClipThumbSampler.h"
#include "app/ThumbTaskTypes.h"
#include "timeline/TimelineMediaClips.h"
#include "util/TLWRange.h"

class AppConfWrapper;
class CDecTaskManager;
class TimelineScreenShot;
class LTimelineRulerView;
class TimelineWrapper;

struct ClipThumbToken;

class TimelineScreenShot : public QObject, public TimelineThumbnailQueue {
    Q_OBJECT
public:
    static constexpr const char* kSnapShotSettingKey = "VideoTrackSnapShot";
    // The height a waveform of a clip other than an audio clip is drawn for; an audio clip's
    // waveform is drawn for its track's height minus kAudioWaveInset.
    static constexpr double kWaveHeight = 34.0;
    static constexpr double kAudioWaveInset = 10.0;

    // The timeline's tasks, made on first use as a child of the wrapper; null for null.
    static TimelineScreenShot* of(TimelineWrapper* timeline);
    // The timeline's tasks when they were made, else null (never makes them).
    static TimelineScreenShot* existing(TimelineWrapper* timeline);

    // `samplers` lays out the clips' slots (the engine's TimelineThumbSampler when empty).
    explicit TimelineScreenShot(TimelineWrapper* timeline, ClipThumbSamplerFactory samplers = {});
    // Stops the manager (its workers are joined) before the tokens go.
    ~TimelineScreenShot() override;

    CDecTaskManager* taskManager() const { return taskManager_.get(); }
    TimelineWrapper* timeline() const;

    // The editor's timeline ruler: with one, ms per point = 1000 / (conversion factor x frame rate).
    void setRuler(LTimelineRulerView* ruler);
    // The settings read for "VideoTrackSnapShot"; without, the application wrapper's; with neither
    // the setting's default (on).
    void setSettings(AppConfWrapper* settings) { settings_ = settings; }
    bool snapShotEnabled() const;

    // Ms of the clip per point: from the ruler, else the clip's duration over its display width
    // (0 for a width below 0.0001).
    double rulerUnit(const TimelineClipData* clip) const;
    // The clip's request: pictures by kind (video 3, audio 2, overlay 1, others 0) or, for
    // realTimeMs > 0, the one picture at floor(realTimeMs) (type 4).
    TaskDecArg createTask(const TimelineClipData* clip, double realTimeMs) const;

    // Requests the clip's pictures: nothing for a clip that is not a media clip, with the setting
    // off, while the block is not visible or while its display width is below 0.0001; a clip too
    // narrow to draw its body gives back what it holds. Otherwise the strip is emptied and refilled
    // with the pictures the manager already has; the rest arrive later.
    void addTask(TimelineClipData* clip, double realTimeMs) override;
    // Cancels the clip's decoding; nothing for the clip runs after this returns.
    void removeTask(TimelineClipData* clip) override;
    // Revokes a clip's token and cancels its last request while its tasks still exist; with the
    // block gone everything of it is dropped by the block's address (it is never read).
    static void retire(const std::shared_ptr<ClipThumbToken>& token, bool blockAlive);

    // A result on a worker thread (the request's callback): status 0 empties the strip, 1 and 3
    // add a picture (3 replaces one slot's picture), 2 sets the waveform; the rest is ignored.
    static void screenshotFinishCallback(const std::shared_ptr<ClipThumbToken>& token, const void* record,
                                         int32_t status);

    // The clip's current token (null before its first request); its requests' user data.
    static std::shared_ptr<ClipThumbToken> tokenOf(const TimelineClipData* clip);
    // The tokens handed out so far (for tests and diagnostics).
    size_t tokenCount() const;

private:
    static void OnResult(void* userdata, const void* record, int32_t status);
    std::shared_ptr<ClipThumbToken> tokenFor(TimelineClipData* clip);
    // Cancels the decoding still asked for a clip that left the view or draws no strip (its token
    // stays valid).
    void dropOutOfView(TimelineAVClip* clip);
    // The clip is wide enough for its view to draw its strip.
    bool DrawsStrip(const TimelineClipData* clip) const;

    QPointer<QObject> timeline_;  // the TimelineWrapper
    QPointer<QObject> ruler_;     // the LTimelineRulerView
    LTimelineRulerView* rulerView_ = nullptr;  // valid while ruler_ is set
    AppConfWrapper* settings_ = nullptr;
    // Tokens live as long as the manager may still call with them.
    mutable std::mutex tokensLock_;
    std::vector<std::shared_ptr<ClipThumbToken>> tokens_;
    std::unique_ptr<CDecTaskManager> taskManager_;
};

// What a request's callback needs of its clip, shared by the GUI thread and the manager's workers:
// the clip held weakly, a revoked flag, and the values the worker needs to copy a result.
struct ClipThumbToken : std::enable_shared_from_this<ClipThumbToken> {
    std::weak_ptr<TimelineClipData> clip;   // read on the GUI thread only
    QPointer<TimelineScreenShot> owner;     // GUI thread only
    std::optional<TaskDecArg> lastRequest;  // the last picture request (GUI thread only)
    std::atomic<bool> revoked{false};
    std::atomic<double> msPerPoint{0.0};    // the clip's duration over its display width
    std::atomic<double> waveHeight{34.0};   // the height its waveform is drawn for
};

class TimelineMotionScreenShot;

// Receives the motion editor's thumbnails on the GUI thread.
class ScreenshotUpdateDelegate {
public:
    virtual ~ScreenshotUpdateDelegate() = default;
    virtual void timelineScreenShotUpdateScreenshot(TimelineMotionScreenShot* shot,
                                                    const std::vector<ClipScreenShot>& screenshots) = 0;
    virtual void timelineScreenShotUpdateAudioWave(TimelineMotionScreenShot* shot, const ClipScreenShot& wave) = 0;
};

// The motion editor's strip of one clip, with a task manager of its own. Made with `create`; the
// delegate is not owned and must outlive the object (the strip view owns it).
class TimelineMotionScreenShot : public std::enable_shared_from_this<TimelineMotionScreenShot> {
public:
    static std::shared_ptr<TimelineMotionScreenShot> create(std::shared_ptr<TimelineAVClip> clip,
                                                            ScreenshotUpdateDelegate* delegate,
                                                            ClipThumbSamplerFactory samplers = {});
    ~TimelineMotionScreenShot();
    TimelineMotionScreenShot(const TimelineMotionScreenShot&) = delete;
    TimelineMotionScreenShot& operator=(const TimelineMotionScreenShot&) = delete;

    ScreenshotUpdateDelegate* delegate() const { return delegate_; }
    const std::shared_ptr<TimelineAVClip>& clipData() const { return clipData_; }
    const std::optional<ClipScreenShot>& audioWave() const { return audioWave_; }
    const std::vector<ClipScreenShot>& videoScreenshot() const { return videoScreenshot_; }
    std::vector<ClipScreenShot> screenshots() const { return videoScreenshot_; }
    // The request last started (before the first: zero with useSpeedAttr on and cpuThread 4).
    const TaskDecArg& taskDecArg() const { return taskDecArg_; }
    CDecTaskManager* taskManager() const { return taskManager_.get(); }

    // The request for the clip over a visible and a clip range (ms) at a display size (points).
    TaskDecArg createTask(const TimelineAVClip* clip, TLWRange visible, TLWRange clipRange, QSizeF size) const;
    // Starts a request: the strip empties, the pictures already decoded are appended and the
    // delegate hears of them at once; the rest arrive on the GUI thread.
    void startTask(TLWRange visible, TLWRange clipRange, QSizeF size);
    // Cancels the request last started.
    void removeTask();
    void cleanCacheImage() { videoScreenshot_.clear(); }

private:
    TimelineMotionScreenShot(std::shared_ptr<TimelineAVClip> clip, ScreenshotUpdateDelegate* delegate);
    static void OnResult(void* userdata, const void* record, int32_t status);

    struct Token;
    TaskDecArg taskDecArg_;
    ScreenshotUpdateDelegate* delegate_ = nullptr;
    std::optional<ClipScreenShot> audioWave_;
    std::shared_ptr<TimelineAVClip> clipData_;
    std::vector<ClipScreenShot> videoScreenshot_;
    std::shared_ptr<Token> token_;  // outlives the manager, which is stopped first
    std::unique_ptr<CDecTaskManager> taskManager_;
};
