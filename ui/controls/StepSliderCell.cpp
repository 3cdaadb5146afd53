/*
 * Paints a flat slider: a dark track, a strip showing how far the value is from the centre or the
 * start, and a round knob. drawBarInside takes the strip from distanceRect, and the strip and the
 * knob's ring share distanceColor, so both fade together when the cell is disabled. With both
 * distance flags off, the bar is left to BasicSliderCell.
 */
#include "controls/StepSliderCell.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

#include "util/NSColorFromHex.h"

StepSliderCell::StepSliderCell() = default;

void StepSliderCell::createDisColorIfNeed() {
    // If just one of the two colours is set, both are overwritten, so a custom pair must be set
    // together.
    if (enableDistColor.isValid() && disableDistColor.isValid()) {
        return;
    }
    enableDistColor = NSColorFromHex(QStringLiteral("0x999999"));
    disableDistColor = enableDistColor;
    disableDistColor.setAlphaF(0.25f);
}

QColor StepSliderCell::distanceColor() {
    createDisColorIfNeed();
    return isEnabled() ? enableDistColor : disableDistColor;
}

QRectF StepSliderCell::distanceRect(const QRectF& bar, const QRectF& track) const {
    const double f = fraction();
    QRectF rect;
    // The centre flag wins when both are set; the origin strip shows only with it off.
    if (showCenterDistance) {
        const double c = bar.x() + bar.width() / 2;
        const double p = bar.x() + f * bar.width();
        // The strip stops short of the knob. For a bar from 0 to 100, fraction 0.25 gives x 28 to
        // 46 and fraction 0.75 gives 50 to 71. At 0.52 the width is -2, so nothing is drawn.
        rect = p < c ? QRectF(p + 3, track.y(), c - p - 7, track.height())
                     : QRectF(c, track.y(), p - c - 4, track.height());
    } else if (showOriginDistance) {
        rect = QRectF(bar.x(), track.y(), f * (bar.width() - 6), track.height());
    } else {
        return {};
    }
    // A negative width fills nothing.
    if (rect.width() <= 0 || rect.height() <= 0) {
        return {};
    }
    return rect.intersected(track);
}

void StepSliderCell::drawBarInside(QPainter& painter, const QRectF& bar, bool /*flipped*/) {
    const QRectF track = bar.adjusted(0, 1, 0, -1);
    painter.fillRect(track, NSColorFromHex(QStringLiteral("0x3c3c3c")));
    if (!showCenterDistance && !showOriginDistance) {
        BasicSliderCell::drawBarInside(painter, track, true);
        return;
    }
    const QRectF rect = distanceRect(barRectFlipped(currentFrame()), track);
    if (!rect.isEmpty()) {
        painter.fillRect(rect, distanceColor());
    }
}

QRectF StepSliderCell::knobCircle(const QRectF& knob) const {
    if (numberOfTickMarks() == 0) {
        return knob.adjusted(2, 2, -2, -2);
    }
    const double s = std::floor((std::min(knob.width(), knob.height()) - 1) / 2);
    // A circle of whole-number radius, centred across the knob and moved by 2 towards smaller y. A
    // 17 by 19 knob gives s = 8, so a circle 16 across at (0.5, -0.5) from the knob's corner.
    return {knob.x() + knob.width() / 2 - s, knob.y() + knob.height() / 2 - s - 2, 2 * s, 2 * s};
}

void StepSliderCell::drawKnob(QPainter& painter, const QRectF& knob) {
    QPainterPath oval;
    oval.addEllipse(knobCircle(knob));
    const QColor color = distanceColor();
    painter.strokePath(oval, QPen(color, 1.0));
    // Filling after stroking covers the inner half of the outline. A highlighted knob is filled
    // with the ring's own colour and looks like a solid disc.
    painter.fillPath(oval, isHighlighted() ? color : NSColorFromHex(QStringLiteral("0x3c3c3c")));
}

void StepSliderCell::drawTickMarks(QPainter& /*painter*/) {
    // The flat look draws no tick marks; the knob sits where they would be.
}
