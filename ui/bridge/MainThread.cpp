#include "bridge/MainThread.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>


#include "platform/MainQueue.h"

namespace bridge {

namespace {

// The object whose thread runs the hops: the application itself.
QObject* Target() { return QCoreApplication::instance(); }

}  // namespace

bool IsMainThread() {
    QObject* app = Target();
    return app != nullptr && QThread::currentThread() == app->thread();
}

void DispatchAsyncToMain(std::function<void()> task) {
    QObject* app = Target();
    if (app == nullptr || !task) {
        return;
    }
    // Queued calls to one receiver run in the order they were posted.
    QMetaObject::invokeMethod(app, std::move(task), Qt::QueuedConnection);
}

bool DispatchSyncToMain(const std::function<void()>& task) {
    if (!task) {
        return true;
    }
    QObject* app = Target();
    if (app == nullptr || QCoreApplication::closingDown()) {
        return false;
    }
    if (QThread::currentThread() == app->thread()) {
        task();
        return true;
    }
    return QMetaObject::invokeMethod(app, [&task] { task(); }, Qt::BlockingQueuedConnection);
}

void InstallMainThreadDispatcher() {
    MainQueue::setDispatcher([](MainQueue::Task task) { DispatchAsyncToMain(std::move(task)); });
    // Whatever the engine queued before the event loop existed runs first, on this thread.
    MainQueue::runPending();
}

void RemoveMainThreadDispatcher() { MainQueue::setDispatcher({}); }

}  // namespace bridge
