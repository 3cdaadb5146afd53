// Video display: seek frames and steps while paused, the end of a stream, frame dropping under a
// display-rate limit, under sync type 2 and for trees late behind a running master clock, the
// pacing against the master clock, and stopping a display whose merge is blocked.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "DisplaySupport.h"
#include "player/CVideoPlayer.h"
#include "player/PlayerTime.h"

namespace {

// A display on the recording control. The master clock stands far ahead by default, so that no
// tree waits for its time.
struct Display {
    explicit Display(SYNC_TYPE sync = SYNC_AUDIO, double master = 100.0) : syncType(sync), masterTime(master) {
        auto control = std::make_unique<RecordingPlayCtrl>();
        ctrl = control.get();
        ctrl->onPost = [this](const std::string& event) { Note(event); };
        player = std::make_unique<CVideoPlayer>(
            [this] { return syncType.load(); }, [this](double, bool) { reports.fetch_add(1); },
            [this] { return masterTime.load(); },
            // Counted before the note: the note wakes the waiters, who read the counts.
            [this] {
                finished.fetch_add(1);
                Note("finished");
            },
            [this] {
                seekShown.fetch_add(1);
                Note("seek");
            },
            nullptr, nullptr, clock, std::move(control));
    }
    ~Display() {
        player->stop();
        player->waitStopped();
        player.reset();
    }
    void Note(const std::string& event) {
        std::lock_guard<std::mutex> guard(mutex);
        events.push_back(event);
        cond.notify_all();
    }
    // Shows the seek tree of [0, end] and plays on to the end of the stream.
    void PlayToEnd(SourceMap* map, double end) {
        player->start(map, 0.0, end, end);
        player->step(false);
        player->play();
        WaitFinished(1);
        player->waitPaused();
    }
    // Waits until `count` end-of-stream calls came and a seek was released.
    void WaitFinished(int count) {
        std::unique_lock<std::mutex> guard(mutex);
        cond.wait(guard, [&] { return finished.load() >= count && seekShown.load() >= 1; });
    }

