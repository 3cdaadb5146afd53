// The timeline wrapper's mirror of a real engine timeline and its handling of the engine's events.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "TimelineRecorders.h"
#include "util/MainThread.h"
#include "util/NotificationCenter.h"
#include "bridge/TimelineWrapper.h"
#include "model/AudioTrack.h"
#include "model/MainTimeline.h"
#include "model/OverlayTrack.h"
#include "model/TMBookmark.h"
#include "support/LogCapture.h"

namespace {

class TimelineMirrorTest : public ::testing::Test {
protected:
    void SetUp() override {
        InstallMainThreadDispatcher();
        timeline.SetCompactTrackLayout(0);
        timeline.InitDefaultTracks();  // video, overlay, video effect, audio, subtitle
        wrapper = std::make_unique<TimelineWrapper>(&timeline, nullptr);
        wrapper->setAgent(&agent);
    }
    void TearDown() override {
        wrapper.reset();
        QCoreApplication::processEvents();
        RemoveMainThreadDispatcher();
    }

    // The mirror's engine tracks and indexes against the engine's children.
    void ExpectMirrorMatchesEngine() {
        const auto tracks = wrapper->tracks();
        ASSERT_EQ(static_cast<int>(tracks.size()), timeline.GetChildCount());
        for (size_t i = 0; i < tracks.size(); ++i) {
            EXPECT_EQ(static_cast<GraphicItem*>(tracks[i]->c_track()), timeline.GetChild(static_cast<int>(i)));
            EXPECT_EQ(tracks[i]->index(), static_cast<int>(i));
        }
    }

    OverlayTrack* AddOverlay(const std::string& title) {
        auto* overlay = new OverlayTrack();
        overlay->SetTitle(title);
        timeline.AddChild(overlay);
        return overlay;
    }

