#pragma once
// Press, move and release sequences through QTest for the kit's self-tracking controls, and pixel
// reads of a widget's grab. QTest puts a press at (0, 0) in the widget's centre: use other points.

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QTest>
#include <QWidget>

#include <cstdlib>
#include <initializer_list>

namespace presses {

inline void Press(QWidget* w, QPoint at) {
    QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, at);
}
inline void Move(QWidget* w, QPoint at) {
    QTest::mouseMove(w, at);
}
inline void Release(QWidget* w, QPoint at) {
    QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, at);
}
// A press at `from`, moves through `via`, the release at `to`.
inline void Drag(QWidget* w, QPoint from, std::initializer_list<QPoint> via, QPoint to) {
    Press(w, from);
    for (QPoint p : via) {
        Move(w, p);
    }
    Move(w, to);
    Release(w, to);
}

inline bool Near(QColor a, QColor b, int tolerance = 3) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

// The widget drawn over an opaque `ground` (its own pixels at device pixel ratio 1).
inline QImage GrabOn(QWidget* w, QColor ground = Qt::black) {
    QImage image(w->size(), QImage::Format_RGB32);
    image.fill(ground);
    w->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

}  // namespace presses
