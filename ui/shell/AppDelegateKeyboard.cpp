#include "shell/AppDelegateKeyboard.h"

#include <QApplication>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include <vector>

namespace {

bool TakesNoKeyboard(const QWidget* window) {
    return window->windowType() == Qt::Popup || window->windowType() == Qt::ToolTip;
}

// The window `window` belongs to: its parent's window, or for a window made without a parent the
// window Qt put it over (its transient parent); null for a window of its own.
QWidget* OwnerOf(const QWidget* window) {
    if (const QWidget* parent = window->parentWidget()) {
        return parent->window();
    }
    const QWindow* handle = window->windowHandle();
    const QWindow* over = handle != nullptr ? handle->transientParent() : nullptr;
    if (over == nullptr) {
        return nullptr;
    }
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->windowHandle() == over) {
            return top;
        }
    }
    return nullptr;
}

// Whether `window` is `ancestor` or belongs to it through its owners.
bool BelongsTo(const QWidget* window, const QWidget* ancestor) {
    int steps = 0;  // owners never loop in practice; a bound keeps a damaged chain from hanging
    for (const QWidget* w = window; w != nullptr && steps < 64; w = OwnerOf(w), ++steps) {
        if (w == ancestor) {
            return true;
        }
    }
    return false;
}

// A modal window of ours that is up and could take the keyboard.
bool IsUpModal(const QWidget* widget, const QWidget* closing) {
    return widget != closing && widget->isWindow() && widget->isVisible() && !widget->isMinimized() &&
           widget->windowModality() != Qt::NonModal && !TakesNoKeyboard(widget) && widget->windowHandle() != nullptr;
}

}  // namespace

bool ModalWindowBlocks(const QWidget* modal, const QWidget* window) {
    if (modal == nullptr || window == nullptr || modal->windowModality() == Qt::NonModal) {
        return false;
    }
    if (BelongsTo(window, modal)) {
        return false;  // the modal window itself and the windows it owns take keys
    }
    if (modal->windowModality() == Qt::ApplicationModal) {
        return true;
    }
    const QWidget* owner = OwnerOf(modal);
    return owner != nullptr && BelongsTo(owner, window);
}

QWidget* KeyboardHeirOf(QWidget* closing) {
    if (closing == nullptr || TakesNoKeyboard(closing)) {
        return nullptr;  // a menu or a tip never takes the keyboard from its window
    }
    QWidget* owner = OwnerOf(closing);
    if (owner == closing) {
        owner = nullptr;
    }
    if (owner != nullptr && (!owner->isVisible() || owner->isMinimized() || owner->windowHandle() == nullptr)) {
        return nullptr;  // its window is away: the keyboard goes nowhere of ours
    }
    // The modal windows still up that keep the keyboard from the owner (any, for a window that
    // belongs to none).
    std::vector<QWidget*> blocking;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (IsUpModal(top, closing) && (owner == nullptr || ModalWindowBlocks(top, owner))) {
            blocking.push_back(top);
        }
    }
    if (blocking.empty()) {
        return owner;
    }
    // The topmost of them: Qt's own top of its modal stack where it is one of them, else the one no
    // other of them blocks.
    QWidget* top = QApplication::activeModalWidget();
    for (QWidget* candidate : blocking) {
        if (candidate == top) {
            return candidate;
        }
    }
    for (QWidget* candidate : blocking) {
        bool blocked = false;
        for (const QWidget* other : blocking) {
            blocked = blocked || (other != candidate && ModalWindowBlocks(other, candidate));
        }
        if (!blocked) {
            return candidate;
        }
    }
    return blocking.front();
}

void ReturnKeyboardAfterHide(QWidget* window) {
    if (window == nullptr || TakesNoKeyboard(window)) {
        return;
    }
    // Qt drops the hidden widget as the active window at once; the display server's focus, still on
    // its native window, tells whether it had the keyboard.
    const QWindow* handle = window->windowHandle();
    const bool hadKeyboard =
        window == QApplication::activeWindow() || (handle != nullptr && handle == QGuiApplication::focusWindow());
    // A modal window activated a moment ago (the window under an alert, given the keyboard back as
    // the alert went) and closed by work that ran on straight after it, before the display
    // server's report of the activation came, has the keyboard while Qt still names no window of
    // ours, or one already hidden (the alert), as having it, and the program counts as active: it
    // had it. Another program that took the keyboard makes ours inactive, and keeps it.
    const QWindow* named = QGuiApplication::focusWindow();
    const bool reportPending = window->windowModality() != Qt::NonModal && (named == nullptr || !named->isVisible()) &&
                               QGuiApplication::applicationState() == Qt::ApplicationActive;
    if (!hadKeyboard && !reportPending) {
        return;  // another program or another of our windows has the keyboard: it keeps it
    }
    QWidget* heir = KeyboardHeirOf(window);
    if (heir != nullptr && heir->windowHandle() != nullptr) {
        heir->windowHandle()->requestActivate();
    }
}
