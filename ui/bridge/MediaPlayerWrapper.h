#pragma once
// The bridge's handle on one preview player: the main timeline preview or the preview of the
// colour, crop, speed or subtitle editor. The wrapper owns the engine player and the handles on its
// display-device controls, puts the player's views into a container, turns the UI's commands into
// engine calls (milliseconds here, seconds in the engine) and the engine's reports, which arrive on
// engine threads, into calls of its delegate on the GUI thread.
//
// Wrappers are shared objects (the create functions). An owner ends a wrapper with stop, then
// prepareRemove, then lets go: after stop no time or state report reaches the delegate, also none
// that was already queued. The callback records the engine may still hold go to the deferred pool.

#include <QImage>
#include <QPainterPath>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>

#include "bridge/DeferredUserDataPool.h"
#include "bridge/MediaPlayerViewHost.h"
#include "bridge/PlayerDevice.h"
#include "util/TLWRange.h"
#include "encoder/ExportSettings.h"

class BlockResource;
class CApplication;
class GraphicItem;
class IPlayer;
class MediaPlayerWrapper;
class QColor;
class Resource;
class TimelineWrapper;
class VideoEditorAppWrapper;


// Receives a preview player's reports; the first argument is always the wrapper. Calls arrive on
// the GUI thread except onLongRunningMsg (the engine's thread). Methods with a body are optional.
class MediaPlayerDelegate {
public:
    virtual ~MediaPlayerDelegate() = default;
    virtual void onTimeChanged3(MediaPlayerWrapper* player, double currentMs, double totalMs) = 0;
    virtual void onFileTimeChanged3(MediaPlayerWrapper* /*player*/, double /*currentMs*/, double /*totalMs*/) {}
    // 0 playing, 1 paused, 2 reached the end.
    virtual void onStateChanged(MediaPlayerWrapper* player, int state) = 0;
    virtual void onAspectChanged(MediaPlayerWrapper* player, double aspect, bool attached) = 0;
    virtual void onFileChoosed(MediaPlayerWrapper* player, BlockResource* block, bool menu) = 0;
    virtual void onExportAvalibleChanged(MediaPlayerWrapper* player) = 0;
    virtual void onLongRunningMsg(MediaPlayerWrapper* player, double progress, bool finish) = 0;
    virtual void onHistogramPaint(MediaPlayerWrapper* player, const QPainterPath& red, const QPainterPath& green,
                                  const QPainterPath& blue) = 0;
    virtual void onFullScreenExited(MediaPlayerWrapper* player) = 0;
    virtual void showGeomotryEditor() = 0;
    virtual void hiddenGeomotryEditor() = 0;
    virtual void showRefLines() = 0;
    virtual bool fsStartState() { return false; }
    virtual void fsPlayStateChange(int /*state*/) {}
    virtual void fsProgressChange(double /*progress*/, bool /*more*/) {}
    virtual void fsPlayItemChange(int /*item*/) {}
    virtual void resetTimeline() {}
};

// What a preview shows besides a whole timeline: a library item (its resource) or a timeline clip
// (its engine block). Anything else binds nothing.
class PlayerMediaObject {
public:
    virtual ~PlayerMediaObject() = default;
    virtual Resource* c_resource() const { return nullptr; }
    virtual GraphicItem* c_pointer() const { return nullptr; }
};

// The engine objects and settings a player is made with: the engine application, and the
// configuration's "EnableVideoDecodeAcceleration" (main player) and player sync type.
struct PlayerEngineContext {
    CApplication* app = nullptr;
    bool hardwareDecoding = false;
    int syncType = 0;
};

