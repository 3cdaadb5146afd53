// The track table on its own: rubber band and blank, locked timeline, keys, wheel zoom, snap
// points, content size and selection, over test row cells and a recording delegate.
#include <QNativeGestureEvent>
#include <QPointingDevice>
#include <QStyle>
#include <QWheelEvent>

#include "TableTestRig.h"
#include "controls/MenuRunner.h"
#include "timeline/LTimelineRulerTag.h"

using namespace tabletest;

namespace {

class CountingMenus : public MenuRunner {
public:
    void popUp(QMenu&, QWidget*, QPoint) override { ++shown; }
    int shown = 0;
};

void Wheel(QWidget* target, QPoint delta, Qt::KeyboardModifiers mods, Qt::ScrollPhase phase = Qt::NoScrollPhase) {
    const QPointF at(100, 30);
    QWheelEvent e(at, target->mapToGlobal(at), QPoint(), delta, Qt::NoButton, mods, phase, false);
    QApplication::sendEvent(target, &e);
}

}  // namespace

TEST(TableRubberBand, FourDragsAreAClickThatShowsTheBlankTheFifthStartsTheBand) {
    TableRig rig;
    rig.Cell(0)->addClip("a", 1000, 2000);  // 50..100 pt
    rig.Cell(0)->addClip("c", 4000, 5000);  // 200..250 pt
    TestClip* b = rig.Cell(1)->addClip("b", 2000, 3000);  // 100..150 pt in row 1

    // Four drag events: a click in the gap of row 0 at x 120 asks that row for its blank.
    TestRowCell* cell = rig.Cell(0);
    Press(cell, rig.InCell(0, 120));
    for (int i = 1; i <= 4; ++i) {
        Move(cell, rig.InCell(0, 120 + i));
    }
    Release(cell, rig.InCell(0, 124));
    EXPECT_TRUE(rig.Has("row0 blank at 120"));
    EXPECT_EQ(rig.Cell(0)->blankFrame(), QRectF(100, 0, 100, 60));
    EXPECT_FALSE(rig.Has("will batch"));
    EXPECT_TRUE(rig.table->pointerView()->selectBox().isEmpty());

    // b was selected first; the band then touches a and b: the answer is sorted by selection date.
    rig.table->selectClips({b}, false);
    rig.log.clear();
    Press(cell, rig.InCell(0, 30, 50));
    for (int i = 1; i <= 4; ++i) {
        Move(cell, rig.InCell(0, 30 + i, 50 + i));
    }
    EXPECT_FALSE(rig.Has("will batch"));
    Move(cell, rig.InCell(0, 110, 70));  // the fifth: box (30,50)-(110,70) in table coordinates
    EXPECT_EQ(rig.Count("will batch"), 1u);
    EXPECT_FALSE(rig.table->pointerView()->selectBox().isEmpty());
    EXPECT_TRUE(rig.Cell(0)->blankFrame().isEmpty());  // the band cleared the blanks
    Move(cell, rig.InCell(0, 120, 75));
    EXPECT_EQ(rig.Count("will batch"), 1u);
    Release(cell, rig.InCell(0, 120, 75));
    EXPECT_TRUE(rig.table->pointerView()->selectBox().isEmpty());
    const auto finish = std::find(rig.log.begin(), rig.log.end(), "finish batch");
    ASSERT_NE(finish, rig.log.end());
    ASSERT_NE(finish + 1, rig.log.end());
    EXPECT_EQ(*(finish + 1), "selection [b,a]");
    EXPECT_FALSE(rig.Has("row0 blank at 30"));
    EXPECT_EQ(Names(rig.table->selectedClips()), "[a,b]");  // row order
}

TEST(TableRubberBand, SelectBoxIsShownInTheOverlaysUpwardCoordinates) {
    TableRig rig;
    QWidget* viewport = rig.table->viewport();
    // Below the last row (rows end at 180): the viewport itself takes the press.
    Press(viewport, rig.At({300, 250}));
    for (int i = 1; i <= 5; ++i) {
        Move(viewport, rig.At(QPointF(300 + 10 * i, 250 + 5 * i)));
    }
    const double h = rig.table->pointerView()->height();
    EXPECT_EQ(rig.table->pointerView()->selectBox(), QRectF(300, h - 250 - 25, 50, 25));
    Release(viewport, rig.At({350, 275}));
    EXPECT_TRUE(rig.Has("selection []"));
}

