/*
 * Shows and fades a scroller through a single opacity, which the painting reads. A change of value
 * sets it to full and starts a one-shot timer, whose timeout begins the fade; a pointer entering
 * stops the timer and fades in, and a pointer leaving fades out without the delay. The animation
 * writes the same opacity, so it is stopped before a new one is set directly.
 */
#include "controls/OverlayScroller.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <algorithm>

// The animation finds its target by the property name "alpha", which must match the Q_PROPERTY in
// the class.
OverlayScroller::OverlayScroller(Qt::Orientation orientation, QWidget* parent)
    : TransScroller(orientation, parent), animation_(new QPropertyAnimation(this, "alpha", this)) {
    // Without tracking, move events would come only while a button is held.
    setMouseTracking(true);
    fadeTimer_.setSingleShot(true);
    fadeTimer_.setTimerType(Qt::PreciseTimer);
    fadeTimer_.setInterval(1000);
    connect(&fadeTimer_, &QTimer::timeout, this, &OverlayScroller::fadeOut);
    // Shown when it appears, then gone like after any scroll.
    fadeTimer_.start();
}

void OverlayScroller::setTimings(int fadeDelayMs, int fadeMs, int enterMs) {
    fadeTimer_.setInterval(std::max(0, fadeDelayMs));
    fadeMs_ = std::max(0, fadeMs);
    enterMs_ = std::max(0, enterMs);
}

float OverlayScroller::floatValue() const {
    // An empty range counts as the start, which also avoids a division by zero.
    if (maximum() <= minimum()) {
        return 0.0f;
    }
    return static_cast<float>(value() - minimum()) / static_cast<float>(maximum() - minimum());
}

void OverlayScroller::setFloatValue(float value) {
    const float f = std::clamp(value, 0.0f, 1.0f);
    // The added half rounds to the nearest step: in a range of 0 to 10, 0.26 gives 2.6 + 0.5 =
    // 3.1, so 3.
    setValue(minimum() + static_cast<int>(f * static_cast<float>(maximum() - minimum()) + 0.5f));
}

void OverlayScroller::setAlpha(double alpha) {
    alpha = std::clamp(alpha, 0.0, 1.0);
    if (alpha == alpha_) {
        return;
    }
    alpha_ = alpha;
    update();
}

void OverlayScroller::animateAlpha(double to, int ms) {
    animation_->stop();
    if (ms <= 0) {
        setAlpha(to);
        return;
    }
    animation_->setDuration(ms);
    // Starting from the present opacity keeps a fade that is reversed halfway from jumping.
    animation_->setStartValue(alpha_);
    animation_->setEndValue(to);
    animation_->start();
}

void OverlayScroller::fadeOut() {
    // A direct call, as on leaving, may come while the delay is still running; stopping it
    // prevents a second fade.
    fadeTimer_.stop();
    animateAlpha(0.0, fadeMs_);
}

void OverlayScroller::sliderChange(SliderChange change) {
    TransScroller::sliderChange(change);
    // Changes of range or step size alone do not bring the scroller into view.
    if (change != SliderValueChange) {
        return;
    }
    // Every scroll shows the scroller and moves its fade a full delay away.
    animation_->stop();
    setAlpha(1.0);
    fadeTimer_.start();
}

void OverlayScroller::enterEvent(QEnterEvent* event) {
    TransScroller::enterEvent(event);
    animateAlpha(1.0, enterMs_);
    // Stays while the pointer is over it.
    fadeTimer_.stop();
}

void OverlayScroller::leaveEvent(QEvent* event) {
    TransScroller::leaveEvent(event);
    fadeOut();
}

void OverlayScroller::mouseMoveEvent(QMouseEvent* event) {
    TransScroller::mouseMoveEvent(event);
    event->accept();
    // Moving the pointer cuts a running fade-in short and shows the knob in full.
    animation_->stop();
    setAlpha(1.0);
}

void OverlayScroller::paintEvent(QPaintEvent* /*event*/) {
    // The widget itself stays in place when transparent, so it still receives the pointer's entry
    // and can fade back in.
    if (alpha_ <= 0.0) {
        return;
    }
    QPainter painter(this);
    painter.setOpacity(alpha_);
    drawKnob(painter);
}

void OverlayScroller::drawKnobSlot(QPainter& /*painter*/, const QRectF& /*slot*/) {}
