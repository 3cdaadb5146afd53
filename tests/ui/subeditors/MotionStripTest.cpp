// The motion editor's strip: the arithmetic of adding, dragging and stepping (tables), and over
// the real bridge the flags on the ruler, previous and next, flag drags, zoom, the modes and the
// transport of the preview.
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QStackedWidget>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <functional>

#include "MotionEditorFixture.h"
#include "controls/MainProgressSilder.h"
#include "subeditors/crop/CommandWrapper.h"
#include "subeditors/motion/KeyFrameTableCell.h"
#include "subeditors/motion/CropPicDocView.h"
#include "subeditors/motion/MotionStripRules.h"
#include "support/SpinEventLoop.h"
#include "timeline/MotionPointerView.h"
#include "timeline/TimelineMediaClips.h"
#include "controls/LStepperTimeField.h"

namespace motiontest {
namespace {

TEST(MotionStripRules, TheAddButtonNeverGoesPastTheEndAndSnapsToItWithinAFrame) {
    const TLWRange range{1000.0, 4000.0};  // file 1000..5000
    struct Case {
        double playhead;
        long fps;
        double expected;
    };
    const Case cases[] = {
        {0.0, 25, 1000.0},             // the first frame
        {2000.0, 25, 3000.0},          // inside
        {4000.0 - 20.0, 25, 5000.0},   // half a frame before the end
        {4000.0 - 40.0, 25, 4960.0},   // a whole frame before: stays
        {4000.0 - 39.9, 25, 5000.0},   // just under a frame
        {4500.0, 25, 5000.0},          // beyond the end
        {4000.0 - 30.0, 24, 5000.0},   // 24 fps: a frame is 41.7 ms
        {4000.0 - 30.0, 0, 5000.0},    // no rate: 25
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.playhead);
        EXPECT_DOUBLE_EQ(motionstrip::AddButtonFileTime(c.playhead, range, c.fps), c.expected);
    }
}

TEST(MotionStripRules, ADraggedFlagStaysWithinItsBounds) {
    struct Case {
        double wanted, min, max, expected;
    };
    for (const Case& c : {Case{500, 100, 900, 500}, Case{950, 100, 900, 900}, Case{50, 100, 900, 100},
                          Case{500, 600, 400, 600} /* crossed bounds: the lower wins */}) {
        EXPECT_DOUBLE_EQ(motionstrip::ClampFlagTime(c.wanted, c.min, c.max), c.expected) << c.wanted;
    }
}

TEST(MotionStripRules, PreviousAndNextStepToNeighboursOrStrictlyPastThePlayhead) {
    const std::vector<double> tags = {1000.0, 2000.0, 3000.0};
    struct Case {
        int selected;
        double playhead;
        bool next;
        int expected;
    };
    const Case cases[] = {
        {0, 0.0, false, -1},     // the first selected: to the clip's start
        {2, 0.0, true, -1},      // the last selected: to the clip's end
        {1, 0.0, true, 2},       {1, 9999.0, false, 0},  // a selection ignores the play-head
        {-1, 2000.0, true, 2},   // on a key frame: skipped
        {-1, 2000.0, false, 0},  {-1, 500.0, false, -1}, {-1, 3000.0, true, -1}, {-1, 2999.0, true, 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(motionstrip::NeighbourTag(tags, c.selected, c.playhead, c.next), c.expected)
            << c.selected << " " << c.playhead << " " << c.next;
    }
    EXPECT_EQ(motionstrip::NeighbourTag({}, -1, 0.0, true), -1);
}

// The editor hosts the timeline's thumbnail strip with its pointer overlay lying over it: the
// overlay draws the play-head and a line per key frame across the strip (the chosen one brighter).
TEST_F(MotionEditorTest, ThePointerOverlayLiesOverTheStripAndDrawsThePlayheadAndTheKeyFrames) {
    Open();
    CropPicDocView* strip = editor->documentView();
    MotionPointerView* overlay = editor->pointerView();
    ASSERT_NE(strip, nullptr);
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->parentWidget(), editor->scrollView()->viewport());
    EXPECT_EQ(overlay->geometry(), strip->geometry()) << "the overlay lies over the strip";
    // Key frames at 1 s and 3 s, the second chosen (the play-head goes with it).
    AddAt({1000.0, 3000.0});
    ASSERT_EQ(editor->cameraTags().size(), 2u);
    editor->selectCameraTag(editor->cameraTags()[1]);
    ASSERT_TRUE(editor->cameraTags()[1]->selected());
    ASSERT_FALSE(editor->cameraTags()[0]->selected());

    QWidget* viewport = editor->scrollView()->viewport();
    const QPoint origin = strip->mapTo(viewport, QPoint(0, 0));
    QImage shot = viewport->grab().toImage();
    // y 8 lies in the strip's title band (0x1E2536).
    auto at = [&](double x) { return shot.pixelColor(origin + QPoint(static_cast<int>(x), 8)); };
    auto near = [](const QColor& a, const QColor& b, int tolerance) {
        return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
               std::abs(a.blue() - b.blue()) <= tolerance;
    };
    auto anyAround = [&](double x, const std::function<bool(const QColor&)>& test) {
        return test(at(x - 1)) || test(at(x)) || test(at(x + 1));
    };
    const QColor band(0x1E, 0x25, 0x36);
    // 0x295ED9 at 0.25 over the band.
    const QColor otherLine(33, 51, 95);
    const double first = Ruler().posFromMsec(1000.0);
    const double second = Ruler().posFromMsec(3000.0);
    EXPECT_TRUE(near(at(first + 6), band, 4)) << "the title band beside the lines";
    EXPECT_TRUE(anyAround(first, [&](const QColor& c) { return near(c, otherLine, 8); })) << "the other key frame";
    // The chosen one in 0x00FF59 at 0.6, over the band or over the play-head's red line.
    EXPECT_TRUE(anyAround(second, [](const QColor& c) { return c.green() >= 140 && c.green() > c.red() + 40 && c.blue() < 100; }))
        << "the chosen key frame";

    // The play-head moved to 2 s: its red line there, the key frames' lines stay.
    MovePlayhead(2000.0);
    shot = viewport->grab().toImage();
    EXPECT_TRUE(anyAround(Ruler().posFromMsec(2000.0), [](const QColor& c) { return c.red() > 200 && c.green() < 60; }))
        << "the play-head";
    EXPECT_TRUE(anyAround(first, [&](const QColor& c) { return near(c, otherLine, 8); }));
    EXPECT_FALSE(anyAround(first + 20, [](const QColor& c) { return c.red() > 200 && c.green() < 60; }));
}

TEST_F(MotionEditorTest, NextSkipsTheKeyFrameUnderThePlayheadAndPreviousFromTheFirstGoesToTheStart) {
    Open();
    AddAt({1000.0, 2000.0, 3000.0});
    ASSERT_EQ(editor->cameraTags().size(), 3u);
    editor->selectCameraTag(nullptr);
    MovePlayhead(editor->cameraTags()[1]->time());
    editor->nextTagBtn()->click();
    ASSERT_NE(editor->curSelectedTag(), nullptr);
    EXPECT_EQ(editor->curSelectedTag(), editor->cameraTags()[2]) << "strictly after the play-head";
    EXPECT_NEAR(Ruler().msecFromPos(Ruler().markerLocation()), editor->cameraTags()[2]->time(), 1.0);
    EXPECT_NEAR(Mgr().cropChoosenNode(), editor->cameraTags()[2]->time() + editor->clipValidRange().location, 0.5);

    editor->nextTagBtn()->click();  // the last one: to the clip's end
    EXPECT_EQ(editor->curSelectedTag(), nullptr);
    EXPECT_NEAR(Ruler().msecFromPos(Ruler().markerLocation()), editor->clipValidRange().length, 1.0);
    EXPECT_DOUBLE_EQ(editor->playProgressSlider()->currValue(), 100.0);

    editor->selectCameraTag(editor->cameraTags()[0]);
    editor->prevTagBtn()->click();
    EXPECT_EQ(editor->curSelectedTag(), nullptr) << "the selection is cleared";
    EXPECT_LT(Mgr().cropChoosenNode(), -1.0) << "and the model chooses none";
    EXPECT_NEAR(Ruler().markerLocation(), Ruler().posFromMsec(0.0), 0.5);
    EXPECT_DOUBLE_EQ(editor->playProgressSlider()->currValue(), 0.0);
    EXPECT_TRUE(editor->addPointBtn()->isEnabled());
    EXPECT_FALSE(editor->removePointBtn()->isEnabled());
}

TEST_F(MotionEditorTest, AFlagDragStopsAtItsNeighboursBoundAndOneDragEventLeavesItInPlace) {
    Open();
    AddAt({1000.0, 2000.0});
    ASSERT_EQ(editor->cameraTags().size(), 2u);
    const auto first = editor->cameraTags()[0];
    const double maxTime = first->maxTime();
    ASSERT_LT(maxTime, 2000.0);
    ASSERT_GT(maxTime, 1000.0);
    const int steps = SubSteps();

    // A press and one drag event: the start only; the release records nothing.
    editor->timelineRulerViewSelectTag(&Ruler(), first.get());
    editor->timelineRulerViewStartMoveTag(&Ruler(), first.get());
    editor->timelineRulerViewEndMoveTag(&Ruler(), first.get());
    EXPECT_EQ(SubSteps(), steps);
    EXPECT_NEAR(NodeTimes()[0], 1000.0, 0.5);

    // Dragged far beyond the right neighbour: it stops at its bound.
    const auto tag = editor->cameraTags()[0];
    editor->timelineRulerViewStartMoveTag(&Ruler(), tag.get());
    for (double ms : {1500.0, 2500.0, 3500.0}) {
        editor->timelineRulerViewMoveTag(&Ruler(), tag.get(), Ruler().posFromMsec(ms));
        EXPECT_LE(tag->time(), maxTime);
    }
    EXPECT_DOUBLE_EQ(editor->dragTagToTime(), maxTime);
    editor->timelineRulerViewEndMoveTag(&Ruler(), tag.get());
    EXPECT_EQ(SubSteps(), steps + 1) << "the whole drag is one move";
    EXPECT_LT(NodeTimes()[0], 2000.0);
    EXPECT_NEAR(NodeTimes()[0], maxTime, 40.0);
    EXPECT_NEAR(NodeTimes()[1], 2000.0, 0.5);
}

// A dragged flag whose time the model snaps to the frame grid is refreshed from the model, so the
// remove that follows finds its key frame (29.97 fps: frames are not whole milliseconds).
TEST_F(MotionEditorTest, ADraggedFlagThenRemoveDeletesItsKeyFrameOnNtscRate) {
    Open("30000/1001", 4.0);
    AddAt({1001.0});
    ASSERT_EQ(editor->cameraTags().size(), 1u);
    const int adds = SubSteps();
    const auto tag = editor->cameraTags()[0];
    editor->timelineRulerViewSelectTag(&Ruler(), tag.get());
    editor->timelineRulerViewStartMoveTag(&Ruler(), tag.get());
    editor->timelineRulerViewMoveTag(&Ruler(), tag.get(), Ruler().posFromMsec(1517.3));
    editor->timelineRulerViewMoveTag(&Ruler(), tag.get(), Ruler().posFromMsec(1712.9));
    editor->timelineRulerViewEndMoveTag(&Ruler(), tag.get());
    ASSERT_EQ(NodeTimes().size(), 1u);
    EXPECT_DOUBLE_EQ(editor->cameraTags()[0]->time(), NodeTimes()[0]) << "the tag shows where the model put it";
    editor->selectCameraTag(editor->cameraTags()[0]);
    editor->removePointBtn()->click();
    EXPECT_TRUE(NodeTimes().empty()) << "the remove found its key frame";
    EXPECT_TRUE(editor->cameraTags().empty());
    EXPECT_EQ(SubSteps(), adds + 2) << "the move and the remove";
}

// The same for a time typed into the detail row: the row's move is refreshed into the tags.
TEST_F(MotionEditorTest, ATimeTypedInTheDetailRowThenRemoveDeletesItsKeyFrame) {
    Open("30000/1001", 4.0);
    AddAt({1001.0, 3003.0});
    ASSERT_EQ(editor->cameraTags().size(), 2);
    const int adds = SubSteps();
    editor->selectCameraTag(editor->cameraTags()[0]);
    ASSERT_TRUE(editor->bottomViewContainer()->isVisible());
    KeyFrameTableCell* detail = editor->listModeBar()->detailCell();
    ASSERT_NE(detail, nullptr);
    ASSERT_EQ(detail->objectValue(), editor->cameraTags()[0]);
    LStepperTimeField* time = detail->timeStepperField();
    time->setSecond(1);
    time->setFrameValue(17);
    detail->stepperTimerFieldValueDidChange(time);
    ASSERT_EQ(SubSteps(), adds + 1) << "the row moved its key frame";
    ASSERT_EQ(NodeTimes().size(), 2u);
    EXPECT_GT(NodeTimes()[0], 1400.0);
    EXPECT_DOUBLE_EQ(editor->cameraTags()[0]->time(), NodeTimes()[0]) << "the tag shows where the model put it";
    editor->selectCameraTag(editor->cameraTags()[0]);
    editor->removePointBtn()->click();
    ASSERT_EQ(NodeTimes().size(), 1u) << "the remove found its key frame";
    EXPECT_NEAR(NodeTimes()[0], 3003.0, 34.0);
    EXPECT_EQ(SubSteps(), adds + 2);
}

TEST_F(MotionEditorTest, RightClickOnTheRulerAddsWhereTheModelAllows) {
    Open();
    const double length = editor->clipValidRange().length;
    // The frame ruler's positions are whole frames: the last frame's start.
    const double x = Ruler().posFromMsec(length - Frame());
    sent.clear();
    EXPECT_TRUE(editor->timelineRulerViewNewTagAtPos(&Ruler(), x));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].event, static_cast<unsigned>(CommandWrapper::AddNode));
    EXPECT_DOUBLE_EQ(sent[0].arguments.value(QStringLiteral("time")).toDouble(),
                     Ruler().msecFromPos(x) + editor->clipValidRange().location)
        << "the right click's own time";
    ASSERT_EQ(NodeTimes().size(), 1u);
    EXPECT_LE(NodeTimes()[0], length);
    EXPECT_FALSE(editor->timelineRulerViewNewTagAtPos(&Ruler(), Ruler().posFromMsec(length + 10.0 * Frame())))
        << "outside the clip";
    EXPECT_EQ(NodeTimes().size(), 1u);
}

