#pragma once
// Popping up menus. A menu pops up with no item positioned at a point in an anchor widget's
// coordinates and returns when it closes (the chosen item has then triggered). The program's runner
// calls QMenu::exec; tests install a runner that picks an item as a person would, so the code around
// a menu runs without an event loop waiting for input.

#include <QPoint>

class QMenu;
class QWidget;

class MenuRunner {
public:
    virtual ~MenuRunner() = default;
    // Shows `menu` at `at` in `anchor` until it closes.
    virtual void popUp(QMenu& menu, QWidget* anchor, QPoint at) = 0;
};

// The runner menus go through (the exec runner unless another was installed). Not owned.
MenuRunner& CurrentMenuRunner();
// Installs `runner` (null: the exec runner again) and answers the one it replaces (null for the
// exec runner).
MenuRunner* InstallMenuRunner(MenuRunner* runner);
