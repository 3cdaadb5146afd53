#pragma once
// Reading the working timeline and preview off a screen grab, and the mouse drag a user makes inside
// a timeline row, shared by the real-window tests (the in-process main window and the program's own
// start-up). A grab is given as a function from a point to its red, green and blue, so that an X
// image and a QImage serve alike.

#include <QApplication>
#include <QColor>
#include <QMouseEvent>
#include <QPoint>
#include <QRect>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <functional>
#include <utility>

namespace fwtest {

using PixelAt = std::function<std::array<int, 3>(int x, int y)>;

// The track table's own dark greys: a row's 0x1a and the selected row's 0x21.
inline bool TableBackground(const std::array<int, 3>& rgb) {
    const bool grey = std::abs(rgb[0] - rgb[1]) <= 2 && std::abs(rgb[1] - rgb[2]) <= 2;
    return grey && rgb[0] >= 0x17 && rgb[0] <= 0x24;
}

// Along the line y from fromX to toX: the first and last x whose pixel is not the table's
// background (-1, -1 when all of it is).
inline std::pair<int, int> BodySpan(const PixelAt& pixel, int y, int fromX, int toX) {
    int first = -1;
    int last = -1;
    for (int x = fromX; x <= toX; ++x) {
        if (!TableBackground(pixel(x, y))) {
            first = first < 0 ? x : first;
            last = x;
        }
    }
    return {first, last};
}

// How many of the six hue sextants have more than ten saturated, lit pixels in `rect` (every third
// pixel read): the test picture shows at least three, a flat or grey picture at most one.
inline int PictureHues(const PixelAt& pixel, const QRect& rect) {
    std::array<int, 6> hues{};
    for (int y = rect.top(); y <= rect.bottom(); y += 3) {
        for (int x = rect.left(); x <= rect.right(); x += 3) {
            const std::array<int, 3> rgb = pixel(x, y);
            const QColor c(rgb[0], rgb[1], rgb[2]);
            if (c.saturation() > 100 && c.value() > 80) {
                ++hues[static_cast<size_t>(std::clamp(c.hue() / 60, 0, 5))];
            }
        }
    }
    return static_cast<int>(std::count_if(hues.begin(), hues.end(), [](int n) { return n > 10; }));
}

// A mouse drag with the left button inside `widget` from `from` to `to` (its coordinates), with
// `steps` moves in between (the clip tracking ignores the first of a move); `settle` runs after the
// release.
inline void DragInWidget(QWidget* widget, QPoint from, QPoint to, int steps, const std::function<void()>& settle) {
    QTest::mousePress(widget, Qt::LeftButton, {}, from);
    for (int i = 1; i <= steps; ++i) {
        const QPoint at(from.x() + (to.x() - from.x()) * i / steps, from.y() + (to.y() - from.y()) * i / steps);
        QMouseEvent move(QEvent::MouseMove, at, widget->mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(widget, &move);
    }
    QTest::mouseRelease(widget, Qt::LeftButton, {}, to);
    settle();
}

}  // namespace fwtest
