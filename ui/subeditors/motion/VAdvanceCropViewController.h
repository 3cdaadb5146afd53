#pragma once
// The motion editor: animates the crop frame of one video clip over its time. The clip plays in
// the editor's own preview, where the crop frame of the chosen key frame is dragged; below it the
// strip shows the clip's thumbnails under a frame ruler whose numbered flags are the camera key
// frames and whose marker is the play-head. Key frames are added, removed, moved along the ruler,
// stepped through and reset; ready-made camera motions are previewed as extra flags while the
// pointer rests on a preset tile and inserted over the stretch after the play-head. Every change is
// one step of the sub-edit's private undo stack; Done keeps them all as one change of the main
// editor. Times: file times count from the start of the clip's media file, clip times from the
// clip's first frame (ms).

#include <QPointer>
#include <QVariantMap>

#include <memory>
#include <vector>

#include "bridge/CropPlayerDelegate.h"
#include "bridge/MediaPlayerWrapper.h"
#include "bridge/MotionPreset.h"
#include "bridge/PropertyMgrBaseWrapper.h"
#include "controls/MouseTrackingCollectionView.h"
#include "subeditors/VESubViewController.h"
#include "subeditors/motion/CameraTagModel.h"
#include "subeditors/motion/CropPicDocView.h"
#include "subeditors/motion/MotionListModeBar.h"
#include "subeditors/motion/MotionStripRules.h"
#include "timeline/LTimelineRulerView.h"
#include "util/TLWRange.h"

class GradienBGMouseOverButton;
class MainProgressSilder;
class MediaPlayerSplitViewContianer;
class MotionPointerView;
class QAbstractButton;
class QPushButton;
class QBoxLayout;
class QScrollArea;
class QSlider;
class QSplitter;
class QStackedWidget;
class TimelineAVClip;
class TimelineMotionScreenShot;
class VideoPropertyMgrWrapper;

