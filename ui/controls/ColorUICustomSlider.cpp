/*
 * Turns pointer positions into values and paints the scale, needle and texts for them. Mouse
 * events lead to handleMouseEvent, which converts x through a freshly built track, stores the
 * value, asks for a repaint of the touched areas and may run the action. Painting goes the other
 * way, from the stored value to positions, with the same track arithmetic. The press flag guards
 * the value: from press to finishPress, setValue leaves it alone.
 */
#include "controls/ColorUICustomSlider.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

#include "controls/PressLoss.h"

// The result is not clamped, so a value outside the range lands outside 0..1. A reversed range
// still works: from 100 to 0, the value 25 gives -75 / -100 = 0.75.
double ScaleSliderTrack::fraction(double value) const {
    const double range = maxValue - minValue;
    return range != 0 ? (value - minValue) / range : 0.0;
}

// With width 210 the usable length is 200, so 25 in 0..100 stands at 200 x 0.25 + 5 = 55.
double ScaleSliderTrack::needleX(double value) const {
    return std::round(usable() * fraction(value) + 5);
}

// The inverse of the needle position, apart from rounding: at width 210 and range 0..100, x = 55
// gives 25 and x = 300 is held at 205, giving 100. The guard must come before std::clamp, whose
// lower bound may not exceed its upper one, as would happen at widths below 10; it also avoids
// dividing by zero.
double ScaleSliderTrack::valueAt(double x) const {
    const double w = usable();
    if (maxValue == minValue || !(w > 0)) {
        return minValue;
    }
    const double clamped = std::clamp(x, 5.0, width - 5);
    return minValue + (clamped - 5) / w * (maxValue - minValue);
}

QVector<QRectF> ScaleSliderTrack::ticks() const {
    QVector<QRectF> out;
    out.reserve(kTicks);
    // One point is taken off for the width of the last tick, so that it ends on the scale's end:
    // at width 210 the spacing is 19.9 and tick 10 covers 204 to 205.
    const double spacing = (usable() - 1) / 10;
    for (int k = 0; k < kTicks; ++k) {
        const double len = k % 2 == 0 ? 8 : 4;
        out.push_back(QRectF(std::floor(5 + k * spacing), 3, 1, len));
    }
    return out;
}

QVector<QRectF> ScaleSliderTrack::ticksClearOf(const QVector<QRectF>& texts) const {
    QVector<QRectF> out;
    for (const QRectF& tick : ticks()) {
        const QRectF gap = tick.adjusted(-kTextGap, 0, kTextGap, 0);
        const bool crosses = std::any_of(texts.begin(), texts.end(), [&gap](const QRectF& text) {
            return !text.isEmpty() && text.intersects(gap);
        });
        if (!crosses) {
            out.push_back(tick);
        }
    }
    return out;
}

QRectF ScaleSliderTrack::textRect(double x, double textWidth, double lineHeight) const {
    const double bottom = height - 6;
    // A line taller than the room above the bottom margin is cut at the widget's top instead of
    // getting a negative y.
    const double top = std::max(0.0, bottom - lineHeight);
    return {x, top, std::max(0.0, textWidth), std::max(0.0, bottom - top)};
}

QRectF ScaleSliderTrack::centerDistRect(double value) const {
    // Unrounded, unlike the needle. At width 210, 25 in 0..100 gives p = 55 and c = 105, so the
    // bar starts at 55 and is 50 long.
    const double p = fraction(value) * usable() + 5;
    const double c = width / 2;
    return {std::min(p, c), 3, std::abs(p - c), height - 6};
}

QRectF ScaleSliderTrack::needleStrip(double from, double to) const {
    const double a = needleX(from);
    const double b = needleX(to);
    // Six points on either side cover the needle's 5 pt half triangle, its half-point shift to the
    // right and half of the 1 pt pen. A wider needle needs a wider strip, or dragging leaves
    // traces behind.
    return {std::min(a, b) - 6, 0, std::abs(a - b) + 12, height};
}

const QString& ScaleValueText::textFor(double value) {
    // The comparison is with the value the text was made from, not with the last one asked for, so
    // small steps add up: after steps of 0.002 the third, at 0.006, renews the text.
    if (!made_ || std::abs(value - madeFrom_) > 0.0049) {
        text_ = QString::asprintf("%.2f", value);
        madeFrom_ = value;
        made_ = true;
    }
    return text_;
}

ColorUICustomSlider::ColorUICustomSlider(QWidget* parent) : QWidget(parent) {
    font_ = font();
    font_.setPointSizeF(11);
}

void ColorUICustomSlider::setValue(double value) {
    if (mouseDown_.load()) {
        return;
    }
    // Stored before the repaint is requested, so that the painting finds the new value. It is not
    // clamped to the range, and the action is not sent.
    value_.store(value);
    // update() posts to the GUI thread's queue, so it is safe from any thread.
    QMetaObject::invokeMethod(this, qOverload<>(&QWidget::update), Qt::AutoConnection);
}

int ColorUICustomSlider::intValue() const {
    return static_cast<int>(std::lround(value_.load()));
}

QRectF ColorUICustomSlider::titleRect() const {
    if (title_.isEmpty()) {
        return {};
    }
    const QFontMetricsF metrics(font_);
    // The start at x = 8 here, and at width - 50 for the value, must match the drawText calls in
    // paintEvent, or ticks are left out in the wrong places.
    return track().textRect(8, metrics.horizontalAdvance(title_), metrics.height());
}

