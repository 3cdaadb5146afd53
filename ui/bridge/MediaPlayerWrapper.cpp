/*
 * Drives one engine player and its preview devices for the GUI, in five kinds (main, colour, crop,
 * speed and subtitle) that share a single construction path. Commands go down to player_ or to the
 * main device, with times in milliseconds outside and seconds in the engine. Reports come back
 * through static engine callbacks and device callbacks; time, state, aspect and histogram reports
 * reach the delegate through a weak reference on the GUI thread, the others call it directly. The
 * factories give the object its shared_ptr before setting up the engine, which those weak
 * references depend on. prepareRemove ends the engine's part: it removes the views, detaches the
 * devices and deletes the player, after which the commands that use player_ must not be called.
 */
#include "bridge/MediaPlayerWrapper.h"

#include <QColor>
#include <QGuiApplication>
#include <QScreen>

#include <cstdlib>
#include <utility>

#include "bridge/AppConfWrapper.h"
#include "bridge/TimelineWrapper.h"
#include "bridge/VideoEditorAppWrapper.h"
#include "util/MainThread.h"
#include "model/MainTimeline.h"
#include "gl/EglGLDevice.h"
#include "gl/GLDeviceFactory.h"
#include "player/IPlayer.h"
#include "preview/CGLCtrlMgr.h"

namespace {

// The most frames per second a preview shows.
constexpr int32_t kDisplayRateLimit[2] = {30, 1};
// Hardware decoding devices of the engine: the platform's acceleration, and none.
constexpr int32_t kHardwareDecodeDevice = 4;
constexpr int32_t kSoftwareDecodeDevice = 5;
// Control masks of the colour preview: the source's colours, and the corrected ones.
constexpr int32_t kShowOriginalColours = 12;
// Differs from the mask 12 by the bit of value 2 alone (14 = 12 + 2).
constexpr int32_t kShowCorrectedColours = 14;
// Histogram bars: the height of a bin's value 1.
constexpr double kHistogramScale = 94.0;

}  // namespace

// What sets one kind of player apart. The wrapper branches on detail, while engineType is just
// handed to CreatePlayer. The engine type does not identify the kind: speed and subtitle both use
// 1, and crop uses 3 or 4.
struct MediaPlayerWrapper::Kind {
    int32_t detail;
    int32_t engineType;
};

// Stores its arguments and nothing more. weak_from_this is still empty inside a constructor, so
// everything that needs it waits for construct.
MediaPlayerWrapper::MediaPlayerWrapper(MediaPlayerViewHost* container, MediaPlayerDelegate* delegate, int32_t detail)
    : playerDetail_(detail), delegate_(delegate), container_(container) {}

// The one path behind all the factories. The media object matters to the editors only; for the
// main player it is ignored, and null is passed.
std::shared_ptr<MediaPlayerWrapper> MediaPlayerWrapper::Make(const Kind& kind, MediaPlayerViewHost* container,
                                                             MediaPlayerDelegate* delegate,
                                                             const PlayerEngineContext& context, GraphicItem* timeline,
                                                             std::shared_ptr<PlayerMediaObject> media) {
    std::shared_ptr<MediaPlayerWrapper> wrapper(new MediaPlayerWrapper(container, delegate, kind.detail));
    // Runs once the shared_ptr owns the object, because the callback records made there take their
    // owner from weak_from_this. Without that order the owner would be empty and every time and
    // state report would be dropped.
    wrapper->construct(kind, context, timeline);
    // The main player got its timeline when the engine player was created. The other kinds receive
    // their source here, after their devices and callbacks are in place.
    if (kind.detail != MainPlayer) {
        wrapper->setTimelineMedia(timeline, std::move(media));
        // The seek must follow setTimelineMedia, since the seek record copies the mode that call
        // has chosen.
        if (kind.detail == SubtitlePlayer) {
            wrapper->seek(0.0);
            wrapper->stateRecovery();
        }
    }
    return wrapper;
}

std::shared_ptr<MediaPlayerWrapper> MediaPlayerWrapper::initMainPlayer(MediaPlayerViewHost* container,
                                                                       MediaPlayerDelegate* delegate,
                                                                       const PlayerEngineContext& context,
                                                                       GraphicItem* mainTimeline) {
    return Make({MainPlayer, 0}, container, delegate, context, mainTimeline, nullptr);
}

std::shared_ptr<MediaPlayerWrapper> MediaPlayerWrapper::initColorPlayer(MediaPlayerViewHost* container,
                                                                        MediaPlayerDelegate* delegate,
                                                                        const PlayerEngineContext& context,
                                                                        GraphicItem* timeline,
                                                                        std::shared_ptr<PlayerMediaObject> media) {
    return Make({ColorPlayer, 2}, container, delegate, context, timeline, std::move(media));
}

