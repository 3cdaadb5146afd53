/*
 * Paints the track and knob of the two flat slider cells. Each drawBarInside asks knobRectFlipped
 * for the knob's rectangle and splits the track there into a part before and a part after it.
 * FullSliderCell shares the vertical and trailing parts with SliderCell and differs in the leading
 * part and the knob. Part lengths are passed on unchecked, because SliderCellFillRounded skips
 * empty ones.
 */
#include "controls/SliderCell.h"

#include <QPainter>
#include <QPainterPath>

#include "util/NSColorFromHex.h"

namespace slidercolors {
QColor DarkGray() { return QColor::fromRgbF(1.0f / 3, 1.0f / 3, 1.0f / 3); }
QColor Gray() { return QColor::fromRgbF(0.5f, 0.5f, 0.5f); }
QColor LightGray() { return QColor::fromRgbF(2.0f / 3, 2.0f / 3, 2.0f / 3); }
QColor SecondaryLabel() { return QColor::fromRgbF(1.0f, 1.0f, 1.0f, 0.55f); }
// The alpha is replaced, not multiplied: a colour at 0.55 becomes 0.5, not 0.275.
QColor Dimmed(QColor color, bool dim) {
    if (dim) {
        color.setAlphaF(0.5f);
    }
    return color;
}
}  // namespace slidercolors

namespace {

void SliderCellFillRounded(QPainter& painter, const QRectF& rect, double radius, const QColor& color) {
    // Lengths can reach zero or below when the knob stands at an end: a knob at y 0 makes the part
    // above it -2 high.
    if (rect.width() <= 0 || rect.height() <= 0) {
        return;
    }
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    painter.fillPath(path, color);
}

// The faint fill of a pressed knob.
QColor PressedFill() { return QColor::fromRgbF(0.9f, 0.9f, 0.9f, 0.1f); }

}  // namespace

using slidercolors::Dimmed;

void SliderCell::drawKnob(QPainter& painter, const QRectF& knob) {
    // The inset leaves room for the stroke: a 16 x 16 knob gets a ring 10 across. The pressed fill
    // goes down first so that the ring stays on top.
    const QRectF oval = knob.adjusted(3, 3, -3, -3);
    QPainterPath path;
    path.addEllipse(oval);
    if (isHighlighted()) {
        painter.fillPath(path, PressedFill());
    }
    painter.strokePath(path, QPen(Dimmed(NSColorFromHex(QStringLiteral("0x999999")), !isEnabled()), 1.0));
}

// With a bar at y 0, 100 high, and a knob at y 40, 16 high, the parts run from 0 to 38 and from 56
// to 100. Disabling swaps the lower colour for an opaque grey and does not use Dimmed.
void SliderCell::drawVerticalTrack(QPainter& painter, const QRectF& bar, const QRectF& knob) {
    const double x = bar.x() + (bar.width() - 2) / 2;
    SliderCellFillRounded(painter, {x, 0, 2, knob.y() - 2}, 2, slidercolors::DarkGray());
    const double after = knob.y() + knob.height();
    SliderCellFillRounded(painter, {x, after, 2, bar.height() - after}, 2,
                isEnabled() ? slidercolors::SecondaryLabel() : slidercolors::Gray());
}

void SliderCell::drawTrailingTrack(QPainter& painter, const QRectF& bar, const QRectF& knob, double y) {
    // The trailing part begins right at the knob's far edge, with no gap.
    const double start = knob.x() + knob.width();
    SliderCellFillRounded(painter, {start, y, bar.width() - start, 2}, 2,
                Dimmed(NSColorFromHex(QStringLiteral("0x3b3b3b")), !isEnabled()));
}

void SliderCell::drawBarInside(QPainter& painter, const QRectF& bar, bool flipped) {
    const QRectF knob = knobRectFlipped(currentFrame());
    (void)flipped;
    if (isVertical()) {
        drawVerticalTrack(painter, bar, knob);
        return;
    }
    const double y = bar.y() + bar.height() / 2 - 0.5;
    // For a bar at x 0 and a knob at x 40 this ends at 38, 2 points short of the knob's rectangle.
    SliderCellFillRounded(painter, {bar.x(), y, knob.x() - 2, 2}, 2,
                Dimmed(NSColorFromHex(QStringLiteral("0x999999")), !isEnabled()));
    drawTrailingTrack(painter, bar, knob, y);
}

void SliderCell::drawTickMarks(QPainter& painter) {
    fillTickMarksFaintly(painter);
}

// Only the width decides: a 20 x 16 knob at the origin becomes the square at (4, 2).
QRectF FullSliderCell::knobSquare(const QRectF& knob) {
    if (knob.width() <= 12) {
        return knob;
    }
    return {knob.x() + (knob.width() - 12) / 2, knob.y() + (knob.height() - 12) / 2, 12, 12};
}

void FullSliderCell::drawKnob(QPainter& painter, const QRectF& knob) {
    QPainterPath path;
    // After the inset of 2, a full 12-point square leaves a disc 8 across.
    path.addEllipse(knobSquare(knob).adjusted(2, 2, -2, -2));
    if (isHighlighted()) {
        painter.fillPath(path, PressedFill());
    }
    painter.fillPath(path, Dimmed(NSColorFromHex(QStringLiteral("0xFFFFFF")), !isEnabled()));
}

void FullSliderCell::drawBarInside(QPainter& painter, const QRectF& bar, bool flipped) {
    const QRectF knob = knobRectFlipped(currentFrame());
    (void)flipped;
    if (isVertical()) {
        drawVerticalTrack(painter, bar, knob);
        return;
    }
    const double y = bar.y() + bar.height() / 2 - 0.5;
    // Unlike the base cell, the leading part runs right up to the knob's rectangle.
    SliderCellFillRounded(painter, {bar.x(), y, knob.x(), 2}, 2, Dimmed(NSColorFromHex(QStringLiteral("0xFFFFFF")), !isEnabled()));
    drawTrailingTrack(painter, bar, knob, y);
}