QRectF ColorUICustomSlider::valueRect() const {
    const QFontMetricsF metrics(font_);
    double widest = 0;
    for (const double v : {minValue_, maxValue_, value_.load()}) {
        widest = std::max(widest, metrics.horizontalAdvance(QString::asprintf("%.2f", v)));
    }
    return track().textRect(width() - 50.0, widest, metrics.height());
}

ScaleSliderTrack ColorUICustomSlider::track() const {
    ScaleSliderTrack t;
    t.width = width();
    t.height = height();
    t.minValue = minValue_;
    t.maxValue = maxValue_;
    return t;
}

void ColorUICustomSlider::handleMouseEvent(QPointF point, bool isUp, bool forceSend) {
    const ScaleSliderTrack t = track();
    // Read before the store, since the repaint has to cover the old needle as well as the new one.
    const double old = value_.load();
    const double now = t.valueAt(point.x());
    value_.store(now);
    update(t.needleStrip(old, now).toAlignedRect());
    update(t.valueTextRect().toAlignedRect());
    // Comes after the store, so an action that reads the value gets the new one.
    if ((isUp || forceSend || continuous_) && action_) {
        action_();
    }
}

void ColorUICustomSlider::paintEvent(QPaintEvent* event) {
    const ScaleSliderTrack t = track();
    const QRectF dirty = event->rect();
    // Loaded once: another thread may store a value during painting, and the bar, needle and text
    // must agree.
    const double value = value_.load();
    QPainter painter(this);
    if (!background_.isNull()) {
        const QRectF inset = QRectF(rect()).adjusted(5, 3, -5, -3);
        const QRectF dest = inset.intersected(dirty);
        if (!dest.isEmpty()) {
            // The picture is stretched over the inset area, but just its exposed part is drawn.
            // For an inset 200 wide and a picture 400 wide sx is 2, so a part starting at x = 55
            // is taken from (55 - 5) x 2 = 100. An inset without area never reaches these
            // divisions, as dest is then empty.
            const double sx = background_.width() / inset.width();
            const double sy = background_.height() / inset.height();
            const QRectF source((dest.x() - 5) * sx, (dest.y() - 3) * sy, dest.width() * sx, dest.height() * sy);
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            painter.drawPixmap(dest, background_, source);
            // Must be restored: in Source mode the translucent centre bar would replace the pixels
            // below instead of blending with them.
            painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        }
    }
    for (const QRectF& tick : t.ticksClearOf({titleRect(), valueRect()})) {
        if (tick.x() >= dirty.x() - 1 && tick.x() <= dirty.right()) {
            painter.fillRect(tick, Qt::white);
        }
    }
    if (showCenterDist_) {
        const QRectF bar = t.centerDistRect(value).intersected(dirty);
        if (!bar.isEmpty()) {
            painter.fillRect(bar, QColor::fromRgbF(1, 1, 1, 0.25));
        }
    }
    // The needle: a line from 5 pt below the top to 5 pt above the bottom, a triangle at each end.
    const double kx = t.needleX(value) + 0.5;
    const double h = t.height;
    // A single path runs round the upper triangle, down the shaft and round the lower triangle.
    // The shaft encloses no area, so the pen draws it while the brush fills the triangles.
    QPainterPath needle;
    needle.moveTo(kx, 5);
    needle.lineTo(kx - 5, 0);
    needle.lineTo(kx + 5, 0);
    needle.lineTo(kx, 5);
    needle.lineTo(kx, h - 5);
    needle.lineTo(kx + 5, h);
    needle.lineTo(kx - 5, h);
    needle.lineTo(kx, h - 5);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::white, 1));
    painter.setBrush(Qt::white);
    painter.drawPath(needle);
    painter.setRenderHint(QPainter::Antialiasing, false);

    painter.setFont(font_);
    painter.setPen(textColor_.isValid() ? textColor_ : palette().color(QPalette::WindowText));
    // Both texts stand on a line 6 pt above the bottom.
    if (!title_.isEmpty()) {
        painter.drawText(QRectF(8, 0, std::max(0.0, t.width - 8), h - 6), Qt::AlignLeft | Qt::AlignBottom, title_);
    }
    valueStr_ = text_.textFor(value);
    painter.drawText(QRectF(t.width - 50, 0, 50, h - 6), Qt::AlignLeft | Qt::AlignBottom, valueStr_);
}

void ColorUICustomSlider::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !isEnabled() || !isVisible() || mouseDown_.load()) {
        event->ignore();
        return;
    }
    // Set before the first step, so that a setValue made from the action is already ignored. The
    // forced send lets a slider that is not continuous report the press too.
    mouseDown_.store(true);
    lastPoint_ = event->position();
    handleMouseEvent(lastPoint_, false, true);
}

void ColorUICustomSlider::mouseMoveEvent(QMouseEvent* event) {
    if (!mouseDown_.load()) {
        return;
    }
    lastPoint_ = event->position();
    handleMouseEvent(lastPoint_, false, false);
}

void ColorUICustomSlider::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !mouseDown_.load()) {
        return;
    }
    finishPress(event->position());
}

void ColorUICustomSlider::finishPress(QPointF point) {
    // The action runs while the flag is still set, so a setValue made inside it is ignored even on
    // release.
    handleMouseEvent(point, true, false);
    mouseDown_.store(false);
}

bool ColorUICustomSlider::event(QEvent* event) {
    // A press that loses the mouse ends as if released where the pointer was last.
    if (EndsMousePress(*event) && mouseDown_.load()) {
        finishPress(lastPoint_);
    }
    return QWidget::event(event);
}
