/*
 * Draws a slider's knob and track from pixmaps, falling back to simpler drawing when images are
 * missing. The knob image follows the cell's state, and a missing image sends the whole knob to
 * the base class. The track is either a plain strip with an optional distance mark or a matching
 * slice of a background image.
 */
#include "controls/ImageKnobSliderCell.h"

#include <QPainter>

#include <cmath>

#include "util/NSColorFromHex.h"

const QPixmap* ImageKnobSliderCell::knobImage() const {
    if (normalKnob.isNull() || highlightedKnob.isNull() || disabledKnob.isNull()) {
        return nullptr;
    }
    // Disabled is tested first, so it wins over highlighted.
    if (!isEnabled()) {
        return &disabledKnob;
    }
    return isHighlighted() ? &highlightedKnob : &normalKnob;
}

QRectF ImageKnobSliderCell::knobImageRect(const QRectF& knob) const {
    // The normal image sets the size for all three states, so the knob keeps its size when the
    // state changes. The size is in points: 40 pixels at a ratio of 2 count as 20.
    const QSizeF size = normalKnob.deviceIndependentSize();
    return {knob.x() + (knob.width() - size.width()) / 2, knob.y() + 4, size.width(), size.height()};
}

void ImageKnobSliderCell::drawKnob(QPainter& painter, const QRectF& knob) {
    const QPixmap* image = knobImage();
    if (image == nullptr) {
        StepSliderCell::drawKnob(painter, knob);
        return;
    }
    // The source rectangle is in image pixels while the target is in points, hence size() here.
    painter.drawPixmap(knobImageRect(knob), *image, QRectF(QPointF(0, 0), image->size()));
}

void ImageKnobSliderCell::drawBarInside(QPainter& painter, const QRectF& bar, bool /*flipped*/) {
    const QRectF track(bar.x(), bar.y() + 1, bar.width(), 2);
    painter.fillRect(track, NSColorFromHex(QStringLiteral("0x3c3c3c")));
    if (!showCenterDistance && !showOriginDistance) {
        return;
    }
    const QRectF rect = distanceRect(barRectFlipped(currentFrame()), track);
    if (!rect.isEmpty()) {
        painter.fillRect(rect, distanceColor());
    }
}

ImageSliderCell::ImageSliderCell() {
    showCenterDistance = false;
    showOriginDistance = false;
}

// The bar's span becomes fractions of the full bar, applied to the image in pixels. For x 25 and
// width 50 in a bar 100 wide, a 200 pixel image gives a slice from 50, 100 wide.
QRectF ImageSliderCell::backgroundSource(const QRectF& bar) const {
    const QRectF r = barRectFlipped(currentFrame());
    const double f0 = bar.x() / r.width();
    const double f1 = (bar.x() + bar.width()) / r.width();
    const QSizeF size = background.size();
    return {std::floor(f0 * size.width()), 0, std::ceil(size.width() * (f1 - f0)), size.height()};
}

QRectF ImageSliderCell::backgroundDestination(const QRectF& bar) const {
    const QRectF r = barRectFlipped(currentFrame());
    const double f0 = bar.x() / r.width();
    const double f1 = (bar.x() + bar.width()) / r.width();
    const double ih = background.deviceIndependentSize().height();
    return {r.x() + std::floor(f0 * r.width()), std::floor(r.y() + r.height() / 2 - ih / 2),
            std::ceil((r.width() - 5) * (f1 - f0)), ih};
}

void ImageSliderCell::drawBarInside(QPainter& painter, const QRectF& bar, bool flipped) {
    // The width test also keeps the two rectangle methods from dividing by zero.
    if (background.isNull() || barRectFlipped(currentFrame()).width() <= 0) {
        ImageKnobSliderCell::drawBarInside(painter, bar, flipped);
        return;
    }
    painter.drawPixmap(backgroundDestination(bar), background, backgroundSource(bar));
}
