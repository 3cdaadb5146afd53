// The player's task thread: request merging while the thread is busy, seek bounds, the master clock
// and the time reports, the end of play, state recovery and tearing a playing player down. The
// content is a title map (no decoding); the decoder is a recording double that can hold the thread.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "PlayerSupport.h"
#include "player/SourceMap.h"
#include "support/TestItems.h"

namespace {

using Types = std::vector<int>;

// Title content of `video` s (a map of `mapLength` s) with an audio length but no audio lanes.
void SetContent(TestPlayer& t, double video, double audio, GraphicItem* item = nullptr, double offset = 0.0,
                double mapLength = -1.0) {
    const int32_t rate[2] = {25, 1};
    SourceMap* map = video > 0 ? TitleMap(mapLength > 0 ? mapLength : video + offset) : new SourceMap();
    t.priv().setResource(map, new SourceMap(), item, rate, true, offset, video, audio);
    // The stop that new content queues has run.
    t.priv().wait();
}

// Starts a seek and holds the task thread inside it (in the decoder's stop).
void HoldInSeek(TestPlayer& t, double target) {
    t.decoder->Hold();
    t.player->seek(nullptr, target);
    ASSERT_TRUE(t.decoder->WaitHeld());
}

struct StateLog {
    static void OnState(void* user, int state) {
        auto* self = static_cast<StateLog*>(user);
        std::lock_guard<std::mutex> guard(self->mutex);
        self->states.push_back(state);
    }
    static void OnTime(void* user, void*, double time, double end, double, double) {
        auto* self = static_cast<StateLog*>(user);
        std::lock_guard<std::mutex> guard(self->mutex);
        self->times.push_back(time);
        self->ends.push_back(end);
    }
    std::vector<int> States() {
        std::lock_guard<std::mutex> guard(mutex);
        return states;
    }
    std::vector<double> Times() {
        std::lock_guard<std::mutex> guard(mutex);
        return times;
    }
    std::mutex mutex;
    std::vector<int> states;
    std::vector<double> times;
    std::vector<double> ends;
};

// Runs until the queue is empty and the thread idle.
void Settle(TestPlayer& t) {
    t.decoder->Release();
    for (int i = 0; i < 1000 && !t.priv().queuedTaskTypes().empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

}  // namespace

TEST(PlayerTaskTest, ASeekBeforeAnyContentIsRefused) {
    TestPlayer t;
    EXPECT_DOUBLE_EQ(t.player->seek(nullptr, 1.0), -1.0);
    EXPECT_TRUE(t.priv().queuedTaskTypes().empty());
}

TEST(PlayerTaskTest, SeeksWhileBusyLeaveTheLastWhichWaitsForTheRunningSeeksFrame) {
    TestPlayer t;
    SetContent(t, 10.0, 0.0);
    HoldInSeek(t, 1.0);
    t.player->seek(nullptr, 2.0);
    t.player->seek(nullptr, 3.0);
    t.player->seek(nullptr, 4.0);
    EXPECT_EQ(t.priv().queuedTaskTypes(), Types({CPlayerPrivate::TASK_SEEK}));
    t.decoder->Release();
    ASSERT_TRUE(t.log.WaitFor("decode", 2));
    const std::vector<std::string> events = t.log.Events();
    EXPECT_EQ(t.log.Count("decode"), 2);
    EXPECT_GE(t.log.IndexOf("decode 1.000"), 0);
    // The second tree's post releases the seek frame; the last seek starts only after it.
    const int shown = t.log.IndexOf("post 1000 1040");
    ASSERT_GE(shown, 0);
    EXPECT_GT(t.log.IndexOf("decode 4.000"), shown);
}

TEST(PlayerTaskTest, FrameStepsMergeIntoOneSeek) {
    struct Case {
        const char* name;
        int previous;
        int next;
        Types queued;
        const char* target;  // decode start of the step's seek
    };
    const Case cases[] = {
        {"three previous: one step of three frames", 3, 0,
         {CPlayerPrivate::TASK_PLAY, CPlayerPrivate::TASK_PLAY, CPlayerPrivate::TASK_PLAY,
          CPlayerPrivate::TASK_STEP_PREV},
         "decode 0.880"},
        {"two previous and a next: one frame back, no next step", 2, 1,
         {CPlayerPrivate::TASK_PLAY, CPlayerPrivate::TASK_PLAY, CPlayerPrivate::TASK_STEP_PREV,
          CPlayerPrivate::TASK_PLAY},
         "decode 0.960"},
    };
    for (const Case& c : cases) {
        TestPlayer t;
        SetContent(t, 10.0, 0.0);
        HoldInSeek(t, 1.0);
        for (int i = 0; i < c.previous; ++i) {
            t.player->prevFrame();
        }
        for (int i = 0; i < c.next; ++i) {
            t.player->nextFrame();
        }
        EXPECT_EQ(t.priv().queuedTaskTypes(), c.queued) << c.name;
        t.decoder->Release();
        ASSERT_TRUE(t.log.WaitFor("decode", 2)) << c.name;
        EXPECT_GE(t.log.IndexOf(c.target), 0) << c.name;
        Settle(t);
        EXPECT_EQ(t.log.Count("decode"), 2) << c.name;
    }
}

TEST(PlayerTaskTest, APlayDropsQueuedPlayPauseAndStepTasksAndTheirPendingSteps) {
    TestPlayer t;
    SetContent(t, 10.0, 0.0);
    HoldInSeek(t, 1.0);
    t.player->pause();
    t.player->nextFrame();
    t.player->prevFrame();
    t.player->play();
    EXPECT_EQ(t.priv().queuedTaskTypes(), Types({CPlayerPrivate::TASK_PLAY}));
    Settle(t);
    // A dropped previous step does not add itself to the next one: the step goes one frame back
    // from the frame boundary at or before the shown frame.
    std::atomic<double> shown{-1.0};
    std::atomic<double> target{-1.0};
    t.decoder->onDecode = [&](double from, double) {
        shown = t.priv().getVideoPlayer()->getShownTime();
        target = from;
    };
    t.player->pause();
    t.player->prevFrame();
    ASSERT_TRUE(t.log.WaitFor("decode", 2));
    const double boundary = std::trunc(25.0 * (shown.load() + 0.001)) / 25.0;
    EXPECT_NEAR(target.load(), std::max(boundary - 0.04, 0.0), 1e-9);
    Settle(t);
}

TEST(PlayerTaskTest, SeekTargetsAreClampedToTheContent) {
    struct Case {
        const char* name;
        double video;
        double audio;
        double target;
        double start;
        bool videoEnded;
        bool audioEnded;
    };
    const Case cases[] = {
        {"0.5 s past the end plays from the end", 2.0, 1.5, 2.5, 2.0, false, true},
        {"within the tolerance the target stays", 2.0, 2.0, 2.0000005, 2.0000005, false, false},
        {"past the video's end the audio plays alone", 1.0, 2.0, 1.5, 1.5, true, false},
        {"before the start plays from the start", 2.0, 2.0, -1.0, 0.0, false, false},
    };
    for (const Case& c : cases) {
        TestPlayer t;
        std::atomic<bool> videoEnded{false};
        std::atomic<bool> audioEnded{false};
        std::atomic<double> start{-1.0};
        t.decoder->onDecode = [&](double from, double) {
            start = from;
            videoEnded = t.priv().isVideoEnded();
            audioEnded = t.priv().isAudioEnded();
        };
        SetContent(t, c.video, c.audio);
        t.player->seek(nullptr, c.target);
        ASSERT_TRUE(t.log.WaitFor("decode", 1)) << c.name;
        EXPECT_NEAR(start.load(), c.start, 1e-9) << c.name;
        EXPECT_EQ(videoEnded.load(), c.videoEnded) << c.name;
        EXPECT_EQ(audioEnded.load(), c.audioEnded) << c.name;
        Settle(t);
        if (c.videoEnded) {
            EXPECT_TRUE(t.ctrl->Drawn().empty()) << c.name;
        }
    }
}

TEST(PlayerTaskTest, PausedVideoFramesReportByTheSyncType) {
    struct Case {
        SYNC_TYPE type;
        double frame;
        std::vector<double> reported;
    };
    const Case cases[] = {
        {SYNC_TICKER, 1.2344, {1.234}},
        {SYNC_TICKER, 1.2346, {1.235}},
        {SYNC_TICKER_ALT, 1.2346, {}},
        {SYNC_VIDEO, 1.2346, {1.2346}},
        // The audio position follows a still frame.
        {SYNC_AUDIO, 1.2346, {1.2346}},
    };
    for (const Case& c : cases) {
        StateLog log;  // outlives the player
        TestPlayer t;
        t.player->setTimeCallback(&log, &StateLog::OnTime);
        t.player->setAVSyncType(c.type);
        t.priv().setEnded(false, false);
        t.priv().onVideoTime(c.frame, true);
        const std::vector<double> times = log.Times();
        ASSERT_EQ(times.size(), c.reported.size()) << c.type;
        for (size_t i = 0; i < times.size(); ++i) {
            EXPECT_NEAR(times[i], c.reported[i], 1e-12) << c.type;
        }
    }
}

TEST(PlayerTaskTest, TheStreamThatOutlivesTheOtherBecomesTheMaster) {
    TestPlayer t;
    CPlayerPrivate& p = t.priv();
    // Audio ended first: the video position rules, and the display works in video priority.
    p.setEnded(false, true);
    p.setClocks(3.0, 2.0);
    EXPECT_EQ(p.effectiveSyncType(), SYNC_VIDEO);
    EXPECT_DOUBLE_EQ(p.masterClock(), 3.0);
    // Video priority with the video ended: the audio position rules.
    t.player->setAVSyncType(SYNC_VIDEO);
    p.setEnded(true, false);
    p.setClocks(2.0, 3.0);
    EXPECT_DOUBLE_EQ(p.masterClock(), 3.0);
    // Both running: each type's own clock.
    p.setEnded(false, false);
    EXPECT_DOUBLE_EQ(p.masterClock(), 2.0);
    t.player->setAVSyncType(SYNC_AUDIO_DROP);
    EXPECT_DOUBLE_EQ(p.masterClock(), 3.0);
    EXPECT_EQ(p.effectiveSyncType(), SYNC_AUDIO_DROP);
    t.player->setAVSyncType(SYNC_TICKER_ALT);
    EXPECT_EQ(p.effectiveSyncType(), SYNC_TICKER);
}

TEST(PlayerTaskTest, ASyncChangeReseeksAtTheNewMasterClockInClipTime) {
    StateLog log;  // outlives the player
    TestItem clip;
    TestPlayer t;
    t.player->setTimeCallback(&log, &StateLog::OnTime);
    SetContent(t, 10.0, 0.0, &clip, 5.0, 15.0);
    t.player->seek(nullptr, 0.0);
    ASSERT_TRUE(t.log.WaitFor("post 5000 5040", 1));
    Settle(t);
    t.priv().setClocks(7.0, 0.0);
    t.player->setAVSyncType(SYNC_VIDEO);
    // Clip time 2 is map time 7: the re-seek decodes and shows from there.
    ASSERT_TRUE(t.log.WaitFor("decode 7.000", 1));
    ASSERT_TRUE(t.log.WaitFor("post 7000 7040", 1));
    Settle(t);
    EXPECT_NEAR(t.priv().getVideoClock(), 7.0, 1e-9);
    // A report of that position is given in clip time.
    t.priv().onVideoTime(7.0, true);
    const std::vector<double> times = log.Times();
    ASSERT_FALSE(times.empty());
    EXPECT_NEAR(times.back(), 2.0, 1e-9);
    EXPECT_EQ(t.player->getAVSyncType(), SYNC_VIDEO);
}

TEST(PlayerTaskTest, TheEndSendsStoppedAndTrimsTheQueueToTheNextSeek) {
    StateLog log;  // outlives the player
    TestPlayer t;
    t.player->setStateCallback(&log, &StateLog::OnState);
    SetContent(t, 10.0, 0.0);
    HoldInSeek(t, 1.0);
    t.player->stateRecovery();
    t.player->pause();
    t.player->seek(nullptr, 3.0);
    t.player->pause();
    t.priv().setEnded(false, true);
    t.priv().onVideoFinished();
    EXPECT_EQ(log.States(), std::vector<int>({2}));
    EXPECT_EQ(t.priv().queuedTaskTypes(), Types({CPlayerPrivate::TASK_SEEK, CPlayerPrivate::TASK_PLAY}));

    // Tasks ahead of a seek go; the seek and what follows it stay, and nothing is queued.
    t.player->seek(nullptr, 4.0);
    EXPECT_EQ(t.priv().queuedTaskTypes(), Types({CPlayerPrivate::TASK_PLAY, CPlayerPrivate::TASK_SEEK}));
    t.player->stateRecovery();
    t.player->nextFrame();
    t.priv().pause(true);
    EXPECT_EQ(t.priv().queuedTaskTypes(), Types({CPlayerPrivate::TASK_SEEK, CPlayerPrivate::TASK_RECOVERY,
                                                 CPlayerPrivate::TASK_PLAY, CPlayerPrivate::TASK_STEP_NEXT}));
    Settle(t);
}

TEST(PlayerTaskTest, EndOfPlayWithNothingQueuedQueuesASilentPause) {
    StateLog log;  // outlives the player
    TestPlayer t;
    t.player->setStateCallback(&log, &StateLog::OnState);
    SetContent(t, 10.0, 0.0);
    HoldInSeek(t, 1.0);
    t.player->stateRecovery();
    t.player->pause();
    t.priv().pause(true);
    EXPECT_EQ(t.priv().queuedTaskTypes(), Types({CPlayerPrivate::TASK_PLAY}));
    Settle(t);
    // The pause that the end queued sends no state.
    EXPECT_TRUE(log.States().empty());
}

TEST(PlayerTaskTest, StateRecoveryReturnsToTheLastPlayState) {
    StateLog log;  // outlives the player
    TestPlayer t;
    t.player->setStateCallback(&log, &StateLog::OnState);
    SetContent(t, 10.0, 0.0);
    // Before any seek nothing runs.
    t.player->stateRecovery();
    Settle(t);
    EXPECT_TRUE(log.States().empty());

    t.player->seek(nullptr, 1.0);
    t.player->pause();
    t.player->stateRecovery();
    Settle(t);
    EXPECT_EQ(log.States(), std::vector<int>({1, 1}));
    EXPECT_TRUE(t.priv().isPaused());

    t.player->play();
    t.player->stateRecovery();
    Settle(t);
    EXPECT_EQ(log.States(), std::vector<int>({1, 1, 0, 0}));
    EXPECT_FALSE(t.priv().isPaused());
}

TEST(PlayerTaskTest, APreviousStepOnTheLastFrameStepsBackFromTheBoundaryAfterIt) {
    TestPlayer t;
    // The map goes on, but the video ends at 0.97, where the seek shows its frame.
    SetContent(t, 0.97, 0.0, nullptr, 0.0, 2.0);
    t.player->seek(nullptr, 0.97);
    ASSERT_TRUE(t.log.WaitFor("post 970 970", 1));
    Settle(t);
    // The display records the shown time just after its post.
    for (int i = 0; i < 1000 && std::fabs(t.priv().getVideoPlayer()->getShownTime() - 0.97) > 1e-9; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_NEAR(t.priv().getVideoPlayer()->getShownTime(), 0.97, 1e-9);
    t.player->prevFrame();
    ASSERT_TRUE(t.log.WaitFor("decode", 2));
    // The boundary after 0.97 is 1.00; one frame back is 0.96 (not 0.92).
    EXPECT_GE(t.log.IndexOf("decode 0.960"), 0);
}

TEST(PlayerTaskTest, DeletingAPlayingPlayerJoinsEverythingAndNoCallbackFollows) {
    auto t = std::make_unique<TestPlayer>();
    std::atomic<int> reports{0};
    struct Counter {
        static void OnTime(void* user, void*, double, double, double, double) {
            static_cast<std::atomic<int>*>(user)->fetch_add(1);
        }
    };
    t->player->setTimeCallback(&reports, &Counter::OnTime);
    t->player->setAVSyncType(SYNC_TICKER);
    SetContent(*t, 10.0, 0.0);
    t->player->seek(nullptr, 0.0);
    t->player->play();
    for (int i = 0; i < 500 && reports.load() < 3; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_GE(reports.load(), 3);
    t->player.reset();
    const int atDeletion = reports.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(reports.load(), atDeletion);
}
