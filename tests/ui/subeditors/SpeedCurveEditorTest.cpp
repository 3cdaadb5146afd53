// The speed-curve editor in the sub-editor window over a real 4 s clip: its own speed player on EGL,
// the clip's curve on the canvas, a drag of the middle key point to the 2x line, Done as one step of
// the main editor (the clip lasts less and Undo gives 4000 ms back), closing without saving.
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QPushButton>
#include <QSlider>
#include <QSplitter>
#include <QTest>

#include <cmath>

#include "CropSubEditFixture.h"
#include "bridge/SpeedPropertyMgrWrapper.h"
#include "controls/MainProgressSilder.h"
#include "model/BlockBase.h"
#include "subeditors/VESubWindowController.h"
#include "subeditors/speed/SpeedCurveViewController.h"
#include "support/SpinEventLoop.h"

namespace {

// Drives the speed-curve editor through its real widgets and callbacks and checks the effect on
// the clip, the ruler, the slider and two undo stacks. SetUp opens the sub-editor window on the
// clip of the base fixture and waits until the editor has its property manager; the tests then
// work on that window, and TearDown closes it without saving if it is still visible. Clip length
// is read from the model, not from the editor, so a passing check means that the curve has reached
// the clip. The main timeline's stack and the editor's own stack are separate, and tests that look
// at the main one clear it first.
class SpeedCurveEditorTest : public CropSubEditTest {
protected:
    void SetUp() override {
        CropSubEditTest::SetUp();
        // A skip or a fatal assertion inside the base SetUp returns only from that function, so it
        // has to be tested here before the wrapper and the clip are used.
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        video.reset();
        window = VESubWindowController::createSubEditorWith(wrapper.get(), clip, 4);
        window->setClosingRunMs(20);
        // The controller comes back through a more general type. The cast gives null if number 4
        // opened some other editor, and the assertion then ends SetUp.
        editor = dynamic_cast<SpeedCurveViewController*>(window->getViewController());
        ASSERT_NE(editor, nullptr);
        window->windowDidLoad();
        window->show();
        // The property manager is not expected to exist as soon as the window is shown, so the
        // event loop runs for up to 5 s until it does.
        ASSERT_TRUE(SpinUntil([&] { return editor->propertyMgr() != nullptr; }, 5000));
    }
    void TearDown() override {
        // GoogleTest runs TearDown even after a failed or skipped SetUp, so the window can be null
        // here. A test that closed the window itself leaves it hidden, and it is not closed twice.
        if (window != nullptr && window->isVisible()) {
            window->setQuitType(1);
            window->close();
        }
        // The window was created from the base fixture's wrapper and clip, so it goes before they
        // do.
        window.reset();
        CropSubEditTest::TearDown();
    }
    double ClipDuration() const {
        // Start and end are read from the timeline block on each call, in milliseconds. A clip of
        // another type gives -1, which fails the checks against 4000.
        auto* block = dynamic_cast<BlockBase*>(clip->c_pointer());
        return block != nullptr ? block->GetEnd() - block->GetStart() : -1;
    }
    // Asks the main timeline's stack, not the stack behind the editor's own undo button.
    bool MainCanUndo() { return timeline->GetCommandManager().CanUndo(); }
    // Drags the middle key point of the flat curve up by `up` points in steps.
    void DragMiddleUp(int up) {
        CurveCanvasView* canvas = editor->curveCanvasView();
        // An assertion in this helper returns only from the helper; the calling test goes on. Five
        // key points make index 2 the middle one.
        const auto& tags = canvas->curveKeyPoints();
        ASSERT_EQ(tags.size(), 5u);
        int n = 0;
        SpeedCurvePoint** keys = GetCurveKeyPoints(canvas->curve(), &n);
        // The point is copied by value because the drag below changes the curve. Only the array of
        // pointers is freed here, not the points it refers to.
        const SpeedCurvePoint middle = *keys[2];
        std::free(keys);
        // The press position is worked out from the point's present time and value, so a second
        // call starts where the first drag left the point.
        const QPoint from = canvas->widgetPointOf(canvas->toUIPoint({middle.time, middle.value}));
        QTest::mousePress(canvas, Qt::LeftButton, {}, from);
        // Widget y grows downwards, hence the subtraction. For 56 the moves are 10, 20, 30, 40, 50
        // and then the exact 56; the strict comparison keeps a multiple of ten from being sent
        // twice.
        for (int dy = 10; dy < up; dy += 10) {
            QTest::mouseMove(canvas, from - QPoint(0, dy));
        }
        QTest::mouseMove(canvas, from - QPoint(0, up));
        QTest::mouseRelease(canvas, Qt::LeftButton, {}, from - QPoint(0, up));
    }

