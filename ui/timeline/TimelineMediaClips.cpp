// The media kinds of clip data: audio state, splitting, markers, the strip and the waveform.
#include "timeline/TimelineMediaClips.h"

#include <QTimer>

#include <algorithm>
#include <cmath>
#include <numeric>

#include "app/ThumbTaskTypes.h"
#include "attr/IVideoAttribute.h"
#include "attr/MediaAttribute.h"
#include "attr/audioproperty/IAudioAttribute.h"
#include "base/CLog.h"
#include "bridge/TimelineWrapper.h"
#include "model/BlockResource.h"
#include "model/GraphicItemEventType.h"
#include "model/MainTimeline.h"
#include "model/TMBookmark.h"
#include "timeline/ClipStripKeeper.h"
#include "timeline/ClipThumbnailTasks.h"
#include "timeline/TimelineBookmarkWrapper.h"
#include "timeline/TimelineClipKinds.h"
#include "timeline/TimelineTrackWrapper.h"
#include "util/MainThread.h"
#include "util/NotificationCenter.h"

namespace {

// Connects media clips to their model block: edits such as splits and markers go to the model, and
// the clips then follow the events the block fires. Static handlers find the clip through the
// watcher user pointer, and the changes they cause are applied on the GUI thread. A visibility or
// timing change leads to a thumbnail request, which goes to a registered queue or else to the
// timeline's own tasks. Delivered pictures and waveforms are stored in the clip, noted with
// ClipStripKeeper and announced to the track agent. Watchers go in at initialisation, before the
// markers are read, and clearWatcher takes them out again and cancels thumbnail work.
std::atomic<TimelineThumbnailQueue*> g_thumbnailQueue{nullptr};

constexpr int kDetachAudioButton = 16;
constexpr int kResetAudioButton = 17;
constexpr uint64_t kButtonDisabledBit = 0x1;
// A width below this counts as no layout yet, so a rounding remainder is treated like zero.
constexpr double kTimelineMediaClipsNoWidth = 0.0001;
constexpr int kWidthRetryMs = 500;

// The block handle is touched only after blockAlive() says it may be. A block of another class, or
// one whose attribute is not a media attribute, gives null through the dynamic casts, so callers
// need just one null check.
MediaAttribute* MediaAttributeOf(const TimelineClipData* clip) {
    if (!clip->blockAlive()) {
        return nullptr;
    }
    auto* block = dynamic_cast<BlockResource*>(clip->c_resourceHandle());
    return block != nullptr ? dynamic_cast<MediaAttribute*>(block->GetAttribute()) : nullptr;
}

IAudioAttribute* AudioAttributeOf(const TimelineClipData* clip) {
    MediaAttribute* media = MediaAttributeOf(clip);
    return media != nullptr ? dynamic_cast<IAudioAttribute*>(media->getAudioAttribute()) : nullptr;
}

IVideoAttribute* VideoAttributeOf(const TimelineClipData* clip) {
    MediaAttribute* media = MediaAttributeOf(clip);
    return media != nullptr ? dynamic_cast<IVideoAttribute*>(media->getVideoAttribute()) : nullptr;
}

// Posts at once on the GUI thread; from another thread the post is queued to it (the default
// centre delivers on the posting thread and is the GUI thread's).
void PostFromAnyThread(const char* name, QObject* sender, const QVariantMap& info = {}) {
    if (IsGuiThread()) {
        NotificationCenter::defaultCenter().post(QString::fromLatin1(name), sender, info);
    } else {
        PostNotificationOnMainThread(QString::fromLatin1(name), sender, info);
    }
}

}  // namespace

// ---- ClipScreenShot ----