class MediaPlayerWrapper : public std::enable_shared_from_this<MediaPlayerWrapper>,
                           public MediaPlayerViewContianerProtocol,
                           public PlayerDeviceDelegate {
public:
    enum Detail : int32_t { MainPlayer = 0, ColorPlayer = 1, CropPlayer = 2, SpeedPlayer = 3, SubtitlePlayer = 4 };
    enum Mode : int32_t { TimelineMode = 0, ClipMode = 1, ResourceMode = 2 };

    // `container` may be null (no views). The main player previews `mainTimeline`.
    static std::shared_ptr<MediaPlayerWrapper> initMainPlayer(MediaPlayerViewHost* container,
                                                              MediaPlayerDelegate* delegate,
                                                              const PlayerEngineContext& context,
                                                              GraphicItem* mainTimeline);
    static std::shared_ptr<MediaPlayerWrapper> initColorPlayer(MediaPlayerViewHost* container,
                                                               MediaPlayerDelegate* delegate,
                                                               const PlayerEngineContext& context,
                                                               GraphicItem* timeline,
                                                               std::shared_ptr<PlayerMediaObject> media);
    static std::shared_ptr<MediaPlayerWrapper> initCropPlayer(MediaPlayerViewHost* container,
                                                              MediaPlayerDelegate* delegate,
                                                              const PlayerEngineContext& context,
                                                              GraphicItem* timeline,
                                                              std::shared_ptr<PlayerMediaObject> media, bool dynamic);
    static std::shared_ptr<MediaPlayerWrapper> initSpeedPlayer(MediaPlayerViewHost* container,
                                                               MediaPlayerDelegate* delegate,
                                                               const PlayerEngineContext& context,
                                                               GraphicItem* timeline,
                                                               std::shared_ptr<PlayerMediaObject> media);
    static std::shared_ptr<MediaPlayerWrapper> initSubtitlePlayer(MediaPlayerViewHost* container,
                                                                  MediaPlayerDelegate* delegate,
                                                                  const PlayerEngineContext& context,
                                                                  GraphicItem* timeline,
                                                                  std::shared_ptr<PlayerMediaObject> media);
    // The same players made over the bridge's objects: the engine, hardware decoding and sync type
    // come from the application's settings; the main player previews the application's timeline
    // (none: no player), a sub-editor's player `timeline`.
    static std::shared_ptr<MediaPlayerWrapper> initMainPlayer(MediaPlayerViewHost* container,
                                                              MediaPlayerDelegate* delegate, VideoEditorAppWrapper& app);
    static std::shared_ptr<MediaPlayerWrapper> initColorPlayer(MediaPlayerViewHost* container,
                                                               MediaPlayerDelegate* delegate, TimelineWrapper& timeline,
                                                               std::shared_ptr<PlayerMediaObject> media);
    static std::shared_ptr<MediaPlayerWrapper> initCropPlayer(MediaPlayerViewHost* container,
                                                              MediaPlayerDelegate* delegate, TimelineWrapper& timeline,
                                                              std::shared_ptr<PlayerMediaObject> media, bool dynamic);
    static std::shared_ptr<MediaPlayerWrapper> initSpeedPlayer(MediaPlayerViewHost* container,
                                                               MediaPlayerDelegate* delegate, TimelineWrapper& timeline,
                                                               std::shared_ptr<PlayerMediaObject> media);
    static std::shared_ptr<MediaPlayerWrapper> initSubtitlePlayer(MediaPlayerViewHost* container,
                                                                  MediaPlayerDelegate* delegate,
                                                                  TimelineWrapper& timeline,
                                                                  std::shared_ptr<PlayerMediaObject> media);
    // The engine objects and settings of the application `app` (null: none) with engine `engine`.
    static PlayerEngineContext contextOf(VideoEditorAppWrapper* app, CApplication* engine);
    // Hands the callback records to the deferred pool; does not stop or delete the engine player.
    ~MediaPlayerWrapper() override;
    MediaPlayerWrapper(const MediaPlayerWrapper&) = delete;
    MediaPlayerWrapper& operator=(const MediaPlayerWrapper&) = delete;

    // Commands.
    bool play();
    void pause();
    void nextFrame();
    void prevFrame();
    void refreshFrame();
    // How many frames the main view has composited (its frame-shown count), and a GUI-thread call
    // after each (empty: none). Without a view the count stays 0.
    uint64_t framesShown() const;
    void setFrameShownHandler(std::function<void()> handler);
    void stateRecovery();
    double seek(double ms);
    double seekFile(double ms);
    double getTotalTime3();
    double getFileTimeInfo3(TLWRange* range);
    double getFileTime3() { return getFileTimeInfo3(nullptr); }
    double getVideoFrameRate();
    void setVolume(double volume);  // 0 to 100
    double volume();
    void reset(bool redraw);
    void resetOnly() { reset(true); }
    void reset();
    void setAVSyncType(int type);
    void setHWDecoding(bool on);
    void checkNvadia();
    void setProperties(QSizeF size, VideoFPS fps, const QColor& color);
    void setResources(Resource* resource);
    void setTimelineClip(GraphicItem* timeline, GraphicItem* clip);
    void setTimelineMedia(GraphicItem* timeline, std::shared_ptr<PlayerMediaObject> media);
    void setChosenItem(BlockResource* block);
    void setUnchosen() { setChosenItem(nullptr); }
    void enableTransEditor();
    void disableEditor();
    bool isEditorVisible() const;
    void showLines();
    void hiddenLines();
    void lockLines();
    void unlockLines();
    void deleteLines();
    bool isHiddenLines() const;
    bool isLockLines() const;
    void showColorOriginal(bool original);
    void setMainDeviceAspect(double aspect);
    void setAttachDeviceAspect(double aspect);
    void refreshAspectRatio();
    // The current frame at `size` pixels (a size below 0: the device's own), or a null image.
    QImage takeScreenshot(QSizeF size);
    void handlePlayerWindowBackingScaleFactorChange();
    void breakAllConnectionBetweenCococaAndCpp();
    // The display devices stop calling the engine side; no time or state report reaches the
    // delegate from now on.
    void stop();
    // Deletes the engine player and takes the views out of the container.
    void prepareRemove();

    IPlayer* PlayerInst() const { return player_; }
    // Puts `player` in the place of the engine player and returns the one it replaces (a test
    // interposes a forwarding player this way and hands the original back before prepareRemove).
    IPlayer* exchangePlayerInst(IPlayer* player) { return std::exchange(player_, player); }
    std::shared_ptr<PlayerMediaObject> getMediaObject() const { return mediaObject_; }
    int32_t playerType() const { return playerMode_; }
    bool isTimelinePlayer() const { return playerMode_ == TimelineMode; }
    bool isClipPlayer() const { return playerMode_ == ClipMode; }
    bool isResourcePlayer() const { return playerMode_ == ResourceMode; }
    bool isCurrSeekData(const void* seekRecord) const { return seekRecord != nullptr && seekRecord == seekUD_; }

    // Property accessors.
    bool haveVideo() const { return haveVideo_; }
    void setHaveVideo(bool on) { haveVideo_ = on; }
    bool haveAudio() const { return haveAudio_; }
    void setHaveAudio(bool on) { haveAudio_ = on; }
    int32_t playerDetail() const { return playerDetail_; }
    void setPlayerDetail(int32_t detail) { playerDetail_ = detail; }
    int32_t playerMode() const { return playerMode_; }
    void setPlayerMode(int32_t mode) { playerMode_ = mode; }
    MediaPlayerDelegate* delegate() const { return delegate_; }
    void setDelegate(MediaPlayerDelegate* delegate) { delegate_ = delegate; }
    MediaPlayerViewHost* container() const { return container_; }
    PlayerDevice* mainDevice() const { return mainDevice_.get(); }
    void setMainDevice(std::unique_ptr<PlayerDevice> device) { mainDevice_ = std::move(device); }
    PlayerDevice* attachedDevice() const { return attachedDevice_.get(); }
    // The screen scale takeScreenshot divides by (default: the primary screen's pixel ratio).
    void setScreenScaleProvider(std::function<double()> provider) { screenScale_ = std::move(provider); }

    // The engine's reports, as it calls them. Public so that a test can feed them in an order of
    // its choosing.
    static void EngineTime(void* record, void* seekRecord, double current, double total, double fileCurrent,
                           double fileTotal);
    static void EngineState(void* record, int state);
    static void EngineContent(void* user, bool hasVideo, bool hasAudio);
    static void EngineProgress(void* user, bool finished, double progress);
    PlayerCallbackUserData* timeRecord() const { return timeUD_; }
    PlayerCallbackUserData* stateRecord() const { return stateUD_; }
    SeekUserData* seekRecord() const { return seekUD_; }

    // MediaPlayerViewContianerProtocol.
    void doubleClickCallback() override;
    void disableClickCallback() override {}
    bool fullScreenStartState() override;
    void fullScreenPlayStateChange(int state) override;
    void fullScreenProgressChange(double progress, bool more) override;
    void fullScreenPlayItemChange(int item) override;
    void fullScreenDidExit() override;
    void showRefline() override;
    void hiddenEditorIfneed() override;

    // PlayerDeviceDelegate.
    void deviceAspectChangeCB(PlayerDevice* device, double aspect) override;
    void deviceChooseBlockCB(PlayerDevice* device, BlockResource* block, bool showMenu) override;
    void deviceHistPaintCB(PlayerDevice* device, ColorHistogram histogram) override;

private:
    MediaPlayerWrapper(MediaPlayerViewHost* container, MediaPlayerDelegate* delegate, int32_t detail);
    struct Kind;
    static std::shared_ptr<MediaPlayerWrapper> Make(const Kind& kind, MediaPlayerViewHost* container,
                                                    MediaPlayerDelegate* delegate, const PlayerEngineContext& context,
                                                    GraphicItem* timeline, std::shared_ptr<PlayerMediaObject> media);
    void construct(const Kind& kind, const PlayerEngineContext& context, GraphicItem* timeline);
    double screenScale() const;

    PlayerCallbackUserData* stateUD_ = nullptr;  // owned; to the pool at destruction
    PlayerCallbackUserData* timeUD_ = nullptr;   // owned; to the pool at destruction
    SeekUserData* seekUD_ = nullptr;             // owned; null before the first seek
    bool haveVideo_ = false;
    bool haveAudio_ = false;
    int32_t playerDetail_ = MainPlayer;
    int32_t playerMode_ = TimelineMode;
    IPlayer* player_ = nullptr;                  // owned; null after prepareRemove
    MediaPlayerDelegate* delegate_ = nullptr;    // not owned
    MediaPlayerViewHost* container_ = nullptr;   // not owned
    bool viewsHeld_ = false;
    std::unique_ptr<PlayerDevice> mainDevice_;
    std::unique_ptr<PlayerDevice> attachedDevice_;
    std::shared_ptr<PlayerMediaObject> mediaObject_;
    std::recursive_mutex seekLock_;
    std::function<double()> screenScale_;
};
