#include "timeline/CurveCanvasView.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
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

template <class T>
std::vector<T*> TakeArray(T** array, int count) {
    std::vector<T*> out;
    if (array != nullptr) {
        out.assign(array, array + std::max(0, count));
        std::free(array);
    }
    return out;
}

bool Within(const QRectF& square, QPointF p) {
    return p.x() >= square.left() && p.x() <= square.right() && p.y() >= square.top() && p.y() <= square.bottom();
}

}  // namespace

CurveCanvasView::CurveCanvasView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("CurveCanvasView"));
    setMouseTracking(true);
}

CurveCanvasView::~CurveCanvasView() = default;

void CurveCanvasView::setPropertyMgr(const std::shared_ptr<SpeedPropertyMgrWrapper>& wrapper) {
    propertyMgr_ = wrapper;
    setCurve(wrapper != nullptr ? wrapper->speedCurveCopy() : nullptr);
}

void CurveCanvasView::setCurve(CubicCurve* curve) {
    curveEditor_ = CurveEditorWrapper::curveEditorWithCurve(curve, true);
    if (curve != nullptr) {
        const std::vector<SpeedCurvePoint*> keys = keyPoints();
        if (keys.size() >= 2) {
            clipValidRange_ = TLWMakeRange(keys.front()->time, keys.back()->time - keys.front()->time);
        }
    }
    if (curveEditor_ != nullptr) {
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

QPointF CurveCanvasView::toUIPoint(CurvePoint point) const {
    const double t = std::max(0.0, std::round(point.x) - clipValidRange_.location);
    const double x = speedRulerView_ != nullptr ? speedRulerView_->posFromMsec(t) : t;
    return {x, point.y * factor() - 0.5 + yAnchor()};
}

CurvePoint CurveCanvasView::toCurvePoint(QPointF point) const {
    const double ms = speedRulerView_ != nullptr ? speedRulerView_->msecFromPos(point.x()) : point.x();
    return {static_cast<float>(ms + clipValidRange_.location), static_cast<float>((point.y() - yAnchor()) / factor())};
}

QRectF CurveCanvasView::rectForUIPoint(QPointF point, bool clickDetect) {
    const double half = clickDetect ? kHitHalf : kDrawHalf;
    return {point.x() - half, point.y() - half, 2 * half, 2 * half};
}

QPoint CurveCanvasView::widgetPointOf(QPointF viewPoint) const {
    return QPoint(static_cast<int>(std::lround(viewPoint.x())), static_cast<int>(std::lround(height() - viewPoint.y())));
}

QRectF CurveCanvasView::visibleViewRect() const {
    const QRect shown = visibleRegion().boundingRect();
    const QRect r = shown.isEmpty() ? rect() : shown;
    return {double(r.x()), double(height() - r.y() - r.height()), double(r.width()), double(r.height())};
}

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

void CurveCanvasView::curveChanged() {
    refreshKeyPoints();
    update();
    if (delegate_ != nullptr) {
        delegate_->curveCanvasViewCurveDidChange(this);
    }
}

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

void CurveCanvasView::updateCanvasSize() {
    double w = 0;
    if (speedRulerView_ != nullptr) {
        w = speedRulerView_->pixelsFromMsec(clipValidRange_.length);
    }
    if (auto* area = qobject_cast<QScrollArea*>(parentWidget() != nullptr ? parentWidget()->parentWidget() : nullptr)) {
        w = std::max(w, double(area->width() - area->verticalScrollBar()->sizeHint().width() - 2));
    }
    resize(static_cast<int>(std::ceil(w)), static_cast<int>(std::lround(kUnits * factor())));
    if (verticalRuler_ != nullptr) {
        verticalRuler_->update();
    }
    Q_EMIT canvasResized();
}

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
    for (int i = static_cast<int>(keys.size()) - 2; i >= 1; --i) {
        const QPointF at = toUIPoint({keys[static_cast<size_t>(i)]->time, keys[static_cast<size_t>(i)]->value});
        if (Within(rectForUIPoint(at, true), point)) {
            return MenuChoice{true, i, true};
        }
    }
    const CurvePoint p = toCurvePoint(point);
    return MenuChoice{false, 0, CanAddCurvePoint(curve(), p.x, p.y) == 0};
}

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
        mousePoint_ = p;
        item = menu.addAction(LocalizedString(QStringLiteral("Add Point")));
        item->setEnabled(choice->enabled);
    }
    QPointer<CurveCanvasView> guard(this);
    if (menu.exec(event->globalPos()) == item && guard != nullptr && item->isEnabled()) {
        rightMenuClicked(tag);
    }
}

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
                grabIndex_ = static_cast<int>(i);
                anchor_ = ui(s.start);
                outSide_ = ui(s.ctrl1);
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
    moved_ = false;
    update();
}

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
        outSide_ = QPointF(std::max(anchor_.x(), q.x()), q.y());
        inSide_ = qp(AlignControlHandle(cp(anchor_), cp(inSide_), cp(outSide_)));
    } else {
        inSide_ = QPointF(std::min(anchor_.x(), q.x()), q.y());
        outSide_ = qp(AlignControlHandle(cp(anchor_), cp(outSide_), cp(inSide_)));
    }
    lastStart_ = toCurvePoint(inSide_);
    lastEnd_ = toCurvePoint(outSide_);
    curveEditor_->moveControlLine(grabIndex_, qp(lastStart_), qp(lastEnd_), moreEvent);
}

