#pragma once
// The inspector's flat step slider cell: a dark track on which the distance of the value from the
// centre of the range (or from its start) is shown in a highlight colour, and a ring knob. A new
// cell shows the centre distance. Tick marks are not drawn (the knob is placed for them).

#include <QColor>

#include "controls/BasicSliderCell.h"

class StepSliderCell : public BasicSliderCell {
public:
    StepSliderCell();

    bool showCenterDistance = true;
    bool showOriginDistance = true;
    QColor enableDistColor;   // invalid until first needed
    QColor disableDistColor;  // invalid until first needed
    void showCenterDist(bool on) { showCenterDistance = on; }
    void showOriginDist(bool on) { showOriginDistance = on; }
    // Sets both colours ("0x999999", and that at alpha 0.25) when either is missing.
    void createDisColorIfNeed();
    // The distance colour for the cell's enabled state.
    QColor distanceColor();

    // The distance rectangle inside `track` for the bar rectangle `bar`, already cut to `track`
    // (empty when nothing is to be filled). `trackY`/`trackHeight` give its band.
    QRectF distanceRect(const QRectF& bar, const QRectF& track) const;
    // The knob circle inside the knob rectangle.
    QRectF knobCircle(const QRectF& knob) const;

    void drawBarInside(QPainter& painter, const QRectF& bar, bool flipped) override;
    void drawKnob(QPainter& painter, const QRectF& knob) override;
    void drawTickMarks(QPainter& painter) override;
};