ClipScreenShot ClipScreenShot::fromImageData(const DecodedFrame& record, int64_t durationMs) {
    // The time fields are filled in before the picture is checked, so a record that fails still
    // yields a slot with its time and span but a null image.
    ClipScreenShot shot;
    shot.time = static_cast<double>(record.position);
    shot.fileTime = record.mediaTime;
    shot.duration = static_cast<double>(durationMs);
    const int64_t width = record.width;
    const int64_t height = record.height;
    const int64_t line = record.bytesPerRow;
    if (width < 1 || height < 1 || line < 3 * width) {
        return shot;  // no picture of these sizes
    }
    // The last row need not be padded to the full line size. For 100 x 2 pixels with 304 bytes per
    // line, 304 * 1 + 300 = 604 bytes are enough. The 64-bit arithmetic keeps large sizes from
    // overflowing.
    const int64_t needed = line * (height - 1) + 3 * width;
    if (static_cast<int64_t>(record.pixels.size()) < needed) {
        return shot;
    }
    // This QImage constructor merely refers to the record's bytes; copy() gives the shot its own
    // pixels, so it stays valid after the record is gone.
    shot.videoImage = QImage(record.pixels.data(), static_cast<int>(width), static_cast<int>(height),
                             static_cast<qsizetype>(line), QImage::Format_RGB888)
                          .copy();
    return shot;
}

ClipScreenShot ClipScreenShot::fromWaveData(const AudioWaveData& record, double displayHeight) {
    ClipScreenShot shot;
    shot.time = record.start;
    shot.duration = record.end - record.start;
    const double middle = displayHeight / 2.0;
    QPainterPath path;
    path.moveTo(0.0, middle);
    // Samples come in pairs, one pair per column; an odd last sample is ignored.
    const size_t pairs = record.samples.size() / 2;
    for (size_t k = 0; k < pairs; ++k) {
        const double a = record.samples[2 * k];
        const double b = record.samples[2 * k + 1];
        const double x = static_cast<double>(k);
        if (a != 0.0 || b != 0.0) {
            // Levels are scaled by 128 around the middle line. With a display height of 40 the
            // middle is 20, so b = -64 gives y = 10 and a = 64 gives y = 30. moveTo starts a
            // separate bar, while a silent column draws a line from wherever the path last ended.
            path.moveTo(x, middle + b / 128.0 * middle);
            path.lineTo(x, middle + a / 128.0 * middle);
        } else {
            path.lineTo(x, middle);
        }
    }
    shot.waveBezierPath = path;
    return shot;
}

// ---- the process's queue ----

void SetTimelineThumbnailQueue(TimelineThumbnailQueue* queue) {
    // Ownership stays with the caller. Clips call this queue even from their destructor, so it has
    // to be replaced or set to null before it is destroyed.
    g_thumbnailQueue.store(queue);
}

TimelineThumbnailQueue* GetTimelineThumbnailQueue() {
    return g_thumbnailQueue.load();
}

// ---- TimelineAVClip: creation and events ----

TimelineAVClip::~TimelineAVClip() {
    // The keeper must drop its entry before the object goes. A clip that was cleared has already
    // cancelled its requests in clearWatcher, so the queue is asked only for one that was not; the
    // token is retired in both cases.
    ClipStripKeeper::shared().forget(this);
    if (!cleared()) {
        if (TimelineThumbnailQueue* queue = GetTimelineThumbnailQueue()) {
            queue->removeTask(this);
        }
    }
    if (thumbToken_ != nullptr) {
        TimelineScreenShot::retire(thumbToken_, blockAlive());
    }
}

void TimelineAVClip::initWithCPointer(BlockBase* block, TimelineTrackWrapper* track) {
    TimelineClipData::initWithCPointer(block, track);
    block->AddEventWatcher(&TimelineAVClip::OnTagEvent, GIET_CHILD_ADD, watcherUser());
    block->AddEventWatcher(&TimelineAVClip::OnTagEvent, GIET_CHILD_REMOVE, watcherUser());
    block->AddEventWatcher(&TimelineAVClip::OnTimingEvent, GIET_TIMETABLE_CHANGE, watcherUser());
    block->AddEventWatcher(&TimelineAVClip::OnTimingEvent, GIET_STREAM_CHANGE, watcherUser());
    // Reading the bookmarks after the watchers are in place means that one added in between is not
    // lost. It may then be both read here and reported by an event, which applyTagEvent recognises
    // by its index and ignores.
    parseTag();
}

