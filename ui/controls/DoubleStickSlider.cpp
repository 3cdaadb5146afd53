/*
 * Draws a slider and turns mouse drags into values. StickSliderTrack does the arithmetic without
 * touching a widget: the value becomes a fraction, the fraction a fill length, and the fill,
 * remainder and knob rectangles follow from that length. DoubleStickSlider keeps one such track,
 * lends it the widget's current size through track(), and after a change moves the knob child and
 * repaints. A press on the knob records the value and pointer position that later moves are
 * measured from, and the callback is told through report().
 */
#include "controls/DoubleStickSlider.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

#include "controls/PressLoss.h"

// A reversed range works too: with minimum 100 and maximum 0, a value of 75 gives -25 / -100 =
// 0.25.
double StickSliderTrack::fraction() const {
    const double range = maxValue - minValue;
    return range != 0 ? (value - minValue) / range : 0.0;
}

// The 6 points left free at each end are half the knob's 12, so the knob's centre can reach both
// ends of the track while the knob stays inside the widget.
QRectF StickSliderTrack::sliderRect() const {
    if (vertical) {
        return {(width - sliderWidth) / 2, 6, sliderWidth, height - 12};
    }
    return {6, (height - sliderWidth) / 2, width - 12, sliderWidth};
}

double StickSliderTrack::trackLength() const {
    const QRectF s = sliderRect();
    return vertical ? s.height() : s.width();
}

double StickSliderTrack::fillLength() const {
    return fraction() * trackLength();
}

// For a vertical 40 x 140 widget at half range the track is 128 long and the fill 64, so the fill
// runs from y = 140 - 6 - 64 = 70 down to 134.
QRectF StickSliderTrack::fillRect() const {
    const QRectF s = sliderRect();
    const double l = fillLength();
    if (vertical) {
        return {s.x(), height - s.y() - l, s.width(), l};
    }
    return {s.x(), s.y(), l, s.height()};
}

QRectF StickSliderTrack::remainderRect() const {
    const QRectF s = sliderRect();
    const double l = fillLength();
    // From 6 pt before the fill's end (under the knob) to 2 pt short of the far edge.
    if (vertical) {
        // With height 140 and a fill of 64 this spans y = 2 to 76 and overlaps the fill's 70 to
        // 76, which lies under the knob at 64 to 76.
        return {s.x(), 2, s.width(), height - 2 - l};
    }
    return {l, s.y(), width - 2 - l, s.height()};
}

QRectF StickSliderTrack::knobRect() const {
    const double l = fillLength();
    if (vertical) {
        return {(width - 12) / 2, height - l - 12, 12, 12};
    }
    return {l, (height - 12) / 2, 12, 12};
}

QVector<QLineF> StickSliderTrack::sticks() const {
    QVector<QLineF> out;
    const int n = stickCount;
    if (n < 1) {
        return out;
    }
    const QRectF s = sliderRect();
    // A single mark has no gap to measure, and the test avoids dividing by zero.
    const double step = n > 1 ? trackLength() / (n - 1) : 0;
    // Long marks need a whole number of groups of five gaps: 21 marks have 20 gaps, so marks 0, 5,
    // 10, 15 and 20 are long, while with 20 marks all stay short.
    const bool fifths = (n - 1) % 5 == 0;
    double p = std::trunc(vertical ? s.y() : s.x()) - 0.5;
    out.reserve(2 * n);
    for (int i = 0; i < n; ++i) {
        if (i > 0) {
            p = std::trunc(p + step) + 0.5;
        }
        const double len = fifths && i % 5 == 0 ? 7 : 4;
        if (vertical) {
            // Positions count from the minimum's end, so the vertical form flips them into Qt's
            // downward y.
            const double y = height - p;
            out.push_back(QLineF(s.x() - 2 - len, y, s.x() - 2, y));
            out.push_back(QLineF(s.right() + 2, y, s.right() + 2 + len, y));
        } else {
            out.push_back(QLineF(p, s.y() - 2 - len, p, s.y() - 2));
            out.push_back(QLineF(p, s.bottom() + 2, p, s.bottom() + 2 + len));
        }
    }
    return out;
}

// Only the pointer's travel counts: on a 128-point track with range 0 to 100, a press at value 50
// followed by 32 points of travel gives 50 + 100 * 32 / 128 = 75.
double StickSliderTrack::dragValue(double pressValue, double pressAt, double at) const {
    const double length = trackLength();
    // Written as a negation, the length test also catches NaN. It covers widgets too small to have
    // a track, where the division below would be meaningless.
    if (maxValue == minValue || !(length > 0)) {
        return minValue;
    }
    const double v = pressValue + (maxValue - minValue) * (at - pressAt) / length;
    // std::clamp needs its lower bound first, so the bounds are sorted in case the range is
    // reversed.
    return std::clamp(v, std::min(minValue, maxValue), std::max(minValue, maxValue));
}