std::shared_ptr<MediaPlayerWrapper> MediaPlayerWrapper::initCropPlayer(MediaPlayerViewHost* container,
                                                                       MediaPlayerDelegate* delegate,
                                                                       const PlayerEngineContext& context,
                                                                       GraphicItem* timeline,
                                                                       std::shared_ptr<PlayerMediaObject> media,
                                                                       bool dynamic) {
    // A dynamic crop differs from a plain one in its engine type alone (4 instead of 3); both get
    // the second device.
    return Make({CropPlayer, dynamic ? 4 : 3}, container, delegate, context, timeline, std::move(media));
}

std::shared_ptr<MediaPlayerWrapper> MediaPlayerWrapper::initSpeedPlayer(MediaPlayerViewHost* container,
                                                                        MediaPlayerDelegate* delegate,
                                                                        const PlayerEngineContext& context,
                                                                        GraphicItem* timeline,
                                                                        std::shared_ptr<PlayerMediaObject> media) {
    return Make({SpeedPlayer, 1}, container, delegate, context, timeline, std::move(media));
}

std::shared_ptr<MediaPlayerWrapper> MediaPlayerWrapper::initSubtitlePlayer(MediaPlayerViewHost* container,
                                                                           MediaPlayerDelegate* delegate,
                                                                           const PlayerEngineContext& context,
                                                                           GraphicItem* timeline,
                                                                           std::shared_ptr<PlayerMediaObject> media) {
    // Same engine type as the speed player. The difference lies in detail, which makes construct
    // switch off the container's mouse handling and Make seek to the start.
    return Make({SubtitlePlayer, 1}, container, delegate, context, timeline, std::move(media));
}

// Collects what the engine player needs from the application settings. With a null app, or an app
// without settings, only the engine application is filled in and the decoding and sync fields keep
// their defaults.
PlayerEngineContext MediaPlayerWrapper::contextOf(VideoEditorAppWrapper* app, CApplication* engine) {
    PlayerEngineContext context;
    context.app = engine;
    if (AppConfWrapper* settings = app != nullptr ? app->appSetting() : nullptr) {
        context.hardwareDecoding =
            settings->getConfigureValue(QStringLiteral("EnableVideoDecodeAcceleration"), AppConfWrapper::kBool)
                .toBool();
        context.syncType = settings->playerSyncType();
    }
    return context;
}

// Returns null when the app has no timeline, or a timeline without an engine object, so callers
// must test the result before using it.
std::shared_ptr<MediaPlayerWrapper> MediaPlayerWrapper::initMainPlayer(MediaPlayerViewHost* container,
                                                                       MediaPlayerDelegate* delegate,
                                                                       VideoEditorAppWrapper& app) {
    TimelineWrapper* timeline = app.timeline();
    if (timeline == nullptr || timeline->c_timeline() == nullptr) {
        return nullptr;
    }
    return initMainPlayer(container, delegate, contextOf(&app, timeline->c_app()),
                          static_cast<GraphicItem*>(timeline->c_timeline()));
}

namespace {

// The editors take their settings from the app their timeline belongs to. The decoding choice is
// read for them too, but construct applies it to the main player alone.
PlayerEngineContext ContextOfTimeline(TimelineWrapper& timeline) {
    return MediaPlayerWrapper::contextOf(timeline.app(), timeline.c_app());
}

GraphicItem* EngineTimeline(TimelineWrapper& timeline) { return static_cast<GraphicItem*>(timeline.c_timeline()); }

}  // namespace

std::shared_ptr<MediaPlayerWrapper> MediaPlayerWrapper::initColorPlayer(MediaPlayerViewHost* container,
                                                                        MediaPlayerDelegate* delegate,
                                                                        TimelineWrapper& timeline,
                                                                        std::shared_ptr<PlayerMediaObject> media) {
    return initColorPlayer(container, delegate, ContextOfTimeline(timeline), EngineTimeline(timeline),
                           std::move(media));
}

std::shared_ptr<MediaPlayerWrapper> MediaPlayerWrapper::initCropPlayer(MediaPlayerViewHost* container,
                                                                       MediaPlayerDelegate* delegate,
                                                                       TimelineWrapper& timeline,
                                                                       std::shared_ptr<PlayerMediaObject> media,
                                                                       bool dynamic) {
    return initCropPlayer(container, delegate, ContextOfTimeline(timeline), EngineTimeline(timeline),
                          std::move(media), dynamic);
}

std::shared_ptr<MediaPlayerWrapper> MediaPlayerWrapper::initSpeedPlayer(MediaPlayerViewHost* container,
                                                                        MediaPlayerDelegate* delegate,
                                                                        TimelineWrapper& timeline,
                                                                        std::shared_ptr<PlayerMediaObject> media) {
    return initSpeedPlayer(container, delegate, ContextOfTimeline(timeline), EngineTimeline(timeline),
                           std::move(media));
}

