// The thumbnail tasks: requests of the timeline's media clips and of the motion editor's clip to
// the engine's thumbnail task manager, and their results brought back to the GUI thread.
#include "timeline/ClipThumbnailTasks.h"

#include <QDir>

#include <cmath>
#include <typeinfo>

#include "app/CDecTaskManager.h"
#include "app/TimelineThumbSampler.h"
#include "attr/ISpeedAttribute.h"
#include "attr/MediaAttribute.h"
#include "bridge/AppConfWrapper.h"
#include "bridge/TimelineWrapper.h"
#include "bridge/VideoEditorAppWrapper.h"
#include "model/BlockResource.h"
#include "player/IPlayer.h"
#include "timeline/ClipViewGeometry.h"
#include "timeline/LTimelineRulerCell.h"
#include "timeline/LTimelineRulerView.h"
#include "timeline/TimelineTrackWrapper.h"
#include "util/MainThread.h"

namespace {

// Widths below this count as not laid out. The bound guards the divisions by width in
// ClipMsPerPoint and in the motion editor's createTask, and makes addTask return before it asks
// for anything.
constexpr double kNoWidth = 0.0001;

// The folder the waveform tasks keep their files in: the application's temporary folder.
std::string TempFolderOf(TimelineWrapper* timeline) {
    // Without a timeline, without an application behind it, or with an empty folder there, the
    // system's temporary folder is used, so a request does not go out with a blank path for these
    // reasons.
    VideoEditorAppWrapper* app = timeline != nullptr ? timeline->app() : nullptr;
    if (app != nullptr && !app->tempDirectory().isEmpty()) {
        return app->tempDirectory().toStdString();
    }
    return QDir::tempPath().toStdString();
}

// A dead block, or a missing link on the way from the block over its media attribute to the speed
// attribute, ends as null, and the clip then counts as playing forwards.
bool PlaysBackwards(const TimelineClipData* clip) {
    auto* block = clip->blockAlive() ? dynamic_cast<BlockResource*>(clip->c_resourceHandle()) : nullptr;
    auto* media = block != nullptr ? dynamic_cast<MediaAttribute*>(block->GetAttribute()) : nullptr;
    auto* speed = media != nullptr ? dynamic_cast<ISpeedAttribute*>(media->getSpeedAttribute()) : nullptr;
    return speed != nullptr && speed->isReversePlay();
}

// The duration (ms) a picture of `width` pixels covers, truncated; 0 when it cannot be told.
int64_t PictureDuration(int32_t width, double msPerPoint) {
    // The check comes before the cast because casting a double outside the int64 range is
    // undefined; 9.0e18 lies just below that type's maximum, and NaN or infinity fails too.
    // Example: 80 pixels at 12.5 ms per point give 1000 ms, and 33 pixels at 0.7 give 23.1, so 23.
    const double value = static_cast<double>(width) * msPerPoint;
    return std::isfinite(value) && std::fabs(value) < 9.0e18 ? static_cast<int64_t>(value) : 0;
}

// Ms per point of a clip's own display: duration over width, 0 for no width.
double ClipMsPerPoint(const TimelineClipData* clip) {
    const double width = clip->displayFrame().width();
    // The comparison is negated so that a NaN width is turned away as well as a tiny one. A clip
    // of 5000 ms shown 200 points wide gives 25 ms per point.
    if (!(width >= kNoWidth)) {
        return 0.0;
    }
    const double value = clip->duration() / width;
    return std::isfinite(value) ? value : 0.0;
}

// The clip's view draws its body (and so its strip) at its width as laid out or at the ruler's scale
// (the layout may not have caught up with a change of the clip's length yet).
bool DrawsStripAt(double laidOut, double atScale) {
    return clipgeo::DrawsBody(laidOut) || clipgeo::DrawsBody(atScale);
}

// The exact class decides: typeid does not match a class derived from one of these three, so a new
// clip kind gets 0 until it is named here.
int32_t TaskTypeOf(const TimelineClipData* clip) {
    const std::type_info& kind = typeid(*clip);
    if (kind == typeid(TimelineVideoClip)) {
        return TaskDecArg::TASK_BOTH;
    }
    if (kind == typeid(TimelineAudioClip)) {
        return TaskDecArg::TASK_WAVE;
    }
    if (kind == typeid(TimelineVideoOverlayClip)) {
        return TaskDecArg::TASK_VIDEO;
    }
    return 0;  // pictures and everything else: nothing to decode
}

}  // namespace

