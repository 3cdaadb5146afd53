/*
 * Shows a speed curve over time and lets the user edit it with the mouse. Geometry is kept in view
 * points whose y grows upward from the bottom edge, and is flipped to widget points for painting.
 * A press grabs a key point or a control handle, moves pass through dragTo to the curve editor,
 * and the release repeats the last position to close the gesture. Outside a drag, edits end in
 * curveChanged, which rebuilds the key point tags, repaints and tells the delegate. The speed
 * ruler supplies the horizontal scale, the ruler drawer the vertical one.
 */
#include "timeline/CurveCanvasView.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QWheelEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPaintEvent>
#include <QFontMetricsF>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "bridge/CurveEditorWrapper.h"
#include "bridge/SpeedPropertyMgrWrapper.h"
#include "timeline/LTimelineRulerView.h"
#include "util/Localize.h"

namespace {

// Takes over a malloc'ed array of pointers: the pointers are copied to a vector and the array is
// freed, but not the objects they point to. A null array gives an empty vector, and a negative
// count is read as 0.
template <class T>
std::vector<T*> TakeArray(T** array, int count) {
    std::vector<T*> out;
    if (array != nullptr) {
        out.assign(array, array + std::max(0, count));
        std::free(array);
    }
    return out;
}

// Points on any of the four edges count as inside.
bool Within(const QRectF& square, QPointF p) {
    return p.x() >= square.left() && p.x() <= square.right() && p.y() >= square.top() && p.y() <= square.bottom();
}

}  // namespace

CurveCanvasView::CurveCanvasView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("CurveCanvasView"));
    setMouseTracking(true);
}

CurveCanvasView::~CurveCanvasView() = default;

// A null wrapper also clears the curve. The lock and snap settings then come from the view's own
// flags instead of the manager.
void CurveCanvasView::setPropertyMgr(const std::shared_ptr<SpeedPropertyMgrWrapper>& wrapper) {
    propertyMgr_ = wrapper;
    setCurve(wrapper != nullptr ? wrapper->speedCurveCopy() : nullptr);
}

// Replaces the editor first, because keyPoints() reads the curve through it. The valid range then
// spans the first to the last key: keys from 1000 to 5000 ms give location 1000 and length 4000.
// With a null curve or fewer than two keys the previous range stays.
void CurveCanvasView::setCurve(CubicCurve* curve) {
    curveEditor_ = CurveEditorWrapper::curveEditorWithCurve(curve, true);
    if (curve != nullptr) {
        const std::vector<SpeedCurvePoint*> keys = keyPoints();
        if (keys.size() >= 2) {
            clipValidRange_ = TLWMakeRange(keys.front()->time, keys.back()->time - keys.front()->time);
        }
    }
    if (curveEditor_ != nullptr) {
        // The observer is stored in the editor, so it holds a QPointer, which turns null when the
        // view is destroyed; a later call then does nothing.
        QPointer<CurveCanvasView> self(this);
        curveEditor_->setUndoRedoObserver([self](int status) {
            if (self != nullptr && self->delegate_ != nullptr) {
                self->delegate_->curveCanvasViewUndoRedoStatus(self, status);
            }
        });
    }
    refreshKeyPoints();
    update();
}

CubicCurve* CurveCanvasView::curve() const { return curveEditor_ != nullptr ? curveEditor_->curve() : nullptr; }

// Points per unit of curve value. The fallback of 60 matches that of lineGap(): five gaps of 12
// are also 60, so the grid lines lie one unit apart.
double CurveCanvasView::factor() const {
    return verticalRuler_ != nullptr && rulerDrawer_ != nullptr ? rulerDrawer_->factor() : 60.0;
}

double CurveCanvasView::lineGap() const {
    return verticalRuler_ != nullptr && rulerDrawer_ != nullptr ? rulerDrawer_->lineGap() : 12.0;
}

std::vector<SpeedCurvePoint*> CurveCanvasView::keyPoints() const {
    if (curve() == nullptr) {
        return {};
    }
    int count = 0;
    SpeedCurvePoint** keys = GetCurveKeyPoints(curve(), &count);
    return TakeArray(keys, count);
}

