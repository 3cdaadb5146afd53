/*
 * Draws a horizontal slider and turns mouse presses and drags into values. ProgressSliderTrack
 * holds the numbers and the geometry without any painting; the widget forwards events to it,
 * repaints through update_() and passes values on through sendEvent(). A press that is accepted
 * sets mouseDown, drags then send changed values with the flag true, and the release sends a last
 * value with the flag false. While mouseDown is set, setCurrValue() is ignored, so outside updates
 * cannot pull the knob from under the pointer.
 */
#include "controls/MainProgressSilder.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

// ---- ProgressSliderTrack ----

double ProgressSliderTrack::trackLength() const {
    // The distance the knob's centre can travel. It can be zero or negative in a very narrow
    // widget, so callers guard against that.
    return size.width() - 2.0 * delta() - 1.0;
}

double ProgressSliderTrack::barY() const {
    // barSize / 2 is an integer division, so a bar of 5 is moved up by 2. Rounding puts the top
    // edge on a whole pixel.
    return std::round(size.height() / 2.0 - barSize / 2);
}

double ProgressSliderTrack::fraction() const {
    const double range = maxValue - minValue;
    // Avoids dividing by an empty, tiny or inverted range; the knob then rests at the start.
    if (range < kMinimumRange) {
        return 0.0;
    }
    return std::clamp(currValue, minValue, maxValue) / range;
}

QPointF ProgressSliderTrack::knobCenter() const {
    const double length = std::max(0.0, trackLength());
    // For a range of 0 to 100, a value of 25, a length of 200 and a delta() of 10, the centre lies
    // at 0.25 * 200 + 10 = 60.
    return {std::round(fraction() * length) + delta(), size.height() / 2.0};
}

QRectF ProgressSliderTrack::barRect() const {
    return {-1.0, barY(), size.width() + 1.0, static_cast<double>(barSize)};
}

QRectF ProgressSliderTrack::elapsedRect() const {
    // Ends at the knob's centre, so the knob drawn later covers the seam.
    return {0.0, barY(), knobCenter().x(), static_cast<double>(barSize)};
}

QRectF ProgressSliderTrack::knobRect() const {
    const QPointF c = knobCenter();
    const int half = knobSize / 2;
    return {c.x() - half, c.y() - half, static_cast<double>(knobSize), static_cast<double>(knobSize)};
}

bool ProgressSliderTrack::pointInKnob(QPointF point, QPointF knob) const {
    return std::hypot(point.x() - knob.x(), point.y() - knob.y()) < knobSize / 2.0;
}

bool ProgressSliderTrack::acceptsPoint(QPointF point) const {
    if (!filterEvent) {
        return true;
    }
    // Measured from the bottom edge: the bar's far edge; the bar and everything below it are the
    // slider's.
    const double farEdge = barSize + (size.height() / 2.0 - barSize / 2);
    const double fromBottom = size.height() - point.y();
    return fromBottom <= farEdge || pointInKnob(point, knobCenter());
}

QRegion ProgressSliderTrack::inputRegion() const {
    const double farEdge = barSize + (size.height() / 2.0 - barSize / 2);
    // The same edge as in acceptsPoint(), turned into a distance from the top: 20 - 12 = 8. The
    // two have to change together, or the mask and the press test would disagree.
    const int top = static_cast<int>(std::ceil(size.height() - farEdge));
    QRegion band(0, top, static_cast<int>(std::ceil(size.width())),
                 static_cast<int>(std::ceil(size.height())) - top);
    const QRectF knob = knobRect();
    return band.united(QRegion(knob.toAlignedRect(), QRegion::Ellipse));
}

double ProgressSliderTrack::valueAt(double x) const {
    const double length = trackLength();
    if (length <= 0.0) {
        return 0.0;
    }
    const double d = delta();
    // Undoes knobCenter(): with the same numbers, x 60 gives (60 - 10) / 200 * 100 = 25. A pointer
    // beyond either end is clamped to that end.
    return (std::clamp(x, d, d + length) - d) / length * (maxValue - minValue);
}

bool ProgressSliderTrack::press(QPointF point, const Send& send) {
    if (maxValue - minValue < kMinimumRange) {
        return false;
    }
    mouseDown = true;
    // A press on the knob itself keeps the value, so grabbing it off centre does not make it jump.
    // Elsewhere the knob moves to the pointer at once.
    if (!pointInKnob(point, knobCenter())) {
        currValue = valueAt(point.x());
        send(currValue, true);
    }
    return true;
}

void ProgressSliderTrack::drag(QPointF point, const Send& send) {
    if (!mouseDown) {
        return;
    }
    const double value = valueAt(point.x());
    // Small moves past an end clamp to the same value and send nothing.
    if (value != currValue) {
        currValue = value;
        send(currValue, true);
    }
}

void ProgressSliderTrack::release(const Send& send) {
    if (!mouseDown) {
        return;
    }
    // Sent even if the value never changed during the press. mouseDown is still set here, so a
    // receiver that calls setCurrValue() from its callback has no effect.
    send(currValue, false);
    mouseDown = false;
}

// ---- MainProgressSilder ----

MainProgressSilder::MainProgressSilder(QWidget* parent) : QWidget(parent) {
    // Gives the geometry a size to work with before the first resize event.
    track_.size = size();
    setEnabled(true);
}

MainProgressSilder::~MainProgressSilder() = default;

double MainProgressSilder::minValue() const {
    std::lock_guard guard(lock_);
    return track_.minValue;
}

double MainProgressSilder::maxValue() const {
    std::lock_guard guard(lock_);
    return track_.maxValue;
}

