#pragma once
// Comparing a pixel read back from the screen with the colour a widget paints.

#include <QColor>

#include <array>
#include <cstdlib>

// Whether a pixel's red, green and blue each lie within `tolerance` of `want`'s.
inline bool RgbWithin(const std::array<int, 3>& c, QRgb want, int tolerance) {
    return std::abs(c[0] - qRed(want)) <= tolerance && std::abs(c[1] - qGreen(want)) <= tolerance &&
           std::abs(c[2] - qBlue(want)) <= tolerance;
}

// Whether a pixel is near white: red, green and blue each above 200.
inline bool NearWhite(QRgb p) {
    return qRed(p) > 200 && qGreen(p) > 200 && qBlue(p) > 200;
}
