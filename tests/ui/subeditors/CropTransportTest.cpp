// The crop editor's undo status and preview transport over the real parts: the editor's own crop
// player on EGL over a 4 s lavfi clip (25 fps), the sub-edit on the clip's property wrapper. The
// status codes the sub-edit sends the editor, the Edit commands that follow the undo and redo
// buttons, frame steps, seeks and the end of the stream as the real player reports them.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <vector>

#include "CropSubEditFixture.h"
#include "controls/MainProgressSilder.h"
#include "subeditors/crop/VCropViewController.h"
#include "support/ScriptedAlerts.h"
#include "support/SpinEventLoop.h"

namespace {

// The crop editor with the status codes it is sent, in order.
class RecordingCropEditor : public VCropViewController {
public:
    void propertyUndoStatusChanged(int status) override {
        codes.push_back(status);
        VCropViewController::propertyUndoStatusChanged(status);
    }
    std::vector<int> codes;
};

class CropTransportTest : public CropSubEditTest {
protected:
    void SetUp() override {
        CropSubEditTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        video.reset();  // the editor makes its own
        editor = std::make_unique<RecordingCropEditor>();
        editor->setAlertService(&alerts);
        editor->resize(1200, 640);
        editor->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(editor.get()));
        editor->startWith(wrapper.get(), clip);
        ASSERT_NE(editor->propertyMgr(), nullptr);
        ASSERT_NE(editor->cropPlayer(), nullptr);
    }
    void TearDown() override {
        if (editor != nullptr) {
            editor->endEdit(false);
            editor.reset();
        }
        CropSubEditTest::TearDown();
    }

    // The codes sent since the last call that the editor acts on (4, 5: undo possible or not;
    // 0, 1: redo possible or not); the others are ignored.
    std::vector<int> Codes() {
        std::vector<int> codes;
        for (int code : editor->codes) {
            if (code == 0 || code == 1 || code == 4 || code == 5) {
                codes.push_back(code);
            }
        }
        editor->codes.clear();
        return codes;
    }

    // Waits until the preview plays (it starts 0.25 s after the start), then pauses it with the
    // play button.
    void PlayThenPause() {
        ASSERT_TRUE(SpinUntil([&] { return editor->isPlaying(); }, 5000));
        ASSERT_TRUE(SpinUntil([&] { return editor->progressLabel()->text() != QStringLiteral("00:00:00.000"); }, 5000))
            << "the playing preview reports its time";
        editor->playbackButton()->click();
        ASSERT_FALSE(editor->isPlaying());
        QTest::qWait(150);  // reports of the playing player still on their way are ignored
    }

    ScriptedAlerts alerts;
    std::unique_ptr<RecordingCropEditor> editor;
};

