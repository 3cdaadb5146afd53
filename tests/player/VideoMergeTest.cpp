// Video merge: the output times of a range, content and empty trees, the finish mark, a job that
// is busy and an aborted job.

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

#include "DisplaySupport.h"
#include "frame/FrameNode.h"
#include "player/MergeTools.h"
#include "player/VideoMerge.h"

namespace {

struct Produced {
    double time;
    bool content;
};

// Runs one job to its end and collects what the queue carried.
std::vector<Produced> RunJob(double start, double end, double limit, bool* finished) {
    // The merge gets a raw pointer to the map, so this owner is declared outside the inner block
    // and outlives the merge.
    std::unique_ptr<SourceMap> map(TitleMap(10.0));
    // The queue holds seven trees, so a job with more output than that can end only because the
    // loop below pops while the merge is still producing.
    VideoMerge::FrameQueue queue(7);
    std::vector<Produced> produced;
    {
        VideoMerge merge(nullptr);
        EXPECT_TRUE(merge.merge(map.get(), &queue, start, end, limit, 25.0));
        // The blocking pop waits for the next tree, and a null result ends the loop. Each popped
        // tree belongs to the caller, which is why the loop deletes it after copying out the two
        // values.
        while (FrameNode* tree = queue.pop(true)) {
            produced.push_back({tree->time, !tree->isEmpty()});
            delete tree;
        }
        // The flags are read after the job has ended, so the merge can no longer change them. An
        // active and finished queue means a normal end; an aborted one would be inactive.
        merge.waitFinished();
        *finished = queue.isActive() && queue.isFinished();
        ReleaseMergeTools(&merge);
    }
    return produced;
}

TEST(VideoMergeTest, OutputTimesFollowTheFrameGridAndTheRangeEnds) {
    struct Case {
        const char* name;
        double start, end, limit;
        std::vector<Produced> expected;
    };
    // At 25 frames a second the grid step is 0.04. A start off the grid is output as it stands and
    // the next time snaps to the grid: 1.01 is followed by 1.04, not 1.05. In the last case the
    // content end 2.9 takes the place of the grid point 2.92, then empty trees follow at 2.96 and
    // at the limit 2.99.
    const Case cases[] = {
        {"start on the grid", 1.0, 1.08, 1.08, {{1.0, true}, {1.04, true}, {1.08, true}}},
        {"start between grid points", 1.01, 1.04, 1.04, {{1.01, true}, {1.04, true}}},
        {"content end off the grid", 1.96, 2.03, 2.03, {{1.96, true}, {2.0, true}, {2.03, true}}},
        {"range end off the grid", 2.88, 2.9, 2.99, {{2.88, true}, {2.9, true}, {2.96, false}, {2.99, false}}},
    };
    for (const Case& c : cases) {
        bool finished = false;
        const std::vector<Produced> produced = RunJob(c.start, c.end, c.limit, &finished);
        ASSERT_EQ(produced.size(), c.expected.size()) << c.name;
        for (size_t i = 0; i < produced.size(); ++i) {
            EXPECT_NEAR(produced[i].time, c.expected[i].time, 1e-9) << c.name << " #" << i;
            EXPECT_EQ(produced[i].content, c.expected[i].content) << c.name << " #" << i;
        }
        EXPECT_TRUE(finished) << c.name;
    }
}

TEST(VideoMergeTest, EmptyTreesRunToTheLimitThenTheQueueIsFinished) {
    bool finished = false;
    // From 1.92 to 3.0 there are 27 steps of 0.04, hence 28 trees. The tree at the content end 2.0
    // still has content, so three are filled and 25 empty.
    const std::vector<Produced> produced = RunJob(1.92, 2.0, 3.0, &finished);
    // 1.92, 1.96, 2.0 from the sources; 2.04 ... 3.0 empty.
    ASSERT_EQ(produced.size(), 3u + 25u);
    for (size_t i = 0; i < produced.size(); ++i) {
        const bool content = i < 3;
        EXPECT_EQ(produced[i].content, content) << i;
        EXPECT_NEAR(produced[i].time, 1.92 + 0.04 * static_cast<double>(i), 1e-9) << i;
    }
    EXPECT_TRUE(finished);
}

TEST(VideoMergeTest, ABusyMergeRefusesAJobAndAnAbortEndsItWithoutTheFinishMark) {
    std::unique_ptr<SourceMap> map(TitleMap(100.0));
    VideoMerge::FrameQueue queue(7);
    // The count is atomic because the position callback may run on another thread than the test
    // that reads it.
    std::atomic<int> positions{0};
    VideoMerge merge([&positions](double) { positions.fetch_add(1); });
    // Each of these calls has one unusable argument: no map, no queue, or a rate that gives no
    // usable step. A refusal must leave the merge idle, or the valid job below would be refused
    // too.
    EXPECT_FALSE(merge.merge(nullptr, &queue, 0, 1, 1, 25.0));
    EXPECT_FALSE(merge.merge(map.get(), nullptr, 0, 1, 1, 25.0));
    EXPECT_FALSE(merge.merge(map.get(), &queue, 0, 1, 1, 0.0));
    EXPECT_FALSE(merge.merge(map.get(), &queue, 0, 1, 1, INFINITY)) << "a step of 0 would never advance";

    ASSERT_TRUE(merge.merge(map.get(), &queue, 0.0, 100.0, 100.0, 25.0));
    // A job of 100 seconds makes about 2500 trees, so with nobody popping it fills the seven
    // places and cannot end by itself.
    while (queue.size() < queue.capacity()) {
        std::this_thread::yield();
    }
    EXPECT_FALSE(merge.merge(map.get(), &queue, 5.0, 6.0, 6.0, 25.0)) << "a job is running";

    // Abort while the merge waits on the full queue.
    queue.setActive(false);
    // The queue is made inactive before the wake-up, so that the woken merge finds it so and gives
    // up its push instead of waiting again.
    merge.wakeUp();
    merge.waitFinished();
    EXPECT_TRUE(merge.isIdle());
    const int afterAbort = positions.load();
    EXPECT_LE(afterAbort, 9) << "seven queued, one blocked in the push, nothing after the abort";

    // The next job starts cleanly on the re-activated queue and finishes it.
    queue.setActive(true);
    EXPECT_FALSE(queue.isFinished());
    ASSERT_TRUE(merge.merge(map.get(), &queue, 5.0, 5.04, 5.04, 25.0));
    int trees = 0;
    while (FrameNode* tree = queue.pop(true)) {
        // Trees of the aborted job had times near 0, so a leftover one would fail here.
        EXPECT_GE(tree->time, 5.0);
        ++trees;
        delete tree;
    }
    merge.waitFinished();
    EXPECT_EQ(trees, 2);
    EXPECT_TRUE(queue.isFinished());
    merge.waitFinished();  // idle: returns at once
    ReleaseMergeTools(&merge);
}

}  // namespace
