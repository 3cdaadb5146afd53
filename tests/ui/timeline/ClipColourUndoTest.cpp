// The clip's foreground colour as the property panels edit it through the property wrapper, over
// the real timeline, bridge and timeline clip data: an undo or a cancelled transaction gives the
// clip data (and its row cell) the colour back.
#include <gtest/gtest.h>

#include <QColor>

#include <memory>
#include <string>

#include "TimelineFixture.h"
#include "bridge/VideoPropertyMgrWrapper.h"

namespace timelinetest {
namespace {

using ClipColourUndo = TimelineFixture;

TEST_F(ClipColourUndo, UndoGivesTheClipDataItsForegroundColourBack) {
    BlockBase* block = Place(kOverlay, "clip4.mp4", 0);
    TimelineClipData* clip = ClipOf(kOverlay, block);
    ASSERT_NE(clip, nullptr);
    auto w = VideoPropertyMgrWrapper::create(nullptr, clip);
    ASSERT_NE(w, nullptr);
    RecordingCell& cell = Cell(kOverlay);
    const QColor first = clip->foreColor();
    const QColor red(200, 10, 20);
    const QColor blue(10, 20, 200);
    ASSERT_NE(first, red);

    cell.log.clear();
    w->setForegroundColor(red);
    EXPECT_EQ(clip->foreColor(), red);
    EXPECT_EQ(cell.Count("color clip4"), 1u) << "the setter tells the cell once";
    wrapper->undo();
    EXPECT_EQ(clip->foreColor(), first);
    EXPECT_EQ(w->foregroundColor(), first);
    EXPECT_EQ(cell.Count("color clip4"), 2u) << "the cell repaints the colour the undo gave back";
    wrapper->redo();
    EXPECT_EQ(clip->foreColor(), red);
    EXPECT_EQ(cell.Count("color clip4"), 3u);

    // Inside a transaction the clip data reads the block as it is after each of its steps; a cancel
    // gives the colour from before the transaction back.
    w->beginEditPropertyInSubEditor(nullptr);
    w->setForegroundColor(blue);
    EXPECT_EQ(clip->foreColor(), blue);
    w->subUndo();
    EXPECT_EQ(clip->foreColor(), red);
    w->subRedo();
    w->endEditPropertyInSubEditor(nullptr, false);
    EXPECT_EQ(clip->foreColor(), red);
    EXPECT_EQ(w->foregroundColor(), red);

    // A background colour changed elsewhere in the model is still read only at creation.
    const QColor background = clip->color();
    block->SetBackgroundColor(GraphicColor(0, 255, 0, 255));
    EXPECT_EQ(clip->color(), background);
    EXPECT_EQ(clip->foreColor(), red);
}

}  // namespace
}  // namespace timelinetest
