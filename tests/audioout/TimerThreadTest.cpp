// Timer thread: periodic calls until stopped or until the task declines, single runs, restarts,
// the stored task and period, and the thread's system name.

#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "audioout/TimerThread.h"

namespace {

// Starts timers with counting tasks, waits until enough calls have been seen, then stops or
// restarts them and checks the counts. The tasks run on the timer's thread, so they share state
// with the test through atomics or under a mutex with a condition variable. Since stop joins that
// thread, counts read after it are final. A task's answer decides whether a repeating timer goes
// on, and runCount rises only for runs answered with true.
TEST(TimerThreadTest, RepeatsUntilStoppedAndStopsPromptlyDuringAWait) {
    TimerThread timer("fw-tick");
    std::atomic<int> calls{0};
    timer.start(5, [&calls] { return calls.fetch_add(1) >= 0; }, true);
    while (calls.load() < 4) {
        std::this_thread::yield();
    }
    timer.stop();
    const int stoppedAt = calls.load();
    EXPECT_FALSE(timer.isRunning());
    // One less than the four calls seen: the task raises its own counter before it returns, while
    // runCount follows only after the answer.
    EXPECT_GE(timer.runCount.load(), 3);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(calls.load(), stoppedAt) << "no call after stop";

    // A long period: stop wakes the wait and the task does not run again.
    std::atomic<int> slow{0};
    timer.start(60000, [&slow] { return ++slow > 0; }, true);
    timer.stop();
    // Zero calls also show that the period is waited out before the first run, not after it.
    EXPECT_EQ(slow.load(), 0);
}

TEST(TimerThreadTest, ATaskThatDeclinesOrASingleRunEndsTheThread) {
    struct Case {
        const char* name;
        bool repeat;
        bool answer;
        int runCount;
    };
    const Case cases[] = {
        {"declining task", true, false, 0},
        {"single run", false, true, 1},
    };
    for (const Case& c : cases) {
        TimerThread timer("");
        std::mutex mutex;
        std::condition_variable cond;
        int calls = 0;
        timer.start(0,
                    [&] {
                        std::lock_guard<std::mutex> guard(mutex);
                        ++calls;
                        cond.notify_all();
                        return c.answer;
                    },
                    c.repeat);
        {
            std::unique_lock<std::mutex> guard(mutex);
            // Without this wait, stop could end the thread before the task had run at all.
            cond.wait(guard, [&] { return calls > 0; });
        }
        timer.stop();  // joins the finished thread
        EXPECT_EQ(calls, 1) << c.name;
        EXPECT_EQ(timer.runCount.load(), c.runCount) << c.name;
    }
}

TEST(TimerThreadTest, StartUsesTheStoredTaskAndRestartsCleanly) {
    TimerThread timer("fw-stored");
    std::atomic<int> first{0};
    std::atomic<int> second{0};
    timer.periodMs = 1;
    timer.task = [&first] {
        ++first;
        return true;
    };
    timer.start();
    while (first.load() < 2) {
        std::this_thread::yield();
    }
    timer.task = [&second] {
        ++second;
        return true;
    };
    timer.start();  // stops and joins the running thread first
    // Read after start has joined the old thread, so the first task can no longer raise it and the
    // later comparison is exact.
    const int firstAtRestart = first.load();
    while (second.load() < 2) {
        std::this_thread::yield();
    }
    timer.stop();
    EXPECT_EQ(first.load(), firstAtRestart);
    // Holds because a restart counts runs from zero; runs left over from the first task could push
    // the number above the second task's calls.
    EXPECT_LE(timer.runCount.load(), second.load());
}

TEST(TimerThreadTest, TheThreadCarriesItsName) {
    // Linux keeps 15 characters of a thread name: the first fits whole, the second is cut to
    // "a-rather-long-t".
    const std::string names[] = {"fw-audio-sink", "a-rather-long-thread-name"};
    for (const std::string& name : names) {
        TimerThread timer(name);
        std::mutex mutex;
        std::condition_variable cond;
        std::string seen;
        timer.start(0,
                    [&] {
                        char buffer[32] = {};
                        // Asked from inside the task, where pthread_self is the timer's thread and
                        // not the test's.
                        pthread_getname_np(pthread_self(), buffer, sizeof(buffer));
                        std::lock_guard<std::mutex> guard(mutex);
                        seen = buffer;
                        cond.notify_all();
                        return false;
                    },
                    false);
        std::unique_lock<std::mutex> guard(mutex);
        cond.wait(guard, [&] { return !seen.empty(); });
        EXPECT_EQ(seen, name.substr(0, 15));
    }
}

}  // namespace