std::vector<CurveSegment*> CurveCanvasView::segments() const {
    if (curve() == nullptr) {
        return {};
    }
    int count = 0;
    CurveSegment** list = GetCurveSegments(curve(), &count);
    return TakeArray(list, count);
}

// Curve time is rounded to whole milliseconds and counted from the start of the valid range, never
// below 0: a key at 1500.4 in a range starting at 1000 is placed at 500 ms. The half point taken
// from y matches the grid lines, which are painted at y - 0.5.
QPointF CurveCanvasView::toUIPoint(CurvePoint point) const {
    const double t = std::max(0.0, std::round(point.x) - clipValidRange_.location);
    const double x = speedRulerView_ != nullptr ? speedRulerView_->posFromMsec(t) : t;
    return {x, point.y * factor() - 0.5 + yAnchor()};
}

// Adds the range start back, since the ruler counts from 0 while the curve keeps its own times:
// 500 ms on the ruler is 1500 in a range that starts at 1000.
CurvePoint CurveCanvasView::toCurvePoint(QPointF point) const {
    const double ms = speedRulerView_ != nullptr ? speedRulerView_->msecFromPos(point.x()) : point.x();
    return {static_cast<float>(ms + clipValidRange_.location), static_cast<float>((point.y() - yAnchor()) / factor())};
}

// The square is symmetric about its centre, so it serves both for y-up view points in hit tests
// and for widget points in painting.
QRectF CurveCanvasView::rectForUIPoint(QPointF point, bool clickDetect) {
    const double half = clickDetect ? kHitHalf : kDrawHalf;
    return {point.x() - half, point.y() - half, 2 * half, 2 * half};
}

// Flips y about the widget's height: in a view 300 high, a view y of 100 becomes widget y 200.
QPoint CurveCanvasView::widgetPointOf(QPointF viewPoint) const {
    return QPoint(static_cast<int>(std::lround(viewPoint.x())), static_cast<int>(std::lround(height() - viewPoint.y())));
}

// The visible part in y-up view points, or the whole view when nothing of it is visible. In a view
// 720 high, a visible strip from widget y 100 with height 200 becomes y 420 to 620.
QRectF CurveCanvasView::visibleViewRect() const {
    const QRect shown = visibleRegion().boundingRect();
    const QRect r = shown.isEmpty() ? rect() : shown;
    return {double(r.x()), double(height() - r.y() - r.height()), double(r.width()), double(r.height())};
}

// Builds new tags each time instead of updating the old ones, so a tag kept from before no longer
// follows the curve. Tag times count from the start of the valid range. A range of 50 ms or less
// gets no tags.
void CurveCanvasView::refreshKeyPoints() {
    curveKeyPoints_.clear();
    if (curve() == nullptr || clipValidRange_.length <= 50) {
        return;
    }
    const int selected = GetCurveSelectedPoint(curve());
    const std::vector<SpeedCurvePoint*> keys = keyPoints();
    for (size_t i = 0; i < keys.size(); ++i) {
        auto tag = std::make_shared<CurveKeyPoint>(static_cast<int>(i));
        tag->setTime(keys[i]->time - clipValidRange_.location);
        tag->setSelected(static_cast<int>(i) == selected);
        curveKeyPoints_.push_back(std::move(tag));
    }
}

// The shared last step of edits made outside a drag. Tags are rebuilt before the delegate is
// called, so it finds them up to date.
void CurveCanvasView::curveChanged() {
    refreshKeyPoints();
    update();
    if (delegate_ != nullptr) {
        delegate_->curveCanvasViewCurveDidChange(this);
    }
}

// Takes a y-up view point. With onLine just the time is passed on and the clicked height is
// dropped; otherwise both time and value go to the editor.
void CurveCanvasView::addPointAtPos(QPointF point, bool onLine) {
    if (curveEditor_ == nullptr) {
        return;
    }
    if (onLine) {
        const double ms = speedRulerView_ != nullptr ? speedRulerView_->msecFromPos(point.x()) : point.x();
        curveEditor_->addPointAtTime(ms + clipValidRange_.location);
    } else {
        const CurvePoint p = toCurvePoint(point);
        curveEditor_->addPoint(QPointF(p.x, p.y));
    }
    curveChanged();
}

