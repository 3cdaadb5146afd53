#pragma once
// A parameter slider that paints itself as a rounded bar: the track in the bar colour and the level
// (the value's share of the range, from the bottom) in the tint colour; other colours while
// disabled. A slider whose minimum equals its maximum paints no level.

#include <QColor>

#include "AEParamSlider.h"

class CustomBarSliderCell : public AEParamSlider {
public:
    explicit CustomBarSliderCell(QWidget* parent = nullptr);

    void configureSelf();

    QColor normalTintColor;
    QColor normalBarColor;
    QColor disTintColor;
    QColor disBarColor;

protected:
    void paintEvent(QPaintEvent* event) override;
};