void TimelineAVClip::OnTimingEvent(GraphicItem* item, void* data, int event, void* user) {
    std::shared_ptr<TimelineClipData> clip = clipOfUser(user);
    if (clip == nullptr || item == nullptr) {
        return;
    }
    EventState state;
    // The status is taken on the thread that fires the event, so the handler sees the state at
    // that moment even if it runs later.
    state.status = item->GetStatus();
    runOnMain(std::move(clip), [item, data, event, state](TimelineClipData* self) {
        TimelineWrapper* wrapper = self->timeline();
        // While the sub-editor is open, timing and stream events are dropped here, not kept for
        // later.
        if (wrapper != nullptr && wrapper->subEditorOpened()) {
            return;
        }
        self->itemStateChanged(item, data, event, state);
    });
}

// Visibility and timetable changes are handled completely here and do not reach the base class;
// other events go straight to it. A timetable change also empties the strip, because its slots
// were cut for the old timing, whereas a visibility change keeps the pictures and just asks again.
void TimelineAVClip::itemStateChanged(GraphicItem* item, void* data, int event, const EventState& state) {
    if (event != GIET_VISIBLE_CHANGE && event != GIET_TIMETABLE_CHANGE) {
        TimelineClipData::itemStateChanged(item, data, event, state);
        return;
    }
    FW_LOG(LOG_DEBUG, "%p %s", static_cast<void*>(this),
           event == GIET_VISIBLE_CHANGE ? "GraphicItemEventType::GIET_VISIBLE_CHANGE"
                                        : "GraphicItemEventType::GIET_TIMETABLE_CHANGE");
    if (event == GIET_TIMETABLE_CHANGE) {
        cleanScreenshotCache();
        postPropertyChanged(0);
    }
    ClipStripKeeper::shared().note(this);  // in view or out of it from now
    requestWhenLaidOut();
}

void TimelineAVClip::requestWhenLaidOut() {
    if (displayFrame().width() < kTimelineMediaClipsNoWidth) {
        // Not laid out yet: ask again once the row cell had a chance to give the clip its width.
        QTimer::singleShot(kWidthRetryMs, this, [this] {
            if (!cleared()) {
                requestThumbnails(-1.0);
            }
        });
        return;
    }
    requestThumbnails(-1.0);
}

TimelineThumbnailQueue* TimelineAVClip::thumbnailQueue() const {
    if (TimelineThumbnailQueue* queue = GetTimelineThumbnailQueue()) {
        return queue;
    }
    return TimelineScreenShot::of(timeline());
}

void TimelineAVClip::requestThumbnails(double realTimeMs) {
    if (TimelineThumbnailQueue* queue = thumbnailQueue()) {
        queue->addTask(this, realTimeMs);
    }
}

const std::vector<ClipScreenShot>& TimelineAVClip::screenshots() const {
    static const std::vector<ClipScreenShot> none;
    return none;
}

// The order matters: for a video clip cleanScreenshotCache notes the clip with the keeper again,
// so forget has to come last or the released clip would stay registered.
void TimelineAVClip::releaseStrip() {
    waveForm_.reset();
    cleanScreenshotCache();
    ClipStripKeeper::shared().forget(this);
}

void TimelineAVClip::clearWatcher() {
    // Read before the base call, which may change the answer. A second call therefore does no more
    // than the base part and does not cancel requests twice.
    const bool watching = !cleared();
    if (watching && blockAlive()) {
        c_resourceHandle()->RemoveEventWatchers(&TimelineAVClip::OnTagEvent, watcherUser());
        c_resourceHandle()->RemoveEventWatchers(&TimelineAVClip::OnTimingEvent, watcherUser());
    }
    TimelineClipData::clearWatcher();
    if (!watching) {
        return;
    }
    // Requests are cancelled through the first route available: the registered queue, the
    // timeline's existing tasks, or, when neither is there, the clip's own token.
    if (TimelineThumbnailQueue* queue = GetTimelineThumbnailQueue()) {
        queue->removeTask(this);
    } else if (TimelineScreenShot* tasks = TimelineScreenShot::existing(timeline())) {
        tasks->removeTask(this);
    } else if (thumbToken_ != nullptr) {
        TimelineScreenShot::retire(thumbToken_, blockAlive());
    }
}

