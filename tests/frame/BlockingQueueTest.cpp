// The bounded queue between producer and consumer threads: ownership of what it drops, the end
// mark, and wake-ups on deactivation.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "frame/BlockingQueue.h"

namespace {

// Counts its own destruction, so tests see what the queue frees.
struct Tracked {
    explicit Tracked(int v, std::atomic<int>* counter) : value(v), deleted(counter) {}
    ~Tracked() { ++*deleted; }
    int value = 0;
    std::atomic<int>* deleted = nullptr;
};

using Queue = BlockingQueue<Tracked>;

// Waits (bounded) until `condition` holds.
template <typename Condition>
bool Eventually(Condition condition) {
    for (int i = 0; i < 2000 && !condition(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return condition();
}

TEST(BlockingQueueTest, InactiveQueueDeletesWhatIsPushedAndActivationClearsTheEndMark) {
    std::atomic<int> deleted{0};
    Queue queue(2);
    queue.setActive(false);
    EXPECT_TRUE(queue.isFinished());
    EXPECT_FALSE(queue.push(new Tracked(1, &deleted)));
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(queue.pop(false), nullptr);

    queue.setActive(true);
    EXPECT_FALSE(queue.isFinished());
    EXPECT_TRUE(queue.push(new Tracked(2, &deleted)));
    Tracked* item = queue.pop(false);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->value, 2);
    delete item;
}

TEST(BlockingQueueTest, PopOrderEndMarkAndClear) {
    std::atomic<int> deleted{0};
    Queue queue(3);
    EXPECT_EQ(queue.pop(false), nullptr);  // empty, not waiting: at once
    for (int i = 1; i <= 3; ++i) {
        ASSERT_TRUE(queue.push(new Tracked(i, &deleted)));
    }
    queue.finish();
    // Finished but not empty: the elements still come out, in order, then null without waiting.
    for (int i = 1; i <= 3; ++i) {
        Tracked* item = queue.pop(true);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->value, i);
        delete item;
    }
    EXPECT_EQ(queue.pop(true), nullptr);
    queue.clearFinish();
    EXPECT_FALSE(queue.isFinished());

    queue.push(new Tracked(4, &deleted));
    queue.push(new Tracked(5, &deleted));
    const int before = deleted;
    queue.clear();
    EXPECT_EQ(deleted, before + 2);
    EXPECT_TRUE(queue.isActive());
    EXPECT_EQ(queue.size(), 0u);
}

TEST(BlockingQueueTest, WaitingConsumerWakesOnPushAndOnDeactivation) {
    std::atomic<int> deleted{0};
    Queue queue(1);
    std::atomic<bool> done{false};
    Tracked* received = nullptr;
    std::thread consumer([&] {
        received = queue.pop(true);
        done = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(done);  // still waiting on the empty queue
    queue.push(new Tracked(7, &deleted));
    consumer.join();
    ASSERT_NE(received, nullptr);
    EXPECT_EQ(received->value, 7);
    delete received;

    done = false;
    Tracked* last = reinterpret_cast<Tracked*>(1);
    std::thread waiter([&] {
        last = queue.pop(true);
        done = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(done);
    queue.setActive(false);
    waiter.join();
    EXPECT_EQ(last, nullptr);
}

TEST(BlockingQueueTest, BlockedProducerWakesOnDeactivationAndItsElementIsFreed) {
    std::atomic<int> deleted{0};
    std::atomic<bool> pushed{true};
    std::atomic<bool> returned{false};
    {
        Queue queue(1);
        ASSERT_TRUE(queue.push(new Tracked(1, &deleted)));
        std::thread producer([&] {
            pushed = queue.push(new Tracked(2, &deleted));
            returned = true;
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_FALSE(returned);  // the queue is full
        queue.setActive(false);
        producer.join();
        EXPECT_FALSE(pushed);
        EXPECT_EQ(deleted, 2);  // the queued element and the refused one
    }
    EXPECT_EQ(deleted, 2);
}

TEST(BlockingQueueTest, ProducerAndConsumerPassEveryElementOnce) {
    std::atomic<int> deleted{0};
    Queue queue(7);
    constexpr int kCount = 500;
    std::thread producer([&] {
        for (int i = 0; i < kCount; ++i) {
            queue.push(new Tracked(i, &deleted));
        }
        queue.finish();
    });
    int expected = 0;
    while (Tracked* item = queue.pop(true)) {
        EXPECT_EQ(item->value, expected++);
        delete item;
    }
    producer.join();
    EXPECT_EQ(expected, kCount);
    EXPECT_TRUE(Eventually([&] { return deleted == kCount; }));
}

// A queue bounded by bytes as well as by its count: heavy elements wait a few at a time, a heavy one
// always enters an empty queue, light ones still fill the count, and what leaves (popped, cleared,
// dropped) frees its bytes.
TEST(BlockingQueueTest, AByteBudgetHoldsHeavyElementsBackWhileLightOnesFillTheCount) {
    std::atomic<int> deleted{0};
    Queue queue(4);
    // The element's value is its weight.
    queue.setByteBudget(10, [](const Tracked* item) { return static_cast<size_t>(item->value); });
    ASSERT_TRUE(queue.push(new Tracked(12, &deleted)));  // heavier than the budget: the queue was empty
    EXPECT_EQ(queue.bytes(), 12u);

    std::atomic<bool> returned{false};
    std::thread producer([&] {
        queue.push(new Tracked(6, &deleted));
        queue.push(new Tracked(6, &deleted));
        returned = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(returned) << "the budget is spent";
    EXPECT_EQ(queue.size(), 1u);
    delete queue.pop(true);
    // 6 fits, 6 + 6 does not: the second waits for the first to leave.
    ASSERT_TRUE(Eventually([&] { return queue.size() == 1 && queue.bytes() == 6; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(returned);
    delete queue.pop(true);
    producer.join();
    EXPECT_EQ(queue.bytes(), 6u);
    delete queue.pop(true);
    EXPECT_EQ(queue.bytes(), 0u);

    // Light elements are bounded by the count alone.
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(queue.push(new Tracked(1, &deleted)));
    }
    std::thread fifth([&] { queue.push(new Tracked(1, &deleted)); });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(queue.size(), 4u);
    EXPECT_EQ(queue.bytes(), 4u);
    queue.clear();
    fifth.join();
    EXPECT_EQ(queue.size(), 1u);
    EXPECT_EQ(queue.bytes(), 1u);
    queue.setActive(false);
    EXPECT_EQ(queue.bytes(), 0u);
    EXPECT_EQ(deleted, 3 + 5);

    // Without a weigh function there is no budget.
    queue.setByteBudget(10, nullptr);
    EXPECT_EQ(queue.byteBudget(), 0u);
}

}  // namespace

// A producer that waits for room before it makes its next element: the wait holds while an element
// as heavy as the last one pushed would not enter (the byte budget, then the count), ends once the
// consumer takes one, and ends at once, answering false, when the queue is deactivated. The
// consumer's look at the front leaves the element queued, tells the end apart, and wakes on a push.
TEST(BlockingQueueTest, WaitingForRoomAndForTheFrontHoldNothing) {
    std::atomic<int> deleted{0};
    Queue queue(3);
    queue.setByteBudget(10, [](const Tracked* item) { return static_cast<size_t>(item->value); });
    EXPECT_TRUE(queue.waitForRoom()) << "an empty queue has room";
    ASSERT_TRUE(queue.push(new Tracked(6, &deleted)));

    struct Case {
        const char* what;
        int next;            // the weight of the element pushed after the first (0: none)
        bool waitsAtFirst;   // the producer's wait holds until the consumer takes one
    };
    const Case cases[] = {
        {"one heavy element spends the budget for the next like it", 0, true},
        {"a light one last: the count still has room", 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.next > 0) {
            ASSERT_TRUE(queue.push(new Tracked(c.next, &deleted)));
        }
        std::atomic<bool> done{false};
        std::atomic<bool> answer{false};
        std::thread producer([&] {
            answer = queue.waitForRoom();
            done = true;
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_EQ(done.load(), !c.waitsAtFirst);
        if (c.waitsAtFirst) {
            delete queue.pop(true);
        }
        producer.join();
        EXPECT_TRUE(answer);
    }
    // The count: three light elements fill it.
    ASSERT_TRUE(queue.push(new Tracked(1, &deleted)));
    ASSERT_TRUE(queue.push(new Tracked(1, &deleted)));
    ASSERT_EQ(queue.size(), 3u);
    std::atomic<bool> answer{true};
    std::thread blocked([&] { answer = queue.waitForRoom(); });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    queue.setActive(false);
    blocked.join();
    EXPECT_FALSE(answer) << "a deactivated queue has no room";
    EXPECT_EQ(deleted, 1 + 3);

    // The front: queued elements stay, the end tells false, a push wakes a waiting consumer.
    queue.setActive(true);
    ASSERT_TRUE(queue.push(new Tracked(2, &deleted)));
    EXPECT_TRUE(queue.waitFront());
    EXPECT_EQ(queue.size(), 1u);
    delete queue.pop(true);
    std::atomic<bool> front{false};
    std::thread consumer([&] { front = queue.waitFront(); });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(queue.push(new Tracked(2, &deleted)));
    consumer.join();
    EXPECT_TRUE(front);
    delete queue.pop(true);
    queue.finish();
    EXPECT_FALSE(queue.waitFront()) << "finished and empty";
    queue.setActive(false);
    EXPECT_FALSE(queue.waitFront()) << "inactive";
    EXPECT_EQ(deleted, 1 + 3 + 2);
}
