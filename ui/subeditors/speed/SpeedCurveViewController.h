#pragma once
// The speed-curve editor: shapes one clip's speed over time. The clip plays in its own preview; its
// speed curve lies on a scrollable canvas with a time ruler in frames above (the inner key points
// as flags) and the vertical speed ruler beside it. Buttons add, remove and reset key points, undo
// and redo the curve's own steps, lock the curve, switch snapping and zoom. Every change of the
// curve is written into the clip at once and leaves the preview paused at the play-head under the
// new curve; Done keeps the whole edit as one step of the main editor, closing without saving
// gives the clip its curve back.
//
// Above the curve a collapsible panel holds a strip of ready-made curves (SpeedPresets.h); its first
// tile opens a pop-up picker of constant speeds. A choice replaces the curve as one step of the
// curve's own undo stack; the strip always marks the tile the current curve comes from.

#include <QPointer>

#include <QElapsedTimer>

#include <memory>
#include <optional>

#include "bridge/MediaPlayerWrapper.h"
#include "controls/MouseTrackingCollectionView.h"
#include "subeditors/VESubViewController.h"
#include "subeditors/speed/VerticalScalableRuler.h"
#include "timeline/CurveCanvasView.h"
#include "util/TLWRange.h"

class ConstantSpeedItemView;
class MainProgressSilder;
class MediaPlayerViewContianer;
class QSlider;
class QSplitter;
class QPushButton;
class QScrollArea;
class QVariantAnimation;
class SpeedPropertyMgrWrapper;

