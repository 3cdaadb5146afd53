/*
 * Implements a scroll bar that replaces the style's painting and mouse handling with its own
 * arithmetic. ScrollerGeometry maps a slider position to a knob rectangle and a knob offset back
 * to a position; painting and hit testing both go through knobRect(), so they agree. A drag starts
 * with a press on the knob, which sets grabOffset_, and lasts until a release sets it back to -1.
 * Range, page and position stay in the QScrollBar base, which also emits the signals.
 */
#include "controls/TransScroller.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <algorithm>
#include <cmath>

QRectF ScrollerGeometry::KnobRect(const QRectF& bounds, bool horizontal, int minimum, int maximum, int pageStep,
                                  int position) {
    const double length = horizontal ? bounds.width() : bounds.height();
    // Widened before subtracting, because maximum - minimum can overflow an int.
    const double span = static_cast<double>(maximum) - minimum;
    double knob = length;
    double start = 0.0;
    // With nothing to scroll the knob fills the slot from its start.
    if (span > 0) {
        const double page = std::max(0, pageStep);
        // The knob takes the page's share of the content: a slot of 200 with range 0 to 300 and
        // page 100 gives 200 * 100 / 400 = 50. The lower bound is itself capped at length, since
        // std::clamp requires low <= high and a slot may be shorter than kMinKnobLength.
        knob = std::clamp(length * page / (span + page), std::min(kMinKnobLength, length), length);
        const double fraction = std::clamp((static_cast<double>(position) - minimum) / span, 0.0, 1.0);
        // The knob travels over what it leaves free: at position 150 of 300 the start is 0.5 *
        // (200 - 50) = 75.
        start = fraction * (length - knob);
    }
    return horizontal ? QRectF(bounds.left() + start, bounds.top(), knob, bounds.height())
                      : QRectF(bounds.left(), bounds.top() + start, bounds.width(), knob);
}

// The inverse of KnobRect: in a slot of 200 with range 0 to 300 and page 100, offset 75 over a
// travel of 150 gives back 150. Offsets beyond either end are clamped, so dragging past the slot
// holds the knob at its limit.
int ScrollerGeometry::PositionForKnobOffset(const QRectF& bounds, bool horizontal, int minimum, int maximum,
                                            int pageStep, double offset) {
    // The knob's length does not depend on the position, so minimum serves as well as the current
    // one.
    const QRectF knob = KnobRect(bounds, horizontal, minimum, maximum, pageStep, minimum);
    const double length = horizontal ? bounds.width() : bounds.height();
    const double travel = length - (horizontal ? knob.width() : knob.height());
    if (travel <= 0 || maximum <= minimum) {
        return minimum;
    }
    const double fraction = std::clamp(offset / travel, 0.0, 1.0);
    return minimum + static_cast<int>(std::lround(fraction * (static_cast<double>(maximum) - minimum)));
}

ScrollerGeometry::KnobShape ScrollerGeometry::Knob(const QRectF& knob, bool horizontal, double& knobWidth) {
    const double thickness = horizontal ? knob.height() : knob.width();
    if (knobWidth == 0.0 || knobWidth > thickness) {
        knobWidth = thickness;
    }
    // Exact comparison works for the full-thickness case because knobWidth was just assigned from
    // that same value.
    if (knobWidth == knob.height() || knobWidth == knob.width()) {
        return {knob, 0.0};
    }
    // For thickness 16 and knobWidth 8 the inset is 4.5, which leaves a drawn thickness of 7 and a
    // radius of 3.2.
    const double inset = (thickness - knobWidth) * 0.5 + 0.5;
    const QRectF rect = horizontal ? knob.adjusted(0, inset, 0, -inset) : knob.adjusted(inset, 0, -inset, 0);
    return {rect, knobWidth * 0.4};
}

TransScroller::TransScroller(Qt::Orientation orientation, QWidget* parent) : QScrollBar(orientation, parent) {
    setAutoFillBackground(false);
    setContextMenuPolicy(Qt::NoContextMenu);
}

QColor TransScroller::DefaultSlotColor() { return QColor::fromRgbF(0.169f, 0.169f, 0.169f, 1.0f); }
QColor TransScroller::DefaultKnobColor() { return QColor::fromRgbF(0.302f, 0.302f, 0.302f, 1.0f); }

