/*
 * Draws the speed scale beside the curve canvas and turns drags and fit requests into a new scale
 * and scroll position. Both end in scaleRuler, which stores the factor in the drawer, resizes the
 * canvas to match and then scrolls it. The canvas is given a pointer to the same drawer, so the
 * two widgets share one scale. Scrolling comes back through the scroll bar's signal, which
 * repaints the ruler at the canvas's new position.
 */
#include "subeditors/speed/VerticalScalableRuler.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>
#include <cmath>

#include "timeline/CurveCanvasView.h"

VerticalScalableRuler::VerticalScalableRuler(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("VerticalScalableRuler"));
    // Move events are needed without a pressed button, so that the cursor can change on hover.
    setMouseTracking(true);
}

// Copies into the existing member, so the drawer address held by the canvas stays the same.
void VerticalScalableRuler::setRulerDrawer(const VerticalRulerDrawer& drawer) {
    drawer_ = drawer;
    update();
}

// The canvas must already be the scroll view's widget here, since this is where it is linked to
// the ruler and its drawer.
void VerticalScalableRuler::setScrollView(QScrollArea* scrollView) {
    scrollView_ = scrollView;
    if (CurveCanvasView* c = canvas()) {
        c->setVerticalRuler(this, &drawer_);
    }
    if (scrollView != nullptr) {
        connect(scrollView->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { update(); });
    }
    update();
}

CurveCanvasView* VerticalScalableRuler::canvas() const {
    return scrollView_ != nullptr ? qobject_cast<CurveCanvasView*>(scrollView_->widget()) : nullptr;
}

double VerticalScalableRuler::minimumFactor() const {
    if (scrollView_ == nullptr) {
        return 1.0;
    }
    const double scroller = scrollView_->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // The floor keeps the factor positive when the view is no taller than a scroll bar.
    return std::max(1e-3, (scrollView_->height() - scroller) / CurveCanvasView::kUnits);
}

void VerticalScalableRuler::scaleRuler(double factor, double middleValue) {
    if (!std::isfinite(factor)) {
        return;
    }
    // In a very tall view the minimum may exceed 60; capping it keeps the lower bound of
    // std::clamp from passing the upper one, and the factor is then 60.
    const double f = std::clamp(factor, std::min(minimumFactor(), kMaxFactor), kMaxFactor);
    drawer_.setFactor(f);
    if (CurveCanvasView* c = canvas()) {
        const int canvasHeight = static_cast<int>(std::lround(CurveCanvasView::kUnits * drawer_.factor()));
        // Resized before scrolling, because the scroll bar's range follows the canvas height and a
        // value set earlier would be cut to the old range.
        c->resize(c->width(), canvasHeight);
        // The value's distance below the canvas top, less half the visible height.
        const double visible = scrollView_->viewport()->height();
        // For a canvas 1200 high, a value 60 pixels above its centre and 300 visible pixels, this
        // is 600 - 60 - 150 = 390. Near the ends the scroll bar limits the result, so the value
        // may sit off centre.
        const double top = canvasHeight / 2.0 - drawer_.factor() * middleValue - visible / 2;
        scrollView_->horizontalScrollBar()->setValue(0);
        scrollView_->verticalScrollBar()->setValue(static_cast<int>(std::lround(top)));
        c->update();
    }
    update();
}

std::optional<std::pair<double, double>> VerticalScalableRuler::getCurveRegion() const {
    CurveCanvasView* c = canvas();
    if (c == nullptr || c->curve() == nullptr) {
        return std::nullopt;
    }
    const int width = c->width();
    // Low and high start crossed over so that the first samples replace them.
    double low = 32;
    double high = -32;
    for (int x = 0; x < width; ++x) {
        const double v = GetCurveValueAtRatio(c->curve(), static_cast<double>(x) / width).y;
        low = std::min(low, v);
        high = std::max(high, v);
    }
    return std::make_pair(low, high);
}

void VerticalScalableRuler::scaleToFit() {
    const auto region = getCurveRegion();
    if (!region || scrollView_ == nullptr) {
        return;
    }
    const auto [low, high] = *region;
    const double d = high - low;
    double f = kMaxFactor;
    // The extra 1 leaves half a unit free above and below the curve. A curve from -3 to 2 in a
    // view 320 high with an 18-pixel scroll bar gives 300 / 6 = 50, centred on -0.5. Spans of 1 or
    // less take the largest factor.
    if (d > 1) {
        const double scroller = scrollView_->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        f = (scrollView_->height() - (scroller + 2)) / (d + 1);
    }
    scaleRuler(f, low + d / 2);
}

// With the canvas top 200 above the ruler's top and a canvas height of 1000, the line is 300 down;
// in a ruler 400 high the result is 100.
double VerticalScalableRuler::midYInSelf() const {
    CurveCanvasView* c = canvas();
    if (c == nullptr) {
        return height() / 2.0;
    }
    const QPoint mid = mapFromGlobal(c->mapToGlobal(QPoint(0, 0))) + QPoint(0, 0);
    const double canvasMidDown = mid.y() + c->height() / 2.0;
    return height() - canvasMidDown;
}

bool VerticalScalableRuler::inZoomStrip(const QPoint& pos) const {
    return pos.x() >= width() - VerticalRulerDrawer::kStripWidth && pos.x() < width() && pos.y() >= 0 &&
           pos.y() < height();
}

void VerticalScalableRuler::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const double strip = VerticalRulerDrawer::kStripWidth;
    painter.fillRect(QRectF(width() - strip, 0, strip, height()), QColor(0x23, 0x23, 0x23));
    painter.fillRect(QRectF(0, 0, width() - strip, height()), QColor(0x2b, 0x2b, 0x2b));
    if (scrollView_ != nullptr) {
        drawer_.drawInRect(painter, QRectF(rect()), midYInSelf());
    }
}

void VerticalScalableRuler::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !inZoomStrip(event->position().toPoint())) {
        return;
    }
    zooming_ = true;
    lastY_ = event->position().y();
    // Chosen once per drag, so every step zooms about the same value. 0 stands for the 1x line at
    // the canvas's middle.
    zoomMiddle_ = 0;
    if (CurveCanvasView* c = canvas()) {
        // Keep the 1x line in place while it is in view, else the middle of the curve.
        const QRectF visible = c->visibleViewRect();
        const double middle = c->yAnchor();
        if (middle < visible.top() || middle > visible.bottom()) {
            const auto region = getCurveRegion();
            zoomMiddle_ = region ? (region->first + region->second) / 2 : 0;
        }
    }
}

void VerticalScalableRuler::mouseMoveEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    setCursor(pos.x() >= width() - kCursorStrip ? Qt::SizeVerCursor : Qt::ArrowCursor);
    if (!zooming_ || !(event->buttons() & Qt::LeftButton)) {
        return;
    }
    // Dragging down makes the scale smaller, up makes it larger.
    const double deltaDown = event->position().y() - lastY_;
    lastY_ = event->position().y();
    // Each pixel changes the factor by 1: from 30, dragging 5 down asks for 25. Steps start from
    // the factor already held to its limits, so turning back after hitting one takes effect at
    // once.
    scaleRuler(drawer_.factor() - deltaDown, zoomMiddle_);
}

void VerticalScalableRuler::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        zooming_ = false;
    }
}

// Passing the wheel to the canvas's scroll bar moves the canvas and, through the signal, the ruler
// with it.
void VerticalScalableRuler::wheelEvent(QWheelEvent* event) {
    if (scrollView_ != nullptr) {
        QApplication::sendEvent(scrollView_->verticalScrollBar(), event);
        return;
    }
    QWidget::wheelEvent(event);
}
