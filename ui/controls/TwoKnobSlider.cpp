/*
 * Implements a slider with two knobs that mark off a range. TwoKnobTrack holds the positions and
 * the geometry, converting between values and x coordinates, while the widget paints it and runs
 * the drag. A left press picks a knob, moves pass through updateLeftOrRight, and endTracking
 * closes the drag after a release or an interruption; the callback hears of these steps as phases
 * 0, 1 and 2. During a drag accept_ is false and the public setters do nothing.
 */
#include "controls/TwoKnobSlider.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

#include "controls/PressLoss.h"
#include "controls/UiHelpers.h"

double TwoKnobTrack::fraction(double position) const {
    const double range = maxValue - minValue;
    return range != 0 ? (position - minValue) / range : 0.0;
}

// Inset by cornerRadius at both ends so a knob centred on either end still fits: width 212 and
// radius 6 give a slot from 6 to 206.
QRectF TwoKnobTrack::slotRect() const {
    return {cornerRadius, (height - slotWidth) / 2, width - 2 * cornerRadius, slotWidth};
}

QRectF TwoKnobTrack::knobRect(double position) const {
    const QRectF slot = slotRect();
    // The radius cancels out: the left edge is at fraction * slot width, so the centre lies at
    // slot.x() plus that. At 25 of 0 to 100 on a 200 wide slot, the edge is at 50 and the centre
    // at 56.
    return {fraction(position) * slot.width(), slot.y() + slotWidth / 2 - cornerRadius, 2 * cornerRadius,
            2 * cornerRadius};
}

QRectF TwoKnobTrack::highlightedSlotRect() const {
    const QRectF slot = slotRect();
    const double from = leftKnobRect().center().x();
    const double to = rightKnobRect().center().x();
    return {from, slot.y(), to - from, slotWidth};
}

// Reads x as a knob centre: with the slot from 6 to 206, x = 56 gives 25. The result is not
// limited to the range; validate does that.
double TwoKnobTrack::positionAt(double x) const {
    const QRectF slot = slotRect();
    // A widget no wider than two radii has no usable slot, and dividing by its width would give a
    // meaningless position.
    if (maxValue == minValue || !(slot.width() > 0)) {
        return minValue;
    }
    return minValue + (x - slot.x()) / slot.width() * (maxValue - minValue);
}

// Keeps minValue <= leftPos <= rightPos <= maxValue, provided that held before. A knob stops at
// the other one and does not push it: with knobs at 30 and 60, moving the left one to 80 leaves it
// at 60.
void TwoKnobTrack::validate(bool left, double position) {
    if (left) {
        leftPos = std::min(rightPos, std::max(minValue, position));
    } else {
        rightPos = std::max(leftPos, std::min(maxValue, position));
    }
}

TwoKnobTrack::Knob TwoKnobTrack::hit(QPointF p) const {
    // Tested first, so the left knob wins where the two overlap.
    if (leftKnobRect().contains(p)) {
        return Left;
    }
    if (rightKnobRect().contains(p)) {
        return Right;
    }
    return None;
}

TwoKnobSlider::TwoKnobSlider(QWidget* parent) : QWidget(parent) {
    configureDefaultValues();
}

void TwoKnobSlider::configureDefaultValues() {
    track_.minValue = 0;
    track_.maxValue = 100;
    setLeftValue(0);
    setRightValue(100);
    track_.slotWidth = 4;
    track_.cornerRadius = 6;
    knobHighlighted_ = TwoKnobTrack::None;
    accept_ = true;
    auto fill = [](QColor& colour, const char* hex) {
        // Fills in colours that are still unset, so calling this again keeps the ones already
        // chosen.
        if (!colour.isValid()) {
            colour = colorFromHexString(QString::fromLatin1(hex)).value_or(QColor());
        }
    };
    fill(foregroundColor_, "0x3c3c3c");
    fill(backgroundColor_, "0x999999");
    fill(knobColor_, "0x2a2a2a");
    fill(knobHighlightColor_, "0xd1d1d1");
    update();
}

// A value set during a drag is dropped, not kept for later, so the knob does not move away from
// the pointer.
void TwoKnobSlider::setLeftValue(double v) {
    if (accept_) {
        track_.validate(true, v);
        update();
    }
}

void TwoKnobSlider::setRightValue(double v) {
    if (accept_) {
        // The right value counts back from maxValue: 30 with a maximum of 100 puts the knob at 70.
        track_.validate(false, track_.maxValue - v);
        update();
    }
}

