#pragma once
// Waiting in a test for what the GUI thread's event loop delivers.

#include <QCoreApplication>
#include <QElapsedTimer>

// Spins the GUI thread's event loop until `done` holds or `ms` passed; the final answer of `done`.
template <typename Pred>
bool SpinUntil(Pred done, int ms = 10000) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return done();
}