TEST_F(MotionEditorTest, ZoomButtonsStepTwoPercentWithinTheRulersLimitAndFitShowsTheClip) {
    Open();
    Ruler().setScalePercent(99.0, false);
    editor->zoomInButton()->click();
    EXPECT_DOUBLE_EQ(Ruler().scalePercent(), 100.0);
    EXPECT_EQ(editor->zoomSlider()->value(), 10000);
    editor->zoomOutButton()->click();
    EXPECT_NEAR(Ruler().scalePercent(), 98.0, 1e-6);
    EXPECT_GE(editor->documentView()->width(), static_cast<int>(Ruler().pixelsFromMsec(editor->clipValidRange().length)));
    editor->fitSizeButton()->click();
    EXPECT_LE(Ruler().pixelsFromMsec(editor->clipValidRange().length), editor->scrollView()->viewport()->width() + 1.0);
}

TEST_F(MotionEditorTest, TheListModeTurnsZoomOffAndTheStripModeAsksForThumbnailsAgain) {
    Open();
    AddAt({1000.0, 2000.0});
    const int requests = editor->thumbnailRequests();
    editor->timelineModeButton()->click();  // the mode shown: nothing changes
    EXPECT_EQ(editor->thumbnailRequests(), requests);
    EXPECT_TRUE(editor->timelineModeButton()->isChecked());
    editor->listModeButton()->click();
    EXPECT_EQ(editor->tabView()->currentIndex(), 1);
    EXPECT_EQ(editor->listModeBar()->numberOfRows(), 2) << "a row per key frame";
    EXPECT_FALSE(editor->bottomViewContainer()->isVisible()) << "no detail row in the list mode";
    // The rows follow the key frames while the list is shown.
    ASSERT_TRUE(editor->performSubChange({{QStringLiteral("time"), editor->clipValidRange().location + 3000.0}},
                                         CommandWrapper::AddNode));
    EXPECT_EQ(editor->listModeBar()->numberOfRows(), 3);
    editor->undoBtn()->click();
    EXPECT_EQ(editor->listModeBar()->numberOfRows(), 2);
    // A row's delete removes its key frame; the editor rebuilds tags and rows.
    KeyFrameTableCell* first = editor->listModeBar()->cellAt(0);
    ASSERT_NE(first, nullptr);
    first->deleteBtn()->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(NodeTimes().size(), 1u);
    EXPECT_EQ(editor->cameraTags().size(), 1);
    EXPECT_EQ(editor->listModeBar()->numberOfRows(), 1);
    EXPECT_EQ(Flags(), 1u);
    for (QWidget* w : std::initializer_list<QWidget*>{editor->fitSizeButton(), editor->zoomInButton(),
                                                      editor->zoomOutButton(), editor->zoomSlider()}) {
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    }
    editor->requestTrackThumbnail();
    EXPECT_EQ(editor->thumbnailRequests(), requests) << "no thumbnails in the list mode";
    editor->timelineModeButton()->click();
    EXPECT_EQ(editor->tabView()->currentIndex(), 0);
    EXPECT_EQ(editor->thumbnailRequests(), requests + 1);
    EXPECT_TRUE(editor->zoomSlider()->isEnabled());
}

