#pragma once
// Which thread is the main (user interface) thread, and running work there.

#include <thread>

#include "platform/MainQueue.h"

// Records the calling thread as the main thread (the platform application does this when it is
// made, on the thread that owns the user interface).
void MarkMainThread();
bool IsMainThread();
// Runs the task at once on the main thread, else posts it to the main queue.
void RunOnMainThread(MainQueue::Task task);
