// Row slices: every row is worked on exactly once, in no more slices than asked and none smaller
// than asked (but the last), and one failing slice fails the whole; a thread's calls share the
// helper threads it keeps, slices may slice again, and threads may slice at once.

#include <gtest/gtest.h>

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "base/UsableProcessors.h"

TEST(RowSlices, EveryRowOnceInBoundedSlices) {
    struct Case {
        int rows, parts, minRows, maxSlices;
    };
    const Case cases[] = {{1080, 4, 64, 4}, {1080, 1, 64, 1}, {100, 4, 64, 1}, {129, 8, 64, 2},
                          {7, 3, 1, 3},     {0, 4, 64, 0},    {1080, 0, 0, 1}};
    for (const Case& c : cases) {
        std::vector<std::atomic<int>> seen(static_cast<size_t>(c.rows));
        std::mutex lock;
        std::vector<std::pair<int, int>> slices;
        std::vector<std::thread::id> threads;
        const bool ok = ForRowSlices(c.rows, c.parts, c.minRows, [&](int first, int count) {
            for (int r = first; r < first + count; ++r) {
                seen[static_cast<size_t>(r)].fetch_add(1);
            }
            std::lock_guard<std::mutex> hold(lock);
            slices.emplace_back(first, count);
            threads.push_back(std::this_thread::get_id());
            return true;
        });
        EXPECT_TRUE(ok);
        for (int r = 0; r < c.rows; ++r) {
            EXPECT_EQ(seen[static_cast<size_t>(r)].load(), 1) << c.rows << " rows: row " << r;
        }
        EXPECT_LE(static_cast<int>(slices.size()), c.maxSlices) << c.rows << " rows";
        if (c.rows > 0) {
            // The calling thread works one slice itself.
            EXPECT_NE(std::find(threads.begin(), threads.end(), std::this_thread::get_id()), threads.end());
        }
    }
}

TEST(RowSlices, OneFailingSliceFailsTheWhole) {
    EXPECT_FALSE(ForRowSlices(1000, 4, 10, [](int first, int) { return first != 0; }));
    EXPECT_FALSE(ForRowSlices(1000, 4, 10, [](int first, int count) { return first + count != 1000; }));
}

namespace {

// Every thread that runs a slice, counted the first time it does.
std::atomic<int> gSliceThreads{0};
void CountThisThread() {
    thread_local bool counted = false;
    if (!counted) {
        counted = true;
        gSliceThreads.fetch_add(1);
    }
}

// Slices [0, rows) in up to four parts, each part slicing its own rows again when `nest`; true when
// every row was worked on once.
bool SliceAndCount(int rows, bool nest) {
    std::vector<std::atomic<int>> seen(static_cast<size_t>(rows));
    const bool ok = ForRowSlices(rows, 4, 16, [&](int first, int count) {
        CountThisThread();
        auto mark = [&](int from, int many) {
            for (int r = from; r < from + many; ++r) {
                seen[static_cast<size_t>(r)].fetch_add(1);
            }
            return true;
        };
        if (!nest) {
            return mark(first, count);
        }
        return ForRowSlices(count, 4, 16, [&](int inner, int innerCount) {
            CountThisThread();
            return mark(first + inner, innerCount);
        });
    });
    return ok && std::all_of(seen.begin(), seen.end(), [](const std::atomic<int>& n) { return n.load() == 1; });
}

}  // namespace

TEST(RowSlices, AThreadsCallsShareTheHelpersItKeeps) {
    ASSERT_TRUE(SliceAndCount(1080, false));
    const int before = gSliceThreads.load();
    for (int call = 0; call < 200; ++call) {
        ASSERT_TRUE(SliceAndCount(1080, false)) << "call " << call;
    }
    // Helpers made for each call would be 600 new threads.
    EXPECT_EQ(gSliceThreads.load(), before);
}

TEST(RowSlices, SlicesSliceAgainAndThreadsSliceAtOnce) {
    EXPECT_TRUE(SliceAndCount(1080, true));
    EXPECT_TRUE(SliceAndCount(37, true));
    std::atomic<int> failures{0};
    std::vector<std::thread> callers;
    for (int t = 0; t < 4; ++t) {
        callers.emplace_back([&failures, t] {
            for (int call = 0; call < 50; ++call) {
                if (!SliceAndCount(200 + 97 * t + call, call % 3 == 0)) {
                    failures.fetch_add(1);
                }
            }
        });  // each ends with helpers kept, which end with it
    }
    for (std::thread& caller : callers) {
        caller.join();
    }
    EXPECT_EQ(failures.load(), 0);
}

TEST(RowSlices, UsableProcessorsFollowTheAffinity) {
    cpu_set_t set;
    CPU_ZERO(&set);
    ASSERT_EQ(sched_getaffinity(0, sizeof(set), &set), 0);
    EXPECT_EQ(UsableProcessors(), CPU_COUNT(&set));
}
