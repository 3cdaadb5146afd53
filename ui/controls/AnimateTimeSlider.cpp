/*
 * Converts between times and x positions on the strip and lets the mouse drag the block or its
 * handle. AnimateTimeTrack does the arithmetic; AnimateTimeSlider stores the times and the state
 * of the drag. A press records what was grabbed and where, moves feed the setters through dragTo,
 * and endDrag clears the grab and runs the action. The action isn't run by the setters or during
 * moves.
 */
#include "controls/AnimateTimeSlider.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

#include "controls/PressLoss.h"

QRectF AnimateTimeTrack::blockRect() const {
    const double s = startX();
    return {s, stripTop(), endX() - s, kStripHeight};
}

QPolygonF AnimateTimeTrack::handle() const {
    const double e = endX();
    const double top = stripTop();
    return QPolygonF({QPointF(e, top), QPointF(e - 6, top - kHandleHeight), QPointF(e + 6, top - kHandleHeight)});
}

AnimateTimeTrack::Grab AnimateTimeTrack::hit(QPointF p) const {
    if (!usable()) {
        return Grab::None;
    }
    const double s = startX();
    const double e = endX();
    const bool onStrip = p.y() > stripTop();
    // The handle's grab zone is the whole column above the strip within 6 of the block's end, not
    // just the triangle.
    if (!onStrip && std::abs(p.x() - e) < 6) {
        return Grab::Resize;
    }
    if (onStrip && s <= p.x() && p.x() <= e) {
        return Grab::Move;
    }
    return Grab::None;
}

double AnimateTimeTrack::durationForHandleAt(double x) const {
    // The strip's end is applied last and wins over the 8 pt minimum. At width 212, total 5000 and
    // start 1000 (x 46), dragging to 186 gives 180 / 200 * 5000 - 1000 = 3500.
    const double clamped = std::min(std::max(startX() + 8, x), length() + 6);
    return (clamped - 6) / length() * maxTime - startTime;
}

double AnimateTimeTrack::startForBlockAt(double x, double grabX, double startAtPress) const {
    const double span = endX() - startX();
    // Working from the press position keeps the block under the pointer, even after it ran into an
    // end. With the block's start at 46 and grabbed at 100, dragging to 120 puts it at 66, which
    // is 1500.
    double at = std::min(x - grabX + startAtPress, length() + 6 - span);
    // Applied last, so a block longer than the strip starts at time 0.
    at = std::max(at, 6.0);
    return (at - 6) / length() * maxTime;
}

AnimateTimeSlider::AnimateTimeSlider(QWidget* parent)
    : QWidget(parent),
      bgColor_(QColor::fromRgbF(64 / 255.0, 64 / 255.0, 64 / 255.0)),
      knobColor_(QColor::fromRgbF(31 / 255.0, 108 / 255.0, 226 / 255.0)) {}

AnimateTimeTrack AnimateTimeSlider::track() const {
    // The size in track_ is not kept up to date; painting and hit tests need this copy with the
    // live one.
    AnimateTimeTrack t = track_;
    t.width = width();
    t.height = height();
    return t;
}

void AnimateTimeSlider::update_() {
    ++updates_;
    update();
}

void AnimateTimeSlider::setMaxTime(double t) {
    if (std::abs(t - track_.maxTime) >= 0.000002) {
        track_.maxTime = t;
        update_();
    }
}

void AnimateTimeSlider::setStartTime(double t) {
    if (std::abs(t - track_.startTime) >= 0.000002) {
        track_.startTime = t;
        update_();
    }
}

void AnimateTimeSlider::setDurTime(double t) {
    if (std::abs(t - track_.durTime) >= 0.000002) {
        track_.durTime = t;
        update_();
    }
}

void AnimateTimeSlider::paintEvent(QPaintEvent* event) {
    const AnimateTimeTrack t = track();
    const QRectF dirty = event->rect();
    QPainter painter(this);
    const QRectF strip = t.stripRect().intersected(dirty);
    // A hidden slider is not painted at all; a disabled one shows only its strip.
    const bool shown = isEnabled();
    if (!strip.isEmpty()) {
        painter.fillRect(strip, shown ? bgColor_ : QColor::fromRgbF(0.15, 0.15, 0.15));
    }
    if (!shown || !t.usable()) {
        return;
    }
    const QRectF block = t.blockRect().intersected(dirty);
    if (!block.isEmpty()) {
        painter.fillRect(block, knobColor_);
    }
    // Grip lines 3.5, 7.5 and 11.5 pt above the strip's bottom, at both ends of the block.
    const double s = t.startX();
    const double e = t.endX();
    QPainterPath grips;
    for (double up : {2.5, 6.5, 10.5}) {
        const double y = t.height - up;
        grips.moveTo(s + 1.5, y);
        grips.lineTo(s + 9.5, y);
        // On a short block the right-hand lines are cut at the block's start instead of sticking
        // out to its left.
        grips.moveTo(std::max(e - 9.5, s), y);
        grips.lineTo(e - 1.5, y);
    }
    painter.strokePath(grips, QPen(Qt::white, 1));
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(Qt::lightGray));
    painter.drawPolygon(t.handle());
}

void AnimateTimeSlider::mousePressEvent(QMouseEvent* event) {
    // A second left press during a drag is ignored, so it can't replace the recorded grab.
    if (event->button() != Qt::LeftButton || !isEnabled() || grab_ != AnimateTimeTrack::Grab::None) {
        event->ignore();
        return;
    }
    const AnimateTimeTrack t = track();
    grab_ = t.hit(event->position());
    grabX_ = event->position().x();
    startXAtPress_ = t.startX();
}

void AnimateTimeSlider::dragTo(double x) {
    const AnimateTimeTrack t = track();
    if (grab_ == AnimateTimeTrack::Grab::Resize) {
        setDurTime(t.durationForHandleAt(x));
    } else if (grab_ == AnimateTimeTrack::Grab::Move) {
        setStartTime(t.startForBlockAt(x, grabX_, startXAtPress_));
    }
    // Requests a repaint even when the setter found no change, so a move that changes a time
    // raises updates_ by two.
    update_();
}

void AnimateTimeSlider::mouseMoveEvent(QMouseEvent* event) {
    if (grab_ != AnimateTimeTrack::Grab::None && (event->buttons() & Qt::LeftButton)) {
        dragTo(event->position().x());
    }
}

void AnimateTimeSlider::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        endDrag();
    }
}

void AnimateTimeSlider::endDrag() {
    // Without a grab nothing is sent, so a drag ended by one event is not reported again by a
    // following one.
    if (grab_ == AnimateTimeTrack::Grab::None) {
        return;
    }
    // Cleared before the action runs, so an action that leads back here doesn't run twice. The
    // action also runs after a press without movement.
    grab_ = AnimateTimeTrack::Grab::None;
    if (action_) {
        action_();
    }
}

bool AnimateTimeSlider::event(QEvent* event) {
    // Events that EndsMousePress accepts finish the drag as a release would, keeping the times
    // reached so far; otherwise grab_ could stay set and block later presses.
    if (EndsMousePress(*event)) {
        endDrag();
    }
    return QWidget::event(event);
}