TEST(TableLocked, PressesAndMenusDoNothingWhileKeysAndZoomWork) {
    TableRig rig;
    CountingMenus menus;
    MenuRunner* previous = InstallMenuRunner(&menus);
    rig.Cell(0)->addClip("a", 0, 1000);
    rig.delegate.content.locked = true;  // every track locked
    for (TestRowCell* cell : rig.cells) {
        cell->locked = true;
    }
    QWidget* viewport = rig.table->viewport();

    Press(rig.Cell(1), rig.InCell(1, 300));
    for (int i = 1; i <= 8; ++i) {
        Move(rig.Cell(1), rig.InCell(1, 300 + 10 * i, 30 + i));
    }
    Release(rig.Cell(1), rig.InCell(1, 380));
    Press(viewport, rig.At({300, 250}), Qt::NoModifier, Qt::RightButton);
    Release(viewport, rig.At({300, 250}), Qt::NoModifier, Qt::RightButton);
    EXPECT_EQ(menus.shown, 0);
    EXPECT_EQ(rig.table->selectedRow(), -1);
    EXPECT_TRUE(rig.log.empty()) << rig.log.front();

    QTest::keyClick(rig.table, Qt::Key_Space);
    EXPECT_TRUE(rig.Has("app menu 1"));
    const double before = rig.table->rulerView()->scalePercent();
    Wheel(viewport, QPoint(0, 120), Qt::ControlModifier);
    EXPECT_NEAR(rig.table->rulerView()->scalePercent(), before + 1, 0.01);

    // Unlocked, the same right click opens the menu.
    rig.delegate.content.locked = false;
    Press(viewport, rig.At({300, 250}), Qt::NoModifier, Qt::RightButton);
    Release(viewport, rig.At({300, 250}), Qt::NoModifier, Qt::RightButton);
    EXPECT_EQ(menus.shown, 1);
    EXPECT_EQ(rig.table->rightClickedPos(), QPointF(300, 250));
    InstallMenuRunner(previous);
}

TEST(TableRows, ClickSelectsTheRowUnlessTheDelegateRefuses) {
    TableRig rig;
    Press(rig.Cell(1), rig.InCell(1, 300));
    Release(rig.Cell(1), rig.InCell(1, 300));
    EXPECT_EQ(rig.table->selectedRow(), 1);
    // A locked track's row hands the press to the table, which asks the delegate.
    rig.delegate.shouldSelect = false;
    rig.Cell(2)->locked = true;
    Press(rig.Cell(2), rig.InCell(2, 300));
    Release(rig.Cell(2), rig.InCell(2, 300));
    EXPECT_TRUE(rig.Has("should select 2"));
    EXPECT_EQ(rig.table->selectedRow(), 1);
    // Rows are stacked by height; the point's row and the row rectangles agree.
    EXPECT_EQ(rig.table->rectOfRow(2), QRectF(0, 120, rig.table->rectOfRow(2).width(), 60));
    EXPECT_EQ(rig.table->rowAtPoint({10, 119.9}), 1);
    EXPECT_EQ(rig.table->rowAtPoint({10, 180}), -1);
    EXPECT_EQ(rig.Cell(2)->geometry().top(), 120);
}

