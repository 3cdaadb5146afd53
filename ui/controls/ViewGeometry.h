#pragma once
// The arithmetic of the kit's plain views, apart from their painting: the filled part of a
// progress bar, the line of a linear gradient drawn at an angle, and the radius of a radial one.

#include <QLineF>
#include <QRectF>
#include <QSizeF>
#include <optional>

// The bar's filled rectangle at `progress` percent, or nothing when the bar shows only its
// background (exactly 0 or exactly 100). Values outside 0-100 are not clamped.
std::optional<QRectF> ProgressFillRect(const QRectF& bounds, double progress);

// The gradient view's directions: the angle in degrees (counter-clockwise, 0 = left to right,
// y pointing up) of a linear gradient, or nothing for the radial directions 9 and 10.
std::optional<double> GradientAngle(int direction);
bool IsRadialGradient(int direction);
// True when the radial gradient runs from the outside inwards.
bool IsInwardGradient(int direction);

// The start and end points, in widget coordinates (y down), of a linear gradient filling `bounds`
// at `angle`: through the centre, long enough that the start and end colours reach the corners.
QLineF LinearGradientLine(const QRectF& bounds, double angle);

// Half the diagonal of `bounds`: the radius at which a radial gradient reaches its outer colour.
double RadialGradientRadius(const QSizeF& size);