void CurveCanvasView::removePointAtIndex(int index) {
    if (index < 0 || curveEditor_ == nullptr) {
        return;
    }
    curveEditor_->removePoint(index);
    curveChanged();
}

void CurveCanvasView::changeCurvePreset(int preset) {
    if (curveEditor_ == nullptr) {
        return;
    }
    curveEditor_->changePreset(preset);
    curveChanged();
}

bool CurveCanvasView::curveLocked() const {
    return propertyMgr_ != nullptr ? propertyMgr_->curveLocked() : lockedWithoutClip_;
}

// The view's own flag is set even when a manager holds the setting, so the last lock set here
// still applies once the manager is removed. The ruler is repainted along with the canvas.
void CurveCanvasView::lockCurve(bool locked) {
    if (propertyMgr_ != nullptr) {
        propertyMgr_->setCurveLocked(locked);
    }
    lockedWithoutClip_ = locked;
    update();
    if (speedRulerView_ != nullptr) {
        speedRulerView_->update();
    }
}

void CurveCanvasView::snapCurvePoint(bool snap) {
    if (propertyMgr_ != nullptr) {
        propertyMgr_->setCurvePointAutoSnap(snap);
    }
    snapWithoutClip_ = snap;
    update();
    if (speedRulerView_ != nullptr) {
        speedRulerView_->update();
    }
}

// The change is reported even when there is no editor.
void CurveCanvasView::undo() {
    if (curveEditor_ != nullptr) {
        curveEditor_->undo();
    }
    curveChanged();
}

void CurveCanvasView::redo() {
    if (curveEditor_ != nullptr) {
        curveEditor_->redo();
    }
    curveChanged();
}

// The width is that of the valid range at the current scale, but at least what fills the scroll
// area beside its vertical scroll bar. For a range 300 wide in an area 802 wide with a 15-point
// bar, the result is 785. The height follows from the vertical factor alone. The signal comes
// last, when the new size is set.
void CurveCanvasView::updateCanvasSize() {
    double w = 0;
    if (speedRulerView_ != nullptr) {
        w = speedRulerView_->pixelsFromMsec(clipValidRange_.length);
    }
    // A widget shown by a QScrollArea is a child of its viewport, so the area is two parents up.
    if (auto* area = qobject_cast<QScrollArea*>(parentWidget() != nullptr ? parentWidget()->parentWidget() : nullptr)) {
        w = std::max(w, double(area->width() - area->verticalScrollBar()->sizeHint().width() - 2));
    }
    resize(static_cast<int>(std::ceil(w)), static_cast<int>(std::lround(kUnits * factor())));
    if (verticalRuler_ != nullptr) {
        verticalRuler_->update();
    }
    Q_EMIT canvasResized();
}

// Snaps a y-up position to the anchor line or to a grid line, five line gaps apart, when it is
// closer than kSnapDistance. The anchor is tried first, then the lines above it, then those below,
// up to the edges of the visible part. Without a delegate, or when it gives no answer, y is
// returned unchanged.
double CurveCanvasView::alignY(double y) {
    const std::optional<bool> snap = delegate_ != nullptr ? delegate_->curveCanvasViewShouldSnap(this) : std::nullopt;
    if (!snap.value_or(false)) {
        return y;
    }
    const double gap = 5 * lineGap();
    const double anchor = yAnchor();
    if (std::fabs(anchor - y) < kSnapDistance) {
        return anchor;
    }
    // With a gap of 0 the loops below would not advance and could run forever.
    if (gap <= 0) {
        return y;
    }
    const QRectF visible = visibleViewRect();
    for (double g = anchor + gap; g < visible.y() + visible.height(); g += gap) {
        if (std::fabs(g - y) < kSnapDistance) {
            return g;
        }
    }
    for (double g = anchor - gap; g > visible.y(); g -= gap) {
        if (std::fabs(g - y) < kSnapDistance) {
            return g;
        }
    }
    return y;
}

