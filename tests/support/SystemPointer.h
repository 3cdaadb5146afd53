#pragma once
// The pointer as the display server hands its events out: a press goes to the innermost native
// window under the pointer inside the top-level window (a native widget makes its ancestors native
// too, so a pane of the main window may be a child window of its own), and every move and the
// release after it go to that same window (the press's implicit grab), in its coordinates, wherever
// the pointer is. Without a button down, a move goes to the window under the pointer. Points are in
// the top-level window's coordinates; Qt picks the receiving widget itself, as for a person's mouse.

#include <QCoreApplication>
#include <QPointer>
#include <QTest>
#include <QWindow>

namespace fwtest {

class SystemPointer {
public:
    explicit SystemPointer(QWindow* top) : top_(top) {}

    void press(QPoint at, Qt::KeyboardModifiers modifiers = {}) {
        grab_ = windowAt(at);
        QTest::mousePress(grab_, Qt::LeftButton, modifiers, at - offsetOf(grab_));
    }
    void move(QPoint at) {
        QWindow* target = grab_ != nullptr ? grab_.data() : windowAt(at);
        QTest::mouseMove(target, at - offsetOf(target));
    }
    void release(QPoint at, Qt::KeyboardModifiers modifiers = {}) {
        QWindow* target = grab_ != nullptr ? grab_.data() : windowAt(at);
        grab_ = nullptr;
        QTest::mouseRelease(target, Qt::LeftButton, modifiers, at - offsetOf(target));
    }
    // A press at `from`, `steps` moves to `to` (the events handled after each) and, unless
    // `release` is false, the release at `to`.
    void drag(QPoint from, QPoint to, int steps, bool release = true) {
        press(from);
        for (int i = 1; i <= steps; ++i) {
            move(from + (to - from) * i / steps);
            QCoreApplication::processEvents();
        }
        if (release) {
            this->release(to);
        }
    }
    // The window a pointer event at `at` reaches first.
    QWindow* windowAt(QPoint at) const {
        QWindow* found = top_;
        for (bool deeper = true; deeper && found != nullptr;) {
            deeper = false;
            QWindow* hit = nullptr;
            for (QObject* child : found->children()) {
                auto* window = qobject_cast<QWindow*>(child);
                if (window == nullptr || !window->isVisible() || (window->flags() & Qt::WindowTransparentForInput)) {
                    continue;
                }
                if (QRect(offsetOf(window), window->size()).contains(at)) {
                    hit = window;  // the last one is the one on top
                }
            }
            if (hit != nullptr) {
                found = hit;
                deeper = true;
            }
        }
        return found;
    }
    // Where `window` stands in the top-level window.
    QPoint offsetOf(const QWindow* window) const {
        return window == top_ ? QPoint() : window->mapToGlobal(QPoint()) - top_->mapToGlobal(QPoint());
    }

private:
    QPointer<QWindow> top_;
    QPointer<QWindow> grab_;
};

}  // namespace fwtest
