#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "support/TestItems.h"

namespace {

struct Counter {
    int calls = 0;
    std::vector<int> events;
};

void Count(GraphicItem*, void*, int event, void* user) {
    auto* counter = static_cast<Counter*>(user);
    ++counter->calls;
    counter->events.push_back(event);
}

void OtherCount(GraphicItem* item, void* data, int event, void* user) {
    Count(item, data, event, user);
}

}  // namespace

TEST(GraphicItemEvents, EventIdZeroGetsEverythingOthersTheirOwn) {
    Counter all;
    Counter status;
    TestItem item;
    item.AddEventWatcher(Count, 0, &all);
    item.AddEventWatcher(Count, GIET_STATUS_CHANGE, &status);
    item.SetTitle("renamed");
    item.SetStatusFlag(GIS_SELECTED);
    item.NotifyEvent(nullptr, GIET_LENGTH_CHANGE);
    EXPECT_EQ(all.events, (std::vector<int>{GIET_TITLE_CHANGE, GIET_STATUS_CHANGE, GIET_LENGTH_CHANGE}));
    EXPECT_EQ(status.events, (std::vector<int>{GIET_STATUS_CHANGE}));
    item.RemoveAllEventWatchers();
}

// Many watchers, of this event, of every event and of another, some removed: each one of the
// event's that is left is called once, in the order they were added.
TEST(GraphicItemEvents, EveryWatcherOfTheEventIsCalledInTheOrderAdded) {
    struct Call {
        std::vector<int>* order;
        int id;
    };
    std::vector<int> order;
    std::vector<Call> calls;
    calls.reserve(30);
    TestItem item;
    const auto record = [](GraphicItem*, void*, int, void* user) {
        auto* call = static_cast<Call*>(user);
        call->order->push_back(call->id);
    };
    std::vector<int> expected;
    for (int id = 0; id < 30; ++id) {
        calls.push_back({&order, id});
        const int eventId = id % 3 == 0 ? 0 : id % 3 == 1 ? GIET_MOVE : GIET_STATUS_CHANGE;
        item.AddEventWatcher(record, eventId, &calls.back());
        if (eventId != GIET_STATUS_CHANGE && id != 7 && id != 13) {
            expected.push_back(id);
        }
    }
    item.NotifyEvent(nullptr, GIET_LENGTH_CHANGE);  // the pending ones become active
    order.clear();
    item.RemoveEventWatcher(record, GIET_MOVE, &calls[7]);
    item.RemoveEventWatcher(record, GIET_MOVE, &calls[13]);
    item.NotifyEvent(nullptr, GIET_MOVE);
    EXPECT_EQ(expected, order);
    item.RemoveAllEventWatchers();
}

TEST(GraphicItemEvents, DuplicateRegistrationIsCalledOnce) {
    Counter counter;
    TestItem item;
    item.AddEventWatcher(Count, GIET_STATUS_CHANGE, &counter);
    item.AddEventWatcher(Count, GIET_STATUS_CHANGE, &counter);
    item.NotifyEvent(nullptr, GIET_STATUS_CHANGE);
    item.AddEventWatcher(Count, GIET_STATUS_CHANGE, &counter);  // duplicate of an active one
    item.NotifyEvent(nullptr, GIET_STATUS_CHANGE);
    EXPECT_EQ(counter.calls, 2);
    item.RemoveAllEventWatchers();
}

TEST(GraphicItemEvents, RemovalOfPendingAndActiveWatchers) {
    Counter counter;
    TestItem item;
    item.AddEventWatcher(Count, 0, &counter);
    item.RemoveEventWatcher(Count, 0, &counter);  // still pending: gone at once
    item.NotifyEvent(nullptr, GIET_MOVE);
    EXPECT_EQ(counter.calls, 0);

    item.AddEventWatcher(Count, 0, &counter);
    item.NotifyEvent(nullptr, GIET_MOVE);
    item.RemoveEventWatcher(Count, 0, &counter);
    item.NotifyEvent(nullptr, GIET_MOVE);
    EXPECT_EQ(counter.calls, 1);
}

