#pragma once
// The bounding rectangle of the pixels of a window grab that a test holds for.

#include <QPoint>
#include <QRect>

#include <algorithm>
#include <climits>

#include "support/PrivateXServer.h"

// The rectangle of the pixels inside `area` for whose red, green and blue `test` holds (empty when
// none).
template <class Test>
QRect PixelExtent(const WindowPixels& pixels, const QRect& area, Test test) {
    int x0 = INT_MAX, y0 = INT_MAX, x1 = -1, y1 = -1;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (test(pixels.rgb(x, y))) {
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x);
                y1 = std::max(y1, y);
            }
        }
    }
    return x1 < 0 ? QRect() : QRect(QPoint(x0, y0), QPoint(x1, y1));
}