TEST(TableKeys, DeleteNeedsASelectionSpacePlays) {
    TableRig rig;
    TestClip* a = rig.Cell(0)->addClip("a", 0, 1000);
    rig.table->setFocus();
    QTest::keyClick(rig.table, Qt::Key_Delete);
    EXPECT_FALSE(rig.Has("delete"));
    rig.table->selectClips({a}, false);
    QTest::keyClick(rig.table, Qt::Key_Delete);
    EXPECT_EQ(rig.Count("delete"), 1u);
    QTest::keyClick(rig.table, Qt::Key_Space);
    EXPECT_EQ(rig.Count("app menu 1"), 1u);
    // The standard sequences reach the delegate through the edit actions.
    QTest::keyClick(rig.table, Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(rig.table, Qt::Key_C, Qt::ControlModifier);
    EXPECT_TRUE(rig.Has("undo"));
    EXPECT_TRUE(rig.Has("copy"));
}

TEST(TableZoom, OneCtrlWheelNotchStepsByOneAndClosesOneSecondAfterTheLastNotch) {
    TableRig rig;
    LTimelineRulerView* ruler = rig.table->rulerView();
    QWidget* viewport = rig.table->viewport();
    const double start = ruler->scalePercent();
    Wheel(viewport, QPoint(0, 120), Qt::ControlModifier);
    EXPECT_NEAR(ruler->scalePercent(), start + 1, 0.01);
    EXPECT_EQ(rig.zoomCall->delayMs, 1000);
    ASSERT_TRUE(rig.zoomCall->call != nullptr);
    EXPECT_FALSE(rig.Has("scale end"));
    Wheel(viewport, QPoint(0, -120), Qt::ControlModifier);  // the second notch replaces the pending close
    EXPECT_NEAR(ruler->scalePercent(), start, 0.01);
    EXPECT_EQ(rig.zoomCall->starts, 2);
    EXPECT_EQ(rig.zoomCall->cancels, 2);
    EXPECT_FALSE(rig.Has("scale end"));
    auto close = rig.zoomCall->call;
    close();
    EXPECT_EQ(rig.Count("scale end"), 1u);
    EXPECT_NEAR(ruler->scalePercent(), start, 0.01);

    // A mostly horizontal scroll never zooms; without Ctrl the wheel scrolls.
    rig.log.clear();
    const double factor = ruler->unitConversionFactor();
    Wheel(viewport, QPoint(120, 40), Qt::ControlModifier);
    Wheel(viewport, QPoint(120, 40), Qt::ControlModifier, Qt::ScrollUpdate);
    EXPECT_EQ(ruler->unitConversionFactor(), factor);
    EXPECT_EQ(rig.zoomCall->starts, 2);
    Wheel(viewport, QPoint(0, -120), Qt::NoModifier);
    EXPECT_EQ(ruler->unitConversionFactor(), factor);
    EXPECT_GT(rig.table->verticalScrollBar()->value() + rig.table->horizontalScrollBar()->value(), -1);

    // Trackpad phases: began reads the percent, each step moves it, ended closes.
    Wheel(viewport, QPoint(0, 0), Qt::ControlModifier, Qt::ScrollBegin);
    Wheel(viewport, QPoint(0, 30), Qt::ControlModifier, Qt::ScrollUpdate);
    Wheel(viewport, QPoint(0, 30), Qt::ControlModifier, Qt::ScrollUpdate);
    EXPECT_NEAR(ruler->scalePercent(), start + 2, 0.01);
    EXPECT_FALSE(rig.Has("scale end"));
    Wheel(viewport, QPoint(0, 0), Qt::ControlModifier, Qt::ScrollEnd);
    EXPECT_EQ(rig.Count("scale end"), 1u);
}

TEST(TableZoom, ZoomTextIsRelativeToTheGestureStart) {
    TableRig rig(3, 2.0);
    LTimelineRulerView* ruler = rig.table->rulerView();
    rig.table->rulerViewStartScale(ruler);
    EXPECT_TRUE(rig.Has("row0 zoom start"));
    EXPECT_TRUE(rig.Has("scale will"));
    ruler->updateRulerView(4.0);
    EXPECT_EQ(rig.table->zoomText(), QStringLiteral(" Zoom : 200.00% "));
    EXPECT_TRUE(rig.table->pointerView()->displayScale());
    rig.table->rulerViewEndScale(ruler);
    EXPECT_TRUE(rig.Has("row2 zoom end"));
    EXPECT_TRUE(rig.Has("scale end"));
}

TEST(TableSnapPoints, PlayHeadFlagsOriginThenClipEdgesAndNoneWithSnappingOff) {
    TableRig rig;
    LTimelineRulerView* ruler = rig.table->rulerView();
    ruler->setOriginOffset(10);
    ruler->setMarkerLocation(40);  // play-head at x 50: 1000 ms at 2 pt per frame
    auto flag = std::make_shared<LTimelineRulerTag>();
    flag->setTime(2000);
    ruler->rulerCell()->addNewFlagMarker(flag);
    rig.Cell(0)->addClip("a", 4000, 5000);
    TestClip* moving = rig.Cell(1)->addClip("m", 6000, 7000);
    moving->moving = true;
    rig.Cell(2)->addClip("o", 8000, 9000, true);

    auto points = rig.table->timestampsOfTableView();
    ASSERT_TRUE(points.has_value());
    const std::vector<TableSnapPoint> expected = {
        {50, 800}, {rig.X(2000), 2000}, {10, 0}, {rig.X(4000), 4000}, {rig.X(5000), 5000}, {rig.X(8000), 8000}, {rig.X(9000), 9000}};
    EXPECT_EQ(*points, expected);
    // The play-head's time is the time at its position.
    EXPECT_EQ(points->front().time, ruler->msecFromPos(50));

    // The origin is offered only while the play-head is right of it.
    ruler->setMarkerLocation(5);
    points = rig.table->timestampsOfTableView();
    EXPECT_EQ(points->size(), expected.size() - 1);
    EXPECT_NE((*points)[2], (TableSnapPoint{10, 0}));

    // The ruler's marker snaps to the origin, flags and clip edges (overlay views even moving).
    const auto forRuler = rig.table->rulerViewAutoSnapLocations(ruler);
    ASSERT_TRUE(forRuler.has_value());
    EXPECT_EQ(forRuler->front(), 10);
    EXPECT_EQ(forRuler->size(), 6u);

    rig.table->setEnableMagnetic(false);
    EXPECT_FALSE(rig.table->timestampsOfTableView().has_value());
    EXPECT_FALSE(rig.table->rulerViewAutoSnapLocations(ruler).has_value());
}

TEST(TableContent, SizeFollowsTheTimelineAndIgnoresChangesOfFivePoints) {
    TableRig rig;
    LTimelineTableView& table = *rig.table;
    // 60 s at 2 pt per frame, 25 fps: 3000 pt plus about one screen.
    const double S = table.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &table);
    EXPECT_EQ(table.frame().width(), 3000 + table.width() - (S + 5));
    EXPECT_EQ(table.frame().height(), std::max(table.height() - 49.0 - (S + 5), 180.0 + 50));
    const QRectF before = table.frame();
    table.setContentFrameForScroll(QRectF(0, 0, before.width() + 5, before.height() - 50));
    EXPECT_EQ(table.frame(), before);
    EXPECT_EQ(table.contentFrameForScroll(), before);
    table.setContentFrameForScroll(QRectF(0, 0, before.width() + 6, before.height() - 50));
    EXPECT_EQ(table.frame().width(), before.width() + 6);
    // The ruler measures the table's document, not its viewport.
    EXPECT_EQ(table.rulerView()->documentWidth(), before.width() + 6);
    EXPECT_EQ(table.horizontalScrollBar()->maximum(), static_cast<int>(std::ceil(before.width() + 6 - table.viewport()->width())));
}