// Returns a copy with the widget's present size, because track_ itself receives the size only when
// a knob is dragged.
TwoKnobTrack TwoKnobSlider::track() const {
    TwoKnobTrack t = track_;
    t.width = width();
    t.height = height();
    return t;
}

void TwoKnobSlider::updateLeftOrRight(bool left, double x) {
    track_.width = width();
    track_.height = height();
    // Goes straight to validate, since setLeftValue and setRightValue refuse changes while a drag
    // is on.
    track_.validate(left, track_.positionAt(x));
    update();
}

void TwoKnobSlider::send(int phase) {
    if (sliderEvent_) {
        sliderEvent_(this, phase);
    }
}

void TwoKnobSlider::paintEvent(QPaintEvent*) {
    const TwoKnobTrack t = track();
    const double r = t.cornerRadius;
    const QRectF slot = t.slotRect();
    const double rs = std::min(slot.height() / 2, r);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    auto round = [&painter](const QRectF& rect, double radius, const QColor& colour, bool stroke) {
        painter.setPen(stroke ? QPen(colour, 1) : QPen(Qt::NoPen));
        painter.setBrush(colour);
        painter.drawRoundedRect(rect, radius, radius);
    };
    round(slot, rs, backgroundColor_, true);
    round(t.highlightedSlotRect(), rs, foregroundColor_, true);
    const QRectF left = t.leftKnobRect();
    const QRectF right = t.rightKnobRect();
    round(left, r, backgroundColor_, false);
    round(right, r, backgroundColor_, false);
    // One unit smaller on each side, so the background colour drawn beneath shows as a rim around
    // the knob.
    const QRectF leftCentre = left.adjusted(1, 1, -1, -1);
    const QRectF rightCentre = right.adjusted(1, 1, -1, -1);
    switch (knobHighlighted_) {
        case TwoKnobTrack::Left:
            // The highlighted knob is drawn last so that it lies on top when the two overlap.
            round(rightCentre, r - 0.5, knobColor_, false);
            round(leftCentre, r - 0.5, knobHighlightColor_, false);
            break;
        case TwoKnobTrack::Right:
            round(leftCentre, r - 0.5, knobColor_, false);
            round(rightCentre, r - 0.5, knobHighlightColor_, false);
            break;
        case TwoKnobTrack::None:
            round(leftCentre, r - 0.5, knobColor_, false);
            round(rightCentre, r - 0.5, knobColor_, false);
            break;
        default:
            break;
    }
}

void TwoKnobSlider::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || tracking_) {
        event->ignore();
        return;
    }
    tracking_ = true;
    drags_ = 0;
    accept_ = false;
    knobHighlighted_ = track().hit(event->position());
    update();
    // A press beside the knobs sends no phase 0, yet its moves and its end still send 1 and 2, so
    // a callback can't count on a 0 coming first.
    if (knobHighlighted_ != TwoKnobTrack::None) {
        send(0);
    }
}

void TwoKnobSlider::mouseMoveEvent(QMouseEvent* event) {
    if (!tracking_ || !(event->buttons() & Qt::LeftButton)) {
        return;
    }
    ++drags_;
    if (knobHighlighted_ != TwoKnobTrack::None) {
        updateLeftOrRight(knobHighlighted_ == TwoKnobTrack::Left, event->position().x());
    }
    send(1);
}

void TwoKnobSlider::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        return;
    }
    if (!tracking_) {
        knobHighlighted_ = TwoKnobTrack::None;
        update();
        return;
    }
    const QPointF at = event->position();
    endTracking(&at);
}

void TwoKnobSlider::endTracking(const QPointF* release) {
    // Without a move the position stays as it was. Otherwise a plain click off the knob's centre
    // would shift it: on a 200 wide slot over 0 to 100, a click 4 to the right would add 2.
    if (release != nullptr && drags_ > 0 && knobHighlighted_ != TwoKnobTrack::None) {
        updateLeftOrRight(knobHighlighted_ == TwoKnobTrack::Left, release->x());
    }
    tracking_ = false;
    // accept_ is still false here, so a setter called from the phase 2 callback has no effect.
    send(2);
    knobHighlighted_ = TwoKnobTrack::None;
    accept_ = true;
    update();
}

bool TwoKnobSlider::event(QEvent* event) {
    // An interrupted press ends at the last dragged position, as there is no release point. Left
    // open, the drag would keep accept_ false and block the setters. A release that still follows
    // finds tracking_ false and sends no second phase 2.
    if (EndsMousePress(*event) && tracking_) {
        endTracking(nullptr);
    }
    return QWidget::event(event);
}
