#pragma once
// The flat slider look of the dark interface: a thin two-tone track and a ring knob. A disabled
// cell draws its ring and horizontal track at half alpha. FullSliderCell fills the track before the
// knob in white and draws a solid white knob of at most 12 x 12 points.

#include <QColor>

#include "controls/BasicSliderCell.h"

// The named grey colours the flat cells use (dark interface).
namespace slidercolors {
QColor DarkGray();        // white 1/3
QColor Gray();            // white 1/2
QColor LightGray();       // white 2/3
QColor SecondaryLabel();  // white at alpha 0.55
// `color` at alpha 0.5 when `dim`.
QColor Dimmed(QColor color, bool dim);
}  // namespace slidercolors

class SliderCell : public BasicSliderCell {
public:
    void drawKnob(QPainter& painter, const QRectF& knob) override;
    void drawBarInside(QPainter& painter, const QRectF& bar, bool flipped) override;
    void drawTickMarks(QPainter& painter) override;

protected:
    // The vertical track (the same for both flat cells).
    void drawVerticalTrack(QPainter& painter, const QRectF& bar, const QRectF& knob);
    // The trailing part of the horizontal track, in "0x3b3b3b".
    void drawTrailingTrack(QPainter& painter, const QRectF& bar, const QRectF& knob, double y);
};

class FullSliderCell : public SliderCell {
public:
    // The knob rectangle actually drawn: a rectangle wider than 12 points becomes the 12 x 12 square
    // centred on it; others stay.
    static QRectF knobSquare(const QRectF& knob);
    void drawKnob(QPainter& painter, const QRectF& knob) override;
    void drawBarInside(QPainter& painter, const QRectF& bar, bool flipped) override;
};