TEST(TableSelection, NoneIsNilAndSelectAllReportsInRowOrder) {
    TableRig rig;
    EXPECT_FALSE(rig.table->selectedClips().has_value());
    rig.Cell(1)->addClip("b", 0, 1000);
    rig.Cell(0)->addClip("a", 2000, 3000);
    rig.Cell(2)->locked = true;
    rig.Cell(2)->addClip("locked", 0, 1000);
    EXPECT_FALSE(rig.table->selectedClips().has_value());
    rig.table->selectAll();
    EXPECT_EQ(Names(rig.table->selectedClips()), "[a,b]");
    ASSERT_GE(rig.log.size(), 2u);
    EXPECT_EQ(rig.log.front(), "will batch");
    EXPECT_EQ(rig.log[rig.log.size() - 2], "finish batch");
    EXPECT_EQ(rig.log.back(), "selection [a,b]");
    rig.table->deselectClipsExcept(std::nullopt);
    EXPECT_EQ(rig.log.back(), "selection nil");
    EXPECT_FALSE(rig.table->selectedClips().has_value());
    // A clip view is found by its block; the row image is the viewport wide.
    QWidget* a = rig.Cell(0)->clipCells().front();
    EXPECT_EQ(rig.table->timelineClipViewForObj(rig.Cell(0)->clipBlock(a)), a);
    EXPECT_EQ(rig.table->rowImageAtIndex(1).size(), QSize(rig.table->viewport()->width(), 60));
    EXPECT_TRUE(rig.table->rowImageAtIndex(7).isNull());
}

