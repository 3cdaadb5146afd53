// The motion editor's key frames over the real bridge: adding and removing through the bottom bar
// and the ruler, the tags following the model, undo, the 99 key-frame limit, crop drags in the
// preview as one step, and how the window ends the sub-edit.
#include <QScreen>
#include <QSplitter>
#include <QTest>

#include <algorithm>
#include <cmath>

#include "MotionEditorFixture.h"
#include "subeditors/crop/CommandWrapper.h"
#include "subeditors/motion/KeyFrameTableCell.h"
#include "subeditors/motion/VAdvanceCropPresetItem.h"
#include "controls/LStepperTimeField.h"

namespace motiontest {
namespace {

TEST_F(MotionEditorTest, AClipWithoutKeyFramesShowsNoFlagsAndOnlyAddIsOn) {
    Open();
    EXPECT_TRUE(editor->cameraTags().empty());
    EXPECT_EQ(Flags(), 0u);
    EXPECT_FALSE(editor->bottomViewContainer()->isVisible());
    EXPECT_TRUE(editor->addPointBtn()->isEnabled());
    EXPECT_FALSE(editor->removePointBtn()->isEnabled());
    EXPECT_FALSE(editor->undoBtn()->isEnabled());
    EXPECT_FALSE(editor->redoBtn()->isEnabled());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Motion Editor"));
    // The editor's 1400-point minimum, or the screen's available width where that is less.
    EXPECT_GE(window->minimumWidth(), std::min(1400, window->screen()->availableGeometry().width()));
    EXPECT_EQ(Ruler().rulerCell()->framerate(), 25);
}

// The add button lands on the clip's end from within a frame of it, and from beyond it: where a key
// frame asked for exactly at the end lands.
TEST_F(MotionEditorTest, AddingNearOrBeyondTheEndLandsExactlyOnTheClipsEnd) {
    for (const char* rate : {"25", "24", "30000/1001"}) {
        SCOPED_TRACE(rate);
        Open(rate, 4.0);
        const double length = editor->clipValidRange().length;
        ASSERT_TRUE(editor->performSubChange(
            {{QStringLiteral("time"), editor->clipValidRange().location + length}}, CommandWrapper::AddNode));
        ASSERT_EQ(NodeTimes().size(), 1u);
        const double atEnd = NodeTimes()[0];
        EXPECT_GT(atEnd, length - Frame()) << "the last frame";
        editor->undoBtn()->click();
        ASSERT_TRUE(NodeTimes().empty());
        struct Case {
            double playhead;
            const char* what;
        };
        for (const Case& c : {Case{length - Frame() / 2.0, "half a frame before the end"},
                              Case{length + 3.0 * Frame(), "beyond the end"}}) {
            SCOPED_TRACE(c.what);
            Ruler().setMarkerLocation(Ruler().posFromMsec(c.playhead));
            sent.clear();
            editor->onAddRemovePointClicked(editor->addPointBtn());
            ASSERT_EQ(sent.size(), 1u);
            EXPECT_DOUBLE_EQ(sent[0].arguments.value(QStringLiteral("time")).toDouble(),
                             editor->clipValidRange().location + length)
                << "the clip's end exactly";
            ASSERT_EQ(NodeTimes().size(), 1u);
            EXPECT_DOUBLE_EQ(NodeTimes()[0], atEnd);
            EXPECT_EQ(TagTimes(), NodeTimes());
            editor->undoBtn()->click();
            ASSERT_TRUE(NodeTimes().empty());
        }
        // A frame and a half before the end is a frame of its own.
        Ruler().setMarkerLocation(Ruler().posFromMsec(length - 1.5 * Frame()));
        editor->onAddRemovePointClicked(editor->addPointBtn());
        ASSERT_EQ(NodeTimes().size(), 1u);
        EXPECT_LT(NodeTimes()[0], atEnd);
        window->setQuitType(1);
        window->close();
        window.reset();
    }
}

TEST_F(MotionEditorTest, AddSelectsTheNewKeyFrameAndUndoRemovesItsFlagAndRow) {
    Open();
    AddAt({400.0, 2000.0});
    ASSERT_EQ(NodeTimes().size(), 2u);
    EXPECT_EQ(TagTimes(), NodeTimes());
    EXPECT_EQ(Flags(), 2u);
    ASSERT_NE(editor->curSelectedTag(), nullptr) << "the new key frame is the chosen one";
    EXPECT_NEAR(editor->curSelectedTag()->time(), 2000.0, 1.0);
    EXPECT_EQ(editor->curSelectedTag()->name(), QStringLiteral("2"));
    EXPECT_TRUE(editor->removePointBtn()->isEnabled());
    EXPECT_FALSE(editor->addPointBtn()->isEnabled()) << "a chosen key frame turns add off";
    EXPECT_TRUE(editor->undoBtn()->isEnabled());

    editor->undoBtn()->click();
    EXPECT_EQ(NodeTimes().size(), 1u);
    EXPECT_EQ(editor->cameraTags().size(), 1u);
    EXPECT_EQ(Flags(), 1u);
    EXPECT_TRUE(editor->redoBtn()->isEnabled());
    editor->redoBtn()->click();
    EXPECT_EQ(Flags(), 2u);

    // Remove the selected one.
    editor->removePointBtn()->click();
    EXPECT_EQ(NodeTimes().size(), 1u);
    EXPECT_EQ(Flags(), 1u);
    EXPECT_EQ(SubSteps(), 3);
}

TEST_F(MotionEditorTest, AddStaysOnUpTo98KeyFramesAndThe99thTurnsItOff) {
    Open("25", 8.0);
    // 98 key frames two frames apart, through the add command.
    for (int i = 0; i < 98; ++i) {
        ASSERT_TRUE(editor->performSubChange({{QStringLiteral("time"), editor->clipValidRange().location + i * 80.0}},
                                             CommandWrapper::AddNode))
            << i;
    }
    editor->selectCameraTag(nullptr);
    ASSERT_EQ(editor->cameraTags().size(), 98);
    // The preset tile's insert button shows on hover while there is room.
    ASSERT_FALSE(editor->cropPresetDatas().isEmpty());
    auto insertShows = [&] {
        auto* tile = dynamic_cast<VAdvanceCropPresetItem*>(editor->cropPresetCollectionView()->itemAtIndexPath({0, 0}));
        if (tile == nullptr) {
            ADD_FAILURE() << "no preset tile";
            return false;
        }
        tile->setEntered(true);
        const bool shows = !tile->insertButtonHidden();
        tile->setEntered(false);
        return shows;
    };
    EXPECT_TRUE(insertShows());
    MovePlayhead(98 * 80.0);
    EXPECT_TRUE(editor->addPointBtn()->isEnabled());
    editor->addPointBtn()->click();
    ASSERT_EQ(editor->cameraTags().size(), 99);
    editor->selectCameraTag(nullptr);
    EXPECT_FALSE(editor->addPointBtn()->isEnabled()) << "99 key frames: no more";
    EXPECT_FALSE(insertShows()) << "nor a preset";
    MovePlayhead(7000.0);
    EXPECT_FALSE(editor->addPointBtn()->isEnabled()) << "moving the play-head keeps it off";
}

// A drag of the crop frame is one step however many geometry reports it sends, and its undo puts
// the key frame's rectangle back.
TEST_F(MotionEditorTest, ACropDragInThePreviewIsOneStep) {
    Open();
    AddAt({1000.0});
    ASSERT_NE(editor->curSelectedTag(), nullptr);
    const double t = Mgr().cropChoosenNode();
    const QRectF before = editor->curSelectedTag()->frame();
    const int steps = SubSteps();
    editor->onCropOperationStart(editor->cropPlayer());
    EXPECT_FALSE(editor->tagFrameInfo().isEmpty());
    for (int i = 1; i <= 5; ++i) {
        Mgr().setCropSize(t, QSizeF(before.width() - 10.0 * i, before.height() - 8.0 * i));
        editor->onCropGeometryChanged(editor->cropPlayer());
        EXPECT_EQ(editor->curSelectedTag()->frame().size(), Mgr().cropSize(t)) << "the tag follows";
    }
    editor->onCropOperationEnd(editor->cropPlayer());
    EXPECT_EQ(SubSteps(), steps + 1);
    const QSizeF after = Mgr().cropSize(t);
    ASSERT_LT(after.width(), before.width() - 1.0);
    EXPECT_EQ(editor->curSelectedTag()->frame().size(), after);
    editor->undoBtn()->click();
    ASSERT_EQ(editor->cameraTags().size(), 1u);
    EXPECT_NEAR(editor->cameraTags()[0]->frame().width(), before.width(), 1.0);
    EXPECT_NEAR(editor->cameraTags()[0]->frame().height(), before.height(), 1.0);
}

// Done keeps the visit as one main step; closing without saving puts the key frames back.
TEST_F(MotionEditorTest, DoneIsOneMainStepAndDontSaveLeavesTheKeyFramesAsBefore) {
    Open();
    AddAt({0.0, 2000.0});
    const QList<double> kept = Mgr().cropNodes();
    editor->doneButton()->click();
    ASSERT_TRUE(SpinUntil([&] { return !window->isVisible(); }, 3000));
    EXPECT_EQ(window->quitType(), 2);
    ASSERT_TRUE(CanUndo()) << "one main step";
    window.reset();

    window = VESubWindowController::createSubEditorWith(wrapper.get(), clip, 2);
    window->setAlertService(&alerts);
    window->setClosingRunMs(20);
    editor = dynamic_cast<VAdvanceCropViewController*>(window->getViewController());
    editor->setStartDelayMs(10);
    window->windowDidLoad();
    window->show();
    ASSERT_TRUE(SpinUntil([&] { return editor->propertyMgr() != nullptr; }, 10000));
    EXPECT_EQ(Mgr().cropNodes(), kept) << "the key frames kept";
    EXPECT_EQ(Flags(), 2u);
    editor->selectCameraTag(nullptr);
    AddAt({1000.0});
    editor->resetBtn()->click();
    EXPECT_TRUE(NodeTimes().empty());
    alerts.answers = {1002};  // Don't Save
    window->close();
    ASSERT_TRUE(SpinUntil([&] { return !window->isVisible(); }, 3000));
    EXPECT_EQ(window->quitType(), 1);
    window.reset();
    // Read the clip's key frames outside the editor.
    auto video = VideoPropertyMgrWrapper::create(player, clip);
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(video->cropNodes(), kept);
    timeline->GetCommandManager().Undo();
    EXPECT_TRUE(video->cropNodes().isEmpty()) << "the one main step takes both key frames away";
    EXPECT_FALSE(CanUndo());
}

TEST_F(MotionEditorTest, TheDividerStaysBetweenHalfAndTwoThirdsOfTheHeight) {
    Open();
    QSplitter* split = editor->splitView();
    const int height = split->sizes().value(0) + split->sizes().value(1);
    ASSERT_GT(height, 0);
    for (int wanted : {0, height / 4, height / 2 + 5, height * 9 / 10, height}) {
        SCOPED_TRACE(wanted);
        split->setSizes({wanted, height - wanted});
        Q_EMIT split->splitterMoved(wanted, 1);
        const int first = split->sizes().value(0);
        EXPECT_GE(first, height / 2 - 1);
        EXPECT_LE(first, height * 2 / 3 + 1);
    }
}

}  // namespace
}  // namespace motiontest
