#include "controls/ArrowStepper.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {
constexpr int kRepeatDelayMs = 400;
constexpr int kRepeatIntervalMs = 80;
}  // namespace

bool StepperCell::startTrackingAt(const QPointF& /*point*/, QWidget* /*view*/) {
    return true;
}

void StepperCell::stopTracking(const QPointF&, const QPointF&, QWidget*, bool) {}

void StepperCell::highlight(bool, const QRectF&, QWidget*) {}

void StepperCell::drawInteriorWithFrame(QPainter& painter, const QRectF& frame, QWidget* /*view*/) {
    const QPointF c = frame.center();
    QPainterPath up;
    up.addPolygon(QPolygonF({c + QPointF(-3, -2), c + QPointF(3, -2), c + QPointF(0, -6)}));
    QPainterPath down;
    down.addPolygon(QPolygonF({c + QPointF(-3, 2), c + QPointF(3, 2), c + QPointF(0, 6)}));
    const QColor color = enabled_ ? QColor(0xc0, 0xc0, 0xc0) : QColor(0x60, 0x60, 0x60);
    painter.fillPath(up, color);
    painter.fillPath(down, color);
}

ArrowStepper::ArrowStepper(QWidget* parent) : QWidget(parent) {
    setCell(std::make_unique<StepperCell>());
    repeat_.setSingleShot(false);
    connect(&repeat_, &QTimer::timeout, this, [this] {
        repeat_.setInterval(kRepeatIntervalMs);
        step(direction_);
    });
}

ArrowStepper::~ArrowStepper() = default;

void ArrowStepper::setCell(std::unique_ptr<StepperCell> cell) {
    if (cell) {
        cell_ = std::move(cell);
        cell_->setEnabled(isEnabled());
        update();
    }
}

void ArrowStepper::setDoubleValue(double value) {
    const double clamped = std::clamp(value, std::min(min_, max_), std::max(min_, max_));
    if (clamped != value_) {
        value_ = clamped;
        update();
        Q_EMIT valueChanged(value_);
    }
}

void ArrowStepper::step(int direction) {
    if (direction == 0) {
        return;
    }
    double next = value_ + direction * increment_;
    if (next > max_) {
        next = wraps_ ? min_ : max_;
    } else if (next < min_) {
        next = wraps_ ? max_ : min_;
    }
    const double before = value_;
    setDoubleValue(next);
    if (value_ != before && action_) {
        Action action = action_;
        action(this);
    }
}

void ArrowStepper::mouseDown(QMouseEvent* event) {
    pressPoint_ = event->position();
    if (!cell_->startTrackingAt(pressPoint_, this)) {
        return;
    }
    cell_->highlight(true, QRectF(rect()), this);
    direction_ = pressPoint_.y() < height() / 2.0 ? 1 : -1;
    update();
    step(direction_);
    if (autorepeat_) {
        repeat_.start(kRepeatDelayMs);
    }
}

void ArrowStepper::mouseUp(QMouseEvent* event) {
    endPress(event->position());
}

void ArrowStepper::endPress(const QPointF& at) {
    repeat_.stop();
    if (direction_ == 0) {
        return;
    }
    direction_ = 0;
    cell_->highlight(false, QRectF(rect()), this);
    cell_->stopTracking(pressPoint_, at, this, true);
    update();
}

void ArrowStepper::hideEvent(QHideEvent* event) {
    // A hidden (or disabled) stepper gets no release: its press ends here.
    endPress(pressPoint_);
    QWidget::hideEvent(event);
}

void ArrowStepper::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    cell_->drawInteriorWithFrame(painter, QRectF(rect()), this);
}

void ArrowStepper::changeEvent(QEvent* event) {
    if (event->type() == QEvent::EnabledChange) {
        if (!isEnabled()) {
            endPress(pressPoint_);
        }
        cell_->setEnabled(isEnabled());
        update();
    }
    QWidget::changeEvent(event);
}

void ArrowStepper::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    event->accept();
    mouseDown(event);
}

void ArrowStepper::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    mouseUp(event);
}
