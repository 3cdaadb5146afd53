#pragma once
// The thin translucent volume slider: DNSoundSliderCell draws a 3-point bar centred in the bar
// rectangle with a lighter fill of value x width / (max - min) (the fill matches the knob for ranges
// that start at 0); knob and tick marks are the plain ones. Every DNSoundSlider draws with that cell.

#include "controls/BasicSliderCell.h"
#include "controls/CellSlider.h"

class DNSoundSliderCell : public BasicSliderCell {
public:
    // The bar and its filled part inside `bar`.
    QRectF soundBar(const QRectF& bar) const;
    QRectF filledPart(const QRectF& bar) const;
    void drawBarInside(QPainter& painter, const QRectF& bar, bool flipped) override;
};

class DNSoundSlider : public CellSlider {
    Q_OBJECT
public:
    explicit DNSoundSlider(QWidget* parent = nullptr);
};