// ---- TimelineScreenShot ----

TimelineScreenShot* TimelineScreenShot::existing(TimelineWrapper* timeline) {
    return timeline != nullptr ? timeline->findChild<TimelineScreenShot*>(QString(), Qt::FindDirectChildrenOnly)
                               : nullptr;
}

// The constructor makes the timeline the QObject parent, so the timeline owns the object and
// existing() finds it again among the direct children. One made by the first call serves the later
// ones, and callers must not delete it.
TimelineScreenShot* TimelineScreenShot::of(TimelineWrapper* timeline) {
    if (timeline == nullptr) {
        return nullptr;
    }
    if (TimelineScreenShot* tasks = existing(timeline)) {
        return tasks;
    }
    return new TimelineScreenShot(timeline);
}

TimelineScreenShot::TimelineScreenShot(TimelineWrapper* timeline, ClipThumbSamplerFactory samplers)
    : QObject(timeline), timeline_(timeline) {
    if (!samplers) {
        samplers = TimelineThumbSampler::Factory();
    }
    taskManager_ = std::make_unique<CDecTaskManager>(std::move(samplers));
}

TimelineWrapper* TimelineScreenShot::timeline() const {
    return static_cast<TimelineWrapper*>(timeline_.data());
}

void TimelineScreenShot::setRuler(LTimelineRulerView* ruler) {
    // Both members have to be set together: rulerUnit tests ruler_ for null but then works with
    // rulerView_.
    ruler_ = ruler;
    rulerView_ = ruler;
}

TimelineScreenShot::~TimelineScreenShot() {
    // The workers are joined here; afterwards no callback can use a token.
    taskManager_.reset();
    std::lock_guard<std::mutex> guard(tokensLock_);
    // Tokens can outlive this object, since clips and deliveries still queued for the GUI thread
    // share them. Revoking makes those deliveries do nothing, and makes tokenFor of another task
    // object replace the token a clip still holds.
    for (const auto& token : tokens_) {
        token->revoked = true;
    }
    tokens_.clear();
}

// Null for a clip that is not a TimelineAVClip, and for one that has not asked for a task yet, as
// tokenFor creates the token at the first request.
std::shared_ptr<ClipThumbToken> TimelineScreenShot::tokenOf(const TimelineClipData* clip) {
    auto* media = dynamic_cast<const TimelineAVClip*>(clip);
    return media != nullptr ? media->thumbToken_ : nullptr;
}

size_t TimelineScreenShot::tokenCount() const {
    std::lock_guard<std::mutex> guard(tokensLock_);
    return tokens_.size();
}

bool TimelineScreenShot::snapShotEnabled() const {
    // A settings_ that is set wins over the application's settings, which are looked up on each
    // call and not stored here.
    AppConfWrapper* settings = settings_;
    if (settings == nullptr && timeline() != nullptr && timeline()->app() != nullptr) {
        settings = timeline()->app()->appSetting();
    }
    if (settings == nullptr) {
        return true;  // the setting's default
    }
    return settings->getConfigureValue(QString::fromLatin1(kSnapShotSettingKey), AppConfWrapper::kBool).toBool();
}

double TimelineScreenShot::rulerUnit(const TimelineClipData* clip) const {
    LTimelineRulerView* ruler = ruler_ != nullptr ? rulerView_ : nullptr;
    if (ruler != nullptr && ruler->rulerCell() != nullptr) {
        // The factor times the frame rate gives points per second, and 1000 over that gives ms per
        // point: a factor of 2 at 25 frames gives 50 points, so 20 ms each. A factor or rate of
        // zero gives infinity, which the check below rejects, and the clip's own duration over
        // width is used instead.
        const double points = ruler->unitConversionFactor() * static_cast<double>(ruler->rulerCell()->framerate());
        const double unit = 1000.0 / points;
        if (std::isfinite(unit) && unit > 0.0) {
            return unit;
        }
    }
    return ClipMsPerPoint(clip);
}

