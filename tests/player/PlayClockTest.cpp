// The play clock and the rate meter on a hand-driven clock, and the ticker thread on the real one.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "player/PlayerTime.h"
#include "player/RateMeter.h"

namespace {

// A clock the test moves by hand.
struct ManualClock {
    std::shared_ptr<std::atomic<int64_t>> now = std::make_shared<std::atomic<int64_t>>(100000);
    MillisecondClock function() const {
        auto shared = now;
        return [shared] { return shared->load(); };
    }
    void advance(int64_t ms) { *now += ms; }
};

struct TickLog {
    std::mutex mutex;
    std::vector<int64_t> ticks;
    PlayerTime::Tick function() {
        return [this](int64_t ms) {
            std::lock_guard<std::mutex> lock(mutex);
            ticks.push_back(ms);
        };
    }
    int64_t last() {
        std::lock_guard<std::mutex> lock(mutex);
        return ticks.empty() ? -1 : ticks.back();
    }
    size_t count() {
        std::lock_guard<std::mutex> lock(mutex);
        return ticks.size();
    }
};

TEST(PlayerTimeTest, SetReportsMillisecondsRoundedUpOnlyForRealFractionsAndCappedAtTheEnd) {
    struct Case {
        double end;
        double seconds;
        int64_t tick;
    };
    const Case cases[] = {
        {10.0, 1.2344, 1235},
        {10.0, 1.234, 1234},
        {10.0, 0.0, 0},
        {0.0, 3.5, 0},
        {2.0, 7.0, 2000},
    };
    for (const Case& c : cases) {
        ManualClock clock;
        TickLog log;
        PlayerTime time(log.function(), clock.function());
        time.setEnd(c.end);
        time.set(true, true, c.seconds);
        EXPECT_EQ(log.last(), c.tick) << "end " << c.end << " seconds " << c.seconds;
        EXPECT_TRUE(time.isPaused());
        EXPECT_DOUBLE_EQ(time.seconds(), static_cast<int64_t>(c.seconds * 1000) / 1000.0);
    }
    ManualClock clock;
    TickLog log;
    PlayerTime time(log.function(), clock.function());
    time.setEnd(2.0);
    time.report(5000);
    EXPECT_EQ(log.last(), 2000);
    time.report(1500);
    EXPECT_EQ(log.last(), 1500);
    time.set(false, true, 1.0);
    EXPECT_EQ(log.count(), 2u);  // no report asked for
}

TEST(PlayerTimeTest, PauseAndStartKeepThePlayTime) {
    ManualClock clock;
    TickLog log;
    PlayerTime time(log.function(), clock.function());
    time.setEnd(10.0);
    time.set(false, true, 1.0);
    time.start();
    clock.advance(500);
    EXPECT_DOUBLE_EQ(time.seconds(), 1.5);
    time.pause(false);
    const double atPause = time.seconds();
    clock.advance(300);
    time.start();
    EXPECT_DOUBLE_EQ(time.seconds(), atPause);
    time.pause(true);
    EXPECT_EQ(log.last(), 1500);
    // Already paused: nothing. (The ticker thread reports too whenever play resumes, so only the
    // second pause's own report is counted.)
    const size_t reports = log.count();
    time.pause(true);
    EXPECT_EQ(log.count(), reports);
}

TEST(PlayerTimeTest, TickerThreadReportsWhilePlayingAndATickMayReadTheClock) {
    TickLog log;
    PlayerTime* self = nullptr;
    std::atomic<int> ticks{0};
    // The owner's report reads the end again, which takes the ticker's mutex: it must not be held.
    PlayerTime time(
        [&](int64_t ms) {
            if (self != nullptr) {
                EXPECT_LE(ms, static_cast<int64_t>(self->getEnd() * 1000));
            }
            ++ticks;
        });
    self = &time;
    time.setEnd(100.0);
    time.setPeriod(5);
    time.start();
    for (int i = 0; i < 2000 && ticks < 3; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_GE(ticks.load(), 3);
    time.pause(true);
    time.stop();
}

TEST(RateMeterTest, RecentRateAfterSixtyAdditionsAndAverageFromTheStart) {
    ManualClock clock;
    RateMeter meter(clock.function());
    EXPECT_EQ(meter.getRate(), 0.0);
    meter.start();
    EXPECT_EQ(meter.getAverageRate(), 0.0);  // no time has passed
    for (int i = 1; i <= 60; ++i) {
        clock.advance(40);
        meter.add(1);
        EXPECT_EQ(meter.getRate(), 0.0) << i;
    }
    for (int i = 0; i < 30; ++i) {
        clock.advance(40);
        meter.add(1);
        EXPECT_DOUBLE_EQ(meter.getRate(), 25.0);
    }
    EXPECT_DOUBLE_EQ(meter.getAverageRate(), 25.0);

    // Additions of 0 units count for the recent rate only; a new start forgets everything.
    meter.start();
    for (int i = 0; i < 61; ++i) {
        clock.advance(20);
        meter.add(i % 2);
    }
    EXPECT_DOUBLE_EQ(meter.getRate(), 50.0);
    EXPECT_NEAR(meter.getAverageRate(), 30.0 / 1.22, 1e-9);
}

}  // namespace