std::shared_ptr<MediaPlayerWrapper> MediaPlayerWrapper::initSubtitlePlayer(MediaPlayerViewHost* container,
                                                                           MediaPlayerDelegate* delegate,
                                                                           TimelineWrapper& timeline,
                                                                           std::shared_ptr<PlayerMediaObject> media) {
    return initSubtitlePlayer(container, delegate, ContextOfTimeline(timeline), EngineTimeline(timeline),
                              std::move(media));
}

// Builds the engine player, wraps its controls in devices, shows them in the container and then
// connects the reports. The order matters: the devices need the controls, the views need the
// devices, and the time and state callbacks need their records. Runs once, from Make.
void MediaPlayerWrapper::construct(const Kind& kind, const PlayerEngineContext& context, GraphicItem* timeline) {
    const bool main = kind.detail == MainPlayer;
    const bool crop = kind.detail == CropPlayer;
    // Only the main preview is made with its timeline; the editors bind theirs later.
    player_ = CreatePlayer(context.app, main ? timeline : nullptr, kind.engineType);
    CGLCtrlMgr* mainControl = nullptr;
    CGLCtrlMgr* attachedControl = nullptr;
    player_->getCtrlMgr(&mainControl, &attachedControl);
    if (main) {
        player_->setHWDecoding(context.hardwareDecoding ? kHardwareDecodeDevice : kSoftwareDecodeDevice);
    }
    player_->setMaxDisplayRate(kDisplayRateLimit);
    setAVSyncType(context.syncType);

    mainDevice_ = PlayerDevice::DeviceWithCppDevice(mainControl, this);
    // For the other kinds attachedDevice_ stays null, which is how the later code knows there is
    // no second picture.
    if (crop) {
        attachedDevice_ = PlayerDevice::DeviceWithCppDevice(attachedControl, this);
    }

    if (container_ != nullptr) {
        // The main player takes the container's calls and mouse events, and the subtitle player
        // turns both off. Colour, crop and speed leave the container's delegate and mouse setting
        // as they find them.
        if (main) {
            container_->setDelegate(this);
            container_->setHandleMouseEvent(true);
        } else if (kind.detail == SubtitlePlayer) {
            container_->setDelegate(nullptr);
            container_->setHandleMouseEvent(false);
        }
        container_->holdDevices(mainDevice_ != nullptr ? mainDevice_->getDisplayDevice() : nullptr,
                                attachedDevice_ != nullptr ? attachedDevice_->getDisplayDevice() : nullptr);
        // Lets the aspect setters act on the container; prepareRemove clears it once the views are
        // gone.
        viewsHeld_ = true;
        // Comes after holdDevices because the ratio asked of the container is that of the window
        // its views are in.
        handlePlayerWindowBackingScaleFactorChange();
        if (mainDevice_ != nullptr) {
            container_->setAspectValue(mainDevice_->getScreenAspectRatio());
        }
        if (crop && attachedDevice_ != nullptr) {
            container_->setSecondAspectValue(attachedDevice_->getScreenAspectRatio());
        }
        // Called after both aspects are set, so that the layout is worked out with the final
        // values of each picture.
        container_->updateHoldView();
    }

    // The records hold the wrapper weakly, so a report still on its way cannot keep it alive.
    const std::weak_ptr<MediaPlayerWrapper> self = weak_from_this();
    // The records are plain heap objects because the engine gets their addresses as user data. The
    // wrapper owns them until its destructor hands them to the pool. Their kind tells them apart:
    // 1 for state, 2 for time, 3 for a seek.
    stateUD_ = new PlayerCallbackUserData();
    stateUD_->kind = 1;
    stateUD_->owner = self;
    timeUD_ = new PlayerCallbackUserData();
    timeUD_->kind = 2;
    timeUD_->owner = self;

    // Each kind asks just for the device reports it uses: aspect and block choice for main, the
    // histogram for colour, aspect for both crop pictures. Speed and subtitle ask for none.
    if (mainDevice_ != nullptr) {
        if (main) {
            mainDevice_->registeAspectChangeCallback();
            mainDevice_->registeBlockChooseCallback();
        } else if (kind.detail == ColorPlayer) {
            mainDevice_->registeHistPaintCallback();
        } else if (crop) {
            mainDevice_->registeAspectChangeCallback();
        }
    }
    if (crop && attachedDevice_ != nullptr) {
        attachedDevice_->registeAspectChangeCallback();
    }
    checkNvadia();
    player_->setTimeCallback(timeUD_, &EngineTime);
    player_->setStateCallback(stateUD_, &EngineState);
    if (main) {
        // These two receive the wrapper itself rather than a record, so the engine must not call
        // them once the wrapper is gone. The destructor clears them if the player is still there.
        player_->setContentCallback(this, &EngineContent);
        player_->setProgressCallback(this, &EngineProgress);
    }
}

