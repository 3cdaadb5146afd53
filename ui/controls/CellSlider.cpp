/*
 * Turns mouse events into values through the cell and keeps no value of its own. The event
 * handlers filter for the left button and call mouseDown(), mouseDragged() and mouseUp(); the
 * first two go through trackTo(), and every way a drag can end meets in endTracking().
 */
#include "controls/CellSlider.h"

#include <QMouseEvent>
#include <QPainter>

CellSlider::CellSlider(QWidget* parent) : QWidget(parent) {
    setCell(std::make_unique<BasicSliderCell>());
}

CellSlider::~CellSlider() = default;

void CellSlider::setCell(std::unique_ptr<BasicSliderCell> cell) {
    // Null is ignored, so the cell set in the constructor stays and cell_ can be used unchecked
    // everywhere.
    if (!cell) {
        return;
    }
    cell_ = std::move(cell);
    cell_->setControlView(this);
    cell_->setEnabled(isEnabled());
    update();
}

void CellSlider::setMinValue(double v) {
    cell_->setMinValue(v);
    // Passes the current value through the cell's setter again now that the bound has changed. No
    // valueChanged is emitted here.
    cell_->setDoubleValue(cell_->doubleValue());
    update();
}

void CellSlider::setMaxValue(double v) {
    cell_->setMaxValue(v);
    cell_->setDoubleValue(cell_->doubleValue());
    update();
}

void CellSlider::setDoubleValue(double v) {
    // Compares what the cell holds before and after, not `v`, so a value the cell turns into the
    // old one emits nothing.
    const double before = cell_->doubleValue();
    cell_->setDoubleValue(v);
    update();
    if (cell_->doubleValue() != before) {
        Q_EMIT valueChanged(cell_->doubleValue());
    }
}

void CellSlider::setVertical(bool on) {
    cell_->setVertical(on);
    update();
}

void CellSlider::setNumberOfTickMarks(int count) {
    cell_->setNumberOfTickMarks(count);
    update();
}

void CellSlider::setTickMarkPosition(int position) {
    cell_->setTickMarkPosition(position);
    update();
}

void CellSlider::setSmallControlSize(bool on) {
    cell_->setSmallControlSize(on);
    update();
}

void CellSlider::sendAction() {
    if (action_) {
        // A copy: the action may replace itself.
        Action action = action_;
        action(this);
    }
}

QSize CellSlider::sizeHint() const {
    // A knob 15 thick gives 23 across the track; the length is 100 either way.
    const int k = static_cast<int>(cell_->knobThickness());
    return cell_->isVertical() ? QSize(k + 8, 100) : QSize(100, k + 8);
}

// valueChanged goes out first, from setDoubleValue(), then the action. A drag that leaves the
// value as it was sends neither.
void CellSlider::trackTo(const QPointF& point) {
    const double before = cell_->doubleValue();
    setDoubleValue(cell_->valueAtPoint(QRectF(rect()), point.x(), point.y()));
    if (continuous_ && cell_->doubleValue() != before) {
        sendAction();
    }
}

void CellSlider::mouseDown(QMouseEvent* event) {
    tracking_ = true;
    cell_->setHighlighted(true);
    trackTo(event->position());
}

void CellSlider::mouseDragged(QMouseEvent* event) {
    if (tracking_) {
        trackTo(event->position());
    }
}

void CellSlider::mouseUp(QMouseEvent* /*event*/) {
    endTracking();
}

void CellSlider::endTracking() {
    // Makes a second call do nothing, so a release that follows hiding does not send the action
    // twice.
    if (!tracking_) {
        return;
    }
    // Cleared before the action runs: an action that hides or disables the slider comes back here
    // and must find the drag over.
    tracking_ = false;
    cell_->setHighlighted(false);
    update();
    if (!continuous_) {
        sendAction();
    }
}

void CellSlider::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    cell_->drawWithFrame(painter, QRectF(rect()));
}

void CellSlider::hideEvent(QHideEvent* event) {
    // A hidden (or disabled) slider gets no release: the drag ends here, as a release would end it.
    endTracking();
    QWidget::hideEvent(event);
}

void CellSlider::changeEvent(QEvent* event) {
    if (event->type() == QEvent::EnabledChange) {
        if (!isEnabled()) {
            // Ends the drag while the cell still counts as enabled, then passes the new state on.
            endTracking();
        }
        cell_->setEnabled(isEnabled());
        update();
    }
    QWidget::changeEvent(event);
}

void CellSlider::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    event->accept();
    mouseDown(event);
}

void CellSlider::mouseMoveEvent(QMouseEvent* event) {
    event->accept();
    mouseDragged(event);
}

void CellSlider::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    mouseUp(event);
}
