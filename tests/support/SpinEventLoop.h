#pragma once
// Waiting in a test for what the GUI thread's event loop delivers.

#include <QCoreApplication>
#include <QElapsedTimer>

#include <chrono>
#include <thread>

// Runs the GUI thread's event loop until `done` holds or `ms` passed; the final answer of `done`.
// After a turn that leaves `done` false the thread sleeps a millisecond rather than spinning, so
// that the work waited for (decoders, the renderer, a program under test) has the processors; `done`
// is looked at after every turn, as what it reads may be changed by another thread that posts no
// event.
template <typename Pred>
bool SpinUntil(Pred done, int ms = 10000) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        if (!done()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    return done();
}
