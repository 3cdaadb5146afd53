// A trim by mouse over the real model: a lavfi clip on the overlay track, its clip data behind a
// row cell of the track table, at 2 pt per frame (25 fps).
#include "ModelRowCell.h"
#include "TimelineFixture.h"

using namespace tabletest;
using namespace timelinetest;

namespace {

class TrimOverModel : public TimelineFixture {
protected:
    void SetUp() override {
        TimelineFixture::SetUp();
        block = Place(kOverlay, "clip4.mp4", 1000);
        clip = ClipOf(kOverlay, block);
        ASSERT_NE(clip, nullptr);
        rig = std::make_unique<TableRig>(1, 2.0, QSize(800, 300), [this](LTimelineTableView* t, Log* log, int) {
            cell = new ModelRowCell(t, log, "overlay");
            return cell;
        });
        view = cell->addModelClip(clip);
    }
    void TearDown() override {
        rig.reset();
        TimelineFixture::TearDown();
    }
    // Presses 2 pt inside the clip's right edge and drags 30 pt to the right.
    void TrimRightBy30() {
        const double edge = cell->clipFrame(view).right();
        Press(cell, rig->InCell(0, edge - 2));
        Move(cell, rig->InCell(0, edge - 2 + 10));
        Move(cell, rig->InCell(0, edge - 2 + 30));
        Release(cell, rig->InCell(0, edge - 2 + 30));
        QCoreApplication::processEvents();
    }

    BlockBase* block = nullptr;
    TimelineClipData* clip = nullptr;
    std::unique_ptr<TableRig> rig;
    ModelRowCell* cell = nullptr;
    TestClip* view = nullptr;
};

}  // namespace

TEST_F(TrimOverModel, RightEdgeTrimLengthensByFifteenFramesInOneCommand) {
    // Make room: the clip ends a second before its media does.
    clip->resize(TimelineClipData::kEdgeEnd, -1000.0);
    ASSERT_DOUBLE_EQ(clip->duration(), 3000.0);
    ASSERT_DOUBLE_EQ(cell->clipFrame(view).right(), 200.0);

    TrimRightBy30();
    EXPECT_EQ(cell->trims, 1);
    EXPECT_DOUBLE_EQ(clip->start(), 1000.0);
    EXPECT_NEAR(clip->duration(), 3600.0, 1e-6);  // 15 frames
    EXPECT_FALSE(rig->table->pointerView()->displayAlign());

    // One undo restores the block exactly; the step before it is the room made above.
    timeline.Undo();
    QCoreApplication::processEvents();
    EXPECT_DOUBLE_EQ(clip->start(), 1000.0);
    EXPECT_DOUBLE_EQ(clip->duration(), 3000.0);
    ASSERT_TRUE(timeline.GetCommandManager().CanUndo());
    timeline.Undo();
    EXPECT_DOUBLE_EQ(clip->duration(), 4000.0);
    EXPECT_FALSE(timeline.GetCommandManager().CanUndo());
}

TEST_F(TrimOverModel, AtTheMediaEndOnlyResizeAdjustingSpeedLengthens) {
    ASSERT_DOUBLE_EQ(clip->duration(), 4000.0);
    // The media ends here: the same drag proposes nothing wider and changes nothing.
    TrimRightBy30();
    EXPECT_EQ(cell->trims, 0);
    EXPECT_DOUBLE_EQ(clip->duration(), 4000.0);
    EXPECT_FALSE(timeline.GetCommandManager().CanUndo());

    // With "resize adjusts speed" the drag slows the clip down instead.
    rig->table->setResizeAdjustSpeed(true);
    TrimRightBy30();
    EXPECT_EQ(cell->trims, 1);
    EXPECT_NEAR(clip->duration(), 4600.0, 1.0);
    timeline.Undo();
    EXPECT_NEAR(clip->duration(), 4000.0, 1e-6);
}

// A clip whose edges lie between the ruler's frames (it starts 10 ms after a frame): its right edge
// dragged past the media's end, or dragged out and back to where it was, changes nothing and makes
// no trim, no undo step; the edge held at the media's end stands at that time, not at the frame
// the rounded pixels give.
TEST_F(TrimOverModel, AnEdgeDragThatChangesNothingOffTheFrameGridMakesNoTrim) {
    rig.reset();
    timeline.GetCommandManager().Clear();
    block = Place(kOverlay, "clip4.mp4", 6010);
    clip = ClipOf(kOverlay, block);
    ASSERT_NE(clip, nullptr);
    rig = std::make_unique<TableRig>(1, 2.0, QSize(800, 300), [this](LTimelineTableView* t, Log* log, int) {
        cell = new ModelRowCell(t, log, "overlay");
        return cell;
    });
    view = cell->addModelClip(clip);
    const bool couldUndo = timeline.GetCommandManager().CanUndo();
    ASSERT_DOUBLE_EQ(clip->duration(), 4000.0);

    TrimRightBy30();  // past the media's end
    EXPECT_EQ(cell->trims, 0);
    EXPECT_DOUBLE_EQ(clip->duration(), 4000.0);

    const double edge = cell->clipFrame(view).right();
    Press(cell, rig->InCell(0, edge - 2));
    Move(cell, rig->InCell(0, edge - 2 - 20));
    Move(cell, rig->InCell(0, edge - 2));
    Release(cell, rig->InCell(0, edge - 2));
    QCoreApplication::processEvents();
    EXPECT_EQ(cell->trims, 0) << "out and back to where it was";
    EXPECT_DOUBLE_EQ(clip->duration(), 4000.0);
    EXPECT_DOUBLE_EQ(clip->start(), 6010.0);
    EXPECT_EQ(timeline.GetCommandManager().CanUndo(), couldUndo) << "no undo step";
}
