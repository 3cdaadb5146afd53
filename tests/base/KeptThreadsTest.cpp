// Threads kept between calls: every index is worked on exactly once per call, the caller takes its
// share, the same threads serve call after call, and a call returns only when all its work is done.

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "base/KeptThreads.h"

TEST(KeptThreads, EveryIndexOnceAndTheCallerTakesItsShare) {
    struct Case {
        int helpers, count;
    };
    // The pairs cover the edges: {3, 2} has more helpers than work, {3, 11} more work than
    // threads, {-2, 3} a negative helper count that must behave like zero, and {2, 0} a call
    // without any work.
    const Case cases[] = {{0, 5}, {1, 1}, {1, 2}, {3, 2}, {3, 4}, {3, 11}, {-2, 3}, {2, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.helpers << " helpers, " << c.count << " indices");
        KeptThreads threads(c.helpers);
        for (int call = 0; call < 3; ++call) {
            std::vector<std::atomic<int>> seen(static_cast<size_t>(c.count));
            // The counters are atomic because the indices may run on several threads at once. The
            // set and zeroBy are plain objects, so the callback changes them under the lock;
            // reading them after forEach needs no lock because the call has returned by then.
            std::mutex lock;
            std::set<std::thread::id> workers;
            std::thread::id zeroBy;
            threads.forEach(c.count, [&](int i) {
                seen[static_cast<size_t>(i)].fetch_add(1);
                std::lock_guard<std::mutex> hold(lock);
                workers.insert(std::this_thread::get_id());
                if (i == 0) {
                    zeroBy = std::this_thread::get_id();
                }
            });
            for (int i = 0; i < c.count; ++i) {
                EXPECT_EQ(seen[static_cast<size_t>(i)].load(), 1) << "index " << i;
            }
            // The bound is the helpers plus the caller, but no more than there are indices: {3,
            // 11} gives min(11, 4) = 4, {3, 2} gives 2 and {-2, 3} gives 1.
            const int most = std::max(1, std::min(c.count, std::max(0, c.helpers) + 1));
            EXPECT_LE(static_cast<int>(workers.size()), c.count == 0 ? 0 : most);
            if (c.count > 0) {
                EXPECT_EQ(zeroBy, std::this_thread::get_id()) << "the caller works index 0 itself";
            }
        }
    }
}

TEST(KeptThreads, TheSameThreadsServeEveryCallAndEachCallEndsWithItsWork) {
    KeptThreads threads(3);
    std::mutex lock;
    std::set<std::thread::id> ever;
    std::atomic<long> sum{0};
    for (int call = 0; call < 20000; ++call) {
        // The counter lives for one pass, so work still running after forEach returned would touch
        // a dead local as well as miss the count below.
        std::atomic<int> done{0};
        threads.forEach(4, [&](int i) {
            sum.fetch_add(i + 1);
            done.fetch_add(1);
            // Sampling every thousandth call keeps the lock out of the other calls, which then
            // follow each other quickly.
            if (call % 1000 == 0) {
                std::lock_guard<std::mutex> hold(lock);
                ever.insert(std::this_thread::get_id());
            }
        });
        ASSERT_EQ(done.load(), 4) << "call " << call << " returned before its work was done";
    }
    // Each call adds 1 + 2 + 3 + 4 = 10.
    EXPECT_EQ(sum.load(), 20000L * 10);
    EXPECT_LE(ever.size(), 4u) << "no new thread per call";
    EXPECT_GE(ever.size(), 2u) << "the helpers took part";
}
