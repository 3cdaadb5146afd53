#pragma once
// The speed-curve editor: shapes one clip's speed over time. The clip plays in its own preview; its
// speed curve lies on a scrollable canvas with a time ruler in frames above (the inner key points
// as flags) and the vertical speed ruler beside it. Buttons add, remove and reset key points, undo
// and redo the curve's own steps, lock the curve, switch snapping and zoom. Every change of the
// curve is written into the clip at once and leaves the preview paused at the play-head under the
// new curve; Done keeps the whole edit as one step of the main editor, closing without saving
// gives the clip its curve back.

#include <QPointer>

#include <memory>

#include "bridge/MediaPlayerWrapper.h"
#include "subeditors/VESubViewController.h"
#include "subeditors/speed/VerticalScalableRuler.h"
#include "timeline/CurveCanvasView.h"
#include "util/TLWRange.h"

class MediaPlayerViewContianer;
class QPushButton;
class QScrollArea;
class SpeedPropertyMgrWrapper;

class SpeedCurveViewController : public VESubViewController,
                                 public MediaPlayerDelegate,
                                 public CurveCanvasViewDelegate,
                                 public LTimelineTagDelegate {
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

    // Player callbacks.
    void onTimeChanged3(MediaPlayerWrapper*, double, double) override {}
    void onStateChanged(MediaPlayerWrapper*, int state) override;
    void onAspectChanged(MediaPlayerWrapper*, double, bool) override {}
    void onFileChoosed(MediaPlayerWrapper*, BlockResource*, bool) override {}
    void onExportAvalibleChanged(MediaPlayerWrapper*) override {}
    void onLongRunningMsg(MediaPlayerWrapper*, double, bool) override {}
    void onHistogramPaint(MediaPlayerWrapper*, const QPainterPath&, const QPainterPath&, const QPainterPath&) override {}
    void onFullScreenExited(MediaPlayerWrapper*) override {}
    void showGeomotryEditor() override {}
    void hiddenGeomotryEditor() override {}
    void showRefLines() override {}

private:
    void updateRemoveButton();
    bool selectedIsInner() const;

    TimelineWrapper* timeline_ = nullptr;
    QPointer<TimelineClipMirror> clip_;
    TLWRange clipValidRange_{0, 0};
    bool canAddPoint_ = false;
    bool playing_ = false;
    bool started_ = false;
    bool ended_ = false;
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
};