// After prepareRemove player_ is null and only the records are left to hand over.
MediaPlayerWrapper::~MediaPlayerWrapper() {
    if (player_ != nullptr) {
        // The owner skipped prepareRemove: the engine player stays, but no longer reports here.
        player_->setContentCallback(nullptr, nullptr);
        player_->setProgressCallback(nullptr, nullptr);
    }
    DeferredUserDataPool& pool = DeferredUserDataPool::instance();
    // The engine was given raw pointers to these records, so they go to the pool instead of being
    // deleted on the spot.
    pool.retire({timeUD_, stateUD_, seekUD_});
    pool.purge(pool.now());
}

// ---------------------------------------------------------------------------------------------
// Engine reports

void MediaPlayerWrapper::EngineTime(void* user, void* seekRecord, double current, double total, double fileCurrent,
                                    double fileTotal) {
    // Runs on the thread the engine calls from, so it touches the record and its atomics only; the
    // wrapper and its delegate are used later, on the GUI thread.
    auto* record = static_cast<PlayerCallbackUserData*>(user);
    if ((record->stopped.load() & 1) != 0) {
        return;
    }
    // In timeline mode a report of a superseded seek is dropped.
    if (seekRecord != nullptr && static_cast<SeekUserData*>(seekRecord)->mode.load() == TimelineMode &&
        record->currentSeek.load() != seekRecord) {
        // Example: after timeline seeks to 1000 and then 2000 ms, currentSeek holds the second
        // record, so a report carrying the first ends here. Reports without a seek record, or with
        // one in clip or resource mode, are passed on.
        return;
    }
    std::weak_ptr<MediaPlayerWrapper> owner = record->owner;
    // The engine's seconds become milliseconds as they are captured, without rounding: 1.5 is
    // reported as 1500.0.
    DispatchAsyncToMain([owner, record, current = current * 1000.0, total = total * 1000.0,
                                 fileCurrent = fileCurrent * 1000.0, fileTotal = fileTotal * 1000.0] {
        // The lock comes first and is tested first: the record may be read only while the owner is
        // held, and the strong reference keeps the wrapper alive through both delegate calls.
        std::shared_ptr<MediaPlayerWrapper> self = owner.lock();
        // A live owner keeps its records; a stop while the report waited drops it.
        if (self == nullptr || (record->stopped.load() & 1) != 0 || self->delegate_ == nullptr) {
            return;
        }
        self->delegate_->onTimeChanged3(self.get(), current, total);
        // Tested again because the delegate may have been cleared during the call just made.
        if (self->delegate_ != nullptr) {
            self->delegate_->onFileTimeChanged3(self.get(), fileCurrent, fileTotal);
        }
    });
}

// Guarded like EngineTime, with the stopped flag tested both when the engine reports and when the
// GUI thread gets to it. The state value is passed on unchanged.
void MediaPlayerWrapper::EngineState(void* user, int state) {
    auto* record = static_cast<PlayerCallbackUserData*>(user);
    if ((record->stopped.load() & 1) != 0) {
        return;
    }
    std::weak_ptr<MediaPlayerWrapper> owner = record->owner;
    RunOnGuiThread([owner, record, state] {
        std::shared_ptr<MediaPlayerWrapper> self = owner.lock();
        if (self == nullptr || (record->stopped.load() & 1) != 0 || self->delegate_ == nullptr) {
            return;
        }
        self->delegate_->onStateChanged(self.get(), state);
    });
}

// Calls the delegate on the thread the engine calls from. The stopped flags do not apply here, so
// stop() does not silence this report.
void MediaPlayerWrapper::EngineContent(void* user, bool hasVideo, bool hasAudio) {
    auto* self = static_cast<MediaPlayerWrapper*>(user);
    // Both flags are stored before the delegate is told, so a delegate that asks the wrapper in
    // return reads the new values.
    self->haveVideo_ = hasVideo;
    self->haveAudio_ = hasAudio;
    if (self->delegate_ != nullptr) {
        self->delegate_->onExportAvalibleChanged(self);
    }
}

// The engine gives the finished flag before the progress, while the delegate takes them the other
// way round. Like EngineContent, it is not held back by stop().
void MediaPlayerWrapper::EngineProgress(void* user, bool finished, double progress) {
    auto* self = static_cast<MediaPlayerWrapper*>(user);
    if (self->delegate_ != nullptr) {
        self->delegate_->onLongRunningMsg(self, progress, finished);
    }
}