KnobView::KnobView(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void KnobView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF inner = QRectF(rect()).adjusted(2, 2, -2, -2);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgbF(0.102, 0.102, 0.102));
    painter.drawRoundedRect(inner, inner.width() / 2, inner.height() / 2);
    const QRectF rim = QRectF(rect()).adjusted(1, 1, -1, -1);
    painter.setPen(QPen(QColor::fromRgbF(0.667, 0.667, 0.667), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(rim, rim.width() / 2, rim.height() / 2);
}

DoubleStickSlider::DoubleStickSlider(QWidget* parent) : QWidget(parent), knob_(new KnobView(this)) {
    knob_->setGeometry(0, 0, 8, 8);
}

// The stored track_ never receives the widget's size, so geometry must be asked of this copy and
// not of track_ itself.
StickSliderTrack DoubleStickSlider::track() const {
    StickSliderTrack t = track_;
    t.width = width();
    t.height = height();
    return t;
}

// Needed after any change that can move the knob. The knob is a child widget, so repainting the
// slider alone would leave it where it was.
void DoubleStickSlider::changed() {
    placeKnob();
    update();
}

void DoubleStickSlider::setValue(double v) {
    track_.value = v;
    changed();
}

void DoubleStickSlider::setMinValue(double v) {
    track_.minValue = v;
    changed();
}

void DoubleStickSlider::setMaxValue(double v) {
    track_.maxValue = v;
    changed();
}

void DoubleStickSlider::setVertical(bool on) {
    track_.vertical = on;
    changed();
}

void DoubleStickSlider::setSliderWidth(double w) {
    track_.sliderWidth = w;
    changed();
}

// The number of marks has no effect on the knob's place, so a repaint is enough.
void DoubleStickSlider::setStickCount(int n) {
    track_.stickCount = n;
    update();
}

void DoubleStickSlider::setForeColor(const QColor& c) {
    foreColor_ = c;
    update();
}

// Widget geometry is whole pixels, so the position is rounded to the nearest one and the painted
// fill may end a fraction away from the knob's centre.
void DoubleStickSlider::placeKnob() {
    const QRectF k = track().knobRect();
    knob_->setGeometry(QRect(static_cast<int>(std::lround(k.x())), static_cast<int>(std::lround(k.y())), 12, 12));
}

void DoubleStickSlider::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeKnob();
}

void DoubleStickSlider::paintEvent(QPaintEvent*) {
    const StickSliderTrack t = track();
    QPainter painter(this);
    painter.fillRect(t.fillRect(), foreColor_);
    painter.fillRect(t.remainderRect(), QColor::fromRgbF(0.078, 0.078, 0.078));
    QPainterPath marks;
    for (const QLineF& line : t.sticks()) {
        marks.moveTo(line.p1());
        marks.lineTo(line.p2());
    }
    painter.strokePath(marks, QPen(QColor::fromRgbF(0.161, 0.161, 0.161), 1));
}

void DoubleStickSlider::report() {
    if (dragEvent_) {
        dragEvent_(track_.value);
    }
}

void DoubleStickSlider::mousePressEvent(QMouseEvent* event) {
    // A second left press during a running one is refused too, so it cannot replace the recorded
    // starting point.
    if (event->button() != Qt::LeftButton || pressed_) {
        event->ignore();
        return;
    }
    pressed_ = true;
    const StickSliderTrack t = track();
    // A press beside the knob still sets pressed_, so its release is reported as well, but
    // downInRect_ stays false and the value is left alone.
    downInRect_ = t.knobRect().contains(event->position());
    if (downInRect_) {
        mouseDownValue_ = track_.value;
        mouseDownLoc_ = t.along(event->position());
    }
    report();
}

void DoubleStickSlider::mouseMoveEvent(QMouseEvent* event) {
    if (!pressed_ || !downInRect_) {
        return;
    }
    const StickSliderTrack t = track();
    // Computed from the values recorded at the press and not from the last move, so rounding does
    // not build up, and a pointer coming back from beyond the end meets the knob at the same spot.
    track_.value = t.dragValue(mouseDownValue_, mouseDownLoc_, t.along(event->position()));
    changed();
    if (continueEvents_) {
        report();
    }
}

void DoubleStickSlider::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !pressed_) {
        return;
    }
    const QPointF at = event->position();
    endPress(&at);
}

// Shared end of a press. With a release point the value gets a last update from it; with null the
// value of the last move stands.
void DoubleStickSlider::endPress(const QPointF* release) {
    if (downInRect_ && release != nullptr) {
        const StickSliderTrack t = track();
        track_.value = t.dragValue(mouseDownValue_, mouseDownLoc_, t.along(*release));
        changed();
    }
    // Both flags are cleared before the callback runs, so isDragging() is already false inside it.
    downInRect_ = false;
    pressed_ = false;
    report();
}

bool DoubleStickSlider::event(QEvent* event) {
    // Some events end a press without a release arriving here. The pressed_ test keeps such an
    // event from reporting when no press is running.
    if (EndsMousePress(*event) && pressed_) {
        endPress(nullptr);
    }
    return QWidget::event(event);
}