std::optional<CurveCanvasView::MenuChoice> CurveCanvasView::contextChoiceAt(QPointF point) const {
    if (curveLocked() || curve() == nullptr) {
        return std::nullopt;
    }
    const std::vector<SpeedCurvePoint*> keys = keyPoints();
    // The first and last keys are left out, so no delete is offered for them: with five keys the
    // indices 3, 2 and 1 are tested. The size is cast to int before subtracting, so an empty list
    // gives -2 and skips the loop. Where points overlap, the later one wins.
    for (int i = static_cast<int>(keys.size()) - 2; i >= 1; --i) {
        const QPointF at = toUIPoint({keys[static_cast<size_t>(i)]->time, keys[static_cast<size_t>(i)]->value});
        if (Within(rectForUIPoint(at, true), point)) {
            return MenuChoice{true, i, true};
        }
    }
    const CurvePoint p = toCurvePoint(point);
    // CanAddCurvePoint returns 0 when the point can be added, so 0 enables the item.
    return MenuChoice{false, 0, CanAddCurvePoint(curve(), p.x, p.y) == 0};
}

// Tag 0 means add, and a tag from 1 up is the index of the key to remove. The two can't clash,
// because contextChoiceAt doesn't offer key 0 for removal.
void CurveCanvasView::rightMenuClicked(int tag) {
    if (tag < 1) {
        addPointAtPos(mousePoint_, false);
    } else {
        removePointAtIndex(tag);
    }
}

void CurveCanvasView::contextMenuEvent(QContextMenuEvent* event) {
    const QPointF p = viewPointOf(event->pos());
    const std::optional<MenuChoice> choice = contextChoiceAt(p);
    if (!choice) {
        return;
    }
    QMenu menu(this);
    QAction* item = nullptr;
    int tag = 0;
    if (choice->remove) {
        item = menu.addAction(LocalizedString(QStringLiteral("Delete Point")));
        tag = choice->index;
    } else {
        // Kept in a member because rightMenuClicked receives just the tag and needs the position
        // to add at.
        mousePoint_ = p;
        item = menu.addAction(LocalizedString(QStringLiteral("Add Point")));
        item->setEnabled(choice->enabled);
    }
    QPointer<CurveCanvasView> guard(this);
    if (menu.exec(event->globalPos()) == item && guard != nullptr && item->isEnabled()) {
        rightMenuClicked(tag);
    }
}

// Decides what a drag will move. Handles are tested before key points, so a handle lying over a
// key is taken first; holding Shift or Ctrl skips the handles and makes that key reachable.
// Nothing is grabbed on a locked curve or with another button.
void CurveCanvasView::mousePressEvent(QMouseEvent* event) {
    grab_ = Grab::kNone;
    if (event->button() != Qt::LeftButton || curveLocked() || curve() == nullptr) {
        return;
    }
    const QPointF p = viewPointOf(event->position().toPoint());
    const std::vector<SpeedCurvePoint*> keys = keyPoints();
    const std::vector<CurveSegment*> segs = segments();
    const auto ui = [this](CurvePoint c) { return toUIPoint(c); };
    const bool skipHandles = (event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier)) != 0;
    if (!skipHandles) {
        for (size_t i = 0; i < segs.size() && grab_ == Grab::kNone; ++i) {
            const CurveSegment& s = *segs[i];
            if (Within(rectForUIPoint(ui(s.ctrl1), true), p)) {
                grab_ = Grab::kOutHandle;
                // Segment i runs from key i to key i + 1, so its first handle belongs to key i and
                // its second to key i + 1. For segment 2 these are keys 2 and 3.
                grabIndex_ = static_cast<int>(i);
                anchor_ = ui(s.start);
                outSide_ = ui(s.ctrl1);
                // The first key has no segment before it and the last none after it, so the
                // missing opposite handle is set to (0, 0).
                inSide_ = i > 0 ? ui(segs[i - 1]->ctrl2) : QPointF(0, 0);
            } else if (Within(rectForUIPoint(ui(s.ctrl2), true), p)) {
                grab_ = Grab::kInHandle;
                grabIndex_ = static_cast<int>(i) + 1;
                anchor_ = ui(s.end);
                inSide_ = ui(s.ctrl2);
                outSide_ = i + 1 < segs.size() ? ui(segs[i + 1]->ctrl1) : QPointF(0, 0);
            }
        }
    }
    if (grab_ == Grab::kNone) {
        for (int i = static_cast<int>(keys.size()) - 1; i >= 0; --i) {
            const SpeedCurvePoint& k = *keys[static_cast<size_t>(i)];
            const QPointF at = ui({k.time, k.value});
            if (Within(rectForUIPoint(at, true), p)) {
                grab_ = Grab::kPoint;
                grabIndex_ = i;
                anchor_ = at;
                break;
            }
        }
    }
    if (grab_ == Grab::kNone) {
        return;
    }
    SetCurveSelectedPoint(curve(), grabIndex_);
    refreshKeyPoints();
    if (speedRulerView_ != nullptr) {
        speedRulerView_->update();
    }
    drawSpeedValue_ = grab_ == Grab::kPoint;
    // Stays false for a click without a move, which keeps the release from sending a position to
    // the editor that no drag has set.
    moved_ = false;
    if (pointerView_ != nullptr) {
        pointerView_->setDrawMouseline(false);
    }
    update();
}

