#pragma once
// Pointer input as a person gives it: sent to the top-level window (its QWindow) at the point over
// a widget, so that Qt picks the receiving widget itself (routing, popups and modality included).

#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QWidget>
#include <QWindow>

namespace fwtest {

// The top-level window of `widget` and the point over `at` (widget coordinates) in it.
inline QWindow* TopWindowOf(const QWidget* widget, QPoint& inWindow, QPoint at) {
    const QWidget* top = widget->window();
    inWindow = widget->mapTo(top, at);
    return top->windowHandle();
}

// A click at `at` over `widget` (its middle when not given); false when it has no window on screen.
inline bool ClickThroughWindow(const QWidget* widget, QPoint at = QPoint(-1, -1),
                               Qt::MouseButton button = Qt::LeftButton) {
    if (at == QPoint(-1, -1)) {
        at = widget->rect().center();
    }
    QPoint inWindow;
    QWindow* window = TopWindowOf(widget, inWindow, at);
    if (window == nullptr || !window->isExposed()) {
        return false;
    }
    QTest::mouseClick(window, button, Qt::NoModifier, inWindow);
    return true;
}

// Opens `menu` of `bar` by a click on its title; whether it came up on screen.
inline bool OpenFromMenuBar(QMenuBar* bar, QMenu* menu) {
    const QRect title = bar->actionGeometry(menu->menuAction());
    if (title.isEmpty() || !ClickThroughWindow(bar, title.center())) {
        return false;
    }
    return QTest::qWaitFor([menu] { return menu->isVisible() && menu->windowHandle() != nullptr &&
                                           menu->windowHandle()->isExposed(); },
                           5000);
}

// Clicks the item `action` of the open `menu`; false when the menu does not show it.
inline bool ClickMenuItem(QMenu* menu, QAction* action) {
    const QRect item = menu->actionGeometry(action);
    return !item.isEmpty() && ClickThroughWindow(menu, item.center());
}

}  // namespace fwtest
