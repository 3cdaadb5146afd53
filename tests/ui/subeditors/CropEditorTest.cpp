// The crop editor and its window over the real bridge: a real clip, the real crop player on EGL,
// the sub-edit on the clip's property wrapper and the main timeline's undo stack.
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>

#include "CropSubEditFixture.h"
#include "controls/LStepperField.h"
#include "controls/StepSlider.h"
#include "subeditors/VESubWindowController.h"
#include "subeditors/crop/VCropViewController.h"
#include "support/ScriptedAlerts.h"
#include "support/SpinEventLoop.h"
#include "support/UndoDepth.h"

namespace {

// Each test starts with a visible crop window whose sub-edit has already begun, and with an empty
// undo stack on the main timeline. Steps made in the editor go on the sub-edit's own stack, read
// by SubSteps(), while CanUndo() and the timeline's manager tell what reached the main one.
// Closing ends through the event loop, so tests spin until the window is hidden before they check
// results.
class CropEditorTest : public CropSubEditTest {
protected:
    void SetUp() override {
        CropSubEditTest::SetUp();
        // A skip or fatal failure in the base SetUp() returns from that function alone, so it is
        // checked again here; going on would open the editor on a clip that may be null.
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        video.reset();  // the editor makes its own
        window = VESubWindowController::createSubEditorWith(wrapper.get(), clip, 1);
        window->setAlertService(&alerts);
        window->setClosingRunMs(20);
        // The cast is unchecked and relies on the type 1 passed to createSubEditorWith() giving a
        // crop editor; the assertion below catches a null pointer, not a wrong class.
        editor = static_cast<VCropViewController*>(window->getViewController());
        ASSERT_NE(editor, nullptr);
        // Window and editor share one script, so a question from either ends up in alerts. Both
        // have it before the window loads and shows, since the editor can ask as soon as it
        // starts.
        editor->setAlertService(&alerts);
        window->windowDidLoad();
        window->show();
        // The property manager appears some time after show(), through the event loop. SubStack()
        // dereferences it, so a test body must not run before it exists.
        ASSERT_TRUE(SpinUntil([&] { return editor->propertyMgr() != nullptr; }, 5000));
    }
    void TearDown() override {
        // The window is null when SetUp() stopped early and already hidden when the test closed
        // it. Otherwise quit type 1, the value Don't Save leaves, is set before closing so that
        // leftover edits are dropped.
        if (window != nullptr && window->isVisible()) {
            window->setQuitType(1);
            window->close();
        }
        // The window was given raw pointers to the wrapper and the clip, so it goes before the
        // base fixture's teardown.
        window.reset();
        CropSubEditTest::TearDown();
    }
    QRectF Frame() const { return editor->cropFrameStatus().value("frame").toRectF(); }
    // The clip's static crop read outside the editor.
    QRectF StaticFrame() {
        // The last argument picks the static crop; false, as in the motion test, picks the
        // key-framed one. The reads sit between startCrop() and stopCrop(), and the attribute is
        // used here although SetUp() has released the wrapper it came from.
        attribute->startCrop(nullptr, nullptr, nullptr, nullptr, true);
        double x = 0, y = 0, w = 0, h = 0;
        attribute->getCropPos(&x, &y, nullptr, nullptr, nullptr, nullptr, -0.001);
        attribute->getCropSize(&w, &h, nullptr, nullptr, nullptr, nullptr, -0.001);
        attribute->stopCrop();
        return QRectF(x, y, w, h);
    }
    int Ratio() const { return editor->cropFrameStatus().value("ratio").toInt(); }
    CommandManager& SubStack() { return *editor->propertyMgr()->c_subCommandManager(); }
    // Depth of the sub-edit's stack, which is separate from the main timeline's: three edits here
    // can still become a single main step.
    int SubSteps() { return fwtest::UndoDepth(SubStack()); }

