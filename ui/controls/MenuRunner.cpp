/*
 * Keeps one pointer to an installed runner and falls back to a shared runner that executes the
 * menu itself. The fallback is built on first use, so callers get a working runner without any
 * setup.
 */
#include "controls/MenuRunner.h"

#include <QMenu>
#include <QWidget>

namespace {

class ExecMenuRunner final : public MenuRunner {
public:
    void popUp(QMenu& menu, QWidget* anchor, QPoint at) override {
        // With no anchor, the point is taken as already global.
        menu.exec(anchor != nullptr ? anchor->mapToGlobal(at) : at);
    }
};

ExecMenuRunner& execRunner() {
    static ExecMenuRunner runner;
    return runner;
}

MenuRunner* installed = nullptr;

}  // namespace

MenuRunner& CurrentMenuRunner() { return installed != nullptr ? *installed : execRunner(); }

MenuRunner* InstallMenuRunner(MenuRunner* runner) {
    MenuRunner* previous = installed;
    installed = runner;
    return previous;
}
