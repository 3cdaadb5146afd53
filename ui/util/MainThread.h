#pragma once
// Hops from engine threads to the GUI thread.
//
// The engine posts its main-thread tasks through MainQueue (src/platform). Installing the dispatcher
// routes them onto the Qt event loop of the GUI thread, in the order they were posted. The bridge
// uses the two hops below for engine callbacks: an asynchronous one that never waits, and a
// synchronous one that keeps the calling engine thread waiting until the GUI thread ran the task.

#include <functional>

// Routes MainQueue onto the GUI thread's event loop. Call on the GUI thread once the
// QCoreApplication exists; tasks posted before then and still waiting in the engine's own queue
// are handed over too.
void InstallMainThreadDispatcher();
// Returns MainQueue to its internal queue (tests, shutdown).
void RemoveMainThreadDispatcher();

// True on the thread of the QCoreApplication.
bool IsGuiThread();

// Queues `task` on the GUI thread; tasks keep their order. Never runs the task inline.
void DispatchAsyncToMain(std::function<void()> task);

// Runs `task` at once on the GUI thread; from any other thread queues it as DispatchAsyncToMain does.
void RunOnGuiThread(std::function<void()> task);

// Runs `task` on the GUI thread and returns when it has run. On the GUI thread it runs inline. A
// worker thread waits for the GUI thread: never call it while holding a lock the GUI thread may
// take. Returns false (task not run) when no application exists or it is shutting down.
bool DispatchSyncToMain(const std::function<void()>& task);
