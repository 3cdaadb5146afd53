/*
 * Keeps one single-shot timer per waiting task in a map by id; firing or cancelling takes the
 * entry out, so an id is good for one run or one cancel.
 */
#include "shell/ShellTimers.h"

#include <QTimer>

QtShellTimers::QtShellTimers() = default;
QtShellTimers::~QtShellTimers() = default;

ShellTimers::Id QtShellTimers::schedule(int ms, std::function<void()> task) {
    const Id id = next_++;
    auto* timer = new QTimer(&owner_);
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, &owner_, [this, id, timer, task = std::move(task)] {
        // Erased before the task runs, so a task cancelling its own id finds nothing.
        pending_.erase(id);
        timer->deleteLater();
        task();
    });
    pending_[id] = timer;
    timer->start(ms < 0 ? 0 : ms);
    return id;
}

void QtShellTimers::cancel(Id id) {
    const auto found = pending_.find(id);
    if (found == pending_.end()) {
        return;
    }
    found->second->deleteLater();
    static_cast<QTimer*>(found->second)->stop();
    pending_.erase(found);
}
