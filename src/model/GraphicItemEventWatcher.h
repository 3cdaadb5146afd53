#pragma once
// One registration on a GraphicItem: a plain callback, the event it wants (0 = all) and user data.

#include <atomic>

class GraphicItem;

using GraphicItemEventCallback = void (*)(GraphicItem* item, void* data, int event, void* user);

class GraphicItemEventWatcher {
public:
    GraphicItemEventWatcher(GraphicItemEventCallback callback, int eventId, void* user);
    // Copies callback, event id and user; the copy starts not removed.
    GraphicItemEventWatcher(const GraphicItemEventWatcher& other);
    GraphicItemEventWatcher& operator=(const GraphicItemEventWatcher&) = delete;
    virtual ~GraphicItemEventWatcher() = default;

    bool operator==(const GraphicItemEventWatcher& other) const;
    bool Matches(GraphicItemEventCallback callback, int eventId, void* user) const;

    GraphicItemEventCallback GetCallback() const { return callback_; }
    int GetEventId() const { return eventId_; }
    void* GetUser() const { return user_; }

    // Whether the watcher is for this event (a watcher of event 0 is for every event).
    bool Wants(int event) const { return eventId_ == 0 || eventId_ == event; }

    void MarkRemoved() { removed_.store(true); }
    bool IsRemoved() const { return removed_.load(); }

    // Calls the callback when the watcher is not removed and wants the event. No lock is held
    // around the call: two threads notifying the item may run the callback at the same time, and a
    // removal on another thread does not wait for a call already under way.
    void Deliver(GraphicItem* item, void* data, int event);

private:
    GraphicItemEventCallback callback_ = nullptr;
    int eventId_ = 0;
    void* user_ = nullptr;
    std::atomic<bool> removed_{false};
};
