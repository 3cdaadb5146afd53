#pragma once
// A vertical slot with a coloured progress part growing from its far (bottom) end, and a knob of
// three nested rounded shapes. The colours and the corner radius come from the creator; knobColor
// is kept but not drawn.

#include <QColor>

#include "controls/BasicSliderCell.h"

class ColorSliderCell : public BasicSliderCell {
public:
    QColor progressColor;
    QColor knobColor;
    QColor slotColor;
    double radius = 0.0;

    // The progress length: (control height - knob thickness) x fraction, 0 without a control view.
    double progressLength() const;
    void drawKnob(QPainter& painter, const QRectF& knob) override;
    void drawBarInside(QPainter& painter, const QRectF& bar, bool flipped) override;
};
