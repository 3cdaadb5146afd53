/*
 * Holds one registration and filters deliveries to it: the callback, event id and user pointer
 * together identify it, and marking it removed silences it.
 */
#include "model/GraphicItemEventWatcher.h"

GraphicItemEventWatcher::GraphicItemEventWatcher(GraphicItemEventCallback callback, int eventId, void* user)
    : callback_(callback), eventId_(eventId), user_(user) {}

GraphicItemEventWatcher::GraphicItemEventWatcher(const GraphicItemEventWatcher& other)
    : callback_(other.callback_), eventId_(other.eventId_), user_(other.user_) {}

bool GraphicItemEventWatcher::operator==(const GraphicItemEventWatcher& other) const {
    return Matches(other.callback_, other.eventId_, other.user_);
}

bool GraphicItemEventWatcher::Matches(GraphicItemEventCallback callback, int eventId, void* user) const {
    return callback_ == callback && eventId_ == eventId && user_ == user;
}

void GraphicItemEventWatcher::Deliver(GraphicItem* item, void* data, int event) {
    // The flag is read at delivery time because a snapshot taken earlier can still hold a watcher
    // that was removed since.
    if (removed_.load() || callback_ == nullptr) {
        return;
    }
    if (!Wants(event)) {
        return;
    }
    callback_(item, data, event, user_);
}