void MediaPlayerWrapper::deviceAspectChangeCB(PlayerDevice* device, double aspect) {
    // Worked out before the hop, so that the queued call carries a plain flag and not a device
    // pointer that might be gone by then. A null device counts as the main one.
    const bool attached = device != nullptr && device == attachedDevice_.get();
    std::weak_ptr<MediaPlayerWrapper> owner = weak_from_this();
    DispatchAsyncToMain([owner, aspect, attached] {
        std::shared_ptr<MediaPlayerWrapper> self = owner.lock();
        if (self != nullptr && self->delegate_ != nullptr) {
            self->delegate_->onAspectChanged(self.get(), aspect, attached);
        }
    });
}

// Passed on at once and on the calling thread; both devices report alike, as the device itself is
// not handed over.
void MediaPlayerWrapper::deviceChooseBlockCB(PlayerDevice* /*device*/, BlockResource* block, bool showMenu) {
    if (delegate_ != nullptr) {
        delegate_->onFileChoosed(this, block, showMenu);
    }
}

void MediaPlayerWrapper::deviceHistPaintCB(PlayerDevice* /*device*/, ColorHistogram histogram) {
    // The paths are built on the render thread; only the finished paths cross.
    QPainterPath red;
    QPainterPath green;
    QPainterPath blue;
    const int32_t count = histogram.bins;
    // The first and last bins are left out, so at least three are needed to draw anything. With
    // 256 bins the bars stand at x = 1 to 254, and a value of 0.5 gives a bar 47 high (0.5 x 94).
    if (count >= 3 && histogram.red != nullptr && histogram.green != nullptr && histogram.blue != nullptr) {
        for (int32_t i = 1; i <= count - 2; ++i) {
            red.moveTo(i, 0);
            red.lineTo(i, histogram.red[i] * kHistogramScale);
            green.moveTo(i, 0);
            green.lineTo(i, histogram.green[i] * kHistogramScale);
            blue.moveTo(i, 0);
            blue.lineTo(i, histogram.blue[i] * kHistogramScale);
        }
    }
    // This callback owns the histogram it is given and frees it on every path, also when there was
    // nothing to draw. The delegate then receives three empty paths.
    FreeHistogram(histogram);
    std::weak_ptr<MediaPlayerWrapper> owner = weak_from_this();
    RunOnGuiThread([owner, red, green, blue] {
        std::shared_ptr<MediaPlayerWrapper> self = owner.lock();
        if (self != nullptr && self->delegate_ != nullptr) {
            self->delegate_->onHistogramPaint(self.get(), red, green, blue);
        }
    });
}

// ---------------------------------------------------------------------------------------------
// Commands

bool MediaPlayerWrapper::play() {
    // The result is true in every case and says nothing about whether the engine has started. As
    // with the other commands, player_ is used without a test and must exist.
    player_->play();
    return true;
}

void MediaPlayerWrapper::pause() { player_->pause(); }

void MediaPlayerWrapper::nextFrame() { player_->nextFrame(); }

void MediaPlayerWrapper::prevFrame() { player_->prevFrame(); }

void MediaPlayerWrapper::refreshFrame() { player_->refreshFrame(); }

// Gives 0 when there is no main device or it has no control, so 0 need not mean that a live
// preview has yet to draw.
uint64_t MediaPlayerWrapper::framesShown() const {
    CGLCtrlMgr* view = mainDevice_ != nullptr ? mainDevice_->cppDevice() : nullptr;
    return view != nullptr ? view->framesShown() : 0;
}

// Without a main control the handler is dropped, not kept for later.
void MediaPlayerWrapper::setFrameShownHandler(std::function<void()> handler) {
    if (CGLCtrlMgr* view = mainDevice_ != nullptr ? mainDevice_->cppDevice() : nullptr) {
        view->setFrameShownCallback(std::move(handler));
    }
}

void MediaPlayerWrapper::stateRecovery() { player_->stateRecovery(); }

// Takes and returns milliseconds; the result is the position the engine answers with. Each seek
// makes a new record, since EngineTime tells seeks apart by the record's address.
double MediaPlayerWrapper::seek(double ms) {
    // Shared with seekFile, so the two kinds of seek do not overlap. The mutex is recursive, so a
    // thread already inside may seek again.
    std::lock_guard<std::recursive_mutex> guard(seekLock_);
    DeferredUserDataPool& pool = DeferredUserDataPool::instance();
    if (seekUD_ != nullptr) {
        // A late report may still carry the previous record, which is why it is retired and not
        // deleted.
        pool.retire({seekUD_});
        pool.purge(pool.now());
        seekUD_ = nullptr;
    }
    seekUD_ = new SeekUserData();
    seekUD_->kind = 3;
    // The mode is copied when the seek is made, and setResources and setTimelineClip update it if
    // the source changes afterwards.
    seekUD_->mode.store(playerMode_);
    seekUD_->time = ms;
    // Must be set before the engine seeks: a report of this seek can arrive while the call below
    // is still running, and in timeline mode it would be dropped as superseded if the old record
    // stood here.
    timeUD_->currentSeek.store(seekUD_);
    return player_->seek(seekUD_, ms / 1000.0) * 1000.0;
}