    RecordingMirrorFactory factory;
    MainTimeline timeline{nullptr};
    RecordingAgent agent;
    std::unique_ptr<TimelineWrapper> wrapper;
};

TEST_F(TimelineMirrorTest, TracksArriveAtTheirEnginePositionAndLeaveWhileMarkedRemoving) {
    ASSERT_EQ(wrapper->tracks().size(), 5u);
    const auto before = wrapper->tracks();
    NotificationLog changes(TimelineWrapper::kTimelineDataDidChanged);

    OverlayTrack* second = AddOverlay("second overlay");  // lands in the middle, after the first overlay
    ASSERT_EQ(timeline.IndexOfChild(second), 2);
    ExpectMirrorMatchesEngine();
    EXPECT_EQ(agent.log, std::vector<std::string>{"addTrack 4@2"});
    ASSERT_EQ(changes.entries.size(), 1u);
    EXPECT_EQ(changes.entries[0].first, wrapper->tracks()[2].get());
    EXPECT_EQ(changes.entries[0].second, -1);
    EXPECT_EQ(before.size(), 5u);  // the copy handed out earlier does not follow the mirror

    auto removed = wrapper->tracks()[2];
    delete timeline.RemoveChild(second);
    timeline.RenumberTracks();  // as the engine's track commands do
    ExpectMirrorMatchesEngine();
    EXPECT_EQ(agent.log.back(), "removeTrack 4 removing");  // the renumbering moved nobody
    EXPECT_FALSE(removed->removing());
    EXPECT_EQ(static_cast<RecordingTrack*>(removed.get())->clearWatcherCalls, 1);
    ASSERT_GE(changes.entries.size(), 2u);
    EXPECT_EQ(changes.entries[1].first, removed.get());

    wrapper->clearContents();
    EXPECT_TRUE(wrapper->locked());  // no tracks: locked
    wrapper->parseTimelineData();
    EXPECT_FALSE(wrapper->locked());
    wrapper->setAllTrackLock(true);
    EXPECT_TRUE(wrapper->locked());
}

TEST_F(TimelineMirrorTest, ReorderingSendsOneMovePerRepositionBetweenStartAndEnd) {
    OverlayTrack* a = AddOverlay("A");
    OverlayTrack* b = AddOverlay("B");
    OverlayTrack* c = AddOverlay("C");
    ASSERT_EQ(timeline.IndexOfChild(a), 2);
    agent.log.clear();
    NotificationLog changes(TimelineWrapper::kTimelineDataDidChanged);

    // The order already matches: nothing.
    wrapper->orderTrack();
    EXPECT_TRUE(agent.log.empty());

    // Reverse A B C in the engine, as a track drag does.
    for (TrackBase* track : {static_cast<TrackBase*>(a), static_cast<TrackBase*>(b), static_cast<TrackBase*>(c)}) {
        timeline.TakeTrackOut(track);
    }
    timeline.PutTrackAt(2, c);
    timeline.PutTrackAt(3, b);
    timeline.PutTrackAt(4, a);
    timeline.RenumberTracks();

    const std::vector<std::string> expected{"startOrder", "move A 2->4", "move B 2->3", "endOrder"};
    EXPECT_EQ(agent.log, expected);
    ExpectMirrorMatchesEngine();
    ASSERT_EQ(changes.entries.size(), 1u);
    EXPECT_EQ(changes.entries[0].first, nullptr);
}

TEST_F(TimelineMirrorTest, TimelineBookmarksMirrorAsTags) {
    ASSERT_TRUE(timeline.AddBookmark(&timeline, 1000.0));
    ASSERT_TRUE(timeline.AddBookmark(&timeline, 3000.0));
    ASSERT_EQ(wrapper->tags().size(), 2u);
    EXPECT_EQ(wrapper->tags()[1]->time(), 3000.0);
    EXPECT_TRUE(wrapper->belongToTag(wrapper->tags()[0]->c_tag()));

    ASSERT_TRUE(timeline.RemoveBookmark(&timeline, wrapper->tags()[0]->c_tag()));
    ASSERT_EQ(wrapper->tags().size(), 1u);
    EXPECT_EQ(wrapper->tags()[0]->time(), 3000.0);
    EXPECT_EQ(agent.log, (std::vector<std::string>{"addTag 1000", "addTag 3000", "removeTag 1000"}));

    // Undo puts it back through the same events; a rebuilt mirror holds both in engine order.
    timeline.Undo();
    EXPECT_EQ(wrapper->tags().size(), 2u);
    wrapper->parseTimelineData();
    ASSERT_EQ(wrapper->tags().size(), 2u);
    EXPECT_EQ(agent.Lines("addTag").size(), 3u);
}

TEST_F(TimelineMirrorTest, BatchBitsPostOnceAtTheirEnd) {
    struct Case {
        uint64_t bits;
        bool recentAsSender;
        int reason;  // 0: nothing posted
    };
    const Case cases[] = {
        {TimelineWrapper::kBatchRemoveBit, false, 2},
        {TimelineWrapper::kBatchInsertBit, true, 1},
        {TimelineWrapper::kBatchRemoveBit | 0x4, false, 0},
        {TimelineWrapper::kBatchInsertBit | 0x4, false, 0},
    };
    RecordingClip recent(nullptr, nullptr);
    wrapper->setRecentAddData(&recent);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bits);
        NotificationLog changes(TimelineWrapper::kTimelineDataDidChanged);
        NotificationLog selects(TimelineWrapper::kClipSelectStateDidChanged);
        timeline.SetStatusFlag(c.bits);
        EXPECT_EQ(wrapper->batchingClip(), c.reason != 0);
        EXPECT_TRUE(changes.entries.empty());
        timeline.ClearStatusFlag(c.bits);
        EXPECT_FALSE(wrapper->batchingClip());
        if (c.reason == 0) {
            EXPECT_TRUE(changes.entries.empty());
            continue;
        }
        ASSERT_EQ(changes.entries.size(), 1u);
        EXPECT_EQ(changes.entries[0].second, c.reason);
        EXPECT_EQ(changes.entries[0].first, c.recentAsSender ? &recent : nullptr);
        EXPECT_EQ(selects.entries.size(), c.recentAsSender ? 1u : 0u);
    }
}

