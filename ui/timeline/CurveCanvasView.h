#pragma once
// The editing surface of the speed-curve editor (the speed ruler reads its key points and lock): one clip's speed curve over the span of media time
// the clip uses. Key points are selected and dragged up or down (their speed), Bezier handles bend
// the curve, points are added and deleted from a context menu. The canvas edits a private copy of
// the clip's curve through CurveEditorWrapper; every finished gesture is one undo step, and the
// owner hears of it through CurveCanvasViewDelegate.
//
// Coordinates: "view points" are y-up (0 at the canvas's bottom) as the curve counts; the horizontal
// axis is media time through the speed ruler (LTimelineRulerView), the vertical axis the value v
// (1x = 0, 2x = 1, 1/2 = -1) at the vertical ruler's `factor` points per unit.

#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

#include "attr/CubicBezierUtil.h"
#include "timeline/CanvasPointerView.h"
#include "timeline/CurveKeyPoint.h"
#include "timeline/VerticalRulerDrawer.h"
#include "timeline/LTimelineRulerView.h"
#include "util/TLWRange.h"

class CurveEditorWrapper;
class CurveCanvasView;
class SpeedPropertyMgrWrapper;

class CurveCanvasViewDelegate {
public:
    virtual ~CurveCanvasViewDelegate() = default;
    virtual void curveCanvasViewCurveDidChange(CurveCanvasView* canvas) { (void)canvas; }
    virtual void curveCanvasViewSeek(CurveCanvasView* canvas, double ms, bool more) {
        (void)canvas;
        (void)ms;
        (void)more;
    }
    virtual void curveCanvasViewUndoRedoStatus(CurveCanvasView* canvas, int status) {
        (void)canvas;
        (void)status;
    }
    // No answer (the default) means no snapping.
    virtual std::optional<bool> curveCanvasViewShouldSnap(CurveCanvasView* canvas) {
        (void)canvas;
        return std::nullopt;
    }
};

class CurveCanvasView : public QWidget, public LTimelineRulerClient {
    Q_OBJECT
public:
    // Half the side of the hit square around a point, and of the drawn square.
    static constexpr double kHitHalf = 12.0;
    static constexpr double kDrawHalf = 6.0;
    // A snapped key point comes to a grid line from closer than this.
    static constexpr double kSnapDistance = 7.0;
    // The canvas spans this many units of v, 1x in the middle.
    static constexpr double kUnits = 63.0;

    explicit CurveCanvasView(QWidget* parent = nullptr);
    ~CurveCanvasView() override;

    // Takes a copy of the clip's curve and an editor over it.
    void setPropertyMgr(const std::shared_ptr<SpeedPropertyMgrWrapper>& wrapper);
    // Edits `curve` (owned from now on) without a clip; the property wrapper is kept.
    void setCurve(CubicCurve* curve);
    std::shared_ptr<SpeedPropertyMgrWrapper> propertyMgr() const { return propertyMgr_; }
    CurveEditorWrapper* curveEditor() const { return curveEditor_.get(); }
    CubicCurve* curve() const;
    TLWRange clipValidRange() const { return clipValidRange_; }
    bool drawSpeedValue() const { return drawSpeedValue_; }
    QPointF mousePoint() const { return mousePoint_; }

    CurveCanvasViewDelegate* delegate() const { return delegate_; }
    void setDelegate(CurveCanvasViewDelegate* delegate) { delegate_ = delegate; }
    // The vertical ruler (redrawn with the canvas) and its drawer, which holds the scale; the drawer
    // belongs to the ruler and is read only while the ruler lives.
    QWidget* verticalRuler() const { return verticalRuler_; }
    void setVerticalRuler(QWidget* ruler, const VerticalRulerDrawer* drawer) {
        verticalRuler_ = ruler;
        rulerDrawer_ = drawer;
    }
    LTimelineRulerView* speedRulerView() const { return speedRulerView_; }
    void setSpeedRulerView(LTimelineRulerView* ruler) { speedRulerView_ = ruler; }

    CanvasPointerView* pointerView() const { return pointerView_; }
    void setPointerView(CanvasPointerView* view) { pointerView_ = view; }
    // The speed label of a value: "%.1f" of the speed, "1/%.1f" below 1x.
    static QString SpeedLabelText(double value);

    // Points per unit of v (the vertical ruler's factor; 60 without one) and its tick spacing.
    double factor() const;
    double lineGap() const;