    // Owns the window; the editor pointer below is only borrowed and must not be used once the
    // window is reset.
    std::unique_ptr<VESubWindowController> window;
    SpeedCurveViewController* editor = nullptr;
};

TEST_F(SpeedCurveEditorTest, ADragToThe2xLineRetimesTheClipAndDoneIsOneMainStep) {
    EXPECT_NEAR(ClipDuration(), 4000, 45);
    EXPECT_NEAR(editor->clipValidRange().length, 4000, 45);
    EXPECT_TRUE(editor->canAddPoint());
    EXPECT_TRUE(editor->addPointBtn()->isEnabled());
    EXPECT_FALSE(editor->removePointBtn()->isEnabled());
    EXPECT_FALSE(editor->undoBtn()->isEnabled());
    EXPECT_TRUE(editor->autoSnapButton()->isChecked()) << "snapping is on at every opening";
    EXPECT_DOUBLE_EQ(editor->verRulerView()->rulerDrawer().factor(), 60) << "a flat curve fits at 60";
    // With the main stack emptied here, whatever can be undone after Done was put there by this
    // test.
    timeline->GetCommandManager().Clear();

    // Near the 2x grid line (60 points above 1x): snapped onto it.
    DragMiddleUp(56);
    int n = 0;
    SpeedCurvePoint** keys = GetCurveKeyPoints(editor->curveCanvasView()->curve(), &n);
    ASSERT_EQ(n, 5);
    // One unit of value is 60 points at this factor, so 56 points alone would give about 0.933.
    // Only snapping brings the value within 0.001 of 1.0, which is 2x.
    EXPECT_NEAR(keys[2]->value, 1.0, 1e-3);
    std::free(keys);
    EXPECT_FALSE(editor->isPlaying()) << "a curve change leaves the preview paused";
    EXPECT_TRUE(editor->undoBtn()->isEnabled());
    EXPECT_TRUE(editor->removePointBtn()->isEnabled()) << "the inner point is selected";
    EXPECT_TRUE(editor->haveSubChanges());
    // The clip would last 4000 ms at 1x and 2000 ms if all of it ran at 2x. Raising only the
    // middle point must land between the two.
    const double retimed = ClipDuration();
    EXPECT_LT(retimed, 3900) << "the clip plays faster in the middle";
    EXPECT_GT(retimed, 2000);

    // Lock: Add and Remove off; the curve ignores the mouse.
    editor->lockButton()->click();
    EXPECT_FALSE(editor->addPointBtn()->isEnabled());
    EXPECT_FALSE(editor->removePointBtn()->isEnabled());
    // The helper presses exactly on the raised point, so the lock alone keeps this drag from
    // taking it a further 60 points up.
    DragMiddleUp(60);
    EXPECT_NEAR(ClipDuration(), retimed, 1);
    editor->lockButton()->click();
    EXPECT_TRUE(editor->addPointBtn()->isEnabled());

    editor->doneButton()->click();
    ASSERT_TRUE(SpinUntil([&] { return !window->isVisible(); }, 3000));
    // Done leaves 2 here, while the tests that close without saving set 1 themselves.
    EXPECT_EQ(window->quitType(), 2);
    EXPECT_NEAR(ClipDuration(), retimed, 1);
    ASSERT_TRUE(MainCanUndo()) << "one main step";
    timeline->GetCommandManager().Undo();
    // A single undo must empty the stack; it would not if the drag had also been recorded there as
    // a step of its own.
    EXPECT_FALSE(MainCanUndo());
    EXPECT_NEAR(ClipDuration(), 4000, 45);
}

TEST_F(SpeedCurveEditorTest, ClosingWithoutSavingGivesTheClipItsCurveBack) {
    timeline->GetCommandManager().Clear();
    // At 60 points for each unit, 116 points are about 1.933, close enough to snap to 2.0.
    DragMiddleUp(116);  // to the 3x line
    EXPECT_LT(ClipDuration(), 3900);
    editor->undoBtn()->click();
    EXPECT_NEAR(ClipDuration(), 4000, 45) << "the editor's undo reaches the clip";
    editor->redoBtn()->click();
    EXPECT_LT(ClipDuration(), 3900);
    window->setQuitType(1);
    window->close();
    ASSERT_TRUE(SpinUntil([&] { return !window->isVisible(); }, 3000));
    EXPECT_NEAR(ClipDuration(), 4000, 45);
    EXPECT_FALSE(MainCanUndo());
    // The file time of the play-head is held inside the clip's span.
    EXPECT_DOUBLE_EQ(editor->clampedFileTime(-500), editor->clipValidRange().location);
    // The window is only hidden at this point and is destroyed in TearDown, so the editor can
    // still be asked.
    EXPECT_DOUBLE_EQ(editor->clampedFileTime(1e9),
                     editor->clipValidRange().location + editor->clipValidRange().length);
}

TEST_F(SpeedCurveEditorTest, AFlagDragMovesTheKeyPointInTimeAsOneStepAndLeavesThePreviewPaused) {
    CurveCanvasView* canvas = editor->curveCanvasView();
    LTimelineRulerView* ruler = editor->horRulerView();
    ASSERT_EQ(canvas->curveKeyPoints().size(), 5u);
    // The ruler reports to the editor, so calling the editor's tag methods directly, in the order
    // select, start, move, end, takes the same route as a drag of the flag.
    ASSERT_EQ(ruler->tagDelegate(), editor);
    // The shared pointer keeps this point alive through the drag and the undo, even if the canvas
    // replaces its list.
    const std::shared_ptr<CurveKeyPoint> flag = canvas->curveKeyPoints()[2];
    editor->timelineRulerViewSelectTag(ruler, flag.get());
    EXPECT_EQ(GetCurveSelectedPoint(canvas->curve()), 2);
    EXPECT_TRUE(editor->removePointBtn()->isEnabled());
    EXPECT_NEAR(ruler->markerLocation(), ruler->posFromMsec(flag->time()), 1e-6);
    editor->timelineRulerViewStartMoveTag(ruler, flag.get());
    EXPECT_FALSE(editor->pointerView()->drawMouseline());
    // The method expects ruler positions, so each time is converted first. Three moves make sure
    // that the drag is more than one change.
    for (double ms : {2100.0, 2300.0, 2500.0}) {
        editor->timelineRulerViewMoveTag(ruler, flag.get(), ruler->posFromMsec(ms));
    }
    EXPECT_FALSE(editor->undoBtn()->isEnabled()) << "nothing recorded before the release";
    editor->timelineRulerViewEndMoveTag(ruler, flag.get());
    EXPECT_TRUE(editor->pointerView()->drawMouseline());
    EXPECT_NEAR(canvas->curveKeyPoints()[2]->time(), 2500, 41) << "within a frame of where it was dropped";
    EXPECT_TRUE(editor->undoBtn()->isEnabled());
    EXPECT_FALSE(editor->isPlaying());
    editor->undoBtn()->click();
    EXPECT_NEAR(canvas->curveKeyPoints()[2]->time(), flag->time(), 1e-6);
    // If each of the three moves had been recorded, one undo would leave the button enabled.
    EXPECT_FALSE(editor->undoBtn()->isEnabled()) << "the drag was one step";
}

TEST_F(SpeedCurveEditorTest, UndoingTheAudioToneSwitchRestoresFlagAndSwitch) {
    // The starting state is read, not assumed, and every later check is relative to it.
    const bool before = editor->propertyMgr()->enableAudioTone();
    EXPECT_EQ(editor->audioToneCheckButton()->isChecked(), before);
    editor->audioToneCheckButton()->click();
    EXPECT_EQ(editor->propertyMgr()->enableAudioTone(), !before);
    EXPECT_EQ(editor->audioToneCheckButton()->isChecked(), !before);
    ASSERT_TRUE(editor->undoBtn()->isEnabled()) << "a step of the editor's own stack";
    editor->undoBtn()->click();
    EXPECT_EQ(editor->propertyMgr()->enableAudioTone(), before);
    EXPECT_EQ(editor->audioToneCheckButton()->isChecked(), before);
    EXPECT_TRUE(editor->redoBtn()->isEnabled());
    // Switched again and closed without saving: the clip keeps its tone.
    editor->audioToneCheckButton()->click();
    EXPECT_EQ(editor->propertyMgr()->enableAudioTone(), !before);
    // Held separately so that the flag can still be read after the window has closed, whatever the
    // editor does with its own pointer.
    const std::shared_ptr<SpeedPropertyMgrWrapper> speed = editor->propertyMgr();
    window->setQuitType(1);
    window->close();
    ASSERT_TRUE(SpinUntil([&] { return !window->isVisible(); }, 3000));
    EXPECT_EQ(speed->enableAudioTone(), before);
}

TEST_F(SpeedCurveEditorTest, TransportReportsStopFrameStepsAndEndOfStream) {
    LTimelineRulerView* ruler = editor->horRulerView();
    MainProgressSilder* slider = editor->progressSlider();
    MediaPlayerWrapper* player = editor->speedPlayer();
    ASSERT_NE(player, nullptr);
    ASSERT_TRUE(SpinUntil([&] { return editor->isPlaying(); }, 3000)) << "playback starts by itself";
    EXPECT_TRUE(editor->playbackButton()->isChecked());

    // Stop: slider and play-head at 0, paused, the button off.
    editor->stopButton()->click();
    EXPECT_FALSE(editor->isPlaying());
    EXPECT_FALSE(editor->playbackButton()->isChecked());
    EXPECT_DOUBLE_EQ(slider->doubleValue(), 0.0);
    EXPECT_NEAR(ruler->markerLocation(), ruler->posFromMsec(0), 1e-6);

    // Paused without a step: reports are ignored.
    editor->onTimeChanged3(player, 1000, 4000);
    editor->onFileTimeChanged3(player, 1000, 4000);
    EXPECT_DOUBLE_EQ(slider->doubleValue(), 0.0);
    EXPECT_NEAR(ruler->markerLocation(), ruler->posFromMsec(0), 1e-6);

    // A step back from the first frame lies outside the span: only the pause and the pending step.
    editor->prevButton()->click();
    EXPECT_TRUE(editor->frameStepPending());
    EXPECT_EQ(slider->tag(), 110);
    EXPECT_NEAR(ruler->markerLocation(), ruler->posFromMsec(0), 1e-6);
    // The timeline report sets only the slider and leaves the step pending; the file report moves
    // the play-head and clears it.
    editor->onTimeChanged3(player, 1000, 4000);
    // 1000 of 4000 is 25 percent. The report is accepted although the editor is paused, because a
    // frame step is pending.
    EXPECT_DOUBLE_EQ(slider->doubleValue(), 25.0);
    EXPECT_TRUE(editor->frameStepPending());
    EXPECT_NEAR(ruler->markerLocation(), ruler->posFromMsec(0), 1e-6);
    // The file report counts from the start of the file. Subtracting the start of the clip's valid
    // range leaves 1200 ms on the ruler.
    editor->onFileTimeChanged3(player, editor->clipValidRange().location + 1200, 4000);
    EXPECT_NEAR(ruler->markerLocation(), ruler->posFromMsec(1200), 1e-6);
    EXPECT_FALSE(editor->frameStepPending());
    EXPECT_EQ(slider->tag(), 0);

    // Next frame and the right arrow step one frame each from the frame under the marker.
    editor->stopButton()->click();
    editor->nextButton()->click();
    EXPECT_NEAR(ruler->markerLocation(), ruler->posFromMsec(ruler->msecFromFrame(1)), 1e-6);
    // The key events go straight to the editor, so keyboard focus plays no part. After Stop the
    // marker goes to frame 1 with the button, 2 with Right and back to 1 with Left.
    QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    QApplication::sendEvent(editor, &right);
    EXPECT_NEAR(ruler->markerLocation(), ruler->posFromMsec(ruler->msecFromFrame(2)), 1e-6);
    QKeyEvent left(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier);
    QApplication::sendEvent(editor, &left);
    EXPECT_NEAR(ruler->markerLocation(), ruler->posFromMsec(ruler->msecFromFrame(1)), 1e-6);
    EXPECT_FALSE(editor->isPlaying());

    // Seeking half way while paused puts the play-head at the file time the player reached.
    editor->onSeekAction(50, false);
    EXPECT_NEAR(ruler->msecFromPos(ruler->markerLocation()), 2000, 45) << "a flat curve: half the timeline is half the file";
    // Under a 2x curve half the timeline is the end of the file.
    editor->stopButton()->click();
    editor->curveCanvasView()->changeCurvePreset(1);
    // At 2x the 4000 ms of file take 2000 ms of timeline. Half of that is 1000 ms, which plays
    // 2000 ms of file; a quarter is 500 ms, or 1000 ms of file.
    editor->onSeekAction(50, false);
    EXPECT_NEAR(ruler->msecFromPos(ruler->markerLocation()), 2000, 45) << "half of 2000 ms of timeline is 2000 ms of file";
    editor->onSeekAction(25, false);
    EXPECT_NEAR(ruler->msecFromPos(ruler->markerLocation()), 1000, 45);

    // The end of the stream: back to the start, paused.
    editor->playbackButton()->click();
    EXPECT_TRUE(editor->isPlaying());
    // The same kind of report that was ignored while paused now counts, because playback is
    // running: 3000 of 4000 is 75.
    editor->onTimeChanged3(player, 3000, 4000);
    EXPECT_DOUBLE_EQ(slider->doubleValue(), 75.0);
    editor->onStateChanged(player, 2);
    EXPECT_FALSE(editor->isPlaying());
    EXPECT_FALSE(editor->playbackButton()->isChecked());
    EXPECT_DOUBLE_EQ(slider->doubleValue(), 0.0);
    EXPECT_NEAR(ruler->markerLocation(), ruler->posFromMsec(0), 1e-6);
}

TEST_F(SpeedCurveEditorTest, ZoomButtonsMoveTheSliderAndTheDividerStaysBetweenFortyAndSixtyPercent) {
    LTimelineRulerView* ruler = editor->horRulerView();
    QSlider* zoom = editor->timelineScaleSlider();
    editor->zoomInButton()->click();
    const double after = ruler->scalePercent();
    // The ruler's scale is fractional and the slider holds whole numbers, so the comparison
    // rounds.
    EXPECT_EQ(zoom->value(), qRound(after));
    editor->zoomOutButton()->click();
    EXPECT_NEAR(ruler->scalePercent(), after - 2, 0.01);
    EXPECT_EQ(zoom->value(), qRound(after - 2));
    zoom->setValue(80);
    EXPECT_NEAR(ruler->scalePercent(), 80, 0.01) << "the slider zooms the ruler";

    struct Case {
        int height;
        int low;
        int high;
    };
    // The bounds round inwards: for 701, 40 percent is 280.4 and becomes 281, while 60 percent is
    // 420.6 and becomes 420.
    for (const Case& c : {Case{500, 200, 300}, Case{0, 0, 0}, Case{701, 281, 420}}) {
        EXPECT_EQ(SpeedCurveViewController::dividerBounds(c.height), std::make_pair(c.low, c.high)) << c.height;
    }
    // A drag of the real divider far up stops at 40 %, far down at 60 %.
    QSplitter* split = editor->splitView();
    // Qt keeps the handle at index 0 hidden; index 1 is the one between the two panes.
    QSplitterHandle* handle = split->handle(1);
    ASSERT_NE(handle, nullptr);
    // The pane sizes do not include the handle, so their sum is the height that the bounds apply
    // to.
    const int total = split->sizes()[0] + split->sizes()[1];
    auto drag = [&](int to) {
        const QPoint from = handle->rect().center();
        QTest::mousePress(handle, Qt::LeftButton, {}, from);
        // The target is given in the splitter's coordinates but the events in the handle's, so the
        // handle's y is taken off. It is read again for the release because the move has shifted
        // the handle.
        QTest::mouseMove(handle, QPoint(from.x(), to - handle->y() + from.y()));
        QTest::mouseRelease(handle, Qt::LeftButton, {}, QPoint(from.x(), to - handle->y() + from.y()));
    };
    drag(5);
    EXPECT_EQ(split->sizes()[0], SpeedCurveViewController::dividerBounds(total).first);
    drag(split->height() - 5);
    EXPECT_EQ(split->sizes()[0], SpeedCurveViewController::dividerBounds(total).second);
}

}  // namespace