class VAdvanceCropViewController : public VESubViewController,
                                   public SubEditorPlayerDelegate,
                                   public CropPlayerDelegate,
                                   public LTimelineTagDelegate,
                                   public PropertySubEditorProtocol,
                                   public CropPicDocViewDelegate,
                                   public MotionListModeDelegate,
                                   public MouseTrackingCollectionViewDelegate {
    Q_OBJECT
public:
    // The height of the preset panel while shown (points).
    static constexpr int kPresetPanelHeight = 106;
    // The tags of the menu's frame-step items.
    static constexpr int kStepBackwardTag = 5007;
    static constexpr int kStepForwardTag = 5008;

    explicit VAdvanceCropViewController(QWidget* parent = nullptr);
    ~VAdvanceCropViewController() override;

    // ---- the sub-editor contract ----
    void startWith(TimelineWrapper* timeline, TimelineClipMirror* clip) override;
    void endEdit(bool keep) override;
    bool haveSubChanges() const override;
    bool resizeWindow() const override { return true; }
    QSize sizeHint() const override { return {1400, 820}; }
    // How long after the start the preview starts playing (ms).
    void setStartDelayMs(int ms) { startDelayMs_ = ms; }

    // ---- key frames and tags ----
    // Rebuilds the tags from the clip's key frames; `seek`: the preview goes to the selected one.
    void reloadCameraTagsData(bool seek);
    // Copies every key frame's values into its tag and settles the selection (only while there are
    // as many tags as key frames).
    void updateNodeProperty();
    // Chooses a key frame (null: none) and puts the play-head on it.
    void selectCameraTag(const std::shared_ptr<CameraPosTag>& tag) override;
    // The crop of the key frame at file time `t`: "frame" (centre and size), "ratio", "angle".
    QVariantMap collectNodeFrameStatus(double t) const;
    // A key-frame change of the sub-edit; after a change that ran, the tags follow the model.
    bool performSubChange(const QVariantMap& arguments, unsigned event);

    // ---- bottom-bar actions ----
    void onAddRemovePointClicked(QObject* sender);
    void onUndoRedoClicked(QObject* sender);
    void onResetButtonClicked();
    void onDoneAction() { callDone(); }
    void onPrevOrNextPointButtonClicked(QObject* sender);
    void onFitSizeButtonClicked();
    void onZoomInOutButtonClicked(QObject* sender);
    void onZoomSliderAction(bool released);
    void onCameraPresetDisplayButtonClicked();
    void motionPresetButtonClicked(QObject* sender);
    // Modes: 0 the strip, 1 the list.
    int mode() const { return bar_->mode(); }

    // ---- transport ----
    void onProgressSliderAction(double value, bool continues);
    void onPlayStopButtonAction(QObject* sender);
    void onBackwardOrForwardButtonAction(QObject* sender, int tag = 0);
    void startPlaying();

    // ---- the strip ----
    void setCurveCanvasLocation(double clipMs);
    void requestTrackThumbnail() override;
    void stripClicked(QPointF point) override;
    void rulerViewDidMoveMarker(LTimelineRulerView* ruler, double location, bool more) override;
    void rulerViewStartScale(LTimelineRulerView* ruler) override;
    void rulerViewScaleToFactor(LTimelineRulerView* ruler, double factor) override;
    void rulerViewEndScale(LTimelineRulerView* ruler) override;
    // Flags of the ruler.
    bool timelineRulerViewNewTagAtPos(LTimelineRulerView* ruler, double pos) override;
    void timelineRulerViewSelectTag(LTimelineRulerView* ruler, LTimelineRulerTag* tag) override;
    void timelineRulerViewStartMoveTag(LTimelineRulerView* ruler, LTimelineRulerTag* tag) override;
    void timelineRulerViewMoveTag(LTimelineRulerView* ruler, LTimelineRulerTag* tag, double location) override;
    void timelineRulerViewEndMoveTag(LTimelineRulerView* ruler, LTimelineRulerTag* tag) override;
    bool timelineRulerViewRightClickTag(LTimelineRulerView*, LTimelineRulerTag*) override { return true; }

    // ---- presets ----
    motionstrip::PresetRange rangeOfActiveMotion() const;
    void presetItemBlockCallback(const MotionPreset& preset);
    int numberOfItemsInSection(MouseTrackingCollectionView* view, int section) override;
    std::unique_ptr<MouseTrackingCollectionViewItem> itemForIndexPath(MouseTrackingCollectionView* view,
                                                                      CVIndexPath path) override;
    std::optional<QSizeF> itemSizeForSection(MouseTrackingCollectionView*, int) override;
    void itemMouseHoverChanged(MouseTrackingCollectionView* view, CVIndexPath path, bool entered) override;

    // ---- player and crop reports ----
    void onTimeChanged3(MediaPlayerWrapper*, double, double) override {}
    void onFileTimeChanged3(MediaPlayerWrapper* player, double currentMs, double totalMs) override;
    void onStateChanged(MediaPlayerWrapper* player, int state) override;
    void onAspectChanged(MediaPlayerWrapper* player, double aspect, bool attached) override;
    void onCropGeometryChanged(MediaPlayerWrapper* player) override;
    void onCropOperationStart(MediaPlayerWrapper* player) override;
    void onCropOperationEnd(MediaPlayerWrapper* player) override;
    void propertyUndoStatusChanged(int status) override;
    // A list row deleted its key frame.
    void onKeyFrameNodeDeleteNotification();
    // The list rows' reports (a row edits its key frame through the same sub-edit).
    void keyFrameNodeDeleted(const std::shared_ptr<CameraPosTag>& tag) override;
    void keyFrameChangePerformed(unsigned event) override;
    std::shared_ptr<VideoPropertyMgrWrapper> keyFramePropertyMgr() const override { return propertyMgr_; }
    TLWRange keyFrameClipValidRange() const override { return clipValidRange_; }
    int rulerFramerate() const override;

    // ---- state, for the window and the tests ----
    TLWRange clipValidRange() const { return clipValidRange_; }
    const CameraTagList& cameraTags() const override { return cameraTags_; }
    std::shared_ptr<CameraPosTag> curSelectedTag() const override { return curSelectedTag_; }
    bool isPlaying() const { return playing_; }
    void setPlaying(bool playing) { playing_ = playing; }
    double dragTagFromTime() const { return dragTagFromTime_; }
    double dragTagToTime() const { return dragTagToTime_; }
    const QVariantMap& tagFrameInfo() const { return tagFrameInfo_; }
    MediaPlayerWrapper* cropPlayer() const { return cropPlayer_.get(); }
    std::shared_ptr<VideoPropertyMgrWrapper> propertyMgr() const { return propertyMgr_; }
    TimelineMotionScreenShot* timelineScreenshot() const { return timelineScreenshot_.get(); }
    const QList<MotionPreset>& cropPresetDatas() const { return cropPresetDatas_; }
    int thumbnailRequests() const { return thumbnailRequests_; }

    // ---- controls ----
    MediaPlayerSplitViewContianer* playerGLViews() const { return playerViews_; }
    LTimelineRulerView* rulerView() const { return ruler_; }
    QScrollArea* scrollView() const { return scroll_; }
    CropPicDocView* documentView() const { return docView_; }
    MotionPointerView* pointerView() const { return pointerView_; }
    QSplitter* splitView() const { return split_; }
    MotionListModeBar* listModeBar() const { return bar_; }
    QStackedWidget* tabView() const { return bar_->tabView(); }
    QWidget* bottomViewContainer() const;
    MouseTrackingCollectionView* cropPresetCollectionView() const { return presetView_; }
    QWidget* cameraPresetContainerView() const { return presetContainer_; }
    MainProgressSilder* playProgressSlider() const { return progressSlider_; }
    QPushButton* playbackButton() const { return bar_->playbackButton(); }
    QPushButton* stopButton() const { return bar_->stopButton(); }
    QPushButton* backwardButton() const { return bar_->backwardButton(); }
    QPushButton* forwarButton() const { return bar_->forwarButton(); }
    QPushButton* addPointBtn() const { return bar_->addPointBtn(); }
    QPushButton* removePointBtn() const { return bar_->removePointBtn(); }
    QPushButton* undoBtn() const { return bar_->undoBtn(); }
    QPushButton* redoBtn() const { return bar_->redoBtn(); }
    QPushButton* resetBtn() const { return bar_->resetBtn(); }
    QPushButton* prevTagBtn() const { return bar_->prevTagBtn(); }
    QPushButton* nextTagBtn() const { return bar_->nextTagBtn(); }
    QPushButton* fitSizeButton() const { return fitSizeButton_; }
    QPushButton* zoomOutButton() const { return zoomOutButton_; }
    QPushButton* zoomInButton() const { return zoomInButton_; }
    QSlider* zoomSlider() const { return zoomSlider_; }
    QPushButton* cameraPresetDisplayButton() const { return presetDisplayButton_; }
    QPushButton* cropPresetGoLeft() const { return presetGoLeft_; }
    QPushButton* cropPresetGoRight() const { return presetGoRight_; }
    QAbstractButton* timelineModeButton() const;
    QAbstractButton* listModeButton() const;
    QPushButton* doneButton() const { return doneButton_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildView();
    void buildStrip(QWidget* page);
    void buildBottomBar(QBoxLayout* into);
    void buildPresetPanel(QWidget* parent);
    void redrawStrip();
    void pauseIfPlaying();
    double clipEnd() const { return clipValidRange_.location + clipValidRange_.length; }
    double sliderPercent(double clipMs) const;
    bool canAddMore() const { return static_cast<int>(cameraTags_.size()) < motionstrip::kMaxKeyFrames; }
    void updateAddButtonForPosition(double x);
    void clampDivider();
    void updateBottomBarControls();
    // After a key-frame change that ran: the tags follow the model (rebuilt when the count changed).
    void refreshTagsFromModel();
    void reloadPresets();

    TimelineWrapper* timeline_ = nullptr;
    QPointer<TimelineClipMirror> clip_;
    TLWRange clipValidRange_{0.0, 0.0};
    CameraTagList cameraTags_;
    std::shared_ptr<CameraPosTag> curSelectedTag_;
    QVariantMap tagFrameInfo_;
    double dragTagFromTime_ = 0.0;
    double dragTagToTime_ = 0.0;
    bool draggingTag_ = false;  // a key frame's flag is being dragged
    bool playing_ = false;
    bool started_ = false;
    bool ended_ = false;
    int startDelayMs_ = 250;
    int sliderTag_ = 0;  // 110 after a frame step: the next report is shown although paused
    int thumbnailRequests_ = 0;
    std::shared_ptr<MediaPlayerWrapper> cropPlayer_;
    std::shared_ptr<VideoPropertyMgrWrapper> propertyMgr_;
    std::shared_ptr<TimelineMotionScreenShot> timelineScreenshot_;
    QList<MotionPreset> cropPresetDatas_;

    MediaPlayerSplitViewContianer* playerViews_ = nullptr;
    QSplitter* split_ = nullptr;
    LTimelineRulerView* ruler_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    CropPicDocView* docView_ = nullptr;
    MotionPointerView* pointerView_ = nullptr;
    MotionListModeBar* bar_ = nullptr;  // a child QObject
    QWidget* presetContainer_ = nullptr;
    MouseTrackingCollectionView* presetView_ = nullptr;
    MainProgressSilder* progressSlider_ = nullptr;
    QPushButton* fitSizeButton_ = nullptr;
    QPushButton* zoomOutButton_ = nullptr;
    QPushButton* zoomInButton_ = nullptr;
    QSlider* zoomSlider_ = nullptr;
    QPushButton* presetDisplayButton_ = nullptr;
    QPushButton* presetGoLeft_ = nullptr;
    QPushButton* presetGoRight_ = nullptr;
    QPushButton* doneButton_ = nullptr;
};