void TimelineAVClip::dropTagWatchers(BlockBase* block) {
    if (block != nullptr) {
        // The null user stands for the watchers of all clips on the block, unlike clearWatcher,
        // which passes this clip's own user and leaves other clips' watchers in place.
        block->RemoveEventWatchers(&TimelineAVClip::OnTagEvent, nullptr);
        block->RemoveEventWatchers(&TimelineAVClip::OnTimingEvent, nullptr);
    }
}

// ---- audio ----

uint64_t TimelineAVClip::audioStatus() const {
    IAudioAttribute* audio = AudioAttributeOf(this);
    if (audio == nullptr) {
        return kAudioNone;
    }
    MediaAttribute* media = MediaAttributeOf(this);
    if (media != nullptr && !media->isAudioEnabled()) {
        return kAudioDetached;
    }
    return audio->isMute() ? kAudioMuted : kAudioOn;
}

bool TimelineAVClip::canMute() const {
    MediaAttribute* media = MediaAttributeOf(this);
    return media != nullptr && media->isAudioEnabled();
}

bool TimelineAVClip::mute() const {
    IAudioAttribute* audio = AudioAttributeOf(this);
    return audio != nullptr && audio->isMute();
}

void TimelineAVClip::setMute(bool value) {
    TimelineWrapper* wrapper = timeline();
    if (wrapper != nullptr) {
        // The will and did calls must enclose the change so that it is recorded as one undoable
        // step. Without a timeline the value is still set, just not recorded.
        wrapper->clipAttributeWillChange(this);
    }
    if (IAudioAttribute* audio = AudioAttributeOf(this)) {
        audio->setMute(value);
    }
    if (wrapper != nullptr) {
        wrapper->clipAttributeDidChange(this, true);
    }
    dataChanged();
    if (TimelineTrackAgent* cell = agent()) {
        cell->updateResThumb(this);
    }
}

double TimelineAVClip::volume() const {
    IAudioAttribute* audio = AudioAttributeOf(this);
    return audio != nullptr ? static_cast<double>(audio->getVolume()) : 1.0;
}

// ---- splitting ----

bool TimelineAVClip::canSplitAtPos(double timeMs) const {
    if (TimelineTrackWrapper* track = trackWrapper()) {
        for (const auto& clip : track->resClips()) {
            if (dynamic_cast<TimelineTransClip*>(clip.get()) != nullptr && clip->start() < timeMs && timeMs < clip->end()) {
                return false;
            }
        }
    }
    return start() < timeMs && timeMs < end();
}

// The model's Clip() takes no time, so its pointer is moved to the split time first and put back
// to the wrapper's play-head time afterwards. This clip is not passed either: what gets split
// follows from the selection, not from the object called.
void TimelineAVClip::splitSelectedAt(double timeMs) {
    MainTimeline* model = mainTimeline();
    TimelineWrapper* wrapper = timeline();
    if (model == nullptr || wrapper == nullptr) {
        return;
    }
    model->SetPointerPosition(timeMs);
    model->Clip();
    model->SetPointerPosition(wrapper->pointerCurrentTime());
}

void TimelineAVClip::splitAtPos(double timeMs) {
    splitSelectedAt(timeMs);
}

// ---- markers ----

void TimelineAVClip::holdTag(std::shared_ptr<TimelineBookmarkWrapper> tag) {
    // The bookmark must be read before the move on the next line empties the pointer. List and
    // index are filled together here, and applyTagEvent relies on the two agreeing.
    tagBookmarks_.insert(tag->c_tag());
    clipTags_.push_back(std::move(tag));
}

// Wrappers are made anew, so types set through setTagType are lost and pointers to earlier
// wrappers may no longer be valid. With a dead block both list and index end up empty.
void TimelineAVClip::parseTag() {
    clipTags_.clear();
    tagBookmarks_.clear();
    if (blockAlive()) {
        for (TMBookmark* bookmark : c_resourceHandle()->GetBookmarks(std::string())) {
            holdTag(TimelineBookmarkWrapper::tagWithCTag(bookmark, this));
        }
    }
}

void TimelineAVClip::cleanTags() {
    std::erase_if(clipTags_, [this](const auto& tag) {
        if (tag->type() == 0) {
            return false;
        }
        // The index entry goes along with the list entry. A later removal event for this bookmark
        // then finds nothing and stops early.
        tagBookmarks_.erase(tag->c_tag());
        return true;
    });
}

