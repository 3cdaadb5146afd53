/*
 * Hands each posted task to the installed dispatcher or, without one, to a mutex-guarded queue
 * that runPending empties in order of posting.
 */
#include "platform/MainQueue.h"

#include <deque>
#include <mutex>
#include <utility>

namespace {

struct QueueState {
    std::mutex mutex;
    MainQueue::Dispatcher dispatcher;
    std::deque<MainQueue::Task> tasks;
};

QueueState& state() {
    static QueueState s;
    return s;
}

}  // namespace

namespace MainQueue {

// Tasks already waiting are not handed to the new dispatcher; they stay until runPending takes
// them.
void setDispatcher(Dispatcher dispatcher) {
    std::lock_guard<std::mutex> guard(state().mutex);
    state().dispatcher = std::move(dispatcher);
}

void post(Task task) {
    if (!task) {
        return;
    }
    Dispatcher dispatcher;
    {
        std::lock_guard<std::mutex> guard(state().mutex);
        if (!state().dispatcher) {
            state().tasks.push_back(std::move(task));
            return;
        }
        dispatcher = state().dispatcher;
    }
    // Called on a copy and without the lock, so the dispatcher may itself call post.
    dispatcher(std::move(task));
}

int runPending(std::chrono::milliseconds budget) {
    const auto deadline = std::chrono::steady_clock::now() + budget;
    int count = 0;
    for (;;) {
        Task task;
        {
            std::lock_guard<std::mutex> guard(state().mutex);
            if (state().tasks.empty()) {
                break;
            }
            task = std::move(state().tasks.front());
            state().tasks.pop_front();
        }
        // Runs unlocked, so a task may post others.
        task();
        ++count;
        // Checked after each task, so one always runs if any waits; a budget of 0 sets no limit.
        if (budget.count() > 0 && std::chrono::steady_clock::now() >= deadline) {
            break;
        }
    }
    return count;
}

}  // namespace MainQueue
