/*
 * Stepper widgets and a cell that replace the look of the arrows or report presses. Stepper paints
 * its two pixmaps without calling the base class painting. ExtStepper brackets the base class
 * press handling with two notifications. ExtStepperCell records which half was pressed when
 * tracking starts, picks the triangle colours from that and forgets it when tracking stops.
 */
#include "controls/Stepper.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "controls/SliderCell.h"

Stepper::Stepper(QWidget* parent) : ArrowStepper(parent) {
    setCursor(Qt::ArrowCursor);
}

void Stepper::setIncrementImage(const QPixmap& image) {
    incrementImage_ = image;
    update();
}

void Stepper::setDecrementImage(const QPixmap& image) {
    decrementImage_ = image;
    update();
}

void Stepper::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    // Lower left corners at (0, 10) and (0, 2) from the bottom.
    const auto place = [&](const QPixmap& image, double fromBottom) {
        if (!image.isNull()) {
            // The target uses the size in device-independent units and the source uses pixels, so
            // a high-density image is scaled rather than cropped. In a stepper 22 high, images 8
            // high cover y 4 to 12 (increment) and 12 to 20 (decrement).
            const QSizeF size = image.deviceIndependentSize();
            painter.drawPixmap(QRectF(QPointF(0, height() - fromBottom - size.height()), size), image,
                               QRectF(QPointF(0, 0), image.size()));
        }
    };
    place(incrementImage_, 10);
    place(decrementImage_, 2);
}

ExtStepper::ExtStepper(QWidget* parent) : ArrowStepper(parent) {}

void ExtStepper::mouseDown(QMouseEvent* event) {
    // Remembered for endPress, so that 2 is sent only after a press for which a handler was found.
    pressing_ = notifier_.resolve();
    notifier_.fire(this, 1);
    ArrowStepper::mouseDown(event);
}

void ExtStepper::endPress(const QPointF& at) {
    // The base class ends the press first, so the target hears 2 after that work is done.
    ArrowStepper::endPress(at);
    if (pressing_) {
        pressing_ = false;
        notifier_.fire(this, 2);
    }
}

bool ExtStepperCell::startTrackingAt(const QPointF& point, QWidget* view) {
    // The upper half of the view (y down here).
    const double middle = view != nullptr ? view->rect().y() + view->rect().height() / 2.0 : 0.0;
    // In a view 22 high the middle is 11: y 10.9 is the upper arrow, and y 11 already counts as
    // the lower one. The part is set before the base class call, so a repaint during that call
    // shows the right triangle.
    xhighlightPart = point.y() < middle ? 1 : 2;
    return StepperCell::startTrackingAt(point, view);
}

void ExtStepperCell::stopTracking(const QPointF& last, const QPointF& at, QWidget* view, bool mouseIsUp) {
    xhighlightPart = 0;
    StepperCell::stopTracking(last, at, view, mouseIsUp);
}

void ExtStepperCell::highlight(bool flag, const QRectF& frame, QWidget* view) {
    xHighlight = flag;
    StepperCell::highlight(flag, frame, view);
}

std::pair<QColor, QColor> ExtStepperCell::triangleColors() {
    // Only xhighlightColor is tested, and all three colours are filled in together; setting just
    // one of the others beforehand does not keep it.
    if (!xhighlightColor.isValid()) {
        xhighlightColor = slidercolors::LightGray();
        xnormalColor = slidercolors::Gray();
        xdisableColor = slidercolors::DarkGray();
    }
    // A disabled cell shows both triangles alike, even if a part is still marked as pressed.
    if (!isEnabled()) {
        return {xdisableColor, xdisableColor};
    }
    switch (xhighlightPart) {
        case 0:
            return {xnormalColor, xnormalColor};
        case 1:
            return {xhighlightColor, xnormalColor};
        case 2:
            return {xnormalColor, xhighlightColor};
        default:
            return {};
    }
}

void ExtStepperCell::drawInteriorWithFrame(QPainter& painter, const QRectF& /*frame*/, QWidget* view) {
    if (view == nullptr) {
        return;
    }
    const auto [upper, lower] = triangleColors();
    if (!upper.isValid()) {
        return;
    }
    // Centred on the view's bounds; the upper triangle points up.
    const QPointF c = QRectF(view->rect()).center();
    QPainterPath up;
    up.addPolygon(QPolygonF({c + QPointF(-3, -2), c + QPointF(3, -2), c + QPointF(0, -6)}));
    up.closeSubpath();
    QPainterPath down;
    down.addPolygon(QPolygonF({c + QPointF(-3, 2), c + QPointF(3, 2), c + QPointF(0, 6)}));
    down.closeSubpath();
    painter.fillPath(up, upper);
    painter.fillPath(down, lower);
}