TaskDecArg TimelineScreenShot::createTask(const TimelineClipData* clip, double realTimeMs) const {
    TaskDecArg request;
    request.userdata = nullptr;  // addTask hands the clip's token
    request.blockRes = clip->blockAlive() ? clip->c_resourceHandle() : nullptr;
    request.callbackFun = &TimelineScreenShot::OnResult;
    request.tempFilePath = TempFolderOf(timeline());
    if (request.blockRes != nullptr) {
        const auto [visibleStart, visibleEnd] = request.blockRes->GetVisibleRange();
        request.visibelStartTime = visibleStart;
        request.visibelEndTime = visibleEnd;
        request.blockStartTime = request.blockRes->GetStart();
        request.blockEndTime = request.blockRes->GetEnd();
    } else {
        // Negative times are the same mark for "no visible range" that addTask tests for.
        request.visibelStartTime = -1.0;
        request.visibelEndTime = -1.0;
    }
    request.blockH = clip->displayFrame().height();
    request.blockW = clip->displayFrame().width();
    request.useSpeedAttr = true;
    request.onePixtime = rulerUnit(clip);
    request.videoIsRevplay = PlaysBackwards(clip);
    // The kind of task follows from the argument before rounding: 0.4 ms is floored to a realTime
    // of 0 and still goes out as TASK_REALTIME.
    if (realTimeMs > 0.0) {
        request.realTime = static_cast<int64_t>(std::floor(realTimeMs));
        request.taskType = TaskDecArg::TASK_REALTIME;
    } else {
        request.realTime = 0;
        request.taskType = TaskTypeOf(clip);
    }
    request.cpuThread = 0;
    return request;
}

bool TimelineScreenShot::DrawsStrip(const TimelineClipData* clip) const {
    const double unit = rulerUnit(clip);
    // The width the clip would have at the ruler's scale: 10000 ms at 20 ms per point is 500
    // points. No usable scale, or a result that is not finite, counts as 0, and the laid-out width
    // alone then decides.
    const double atScale = unit > 0.0 ? clip->duration() / unit : 0.0;
    return DrawsStripAt(clip->displayFrame().width(), std::isfinite(atScale) ? atScale : 0.0);
}

std::shared_ptr<ClipThumbToken> TimelineScreenShot::tokenFor(TimelineClipData* clip) {
    // The cast is unchecked, so callers must pass a TimelineAVClip; addTask has tested that before
    // it gets here.
    auto* media = static_cast<TimelineAVClip*>(clip);
    std::shared_ptr<ClipThumbToken>& held = media->thumbToken_;
    // A token is reused while it is unrevoked and belongs to this object. After removeTask the
    // clip still holds its revoked token, and the next request replaces it here.
    if (held != nullptr && !held->revoked && held->owner == this) {
        return held;
    }
    auto token = std::make_shared<ClipThumbToken>();
    token->clip = clip->weak_from_this();
    token->owner = this;
    {
        std::lock_guard<std::mutex> guard(tokensLock_);
        // The request carries the token as a bare pointer. This list keeps a reference until the
        // destructor has joined the workers, so the pointer stays valid even after the clip has
        // dropped or replaced its token.
        tokens_.push_back(token);
    }
    held = token;
    return token;
}

void TimelineScreenShot::addTask(TimelineClipData* clip, double realTimeMs) {
    auto* media = dynamic_cast<TimelineAVClip*>(clip);
    // The block must be known to be alive before its visible range is read below, so this check
    // has to stay first.
    if (media == nullptr || media->cleared() || !media->blockAlive() || !snapShotEnabled()) {
        return;
    }
    const auto [visibleStart, visibleEnd] = media->c_resourceHandle()->GetVisibleRange();
    if (visibleStart < 0.0 || visibleEnd < 0.0) {
        // Scrolled out of view: the strip stays as it is, and the pictures and waveform still to
        // decode for it are dropped, so that the clips on screen do not wait behind them.
        dropOutOfView(media);
        return;
    }
    if (!(media->displayFrame().width() >= kNoWidth)) {
        return;  // not laid out: no sizes to ask with
    }
    if (!DrawsStrip(media)) {
        // A clip this narrow is drawn as a mark, without pictures or waveform: nothing is decoded
        // for it and it holds none (a row zoomed fully out would give each of its clips a picture).
        dropOutOfView(media);
        media->releaseStrip();
        return;
    }
    const bool realTime = realTimeMs > 0.0;
    if (!realTime) {
        media->cleanScreenshotCache();  // a seek's single picture replaces one slot instead
    }
    TaskDecArg request = createTask(media, realTimeMs);
    std::shared_ptr<ClipThumbToken> token = tokenFor(media);
    // These two values are set before AddTask because the result callback reads them from the
    // token, possibly on a worker while AddTask is still running. A later request for the same
    // clip changes them for results still to come.
    token->msPerPoint = ClipMsPerPoint(media);
    const bool audio = typeid(*media) == typeid(TimelineAudioClip);
    TimelineTrackWrapper* track = media->trackWrapper();
    token->waveHeight = audio && track != nullptr ? track->height() - kAudioWaveInset : kWaveHeight;
    request.userdata = token.get();
    if (!realTime) {
        // The last full request is kept because cancelling needs a request to hand to RemoveTask.
        // A seek does not overwrite it; if there is none yet, the seek's request is stored as the
        // clip's ordinary task type with a realTime of 0.
        token->lastRequest = request;
    } else if (!token->lastRequest) {
        TaskDecArg cancel = request;
        cancel.taskType = TaskTypeOf(media);
        cancel.realTime = 0;
        token->lastRequest = cancel;
    }
    // AddTask answers with the pictures it has ready, and they are added here directly on the
    // calling thread. Pictures decoded later arrive through OnResult.
    const DecodedFrameList ready = taskManager_->AddTask(request);
    if (ready.empty()) {
        return;
    }
    std::vector<ClipScreenShot> shots;
    shots.reserve(ready.size());
    for (const auto& frame : ready) {
        if (frame != nullptr) {
            shots.push_back(ClipScreenShot::fromImageData(*frame, PictureDuration(frame->width, token->msPerPoint)));
        }
    }
    if (auto* video = dynamic_cast<TimelineVideoClip*>(media); video != nullptr && !shots.empty()) {
        video->addScreenshot(shots, realTimeMs > 0.0001);
    }
}

