#include "controls/ScreenFit.h"

#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace {

// Where a span of `length` starting at `start` goes to lie inside [low, low + room): a span longer
// than the room starts at `low`.
int Inside(int start, int length, int low, int room) {
    if (length >= room) {
        return low;
    }
    return std::clamp(start, low, low + room - length);
}

}  // namespace

QSize ScreenFit::Minimum(const QSize& wanted, const QRect& available, const QMargins& frame) {
    if (wanted.isEmpty() || available.isEmpty()) {
        return wanted;
    }
    const QSize room = available.marginsRemoved(frame).size();
    return wanted.boundedTo(room.expandedTo(QSize(1, 1)));
}

QRect ScreenFit::Place(const QRect& window, const QRect& available, const QMargins& frame) {
    if (available.isEmpty() || window.isEmpty()) {
        return window;
    }
    const QRect room = available.marginsRemoved(frame);
    const QSize size = window.size().boundedTo(room.size().expandedTo(QSize(1, 1)));
    return {QPoint(Inside(window.x(), size.width(), room.x(), room.width()),
                   Inside(window.y(), size.height(), room.y(), room.height())),
            size};
}

void FitWindowToScreen(QWidget* window) {
    if (window == nullptr) {
        return;
    }
    window = window->window();
    QScreen* screen = window->screen();
    if (!window->isVisible() && window->parentWidget() != nullptr) {
        screen = window->parentWidget()->screen();
    }
    if (screen == nullptr) {
        screen = QGuiApplication::primaryScreen();
    }
    if (screen == nullptr) {
        return;
    }
    const QRect available = screen->availableGeometry();
    // The decoration a window manager puts around the window, once it is known.
    const QRect outer = window->frameGeometry();
    const QRect shown = window->geometry();
    const QMargins frame = window->isVisible() ? QMargins(shown.left() - outer.left(), shown.top() - outer.top(),
                                                         outer.right() - shown.right(), outer.bottom() - shown.bottom())
                                               : QMargins();
    // Its own minimum or its layout's, which the layout would set when the window shows.
    QSize minimum = window->minimumSize();
    if (window->layout() != nullptr) {
        minimum = minimum.expandedTo(window->layout()->totalMinimumSize());
    }
    const QSize fitted = ScreenFit::Minimum(minimum, available, frame);
    if (fitted != minimum) {
        window->setMinimumSize(fitted);
    }
    // At least its minimum: a window smaller would grow from where it stands when it shows.
    QRect inner = window->geometry();
    inner.setSize(inner.size().expandedTo(fitted));
    const QRect placed = ScreenFit::Place(inner, available, frame);
    if (placed != window->geometry()) {
        window->setGeometry(placed);
    }
}