// Sends one drag position to the editor and keeps the values sent, which the release repeats. A
// key point moves vertically only, at the x it was grabbed at. A handle moves freely on its own
// side of the key, and the opposite handle is realigned to it. moreEvent is true while the gesture
// goes on.
void CurveCanvasView::dragTo(QPointF q, bool moreEvent) {
    if (grab_ == Grab::kPoint) {
        const double y = alignY(q.y());
        lastValue_ = toCurvePoint(QPointF(anchor_.x(), y)).y;
        curveEditor_->movePointY(grabIndex_, lastValue_, moreEvent);
        return;
    }
    const auto cp = [](QPointF p) { return CurvePoint{p.x(), p.y()}; };
    const auto qp = [](CurvePoint p) { return QPointF(p.x, p.y); };
    if (grab_ == Grab::kOutHandle) {
        // The outgoing handle can't pass left of its key, nor the incoming one right of it: with
        // the key at x 200, dragging the outgoing handle to 150 leaves it at 200.
        outSide_ = QPointF(std::max(anchor_.x(), q.x()), q.y());
        inSide_ = qp(AlignControlHandle(cp(anchor_), cp(inSide_), cp(outSide_)));
    } else {
        inSide_ = QPointF(std::min(anchor_.x(), q.x()), q.y());
        outSide_ = qp(AlignControlHandle(cp(anchor_), cp(outSide_), cp(inSide_)));
    }
    // The incoming side is passed first and the outgoing second, whichever handle is being
    // dragged.
    lastStart_ = toCurvePoint(inSide_);
    lastEnd_ = toCurvePoint(outSide_);
    curveEditor_->moveControlLine(grabIndex_, qp(lastStart_), qp(lastEnd_), moreEvent);
}

void CurveCanvasView::mouseMoveEvent(QMouseEvent* event) {
    if (pointerView_ != nullptr) {
        // The pointer view gets widget coordinates, with y down, unlike the drag below.
        pointerView_->setMouseLoc(event->position(), true);
    }
    if (grab_ == Grab::kNone || !(event->buttons() & Qt::LeftButton)) {
        return;
    }
    const QPointF q = viewPointOf(event->position().toPoint());
    // Positions outside the canvas are ignored, not clamped.
    if (q.x() < 0 || q.x() > width() || q.y() < 0 || q.y() > height()) {
        return;
    }
    dragTo(q, true);
    moved_ = true;
    // The tags are refreshed here without curveChanged(), so the delegate hears of the change when
    // the button is released and not on each move.
    refreshKeyPoints();
    update();
}

