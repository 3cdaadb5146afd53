// The split view: hover arithmetic without widgets, then real splitters driven by the pointer and
// checked in grabs of their dividers.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QTest>

#include "KitGrab.h"
#include "controls/KitColors.h"
#include "controls/SplitView.h"
#include "support/SpinEventLoop.h"

namespace {

// The panes get a colour clearly different from the divider's, so a grabbed pixel shows which of
// the two was painted.
const QColor kPane(0x50, 0x50, 0x50);
const QColor kNormal(0x1e, 0x1e, 0x1e);

TEST(SplitViewGeometry, HoverZonesReachTwoPointsEachSideOfTheDivider) {
    // Three 100-pt panes side by side with 1-pt dividers.
    const std::vector<QRectF> panes{QRectF(0, 0, 100, 50), QRectF(101, 0, 100, 50), QRectF(202, 0, 100, 50)};
    struct Case {
        double x;
        int index;
    };
    // A zone runs from 2 points before the pane's trailing edge to 2 points past the divider, with
    // the start included and the end not. After the first pane that is 98 up to 103: 98 and 102.9
    // hit, 103 misses. The last pane has a zone too, 300 up to 305, although no pane follows it.
    for (const Case& c : {Case{97.5, -1}, Case{98, 0}, Case{99, 0}, Case{100, 0}, Case{102, 0}, Case{102.9, 0},
                          Case{103, -1}, Case{150, -1}, Case{199, 1}, Case{203.5, 1}, Case{300, 2}, Case{305, -1}}) {
        EXPECT_EQ(SplitViewGeometry::HoverIndex(QPointF(c.x, 10), panes, true, 1.0), c.index) << c.x;
    }
    // Stacked panes: 3-pt dividers, zones along the bottom edges.
    const std::vector<QRectF> stacked{QRectF(0, 0, 200, 100), QRectF(0, 103, 200, 100)};
    struct YCase {
        double y;
        int index;
    };
    // The same rule with 3-point dividers: from 100 - 2 up to 100 + 3 + 2, so 104.9 hits and 105
    // misses.
    for (const YCase& c : {YCase{97, -1}, YCase{98, 0}, YCase{104.9, 0}, YCase{105, -1}, YCase{201, 1}}) {
        EXPECT_EQ(SplitViewGeometry::HoverIndex(QPointF(20, c.y), stacked, false, 3.0), c.index) << c.y;
    }
    // A collapsed first pane keeps its divider at the leading edge; a hidden one has none.
    const std::vector<QRectF> collapsed{QRectF(0, 0, 0, 50), QRectF(1, 0, 100, 50)};
    EXPECT_EQ(SplitViewGeometry::HoverIndex(QPointF(0.5, 10), collapsed, true, 1.0), 0);
    // A null rectangle marks a hidden pane and is skipped, while a collapsed one has no width but
    // keeps its height of 50.
    const std::vector<QRectF> hidden{QRectF(), QRectF(0, 0, 100, 50)};
    EXPECT_EQ(SplitViewGeometry::HoverIndex(QPointF(0.5, 10), hidden, true, 1.0), -1);
    EXPECT_EQ(SplitViewGeometry::DividerAfter(panes[0], true, 1.0), QRectF(100, 0, 1, 50));
    EXPECT_EQ(SplitViewGeometry::DividerAfter(stacked[0], false, 3.0), QRectF(0, 100, 200, 3));
}

class SplitViewTest : public ::testing::Test {
protected:
    // Lays out three equal panes of 100 points, which puts the dividers at 100 and 201 when side
    // by side, or at 100 and 203 when stacked. The other tests rely on these positions.
    void build(Qt::Orientation orientation) {
        view = std::make_unique<SplitView>(orientation);
        for (int i = 0; i < 3; ++i) {
            auto* pane = new QWidget;
            // A plain widget does not paint its own palette background by default; without this
            // the pane colour would not show in grabs.
            pane->setAutoFillBackground(true);
            QPalette p = pane->palette();
            p.setColor(QPalette::Window, kPane);
            pane->setPalette(p);
            view->addWidget(pane);
        }
        const int t = static_cast<int>(view->dividerThickness());
        if (orientation == Qt::Horizontal) {
            // Three panes plus the two dividers between them, 302 points with 1-point dividers, so
            // the sizes fit without being scaled.
            view->resize(300 + 2 * t, 120);
        } else {
            view->resize(120, 300 + 2 * t);
        }
        view->setSizes({100, 100, 100});
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        // Set again once the window is up, so the panes are exactly 100 points whatever the first
        // layout did.
        view->setSizes({100, 100, 100});
    }
    // Moves the pointer to `at` (split view coordinates) as a person would.
    void moveTo(QPoint at) {
        // Sends the move to whatever child lies under the point, pane or handle, in that child's
        // own coordinates. The view must therefore notice moves over all of its children.
        QWidget* target = view->childAt(at);
        ASSERT_NE(target, nullptr) << at.x() << "," << at.y();
        QTest::mouseMove(target, target->mapFrom(view.get(), at));
        QCoreApplication::processEvents();
    }
    std::unique_ptr<SplitView> view;
};

TEST_F(SplitViewTest, NewViewLightsNothingAndDrawsDarkDividers) {
    build(Qt::Horizontal);
    EXPECT_EQ(view->mousehoverInDivider(), -1);
    EXPECT_DOUBLE_EQ(view->dividerThickness(), 1.0);
    const QImage shot = ShownGrab(*view);
    for (int x : {100, 201}) {
        EXPECT_TRUE(NearColor(shot.pixelColor(x, 60), kNormal)) << x;
        // The handle's reach beside the divider shows the pane, not the divider.
        EXPECT_TRUE(NearColor(shot.pixelColor(x - 1, 60), kPane)) << x;
        EXPECT_TRUE(NearColor(shot.pixelColor(x + 1, 60), kPane)) << x;
    }
}

TEST_F(SplitViewTest, SettingTheSameIndexRepaintsNothing) {
    build(Qt::Horizontal);
    // QSplitter counts the unused handle before the first pane as 0, so divider 0 belongs to
    // handle(1).
    PaintCounter first(view->handle(1));
    view->setMousehoverInDivider(0);
    // Waits for the repaint caused by the real change, so the count taken next is the baseline for
    // the repeated call.
    ASSERT_TRUE(SpinUntil([&] { return first.paints > 0; }, 2000));
    const int before = first.paints;
    view->setMousehoverInDivider(0);
    // Gives a needless repaint time to arrive before the counts are compared.
    QTest::qWait(50);
    EXPECT_EQ(first.paints, before);
}

TEST_F(SplitViewTest, PointerLightsTheDividerWithinTwoPointsAndNotBeyond) {
    build(Qt::Horizontal);
    // The highlight is translucent blue, so the expected colour is its blend over the dark
    // divider.
    const QColor lit = Blended(SystemBlueColor(0.5), kNormal);
    struct Case {
        int x;
        int index;
    };
    for (const Case& c : {Case{99, 0}, Case{102, 0}, Case{103, -1}, Case{50, -1}, Case{200, 1}, Case{203, 1}}) {
        moveTo(QPoint(c.x, 60));
        EXPECT_EQ(view->mousehoverInDivider(), c.index) << c.x;
        const QImage shot = ShownGrab(*view);
        // Both dividers are checked at every stop, so moving from one to the other must also
        // darken the first.
        EXPECT_TRUE(NearColor(shot.pixelColor(100, 60), c.index == 0 ? lit : kNormal)) << c.x;
        EXPECT_TRUE(NearColor(shot.pixelColor(201, 60), c.index == 1 ? lit : kNormal)) << c.x;
    }
    // Leaving the view straight from a divider keeps it lit until the next move inside.
    moveTo(QPoint(100, 60));
    // The point lies far below the view, which is 120 points high.
    QTest::mouseMove(view.get(), QPoint(100, 500));
    EXPECT_EQ(view->mousehoverInDivider(), 0);
}

TEST_F(SplitViewTest, StackedDividersDrawTwoLinesThatTurnBlue) {
    build(Qt::Vertical);
    EXPECT_DOUBLE_EQ(view->dividerThickness(), 3.0);
    const QColor fill(0x2a, 0x2a, 0x2a);
    QImage shot = ShownGrab(*view);
    // The 3-point divider is sampled row by row: two line rows at 100 and 101, then the fill at
    // 102.
    EXPECT_TRUE(NearColor(shot.pixelColor(60, 100), QColor(0x14, 0x14, 0x14)));
    EXPECT_TRUE(NearColor(shot.pixelColor(60, 101), QColor(0x30, 0x30, 0x30)));
    EXPECT_TRUE(NearColor(shot.pixelColor(60, 102), fill));
    // One point above the divider, so the hover zone is tested and not only the divider itself.
    moveTo(QPoint(60, 99));
    ASSERT_EQ(view->mousehoverInDivider(), 0);
    shot = ShownGrab(*view);
    EXPECT_TRUE(NearColor(shot.pixelColor(60, 100), Blended(SystemBlueColor(0.2), fill)));
    EXPECT_TRUE(NearColor(shot.pixelColor(60, 101), Blended(SystemBlueColor(0.5), fill)));
    EXPECT_TRUE(NearColor(shot.pixelColor(60, 102), fill));
    // The second divider stays dark.
    EXPECT_TRUE(NearColor(shot.pixelColor(60, 203), QColor(0x14, 0x14, 0x14)));
}

TEST_F(SplitViewTest, APressBesideTheDividerDragsIt) {
    build(Qt::Horizontal);
    // The handle is wider than the 1-point divider it draws, so a point on the neighbouring pane's
    // edge still finds the handle.
    QWidget* grabbed = view->childAt(QPoint(99, 60));
    ASSERT_EQ(grabbed, view->handle(1));
    const QPoint start = grabbed->mapFrom(view.get(), QPoint(99, 60));
    QTest::mousePress(grabbed, Qt::LeftButton, Qt::NoModifier, start);
    // The handle moves with the drag: each place is taken from the split view anew.
    for (int dx = 10; dx <= 40; dx += 10) {
        QTest::mouseMove(grabbed, grabbed->mapFrom(view.get(), QPoint(99 + dx, 60)));
    }
    QTest::mouseRelease(grabbed, Qt::LeftButton, Qt::NoModifier, grabbed->mapFrom(view.get(), QPoint(139, 60)));
    // The pointer went from 99 to 139, so the first pane grows by 40. The divider is now at 140
    // and the pointer, 1 point before it, still lies in its zone.
    EXPECT_EQ(view->sizes().value(0), 140);
    EXPECT_EQ(view->mousehoverInDivider(), 0);
}

TEST_F(SplitViewTest, AResizeUnderARestingPointerLightsTheDividerNowBeneathIt) {
    build(Qt::Horizontal);
    // Only the first pane may stretch, so the whole growth moves its divider and the outcome is
    // predictable.
    view->setStretchFactor(0, 1);
    view->setStretchFactor(1, 0);
    view->setStretchFactor(2, 0);
    // Moves the real cursor, because no mouse event will tell the view where the pointer is during
    // the resize.
    QCursor::setPos(view->mapToGlobal(QPoint(150, 60)));
    QCoreApplication::processEvents();
    // Makes the view look up the hover for the current cursor. 150 is in the middle of the second
    // pane, so nothing is lit yet.
    view->endLiveResize();
    ASSERT_EQ(view->mousehoverInDivider(), -1);
    // The first pane takes the 50 pt the view grows by: its divider lands under the pointer.
    view->resize(view->width() + 50, view->height());
    QCoreApplication::processEvents();
    ASSERT_EQ(view->sizes().value(0), 150);
    // With the first pane at 150 its zone covers 148 up to 153, so the cursor, which has not
    // moved, is now inside it.
    EXPECT_EQ(view->mousehoverInDivider(), 0);
}

}  // namespace
