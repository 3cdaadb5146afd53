#pragma once
// A menu runner for tests that drive the program's own windows: while it lives, every pop-up menu is
// handed to `answer`, which picks from it as a person would (or leaves it, which closes it).

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QPoint>
#include <QWidget>

#include <functional>

#include "controls/MenuRunner.h"
#include "shell/EditorLibraryPane.h"

namespace fwtest {

class AnsweringMenus : public MenuRunner {
public:
    AnsweringMenus() { previous_ = InstallMenuRunner(this); }
    ~AnsweringMenus() override { InstallMenuRunner(previous_); }
    AnsweringMenus(const AnsweringMenus&) = delete;
    AnsweringMenus& operator=(const AnsweringMenus&) = delete;
    void popUp(QMenu& menu, QWidget*, QPoint) override {
        if (answer) {
            answer(menu);
        }
    }
    std::function<void(QMenu&)> answer;

private:
    MenuRunner* previous_ = nullptr;
};

// A person's pick from the library's add menu: "Add Medias..." (the open panel follows).
inline void PickAddMedias(QMenu& menu) {
    for (QAction* action : menu.actions()) {
        if (!action->isSeparator() && action->data().toInt() == EditorLibraryPane::kAddMedias) {
            action->trigger();
            return;
        }
    }
    ADD_FAILURE() << "no Add Medias item";
}

}  // namespace fwtest