void CurveCanvasView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || grab_ == Grab::kNone) {
        return;
    }
    if (moved_) {
        // The last position once more, ending the gesture: one undo step.
        if (grab_ == Grab::kPoint) {
            curveEditor_->movePointY(grabIndex_, lastValue_, false);
        } else {
            curveEditor_->moveControlLine(grabIndex_, QPointF(lastStart_.x, lastStart_.y), QPointF(lastEnd_.x, lastEnd_.y),
                                          false);
        }
    }
    update();
    // Also runs for a click without a move: the ruler's marker and the pointer go to the x of the
    // grabbed key, and the delegate is called.
    if (delegate_ != nullptr) {
        if (speedRulerView_ != nullptr) {
            speedRulerView_->setMarkerLocation(anchor_.x());
        }
        if (pointerView_ != nullptr) {
            pointerView_->setPointerLoc(anchor_.x());
        }
        delegate_->curveCanvasViewCurveDidChange(this);
    }
    grab_ = Grab::kNone;
    drawSpeedValue_ = false;
    if (pointerView_ != nullptr) {
        pointerView_->setDrawMouseline(true);
    }
    refreshKeyPoints();
    update();
}

namespace {
// The scale a Ctrl+wheel gesture and a pinch started from (one each for the process).
double g_wheelScale = 0;
double g_pinchScale = 0;
}  // namespace

// Zooms the time scale while Ctrl is held; otherwise the base class leaves the event to the
// parent, so the scroll area can scroll. The step is 1.5 whatever the wheel distance: three upward
// updates from 40 give 44.5.
void CurveCanvasView::wheelEvent(QWheelEvent* event) {
    if (!(event->modifiers() & Qt::ControlModifier) || speedRulerView_ == nullptr) {
        QWidget::wheelEvent(event);
        return;
    }
    event->accept();
    const QPointF delta = !event->pixelDelta().isNull() ? QPointF(event->pixelDelta()) : QPointF(event->angleDelta());
    const double step = delta.y() > 0 ? 1.5 : -1.5;
    switch (event->phase()) {
        case Qt::ScrollBegin: g_wheelScale = speedRulerView_->scalePercent(); break;
        // Updates add to the scale stored at the start of the gesture and are passed with true as
        // unfinished; the end sends the sum again with false. A wheel without phases does both in
        // one step from the ruler's current scale. Mainly horizontal movement doesn't zoom.
        case Qt::ScrollUpdate:
            if (std::fabs(delta.y()) > std::fabs(delta.x())) {
                g_wheelScale += step;
                speedRulerView_->setScalePercent(g_wheelScale, true);
            }
            break;
        case Qt::ScrollEnd: speedRulerView_->setScalePercent(g_wheelScale, false); break;
        case Qt::NoScrollPhase:
            if (std::fabs(delta.y()) > std::fabs(delta.x())) {
                g_wheelScale = speedRulerView_->scalePercent() + step;
                speedRulerView_->setScalePercent(g_wheelScale, false);
            }
            break;
        default: break;
    }
}

bool CurveCanvasView::event(QEvent* event) {
    if (event->type() == QEvent::NativeGesture && speedRulerView_ != nullptr) {
        auto* gesture = static_cast<QNativeGestureEvent*>(event);
        switch (gesture->gestureType()) {
            case Qt::BeginNativeGesture: g_pinchScale = speedRulerView_->scalePercent(); return true;
            case Qt::ZoomNativeGesture:
                // Only the direction of the pinch counts: each event changes the scale by 1,
                // whatever its size.
                g_pinchScale += gesture->value() > 0 ? 1 : -1;
                speedRulerView_->setScalePercent(g_pinchScale, true);
                return true;
            case Qt::EndNativeGesture: speedRulerView_->setScalePercent(g_pinchScale, false); return true;
            default: break;
        }
    }
    return QWidget::event(event);
}

void CurveCanvasView::leaveEvent(QEvent*) {
    if (pointerView_ != nullptr) {
        // Passes the last known position back with false, so the location is kept while the mouse
        // is outside.
        pointerView_->setMouseLoc(pointerView_->mouseLoc(), false);
    }
}

void CurveCanvasView::resizeEvent(QResizeEvent*) {
    if (pointerView_ != nullptr) {
        pointerView_->setGeometry(rect());
    }
}

// The time given to the delegate counts from the start of the valid range, as the range's location
// isn't added. The marker and the pointer are moved before the delegate is asked to seek.
void CurveCanvasView::rulerViewDidMoveMarker(LTimelineRulerView* ruler, double location, bool more) {
    if (ruler == nullptr) {
        return;
    }
    const double ms = ruler->msecFromPos(location);
    ruler->setMarkerLocation(location);
    if (pointerView_ != nullptr) {
        pointerView_->setPointerLoc(location);
    }
    if (delegate_ != nullptr) {
        delegate_->curveCanvasViewSeek(this, ms, more);
    }
}

