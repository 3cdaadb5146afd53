#include "util/MainThread.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QSocketNotifier>
#include <QThread>

#include <sys/eventfd.h>

#include <atomic>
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

// Tasks wait in a queue of our own, under our own lock; the GUI thread is only woken. So the
// hand-over of every task is ordered by a lock the thread checkers see, and no object built on an
// engine thread is freed by Qt's event queue on the GUI thread.
struct TaskQueue {
    std::mutex mutex;
    std::deque<std::function<void()>> tasks;
};

TaskQueue& Queue() {
    static TaskQueue* queue = new TaskQueue;  // lives for the process: engine threads may post at exit
    return *queue;
}

// Runs the tasks waiting at that moment and those queued while they run.
void DrainTasks() {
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
}

// The usual wake-up: an event counter the GUI thread's event loop watches. A worker only writes
// to the descriptor, so it touches nothing of Qt's (Qt's posted-event list is guarded by a lock
// the thread checker cannot see). Made on the GUI thread, never closed: engine threads may still
// post while the application goes away.
std::atomic<int> gWakeFd{-1};
QSocketNotifier* gWakeNotifier = nullptr;

void OpenWakeChannel() {
    static std::once_flag once;
    std::call_once(once, [] {
        const int fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (fd < 0) {
            return;  // the posted-event wake below serves instead
        }
        gWakeNotifier = new QSocketNotifier(fd, QSocketNotifier::Read);  // on the GUI thread
        QObject::connect(gWakeNotifier, &QSocketNotifier::activated, gWakeNotifier, [fd] {
            eventfd_t count = 0;
            (void)eventfd_read(fd, &count);
            DrainTasks();
        });
        gWakeFd.store(fd, std::memory_order_release);
    });
}

// Before the channel exists (no dispatcher installed yet), a worker wakes the GUI thread with a
// posted event instead. Qt's event queue orders the post and the delivery with its own lock, so
// that hand-over is told to the thread checker here. Nothing happens in other builds.
const QEvent::Type kWakeEvent = static_cast<QEvent::Type>(QEvent::registerEventType());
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

class Waker : public QObject {
public:
    bool event(QEvent* event) override {
        AcquireWakeEvent();
        if (event->type() != kWakeEvent) {
            return QObject::event(event);
        }
        DrainTasks();
        return true;
    }
};

// The posted-event waker, made on first use and moved to the application's thread; never deleted.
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
    if (QCoreApplication::instance() == nullptr) {
        return;
    }
    if (IsGuiThread()) {
        OpenWakeChannel();
    }
    bool wasEmpty = false;
    {
        std::lock_guard<std::mutex> guard(Queue().mutex);
        wasEmpty = Queue().tasks.empty();
        Queue().tasks.push_back(std::move(task));
    }
    // A queue that held tasks already has a wake-up on its way, or a drain in progress that
    // will reach this task.
    if (!wasEmpty) {
        return;
    }
    const int fd = gWakeFd.load(std::memory_order_acquire);
    if (fd >= 0) {
        (void)eventfd_write(fd, 1);
        return;
    }
    if (QObject* waker = CurrentWaker()) {
        auto* wake = new QEvent(kWakeEvent);
        ReleaseWakeEvent();
        QCoreApplication::postEvent(waker, wake);
    }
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

void RunOnGuiThread(std::function<void()> task) {
    if (!task) {
        return;
    }
    if (IsGuiThread()) {
        task();
    } else {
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
    OpenWakeChannel();
    MainQueue::setDispatcher([](MainQueue::Task task) { DispatchAsyncToMain(std::move(task)); });
    // Whatever the engine queued before the event loop existed runs first, on this thread.
    MainQueue::runPending();
}

void RemoveMainThreadDispatcher() { MainQueue::setDispatcher({}); }
