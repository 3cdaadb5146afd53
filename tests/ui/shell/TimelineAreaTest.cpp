// The editor's timeline area over the real engine and timeline wrapper, with stand-ins for the
// timeline views: set-up values, fitting the scale, the track and marker menus, the pointer's
// hint, the visible region and the header alignment while scrolling, and the data-change handler.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "PlayHeadStandIns.h"
#include "model/GraphicItemStatus.h"
#include "model/MainTimeline.h"
#include "model/MediaFileBlock.h"

namespace {

using shelltest::EditorFixture;

class TimelineArea : public EditorFixture {
protected:
    // Makes the clip the only selected one, from `startMs` for `lengthMs`.
    void SelectClip(double startMs, double lengthMs) {
        clip.block->SetStart(startMs);
        clip.block->SetDuration(lengthMs);
        clip.block->SetStatusFlag(GIS_SELECTED);
        for (const auto& track : wrapper->tracks()) {
            static_cast<RecordingTrack*>(track.get())->refreshClips();
        }
    }
    std::vector<std::string> TrackMenuTitles() const {
        return {"New Overlay Track", "New Video Effect Track", "New Audio Track", "New Text Track", "-"};
    }
};

TEST_F(TimelineArea, SetUpGivesTheViewsTheRulerValuesTheMarkersAndTheNewTrackButton) {
    EXPECT_EQ(ruler.reserved, 33.0);
    EXPECT_EQ(ruler.rule, 16.0);
    EXPECT_EQ(ruler.units, QStringLiteral("frames"));
    EXPECT_EQ(ruler.origin, 0.0);
    EXPECT_EQ(ruler.delegate, area.get());
    EXPECT_EQ(pointer.delegate, area.get());
    EXPECT_EQ(pointer.origin, 0.0);
    EXPECT_EQ(pointer.frame, table.frame());
    EXPECT_EQ(host.scaleSlider, std::vector<double>{100.0}) << "the scale slider takes the ruler's scale";
    EXPECT_EQ(table.headerHeight, 49.0);
    EXPECT_TRUE(table.staticContents);
    EXPECT_EQ(header.table, &table);
    EXPECT_FALSE(area->timelineRulerViewNewTagAtPos(&ruler, 20.0)) << "clicking the ruler makes no marker";

    // A project load sets the table up again with the timeline's markers.
    wrapper->insertTagAtTime(500.0);
    wrapper->insertTagAtTime(1500.0);
    Drain();
    ASSERT_EQ(wrapper->tags().size(), 2u);
    area->setupTimelineTable();
    EXPECT_EQ(ruler.flags.size(), 2u);
    EXPECT_EQ(pointer.markers.size(), 2u);

    ASSERT_TRUE(header.newTrack);
    QWidget button;
    button.resize(20, 24);
    services.choose = EditorTimelineArea::kNewAudioTrack;
    const size_t tracksBefore = wrapper->tracks().size();
    header.newTrack(&button);
    ASSERT_EQ(services.menuPositions.size(), 1u);
    EXPECT_EQ(services.menuPositions[0], QPoint(0, 24)) << "below the button";
    EXPECT_EQ(services.menuWidgets[0], &button);
    Drain();
    ASSERT_EQ(wrapper->tracks().size(), tracksBefore + 1);
    const auto tracks = wrapper->tracks();
    EXPECT_EQ(std::count_if(tracks.begin(), tracks.end(),
                            [](const auto& track) { return track->type() == TRACK_KIND_AUDIO; }),
              2)
        << "a second audio track";
}

TEST_F(TimelineArea, ASelectionLongerThan100MillisecondsIsFittedElseTheWholeTimeline) {
    struct Case {
        double start, length;
        std::string fit;
    };
    const Case cases[] = {
        {300.0, 100.0, "fitDuration 2000"},
        {300.0, 101.0, "fitRange 300 101"},
        {12.9, 101.6, "fitRange 12 101"},  // whole milliseconds
    };
    for (const Case& c : cases) {
        SelectClip(c.start, c.length);
        ruler.log.clear();
        host.scaleSlider.clear();
        area->fitTimelineToView();
        EXPECT_EQ(ruler.log, std::vector<std::string>{c.fit}) << c.length;
        EXPECT_EQ(host.scaleSlider, std::vector<double>{ruler.scale});
    }
}

// Fit on a selection it has just fitted shows the whole project; after any other zoom, or on
// another selection, it fits the selection again.
TEST_F(TimelineArea, FitTwiceOnTheSameSelectionShowsTheWholeProject) {
    SelectClip(300.0, 400.0);
    ruler.log.clear();
    area->fitTimelineToView();
    area->fitTimelineToView();
    area->fitTimelineToView();
    area->updateRulerScaleAction(140.0, false);
    area->fitTimelineToView();
    SelectClip(800.0, 200.0);
    area->fitTimelineToView();
    EXPECT_EQ(ruler.log, (std::vector<std::string>{"fitRange 300 400", "fitDuration 2000", "fitRange 300 400",
                                                   "scale 140", "fitRange 300 400", "fitRange 800 200"}));
}

TEST_F(TimelineArea, TheScaleFollowsTheSliderAndTheZoomKeys) {
    ruler.log.clear();
    area->updateRulerScaleAction(140.0, true);
    area->updateRulerScaleAction(150.0, false);
    area->increaseOrDecreaseScaleValue(true);
    area->increaseOrDecreaseScaleValue(false);
    area->increaseOrDecreaseScaleValue(false);
    EXPECT_EQ(ruler.log, (std::vector<std::string>{"scale 140 more", "scale 150", "scale 152", "scale 150",
                                                   "scale 148"}));
    EXPECT_EQ(host.scaleSlider, (std::vector<double>{100.0, 152.0, 150.0, 148.0}));
    EXPECT_EQ(table.log, (std::vector<std::string>{"startScale", "startScale", "startScale"}));
}

TEST_F(TimelineArea, DeleteEmptyTrackIsDisabledWithoutAnEmptyTrack) {
    ASSERT_TRUE(wrapper->haveEmptyTrack()) << "the default tracks besides the main one are empty";
    services.choose = EditorTimelineArea::kDeleteEmptyTrack;
    area->rowManagerAction(nullptr);
    std::vector<std::string> expected = TrackMenuTitles();
    expected.push_back("Delete Empty Track");
    ASSERT_EQ(services.menus.size(), 1u);
    EXPECT_EQ(services.menus[0], expected);
    Drain();
    ASSERT_FALSE(wrapper->haveEmptyTrack()) << "the chosen item removed them";

    const size_t tracks = wrapper->tracks().size();
    area->rowManagerAction(nullptr);
    expected.back() = "Delete Empty Track (disabled)";
    ASSERT_EQ(services.menus.size(), 2u);
    EXPECT_EQ(services.menus[1], expected);
    Drain();
    EXPECT_EQ(wrapper->tracks().size(), tracks);

    // Every new-track item adds its kind of track.
    const std::pair<int, int> items[] = {{EditorTimelineArea::kNewOverlayTrack, TRACK_KIND_OVERLAY},
                                         {EditorTimelineArea::kNewVideoEffectTrack, TRACK_KIND_VIDEO_EFFECT},
                                         {EditorTimelineArea::kNewTextTrack, TRACK_KIND_SUBTITLE}};
    for (const auto& [item, kind] : items) {
        area->rowManagerMenuItemAction(item);
        Drain();
        int count = 0;
        for (const auto& track : wrapper->tracks()) {
            count += track->type() == kind ? 1 : 0;
        }
        EXPECT_EQ(count, 1) << item;
    }
}

TEST_F(TimelineArea, MarkerMenuPlaysGoesToAndDeletesMarkers) {
    wrapper->insertTagAtTime(500.0);
    wrapper->insertTagAtTime(1800.0);
    Drain();
    ASSERT_EQ(wrapper->tags().size(), 2u);
    TimelineBookmarkMirror* early = wrapper->tags()[0].get();
    TimelineBookmarkMirror* late = wrapper->tags()[1].get();
    ASSERT_EQ(late->time(), 1800.0);
    ASSERT_TRUE(clip.timeline->TrimeEnd(clip.block, -1000.0));
    ASSERT_EQ(wrapper->duration(), 1000.0);

    // Beyond the end "Play from Marker" only moves the play-head there.
    services.choose = EditorTimelineArea::kPlayFromMarker;
    area->timelineRulerViewRightClickTag(&ruler, late);
    ASSERT_EQ(services.menus.size(), 1u);
    EXPECT_EQ(services.menus[0], (std::vector<std::string>{"Play from Marker", "Go to Marker", "-",
                                                           "Delete Marker", "Delete Markers in Timeline"}));
    EXPECT_TRUE(host.played.empty());
    EXPECT_EQ(host.cursor, 180.0);
    EXPECT_EQ(PlayHeadTime(), 1800.0);
    EXPECT_EQ(host.timeLabel.text(), QStringLiteral("00:00:01.20"));

    // Within the timeline it plays from the marker.
    area->timelineRulerViewRightClickTag(&ruler, early);
    EXPECT_EQ(host.played, (std::vector<std::pair<double, bool>>{{500.0, true}}));
    EXPECT_EQ(host.startPos, 500.0);
    EXPECT_EQ(host.cursor, 180.0);

    services.choose = EditorTimelineArea::kGoToMarker;
    area->timelineRulerViewRightClickTag(&ruler, early);
    EXPECT_EQ(host.cursor, 50.0);
    EXPECT_EQ(host.played.size(), 1u);

    // Moving a marker on the ruler moves it in the timeline.
    area->timelineRulerViewMoveTag(&ruler, early, 70.0);
    EXPECT_EQ(early->c_tag()->GetStartTime(), 700.0);

    services.choose = EditorTimelineArea::kDeleteMarker;
    area->timelineRulerViewRightClickTag(&ruler, early);
    Drain();
    ASSERT_EQ(wrapper->tags().size(), 1u);
    wrapper->insertTagAtTime(300.0);
    Drain();
    ASSERT_EQ(wrapper->tags().size(), 2u);
    services.choose = EditorTimelineArea::kDeleteAllMarkers;
    area->timelineRulerViewRightClickTag(&ruler, wrapper->tags()[0].get());
    Drain();
    EXPECT_TRUE(wrapper->tags().empty());
    wrapper->undo();
    Drain();
    EXPECT_EQ(wrapper->tags().size(), 2u) << "one undoable step";

    // A dismissed menu does nothing.
    services.choose = 0;
    area->timelineRulerViewRightClickTag(&ruler, wrapper->tags()[0].get());
    Drain();
    EXPECT_EQ(wrapper->tags().size(), 2u);
}

TEST_F(TimelineArea, ThePointerShowsItsHintOnlyForAnEmptyTimeline) {
    EXPECT_FALSE(area->shouldDrawTimelineTipsPointerView(&pointer));
    EXPECT_EQ(area->timelinePointerViewPositionForTime(&pointer, 1230.0), 123.0);
    EXPECT_FALSE(area->timelineProjectOpened(&pointer)) << "no project without an application wrapper";
    // Shorter than any edit allows: the clip's length is set on the model itself.
    clip.block->SetDuration(1.0);
    clip.timeline->GetMainVideoTrack()->UpdateLength(clip.block);
    ASSERT_EQ(wrapper->duration(), 1.0);
    EXPECT_FALSE(area->shouldDrawTimelineTipsPointerView(&pointer)) << "1 ms";

    clip.block->SetStatusFlag(GIS_SELECTED);
    wrapper->deleteClips();
    Drain();
    ASSERT_EQ(wrapper->duration(), 0.0);
    EXPECT_TRUE(area->shouldDrawTimelineTipsPointerView(&pointer));
}

TEST_F(TimelineArea, ScrollingKeepsTheHeadersInStepAndGivesTheBridgeTheVisibleRegionAtTheEnd) {
    table.visible = QRectF(100, 40, 500, 200);
    scroll->inset = 6.0;
    area->scrollViewWillStartNotification();
    area->scrollViewDidLiveScrollNotification();
    const TLWRange before = wrapper->visibleRegion();
    area->scrollViewDidEndNotification();
    EXPECT_EQ(table.log, (std::vector<std::string>{"willChange", "didLiveChange", "didEndChange"}));
    EXPECT_NE(before, (TLWRange{1000.0, 6000.0}));
    EXPECT_EQ(area->timelineVisibleRegion(), (TLWRange{1000.0, 6000.0})) << "1.2 times the visible width";
    EXPECT_EQ(wrapper->visibleRegion(), (TLWRange{1000.0, 6000.0}));

    area->clipViewFrameDidChangeNotification();
    EXPECT_EQ(header.offset, 46.0) << "the rows' offset and the top inset";
    table.visible.moveTop(75.0);
    area->updateTimelineTrackIconPos();
    EXPECT_EQ(header.offset, 81.0);
}

// While the scroll bar's handle is held the clips coming into view need the region too: it is
// given on a timer, once for any number of moves; letting go gives it at once and the timer then
// gives nothing more.
TEST_F(TimelineArea, WhileTheHandleIsHeldTheRegionIsGivenOnATimerOnceAtATime) {
    table.visible = QRectF(100, 40, 500, 200);
    area->scrollViewWillStartNotification();
    area->scrollViewDidLiveScrollNotification();
    area->scrollViewDidLiveScrollNotification();
    EXPECT_EQ(services.pending(), std::vector<int>{EditorTimelineArea::kLiveRegionMs}) << "one timer for both moves";
    EXPECT_NE(wrapper->visibleRegion(), (TLWRange{1000.0, 6000.0})) << "not at each move";
    RunTasks(EditorTimelineArea::kLiveRegionMs);
    EXPECT_EQ(wrapper->visibleRegion(), (TLWRange{1000.0, 6000.0})) << "given while the handle is held";

    table.visible.moveLeft(300.0);
    area->scrollViewDidLiveScrollNotification();
    area->scrollViewDidEndNotification();
    const TLWRange atEnd = wrapper->visibleRegion();
    EXPECT_NE(atEnd, (TLWRange{1000.0, 6000.0})) << "the end gives the region where the handle was let go";
    table.visible.moveLeft(800.0);
    RunTasks(EditorTimelineArea::kLiveRegionMs);
    EXPECT_EQ(wrapper->visibleRegion(), atEnd) << "the timer after the end gives nothing";
}

TEST_F(TimelineArea, DataChangesPauseRevealTheAddedClipAndResetThePlayerOnTheNextPass) {
    host.state = 1;
    table.visible = QRectF(300, 40, 500, 200);
    wrapper->setRecentAddData(nullptr);
    for (const auto& track : wrapper->tracks()) {
        static_cast<RecordingTrack*>(track.get())->refreshClips();
    }
    auto* main = static_cast<RecordingTrack*>(wrapper->tracks()[0].get());
    ASSERT_EQ(main->contents().size(), 1u);
    wrapper->setRecentAddData(main->clip(0));  // starts at 0: left of the visible rectangle

    QVariantMap reveal;
    reveal.insert(QString::fromLatin1(TimelineWrapper::kReasonCodeKey), 3u);
    area->onTimelineDataDidChanged(reveal);
    EXPECT_EQ(host.state, 2) << "paused";
    EXPECT_EQ(table.scrolledTo, std::vector<QPointF>{QPointF(0, 40)});
    EXPECT_EQ(wrapper->visibleRegion(), (TLWRange{0.0, 6000.0})) << "the region after the scroll";
    EXPECT_EQ(services.pending(), std::vector<int>{0});
    playHead->setMarkTime(1500.0);
    RunTasks(0);
    EXPECT_EQ(host.cursor, 150.0) << "a plain reset keeps the play-head";
    EXPECT_EQ(host.timeLabel.text(), QStringLiteral("00:00:01.13")) << "1500 ms: 37.5 frames";

    // Already visible: no scroll.
    area->onTimelineDataDidChanged(reveal);
    EXPECT_EQ(table.scrolledTo.size(), 1u);
    RunTasks(0);

    // Added clips: the reset with the add moves the play-head to the clip.
    QVariantMap added;
    added.insert(QString::fromLatin1(TimelineWrapper::kReasonCodeKey), 1u);
    area->onTimelineDataDidChanged(added);
    EXPECT_EQ(host.cursor, 150.0);
    RunTasks(0);
    EXPECT_EQ(host.cursor, 0.0);

    // One edit posts a change per clip, transition and row: one reset for all of them, with the add
    // when any of them added clips; the next pass's changes get a reset of their own.
    playHead->setMarkTime(1500.0);
    area->onTimelineDataDidChanged({});
    area->onTimelineDataDidChanged(added);
    area->onTimelineDataDidChanged(reveal);
    EXPECT_EQ(services.pending(), std::vector<int>{0});
    RunTasks(0);
    EXPECT_EQ(host.cursor, 0.0) << "the add among them moved the play-head";
    playHead->setMarkTime(1500.0);
    area->onTimelineDataDidChanged({});
    EXPECT_EQ(services.pending(), std::vector<int>{0});
    RunTasks(0);
    EXPECT_EQ(host.cursor, 150.0) << "a plain reset after it";

    // Once the area is gone a pending reset does nothing.
    area->onTimelineDataDidChanged({});
    playHead.reset();
    area.reset();
    host.area = nullptr;
    RunTasks(0);
}

// A play that starts before the pass which hands an edit to the player (Space straight after
// Delete) takes the edited timeline first; the scheduled hand-over then finds nothing to do and
// leaves the play alone.
TEST_F(TimelineArea, AnEditWaitingForItsHandOverReachesThePlayerBeforeAPlayAndOnlyOnce) {
    QVariantMap added;
    added.insert(QString::fromLatin1(TimelineWrapper::kReasonCodeKey), 1u);
    wrapper->setRecentAddData(nullptr);
    for (const auto& track : wrapper->tracks()) {
        static_cast<RecordingTrack*>(track.get())->refreshClips();
    }
    auto* main = static_cast<RecordingTrack*>(wrapper->tracks()[0].get());
    ASSERT_EQ(main->contents().size(), 1u);
    wrapper->setRecentAddData(main->clip(0));
    playHead->setMarkTime(1500.0);

    area->onTimelineDataDidChanged(added);
    ASSERT_EQ(services.pending(), std::vector<int>{0});
    EXPECT_EQ(host.cursor, 150.0) << "nothing handed over yet";
    area->handOverPendingChange();
    EXPECT_EQ(host.cursor, 0.0) << "handed over with the add, as the pass would have";
    // The play begins; the pass comes after it.
    host.state = 1;
    const int pauses = host.pauses;
    RunTasks(0);
    EXPECT_EQ(host.state, 1) << "still playing";
    EXPECT_EQ(host.pauses, pauses);
    playHead->setMarkTime(1500.0);
    area->handOverPendingChange();
    EXPECT_EQ(host.cursor, 150.0) << "nothing waits: nothing is handed over";
}

}  // namespace