// A watcher removed and added again before the next event is a registration anew: called once an
// event from then on, beside the watchers that stayed; a removed one is called no more.
TEST(GraphicItemEvents, AWatcherRemovedAndAddedAgainIsCalledOnceAnEvent) {
    struct Case {
        const char* name;
        std::function<void(TestItem&, Counter&)> remove;
    };
    const Case cases[] = {
        {"by its registration", [](TestItem& item, Counter& c) { item.RemoveEventWatcher(Count, GIET_MOVE, &c); }},
        {"by its user", [](TestItem& item, Counter& c) { item.RemoveEventWatchers(nullptr, &c); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int> order;
        Counter first;
        Counter second;
        TestItem item;
        const auto record = [](GraphicItem*, void*, int, void* user) { static_cast<std::vector<int>*>(user)->push_back(1); };
        item.AddEventWatcher(Count, GIET_MOVE, &first);
        item.AddEventWatcher(record, GIET_MOVE, &order);
        item.NotifyEvent(nullptr, GIET_MOVE);
        c.remove(item, first);
        item.AddEventWatcher(Count, GIET_MOVE, &first);
        item.NotifyEvent(nullptr, GIET_MOVE);
        item.NotifyEvent(nullptr, GIET_STATUS_CHANGE);
        EXPECT_EQ(first.calls, 2);
        EXPECT_EQ(order.size(), 2u);
        item.RemoveEventWatchers(nullptr, &order);
        item.AddEventWatcher(Count, GIET_MOVE, &second);
        item.NotifyEvent(nullptr, GIET_MOVE);
        EXPECT_EQ(first.calls, 3);
        EXPECT_EQ(second.calls, 1);
        EXPECT_EQ(order.size(), 2u) << "a removed watcher is not called";
        item.RemoveAllEventWatchers();
    }
}

TEST(GraphicItemEvents, RemoveEventWatchersByUserOrCallbackOnly) {
    Counter mine;
    Counter other;
    TestItem item;
    item.AddEventWatcher(Count, GIET_MOVE, &mine);
    item.AddEventWatcher(OtherCount, 0, &mine);
    item.AddEventWatcher(Count, GIET_MOVE, &other);
    item.NotifyEvent(nullptr, GIET_MOVE);  // activates all three
    EXPECT_EQ(mine.calls, 2);

    item.RemoveEventWatchers(nullptr, nullptr);  // names nobody: no effect
    item.RemoveEventWatchers(nullptr, &mine);
    item.NotifyEvent(nullptr, GIET_MOVE);
    EXPECT_EQ(mine.calls, 2);
    EXPECT_EQ(other.calls, 2);

    item.RemoveEventWatchers(Count, nullptr);
    item.NotifyEvent(nullptr, GIET_MOVE);
    EXPECT_EQ(other.calls, 2);
}

TEST(GraphicItemEvents, RemoveAllSilencesActiveAndPending) {
    Counter counter;
    TestItem item;
    item.AddEventWatcher(Count, 0, &counter);
    item.NotifyEvent(nullptr, GIET_MOVE);
    item.AddEventWatcher(Count, GIET_MOVE, &counter);
    item.RemoveAllEventWatchers();
    item.NotifyEvent(nullptr, GIET_MOVE);
    EXPECT_EQ(counter.calls, 1);
}

namespace {

struct SelfRemover {
    int calls = 0;
    Counter late;
};

void RemoveSelf(GraphicItem* item, void*, int, void* user) {
    auto* self = static_cast<SelfRemover*>(user);
    ++self->calls;
    item->RemoveEventWatcher(RemoveSelf, 0, user);
    item->AddEventWatcher(Count, 0, &self->late);
}

}  // namespace

TEST(GraphicItemEvents, CallbackRemovesItselfAndAddsAnother) {
    SelfRemover remover;
    TestItem item;
    item.AddEventWatcher(RemoveSelf, 0, &remover);
    item.NotifyEvent(nullptr, GIET_MOVE);
    EXPECT_EQ(remover.calls, 1);
    EXPECT_EQ(remover.late.calls, 0);  // added during the notification: not called by it
    item.NotifyEvent(nullptr, GIET_RESIZE);
    EXPECT_EQ(remover.calls, 1);
    EXPECT_EQ(remover.late.events, (std::vector<int>{GIET_RESIZE}));
    item.RemoveAllEventWatchers();
}

namespace {

// First watcher: on the outer event it removes the second watcher and fires a nested event on the
// same item. The outer delivery then reaches the (flagged) second watcher's record; that record must
// still exist for the skip check.
struct NestedScenario {
    Counter second;
    int outerCalls = 0;
};

void NestedFirst(GraphicItem* item, void*, int event, void* user) {
    auto* scenario = static_cast<NestedScenario*>(user);
    if (event != GIET_MOVE) {
        return;
    }
    ++scenario->outerCalls;
    item->RemoveEventWatcher(Count, 0, &scenario->second);
    item->NotifyEvent(nullptr, GIET_RESIZE);  // nested: must not delete the flagged watcher
}

}  // namespace

TEST(GraphicItemEvents, NestedNotificationKeepsFlaggedWatcherForOuterLoop) {
    NestedScenario scenario;
    TestItem item;
    item.AddEventWatcher(NestedFirst, 0, &scenario);
    item.AddEventWatcher(Count, 0, &scenario.second);
    item.NotifyEvent(nullptr, GIET_TITLE_CHANGE);  // activates both
    EXPECT_EQ(scenario.second.calls, 1);

    item.NotifyEvent(nullptr, GIET_MOVE);  // ASan reports a use after free if the sweep ran nested
    EXPECT_EQ(scenario.outerCalls, 1);
    EXPECT_EQ(scenario.second.calls, 1);
    item.NotifyEvent(nullptr, GIET_MOVE);
    EXPECT_EQ(scenario.second.calls, 1);
    item.RemoveAllEventWatchers();
}

TEST(GraphicItemEvents, ConcurrentRegistrationAndDelivery) {
    std::atomic<int> calls{0};
    TestItem item;
    const auto callback = [](GraphicItem*, void*, int, void* user) {
        ++*static_cast<std::atomic<int>*>(user);
    };
    std::thread notifier([&] {
        for (int i = 0; i < 2000; ++i) {
            item.NotifyEvent(nullptr, GIET_MOVE);
        }
    });
    std::thread registrar([&] {
        for (int i = 0; i < 2000; ++i) {
            item.AddEventWatcher(callback, GIET_MOVE, &calls);
            item.RemoveEventWatcher(callback, GIET_MOVE, &calls);
        }
    });
    notifier.join();
    registrar.join();
    item.RemoveAllEventWatchers();
    const int before = calls.load();
    item.NotifyEvent(nullptr, GIET_MOVE);
    EXPECT_EQ(calls.load(), before);
}

namespace {

// One of two items that pass each event on to the other once: an outer notification (no data)
// notifies the partner with a mark, the marked one only counts.
struct Crossing {
    GraphicItem* partner = nullptr;
    std::atomic<int> outer{0};
    std::atomic<int> passedOn{0};
};

int gMark = 0;

void PassOn(GraphicItem*, void* data, int event, void* user) {
    auto* crossing = static_cast<Crossing*>(user);
    if (data == &gMark) {
        ++crossing->passedOn;
        return;
    }
    ++crossing->outer;
    crossing->partner->NotifyEvent(&gMark, event);
}

}  // namespace

// Two threads notify two items whose watchers notify each other: each delivery runs with no lock of
// its item held, so neither thread waits for the other and every event arrives.
TEST(GraphicItemEvents, CrossingNotificationsOnTwoThreadsNeverDeadlock) {
    constexpr int kRounds = 5000;
    TestItem first;
    TestItem second;
    Crossing toSecond;
    Crossing toFirst;
    toSecond.partner = &second;
    toFirst.partner = &first;
    first.AddEventWatcher(PassOn, GIET_MOVE, &toSecond);
    second.AddEventWatcher(PassOn, GIET_MOVE, &toFirst);
    std::mutex mutex;
    std::condition_variable finished;
    int done = 0;
    auto run = [&](GraphicItem* item) {
        for (int i = 0; i < kRounds; ++i) {
            item->NotifyEvent(nullptr, GIET_MOVE);
        }
        std::lock_guard<std::mutex> guard(mutex);
        ++done;
        finished.notify_all();
    };
    std::thread one(run, &first);
    std::thread two(run, &second);
    {
        std::unique_lock<std::mutex> lock(mutex);
        if (!finished.wait_for(lock, std::chrono::seconds(60), [&] { return done == 2; })) {
            // The threads hold each other's locks: nothing can end them, so the process ends here.
            std::fprintf(stderr, "deadlock: the crossing notifications never finished\n");
            std::fflush(stderr);
            std::_Exit(1);
        }
    }
    one.join();
    two.join();
    // Each item's watcher saw its own thread's events and the partner's passed-on ones.
    EXPECT_EQ(toSecond.outer.load(), kRounds);
    EXPECT_EQ(toFirst.outer.load(), kRounds);
    EXPECT_EQ(toSecond.passedOn.load(), kRounds);
    EXPECT_EQ(toFirst.passedOn.load(), kRounds);
    first.RemoveAllEventWatchers();
    second.RemoveAllEventWatchers();
}
