/*
 * Turns a ruler's size and the picture length it stands for into ticks and labels, and works out
 * the rectangles and transforms around a picture. UnitForPixels yields the unit a RulerSpec
 * carries; Build then serves both directions, with the axes swapped for vertical rulers. No state
 * is kept, so a result depends on the arguments alone.
 */
#include "bridgeviews/RulerTicks.h"

#include <cmath>
#include <numbers>

// matrix_ stays the identity here, for vertical rulers too; their quarter turn comes separately
// from VerticalLabelMatrix.
RulerTextPos RulerTextPos::Create(QPointF point, int32_t number) {
    RulerTextPos pos;
    pos.point_ = point;
    pos.number_ = QString::asprintf("%d", number);
    return pos;
}

namespace rulers {

namespace {

constexpr double kShortTick = 6.0;

// Ticks along one axis of length `length` and thickness `thickness`; `vertical` swaps the axes.
RulerTicks Build(const RulerSpec& spec, double length, double thickness, bool vertical) {
    RulerTicks ticks;
    if (length <= 0.0 || spec.unit.pixelLongUnit <= 0 || spec.pixels <= 0) {
        return ticks;
    }
    const double unit = spec.unit.pixelLongUnit;
    // The division is fractional, so a partial last unit keeps its scale: length 640 for 1280
    // pixels with unit 100 gives 640 / 12.8 / 10 = 5 per step.
    const double step = length / (static_cast<double>(spec.pixels) / unit) / 10.0;
    const double base = spec.flip ? thickness : 0.0;
    const double longTick = spec.flip ? -thickness : thickness;
    const double shortTick = spec.flip ? -kShortTick : kShortTick;
    const double labelAt = spec.flip ? 2.0 : 8.0;
    double sum = 0.0;
    for (int i = 0; sum < length; ++i, sum += step) {
        // The half offset centres a one-wide line on a pixel instead of straddling two.
        const double p = std::floor(sum) + 0.5;
        const bool isLong = i % 10 == 0;
        const double tick = isLong ? longTick : shortTick;
        if (vertical) {
            ticks.path.moveTo(base, p);
            ticks.path.lineTo(base + tick, p);
        } else {
            ticks.path.moveTo(p, base);
            ticks.path.lineTo(p, base + tick);
        }
        if (isLong && i != 0 && spec.displayPixelNumber) {
            const int32_t number = (i / 10) * spec.unit.pixelLongUnit;
            ticks.labels.push_back(RulerTextPos::Create(vertical ? QPointF(labelAt, p + 2.0) : QPointF(p + 3.5, labelAt),
                                                        number));
        }
    }
    return ticks;
}

}  // namespace

RulerUnitInfo UnitForPixels(int32_t pixels) {
    int32_t unit = 100;
    // 1920 pixels give 19 units of 100, then 9 of 200, so {9, 200}; 1299 still counts as 12 and
    // keeps 100.
    while (pixels / unit > 12) {
        unit += 100;
    }
    return {pixels / unit, unit};
}

RulerTicks PathForHorizontal(const RulerSpec& spec) {
    return Build(spec, spec.bounds.width(), spec.bounds.height(), false);
}

RulerTicks PathForVertical(const RulerSpec& spec) {
    return Build(spec, spec.bounds.height(), spec.bounds.width(), true);
}

QTransform VerticalLabelMatrix(QPointF point) {
    QTransform rotate;
    rotate.rotateRadians(std::numbers::pi / 2.0);
    // Qt applies the leftmost factor first: the point moves to the origin, turns there, then moves
    // back.
    return QTransform::fromTranslate(-point.x(), -point.y()) * rotate *
           QTransform::fromTranslate(point.x() + 10.0, point.y());
}

QTransform RulerToWidget(double height) { return QTransform(1.0, 0.0, 0.0, -1.0, 0.0, height); }

RulerFrames PlaceAround(const QRectF& picture, double margin) {
    const double x = picture.x();
    const double y = picture.y();
    const double w = picture.width();
    const double h = picture.height();
    return {QRectF(x - margin, y, margin, h), QRectF(x + w, y, margin, h), QRectF(x, y - margin, w, margin),
            QRectF(x, y + h, w, margin)};
}

std::array<QRectF, 4> BandsAround(const QRectF& bounds, const QRectF& picture) {
    const double W = bounds.width();
    const double H = bounds.height();
    const double hx = picture.x();
    const double hy = picture.y();
    const double hw = picture.width();
    const double hh = picture.height();
    // The side bands span just the picture's height, so they don't overlap the full-width ones,
    // which would darken the corners twice if the fill were translucent.
    return {QRectF(0, 0, W, hy), QRectF(0, hy + hh, W, H - hy - hh), QRectF(0, hy, hx, hh),
            QRectF(hx + hw, hy, W - hx - hw, hh)};
}

}  // namespace rulers