TEST_F(CropTransportTest, TheSubEditSendsItsStatusCodesAndTheEditCommandsFollowTheButtons) {
    EXPECT_EQ(Codes(), (std::vector<int>{5, 1})) << "opening: undo and redo both impossible";
    EXPECT_FALSE(editor->undoAction()->isEnabled());
    EXPECT_FALSE(editor->redoAction()->isEnabled());
    const int ratio = editor->cropFrameStatus().value("ratio").toInt();
    ASSERT_NE(ratio, 3);

    editor->ratioButton(3)->click();  // 1:1, one step
    const std::vector<int> edit = Codes();
    ASSERT_FALSE(edit.empty());
    EXPECT_EQ(edit.front(), 4) << "undo became possible";
    EXPECT_TRUE(editor->undoButton()->isEnabled());
    EXPECT_TRUE(editor->undoAction()->isEnabled()) << "the Edit command follows the undo button";
    EXPECT_FALSE(editor->redoAction()->isEnabled());

    // The standard undo key, while a control of the editor has the focus, undoes the only step.
    editor->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(editor.get()));
    editor->resetButton()->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(editor->resetButton(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Codes(), (std::vector<int>{5, 0})) << "undoing the only step";
    EXPECT_EQ(editor->cropFrameStatus().value("ratio").toInt(), ratio) << "the ratio undone";
    EXPECT_FALSE(editor->undoAction()->isEnabled());
    EXPECT_TRUE(editor->redoAction()->isEnabled());
    // Disabled, the key undoes nothing more.
    QTest::keyClick(editor->resetButton(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(Codes().empty());

    QTest::keyClick(editor->resetButton(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    const std::vector<int> redo = Codes();
    EXPECT_NE(std::find(redo.begin(), redo.end(), 4), redo.end());
    EXPECT_NE(std::find(redo.begin(), redo.end(), 1), redo.end());
    EXPECT_EQ(editor->cropFrameStatus().value("ratio").toInt(), 3) << "redone";
    EXPECT_TRUE(editor->undoAction()->isEnabled());
    EXPECT_FALSE(editor->redoAction()->isEnabled());

    // Undo, then a new edit: redo becomes impossible again.
    editor->undoButton()->click();
    Codes();
    editor->ratioButton(2)->click();
    const std::vector<int> again = Codes();
    EXPECT_NE(std::find(again.begin(), again.end(), 1), again.end()) << "redo became impossible";
    EXPECT_FALSE(editor->redoAction()->isEnabled());
    EXPECT_TRUE(editor->validateMenuItem(editor->redoAction()) == editor->redoButton()->isEnabled());
}

TEST_F(CropTransportTest, FrameStepsAndSeeksShowTheRealPlayersTimeOnce) {
    ASSERT_NO_FATAL_FAILURE(PlayThenPause());
    // A seek to the middle while paused shows that time at once.
    editor->onProgressSliderAction(50.0, false);
    EXPECT_EQ(editor->progressLabel()->text(), QStringLiteral("00:00:02.000"));
    QTest::qWait(200);
    EXPECT_EQ(editor->progressLabel()->text(), QStringLiteral("00:00:02.000")) << "paused reports are ignored";

    // A step forward: the player's own report of the next frame shows once although paused.
    editor->forwardButton()->click();
    EXPECT_EQ(editor->progressSlider()->tag(), 110);
    ASSERT_TRUE(SpinUntil([&] { return editor->progressLabel()->text() == QStringLiteral("00:00:02.040"); }, 5000))
        << editor->progressLabel()->text().toStdString();
    EXPECT_EQ(editor->progressSlider()->tag(), 0) << "the step's report was the one shown";
    EXPECT_NEAR(editor->progressSlider()->currValue(), 2040.0 * 100.0 / 4000.0, 0.5);

    // A step back from there, by the left arrow.
    editor->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(editor.get(), Qt::Key_Left);
    ASSERT_TRUE(SpinUntil([&] { return editor->progressLabel()->text() == QStringLiteral("00:00:02.000"); }, 5000))
        << editor->progressLabel()->text().toStdString();

    // A seek of the paused player elsewhere reports a time the editor does not show.
    editor->cropPlayer()->seek(3000.0);
    editor->cropPlayer()->stateRecovery();
    QTest::qWait(300);
    EXPECT_EQ(editor->progressLabel()->text(), QStringLiteral("00:00:02.000"));
    EXPECT_FALSE(editor->isPlaying());
}

TEST_F(CropTransportTest, TheEndOfTheStreamGoesBackToTheStart) {
    ASSERT_NO_FATAL_FAILURE(PlayThenPause());
    editor->onProgressSliderAction(90.0, false);  // 3.6 s of 4
    editor->playbackButton()->click();
    ASSERT_TRUE(editor->isPlaying());
    ASSERT_TRUE(SpinUntil([&] { return !editor->isPlaying(); }, 8000)) << "the end of the stream stops the editor";
    EXPECT_FALSE(editor->playbackButton()->isChecked());
    EXPECT_EQ(editor->progressLabel()->text(), QStringLiteral("00:00:00.00"));
    EXPECT_DOUBLE_EQ(editor->progressSlider()->currValue(), 0.0);
    // The player went back to the start: a step forward from there shows the second frame.
    editor->forwardButton()->click();
    ASSERT_TRUE(SpinUntil([&] { return editor->progressLabel()->text() == QStringLiteral("00:00:00.040"); }, 5000))
        << editor->progressLabel()->text().toStdString();
}

}  // namespace