    ScriptedAlerts alerts;
    std::unique_ptr<VESubWindowController> window;
    // Borrowed from window, so it must not be used once window is reset.
    VCropViewController* editor = nullptr;
};

TEST_F(CropEditorTest, OpeningDisablesUndoAndRedoAndDoneKeepsEverythingAsOneMainStep) {
    EXPECT_FALSE(editor->undoButton()->isEnabled());
    EXPECT_FALSE(editor->redoButton()->isEnabled());
    EXPECT_FALSE(CanUndo());
    const QRectF original = Frame();
    editor->ratioButton(3)->click();  // 1:1
    EXPECT_EQ(Ratio(), 3);
    EXPECT_TRUE(editor->undoButton()->isEnabled());
    editor->ratioButton(3)->click();  // the selected preset again
    EXPECT_EQ(SubSteps(), 1);
    // Setting the value from code stands in for typing, and the change is then reported by hand to
    // the handler the editor uses for its fields.
    editor->cropWStepperField()->setDoubleValue(40.4);
    editor->stepperFieldValueDidChanged(editor->cropWStepperField());
    EXPECT_NEAR(Frame().width(), 40.0, 0.5);
    editor->resetButton()->click();
    EXPECT_EQ(Ratio(), VCropViewController::kCustomRatio);
    EXPECT_TRUE(editor->ratioButton(VCropViewController::kCustomRatio)->isChecked());
    // Preset 3 gives one step, the same preset again none, the width one and the reset one: 1 + 0
    // + 1 + 1 = 3.
    EXPECT_EQ(SubSteps(), 3);
    // Undo then a new edit: redo is off.
    editor->undoButton()->click();
    EXPECT_TRUE(editor->redoButton()->isEnabled());
    editor->ratioButton(1)->click();
    EXPECT_FALSE(editor->redoButton()->isEnabled());
    const QRectF edited = Frame();

    editor->applyButton()->click();
    ASSERT_TRUE(SpinUntil([&] { return !window->isVisible(); }, 3000));
    EXPECT_EQ(window->quitType(), 2);
    EXPECT_TRUE(alerts.texts.empty()) << "Done never asks";
    ASSERT_TRUE(CanUndo()) << "one main step";
    timeline->GetCommandManager().Undo();
    EXPECT_FALSE(CanUndo());
    // QRectF's == compares approximately, so tiny rounding differences do not fail this.
    EXPECT_EQ(StaticFrame(), original);
    timeline->GetCommandManager().Redo();
    EXPECT_EQ(StaticFrame(), edited);
}

TEST_F(CropEditorTest, ClosingAsksOnlyWithChangesAndCancelKeepsTheWindow) {
    const QRectF original = Frame();
    editor->ratioButton(2)->click();
    ASSERT_NE(Frame(), original);
    // Answers count from 1000 in button order: Save is 1000, Cancel 1001 and Don't Save 1002.
    alerts.answers = {1001};  // Cancel
    window->close();
    EXPECT_TRUE(window->isVisible());
    // Cancel leaves the quit type at 0, so the refused close has no effect on the next one.
    EXPECT_EQ(window->quitType(), 0);
    ASSERT_EQ(alerts.buttonSets.size(), 1u);
    EXPECT_EQ(alerts.buttonSets[0], (std::vector<std::string>{"Save", "Cancel", "Don't Save"}));
    alerts.answers = {1002};  // Don't Save
    window->close();
    ASSERT_TRUE(SpinUntil([&] { return !window->isVisible(); }, 3000));
    EXPECT_EQ(alerts.texts.size(), 2u) << "the next close asked again";
    EXPECT_EQ(window->quitType(), 1);
    EXPECT_FALSE(CanUndo()) << "discarded: no main step";
    EXPECT_EQ(StaticFrame(), original) << "the clip's crop is back";
}

TEST_F(CropEditorTest, CloseWithoutChangesDoesNotAskAndRecordsNothing) {
    window->close();
    ASSERT_TRUE(SpinUntil([&] { return !window->isVisible(); }, 3000));
    EXPECT_TRUE(alerts.texts.empty());
    EXPECT_EQ(window->quitType(), 0);
    EXPECT_FALSE(CanUndo());
    EXPECT_FALSE(VESubWindowController::anyOpen());
}

TEST_F(CropEditorTest, FieldsTruncatePositionRoundSizeAndSendBothCoordinates) {
    // With a fixed ratio, setting the height would move the width again and the 60 by 30 expected
    // below could not hold.
    editor->ratioButton(VCropViewController::kCustomRatio)->click();
    editor->cropWStepperField()->setDoubleValue(59.6);
    editor->stepperFieldValueDidChanged(editor->cropWStepperField());
    editor->cropHStepperField()->setDoubleValue(30.4);
    editor->stepperFieldValueDidChanged(editor->cropHStepperField());
    EXPECT_NEAR(Frame().width(), 60.0, 1e-6);
    EXPECT_NEAR(Frame().height(), 30.0, 1e-6);
    // Kept to show that an edit of x, which sends both coordinates, sends the present y and not a
    // stale or zero one.
    const double y = Frame().y();
    editor->cropXStepperField()->setDoubleValue(50.9);
    editor->stepperFieldValueDidChanged(editor->cropXStepperField());
    EXPECT_NEAR(Frame().x(), 50.0, 1e-6);
    EXPECT_NEAR(Frame().y(), y, 1e-6);
    // Beyond its range: held at the limit.
    const double xMax = editor->cropXStepperField()->maxValue();
    editor->cropXStepperField()->setDoubleValue(1e6);
    editor->stepperFieldValueDidChanged(editor->cropXStepperField());
    EXPECT_LE(Frame().x(), xMax);
    // Truncation may land up to one pixel under the limit: a limit of 99.5 would give 99.
    EXPECT_GE(Frame().x(), xMax - 1.0);
    // Text that is no number: the last value stays and nothing is recorded.
    const int steps = SubSteps();
    QLineEdit* text = editor->cropXStepperField()->stepperValueField();
    // setText() alone does not confirm an entry; the Return key does.
    text->setText(QStringLiteral("abc"));
    QTest::keyClick(text, Qt::Key_Return);
    EXPECT_EQ(SubSteps(), steps);
    EXPECT_NEAR(Frame().x(), editor->cropXStepperField()->doubleValue(), 1.0);
}

TEST_F(CropEditorTest, MotionQuestionCancelNeverBeginsTheSubEdit) {
    // A clip with motion key frames: a fresh window over it asks first.
    window->setQuitType(1);
    window->close();
    ASSERT_TRUE(SpinUntil([&] { return !window->isVisible(); }, 3000));
    // A short-lived wrapper puts a key frame on the clip and is released before the editor under
    // test makes its own.
    auto keyed = VideoPropertyMgrWrapper::create(player, clip);
    IVideoAttribute* a = keyed->c_videoAttribute();
    a->startCrop(nullptr, nullptr, nullptr, nullptr, false);
    ASSERT_GE(a->addCropNodeAt(1.0), 0.0);
    a->stopCrop();
    ASSERT_TRUE(a->isDynamicCropChanged());
    keyed.reset();

    // The order matters: Cancel leaves the key frames in place, so the second pass is asked again,
    // while continuing and saving removes them.
    for (const int answer : {1001, 1000}) {
        auto second = VESubWindowController::createSubEditorWith(wrapper.get(), clip, 1);
        auto* crop = static_cast<VCropViewController*>(second->getViewController());
        ScriptedAlerts questions;
        questions.answers = {answer};
        crop->setAlertService(&questions);
        second->setAlertService(&questions);
        second->setClosingRunMs(0);
        second->windowDidLoad();
        second->show();
        ASSERT_TRUE(SpinUntil([&] { return !questions.texts.empty(); }, 5000));
        if (answer == 1001) {
            // Nothing calls close() here; refusing the question makes the window go away by
            // itself.
            ASSERT_TRUE(SpinUntil([&] { return !second->isVisible(); }, 3000));
            EXPECT_TRUE(crop->ignoreEndEidtorCallback());
            EXPECT_TRUE(a->isDynamicCropChanged()) << "the key frames stay";
        } else {
            EXPECT_TRUE(crop->haveSubChanges()) << "continuing is a change";
            crop->applyButton()->click();
            ASSERT_TRUE(SpinUntil([&] { return !second->isVisible(); }, 3000));
            EXPECT_FALSE(a->isDynamicCropChanged()) << "saved: the key frames are gone";
            ASSERT_TRUE(CanUndo());
            timeline->GetCommandManager().Undo();
            EXPECT_TRUE(a->isDynamicCropChanged()) << "within the same main step";
        }
    }
}

}  // namespace

