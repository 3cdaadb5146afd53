/*
 * Hit-tests a handle and picks its cursor, using view size and scale to turn points into fractions
 * of the view.
 */
#include "geometry/DragArea.h"

#include <cmath>

namespace {
constexpr double kPi = 3.14159265;
constexpr double kHitPoints = 5.0;
}  // namespace

void DragArea::setViewSize(double width, double height, double newScale) {
    viewWidth = width;
    viewHeight = height;
    scale = newScale;
}

bool DragArea::contains(double px, double py) const {
    // At scale 1 in a view 1920 wide the reach is 5 / 1920, about 0.0026.
    return std::abs(px - x) < kHitPoints * scale / viewWidth &&
           std::abs(py - y) < kHitPoints * scale / viewHeight;
}

void DragArea::updateShape(double cx, double cy) {
    if (index == 8) {
        shape = ClosedHand;
        return;
    }
    // Scaling x by the view's aspect gives the angle as seen on screen. Opposite directions share
    // a cursor, so -45 folds to 135.
    double phi = std::atan2(y - cy, (x - cx) * viewWidth / viewHeight) / kPi * 180.0;
    if (phi < 0.0) {
        phi += 180.0;
    }
    if (phi < 5.0 || phi > 175.0) {
        shape = ResizeHorizontal;
    } else if (phi > 84.9 && phi < 95.0) {
        shape = ResizeVertical;
    } else if (phi < 90.0) {
        shape = ResizeDiagonalDown;
    } else {
        shape = ResizeDiagonalUp;
    }
}

double DragArea::pixelsToHeight(double points) const {
    return points * scale / viewHeight;
}

double DragArea::viewAspect() const {
    return viewWidth / viewHeight;
}