TEST_F(TimelineMirrorTest, ButtonStatesReachTheCurrentObserver) {
    std::vector<std::pair<int, bool>> heard;
    wrapper->observeButtonState([&](int id, bool enabled) { heard.emplace_back(id, enabled); });
    for (const auto& [status, enabled] : std::vector<std::pair<uint64_t, bool>>{{0, true}, {3, true}, {1, false}}) {
        heard.clear();
        wrapper->buttonEventChanged(7, status);
        ASSERT_EQ(heard.size(), 1u) << status;
        EXPECT_EQ(heard[0], std::make_pair(7, enabled)) << status;
    }

    // From the engine on a worker: asynchronous, heard by the observer current at delivery.
    heard.clear();
    std::vector<std::pair<int, bool>> second;
    std::thread worker([this] {
        timeline.ClearButtonStatus(MainTimeline::BUTTON_COPY, BUTTON_DISABLED);
        timeline.SetButtonStatus(MainTimeline::BUTTON_COPY, BUTTON_DISABLED);
    });
    worker.join();
    EXPECT_TRUE(heard.empty());
    wrapper->observeButtonState([&](int id, bool enabled) { second.emplace_back(id, enabled); });
    const auto copyDisabled = std::make_pair(static_cast<int>(MainTimeline::BUTTON_COPY), false);
    ASSERT_TRUE(SpinUntil([&] { return !second.empty() && second.back() == copyDisabled; }));
    EXPECT_TRUE(heard.empty());

    // A destroyed wrapper hears nothing and leaves nothing behind in the engine.
    wrapper.reset();
    second.clear();
    timeline.ClearButtonStatus(MainTimeline::BUTTON_COPY, BUTTON_DISABLED);
    timeline.AddChild(new AudioTrack());
    QCoreApplication::processEvents();
    EXPECT_TRUE(second.empty());
}

TEST_F(TimelineMirrorTest, SetupAgainAfterClearingDeliversEachEventOnce) {
    wrapper->clearWatcher();
    AddOverlay("unseen");
    EXPECT_TRUE(agent.log.empty());
    wrapper->setupTimeline();
    wrapper->setupTimeline();  // a repeated setup does not double delivery either
    ExpectMirrorMatchesEngine();
    AddOverlay("seen");
    EXPECT_EQ(agent.Lines("addTrack").size(), 1u);

    // Length changes reach the agent unless a sub-editor is open; the length it left is reported
    // once it closes (a speed change in the speed editor lengthens the timeline), and a sub-editor
    // that changed nothing reports nothing.
    agent.log.clear();
    timeline.UpdateLength(4000.0);
    wrapper->setSubEditorOpened(true);
    timeline.UpdateLength(9000.0);
    EXPECT_EQ(agent.log, std::vector<std::string>{"duration 4000"});
    wrapper->setSubEditorOpened(false);
    EXPECT_EQ(agent.log, (std::vector<std::string>{"duration 4000", "duration 9000"}));
    wrapper->setSubEditorOpened(true);
    wrapper->setSubEditorOpened(false);
    EXPECT_EQ(agent.log.size(), 2u);
}

TEST_F(TimelineMirrorTest, AWorkerNeverWaitsForTheGuiThread) {
    // The GUI thread does not turn its event loop while the worker adds and removes tracks: the
    // worker must finish on its own, and the mirror follows once the loop runs.
    std::atomic<bool> finished{false};
    std::thread worker([&] {
        for (int i = 0; i < 5; ++i) {
            AddOverlay("worker " + std::to_string(i));
        }
        delete timeline.RemoveChild(timeline.GetChild(2));
        timeline.RenumberTracks();
        finished = true;
    });
    worker.join();
    EXPECT_TRUE(finished);
    EXPECT_EQ(wrapper->tracks().size(), 5u);  // nothing applied yet
    ASSERT_TRUE(SpinUntil([&] { return static_cast<int>(wrapper->tracks().size()) == timeline.GetChildCount(); }));
    QCoreApplication::processEvents();
    ExpectMirrorMatchesEngine();
    EXPECT_EQ(agent.Lines("addTrack").size(), 5u);
    EXPECT_EQ(agent.Lines("removeTrack").size(), 1u);
}

}  // namespace