double MediaPlayerWrapper::seekFile(double ms) {
    std::lock_guard<std::recursive_mutex> guard(seekLock_);
    // No seek record is passed, and seekUD_ and currentSeek stay as the last seek() left them.
    return player_->fileSeek(nullptr, ms / 1000.0) * 1000.0;
}

double MediaPlayerWrapper::getTotalTime3() { return player_->getTotalTime(nullptr, nullptr) * 1000.0; }

// Returns the current file position in milliseconds. The start and length are also given in
// milliseconds, and range may be null when the caller does not want them.
double MediaPlayerWrapper::getFileTimeInfo3(TLWRange* range) {
    double start = 0.0;
    double length = 0.0;
    const double current = player_->getFileTimeInfo(&start, &length);
    if (range != nullptr) {
        *range = TLWMakeRange(start * 1000.0, length * 1000.0);
    }
    return current * 1000.0;
}

double MediaPlayerWrapper::getVideoFrameRate() { return player_->getVideoFrameRate(); }

// Callers use percent and the engine a factor: 50 becomes 0.5. Nothing is clamped here, so 150
// reaches the engine as 1.5.
void MediaPlayerWrapper::setVolume(double volume) { player_->setVolume(volume / 100.0); }

double MediaPlayerWrapper::volume() { return player_->getVolume() * 100.0; }

void MediaPlayerWrapper::reset(bool redraw) {
    player_->reset(redraw);
    player_->refreshFrame();
}

// The fuller reset: resets with a redraw, refreshes the frame, then resets the engine's view as
// well.
void MediaPlayerWrapper::reset() {
    reset(true);
    player_->resetView();
}

void MediaPlayerWrapper::setAVSyncType(int type) { player_->setAVSyncType(static_cast<SYNC_TYPE>(type)); }

void MediaPlayerWrapper::setHWDecoding(bool on) {
    player_->setHWDecoding(on ? kHardwareDecodeDevice : kSoftwareDecodeDevice);
}

// Just the flag value 1 turns background drawing on; anything else turns it off.
void MediaPlayerWrapper::checkNvadia() { player_->setDrawBackground(getNvidiaFlag() == 1); }

// Width and height lose their fraction, and the colour's alpha is not passed on. A component of
// 0.5 gives 127.5, sent as 127.
void MediaPlayerWrapper::setProperties(QSizeF size, VideoFPS fps, const QColor& color) {
    // Each component x 255, truncated, low 8 bits.
    const auto byte = [](double component) { return static_cast<uint8_t>(static_cast<int>(component * 255.0) & 0xff); };
    player_->setPropertiesCmd(static_cast<int32_t>(size.width()), static_cast<int32_t>(size.height()), fps.num, fps.den,
                              byte(color.redF()), byte(color.greenF()), byte(color.blueF()));
}

void MediaPlayerWrapper::setResources(Resource* resource) {
    // The record of the last seek follows the new source. Once its mode is no longer TimelineMode,
    // EngineTime stops dropping reports that carry it. The mode is stored atomically because
    // EngineTime reads it from the engine's side.
    if (seekUD_ != nullptr) {
        seekUD_->time = 0.0;
        seekUD_->mode.store(ResourceMode);
    }
    // Seeks made from now on copy this mode into their records.
    playerMode_ = ResourceMode;
    player_->setExternalResource(resource);
}

// A clip selects ClipMode, and a null clip means the whole timeline. The mode is updated before
// the engine gets the source, so that reports are judged by the new one.
void MediaPlayerWrapper::setTimelineClip(GraphicItem* timeline, GraphicItem* clip) {
    const int32_t mode = clip != nullptr ? ClipMode : TimelineMode;
    if (seekUD_ != nullptr) {
        seekUD_->time = 0.0;
        seekUD_->mode.store(mode);
    }
    playerMode_ = mode;
    player_->setTimeline(timeline, clip, true);
}

void MediaPlayerWrapper::setTimelineMedia(GraphicItem* timeline, std::shared_ptr<PlayerMediaObject> media) {
    // Kept as a member because the resource or clip handed to the engine below is a raw pointer
    // obtained from this object.
    mediaObject_ = std::move(media);
    // No media means the whole timeline. Otherwise a resource is preferred to a clip, and an
    // object with neither leaves the engine's source and the mode unchanged.
    if (mediaObject_ == nullptr) {
        setTimelineClip(timeline, nullptr);
    } else if (Resource* resource = mediaObject_->c_resource()) {
        setResources(resource);
    } else if (GraphicItem* clip = mediaObject_->c_pointer()) {
        setTimelineClip(timeline, clip);
    }
}

