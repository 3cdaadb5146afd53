/*
 * Draws the volume bar as a grey rounded strip with a lighter strip over it, whose width
 * filledPart() works out from the cell's value and range.
 */
#include "controls/DNSoundSlider.h"

#include <QPainter>
#include <QPainterPath>

QRectF DNSoundSliderCell::soundBar(const QRectF& bar) const {
    const double inset = (bar.height() - 3) / 2;
    return bar.adjusted(0, inset, 0, -inset);
}

QRectF DNSoundSliderCell::filledPart(const QRectF& bar) const {
    const QRectF whole = soundBar(bar);
    const double span = maxValue() - minValue();
    // An empty range gives no fill instead of a division by zero. With a range of 0 to 100, a
    // value of 25 fills 20 of an 80 wide bar.
    const double width = span == 0.0 ? 0.0 : doubleValue() * whole.width() / span;
    return {whole.x(), whole.y(), width, 3};
}

void DNSoundSliderCell::drawBarInside(QPainter& painter, const QRectF& bar, bool /*flipped*/) {
    QPainterPath back;
    back.addRoundedRect(soundBar(bar), 3, 3);
    painter.fillPath(back, QColor::fromRgbF(0.5f, 0.5f, 0.5f, 0.9f));
    const QRectF fill = filledPart(bar);
    if (fill.width() > 0) {
        QPainterPath part;
        part.addRoundedRect(fill, 3, 3);
        painter.fillPath(part, QColor::fromRgbF(0.7f, 0.7f, 0.7f, 0.9f));
    }
}

DNSoundSlider::DNSoundSlider(QWidget* parent) : CellSlider(parent) {
    setCell(std::make_unique<DNSoundSliderCell>());
}