void TimelineScreenShot::dropOutOfView(TimelineAVClip* clip) {
    const std::shared_ptr<ClipThumbToken>& token = clip->thumbToken_;
    if (token == nullptr || token->revoked || token->owner != this || !token->lastRequest) {
        return;
    }
    // The token stays: what was decoded before still reaches the strip, and the clip asks anew
    // when it comes back into view.
    const TaskDecArg request = *token->lastRequest;
    // The request was copied first because this reset destroys the stored one. With it empty,
    // another call for a clip still out of view returns early, and retire has nothing left to
    // cancel.
    token->lastRequest.reset();
    taskManager_->RemoveTask(request);
}

void TimelineScreenShot::removeTask(TimelineClipData* clip) {
    auto* media = dynamic_cast<TimelineAVClip*>(clip);
    if (media != nullptr && media->thumbToken_ != nullptr) {
        retire(media->thumbToken_, media->blockAlive());
    }
}

void TimelineScreenShot::retire(const std::shared_ptr<ClipThumbToken>& token, bool blockAlive) {
    // The exchange sets the flag and tells its former value in one step, so the cancelling below
    // runs at most once per token. The flag is set even when there is nothing to cancel, which
    // also stops deliveries already queued.
    if (token == nullptr || token->revoked.exchange(true)) {
        return;
    }
    TimelineScreenShot* owner = token->owner.data();
    // The task object may be gone, or be in its destructor with the manager already reset; the
    // workers are then finished and nothing needs to be cancelled.
    if (owner == nullptr || owner->taskManager_ == nullptr || !token->lastRequest) {
        return;
    }
    const TaskDecArg& request = *token->lastRequest;
    if (!blockAlive) {
        // The block may be freed: everything of it is dropped by its address alone.
        owner->taskManager_->ForgetBlock(request.blockRes);
        return;
    }
    owner->taskManager_->RemoveTask(request);
}

void TimelineScreenShot::OnResult(void* userdata, const void* record, int32_t status) {
    auto* token = static_cast<ClipThumbToken*>(userdata);
    if (token == nullptr || record == nullptr || token->revoked) {
        return;
    }
    // The bare pointer becomes a shared one here, so that a delivery waiting for the GUI thread
    // keeps its token alive even if this object and the clip go first.
    screenshotFinishCallback(token->shared_from_this(), record, status);
}

namespace {

// Runs `task` with the token's clip on the GUI thread, unless the token was revoked or the clip
// is gone or stopped by then.
void DeliverToClip(std::shared_ptr<ClipThumbToken> token, std::function<void(TimelineAVClip*)> task) {
    DispatchAsyncToMain([token = std::move(token), task = std::move(task)] {
        if (token->revoked) {
            return;
        }
        // The flag is tested again above because the token may be revoked between posting and
        // running. The lock then keeps the clip alive until the task returns.
        std::shared_ptr<TimelineClipData> clip = token->clip.lock();
        if (clip == nullptr || clip->cleared()) {
            return;
        }
        task(static_cast<TimelineAVClip*>(clip.get()));
    });
}

}  // namespace

