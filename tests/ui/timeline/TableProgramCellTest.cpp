// The track table over the program's own row cells (LTimelineTableCellView) and the real model:
// the cells reach the table through their adapter, clip views take part in selection and snapping,
// and a trim by mouse goes through the cell's mouse handler into the model. Built where the row
// cell is part of the program.

#include "TableTestRig.h"
#include "TimelineFixture.h"
#include "support/SpinEventLoop.h"
#include "timeline/LTimelineClipView.h"
#include "timeline/LTimelineTableCellView.h"

using namespace tabletest;
using namespace timelinetest;

namespace {

// Records what the row cells tell their delegate about moves and clicks.
class CellLog : public TimelineTableCellViewDelegate {
public:
    // A click can come without a clip, so null is logged as "none" and not dereferenced.
    void timelineCellViewClickSlice(LTimelineTableCellView*, LTimelineClipView* clip, double position) override {
        lines.push_back(std::string("click ") + (clip != nullptr ? "view" : "none") + " at " + Num(position));
    }
    // Logs the number of clips alone, which is enough to tell the order of begin, update and end.
    void timelineCellViewDragClipBegin(LTimelineTableCellView*, const std::vector<TimelineClipData*>& clips) override {
        lines.push_back("begin " + std::to_string(clips.size()));
    }
    void timelineCellViewDragClipUpdate(LTimelineTableCellView*, double position, double destTimeMs) override {
        lines.push_back("update " + Num(position) + " " + Num(destTimeMs));
    }
    void timelineCellViewDragClipEnd(LTimelineTableCellView*, const std::vector<TimelineClipData*>& clips) override {
        lines.push_back("end " + std::to_string(clips.size()));
    }
    std::vector<std::string> lines;
};

class TableOverProgramCells : public TimelineFixture {
protected:
    // The order matters: the clip is placed before the rows are built, the delegate is complete
    // before reloadData asks it for cells, and the clip views are made once the cells exist. The
    // window must be exposed before a test sends mouse events.
    void SetUp() override {
        TimelineFixture::SetUp();
        block = Place(kOverlay, "still.png", 1000);
        clip = ClipOf(kOverlay, block);
        ASSERT_NE(clip, nullptr);
        const int rows = static_cast<int>(wrapper->tracks().size());
        for (int i = 0; i < rows; ++i) {
            // Heights are given twice, to the delegate and to its content, and must agree for all
            // rows. A row of 60 is also what the y of 30 in InOverlay relies on.
            delegate.heights.push_back(60.0);
            delegate.content.trackHeights.push_back(60.0);
        }
        delegate.content.durationMs = 60000.0;
        delegate.makeCell = [this](LTimelineTableView*, int row) {
            auto* cell = new LTimelineTableCellView();
            cell->setObjectValue(Track(row));
            cell->setDelegate(&cellLog);
            // Cells are recorded in the order the table asks for them, while cells.at(kOverlay)
            // below reads the list by row. This holds as long as reloadData asks for the rows once
            // and from 0 upwards.
            cells.push_back(cell);
            return cell;
        };
        table = new LTimelineTableView(&window);
        table->setDelegate(&delegate);
        table->rulerView()->setMeasurementUnits(QStringLiteral("frames"));
        // Two points a frame make 20 ms a point at 25 frames per second, so the clip at 1000 ms
        // starts at 50 and 30 points of dragging are 600 ms.
        table->rulerView()->updateRulerView(2.0);
        window.resize(900, 400);
        table->setGeometry(0, 0, 900, 400);
        table->reloadData();
        for (LTimelineTableCellView* cell : cells) {
            cell->createClipsView();
            cell->layoutSubViews(false, false);
        }
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        overlay = cells.at(kOverlay);
        ASSERT_EQ(overlay->clipCells().size(), 1u);
        view = overlay->clipCells().front();
        // Drops the messages of the setup, so a test sees just its own.
        log.clear();
    }
    // The table is deleted before the base class tears down, because its cells refer to the
    // model's tracks. Left to its parent window, it would live until the fixture object itself is
    // destroyed. The delegate is detached first.
    void TearDown() override {
        table->setDelegate(nullptr);
        delete table;
        TimelineFixture::TearDown();
    }
    // Turns a table x into a point in the overlay cell: the scroll offset is taken off, x is
    // rounded to a whole pixel, and y is the middle of the 60 high row.
    QPoint InOverlay(double x) const { return QPoint(static_cast<int>(std::lround(x - table->horizontalOffset())), 30); }

    Log log;
    CellLog cellLog;
    // Takes the address of log, which is declared above it and so outlives it.
    RecordingDelegate delegate{&log};
    QWidget window;
    LTimelineTableView* table = nullptr;
    std::vector<LTimelineTableCellView*> cells;
    LTimelineTableCellView* overlay = nullptr;
    LTimelineClipView* view = nullptr;
    BlockBase* block = nullptr;
    TimelineClipData* clip = nullptr;
};

}  // namespace

TEST_F(TableOverProgramCells, ClickSelectsTheClipViewAndItsEdgesAreSnapPoints) {
    EXPECT_DOUBLE_EQ(view->frame().x(), 50.0);
    ASSERT_EQ(table->rowCellAtRow(kOverlay)->cellWidget(), overlay);
    // No selection is an empty optional, so the tests check has_value before they read the clips.
    EXPECT_FALSE(table->selectedClips().has_value());
    const double middle = view->frame().center().x();
    Press(overlay, InOverlay(middle));
    Release(overlay, InOverlay(middle));
    ASSERT_TRUE(table->selectedClips().has_value());
    EXPECT_EQ(table->selectedClips()->front(), view);
    EXPECT_TRUE(view->selected());
    const auto points = table->timestampsOfTableView();
    ASSERT_TRUE(points.has_value());
    // The left edge at 50 points and 1000 ms is searched for, so the test does not depend on the
    // order of the snap points.
    EXPECT_NE(std::find(points->begin(), points->end(), TableSnapPoint{50.0, 1000.0}), points->end());
    EXPECT_EQ(table->timelineClipViewForObj(block), view);
}

