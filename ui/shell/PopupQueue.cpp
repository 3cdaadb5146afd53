/*
 * Keeps a single due time, which belongs to the front popup.
 */
#include "shell/PopupQueue.h"

#include "shell/EditorWindowRules.h"

void PopupQueue::startNext(int64_t nowMs) {
    if (queue_.empty()) {
        due_.reset();
        return;
    }
    due_ = nowMs + kPopupDelayMs;
}

// Does not compare `nowMs` with due_; the caller decides that the time has come.
std::optional<PendingPopup> PopupQueue::fire(int64_t nowMs, bool allowed) {
    if (queue_.empty()) {
        due_.reset();
        return std::nullopt;
    }
    if (!allowed) {
        due_ = nowMs + kPopupDelayMs;
        return std::nullopt;
    }
    PendingPopup head = std::move(queue_.front());
    queue_.pop_front();
    due_.reset();
    return head;
}
