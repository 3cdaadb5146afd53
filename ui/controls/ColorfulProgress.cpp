/*
 * Draws a progress bar from a geometry value that is rebuilt from the widget's size and fields at
 * each painting. The setters store the raw numbers and ask for a repaint; limiting to the range
 * happens in the geometry's fraction, so an outside value is kept but drawn as an empty or full
 * bar.
 */
#include "controls/ColorfulProgress.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

#include "util/NSColorFromHex.h"

double ColorfulProgressGeometry::fraction() const {
    const double range = maxValue - minValue;
    // Written as a negation so that a NaN range fails too. An infinite value gives 0, not a full
    // bar. In 50..150, the value 75 gives 0.25.
    if (!(range > 0) || !std::isfinite(value)) {
        return 0;
    }
    return std::clamp((value - minValue) / range, 0.0, 1.0);
}

QRectF ColorfulProgressGeometry::slotRect() const {
    // Rounded down to a whole coordinate to keep the edges sharp: height 20 and slot 5 give 7, not
    // 7.5.
    return {0, std::floor((height - slotHeight) / 2), width, slotHeight};
}

QRectF ColorfulProgressGeometry::fillRect() const {
    QRectF slot = slotRect();
    slot.setWidth(fraction() * width);
    return slot;
}

ColorfulProgress::ColorfulProgress(QWidget* parent)
    : QWidget(parent),
      progressColor_(NSColorFromHex(QStringLiteral("0x1668ef"))),
      backgroundColor_(NSColorFromHex(QStringLiteral("0x1c1c1c"))) {}

void ColorfulProgress::setDoubleValue(double value) {
    // An equal value sends no signal, so two objects that set each other's value come to rest. The
    // store precedes the signal, so receivers read the new value.
    if (value != value_) {
        value_ = value;
        update();
        Q_EMIT valueChanged(value);
    }
}

void ColorfulProgress::setMinValue(double value) {
    if (value != min_) {
        min_ = value;
        update();
    }
}

void ColorfulProgress::setMaxValue(double value) {
    if (value != max_) {
        max_ = value;
        update();
    }
}

ColorfulProgressGeometry ColorfulProgress::geometryNow() const {
    ColorfulProgressGeometry g;
    g.width = width();
    g.height = height();
    g.slotHeight = slotHeight_;
    g.minValue = min_;
    g.maxValue = max_;
    g.value = value_;
    return g;
}

void ColorfulProgress::paintEvent(QPaintEvent*) {
    const ColorfulProgressGeometry g = geometryNow();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(backgroundColor_);
    painter.drawRoundedRect(g.slotRect(), g.radius(), g.radius());
    const QRectF fill = g.fillRect();
    // With slot height 5 the radius is 2.5; a fill 3 wide gets a horizontal radius of 1.5 and
    // keeps 2.5 vertically.
    if (fill.width() > 0) {
        // A fill shorter than the rounding keeps to its own width.
        const double r = std::min(g.radius(), fill.width() / 2);
        painter.setBrush(progressColor_);
        painter.drawRoundedRect(fill, r, g.radius());
    }
}