void MediaPlayerWrapper::setChosenItem(BlockResource* block) {
    if (mainDevice_ != nullptr) {
        mainDevice_->chooseBlock(block);
    }
}

void MediaPlayerWrapper::enableTransEditor() {
    if (mainDevice_ != nullptr) {
        mainDevice_->setTransformRectVisible(true);
    }
    // Asked for after the rectangle is switched on, so that the redrawn frame includes it.
    refreshFrame();
}

void MediaPlayerWrapper::disableEditor() {
    if (mainDevice_ != nullptr) {
        mainDevice_->setTransformRectVisible(false);
    }
    refreshFrame();
}

bool MediaPlayerWrapper::isEditorVisible() const { return mainDevice_ != nullptr && mainDevice_->isEditorVisible(); }

// Unlike the editor switches, the line methods ask the player for no redraw.
void MediaPlayerWrapper::showLines() {
    if (mainDevice_ != nullptr) {
        mainDevice_->setRefLinesVisible(true);
    }
}

void MediaPlayerWrapper::hiddenLines() {
    if (mainDevice_ != nullptr) {
        mainDevice_->setRefLinesVisible(false);
    }
}

void MediaPlayerWrapper::lockLines() {
    if (mainDevice_ != nullptr) {
        mainDevice_->setRefLinesLocked(true);
    }
}

void MediaPlayerWrapper::unlockLines() {
    if (mainDevice_ != nullptr) {
        mainDevice_->setRefLinesLocked(false);
    }
}

void MediaPlayerWrapper::deleteLines() {
    if (mainDevice_ != nullptr) {
        mainDevice_->deleteRefLines();
    }
}

// Without a main device the lines count as hidden and, in isLockLines, as not locked.
bool MediaPlayerWrapper::isHiddenLines() const { return mainDevice_ == nullptr || !mainDevice_->isRefLinesVisible(); }

bool MediaPlayerWrapper::isLockLines() const { return mainDevice_ != nullptr && mainDevice_->isRefLinesLocked(); }

void MediaPlayerWrapper::showColorOriginal(bool original) {
    if (mainDevice_ != nullptr) {
        mainDevice_->setModes(original ? kShowOriginalColours : kShowCorrectedColours);
    }
}

void MediaPlayerWrapper::setMainDeviceAspect(double aspect) {
    // Ignored when headless, and again once prepareRemove has taken the views away.
    if (container_ != nullptr && viewsHeld_) {
        container_->setAspectValue(aspect);
        container_->updateHoldView();
    }
}

void MediaPlayerWrapper::setAttachDeviceAspect(double aspect) {
    // A container with a single picture has no second aspect to set, so the call is ignored for
    // it.
    if (container_ != nullptr && viewsHeld_ && container_->isSplitContainer()) {
        container_->setSecondAspectValue(aspect);
        container_->updateHoldView();
    }
}

// Reads the aspects afresh from the devices instead of taking them from the caller, then lays the
// container out once for both pictures.
void MediaPlayerWrapper::refreshAspectRatio() {
    if (container_ == nullptr || !viewsHeld_ || mainDevice_ == nullptr) {
        return;
    }
    container_->setAspectValue(mainDevice_->getScreenAspectRatio());
    if (container_->isSplitContainer() && attachedDevice_ != nullptr) {
        container_->setSecondAspectValue(attachedDevice_->getScreenAspectRatio());
    }
    container_->updateHoldView();
}

// A screenScale_ function, when set, takes the place of the primary screen's ratio. With no screen
// at all the scale is 1.0.
double MediaPlayerWrapper::screenScale() const {
    if (screenScale_) {
        return screenScale_();
    }
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->devicePixelRatio() : 1.0;
}

