#pragma once
// Grabs and pixel checks for the kit's widget tests.

#include <QEvent>
#include <QImage>
#include <QTest>
#include <QWidget>
#include <cstdlib>

// Shows `w` (off screen) and answers its grab as RGB32.
inline QImage ShownGrab(QWidget& w) {
    if (!w.isVisible()) {
        w.show();
        (void)QTest::qWaitForWindowExposed(w.window());
    }
    return w.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

inline bool NearColor(QColor a, QColor b, int tolerance = 3) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* w) { w->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) {
            ++paints;
        }
        return false;
    }
};