void TimelineScreenShot::screenshotFinishCallback(const std::shared_ptr<ClipThumbToken>& token, const void* record,
                                                  int32_t status) {
    if (token == nullptr || record == nullptr || token->revoked) {
        return;
    }
    // The status fixes the type behind `record`, which is cast unchecked: 1 and 3 are a
    // DecodedFrame (3 the single picture of a seek), 2 is an AudioWaveData, and 0 clears the strip
    // without reading the record.
    switch (status) {
    case 0:
        DeliverToClip(token, [](TimelineAVClip* clip) { clip->cleanScreenshotCache(); });
        return;
    case 1:
    case 3: {
        const auto& frame = *static_cast<const DecodedFrame*>(record);
        // The picture is built during the callback and the posted task captures the finished shot,
        // not the record. A frame 80 pixels wide at 12.5 ms per point covers 1000 ms.
        ClipScreenShot shot = ClipScreenShot::fromImageData(frame, PictureDuration(frame.width, token->msPerPoint));
        const bool realtime = status == 3;
        DeliverToClip(token, [shot = std::move(shot), realtime](TimelineAVClip* clip) {
            if (auto* video = dynamic_cast<TimelineVideoClip*>(clip)) {
                video->addScreenshot({shot}, realtime);
            }
        });
        return;
    }
    case 2: {
        ClipScreenShot wave =
            ClipScreenShot::fromWaveData(*static_cast<const AudioWaveData*>(record), token->waveHeight.load());
        DeliverToClip(token, [wave = std::move(wave)](TimelineAVClip* clip) { clip->setWaveForm(wave); });
        return;
    }
    default:
        return;
    }
}

// ---- TimelineMotionScreenShot ----

struct TimelineMotionScreenShot::Token : std::enable_shared_from_this<Token> {
    // Weak, because the object owns its token and a strong pointer back would keep both alive for
    // good. If a worker locked it and held the last reference, the destructor would run on that
    // worker and wait for its own thread to end.
    std::weak_ptr<TimelineMotionScreenShot> shot;  // locked on the GUI thread only
};

TimelineMotionScreenShot::TimelineMotionScreenShot(std::shared_ptr<TimelineAVClip> clip, ScreenshotUpdateDelegate* delegate)
    : delegate_(delegate), clipData_(std::move(clip)) {}

std::shared_ptr<TimelineMotionScreenShot> TimelineMotionScreenShot::create(std::shared_ptr<TimelineAVClip> clip,
                                                                           ScreenshotUpdateDelegate* delegate,
                                                                           ClipThumbSamplerFactory samplers) {
    std::shared_ptr<TimelineMotionScreenShot> shot(new TimelineMotionScreenShot(std::move(clip), delegate));
    shot->token_ = std::make_shared<Token>();
    // A weak pointer to the object can be taken only once a shared one owns it, so the token is
    // filled here and not in the constructor.
    shot->token_->shot = shot;
    if (!samplers) {
        samplers = TimelineThumbSampler::Factory();
    }
    shot->taskManager_ = std::make_unique<CDecTaskManager>(std::move(samplers));
    return shot;
}

TimelineMotionScreenShot::~TimelineMotionScreenShot() {
    taskManager_.reset();  // joins the workers while the token still exists
    cleanCacheImage();
}

TaskDecArg TimelineMotionScreenShot::createTask(const TimelineAVClip* clip, TLWRange visible, TLWRange clipRange,
                                                QSizeF size) const {
    TaskDecArg request;
    request.userdata = token_.get();
    request.callbackFun = &TimelineMotionScreenShot::OnResult;
    if (clip == nullptr) {
        request.taskType = 0;
        return request;
    }
    request.blockRes = clip->blockAlive() ? clip->c_resourceHandle() : nullptr;
    request.tempFilePath = TempFolderOf(clip->timeline());
    request.visibelStartTime = visible.location;
    request.visibelEndTime = visible.location + visible.length;
    request.blockH = size.height();
    request.blockW = size.width();
    request.blockStartTime = clipRange.location;
    request.blockEndTime = clipRange.location + clipRange.length;
    request.videoIsRevplay = false;
    request.useSpeedAttr = false;
    // Worked out from the range and size passed in, not from the ruler: 6000 ms over 300 points is
    // 20 ms per point.
    request.onePixtime = size.width() >= kNoWidth ? clipRange.length / size.width() : 0.0;
    if (request.blockRes != nullptr && PlaysBackwards(clip)) {
        request.videoIsRevplay = true;
        // Played backwards, the clip's first moment shows the end of its stretch of the file, so
        // that file time, turned from seconds into ms, is the end and the start lies one length
        // before it. Example: 12.0 s and a length of 4000 ms give 8000 to 12000.
        request.blockEndTime = TimelineTimeToFileTime(request.blockRes, 0.0) * 1000.0;
        request.blockStartTime = request.blockEndTime - clipRange.length;
    }
    const std::type_info& kind = typeid(*clip);
    // Unlike TaskTypeOf, an audio clip gets 0 here.
    request.taskType = kind == typeid(TimelineVideoClip) ? TaskDecArg::TASK_BOTH
                       : kind == typeid(TimelineVideoOverlayClip) ? TaskDecArg::TASK_VIDEO
                                                                   : 0;
    request.realTime = 0;
    request.cpuThread = 0;
    return request;
}

