/*
 * Fixes the four colours in the constructor and draws the whole control itself, taking the level
 * from the exact double value rather than from the integer slider position.
 */
#include "CustomBarSliderCell.h"

#include <QPainter>
#include <QPainterPath>

CustomBarSliderCell::CustomBarSliderCell(QWidget* parent) : AEParamSlider(parent) {
    configureSelf();
}

void CustomBarSliderCell::configureSelf() {
    normalTintColor = QColor::fromRgbF(0.027f, 0.522f, 0.855f);
    normalBarColor = QColor::fromRgbF(0.476f, 0.476f, 0.476f);
    disTintColor = QColor::fromRgbF(0.141f, 0.141f, 0.141f);
    disBarColor = QColor::fromRgbF(0.227f, 0.227f, 0.227f);
}

void CustomBarSliderCell::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QRectF bar(0, 0, width(), height());
    QPainterPath track;
    track.addRoundedRect(bar, 4, 4);
    painter.fillPath(track, isEnabled() ? normalBarColor : disBarColor);

    const double span = maxDoubleValue() - minDoubleValue();
    // Written as a negation so that a NaN span stops here as well as an empty or reversed range.
    if (!(span > 0.0)) {
        return;
    }
    const double fill = (doubleValue() - minDoubleValue()) / span * height();
    QPainterPath level;
    // Y grows downwards, so value 1.2 in 0..5 at height 100 fills 24 from y = 76.
    level.addRoundedRect(QRectF(bar.x(), bar.height() - fill, bar.width(), fill), 4, 4);
    painter.fillPath(level, isEnabled() ? normalTintColor : disTintColor);
}
