#pragma once
// Waiting for the engine's project work in tests that drive the program: until nothing is being
// loaded, saved or archived, the project threads are joined and the GUI thread ran what they queued.

#include <QCoreApplication>
#include <QEventLoop>

#include "app/CMacApplication.h"
#include "support/SpinEventLoop.h"

namespace fwtest {

inline void WaitUntilProjectIdle(CMacApplication* engine) {
    SpinUntil([engine] { return !engine->IsLoading() && !engine->IsSaving() && !engine->IsArchiving(); }, 60000);
    engine->JoinProjectThreads();
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
}

}  // namespace fwtest