TEST_F(TableOverProgramCells, RightEdgeTrimThroughTheCellsMouseHandler) {
    const double duration = clip->duration();
    const double edge = view->frame().right();
    // Two points inside the right edge is near enough to grab the edge and not the clip's body.
    Press(overlay, InOverlay(edge - 2));
    Move(overlay, InOverlay(edge - 2 + 10));
    Move(overlay, InOverlay(edge - 2 + 30));
    // The resize rect exists during the drag and must be empty again after the release.
    EXPECT_FALSE(table->pointerView()->resizeRect().isEmpty());
    Release(overlay, InOverlay(edge - 2 + 30));
    QCoreApplication::processEvents();
    // The total travel counts, not the sum of the moves: 30 points at 20 ms make 600 ms, where
    // adding 10 and 30 would make 800.
    EXPECT_NEAR(clip->duration(), duration + 600.0, 1e-6);
    EXPECT_TRUE(table->pointerView()->resizeRect().isEmpty());
    // A single undo restores the old duration, so the whole drag must be one step in the history.
    timeline.Undo();
    EXPECT_NEAR(clip->duration(), duration, 1e-6);
}

TEST_F(TableOverProgramCells, MoveReportsToTheCellsDelegateAndAClickAtTheGrid) {
    const double middle = std::round(view->frame().center().x());
    Press(overlay, InOverlay(middle));
    // A release 1 point from the press still counts as a click, and the position reported is that
    // of the release put on the ruler's grid.
    Release(overlay, InOverlay(middle + 1));
    ASSERT_FALSE(cellLog.lines.empty());
    EXPECT_EQ(cellLog.lines.back(), "click view at " + Num(table->rulerView()->uniformPos(middle + 1)));
    cellLog.lines.clear();
    Press(overlay, InOverlay(middle));
    for (int i = 1; i <= 8; ++i) {
        Move(overlay, InOverlay(middle + 10 * i));
    }
    Release(overlay, InOverlay(middle + 80));
    ASSERT_GE(cellLog.lines.size(), 3u);
    EXPECT_EQ(cellLog.lines.front(), "begin 1");
    // The 8th movement: 80 pt later, the clip's centre in the middle of its own row.
    EXPECT_EQ(cellLog.lines[1], "update " + Num(static_cast<int>(kOverlay) + 0.5) + " " + Num(1000 + 1600));
    EXPECT_EQ(cellLog.lines.back(), "end 1");
    EXPECT_FALSE(view->moving());
}


// Two overlapping clips of the overlay row: a press takes the clip drawn on top where they overlap
// (the one added later, then whichever was clicked last) and each clip from its own uncovered part.
TEST_F(TableOverProgramCells, APressTakesTheOverlappingClipDrawnOnTop) {
    const double width = view->frame().width();
    // The test points lie 8 points from the outer edges, and the later clip starts half a width
    // after the first. Above 40 that offset exceeds 20, so the point at 8 is clear of the later
    // clip.
    ASSERT_GT(width, 40.0);
    // Half a width in points times 20 ms is 10 × width: a clip 100 points wide puts the later one
    // 1000 ms, or 50 points, further on.
    BlockBase* later = Place(kOverlay, "still.png", 1000 + 10.0 * width);  // half the first one's width later
    // The new clip's view may arrive through the event loop, so wait for it before looking it up,
    // and lay out again before reading its frame.
    ASSERT_TRUE(SpinUntil([&] { return overlay->clipCells().size() == 2; }, 5000));
    LTimelineClipView* top = overlay->clipViewForClip(ClipOf(kOverlay, later));
    ASSERT_NE(top, nullptr);
    overlay->layoutSubViews(false, false);
    // The middle between the later clip's left edge and the first clip's right edge, which is the
    // centre of the part they share.
    const double overlap = (top->frame().left() + view->frame().right()) / 2.0;
    const double firstOnly = view->frame().left() + 8.0;
    const double laterOnly = top->frame().right() - 8.0;
    ASSERT_LT(overlap, view->frame().right());
    // The rows depend on each other and can't be reordered: a click raises the clip it takes, and
    // the next click on the overlap must find that clip. The same x therefore gives the later
    // clip, then the first, then the later again.
    const struct {
        const char* where;
        double x;
        LTimelineClipView* selected;
    } clicks[] = {
        {"the overlap, the later clip on top", overlap, top},
        {"the first clip's own part", firstOnly, view},
        {"the overlap, the first clip raised", overlap, view},
        {"the later clip's own part", laterOnly, top},
        {"the overlap, the later clip raised again", overlap, top},
    };
    for (const auto& click : clicks) {
        SCOPED_TRACE(click.where);
        Press(overlay, InOverlay(click.x));
        Release(overlay, InOverlay(click.x));
        ASSERT_TRUE(table->selectedClips().has_value());
        // A plain click replaces the selection, so the clip taken by the previous click must be
        // gone from it.
        ASSERT_EQ(table->selectedClips()->size(), 1u);
        EXPECT_EQ(table->selectedClips()->front(), click.selected);
        // Asked after the click, this checks that the hit test agrees with the selection once the
        // clip has been raised.
        EXPECT_EQ(overlay->clipViewAtPoint(QPointF(click.x, 30)), click.selected) << "drawn on top there";
    }
}