namespace {

TEST_F(CropEditorTest, AHeldStepperIsOneStepClosedByReleaseAndARotationDragIsOneStep) {
    editor->ratioButton(VCropViewController::kCustomRatio)->click();
    const int before = SubSteps();
    LStepperField* w = editor->cropWStepperField();
    QAbstractButton* down = w->stepperDownButton();
    // Held: every repeat changes the crop, none closes the gesture.
    down->setDown(true);
    for (int i = 0; i < 4; ++i) {
        w->stepperAction(down);
    }
    EXPECT_TRUE(editor->gestureOpen());
    EXPECT_EQ(SubSteps(), before);
    down->setDown(false);
    // QAbstractButton::setDown() emits no signals, so the release that closes the gesture has to
    // be sent by hand.
    Q_EMIT down->released();
    EXPECT_FALSE(editor->gestureOpen());
    EXPECT_EQ(SubSteps(), before + 1) << "the held arrow is one step";
    // An Up key in the field is a step of its own.
    QTest::keyClick(w->stepperValueField(), Qt::Key_Up);
    EXPECT_EQ(SubSteps(), before + 2);

    // The rotation slider: the drag is one open gesture, the release makes one step and re-reads.
    const QRect track = editor->cropRotateSlider()->rect();
    const int y = track.height() / 2;
    // Positions are fractions of the track, so they suit any width: on 240 pixels the press is at
    // 6 and the moves go to 12 and 20.
    QTest::mousePress(editor->cropRotateSlider(), Qt::LeftButton, Qt::NoModifier, QPoint(track.width() / 40, y));
    QTest::mouseMove(editor->cropRotateSlider(), QPoint(track.width() / 20, y));
    QTest::mouseMove(editor->cropRotateSlider(), QPoint(track.width() / 12, y));
    EXPECT_EQ(SubSteps(), before + 2) << "no step while dragging";
    EXPECT_TRUE(editor->gestureOpen());
    QTest::mouseRelease(editor->cropRotateSlider(), Qt::LeftButton, Qt::NoModifier, QPoint(track.width() / 12, y));
    // The gesture may close a little after the release, so the step is counted once it has.
    ASSERT_TRUE(SpinUntil([&] { return !editor->gestureOpen(); }, 2000));
    EXPECT_EQ(SubSteps(), before + 3) << "the rotation drag is one step";
    EXPECT_NEAR(editor->cropFrameStatus().value("angle").toDouble(), editor->cropRotateStepperField()->doubleValue(), 0.5)
        << "the fields are read again at the release";
}

TEST_F(CropEditorTest, ClosingBeforeThePreviewStartsLeavesNoPlayingPlayer) {
    EXPECT_FALSE(editor->isPlaying()) << "the preview plays only 0.25 s after the start";
    window->close();
    ASSERT_TRUE(SpinUntil([&] { return !window->isVisible(); }, 3000));
    // 400 ms outlasts the 0.25 s delay, so a start still queued would have run by now.
    QTest::qWait(400);
    EXPECT_FALSE(editor->isPlaying()) << "the queued start did nothing after the end";
    EXPECT_EQ(editor->cropPlayer(), nullptr);
}

}  // namespace

