#include "controls/SplitView.h"

#include <QChildEvent>
#include <QCursor>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>

#include "controls/KitColors.h"
#include "util/NSColorFromHex.h"

namespace {

// How far a divider's handle (and its hover strip) reaches to each side.
constexpr int kGrabReach = 2;

QColor Hex(const char* hex) { return NSColorFromHex(QString::fromLatin1(hex)); }

}  // namespace

QRectF SplitViewGeometry::HoverZone(const QRectF& pane, bool sideBySide, double thickness) {
    if (sideBySide) {
        return QRectF(pane.right() - kGrabReach, pane.top(), thickness + 2 * kGrabReach, pane.height());
    }
    return QRectF(pane.left(), pane.bottom() - kGrabReach, pane.width(), thickness + 2 * kGrabReach);
}

QRectF SplitViewGeometry::DividerAfter(const QRectF& pane, bool sideBySide, double thickness) {
    if (sideBySide) {
        return QRectF(pane.right(), pane.top(), thickness, pane.height());
    }
    return QRectF(pane.left(), pane.bottom(), pane.width(), thickness);
}

int SplitViewGeometry::HoverIndex(const QPointF& point, const std::vector<QRectF>& panes, bool sideBySide,
                                  double thickness) {
    for (size_t i = 0; i < panes.size(); ++i) {
        if (panes[i].isNull()) {
            continue;
        }
        // Half-open: the zone's far edges belong to what follows it.
        const QRectF zone = HoverZone(panes[i], sideBySide, thickness);
        if (point.x() >= zone.left() && point.x() < zone.right() && point.y() >= zone.top() &&
            point.y() < zone.bottom()) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

SplitView::SplitView(Qt::Orientation orientation, QWidget* parent) : QSplitter(orientation, parent) {
    setHandleWidth(static_cast<int>(dividerThickness()));
    setOpaqueResize(true);
}

double SplitView::dividerThickness() const {
    return SplitViewGeometry::DividerThickness(orientation() == Qt::Horizontal);
}

void SplitView::setMousehoverInDivider(int index) {
    if (index == mousehoverInDivider_) {
        return;
    }
    mousehoverInDivider_ = index;
    update();
    for (int i = 0; i < count(); ++i) {
        handle(i)->update();
    }
}

bool SplitView::isDividerLit(int index) const {
    return mousehoverInDivider_ >= 0 && mousehoverInDivider_ < count() && index == mousehoverInDivider_;
}

void SplitView::mouseMovedTo(const QPointF& point) {
    std::vector<QRectF> panes;
    panes.reserve(static_cast<size_t>(count()));
    for (int i = 0; i < count(); ++i) {
        QWidget* pane = widget(i);
        // A hidden pane has no divider after it (QSplitter hides that handle too); a collapsed one
        // keeps its zero-width frame and its divider.
        panes.emplace_back(pane->isHidden() ? QRectF() : QRectF(pane->geometry()));
    }
    setMousehoverInDivider(SplitViewGeometry::HoverIndex(point, panes, orientation() == Qt::Horizontal,
                                                         dividerThickness()));
}

void SplitView::endLiveResize() {
    mouseMovedTo(mapFromGlobal(QCursor::pos()));
}

void SplitView::drawDivider(QPainter& painter, const QRectF& rect, int index) const {
    const bool lit = isDividerLit(index);
    if (orientation() == Qt::Horizontal) {
        const QColor normal = Hex("0x1e1e1e");
        painter.fillRect(rect, lit ? Blended(SystemBlueColor(0.5), normal) : normal);
        return;
    }
    const QColor fill = Hex("0x2a2a2a");
    painter.fillRect(rect, fill);
    // Two 1-pt lines across the divider's first and second rows.
    const QColor first = lit ? Blended(SystemBlueColor(0.2), fill) : Hex("0x141414");
    const QColor second = lit ? Blended(SystemBlueColor(0.5), fill) : Hex("0x303030");
    painter.fillRect(QRectF(rect.left(), rect.top(), rect.width(), 1.0), first);
    painter.fillRect(QRectF(rect.left(), rect.top() + 1.0, rect.width(), 1.0), second);
}

QSplitterHandle* SplitView::createHandle() {
    auto* handle = new SplitViewHandle(orientation(), this);
    follow(handle);
    return handle;
}

void SplitView::childEvent(QChildEvent* event) {
    QSplitter::childEvent(event);
    if (event->type() == QEvent::ChildAdded && event->child()->isWidgetType()) {
        follow(static_cast<QWidget*>(event->child()));
    }
}

void SplitView::follow(QWidget* widget) {
    widget->removeEventFilter(this);
    widget->installEventFilter(this);
}

bool SplitView::eventFilter(QObject* watched, QEvent* event) {
    auto* w = qobject_cast<QWidget*>(watched);
    if (w != nullptr && w->parentWidget() == this) {
        switch (event->type()) {
        case QEvent::Enter:
            mouseMovedTo(w->mapTo(this, static_cast<QEnterEvent*>(event)->position()));
            break;
        case QEvent::MouseMove:
        case QEvent::HoverMove:
            if (event->type() == QEvent::MouseMove) {
                mouseMovedTo(w->mapTo(this, static_cast<QMouseEvent*>(event)->position()));
            } else {
                mouseMovedTo(w->mapTo(this, static_cast<QHoverEvent*>(event)->position()));
            }
            break;
        case QEvent::MouseButtonRelease:
            // A divider drag ended: the panes moved under the pointer.
            if (qobject_cast<QSplitterHandle*>(w) != nullptr) {
                mouseMovedTo(w->mapTo(this, static_cast<QMouseEvent*>(event)->position()));
            }
            break;
        default:
            break;
        }
    }
    return QSplitter::eventFilter(watched, event);
}

void SplitView::resizeEvent(QResizeEvent* event) {
    QSplitter::resizeEvent(event);
    if (underMouse()) {
        endLiveResize();
    }
}

SplitViewHandle::SplitViewHandle(Qt::Orientation orientation, SplitView* parent)
    : QSplitterHandle(orientation, parent), view_(parent) {
    setMouseTracking(true);
    // The handle takes the pointer over its whole reach but paints only the divider.
    setAttribute(Qt::WA_MouseNoMask, true);
}

void SplitViewHandle::resizeEvent(QResizeEvent* event) {
    // QSplitterHandle's own tiny-handle margins are replaced (not run): both orientations reach 2 pt.
    const QMargins reach = orientation() == Qt::Horizontal ? QMargins(kGrabReach, 0, kGrabReach, 0)
                                                           : QMargins(0, kGrabReach, 0, kGrabReach);
    if (contentsMargins() != reach) {
        setContentsMargins(reach);
    }
    setMask(QRegion(contentsRect()));
    QWidget::resizeEvent(event);
}

void SplitViewHandle::mousePressEvent(QMouseEvent* event) {
    // QSplitterHandle keeps the press's offset from the handle's edge and later places the divider
    // that far before the pointer; measured from the divider itself, the divider follows the
    // pointer exactly.
    const QPointF shift = orientation() == Qt::Horizontal ? QPointF(contentsMargins().left(), 0)
                                                          : QPointF(0, contentsMargins().top());
    QMouseEvent fromDivider(event->type(), event->position() - shift, event->scenePosition(),
                            event->globalPosition(), event->button(), event->buttons(), event->modifiers(),
                            event->pointingDevice());
    QSplitterHandle::mousePressEvent(&fromDivider);
    event->setAccepted(fromDivider.isAccepted());
}

void SplitViewHandle::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    // Handle i stands between pane i - 1 and pane i.
    view_->drawDivider(painter, QRectF(contentsRect()), view_->indexOf(this) - 1);
}