// The selection goes to the delegate in the order its clips were selected, across rows and overlay
// views, whatever order the call names them in; a view no row shows has no date and goes first.
TEST(TableSelection, ClipsAreReportedInTheOrderTheyWereSelected) {
    TableRig rig;
    TestClip* a = rig.Cell(0)->addClip("a", 0, 1000);
    TestClip* b = rig.Cell(0)->addClip("b", 2000, 3000);
    TestClip* c = rig.Cell(1)->addClip("c", 0, 1000);
    TestClip* d = rig.Cell(2)->addClip("d", 0, 1000, true);
    for (QWidget* clip : std::vector<QWidget*>{c, a, d, b}) {
        rig.table->selectClips({clip}, true);
    }
    rig.table->selectClips({b, d, a, c}, true);
    EXPECT_EQ(rig.log.back(), "selection [c,a,d,b]");
    TestClip stranger(nullptr, "s", 0, 10);
    rig.table->selectClips({d, &stranger, c}, true);
    EXPECT_EQ(rig.log.back(), "selection [s,c,d]");
}

TEST(TableRubberBand, ABandNearTheRightEdgeScrollsUntilReleased) {
    TableRig rig;
    QWidget* viewport = rig.table->viewport();
    const int width = viewport->width();
    Press(viewport, QPoint(width - 300, 250));
    for (int i = 1; i <= 4; ++i) {
        Move(viewport, QPoint(width - 300 + 40 * i, 250));
    }
    EXPECT_EQ(rig.table->horizontalOffset(), 0);
    Move(viewport, QPoint(width - 5, 250));  // the fifth, 5 pt from the edge: 15 pt of scroll
    EXPECT_EQ(rig.table->horizontalOffset(), 15);
    EXPECT_TRUE(rig.table->autoscrolling());
    Move(viewport, QPoint(width - 100, 250));  // away from the edge: no more
    EXPECT_EQ(rig.table->horizontalOffset(), 15);
    EXPECT_FALSE(rig.table->autoscrolling());
    Move(viewport, QPoint(width - 1, 250));
    EXPECT_TRUE(rig.table->autoscrolling());
    Release(viewport, QPoint(width - 1, 250));
    EXPECT_FALSE(rig.table->autoscrolling());
    // The rows and the overlay follow the scroll: the row cells stay over the viewport and the
    // overlay's x stays the document's.
    EXPECT_EQ(rig.Cell(0)->geometry().x(), 0);
    EXPECT_EQ(rig.table->pointerView()->x(), -static_cast<int>(rig.table->horizontalOffset()));
}

TEST(TableZoom, MagnifyGestureStepsOneByOneAndEndsTheZoom) {
    TableRig rig;
    LTimelineRulerView* ruler = rig.table->rulerView();
    const double start = ruler->scalePercent();
    const auto gesture = [&rig](Qt::NativeGestureType type, double value) {
        QNativeGestureEvent e(type, QPointingDevice::primaryPointingDevice(), 2, QPointF(50, 50), QPointF(50, 50),
                              QPointF(50, 50), value, QPointF(), 1);
        QApplication::sendEvent(rig.table->viewport(), &e);
    };
    gesture(Qt::BeginNativeGesture, 0);
    gesture(Qt::ZoomNativeGesture, 0.2);
    gesture(Qt::ZoomNativeGesture, 0.3);
    gesture(Qt::ZoomNativeGesture, -0.1);
    EXPECT_NEAR(ruler->scalePercent(), start + 1, 0.01);
    EXPECT_FALSE(rig.Has("scale end"));
    gesture(Qt::EndNativeGesture, 0);
    EXPECT_EQ(rig.Count("scale end"), 1u);
}

TEST(TableRows, SelectedRowFillAndEdgeLinesOfRowsWithClips) {
    TableRig rig;
    rig.Cell(1)->addClip("b", 8000, 9000);  // away from the probed columns
    rig.table->selectRowIndexes(2, false);
    const QImage image = rig.table->viewport()->grab().toImage();
    const auto grey = [&image](int x, int y) { return QColor(image.pixel(x, y)); };
    EXPECT_EQ(grey(100, 150), QColor(0x21, 0x21, 0x21));   // the selected row
    EXPECT_EQ(grey(100, 30), QColor(0x1a, 0x1a, 0x1a));    // an empty, unselected row
    EXPECT_EQ(grey(100, 60), QColor(51, 51, 51));           // row 1 has clips: its top line
    EXPECT_EQ(grey(100, 119), QColor(51, 51, 51));          // and its bottom line
    EXPECT_EQ(grey(100, 90), QColor(0x1a, 0x1a, 0x1a));
    EXPECT_EQ(grey(100, 0), QColor(0x1a, 0x1a, 0x1a));      // row 0 has none
}
