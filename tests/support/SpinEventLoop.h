#pragma once
// Waiting in a test for what the GUI thread's event loop delivers.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

// Runs the GUI thread's event loop until `done` holds or `ms` passed; the final answer of `done`.
// Between events the thread sleeps rather than spins, so that the work waited for (decoders, the
// renderer, a program under test) has the processors; a short timer wakes it to look at `done` again,
// since what `done` reads may be changed by another thread that posts no event.
template <typename Pred>
bool SpinUntil(Pred done, int ms = 10000) {
    QElapsedTimer timer;
    timer.start();
    QTimer wake;
    wake.start(2);
    while (!done() && timer.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return done();
}
