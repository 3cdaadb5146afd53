/*
 * Drives CurveEditor through drags, refused edits and undo, then judges the result by comparing
 * whole curves in their serialised form. The fixture's 10000 ms curve starts with five key points
 * 2500 ms apart, and each editor works directly on the curve it is given. A drag is a run of move
 * calls whose flag is false, closed by one whose flag is true, and it has to collapse into a
 * single undo step. Snapshots are therefore taken before the first move and after the last one.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/CLog.h"
#include "attr/CurveEditor.h"
#include "attr/CurveTestUtil.h"

using ::testing::Contains;
using ::testing::ElementsAre;

namespace {

// Static storage is needed because the log callback is a plain function with no context argument.
// The lines outlive a test, so a test that reads them must clear them first.
std::vector<std::string>& LoggedLines() {
    static std::vector<std::string> lines;
    return lines;
}

// The text is copied into a string, so the stored line does not depend on the logger's buffer
// after the callback returns.
void CaptureLog(LOGLEVEL, const char* message, const char*, int) {
    LoggedLines().emplace_back(message);
}

// Counting is destructive: it undoes everything that is left. Compare the curve before calling
// this, or expect its earliest state afterwards.
int UndoSteps(CurveEditor& editor) {
    int steps = 0;
    while (editor.GetCommandManager()->CanUndo()) {
        editor.Undo();
        ++steps;
    }
    return steps;
}

// Declaration order matters: the editor receives a raw pointer, so the curve must be built before
// it and destroyed after it.
class CurveEditorTest : public ::testing::Test {
protected:
    CurveHandle curve_ = MakeCurve(10000);
    CurveEditor editor_{curve_.get()};
};

TEST_F(CurveEditorTest, DragIsOneUndoStep) {
    CLogStart(LOG_DEBUG, 1024);
    CLogSetLogFunc(CaptureLog);
    LoggedLines().clear();
    const auto before = BlobOf(curve_.get());

    EXPECT_TRUE(editor_.MovePoint(1, false, 2600, 0.2));
    EXPECT_TRUE(editor_.IsDragging());
    EXPECT_TRUE(editor_.MovePoint(1, false, 2800, 0.4));
    EXPECT_TRUE(editor_.MovePoint(1, false, 3000, 0.6));
    EXPECT_DOUBLE_EQ(curve_->points[1].time, 3000);  // live on every event
    EXPECT_TRUE(editor_.MovePoint(1, true, 3200, 0.8));
    EXPECT_FALSE(editor_.IsDragging());
    const auto after = BlobOf(curve_.get());

    editor_.Undo();
    // One Undo has to use up all four moves. A step recorded per mouse event would leave three
    // behind.
    EXPECT_FALSE(editor_.GetCommandManager()->CanUndo());
    EXPECT_EQ(BlobOf(curve_.get()), before);
    EXPECT_THAT(LoggedLines(), Contains("UNDO MovePoint"));

    editor_.Redo();
    EXPECT_EQ(BlobOf(curve_.get()), after);
    EXPECT_DOUBLE_EQ(curve_->points[1].time, 3200);
    EXPECT_DOUBLE_EQ(curve_->points[1].value, 0.8);
    CLogSetLogFunc(nullptr);
    CLogEnd();
}

TEST_F(CurveEditorTest, ControlLineDragIsOneUndoStep) {
    ASSERT_TRUE(editor_.AddPoint(3000, 1));
    // Taken after the point is added, so the undo below must return to a curve that still has it.
    // The new point at 3000 sits between 2500 and 5000, hence index 2.
    const auto before = BlobOf(curve_.get());
    EXPECT_TRUE(editor_.MoveControlLine(2, false, MakeCurveLine(2900, 0.5, 3100, 1.5)));
    EXPECT_TRUE(editor_.MoveControlLine(2, false, MakeCurveLine(2800, 0.2, 3200, 1.8)));
    EXPECT_TRUE(editor_.MoveControlLine(2, true, MakeCurveLine(2700, 0.1, 3300, 1.9)));
    EXPECT_EQ(curve_->points[2].manual, 1);
    editor_.Undo();
    EXPECT_EQ(BlobOf(curve_.get()), before);
    EXPECT_EQ(UndoSteps(editor_), 1);  // the added point
}

TEST_F(CurveEditorTest, RefusedEditsLeaveNoUndoStep) {
    // At 25 fps a frame lasts 40 ms, so half a frame is 20 ms, and 2510 is just 10 ms from the key
    // at 2500.
    EXPECT_FALSE(editor_.AddPointAtTime(2510));  // within half a frame of a key point
    EXPECT_FALSE(editor_.RemovePoint(5));
    EXPECT_FALSE(editor_.RemovePoint(-1));
    EXPECT_FALSE(editor_.ChangePreset(24));
    EXPECT_FALSE(editor_.SetConstantValue(0.0));
    EXPECT_FALSE(editor_.MovePointX(5, false, 100));
    // The flag that ends a drag is set here together with a bad index. A refused move must neither
    // open a drag nor record one.
    EXPECT_FALSE(editor_.MovePointY(-1, true, 1));
    EXPECT_FALSE(editor_.IsDragging());
    EXPECT_FALSE(editor_.GetCommandManager()->CanUndo());
}

TEST_F(CurveEditorTest, ShortCurvePresetsAndReset) {
    CurveHandle shortCurve = MakeCurve(200);
    CurveEditor editor(shortCurve.get());
    EXPECT_FALSE(editor.ChangePreset(8));
    ASSERT_TRUE(editor.ChangePreset(3));
    EXPECT_TRUE(editor.ResetCurve());
    EXPECT_EQ(shortCurve->preset, 0);
    // The reset is an undoable edit of its own, so preset plus reset makes two steps. Counting
    // them also rolls both back, which is why the values checked next are those of the untouched
    // two-point curve.
    EXPECT_EQ(UndoSteps(editor), 2);
    EXPECT_THAT(KeyValues(shortCurve.get()), ElementsAre(0, 0));
}

TEST_F(CurveEditorTest, UndoRestoresTheWholeCurve) {
    ASSERT_TRUE(editor_.ChangePreset(9));
    ASSERT_TRUE(editor_.AddPointAtTime(4000));
    SetCurveSelectedPoint(curve_.get(), 2);
    const auto before = BlobOf(curve_.get());
    ASSERT_TRUE(editor_.SetConstantValue(2.0));
    EXPECT_DOUBLE_EQ(GetCurveConstantSpeed(curve_.get()), 2.0);
    editor_.Undo();
    EXPECT_EQ(BlobOf(curve_.get()), before);
    // The stored selection indexes the whole point array, while the setter takes an index among
    // the key points, so the start of the key range is added.
    EXPECT_EQ(curve_->selected, 2 + curve_->valid_points.start);

    ASSERT_TRUE(editor_.RemovePoint(2));
    editor_.Undo();
    EXPECT_EQ(BlobOf(curve_.get()), before);
    // The constant speed and the removal were already undone, which leaves the preset and the
    // added point.
    EXPECT_EQ(UndoSteps(editor_), 2);
}

}  // namespace