// Captures the main picture, or returns a null image when there is no device, no control or no
// captured data. The requested size is divided by the screen scale first: 1920 x 1080 at scale 2
// asks for 960 x 540.
QImage MediaPlayerWrapper::takeScreenshot(QSizeF size) {
    if (mainDevice_ == nullptr || mainDevice_->cppObject() == nullptr) {
        return {};
    }
    auto width = static_cast<int32_t>(size.width());
    auto height = static_cast<int32_t>(size.height());
    const double scale = screenScale();
    // The margin above 1 keeps rounding noise in the scale from shrinking the picture by a pixel.
    // A zero or negative size is passed on unscaled.
    if (width > 0 && height > 0 && scale > 1.001) {
        width = static_cast<int32_t>(width / scale);
        height = static_cast<int32_t>(height / scale);
    }
    uint8_t* buffer = nullptr;
    int32_t bytesPerRow = 0;
    // Width and height go in as the wanted size and are read back afterwards, so the image is
    // built from what the capture left in them.
    mainDevice_->captureFrame(&buffer, &width, &height, &bytesPerRow);
    if (buffer == nullptr) {
        return {};
    }
    QImage image;
    if (width > 0 && height > 0 && bytesPerRow > 0) {
        // GL rows run bottom up; mirrored() also makes the image's own copy of the pixels.
        image = QImage(buffer, width, height, bytesPerRow, QImage::Format_RGBA8888).mirrored();
    }
    // The buffer belongs to this method and is released with free, also when the size came back
    // unusable. It must outlive the mirrored copy above, because a QImage made over foreign memory
    // does not own it.
    std::free(buffer);
    return image;
}

// Gives both devices the current pixels per point, taken from the container's window or, when
// headless, from screenScale().
void MediaPlayerWrapper::handlePlayerWindowBackingScaleFactorChange() {
    const double ratio = container_ != nullptr ? container_->devicePixelRatio() : screenScale();
    for (PlayerDevice* device : {mainDevice_.get(), attachedDevice_.get()}) {
        if (EglGLDevice* display = device != nullptr ? device->getDisplayDevice() : nullptr) {
            display->updateBackingScaleFactor(ratio);
            // The controls' handles and lines keep their size in points: drawn and hit-tested in
            // pixels, at this many pixels a point.
            device->setScreenDPI(ratio);
        }
    }
}

void MediaPlayerWrapper::breakAllConnectionBetweenCococaAndCpp() {
    for (PlayerDevice* device : {mainDevice_.get(), attachedDevice_.get()}) {
        if (EglGLDevice* display = device != nullptr ? device->getDisplayDevice() : nullptr) {
            EglGLDevice::breakConnections(display);
        }
    }
}

// Cuts the display connections first, then sets the bit the time and state callbacks test. Reports
// already queued are dropped too, since they test it again on the GUI thread. The engine player
// itself is neither paused nor deleted.
void MediaPlayerWrapper::stop() {
    breakAllConnectionBetweenCococaAndCpp();
    stateUD_->stopped.exchange(1);
    timeUD_->stopped.exchange(1);
}

// Must come before the wrapper's release if the engine player is to be deleted, as the destructor
// does not do it. A second call does nothing, because viewsHeld_ and player_ are cleared by the
// first.
void MediaPlayerWrapper::prepareRemove() {
    if (container_ != nullptr && viewsHeld_) {
        // The views go before the devices they draw with.
        container_->releaseDevices();
        viewsHeld_ = false;
    }
    if (player_ != nullptr) {
        // The controls die with the player: the device handles must not reach them any more.
        for (PlayerDevice* device : {mainDevice_.get(), attachedDevice_.get()}) {
            if (device != nullptr) {
                device->setCppDevice(nullptr);
            }
        }
        DeletePlayer(player_);
        // Tells the destructor that there is no player left to detach the content and progress
        // callbacks from.
        player_ = nullptr;
    }
}

// ---------------------------------------------------------------------------------------------
// Container relays

void MediaPlayerWrapper::doubleClickCallback() {
    // The container's calls are relayed straight to the delegate on the same thread, and are
    // ignored when there is none.
    if (delegate_ != nullptr) {
        delegate_->showGeomotryEditor();
    }
}

// Without a delegate the answer is false.
bool MediaPlayerWrapper::fullScreenStartState() { return delegate_ != nullptr && delegate_->fsStartState(); }

void MediaPlayerWrapper::fullScreenPlayStateChange(int state) {
    if (delegate_ != nullptr) {
        delegate_->fsPlayStateChange(state);
    }
}

void MediaPlayerWrapper::fullScreenProgressChange(double progress, bool more) {
    if (delegate_ != nullptr) {
        delegate_->fsProgressChange(progress, more);
    }
}

void MediaPlayerWrapper::fullScreenPlayItemChange(int item) {
    if (delegate_ != nullptr) {
        delegate_->fsPlayItemChange(item);
    }
}

// The one full screen relay that also tells the delegate which wrapper it comes from.
void MediaPlayerWrapper::fullScreenDidExit() {
    if (delegate_ != nullptr) {
        delegate_->onFullScreenExited(this);
    }
}

void MediaPlayerWrapper::showRefline() {
    if (delegate_ != nullptr) {
        delegate_->showRefLines();
    }
}

void MediaPlayerWrapper::hiddenEditorIfneed() {
    if (delegate_ != nullptr) {
        delegate_->hiddenGeomotryEditor();
    }
}