    // Geometry (view points y-up).
    double yAnchor() const { return height() * 0.5; }
    QPointF toUIPoint(CurvePoint point) const;
    CurvePoint toCurvePoint(QPointF point) const;
    static QRectF rectForUIPoint(QPointF point, bool clickDetect);
    QPointF viewPointOf(const QPoint& widgetPos) const { return {double(widgetPos.x()), height() - double(widgetPos.y())}; }
    QPoint widgetPointOf(QPointF viewPoint) const;
    // The part of the canvas shown in its scroll area, in view points (the whole canvas without one).
    QRectF visibleViewRect() const;

    // One tag per valid key point in time order (time from the start of the valid span, its index,
    // whether selected); empty when there is no curve, the valid span is 50 ms or shorter, or there
    // is no valid point. Refreshed whenever the canvas's curve changes.
    const std::vector<std::shared_ptr<CurveKeyPoint>>& curveKeyPoints() const { return curveKeyPoints_; }
    // Tags given from outside (a canvas without a curve).
    void setCurveKeyPoints(std::vector<std::shared_ptr<CurveKeyPoint>> points) { curveKeyPoints_ = std::move(points); }
    void refreshKeyPoints();

    void addPointAtPos(QPointF point, bool onLine);
    void removePointAtIndex(int index);
    void changeCurvePreset(int preset);
    void lockCurve(bool locked);
    void snapCurvePoint(bool snap);
    bool curveLocked() const;
    void setCurveLocked(bool locked) { lockCurve(locked); }
    void undo();
    void redo();
    void updateCanvasSize();
    double alignY(double y);

    // The context menu's item at a view point: delete (with the key index) or add (enabled or not).
    struct MenuChoice {
        bool remove = false;
        int index = 0;
        bool enabled = true;
    };
    std::optional<MenuChoice> contextChoiceAt(QPointF point) const;
    void rightMenuClicked(int tag);

    // The speed ruler's reports: the marker moved (the owner seeks), the ruler zoomed (the canvas
    // resizes), and where a dragged marker snaps (the span's ends and the key points, when snapping).
    void rulerViewDidMoveMarker(LTimelineRulerView* ruler, double location, bool more) override;
    void rulerViewStartScale(LTimelineRulerView*) override {}
    void rulerViewScaleToFactor(LTimelineRulerView* ruler, double factor) override;
    void rulerViewEndScale(LTimelineRulerView*) override { update(); }
    std::optional<std::vector<double>> rulerViewAutoSnapLocations(LTimelineRulerView* ruler) override;

    // What a press grabbed, while the button is down.
    enum class Grab { kNone, kPoint, kOutHandle, kInHandle };
    Grab grab() const { return grab_; }

Q_SIGNALS:
    // The canvas was resized (the rulers follow).
    void canvasResized();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void leaveEvent(QEvent* event) override;
    // Ctrl+wheel and pinch zoom the time ruler; a plain wheel scrolls.
    void wheelEvent(QWheelEvent* event) override;
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void curveChanged();
    void dragTo(QPointF q, bool moreEvent);
    std::vector<SpeedCurvePoint*> keyPoints() const;
    std::vector<CurveSegment*> segments() const;

    std::shared_ptr<SpeedPropertyMgrWrapper> propertyMgr_;
    std::unique_ptr<CurveEditorWrapper> curveEditor_;
    TLWRange clipValidRange_{0, 0};
    bool drawSpeedValue_ = false;
    QPointF mousePoint_;
    CurveCanvasViewDelegate* delegate_ = nullptr;  // not owned
    QPointer<QWidget> verticalRuler_;
    const VerticalRulerDrawer* rulerDrawer_ = nullptr;  // the ruler's
    std::vector<std::shared_ptr<CurveKeyPoint>> curveKeyPoints_;
    QPointer<LTimelineRulerView> speedRulerView_;
    QPointer<CanvasPointerView> pointerView_;
    bool lockedWithoutClip_ = false;
    bool snapWithoutClip_ = true;

    // The gesture in progress.
    Grab grab_ = Grab::kNone;
    int grabIndex_ = -1;
    QPointF anchor_;
    QPointF inSide_;
    QPointF outSide_;
    bool moved_ = false;
    double lastValue_ = 0;
    CurvePoint lastStart_{};
    CurvePoint lastEnd_{};
};
