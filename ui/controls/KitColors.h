#pragma once
// Colours the kit's controls share.

#include <QColor>

// The system accent blue (highlighted dividers, focus marks).
inline constexpr QRgb kSystemBlue = 0x0A84FF;

inline QColor SystemBlueColor(double alpha = 1.0) {
    QColor c = QColor::fromRgb(kSystemBlue);
    c.setAlphaF(static_cast<float>(alpha));
    return c;
}

// `over` painted with its alpha on the opaque colour `under`: what a translucent fill leaves on screen.
inline QColor Blended(const QColor& over, const QColor& under) {
    const double a = over.alphaF();
    auto mix = [a](int o, int u) { return static_cast<int>(o * a + u * (1.0 - a) + 0.5); };
    return QColor(mix(over.red(), under.red()), mix(over.green(), under.green()), mix(over.blue(), under.blue()));
}
