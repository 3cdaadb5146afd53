#include "util/MainThread.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QThread>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <deque>
#include <mutex>

#include "platform/MainQueue.h"

#if defined(__SANITIZE_THREAD__)
#include <sanitizer/tsan_interface.h>
#endif

namespace {

// Tasks wait in a queue of our own, under our own lock; Qt only carries a bare wake-up event to the
// GUI thread. So the hand-over of every task is ordered by a lock the thread checkers see, and no
// object built on an engine thread is freed by Qt's event queue on the GUI thread.
struct TaskQueue {
    std::mutex mutex;
    std::deque<std::function<void()>> tasks;
};

TaskQueue& Queue() {
    static TaskQueue* queue = new TaskQueue;  // lives for the process: engine threads may post at exit
    return *queue;
}

const QEvent::Type kWakeEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

// The wake-up event is made on the posting thread and read on the GUI thread; Qt's event queue
// orders the two with a lock of its own that the thread checker cannot see, so the hand-over is
// told to it here. Nothing happens in other builds.
#if defined(__SANITIZE_THREAD__)
int gWakeOrder = 0;
#endif
void ReleaseWakeEvent() {
#if defined(__SANITIZE_THREAD__)
    __tsan_release(&gWakeOrder);
#endif
}
void AcquireWakeEvent() {
#if defined(__SANITIZE_THREAD__)
    __tsan_acquire(&gWakeOrder);
#endif
}

// Lives on the GUI thread; each wake-up runs the tasks waiting at that moment.
class Waker : public QObject {
public:
    bool event(QEvent* event) override {
        AcquireWakeEvent();
        if (event->type() != kWakeEvent) {
            return QObject::event(event);
        }
        for (;;) {
            std::function<void()> task;
            {
                std::lock_guard<std::mutex> guard(Queue().mutex);
                if (Queue().tasks.empty()) {
                    break;
                }
                task = std::move(Queue().tasks.front());
                Queue().tasks.pop_front();
            }
            task();
        }
        return true;
    }
};

// The waker, made on first use and moved to the application's thread. It is never deleted: engine
// threads may still post while the application object goes away.
QObject* CurrentWaker() {
    static std::mutex mutex;
    static QObject* waker = nullptr;
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr) {
        return nullptr;
    }
    std::lock_guard<std::mutex> guard(mutex);
    if (waker == nullptr) {
        waker = new Waker;
        waker->moveToThread(app->thread());
    }
    return waker;
}

void Enqueue(std::function<void()> task) {
    QObject* waker = CurrentWaker();
    if (waker == nullptr) {
        return;
    }
    {
        std::lock_guard<std::mutex> guard(Queue().mutex);
        Queue().tasks.push_back(std::move(task));
    }
    auto* wake = new QEvent(kWakeEvent);
    ReleaseWakeEvent();
    QCoreApplication::postEvent(waker, wake);
}

}  // namespace

bool IsGuiThread() {
    QObject* app = QCoreApplication::instance();
    return app != nullptr && QThread::currentThread() == app->thread();
}

void DispatchAsyncToMain(std::function<void()> task) {
    if (task) {
        Enqueue(std::move(task));
    }
}

bool DispatchSyncToMain(const std::function<void()>& task) {
    if (!task) {
        return true;
    }
    if (QCoreApplication::instance() == nullptr || QCoreApplication::closingDown()) {
        return false;
    }
    if (IsGuiThread()) {
        task();
        return true;
    }
    // The waiting side and the GUI thread meet under a lock of our own. A wait given up because the
    // application is closing marks the task abandoned, so it never runs on a stack that is gone.
    struct Handshake {
        std::mutex mutex;
        std::condition_variable done;
        bool running = false;
        bool ran = false;
        bool abandoned = false;
    };
    auto handshake = std::make_shared<Handshake>();
    Enqueue([handshake, &task] {
        {
            std::lock_guard<std::mutex> guard(handshake->mutex);
            if (handshake->abandoned) {
                return;
            }
            handshake->running = true;
        }
        task();
        std::lock_guard<std::mutex> guard(handshake->mutex);
        handshake->ran = true;
        handshake->done.notify_all();
    });
    std::unique_lock<std::mutex> lock(handshake->mutex);
    while (!handshake->ran) {
        const bool woken = handshake->done.wait_for(lock, std::chrono::milliseconds(200)) != std::cv_status::timeout;
        if (!woken && !handshake->running &&
            (QCoreApplication::instance() == nullptr || QCoreApplication::closingDown())) {
            handshake->abandoned = true;
            return false;
        }
    }
    return true;
}

void InstallMainThreadDispatcher() {
    MainQueue::setDispatcher([](MainQueue::Task task) { DispatchAsyncToMain(std::move(task)); });
    // Whatever the engine queued before the event loop existed runs first, on this thread.
    MainQueue::runPending();
}

void RemoveMainThreadDispatcher() { MainQueue::setDispatcher({}); }