void CurveCanvasView::mouseMoveEvent(QMouseEvent* event) {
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
    if (delegate_ != nullptr) {
        if (speedRulerView_ != nullptr) {
            speedRulerView_->setMarkerLocation(anchor_.x());
        }
        delegate_->curveCanvasViewCurveDidChange(this);
    }
    grab_ = Grab::kNone;
    drawSpeedValue_ = false;
    refreshKeyPoints();
    update();
}

void CurveCanvasView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0x1f, 0x1f, 0x22));
    const auto toWidget = [this](QPointF p) { return QPointF(p.x(), height() - p.y()); };
    // The grid lines of the labelled ticks and the 1x line.
    const double gap = 5 * lineGap();
    painter.setPen(QPen(QColor(0x33, 0x33, 0x38), 1));
    if (gap > 0.0001) {
        for (double g = yAnchor() + gap; g < height(); g += gap) {
            painter.drawLine(toWidget({0, g}), toWidget({double(width()), g}));
        }
        for (double g = yAnchor() - gap; g > 0; g -= gap) {
            painter.drawLine(toWidget({0, g}), toWidget({double(width()), g}));
        }
    }
    painter.setPen(QPen(QColor(0x6a, 0x6a, 0x70), 1));
    painter.drawLine(toWidget({0, yAnchor() - 0.5}), toWidget({double(width()), yAnchor() - 0.5}));
    if (curve() == nullptr || clipValidRange_.length < 50) {
        return;
    }
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    const std::vector<CurveSegment*> segs = segments();
    for (size_t i = 0; i < segs.size(); ++i) {
        const CurveSegment& s = *segs[i];
        if (i == 0) {
            path.moveTo(toWidget(toUIPoint(s.start)));
        }
        path.cubicTo(toWidget(toUIPoint(s.ctrl1)), toWidget(toUIPoint(s.ctrl2)), toWidget(toUIPoint(s.end)));
    }
    painter.setPen(QPen(QColor(0x2e, 0xc2, 0x8a), 2));
    painter.drawPath(path);
    const std::vector<SpeedCurvePoint*> keys = keyPoints();
    const int selected = GetCurveSelectedPoint(curve());
    for (size_t i = 0; i < keys.size(); ++i) {
        const QPointF at = toWidget(toUIPoint({keys[i]->time, keys[i]->value}));
        const bool isSelected = static_cast<int>(i) == selected && !curveLocked();
        painter.setPen(QPen(Qt::white, 1.5));
        painter.setBrush(isSelected ? QBrush(Qt::white) : QBrush(QColor(0x1f, 0x1f, 0x22)));
        painter.drawEllipse(at, kDrawHalf - 1, kDrawHalf - 1);
    }
}
