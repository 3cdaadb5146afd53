// The track table over the program's own row cells (LTimelineTableCellView) and the real model:
// the cells reach the table through their adapter, clip views take part in selection and snapping,
// and a trim by mouse goes through the cell's mouse handler into the model. Built where the row
// cell is part of the program.
#if __has_include("timeline/LTimelineTableCellView.h")

#include "TableTestRig.h"
#include "TimelineFixture.h"
#include "timeline/LTimelineClipView.h"
#include "timeline/LTimelineTableCellView.h"

using namespace tabletest;
using namespace timelinetest;

namespace {

class TableOverProgramCells : public TimelineFixture {
protected:
    void SetUp() override {
        TimelineFixture::SetUp();
        block = Place(kOverlay, "still.png", 1000);
        clip = ClipOf(kOverlay, block);
        ASSERT_NE(clip, nullptr);
        const int rows = static_cast<int>(wrapper->tracks().size());
        for (int i = 0; i < rows; ++i) {
            delegate.heights.push_back(60.0);
            delegate.content.trackHeights.push_back(60.0);
        }
        delegate.content.durationMs = 60000.0;
        delegate.makeCell = [this](LTimelineTableView*, int row) {
            auto* cell = new LTimelineTableCellView();
            cell->setObjectValue(Track(row));
            cells.push_back(cell);
            return cell;
        };
        table = new LTimelineTableView(&window);
        table->setDelegate(&delegate);
        table->rulerView()->setMeasurementUnits(QStringLiteral("frames"));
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
        log.clear();
    }
    void TearDown() override {
        table->setDelegate(nullptr);
        delete table;
        TimelineFixture::TearDown();
    }
    QPoint InOverlay(double x) const { return QPoint(static_cast<int>(std::lround(x - table->horizontalOffset())), 30); }

    Log log;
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
    EXPECT_FALSE(table->selectedClips().has_value());
    const double middle = view->frame().center().x();
    Press(overlay, InOverlay(middle));
    Release(overlay, InOverlay(middle));
    ASSERT_TRUE(table->selectedClips().has_value());
    EXPECT_EQ(table->selectedClips()->front(), view);
    EXPECT_TRUE(view->selected());
    const auto points = table->timestampsOfTableView();
    ASSERT_TRUE(points.has_value());
    EXPECT_NE(std::find(points->begin(), points->end(), TableSnapPoint{50.0, 1000.0}), points->end());
    EXPECT_EQ(table->timelineClipViewForObj(block), view);
}

TEST_F(TableOverProgramCells, RightEdgeTrimThroughTheCellsMouseHandler) {
    const double duration = clip->duration();
    const double edge = view->frame().right();
    Press(overlay, InOverlay(edge - 2));
    Move(overlay, InOverlay(edge - 2 + 10));
    Move(overlay, InOverlay(edge - 2 + 30));
    EXPECT_FALSE(table->pointerView()->resizeRect().isEmpty());
    Release(overlay, InOverlay(edge - 2 + 30));
    QCoreApplication::processEvents();
    EXPECT_NEAR(clip->duration(), duration + 600.0, 1e-6);
    EXPECT_TRUE(table->pointerView()->resizeRect().isEmpty());
    timeline.Undo();
    EXPECT_NEAR(clip->duration(), duration, 1e-6);
}

#endif
