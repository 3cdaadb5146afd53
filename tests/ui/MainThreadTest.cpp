// The GUI-thread hops and the notification centre.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "util/MainThread.h"
#include "util/NotificationCenter.h"
#include "platform/MainQueue.h"
#include "support/SpinEventLoop.h"

namespace {

using namespace std::chrono_literals;


class MainThreadTest : public ::testing::Test {
protected:
    void SetUp() override { InstallMainThreadDispatcher(); }
    void TearDown() override {
        QCoreApplication::processEvents();
        RemoveMainThreadDispatcher();
    }
};

TEST_F(MainThreadTest, SyncHopRunsInlineOnTheGuiThread) {
    ASSERT_TRUE(IsGuiThread());
    bool ran = false;
    EXPECT_TRUE(DispatchSyncToMain([&] { ran = true; }));
    EXPECT_TRUE(ran);  // before the call returned, without the event loop
}

TEST_F(MainThreadTest, SyncHopFromAWorkerWaitsForTheGuiThread) {
    std::atomic<bool> returned{false};
    std::atomic<bool> ranOnGui{false};
    std::thread worker([&] {
        EXPECT_FALSE(IsGuiThread());
        DispatchSyncToMain([&] {
            ranOnGui = IsGuiThread();
            std::this_thread::sleep_for(50ms);
        });
        returned = true;
    });
    // The worker cannot return while the GUI thread has not turned its event loop.
    std::this_thread::sleep_for(100ms);
    EXPECT_FALSE(returned.load());
    EXPECT_TRUE(SpinUntil([&] { return returned.load(); }));
    worker.join();
    EXPECT_TRUE(ranOnGui.load());
}

TEST_F(MainThreadTest, AsyncHopsAndEngineTasksKeepTheirOrder) {
    std::vector<int> order;
    std::thread worker([&] {
        for (int i = 0; i < 200; ++i) {
            if (i % 2 == 0) {
                DispatchAsyncToMain([&order, i] { order.push_back(i); });
            } else {
                MainQueue::post([&order, i] { order.push_back(i); });
            }
        }
    });
    worker.join();
    // An asynchronous hop never runs inline, not even on the GUI thread.
    bool inline_ran = false;
    DispatchAsyncToMain([&] { inline_ran = true; });
    EXPECT_FALSE(inline_ran);
    ASSERT_TRUE(SpinUntil([&] { return order.size() == 200 && inline_ran; }));
    for (int i = 0; i < 200; ++i) {
        EXPECT_EQ(order[i], i);
    }
}

// A task that waits in a nested event loop (a modal window, a waited save) must still see tasks
// queued after it run, also from a worker while the queue was empty.
TEST_F(MainThreadTest, TasksQueuedWhileATaskWaitsInANestedLoopStillRun) {
    std::atomic<bool> second{false};
    bool firstEnded = false;
    DispatchAsyncToMain([&] {
        std::thread([&] { DispatchAsyncToMain([&] { second = true; }); }).join();
        firstEnded = SpinUntil([&] { return second.load(); });
    });
    ASSERT_TRUE(SpinUntil([&] { return firstEnded; }));
    EXPECT_TRUE(second.load());
    // And the wake-up after the nested drain still works for the next worker task.
    std::atomic<bool> third{false};
    std::thread([&] { DispatchAsyncToMain([&] { third = true; }); }).join();
    EXPECT_TRUE(SpinUntil([&] { return third.load(); }));
}

TEST_F(MainThreadTest, EngineTasksQueuedBeforeInstallRunFirst) {
    RemoveMainThreadDispatcher();
    std::vector<int> order;
    MainQueue::post([&] { order.push_back(1); });
    InstallMainThreadDispatcher();
    MainQueue::post([&] { order.push_back(2); });
    ASSERT_TRUE(SpinUntil([&] { return order.size() == 2; }));
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

TEST_F(MainThreadTest, NotificationsFilterByNameAndSenderAndFollowTheirContext) {
    auto& center = NotificationCenter::defaultCenter();
    QObject senderA;
    QObject senderB;
    auto context = std::make_unique<QObject>();
    std::vector<QString> heard;
    center.observe("AVAddRemove", context.get(),
                   [&](QObject* from, const QVariantMap& info) {
                       heard.push_back(from == &senderA ? "A:" + info.value("k").toString() : "other");
                   },
                   &senderA);
    int anySender = 0;
    center.observe("AVAddRemove", context.get(), [&](QObject*, const QVariantMap&) { ++anySender; });

    center.post("AVAddRemove", &senderA, {{"k", "1"}});
    center.post("AVAddRemove", &senderB);
    center.post("AppSaveStatusChanged", &senderA);
    EXPECT_EQ(heard, (std::vector<QString>{"A:1"}));
    EXPECT_EQ(anySender, 2);

    context.reset();
    center.post("AVAddRemove", &senderA);
    EXPECT_EQ(anySender, 2);
}

TEST_F(MainThreadTest, PostingFromAWorkerArrivesOnTheGuiThread) {
    QObject context;
    std::vector<std::pair<bool, QVariant>> heard;  // (on GUI thread, reason)
    NotificationCenter::defaultCenter().observe(
        "TimelineDataDidChanged", &context, [&](QObject*, const QVariantMap& info) {
            heard.emplace_back(IsGuiThread(), info.value("TimelineDataChangeReasonCodeKey"));
        });
    // On the GUI thread the post is delivered before the call returns.
    PostNotificationOnMainThread("TimelineDataDidChanged", nullptr, {{"TimelineDataChangeReasonCodeKey", 1}});
    ASSERT_EQ(heard.size(), 1u);
    std::thread worker([] {
        PostNotificationOnMainThread("TimelineDataDidChanged", nullptr,
                                             {{"TimelineDataChangeReasonCodeKey", 2}});
    });
    worker.join();
    EXPECT_EQ(heard.size(), 1u);
    ASSERT_TRUE(SpinUntil([&] { return heard.size() == 2; }));
    EXPECT_TRUE(heard[1].first);
    EXPECT_EQ(heard[1].second.toInt(), 2);
}

TEST_F(MainThreadTest, AQueuedPostAboutASenderThatWentAwayIsDropped) {
    QObject context;
    std::vector<QObject*> senders;
    NotificationCenter::defaultCenter().observe(
        "AppSaveStatusChanged", &context, [&](QObject* from, const QVariantMap&) { senders.push_back(from); });
    auto sender = std::make_unique<QObject>();
    std::thread worker([&] {
        PostNotificationOnMainThread("AppSaveStatusChanged", sender.get());
        PostNotificationOnMainThread("AppSaveStatusChanged", nullptr);
    });
    worker.join();
    sender.reset();
    ASSERT_TRUE(SpinUntil([&] { return !senders.empty(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(senders, (std::vector<QObject*>{nullptr}));  // only the post without a sender
}

}  // namespace
