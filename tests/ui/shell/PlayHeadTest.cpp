// The editor's play-head over the real engine (a generated clip, the timeline wrapper, the main
// preview player on EGL), with stand-ins for the timeline views: the seek bar's drag, a timeline
// shortened below the play-head, Shift holding the marker, the editing frame of an added clip,
// frame steps and marker seeks.

#include <gtest/gtest.h>

#include <QTest>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "PlayHeadStandIns.h"
#include "model/MainTimeline.h"

namespace {

using shelltest::EditorFixture;
using shelltest::RecordingRuler;

class PlayHead : public EditorFixture {
protected:
    // The seek bar as the editor view wires it.
    void WireSlider() {
        host.slider.setContinuesAction(
            [this](double, bool more) { playHead->onSliderSeekAction(&host.slider, more); });
        host.slider.setGeometry(0, 0, 1011, 20);  // a track of 1000 points: x = 5 + ms / 2 for 2 s
        host.slider.show();
    }
    std::string TimeText() const { return host.timeLabel.text().toStdString(); }
};

TEST_F(PlayHead, ASliderDragUpdatesTheLabelsButMovesTheMarkerOnlyOnRelease) {
    WireSlider();
    playHead->lazySeekOperation(0.0);
    EXPECT_EQ(host.slider.maxValue(), 2000.0) << "the player's total time";
    EXPECT_EQ(host.durLabel.text(), QStringLiteral("00:00:02.00"));
    const double markerBefore = ruler.marker;

    QTest::mousePress(&host.slider, Qt::LeftButton, {}, QPoint(745, 10));
    EXPECT_EQ(TimeText(), "00:00:01.12") << "1480 ms at 25 fps";
    EXPECT_EQ(host.durationLabel.text(), QStringLiteral("Duration:00:00:02.00"));
    EXPECT_EQ(host.startPos, 1480.0);
    QTest::mouseMove(&host.slider, QPoint(845, 10));
    EXPECT_EQ(TimeText(), "00:00:01.17") << "1680 ms";
    ASSERT_FALSE(host.fullScreen.calls.empty());
    EXPECT_EQ(host.fullScreen.calls.back(), (std::array<double, 4>{2000, 0, 1680, 25}));
    EXPECT_EQ(ruler.marker, markerBefore) << "no marker move while dragging";
    EXPECT_EQ(PlayHeadTime(), 0.0);

    QTest::mouseMove(&host.slider, QPoint(545, 10));
    EXPECT_EQ(TimeText(), "00:00:01.02") << "1080 ms";
    EXPECT_EQ(ruler.marker, markerBefore);

    QTest::mouseRelease(&host.slider, Qt::LeftButton, {}, QPoint(545, 10));
    EXPECT_EQ(host.cursor, 108.0) << "the ruler's position of 1080 ms";
    EXPECT_EQ(ruler.marker, 108.0);
    EXPECT_EQ(pointer.location, 108.0);
    EXPECT_EQ(PlayHeadTime(), 1080.0) << "the timeline's play-head follows through the wrapper";
    ASSERT_NE(player->seekRecord(), nullptr);
    EXPECT_EQ(player->seekRecord()->time, 1080.0) << "the player's last seek";

    // With the ruler holding its marker, a release seeks but leaves the marker.
    ruler.still = true;
    QTest::mouseClick(&host.slider, Qt::LeftButton, {}, QPoint(205, 10));
    EXPECT_EQ(TimeText(), "00:00:00.10") << "400 ms";
    EXPECT_EQ(host.cursor, 108.0);
}

TEST_F(PlayHead, ASeekBetweenFramesGoesToTheFrameItsLabelNames) {
    // 25 f/s: frames every 40 ms. The label names the nearest frame; the seek goes to its start, so
    // that the picture is the frame the label names and never the one before.
    WireSlider();
    playHead->lazySeekOperation(0.0);
    const struct {
        int x;
        const char* label;
        double seek;
    } cases[] = {
        {750, "00:00:01.12", 1480.0},  // 1490 ms: a quarter into frame 37
        {757, "00:00:01.13", 1520.0},  // 1504 ms: past half way, the next frame's label
        {760, "00:00:01.13", 1520.0},  // 1510 ms
        {5, "00:00:00.00", 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        QTest::mouseClick(&host.slider, Qt::LeftButton, {}, QPoint(c.x, 10));
        EXPECT_EQ(TimeText(), c.label);
        EXPECT_EQ(host.startPos, c.seek);
        ASSERT_NE(player->seekRecord(), nullptr);
        EXPECT_EQ(player->seekRecord()->time, c.seek);
        EXPECT_EQ(PlayHeadTime(), c.seek);
    }
}

TEST_F(PlayHead, ATimelineShortenedBelowThePlayHeadPutsItAtTheNewEnd) {
    playHead->setMarkTime(1800.0);
    ASSERT_EQ(PlayHeadTime(), 1800.0);
    ASSERT_TRUE(clip.timeline->TrimeEnd(clip.block, -1000.0));
    ASSERT_EQ(wrapper->duration(), 1000.0);
    NotificationCenter::defaultCenter().post(QString::fromLatin1(TimelineWrapper::kTimelineDataDidChanged));
    Drain();
    EXPECT_EQ(host.cursor, 180.0) << "the reset runs on the next pass of the event loop";
    RunTasks(0);
    EXPECT_EQ(host.cursor, 100.0);
    EXPECT_EQ(PlayHeadTime(), 1000.0);
    EXPECT_EQ(TimeText(), "00:00:01.00");
    EXPECT_EQ(host.durLabel.text(), QStringLiteral("00:00:01.00")) << "the player has the shortened timeline";
    EXPECT_GE(host.cellEnds, 1);

    // A play-head inside the timeline stays; one beyond with the marker held: the player goes to
    // the end, the marker stays.
    playHead->setMarkTime(600.0);
    playHead->datasourceChangeReset();
    EXPECT_EQ(host.cursor, 60.0);
    EXPECT_EQ(TimeText(), "00:00:00.15");
    ruler.still = true;
    ASSERT_TRUE(clip.timeline->TrimeEnd(clip.block, -600.0));
    playHead->resetTimeline();
    EXPECT_EQ(host.cursor, 60.0);
    EXPECT_EQ(TimeText(), "00:00:00.10") << "400 ms, the new end";

    // A playing editor is paused by the reset.
    host.state = 1;
    playHead->datasourceChangeReset();
    EXPECT_EQ(host.state, 2);
}

TEST_F(PlayHead, ShiftHoldsTheMarkerAndItsReleaseMovesItOnlyAfterAMoveOfMoreThanOneMillisecond) {
    struct Case {
        double start;
        double reached;
        bool moves;
    };
    const Case cases[] = {
        {1000.0, 1001.0, false},                       // 1 ms
        {1000.0, 1001.5, true},                        // more than 1 ms
        {1000.0, 999.0, false},                        // 1 ms back
        {1000.0, 700.0, true},   {0.0, 700.0, false},  // a saved time of 0 never moves the marker
    };
    for (const Case& c : cases) {
        playHead->setMarkTime(c.start);
        host.slider.setCurrValue(c.start);
        playHead->flagsChanged(Qt::ShiftModifier);
        EXPECT_TRUE(ruler.still);
        EXPECT_EQ(EditorPlayHead::shiftStartTime(), c.start);
        host.slider.setCurrValue(c.reached);  // playback went on
        playHead->flagsChanged(Qt::NoModifier);
        EXPECT_FALSE(ruler.still);
        EXPECT_EQ(host.cursor, (c.moves ? c.reached : c.start) / RecordingRuler::kMsPerPoint) << c.reached;
        RunTasks(EditorPlayHead::kShiftCheckDelayMs);  // cancelled: changes nothing
        EXPECT_FALSE(ruler.still);
    }

    // The 0.5 s check reads the keyboard: while Shift stays down it saves the time again and
    // repeats; a release that sent no key event is found there.
    playHead->setMarkTime(500.0);
    host.slider.setCurrValue(500.0);
    services.modifiers = Qt::ShiftModifier;
    playHead->flagsChanged(Qt::ShiftModifier);
    host.slider.setCurrValue(800.0);
    EXPECT_EQ(services.runNext(), EditorPlayHead::kShiftCheckDelayMs);
    EXPECT_EQ(EditorPlayHead::shiftStartTime(), 800.0);
    EXPECT_EQ(services.pending(), std::vector<int>{EditorPlayHead::kShiftCheckDelayMs});
    host.slider.setCurrValue(1200.0);
    services.modifiers = Qt::NoModifier;
    EXPECT_EQ(services.runNext(), EditorPlayHead::kShiftCheckDelayMs);
    EXPECT_FALSE(ruler.still);
    EXPECT_EQ(host.cursor, 120.0);
    EXPECT_TRUE(services.pending().empty());

    // With another player than the timeline's the saved time is -1: no move.
    player->setTimelineClip(clip.timeline.get(), clip.block);
    ASSERT_FALSE(player->isTimelinePlayer());
    playHead->flagsChanged(Qt::ShiftModifier);
    EXPECT_EQ(EditorPlayHead::shiftStartTime(), -1.0);
    host.slider.setCurrValue(1500.0);
    playHead->flagsChanged(Qt::NoModifier);
    EXPECT_EQ(host.cursor, 120.0);
}

TEST_F(PlayHead, AnAddedTitleClipGetsTheEditingFrameAQuarterSecondLaterAnAudioClipDoesNot) {
    struct Case {
        int trackKind;
        bool editingFrame;
    };
    const Case cases[] = {{TRACK_KIND_SUBTITLE, true}, {TRACK_KIND_OVERLAY, true}, {TRACK_KIND_AUDIO, false}};
    for (const Case& c : cases) {
        player->disableEditor();
        ASSERT_FALSE(player->isEditorVisible());
        // The clip as the timeline views report an added one (the engine block is the real clip).
        TrackMirrorInfo info;
        info.kind = c.trackKind;
        RecordingTrack track(info);
        RecordingClip added(clip.block, &track);
        wrapper->setRecentAddData(&added);
        playHead->setMarkTime(1500.0);

        QVariantMap reason;
        reason.insert(QString::fromLatin1(TimelineWrapper::kReasonCodeKey), 1u);
        NotificationCenter::defaultCenter().post(
            QString::fromLatin1(TimelineWrapper::kTimelineDataDidChanged), &added, reason);
        EXPECT_EQ(services.pending(), std::vector<int>{0});
        RunTasks(0);
        EXPECT_EQ(host.cursor, 0.0) << "the play-head goes to the added clip's start";
        EXPECT_EQ(PlayHeadTime(), 0.0);
        EXPECT_EQ(TimeText(), "00:00:00.00");
        if (c.editingFrame) {
            EXPECT_EQ(services.pending(), std::vector<int>{EditorPlayHead::kEditingFrameDelayMs});
            EXPECT_FALSE(player->isEditorVisible()) << "not before the quarter second";
            RunTasks(EditorPlayHead::kEditingFrameDelayMs);
        } else {
            EXPECT_TRUE(services.pending().empty());
        }
        EXPECT_EQ(player->isEditorVisible(), c.editingFrame) << c.trackKind;
        wrapper->setRecentAddData(nullptr);
    }

    // With the marker held the play-head stays; a clip that went before the delay gets nothing.
    ruler.still = true;
    playHead->setMarkTime(1500.0);
    player->disableEditor();
    {
        TrackMirrorInfo info;
        info.kind = TRACK_KIND_SUBTITLE;
        RecordingTrack track(info);
        auto added = std::make_unique<RecordingClip>(clip.block, &track);
        wrapper->setRecentAddData(added.get());
        playHead->datasourceChangeResetWithAdd();
        EXPECT_EQ(host.cursor, 150.0);
        added.reset();
        RunTasks(EditorPlayHead::kEditingFrameDelayMs);
        EXPECT_FALSE(player->isEditorVisible());
    }
}

TEST_F(PlayHead, FrameStepsPauseFirstAndMarkerSeeksBringTheTimelineBack) {
    host.state = 1;
    playHead->onNextFrameOperation();
    EXPECT_EQ(host.state, 2);
    EXPECT_EQ(host.loseFirstResponse, 1);
    // With the timeline in the preview a press moves the play-head one frame (25 fps) at once, and
    // the player is sent there: nothing waits for its report.
    EXPECT_EQ(PlayHeadTime(), 40.0);
    ASSERT_NE(player->seekRecord(), nullptr);
    EXPECT_EQ(player->seekRecord()->time, 40.0);
    EXPECT_EQ(TimeText(), "00:00:00.01");
    EXPECT_NE(host.slider.tag(), EditorPlayHead::kFrameStepSliderTag) << "no report is waited for";

    // Presses faster than any picture: each one counts, and the ends hold.
    const struct {
        int presses;
        double playHead;
    } runs[] = {{30, 31 * 40.0}, {-11, 20 * 40.0}, {-25, 0.0}, {60, 2000.0}, {-1, 1960.0}};
    for (const auto& run : runs) {
        for (int i = 0; i < std::abs(run.presses); ++i) {
            if (run.presses > 0) {
                playHead->onNextFrameOperation();
            } else {
                playHead->onPrevFrameOperation();
            }
        }
        EXPECT_EQ(PlayHeadTime(), run.playHead) << run.presses << " presses";
        EXPECT_EQ(player->seekRecord()->time, run.playHead);
    }
    // Shift holds the marker: the steps still count and the marker catches up at the next step
    // without it.
    ruler.still = true;
    playHead->onPrevFrameOperation();
    playHead->onPrevFrameOperation();
    EXPECT_EQ(PlayHeadTime(), 1960.0);
    EXPECT_EQ(player->seekRecord()->time, 1880.0);
    ruler.still = false;
    playHead->onPrevFrameOperation();
    EXPECT_EQ(PlayHeadTime(), 1840.0);
    // A play-head moved elsewhere is stepped from where it stands.
    playHead->setMarkTime(1000.0);
    playHead->onNextFrameOperation();
    EXPECT_EQ(PlayHeadTime(), 1040.0);

    // A clip alone in the preview is stepped by its player; its next report shows the place.
    player->setTimelineClip(clip.timeline.get(), clip.block);
    ASSERT_FALSE(player->isTimelinePlayer());
    host.slider.setTag(0);
    playHead->onPrevFrameOperation();
    EXPECT_EQ(host.slider.tag(), EditorPlayHead::kFrameStepSliderTag);
    EXPECT_EQ(PlayHeadTime(), 1040.0);

    // A marker seek gives the preview the whole timeline again.
    const int pausesBefore = host.pauses;
    playHead->markerSeek(700.0, false);
    EXPECT_TRUE(player->isTimelinePlayer());
    EXPECT_EQ(host.pauses, pausesBefore + 1);
    EXPECT_EQ(TimeText(), "00:00:00.18") << "700 ms: 17.5 frames";
    EXPECT_EQ(host.slider.currValue(), 700.0);

    // While playing the display is left to the player's reports.
    host.state = 1;
    playHead->markerSeek(300.0, true);
    EXPECT_EQ(player->seekRecord()->time, 300.0);
    EXPECT_EQ(TimeText(), "00:00:00.18");

    // A forced refresh seeks the player to the seek bar's time.
    host.state = 2;
    host.slider.setCurrValue(1200.0);
    player->setTimelineClip(clip.timeline.get(), clip.block);
    const int cellEnds = host.cellEnds;
    playHead->forceRefreshTimeLine();
    EXPECT_TRUE(player->isTimelinePlayer());
    EXPECT_EQ(player->seekRecord()->time, 1200.0);
    EXPECT_EQ(host.cellEnds, cellEnds + 1);
}

}  // namespace