// The preview's reports in file time move the slider and the play-head; the timeline's do not.
TEST_F(MotionEditorTest, TheTransportFollowsFileTimeReportsAndFrameStepsStayInsideTheClip) {
    Open();
    const TLWRange range = editor->clipValidRange();
    editor->setPlaying(true);
    editor->onTimeChanged3(editor->cropPlayer(), 3000.0, 4000.0);
    EXPECT_NEAR(editor->playProgressSlider()->currValue(), 0.0, 1e-9) << "the timeline report does nothing";
    editor->onFileTimeChanged3(editor->cropPlayer(), range.location + range.length / 2.0, 0.0);
    EXPECT_NEAR(editor->playProgressSlider()->currValue(), 50.0, 1e-6);
    EXPECT_NEAR(Ruler().msecFromPos(Ruler().markerLocation()), range.length / 2.0, 1.0);
    editor->setPlaying(false);
    editor->onFileTimeChanged3(editor->cropPlayer(), range.location, 0.0);
    EXPECT_NEAR(editor->playProgressSlider()->currValue(), 50.0, 1e-6) << "paused: ignored";

    // Frame steps: the buttons and the menu tags.
    MovePlayhead(1000.0);
    editor->forwarButton()->click();
    EXPECT_NEAR(Ruler().msecFromPos(Ruler().markerLocation()), 1040.0, 1.0);
    editor->onBackwardOrForwardButtonAction(nullptr, VAdvanceCropViewController::kStepBackwardTag);
    editor->onBackwardOrForwardButtonAction(nullptr, VAdvanceCropViewController::kStepBackwardTag);
    EXPECT_NEAR(Ruler().msecFromPos(Ruler().markerLocation()), 960.0, 1.0);
    editor->onBackwardOrForwardButtonAction(nullptr, 0);  // neither: stays
    EXPECT_NEAR(Ruler().msecFromPos(Ruler().markerLocation()), 960.0, 1.0);
    // Outside the clip: only a pause.
    MovePlayhead(0.0);
    editor->playbackButton()->click();
    ASSERT_TRUE(editor->isPlaying());
    editor->backwardButton()->click();
    EXPECT_FALSE(editor->isPlaying());
    EXPECT_NEAR(Ruler().markerLocation(), Ruler().posFromMsec(0.0), 0.5);

    // Stop: to the clip start, nothing chosen, slider and play-head at 0.
    AddAt({2000.0});
    ASSERT_NE(editor->curSelectedTag(), nullptr);
    editor->stopButton()->click();
    EXPECT_EQ(editor->curSelectedTag(), nullptr);
    EXPECT_LT(Mgr().cropChoosenNode(), -1.0);
    EXPECT_DOUBLE_EQ(editor->playProgressSlider()->currValue(), 0.0);
    EXPECT_NEAR(Ruler().markerLocation(), Ruler().posFromMsec(0.0), 0.5);
    EXPECT_FALSE(editor->isPlaying());
}

}  // namespace
}  // namespace motiontest
