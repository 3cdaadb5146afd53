/*
 * Pure geometry on rectangles, with Split built from two calls of Fit.
 */
#include "bridgeviews/PlayerViewFit.h"

#include <cmath>

namespace playerfit {

namespace {
constexpr double kSplitGap = 8.0;
}

QRectF Inset(const QRectF& bounds, const Margins& margins) {
    return QRectF(bounds.x() + margins.left, bounds.y() + margins.top, bounds.width() - margins.left - margins.right,
                  bounds.height() - margins.bottom - margins.top);
}

bool UsableAspect(double aspect) { return std::isfinite(aspect) && aspect > 0.0; }

QRectF Fit(const QRectF& space, double aspect) {
    const double w = space.width();
    const double h = space.height();
    // Tries the full width first and falls back to the full height when the result is too tall.
    // For 1600 x 800 at 16:9 the height would be 900, so the picture becomes 1422 x 800 at x = 89.
    const double c = std::floor(w / aspect);
    double fittedW = w;
    double fittedH = c;
    if (c > h) {
        fittedW = std::floor(h * aspect);
        fittedH = h;
    }
    const double x = std::floor(space.x() + (w - fittedW) * 0.5);
    const double y = std::floor(space.y() + (h - fittedH) * 0.5);
    return QRectF(x, y, fittedW, fittedH);
}

SplitResult Split(const QRectF& space, double mainAspect, double secondAspect) {
    // Each half gives up half the gap: a width of 1008 leaves 500 per side, with the right half
    // starting at 508, which is also the distance the box is moved back.
    const double half = space.width() * 0.5 - kSplitGap / 2.0;
    const QRectF right(space.x() + half + kSplitGap, space.y(), half, space.height());
    SplitResult result;
    result.second = Fit(right, secondAspect);
    result.mainBox = result.second.translated(-(half + kSplitGap), 0.0);
    result.main = Fit(result.mainBox, mainAspect);
    return result;
}

}  // namespace playerfit
