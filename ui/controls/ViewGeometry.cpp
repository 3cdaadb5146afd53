#include "controls/ViewGeometry.h"

#include <cmath>
#include <numbers>

std::optional<QRectF> ProgressFillRect(const QRectF& bounds, double progress) {
    if (progress == 0.0 || progress == 100.0) {
        return std::nullopt;
    }
    return QRectF(bounds.topLeft(), QSizeF(bounds.width() * progress / 100.0, bounds.height()));
}

std::optional<double> GradientAngle(int direction) {
    switch (direction) {
        case 1:
            return 270.0;
        case 3:
            return 90.0;
        case 4:
            return 180.0;
        case 5:
            return 315.0;
        case 6:
            return 225.0;
        case 7:
            return 45.0;
        case 8:
            return 135.0;
        case 9:
        case 10:
            return std::nullopt;
        default:
            return 0.0;  // 0, 2 and anything unknown
    }
}

bool IsRadialGradient(int direction) {
    return direction == 9 || direction == 10;
}

bool IsInwardGradient(int direction) {
    return direction == 10;
}

QLineF LinearGradientLine(const QRectF& bounds, double angle) {
    const double radians = angle * std::numbers::pi / 180.0;
    // Unit vector along the angle, y flipped to point down.
    const double dx = std::cos(radians);
    const double dy = -std::sin(radians);
    // Half the extent of the rectangle projected onto that vector: the corners' projections.
    const double half = std::abs(dx) * bounds.width() / 2.0 + std::abs(dy) * bounds.height() / 2.0;
    const QPointF centre = bounds.center();
    return {centre - QPointF(dx * half, dy * half), centre + QPointF(dx * half, dy * half)};
}

double RadialGradientRadius(const QSizeF& size) {
    return std::hypot(size.width() / 2.0, size.height() / 2.0);
}