class SpeedCurveViewController : public VESubViewController,
                                 public SubEditorPlayerDelegate,
                                 public CurveCanvasViewDelegate,
                                 public LTimelineTagDelegate,
                                 public MouseTrackingCollectionViewDelegate {
    Q_OBJECT
public:
    explicit SpeedCurveViewController(QWidget* parent = nullptr);
    ~SpeedCurveViewController() override;

    void startWith(TimelineWrapper* timeline, TimelineClipMirror* clip) override;
    void endEdit(bool keep) override;
    bool haveSubChanges() const override;
    bool resizeWindow() const override { return true; }
    QSize sizeHint() const override { return {960, 720}; }

    // The canvas's reports.
    void curveCanvasViewCurveDidChange(CurveCanvasView* canvas) override;
    void curveCanvasViewSeek(CurveCanvasView* canvas, double ms, bool more) override;
    void curveCanvasViewUndoRedoStatus(CurveCanvasView* canvas, int status) override;
    std::optional<bool> curveCanvasViewShouldSnap(CurveCanvasView* canvas) override;

    // The key point flags on the time ruler: selecting seeks to the point, a drag moves it in time
    // as one undo step recorded at the release.
    void timelineRulerViewSelectTag(LTimelineRulerView* ruler, LTimelineRulerTag* tag) override;
    void timelineRulerViewStartMoveTag(LTimelineRulerView* ruler, LTimelineRulerTag* tag) override;
    void timelineRulerViewMoveTag(LTimelineRulerView* ruler, LTimelineRulerTag* tag, double location) override;
    void timelineRulerViewEndMoveTag(LTimelineRulerView* ruler, LTimelineRulerTag* tag) override;

    // The buttons' actions.
    void onUndoOrRedo(QPushButton* sender);
    void onResetAll();
    void onAddPoint();
    void onRemovePoint();
    void onLockClicked();
    void onSnapToRulerClicked();
    // The audio keeps its pitch (off) or follows the speed (on): a step of the curve's own undo stack.
    void onAudioChangeTone();
    void onTimelineFitSize();
    void onTimelineZoomin();
    void onTimelineZoomout();
    void onDoneAction() { callDone(); }
    // The preset strip follows the clip: the audio-tone switch, and the tile of the curve's preset
    // selected (without choosing it again) when exactly one tile has it.
    void updateCollectionViewSelection();
    // The strip's data source and delegate. A click on the Constant tile selects nothing: it opens
    // the picker, or closes it when it is open.
    int numberOfItemsInSection(MouseTrackingCollectionView* view, int section) override;
    std::unique_ptr<MouseTrackingCollectionViewItem> itemForIndexPath(MouseTrackingCollectionView* view,
                                                                      CVIndexPath path) override;
    std::optional<QSizeF> itemSizeForSection(MouseTrackingCollectionView* view, int section) override;
    std::optional<QMarginsF> insetForSection(MouseTrackingCollectionView* view, int section) override;
    std::set<CVIndexPath> shouldSelectItems(MouseTrackingCollectionView* view,
                                            const std::set<CVIndexPath>& paths) override;
    void didSelectItems(MouseTrackingCollectionView* view, const std::set<CVIndexPath>& paths) override;
    // A press on the Constant tile while it is lit (the clip's speed is constant) selects nothing new:
    // it opens or closes the picker here.
    void itemPressed(MouseTrackingCollectionView* view, MouseTrackingCollectionViewItem* item, int clickCount,
                     Qt::MouseButton button) override;
    // The gap between tiles for the strip's current width.
    double presetLineSpacing() const;
    // The strip was resized: the tiles are spread anew, the selection kept.
    void collectionViewFrameDidChange();
    void popoverDidClose();
    // The panel's button: shown (112) when on, collapsed (10) when off; the strip reloads.
    void displayQuickSpeedScrollView(bool on);
    // The arrows: the left one scrolls the strip to its start, the right one to its end.
    void updatePresetSelection(QPushButton* sender);
    void changeQuickSpeedContainerViewHeight(double height);
    double currentHeightOfQuickSpeedContainerView() const { return quickSpeedHeight_; }
    // A picker choice: the curve becomes that constant speed and the ruler is refitted.
    void chooseConstantPreset(int index);

    // The transport. The timeline report moves the seek slider, the file report the play-head; both
    // only while playing or right after a frame step. Stop resets slider and play-head (no time
    // texts); a frame step outside the span only pauses.
    void onPlaybackAction();
    void onStopAction();
    // `senderTag`: 100 (previous button) or 5007 (left arrow) step back, 200 (next button) or 5008
    // (right arrow) forward; anything else stays on the frame under the marker.
    void onPlayPrevOrNextFrameAction(int senderTag);
    void onSeekAction(double percent, bool continues);
    // The zoom slider: a drag is one scaling gesture ending at the release.
    void onTimelineZoomSliderChanged(int value, bool more);
    // The divider between the preview and the curve stays within 40-60 % of the split's height:
    // the allowed range of the upper pane's height (both 0 without a height).
    static std::pair<int, int> dividerBounds(int splitHeight);

    // Puts the ruler's marker and the play-head line at `ms` from the start of the span.
    void setCurveCanvasLocation(double ms);
    // The file time the player seeks to for a play-head at file time `t`: held inside the span.
    double clampedFileTime(double t) const;

    bool isPlaying() const { return playing_; }
    TLWRange clipValidRange() const { return clipValidRange_; }
    bool canAddPoint() const { return canAddPoint_; }
    CurveCanvasView* curveCanvasView() const { return canvas_; }
    CanvasPointerView* pointerView() const { return pointerView_; }
    LTimelineRulerView* horRulerView() const { return horRuler_; }
    VerticalScalableRuler* verRulerView() const { return verRuler_; }
    QScrollArea* curveScrollView() const { return scroll_; }
    std::shared_ptr<SpeedPropertyMgrWrapper> propertyMgr() const { return propertyMgr_; }
    MediaPlayerWrapper* speedPlayer() const { return speedPlayer_.get(); }
    QPushButton* addPointBtn() const { return addPointBtn_; }
    QPushButton* removePointBtn() const { return removePointBtn_; }
    QPushButton* undoBtn() const { return undoBtn_; }
    QPushButton* redoBtn() const { return redoBtn_; }
    QPushButton* resetBtn() const { return resetBtn_; }
    QPushButton* lockButton() const { return lockButton_; }
    QPushButton* autoSnapButton() const { return autoSnapButton_; }
    QPushButton* audioToneCheckButton() const { return audioToneButton_; }
    QPushButton* doneButton() const { return doneButton_; }
    QPushButton* zoomInButton() const { return zoomInButton_; }
    QPushButton* zoomOutButton() const { return zoomOutButton_; }
    MainProgressSilder* progressSlider() const { return progressSlider_; }
    QPushButton* playbackButton() const { return playbackButton_; }
    QPushButton* stopButton() const { return stopButton_; }
    QPushButton* prevButton() const { return prevButton_; }
    QPushButton* nextButton() const { return nextButton_; }
    QSlider* timelineScaleSlider() const { return scaleSlider_; }
    QSplitter* splitView() const { return split_; }
    bool frameStepPending() const { return stepPending_; }
    // The player time of the last timeline report before the last end of the stream.
    double endOfStreamAt() const { return endOfStreamAt_; }
    QWidget* quickSpeedContainerView() const { return quickSpeedContainer_; }
    QPushButton* quickSpeedDisplayButton() const { return quickSpeedButton_; }
    MouseTrackingCollectionView* speedPresetCollectionView() const { return presetView_; }
    QScrollArea* presetScrollView() const { return presetScroll_; }
    QPushButton* presetGoLeft() const { return presetGoLeft_; }
    QPushButton* presetGoRight() const { return presetGoRight_; }
    // The pop-up of constant speeds (made once) and the picker it shows now (a new one each time).
    QWidget* constantPopover() const { return popover_; }
    ConstantSpeedItemView* constantPicker() const { return picker_; }

    // Player callbacks.
    void onTimeChanged3(MediaPlayerWrapper*, double currentMs, double totalMs) override;
    void onFileTimeChanged3(MediaPlayerWrapper*, double currentMs, double totalMs) override;
    void onStateChanged(MediaPlayerWrapper*, int state) override;
    void onAspectChanged(MediaPlayerWrapper*, double, bool) override {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildPresetPanel(QWidget* panel);
    QWidget* buildTransport(QWidget* parent);
    void keepDividerInBounds();
    // The seek slider at a player (timeline) time.
    void showPlayerTime(double playerMs);
    void showConstantPicker();
    // Opens the picker of constant speeds, or closes it when it is open (never reopened by the click
    // that closed it).
    void toggleConstantPicker();
    void updateRemoveButton();
    bool selectedIsInner() const;

    TimelineWrapper* timeline_ = nullptr;
    QPointer<TimelineClipMirror> clip_;
    TLWRange clipValidRange_{0, 0};
    bool canAddPoint_ = false;
    bool playing_ = false;
    bool started_ = false;
    bool ended_ = false;
    // A frame step was asked for: the next report is shown although the player is paused.
    bool stepPending_ = false;
    double lastTimeReport_ = 0;
    double endOfStreamAt_ = -1;
    std::shared_ptr<MediaPlayerWrapper> speedPlayer_;
    std::shared_ptr<SpeedPropertyMgrWrapper> propertyMgr_;
    // The clip's curve as the editor found it, given back when the edit is not kept (owned).
    CubicCurve* originalCurve_ = nullptr;

    // Children (owned by this widget).
    MediaPlayerViewContianer* playerViews_ = nullptr;
    LTimelineRulerView* horRuler_ = nullptr;
    VerticalScalableRuler* verRuler_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    CurveCanvasView* canvas_ = nullptr;
    CanvasPointerView* pointerView_ = nullptr;  // a child of the canvas
    QPushButton* undoBtn_ = nullptr;
    QPushButton* redoBtn_ = nullptr;
    QPushButton* resetBtn_ = nullptr;
    QPushButton* addPointBtn_ = nullptr;
    QPushButton* removePointBtn_ = nullptr;
    QPushButton* lockButton_ = nullptr;
    QPushButton* autoSnapButton_ = nullptr;
    QPushButton* audioToneButton_ = nullptr;
    QPushButton* fitButton_ = nullptr;
    QPushButton* zoomInButton_ = nullptr;
    QPushButton* zoomOutButton_ = nullptr;
    QPushButton* doneButton_ = nullptr;
    QSplitter* split_ = nullptr;
    MainProgressSilder* progressSlider_ = nullptr;
    QPushButton* playbackButton_ = nullptr;
    QPushButton* stopButton_ = nullptr;
    QPushButton* prevButton_ = nullptr;
    QPushButton* nextButton_ = nullptr;
    QSlider* scaleSlider_ = nullptr;

    // The preset panel.
    QWidget* quickSpeedContainer_ = nullptr;
    QPushButton* quickSpeedButton_ = nullptr;
    QScrollArea* presetScroll_ = nullptr;
    MouseTrackingCollectionView* presetView_ = nullptr;
    QPushButton* presetGoLeft_ = nullptr;
    QPushButton* presetGoRight_ = nullptr;
    QWidget* popover_ = nullptr;
    ConstantSpeedItemView* picker_ = nullptr;
    QVariantAnimation* panelAnimation_ = nullptr;
    double quickSpeedHeight_ = 0;
    // The strip's selection as the user or the clip last set it (a Constant click keeps it).
    std::optional<int> stripSelection_;
    // When the pop-up last closed: the click on the Constant tile that closed it must not reopen it.
    QElapsedTimer popoverClosed_;
};