double MainProgressSilder::currValue() const {
    std::lock_guard guard(lock_);
    return track_.currValue;
}

int MainProgressSilder::barSize() const {
    std::lock_guard guard(lock_);
    return track_.barSize;
}

int MainProgressSilder::knobSize() const {
    std::lock_guard guard(lock_);
    return track_.knobSize;
}

QColor MainProgressSilder::barColor() const {
    std::lock_guard guard(lock_);
    return barColor_;
}

QColor MainProgressSilder::knobColor() const {
    std::lock_guard guard(lock_);
    return knobColor_;
}

bool MainProgressSilder::filterEvent() const {
    return track_.filterEvent;
}

bool MainProgressSilder::isMouseDown() const {
    return track_.mouseDown;
}

int MainProgressSilder::tag() const {
    return tag_;
}

void MainProgressSilder::setMinValue(double value) {
    std::lock_guard guard(lock_);
    if (value != track_.minValue) {
        track_.minValue = value;
        update_();
    }
}

void MainProgressSilder::setMaxValue(double value) {
    std::lock_guard guard(lock_);
    if (value != track_.maxValue) {
        // currValue is left as it is and clamped only for drawing: with 80 stored and a new
        // maximum of 50 the knob stands at the end, while currValue() still returns 80.
        track_.maxValue = value;
        update_();
    }
}

void MainProgressSilder::setCurrValue(double value) {
    std::lock_guard guard(lock_);
    if (track_.mouseDown) {
        return;
    }
    if (value != track_.currValue) {
        track_.currValue = value;
        update_();
    }
}

void MainProgressSilder::setBarSize(int size) {
    std::lock_guard guard(lock_);
    if (size != track_.barSize) {
        track_.barSize = size;
        update_();
    }
}

void MainProgressSilder::setKnobSize(int size) {
    std::lock_guard guard(lock_);
    if (size != track_.knobSize) {
        track_.knobSize = size;
        update_();
    }
}

void MainProgressSilder::setBarColor(const QColor& color) {
    std::lock_guard guard(lock_);
    barColor_ = color;
    update_();
}

void MainProgressSilder::setKnobColor(const QColor& color) {
    std::lock_guard guard(lock_);
    knobColor_ = color;
    update_();
}

void MainProgressSilder::setFilterEvent(bool on) {
    track_.filterEvent = on;
    update_();
}

void MainProgressSilder::setTag(int tag) {
    tag_ = tag;
}

void MainProgressSilder::setContinuesAction(std::function<void(double, bool)> action) {
    continuesAction_ = std::move(action);
}

void MainProgressSilder::setAction(std::function<void()> action) {
    action_ = std::move(action);
}

QSize MainProgressSilder::sizeHint() const {
    return {200, std::max(track_.knobSize, track_.barSize) + 4};
}

void MainProgressSilder::update_() {
    // With filterEvent only the bar band and the knob take presses: the mask follows the knob.
    if (track_.filterEvent) {
        // A mask limits drawing as well as input, so the region has to include the knob and be set
        // again whenever the value, a size or the range changes.
        setMask(track_.inputRegion());
    } else if (!mask().isEmpty()) {
        clearMask();
    }
    update();
}

void MainProgressSilder::sendEvent(double value, bool continues) {
    // The continuous callback takes precedence, and action_ runs only when none is set. action_
    // gets no value, but the track stores it before sending, so currValue() already returns it.
    // The mouse handlers do not hold lock_ here, which leaves the callback free to call the
    // locking getters.
    if (continuesAction_) {
        continuesAction_(value, continues);
    } else if (action_) {
        action_();
    }
}

ProgressSliderTrack::Send MainProgressSilder::sender() {
    return [this](double value, bool continues) { sendEvent(value, continues); };
}

void MainProgressSilder::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const QRectF dirty = event->rect();
    const QRectF bar = track_.barRect();
    if (bar.intersects(dirty)) {
        painter.fillRect(bar.intersected(dirty), barColor_);
    }
    const QRectF elapsed = track_.elapsedRect();
    if (elapsed.intersects(dirty)) {
        // knobColor_ fills the elapsed part of the bar; the knob itself is white, or light grey
        // when disabled.
        painter.fillRect(elapsed.intersected(dirty), knobColor_);
    }
    const QRectF knob = track_.knobRect();
    if (knob.intersects(dirty)) {
        // Switched on only for the round knob, after the bar's straight edges have been drawn
        // without smoothing.
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(isEnabled() ? QColor(Qt::white) : QColor(Qt::lightGray));
        painter.drawEllipse(knob);
    }
}

void MainProgressSilder::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !isEnabled() || !isVisible() || track_.mouseDown) {
        QWidget::mousePressEvent(event);
        return;
    }
    if (!track_.acceptsPoint(event->position())) {
        // Ignoring the event hands a press outside the bar and knob to the parent widget.
        event->ignore();
        return;
    }
    if (!track_.press(event->position(), sender())) {
        return;
    }
    update_();
}

void MainProgressSilder::mouseMoveEvent(QMouseEvent* event) {
    if (!track_.mouseDown) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    const double before = track_.currValue;
    track_.drag(event->position(), sender());
    // drag() does not report a change, so the values are compared to avoid rebuilding the mask and
    // repainting for nothing.
    if (track_.currValue != before) {
        update_();
    }
}

void MainProgressSilder::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !track_.mouseDown) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    track_.release(sender());
    update_();
}

void MainProgressSilder::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The track keeps its own copy of the size, which has to be renewed before update_() computes
    // the mask from it.
    track_.size = size();
    update_();
}
