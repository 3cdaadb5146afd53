/*
 * Paints a slider as a thin slot, a progress part over its lower end and a knob, all through one
 * helper that fills rounded rectangles and skips empty ones.
 */
#include "controls/ColorSliderCell.h"

#include <QPainter>
#include <QPainterPath>
#include <QWidget>

namespace {
void FillRounded(QPainter& painter, const QRectF& rect, double rx, double ry, const QColor& color) {
    // Insets and a zero progress length can leave nothing to fill: a knob 4 wide, inset by 2 on
    // both sides, has width 0 and is skipped.
    if (rect.width() <= 0 || rect.height() <= 0) {
        return;
    }
    QPainterPath path;
    path.addRoundedRect(rect, rx, ry);
    painter.fillPath(path, color);
}
QColor Grey(float level) { return QColor::fromRgbF(level, level, level, 1.0f); }
}  // namespace

double ColorSliderCell::progressLength() const {
    if (controlView() == nullptr) {
        return 0.0;
    }
    // The knob travels the height less its own thickness: height 120, knob 20 and fraction 0.25
    // give 25.
    return (controlView()->height() - knobThickness()) * fraction();
}

void ColorSliderCell::drawKnob(QPainter& painter, const QRectF& knob) {
    FillRounded(painter, knob, knob.width() / 2, knob.height() / 2, Grey(0.129f));
    const QRectF r1 = knob.adjusted(1, 1, -1, -1);
    FillRounded(painter, r1, r1.width() / 2, r1.height() / 2, Grey(0.678f));
    const QRectF r2 = knob.adjusted(2, 2, -2, -2);
    FillRounded(painter, r2, r2.width() / 2, r1.height() / 2, Grey(0.121f));
}

void ColorSliderCell::drawBarInside(QPainter& painter, const QRectF& bar, bool /*flipped*/) {
    FillRounded(painter, {bar.x() + 2, bar.y(), 2, bar.height()}, radius, radius, slotColor);
    const double length = progressLength();
    FillRounded(painter, {bar.x() + 2, bar.height() - length, 2, length}, radius, radius, progressColor);
}