void TransScroller::setHorizontal(bool horizontal) {
    setOrientation(horizontal ? Qt::Horizontal : Qt::Vertical);
}

void TransScroller::setKnobWidth(double width) {
    knobWidth_ = width;
    update();
}

void TransScroller::setBackgroundColor(const QColor& color) {
    backgroundColor_ = color;
    update();
}

void TransScroller::setForegroundColor(const QColor& color) {
    foregroundColor_ = color;
    update();
}

void TransScroller::setRegularSize(bool regular) {
    regularSize_ = regular;
    // The size hints depend on the scroller width, so the layout has to ask for them again; a
    // repaint alone would keep the old thickness.
    updateGeometry();
    update();
}

// Uses sliderPosition() and not value(), so the knob follows the pointer even when tracking is off
// and the value lags behind.
QRectF TransScroller::knobRect() const {
    return ScrollerGeometry::KnobRect(QRectF(rect()), isHorizontal(), minimum(), maximum(), pageStep(),
                                      sliderPosition());
}

QSize TransScroller::sizeHint() const {
    const int w = static_cast<int>(scrollerWidth());
    return isHorizontal() ? QSize(w * 4, w) : QSize(w, w * 4);
}

QSize TransScroller::minimumSizeHint() const {
    const int w = static_cast<int>(scrollerWidth());
    return isHorizontal() ? QSize(static_cast<int>(ScrollerGeometry::kMinKnobLength), w)
                          : QSize(w, static_cast<int>(ScrollerGeometry::kMinKnobLength));
}

void TransScroller::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    // The slot runs the whole length, one scroller width across.
    const double w = scrollerWidth();
    drawKnobSlot(painter, isHorizontal() ? QRectF(0, 0, width(), w) : QRectF(0, 0, w, height()));
    drawKnob(painter);
}

void TransScroller::drawKnobSlot(QPainter& painter, const QRectF& slot) {
    painter.fillRect(slot, backgroundColor_.isValid() ? backgroundColor_ : DefaultSlotColor());
}

void TransScroller::drawKnob(QPainter& painter) {
    // knobWidth_ goes in by reference, so painting can change what knobWidth() returns.
    const ScrollerGeometry::KnobShape shape = ScrollerGeometry::Knob(knobRect(), isHorizontal(), knobWidth_);
    const QColor colour = foregroundColor_.isValid() ? foregroundColor_ : DefaultKnobColor();
    if (shape.radius <= 0.0) {
        painter.fillRect(shape.rect, colour);
        return;
    }
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(shape.rect, shape.radius, shape.radius);
    painter.fillPath(path, colour);
}

double TransScroller::alongOf(const QPointF& point) const { return isHorizontal() ? point.x() : point.y(); }

void TransScroller::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || maximum() <= minimum()) {
        event->ignore();
        return;
    }
    const QRectF knob = knobRect();
    const double at = alongOf(event->position());
    const double knobStart = alongOf(knob.topLeft());
    const double knobEnd = alongOf(knob.bottomRight());
    // Half-open test: a point exactly on the far edge counts as slot and pages forward.
    if (at >= knobStart && at < knobEnd) {
        // Remembering where the knob was taken keeps it from jumping to the pointer: with the knob
        // at 75 and a press at 90, the offset is 15, and a move to 120 places the knob at 105.
        grabOffset_ = at - knobStart;
        setSliderDown(true);
    } else {
        // A click in the slot pages towards it.
        triggerAction(at < knobStart ? SliderPageStepSub : SliderPageStepAdd);
    }
    event->accept();
}

void TransScroller::mouseMoveEvent(QMouseEvent* event) {
    // Negative means no drag, which is also the case after a click in the slot.
    if (grabOffset_ < 0) {
        event->ignore();
        return;
    }
    setSliderPosition(ScrollerGeometry::PositionForKnobOffset(QRectF(rect()), isHorizontal(), minimum(), maximum(),
                                                              pageStep(), alongOf(event->position()) - grabOffset_));
    event->accept();
}

void TransScroller::mouseReleaseEvent(QMouseEvent* event) {
    if (grabOffset_ >= 0) {
        // Cleared before setSliderDown(false), whose signal handlers then find the drag already
        // over.
        grabOffset_ = -1.0;
        setSliderDown(false);
    }
    event->accept();
}

void TransScroller::contextMenuEvent(QContextMenuEvent* event) { event->ignore(); }