void TimelineAVClip::setTagType(int type, double timeMs) {
    for (const auto& tag : clipTags_) {
        // Both times count from the clip's start and are compared exactly, so pass a marker's own
        // time() unchanged, not a recomputed one.
        if (tag->time() == timeMs) {
            tag->setType(type);
            return;
        }
    }
}

bool TimelineAVClip::canAddTagAtTime(double timeMs, bool inTimeline) const {
    if (inTimeline) {
        TimelineWrapper* wrapper = timeline();
        return wrapper != nullptr && wrapper->canInsertTagAtTime(timeMs);
    }
    const double clipStart = start();
    for (const auto& tag : clipTags_) {
        // Marker times are relative to the clip while timeMs is timeline time, hence the added
        // start. With a clip at 1000 and a marker at 500, a new marker at 1539 is refused (39 ms
        // away) and one at 1540 is accepted.
        if (std::fabs(clipStart + tag->time() - timeMs) < kTagSpacingMs) {
            return false;
        }
    }
    return clipStart < timeMs && timeMs < end();
}

void TimelineAVClip::addTagAtTime(double timeMs, bool inTimeline) {
    MainTimeline* model = mainTimeline();
    if (model == nullptr || !blockAlive()) {
        return;
    }
    // The timeline is itself a block, so the same model call serves both cases. The clip's marker
    // list is not touched here; it changes when the block's event arrives.
    model->AddBookmark(inTimeline ? static_cast<BlockBase*>(model) : c_resourceHandle(), timeMs);
}

void TimelineAVClip::deleteTag(TimelineBookmarkWrapper* tag) {
    MainTimeline* model = mainTimeline();
    if (model == nullptr || !blockAlive()) {
        return;
    }
    model->RemoveBookmark(c_resourceHandle(), tag != nullptr ? tag->c_tag() : nullptr);
}

void TimelineAVClip::transformToTimeline(TimelineBookmarkWrapper* tag) {
    if (tag != nullptr) {
        tag->moveToTimeline();
    }
}

bool TimelineAVClip::canSplitFromTag(TimelineBookmarkWrapper* tag) const {
    return tag != nullptr && canSplitAtPos(start() + tag->time());
}

void TimelineAVClip::splitFromTag(TimelineBookmarkWrapper* tag) {
    if (tag != nullptr) {
        // Converts the marker's clip time to timeline time: a clip at 2000 with a marker at 350 is
        // split at 2350.
        splitSelectedAt(start() + tag->time());
    }
}

// The event's data is an untyped child pointer, and the cast to TMBookmark is valid only once
// HoldsBookmark has confirmed it. A removal must therefore be reported while the block still holds
// the bookmark.
void TimelineAVClip::OnTagEvent(GraphicItem* item, void* data, int event, void* user) {
    std::shared_ptr<TimelineClipData> clip = clipOfUser(user);
    auto* media = dynamic_cast<TimelineAVClip*>(clip.get());
    auto* block = dynamic_cast<BlockBase*>(item);
    if (media == nullptr || block == nullptr || data == nullptr) {
        return;
    }
    // Only bookmarks: the firing thread edits the block, so its list is safe to read here.
    if (!block->HoldsBookmark(data)) {
        return;
    }
    media->resTagEvent(static_cast<TMBookmark*>(data), event);
}

void TimelineAVClip::resTagEvent(TMBookmark* bookmark, int event) {
    if (event != GIET_CHILD_ADD && event != GIET_CHILD_REMOVE) {
        return;
    }
    // The list changes on the GUI thread only, in the order of the events: an event on the GUI
    // thread is handled at once unless earlier ones are still on their way.
    if (IsGuiThread() && queuedTagEvents_.load() == 0) {
        if (!cleared()) {
            applyTagEvent(bookmark, event);
        }
        return;
    }
    // Counted before dispatch, so an event that fires on the GUI thread meanwhile sees a non-zero
    // count and queues behind this one instead of overtaking it. The shared pointer keeps the clip
    // alive until the queued call has run.
    ++queuedTagEvents_;
    std::shared_ptr<TimelineClipData> self = shared_from_this();
    DispatchAsyncToMain([self, bookmark, event] {
        auto* clip = static_cast<TimelineAVClip*>(self.get());
        // The count drops even when the clip was cleared; otherwise later events would be queued
        // for no reason.
        --clip->queuedTagEvents_;
        if (!clip->cleared()) {
            clip->applyTagEvent(bookmark, event);
        }
    });
}

