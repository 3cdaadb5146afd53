#pragma once
// Tasks for the main (user interface) thread, posted from the engine.
//
// The user interface installs a dispatcher that queues each task on its own event loop. Without one
// (tests, export on a server) tasks wait in a queue of our own until runPending drains it.

#include <chrono>
#include <functional>

namespace MainQueue {

using Task = std::function<void()>;
using Dispatcher = std::function<void(Task)>;

// Replaces the dispatcher; an empty one returns to the internal queue.
void setDispatcher(Dispatcher dispatcher);
// Queues a task to run later on the main thread.
void post(Task task);
// Runs queued tasks of the internal queue on the calling thread until it is empty or `budget` has
// passed; tasks posted meanwhile run too. Returns the number of tasks run.
int runPending(std::chrono::milliseconds budget = std::chrono::milliseconds(0));

}  // namespace MainQueue
