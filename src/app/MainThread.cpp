/*
 * Keeps one process-wide thread id and compares callers against it to choose between running a
 * task now and queueing it.
 */
#include "app/MainThread.h"

#include <atomic>
#include <utility>

namespace {
// The default id matches no running thread, so until MarkMainThread is called every task is
// posted.
std::atomic<std::thread::id> gMainThread{};
}  // namespace

void MarkMainThread() { gMainThread.store(std::this_thread::get_id()); }

bool IsMainThread() { return gMainThread.load() == std::this_thread::get_id(); }

void RunOnMainThread(MainQueue::Task task) {
    if (!task) {
        return;
    }
    if (IsMainThread()) {
        task();
    } else {
        MainQueue::post(std::move(task));
    }
}