// The index decides first whether the event concerns the list: removing an unlisted bookmark or
// adding a listed one ends after one look-up. Removing the last of 1000 markers adds 2 to the work
// counter, one for the look-up and one for the entry visited; removing the first adds 1001.
void TimelineAVClip::applyTagEvent(TMBookmark* bookmark, int event) {
    ++tagEventWork_;
    if (event == GIET_CHILD_REMOVE) {
        if (tagBookmarks_.erase(bookmark) == 0) {
            return;
        }
        // From the back, where a removal of many takes them.
        const auto it = std::find_if(clipTags_.rbegin(), clipTags_.rend(), [this, bookmark](const auto& tag) {
            ++tagEventWork_;
            return tag->c_tag() == bookmark;
        });
        if (it == clipTags_.rend()) {
            return;
        }
        std::shared_ptr<TimelineBookmarkWrapper> tag = *it;  // alive while the agent handles it
        // Turns the reverse iterator into a forward one for the same element. For the last of
        // three markers, it.base() is the end, and std::next(it).base() is index 2.
        clipTags_.erase(std::next(it).base());
        if (TimelineTrackAgent* cell = agent()) {
            cell->resClipRemoveTag(this, tag.get());
        }
        return;
    }
    if (tagBookmarks_.count(bookmark) != 0) {
        return;  // already listed (read by parseTag after the event was sent)
    }
    std::shared_ptr<TimelineBookmarkWrapper> tag = TimelineBookmarkWrapper::tagWithCTag(bookmark, this);
    holdTag(tag);
    if (TimelineTrackAgent* cell = agent()) {
        cell->resClipAddTag(this, tag.get());
    }
}

// ---- waveform ----

void TimelineAVClip::setWaveForm(const ClipScreenShot& wave) {
    waveForm_ = wave;
    ClipStripKeeper::shared().note(this);
    if (TimelineTrackAgent* cell = agent()) {
        cell->updateResThumb(this);
    }
}

// ---- TimelineVideoClip ----

void TimelineVideoClip::initWithCPointer(BlockBase* block, TimelineTrackWrapper* track) {
    TimelineAVClip::initWithCPointer(block, track);
    // Any strip from an earlier initialisation is dropped. The callbacks are registered after the
    // base call because they reach the video attribute through the block set there.
    screenshots_.clear();
    registerTransformAndPlayoutCallback();
}

void TimelineVideoClip::itemStateChanged(GraphicItem* item, void* data, int event, const EventState& state) {
    TimelineAVClip::itemStateChanged(item, data, event, state);
    if (event == GIET_ATTRIBUTE_CHANGE) {
        registerTransformAndPlayoutCallback();  // the block's video attribute may have been replaced
    }
}

void TimelineVideoClip::addScreenshot(const std::vector<ClipScreenShot>& shots, bool realtime) {
    if (!realtime) {
        screenshots_.insert(screenshots_.end(), shots.begin(), shots.end());
    } else if (!shots.empty()) {
        const ClipScreenShot& picture = shots.back();
        // The nearest slot earlier than the picture takes it; the strip keeps its length.
        ClipScreenShot* nearest = nullptr;
        for (auto& slot : screenshots_) {
            // With slots at 0, 1000 and 2000, a picture at 1500 goes to slot 1000, and so does one
            // at exactly 2000 because the comparison is strict. Every slot is checked, so the
            // strip need not be sorted.
            if (slot.time < picture.time && (nearest == nullptr || slot.time > nearest->time)) {
                nearest = &slot;
            }
        }
        if (nearest != nullptr) {
            // Just the image is replaced; the slot keeps its own time, file time and duration.
            nearest->videoImage = picture.videoImage;
        }
    }
    ClipStripKeeper::shared().note(this);
    if (TimelineTrackAgent* cell = agent()) {
        cell->updateResThumb(this);
    }
}