    std::atomic<SYNC_TYPE> syncType;
    std::atomic<double> masterTime;
    PlayerTime clock{nullptr};
    std::atomic<int> reports{0};
    std::atomic<int> finished{0};
    std::atomic<int> seekShown{0};
    std::mutex mutex;
    std::condition_variable cond;
    std::vector<std::string> events;
    RecordingPlayCtrl* ctrl = nullptr;
    std::unique_ptr<CVideoPlayer> player;
};

TEST(VideoDisplayTest, ASeekWhilePausedShowsOneTreeAndReportsNothing) {
    std::unique_ptr<SourceMap> map(TitleMap(10.0));
    Display display(SYNC_AUDIO, 1.0);
    display.player->start(map.get(), 1.0, 10.0, 10.0);
    display.player->step(false);
    display.player->waitPaused();
    EXPECT_EQ(display.ctrl->Drawn(), std::vector<double>({1.0}));
    EXPECT_EQ(display.seekShown.load(), 1);
    EXPECT_EQ(display.reports.load(), 0);
    EXPECT_NEAR(display.player->getShownTime(), 1.0, 1e-9);
    // The stepped tree evaluates the delay twice: two periods past the start.
    EXPECT_NEAR(display.player->getScheduleTime(), 1.08, 1e-9);
}

TEST(VideoDisplayTest, TheLeadOverTheMasterClockSetsTheScheduleStep) {
    struct Case {
        const char* name;
        double master;  // the stepped tree lies at 0.04
        double schedule;
    };
    const Case cases[] = {
        {"60 ms ahead: one period", -0.02, 0.08},
        {"100 ms ahead: two periods", -0.06, 0.16},
        {"10 ms behind: none", 0.05, 0.0},
    };
    for (const Case& c : cases) {
        std::unique_ptr<SourceMap> map(TitleMap(10.0));
        Display display(SYNC_AUDIO, c.master);
        display.player->start(map.get(), 0.0, 10.0, 10.0);
        display.player->step(false);
        display.player->waitPaused();
        EXPECT_NEAR(display.player->getScheduleTime(), c.schedule, 1e-9) << c.name;
    }
}

TEST(VideoDisplayTest, AnEmptyRangeStillReleasesTheSeek) {
    std::unique_ptr<SourceMap> map(TitleMap(2.0));
    Display display;
    display.player->start(map.get(), 5.0, 2.0, 2.0);
    display.player->step(false);
    display.WaitFinished(1);
    display.player->waitPaused();
    EXPECT_EQ(display.finished.load(), 1);
    EXPECT_EQ(display.seekShown.load(), 1);
    EXPECT_TRUE(display.ctrl->Posts().empty());
}

TEST(VideoDisplayTest, TheEndPostsTheLastTreeThenFinishesOnce) {
    std::unique_ptr<SourceMap> map(TitleMap(0.08));
    Display display;
    display.PlayToEnd(map.get(), 0.08);
    std::vector<std::string> tail;
    {
        std::lock_guard<std::mutex> guard(display.mutex);
        ASSERT_GE(display.events.size(), 3u);
        tail.assign(display.events.end() - 3, display.events.end());
    }
    EXPECT_EQ(tail, std::vector<std::string>({"post 80 null", "finished", "seek"}));
    EXPECT_EQ(display.finished.load(), 1);
    EXPECT_EQ(display.ctrl->Drawn(), std::vector<double>({0.0, 0.04, 0.08}));
}

TEST(VideoDisplayTest, ADisplayRateLimitReleasesTwoOfThreeTreesUndrawn) {
    std::unique_ptr<SourceMap> map(TitleMap(10.0));
    Display display;
    display.player->setFrameRate(30.0);
    display.player->setMaxDisplayRate(10.0);
    display.PlayToEnd(map.get(), 0.6);
    // The seek tree and the one that completes it take no slot; from 0.1 on one tree in three is
    // shown (a posted tree is drawn when the next one is posted).
    const std::vector<double> drawn = display.ctrl->Drawn();
    const std::vector<double> expected = {0.0, 1.0 / 30, 2.0 / 30, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6};
    ASSERT_EQ(drawn.size(), expected.size());
    for (size_t i = 0; i < drawn.size(); ++i) {
        EXPECT_NEAR(drawn[i], expected[i], 1e-6) << i;
    }
}

TEST(VideoDisplayTest, SyncTypeTwoDropsTreesWhileTheLastIsUnshown) {
    std::unique_ptr<SourceMap> map(TitleMap(10.0));
    Display display(SYNC_AUDIO_DROP);
    display.ctrl->shown.store(false);
    display.PlayToEnd(map.get(), 0.2);
    // The seek tree and the one that completes it are drawn; the rest is dropped until the end,
    // which posts the last tree kept.
    EXPECT_EQ(display.ctrl->Drawn(), std::vector<double>({0.0, 0.04}));
}

TEST(VideoDisplayTest, TreesFarBehindARunningMasterClockAreDroppedAtMostFourInARow) {
    struct Case {
        const char* name;
        SYNC_TYPE sync;
        bool clockRuns;
        std::vector<double> drawn;
    };
    const std::vector<double> every = {0.0, 0.04, 0.08, 0.12, 0.16, 0.2, 0.24, 0.28, 0.32, 0.36, 0.4};
    const Case cases[] = {
        // The seek tree and the one that completes it are drawn, then one of every five until the
        // end posts the last tree kept.
        {"audio master", SYNC_AUDIO, true, {0.0, 0.04, 0.24}},
        {"ticker", SYNC_TICKER, true, {0.0, 0.04, 0.24}},
        {"video master: never late", SYNC_VIDEO, true, every},
        {"play clock standing: not in real time", SYNC_AUDIO, false, every},
    };
    for (const Case& c : cases) {
        std::unique_ptr<SourceMap> map(TitleMap(10.0));
        Display display(c.sync);
        if (c.clockRuns) {
            display.clock.start();
        }
        display.PlayToEnd(map.get(), 0.4);
        const std::vector<double> drawn = display.ctrl->Drawn();
        ASSERT_EQ(drawn.size(), c.drawn.size()) << c.name;
        for (size_t i = 0; i < drawn.size(); ++i) {
            EXPECT_NEAR(drawn[i], c.drawn[i], 1e-6) << c.name << " " << i;
        }
    }
}

TEST(VideoDisplayTest, StopReturnsWhileTheMergeIsBlocked) {
    std::unique_ptr<SourceMap> map(TitleMap(100.0));
    Display display;
    display.player->start(map.get(), 0.0, 100.0, 100.0);
    // No step and no play: the display rests, the merge fills the queue and blocks in its push.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    display.player->stop();
    display.player->waitStopped();
    EXPECT_TRUE(display.ctrl->Posts().empty());
    // The display takes a new start afterwards.
    display.player->start(map.get(), 2.0, 100.0, 100.0);
    display.player->step(false);
    display.player->waitPaused();
    EXPECT_EQ(display.ctrl->Drawn(), std::vector<double>({2.0}));
}

}  // namespace