void TimelineMotionScreenShot::startTask(TLWRange visible, TLWRange clipRange, QSizeF size) {
    // Kept as a member so that removeTask can hand back the same request.
    taskDecArg_ = createTask(clipData_.get(), visible, clipRange, size);
    // The old pictures have to go before the new ones are appended below, or the delegate would be
    // given both sets in one list.
    cleanCacheImage();
    const DecodedFrameList ready = taskManager_->AddTask(taskDecArg_);
    if (ready.empty()) {
        return;
    }
    const double msPerPoint = clipData_ != nullptr ? ClipMsPerPoint(clipData_.get()) : 0.0;
    for (const auto& frame : ready) {
        if (frame != nullptr) {
            videoScreenshot_.push_back(ClipScreenShot::fromImageData(*frame, PictureDuration(frame->width, msPerPoint)));
        }
    }
    if (delegate_ != nullptr) {
        delegate_->timelineScreenShotUpdateScreenshot(this, videoScreenshot_);
    }
}

void TimelineMotionScreenShot::removeTask() {
    // The stored request holds a bare block pointer, so it is handed on only while the clip says
    // its block is alive.
    if (taskDecArg_.blockRes != nullptr && clipData_ != nullptr && clipData_->blockAlive()) {
        taskManager_->RemoveTask(taskDecArg_);
    }
}

void TimelineMotionScreenShot::OnResult(void* userdata, const void* record, int32_t status) {
    auto* token = static_cast<Token*>(userdata);
    if (token == nullptr || record == nullptr) {
        return;
    }
    // The shared token travels with the posted task, so it outlives the object if that goes while
    // a result waits; the lock then fails and the result is dropped.
    std::shared_ptr<Token> held = token->shared_from_this();
    const auto deliver = [held](std::function<void(TimelineMotionScreenShot*)> task) {
        DispatchAsyncToMain([held, task = std::move(task)] {
            if (std::shared_ptr<TimelineMotionScreenShot> shot = held->shot.lock()) {
                task(shot.get());
            }
        });
    };
    switch (status) {
    case 0:
        deliver([](TimelineMotionScreenShot* shot) { shot->cleanCacheImage(); });
        return;
    case 2: {
        // There is no track row to measure here, so the fixed wave height is used, where an audio
        // clip in the timeline follows its row.
        ClipScreenShot wave = ClipScreenShot::fromWaveData(*static_cast<const AudioWaveData*>(record),
                                                           TimelineScreenShot::kWaveHeight);
        deliver([wave = std::move(wave)](TimelineMotionScreenShot* shot) {
            shot->audioWave_ = wave;
            if (shot->delegate_ != nullptr) {
                shot->delegate_->timelineScreenShotUpdateAudioWave(shot, wave);
            }
        });
        return;
    }
    case 1:
    case 3: {
        ClipScreenShot picture = ClipScreenShot::fromImageData(*static_cast<const DecodedFrame*>(record), 0);
        deliver([picture = std::move(picture)](TimelineMotionScreenShot* shot) {
            // The list grows by one picture per result until status 0 or a new startTask empties
            // it, and the delegate is given the whole list, not just the new picture.
            shot->videoScreenshot_.push_back(picture);
            if (shot->delegate_ != nullptr) {
                shot->delegate_->timelineScreenShotUpdateScreenshot(shot, shot->videoScreenshot_);
            }
        });
        return;
    }
    default:
        return;
    }
}