void TimelineVideoClip::cleanScreenshotCache() {
    TimelineAVClip::cleanScreenshotCache();
    screenshots_.clear();
    ClipStripKeeper::shared().note(this);
}

void TimelineVideoClip::seekThumbnail(double timeMs, int eventFlag) {
    (void)eventFlag;
    // A time of 0 or less means the whole strip to the queue, not a single picture.
    requestThumbnails(timeMs);
}

std::vector<ClipScreenShot> TimelineVideoClip::screenshotForRange(TLWRange range) const {
    std::vector<ClipScreenShot> found;
    const double from = range.location;
    const double to = range.location + range.length;
    for (const auto& shot : screenshots_) {
        const double start = std::floor(shot.time);
        const double stop = start + std::floor(shot.duration);
        // Spans that merely touch do not count. A shot at 999.6 lasting 1000.9 covers 999 to 1999,
        // so a range starting at 1999 does not include it, while one starting at 1998 does.
        if (std::min(stop, to) - std::max(start, from) > 0.0) {
            found.push_back(shot);
        }
    }
    return found;
}

bool TimelineVideoClip::canDetachAudio() const {
    MainTimeline* model = mainTimeline();
    // The answer comes from the model's button state, not from this clip's attributes, and is yes
    // as long as the disabled bit is clear.
    return model != nullptr && !model->TestButtonStatus(kDetachAudioButton, kButtonDisabledBit);
}

void TimelineVideoClip::detachAudio() {
    if (MainTimeline* model = mainTimeline()) {
        model->DetachAudio();
    }
    if (TimelineTrackAgent* cell = agent()) {
        cell->updateResThumb(this);
    }
}

bool TimelineVideoClip::canResetAudio() const {
    MainTimeline* model = mainTimeline();
    return model != nullptr && !model->TestButtonStatus(kResetAudioButton, kButtonDisabledBit);
}

void TimelineVideoClip::resetAudio() {
    if (MainTimeline* model = mainTimeline()) {
        model->ResetAudio();
    }
    if (TimelineTrackAgent* cell = agent()) {
        cell->updateResThumb(this);
    }
    dataChanged();
    QVariantMap info;
    // The flag marks the notification as a forced reload, since the audio changed here without a
    // change of selection.
    info.insert(QString::fromLatin1(kForceReloadKey), true);
    NotificationCenter::defaultCenter().post(TimelineWrapper::kClipSelectStateDidChanged, this, info);
}

void TimelineVideoClip::registerTransformAndPlayoutCallback() {
    IVideoAttribute* video = VideoAttributeOf(this);
    if (video == nullptr) {
        return;
    }
    // The user data is the clip's watcher relay: it outlives the clip, and a call that comes after
    // the clip went finds no clip and posts nothing.
    const auto post = [](void* user, const char* name, const QVariantMap& info) {
        std::shared_ptr<TimelineClipData> clip = clipOfUser(user);
        if (clip != nullptr && !clip->cleared()) {
            PostFromAnyThread(name, clip.get(), info);
        }
    };
    // The helper captures nothing and is copied into each callback, so the callbacks do not depend
    // on this function's local variables after it returns.
    video->setTransformCallbacks(
        watcherUser(), [post](void* user) { post(user, kTransformChanging, {}); },
        [post](void* user) { post(user, kTransformStartChange, {}); },
        [post](void* user, bool confirm) {
            QVariantMap info;
            info.insert(QString::fromLatin1(kTransformIsConfirmChangeKey), confirm);
            post(user, kTransformEndChange, info);
        });
    video->setCompositingCallback(watcherUser(), [post](void* user) { post(user, kPlayoutRefreshNotification, {}); });
}

void TimelineVideoClip::clearWatcher() {
    // Taken before the base call, as in the base class, so that the attribute's callbacks are
    // cleared on the first call and not touched by later ones.
    const bool watching = !cleared();
    TimelineAVClip::clearWatcher();
    if (!watching) {
        return;
    }
    if (IVideoAttribute* video = VideoAttributeOf(this)) {
        video->setTransformCallbacks(nullptr, {}, {}, {});
        video->setCompositingCallback(nullptr, {});
    }
}