// The canvas is resized first; then the pointer is placed again, because the marker's position in
// points changes with the scale.
void CurveCanvasView::rulerViewScaleToFactor(LTimelineRulerView* ruler, double) {
    updateCanvasSize();
    if (pointerView_ != nullptr && ruler != nullptr) {
        pointerView_->setPointerLoc(ruler->markerLocation());
    }
    update();
}

// Gives the positions the ruler's marker can snap to: both ends of the range and every key tag.
// Keys at 0, 1500 and 4000 ms in a range 4000 long give five entries, the ends being listed twice.
// When snapping is off the result is empty.
std::optional<std::vector<double>> CurveCanvasView::rulerViewAutoSnapLocations(LTimelineRulerView* ruler) {
    const bool snap = propertyMgr_ != nullptr ? propertyMgr_->curvePointAutoSnap() : snapWithoutClip_;
    if (!snap || ruler == nullptr) {
        return std::nullopt;
    }
    std::vector<double> positions{0.0, ruler->posFromMsec(clipValidRange_.length)};
    for (const std::shared_ptr<CurveKeyPoint>& tag : curveKeyPoints_) {
        positions.push_back(ruler->pixelsFromMsec(tag->time()));
    }
    return positions;
}

// Turns a curve value into a speed, with 0 as normal speed: 1 gives "2.0", 0 gives "1.0", and -1
// gives 0.5, shown as "1/2.0". The limit just under 1 keeps tiny negative values from reading
// "1/1.0".
QString CurveCanvasView::SpeedLabelText(double value) {
    const double speed = value > 0 ? value + 1 : 1 / (std::fabs(value) + 1);
    return speed > 0.9999 ? QString::asprintf("%.1f", speed) : QString::asprintf("1/%.1f", 1 / speed);
}

