/*
 * Turns a held left press into a series of clicked signals. The press starts the timer and each
 * timeout emits; release, disabling, hiding, a change of timer or destruction ends it. One QTimer
 * serves both delays, starting with the first and taking the repeat interval at its first timeout.
 */
#include "controls/RepeatActionButton.h"

#include <QMouseEvent>

QtRepeatTimer::QtRepeatTimer() {
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] {
        // With 1000 and 200 ms the action runs at 1000, 1200, 1400 ms and so on after the start.
        timer_.setInterval(interval_);
        if (fire_) {
            fire_();
        }
    });
}

void QtRepeatTimer::start(std::chrono::milliseconds first, std::chrono::milliseconds interval,
                          std::function<void()> fire) {
    interval_ = interval;
    fire_ = std::move(fire);
    timer_.start(first);
}

void QtRepeatTimer::stop() {
    timer_.stop();
    fire_ = nullptr;
}

RepeatActionButton::RepeatActionButton(QWidget* parent)
    : MouseOverButton(parent), timer_(std::make_unique<QtRepeatTimer>()) {}

RepeatActionButton::~RepeatActionButton() {
    cancelDelayChecker();
}

void RepeatActionButton::setRepeatTimer(std::unique_ptr<RepeatTimer> timer) {
    // The running repeat ends even when the new timer is null; in that case the present timer is
    // kept, so timer_ is never left empty.
    cancelDelayChecker();
    if (timer) {
        timer_ = std::move(timer);
    }
}

void RepeatActionButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        mouseUpFlag_ = false;
        startTimerChecker();
    }
    MouseOverButton::mousePressEvent(event);
}

void RepeatActionButton::mouseReleaseEvent(QMouseEvent* event) {
    // The base class goes first, so a click it sends on release still finds mouseUpFlag() false.
    MouseOverButton::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton) {
        cancelDelayChecker();
        mouseUpFlag_ = true;
    }
}

// A press that never sees its release (the button disabled or hidden meanwhile) stops repeating.
void RepeatActionButton::changeEvent(QEvent* event) {
    MouseOverButton::changeEvent(event);
    if (event->type() == QEvent::EnabledChange && !isEnabled()) {
        cancelDelayChecker();
    }
}

void RepeatActionButton::hideEvent(QHideEvent* event) {
    cancelDelayChecker();
    MouseOverButton::hideEvent(event);
}

void RepeatActionButton::startTimerChecker() {
    timer_->start(kFirstRepeat, kRepeatInterval, [this] { timerCallback(); });
}

void RepeatActionButton::timerCallback() {
    // Repeats emit clicked alone, without pressed or released, and leave the checked state as it
    // is.
    Q_EMIT clicked(isChecked());
}

void RepeatActionButton::cancelDelayChecker() {
    if (timer_->isActive()) {
        timer_->stop();
    }
}

RepeatActionColorButton::RepeatActionColorButton(QWidget* parent) : RepeatActionButton(parent) {}

void RepeatActionColorButton::awakeFromNib() {
    // The colour is passed as an optional, which is empty if none was set.
    setupTitle(text(), storedTitleColor_);
}
