#pragma once
// A step slider cell whose knob is drawn from three images (normal, pressed, disabled) on a thin
// 2-point track; without all three images it draws the ring knob. ImageSliderCell draws its track
// from a background image (kept at its height, centred on the bar, scaled across) and shows no
// distance by default.

#include <QPixmap>

#include "controls/StepSliderCell.h"

class ImageKnobSliderCell : public StepSliderCell {
public:
    QPixmap normalKnob;
    QPixmap highlightedKnob;
    QPixmap disabledKnob;

    // The image for the state, or null when any of the three is missing.
    const QPixmap* knobImage() const;
    // Where the knob image goes for the knob rectangle.
    QRectF knobImageRect(const QRectF& knob) const;
    void drawKnob(QPainter& painter, const QRectF& knob) override;
    void drawBarInside(QPainter& painter, const QRectF& bar, bool flipped) override;
};

class ImageSliderCell : public ImageKnobSliderCell {
public:
    ImageSliderCell();
    QPixmap background;

    // The source part of the background and its destination for the bar rectangle `bar`.
    QRectF backgroundSource(const QRectF& bar) const;
    QRectF backgroundDestination(const QRectF& bar) const;
    void drawBarInside(QPainter& painter, const QRectF& bar, bool flipped) override;
};