// Paints from back to front: background, grid, lines, then dots and the speed label. Without a
// curve, or with a range under 50 ms, it stops after the grid. A locked curve keeps its line and
// hollow dots but shows no guides, handles or selection.
void CurveCanvasView::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0x1f, 0x1f, 0x1f));
    if (factor() <= 0.0001) {
        return;
    }
    const QRectF r = QRectF(event->rect());
    const auto w = [this](QPointF p) { return QPointF(p.x(), height() - p.y()); };  // view point to widget
    const auto yW = [this](double yUp) { return height() - yUp; };
    // The grid of the labelled ticks.
    const double gap = 5 * lineGap();
    if (gap > 0.0001) {
        painter.setPen(QPen(QColor(0x25, 0x25, 0x25), 1));
        for (double y = yAnchor() + gap; y < height(); y += gap) {
            painter.drawLine(QPointF(r.left(), yW(y - 0.5)), QPointF(r.right(), yW(y - 0.5)));
        }
        for (double y = yAnchor() - gap; y > 0; y -= gap) {
            painter.drawLine(QPointF(r.left(), yW(y - 0.5)), QPointF(r.right(), yW(y - 0.5)));
        }
    }
    if (curve() == nullptr || clipValidRange_.length < 50) {
        return;
    }
    const bool locked = curveLocked();
    const int selected = GetCurveSelectedPoint(curve());
    const std::vector<SpeedCurvePoint*> keys = keyPoints();
    const std::vector<CurveSegment*> segs = segments();
    QPainterPath dots;
    QPainterPath guides;
    QPainterPath selectedDot;
    QPainterPath selectedGuide;
    std::optional<double> selectedValue;
    QRectF selectedRect;
    for (size_t i = 0; i < keys.size(); ++i) {
        const QPointF u = w(toUIPoint({keys[i]->time, keys[i]->value}));
        const QRectF square = rectForUIPoint(u, false);
        dots.addEllipse(square);
        guides.moveTo(u.x(), r.top());
        guides.lineTo(u.x(), r.bottom());
        if (static_cast<int>(i) == selected) {
            selectedDot.addEllipse(square);
            selectedGuide.moveTo(u.x(), r.top());
            selectedGuide.lineTo(u.x(), r.bottom());
            selectedValue = keys[i]->value;
            selectedRect = square;
        }
    }
    QPainterPath path;
    QPainterPath handleLines;
    QPainterPath handleDots;
    for (size_t i = 0; i < segs.size(); ++i) {
        const CurveSegment& s = *segs[i];
        if (i == 0) {
            path.moveTo(w(toUIPoint(s.start)));
        }
        path.cubicTo(w(toUIPoint(s.ctrl1)), w(toUIPoint(s.ctrl2)), w(toUIPoint(s.end)));
        // The selected key's handles come from two segments: for key 2, segment 1 gives the
        // incoming handle and segment 2 the outgoing one. The first and last keys therefore show
        // one handle each.
        if (static_cast<int>(i) + 1 == selected) {
            handleLines.moveTo(w(toUIPoint(s.end)));
            handleLines.lineTo(w(toUIPoint(s.ctrl2)));
            handleDots.addEllipse(rectForUIPoint(w(toUIPoint(s.ctrl2)), false).adjusted(2, 2, -2, -2));
        }
        if (static_cast<int>(i) == selected) {
            handleLines.moveTo(w(toUIPoint(s.start)));
            handleLines.lineTo(w(toUIPoint(s.ctrl1)));
            handleDots.addEllipse(rectForUIPoint(w(toUIPoint(s.ctrl1)), false).adjusted(2, 2, -2, -2));
        }
    }
    // Must happen before the clip is built, or the hidden handles would still cut gaps into the
    // lines of a locked curve.
    if (locked) {
        handleDots = QPainterPath();
    }
    painter.setRenderHint(QPainter::Antialiasing);
    if (!path.isEmpty()) {
        painter.save();
        QPainterPath clip;
        clip.addRect(r);
        // Cuts the dots out of the painted area so that no line runs through the hollow circles.
        // The restore below drops this clip before the dots themselves are drawn.
        painter.setClipPath(clip.subtracted(dots).subtracted(handleDots));
        painter.setPen(QPen(QColor(0xc7, 0xc7, 0xc7), 1));
        painter.drawLine(QPointF(r.left(), yW(yAnchor())), QPointF(r.right(), yW(yAnchor())));
        painter.setBrush(Qt::NoBrush);
        if (!locked) {
            QColor blue(0x29, 0x5e, 0xd9);
            blue.setAlphaF(0.25);
            painter.setPen(QPen(blue, 1));
            painter.drawPath(guides);
            if (!selectedGuide.isEmpty()) {
                QColor green(0x00, 0xff, 0x59);
                green.setAlphaF(0.6);
                painter.setPen(QPen(green, 1));
                painter.drawPath(selectedGuide);
            }
        }
        painter.setPen(QPen(QColor(0xe6, 0xc3, 0x29), 1));
        painter.drawPath(path);
        if (!locked) {
            painter.setPen(QPen(QColor(0x16, 0x68, 0xe5), 1));
            painter.drawPath(handleLines);
        }
        painter.restore();
    }
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::white, 1));
    painter.drawPath(dots);
    if (!selectedDot.isEmpty() && !locked) {
        painter.fillPath(selectedDot, Qt::white);
        // The label shows while a key point is being dragged, after the first move; a plain click
        // or a handle drag shows none.
        if (selectedValue && drawSpeedValue_ && moved_) {
            const QString text = SpeedLabelText(*selectedValue);
            const QFontMetricsF metrics(painter.font());
            double x = selectedRect.right() + 1;
            // When the label would start beyond the visible right edge, it goes to the left of the
            // dot instead, shifted by its own width and 3 points.
            if (x > visibleRegion().boundingRect().right()) {
                x = selectedRect.left() - metrics.horizontalAdvance(text) - 3;
            }
            painter.setPen(QColor(0xc0, 0xc0, 0xc0));
            // The label's origin one point above and right of the dot (y-up), as text sits on its baseline.
            painter.drawText(QPointF(x, selectedRect.top() - 1 - metrics.descent()), text);
        }
    }
    if (!locked) {
        painter.setPen(QPen(Qt::white, 2));
        painter.drawPath(handleDots);
    }
}