namespace {

// The angle a rotation drag gives stays on the clip while the drag goes on and after its release,
// through the preview's refreshes between the moves.
TEST_F(CropEditorTest, TheAngleOfARotationDragStaysThroughTheDragAndAfterTheRelease) {
    // With the preview playing, as the user finds the editor.
    ASSERT_TRUE(SpinUntil([&] { return editor->isPlaying(); }, 5000));
    StepSlider* slider = editor->cropRotateSlider();
    const QRect track = slider->rect();
    const int y = track.height() / 2;
    QTest::mousePress(slider, Qt::LeftButton, Qt::NoModifier, QPoint(track.width() / 40, y));
    QTest::mouseMove(slider, QPoint(track.width() / 8, y));
    const double during = editor->cropFrameStatus().value("angle").toDouble();
    // Without a clear turn, the checks below would also pass on an angle that stayed at zero.
    ASSERT_GT(std::abs(during), 1.0) << "the drag turned the crop";
    // The preview and the queued reports run between the moves.
    QTest::qWait(300);
    EXPECT_NEAR(editor->cropFrameStatus().value("angle").toDouble(), during, 1e-6) << "still turned while dragging";
    QTest::mouseMove(slider, QPoint(track.width() / 6, y));
    const double later = editor->cropFrameStatus().value("angle").toDouble();
    // The pointer is now farther from the press point: on 240 pixels, 40 against 30, with the
    // press at 6. Absolute values keep the check independent of the turning direction.
    EXPECT_GT(std::abs(later), std::abs(during));
    QTest::qWait(300);
    EXPECT_NEAR(editor->cropFrameStatus().value("angle").toDouble(), later, 1e-6);
    QTest::mouseRelease(slider, Qt::LeftButton, Qt::NoModifier, QPoint(track.width() / 6, y));
    ASSERT_TRUE(SpinUntil([&] { return !editor->gestureOpen(); }, 2000));
    // Leaves time for reports still queued at the release, which could otherwise overwrite the
    // angle after the check.
    QTest::qWait(200);
    EXPECT_NEAR(editor->cropFrameStatus().value("angle").toDouble(), later, 1e-6) << "kept after the release";
    EXPECT_NEAR(editor->cropRotateStepperField()->doubleValue(), later, 0.5);
}

}  // namespace
