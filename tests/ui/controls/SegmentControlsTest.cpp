// The text segment control with its sliding mark and the borderless segmented control: segment
// arithmetic without a widget, press sequences through QTest, and the drawn marks, separators and
// label greys.
#include <gtest/gtest.h>

#include <QApplication>

#include <vector>

#include "KitFixture.h"
#include "PressSequence.h"
#include "controls/BorderlessSegmentedControl.h"
#include "controls/SegmentControl.h"

namespace {

using namespace presses;

class SegmentControls : public KitTest {};

// Plain arithmetic on SegmentLayout, with no widget: segment i starts at i * alignSize along the
// layout's direction, and hit testing answers -1 for a point that no segment covers.
TEST_F(SegmentControls, SegmentLayoutRowsColumnsAndAutomaticSize) {
    SegmentLayout row;
    row.count = 4;
    row.width = 400;
    row.height = 30;
    row.alignSize = SegmentLayout::alignSizeFor(-1, 400, 4, 100);
    EXPECT_EQ(row.alignSize, 101);  // 400 / 4 + 1: the last segment reaches 4 pt past the edge
    EXPECT_EQ(row.frameOfIndex(3), QRectF(303, 0, 101, 30));
    // The start of a segment belongs to it: segment 0 ends just before x 101, so 101 is already
    // segment 1. The row ends at 4 * 101 = 404, which leaves 500 without a segment.
    EXPECT_EQ(row.indexAt(QPointF(101, 5)), 1);
    EXPECT_EQ(row.indexAt(QPointF(500, 5)), -1);
    // No titles: a negative request keeps the stored size.
    EXPECT_EQ(SegmentLayout::alignSizeFor(-1, 400, 0, 77), 77);
    // A size that is not negative is taken as requested, titles or not; the stored 77 plays no
    // part.
    EXPECT_EQ(SegmentLayout::alignSizeFor(60, 400, 0, 77), 60);

    SegmentLayout column;
    column.count = 3;
    // Type 1 stacks the segments, so alignSize becomes the row height and each row takes the full
    // width of 120. Rows start at 0, 41 and 82 and end at 123, well short of the height of 200.
    column.alignType = 1;
    column.alignSize = 41;
    column.width = 120;
    column.height = 200;
    EXPECT_EQ(column.frameOfIndex(0), QRectF(0, 0, 120, 41));  // segment 0 on top
    EXPECT_EQ(column.frameOfIndex(1), QRectF(0, 41, 120, 41));
    EXPECT_EQ(column.indexAt(QPointF(60, 50)), 1);
    EXPECT_EQ(column.indexAt(QPointF(60, 150)), -1);  // below the third segment

    struct Edge {
        int pos;
        QRectF rect;
    };
    // Positions 1 to 4 give a one-point strip inside the left, right, top and bottom edges: the
    // right one starts at 100 - 1 = 99, the bottom one at 41 - 1 = 40. Positions 0 and 7 give an
    // empty rectangle.
    for (const Edge& e : std::vector<Edge>{{0, {}},
                                           {1, {0, 0, 1, 41}},
                                           {2, {99, 0, 1, 41}},
                                           {3, {0, 0, 100, 1}},
                                           {4, {0, 40, 100, 1}},
                                           {7, {}}}) {
        EXPECT_EQ(SegmentControlMark::EdgeRect(e.pos, QSizeF(100, 41)), e.rect) << e.pos;
    }
}

// Shows a control with four titles in a real window, so that presses and the loss of the mouse can
// be played through, and records in sent the selection read at each action.
class SegmentControlWindow : public SegmentControls {
protected:
    void SetUp() override {
        SegmentControls::SetUp();
        // The window is the parent and deletes the control, so the fixture keeps a plain pointer
        // and must not delete it.
        control = new SegmentControl(&window);
        control->setGeometry(10, 10, 400, 30);
        control->setTitles({"Fade", "Slide", "Zoom", "Spin"});
        control->setSelectColor(QColor(0, 0, 255));
        control->setHighlightType(3);
        window.resize(500, 100);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        // Set last, so that nothing the setup does can land in sent. The action reads the
        // selection when it runs, so each entry is what an owner would see at that moment.
        control->setAction([this] { sent.push_back(control->getSelection()); });
    }
    QWidget window;
    SegmentControl* control = nullptr;
    std::vector<int> sent;
};

TEST_F(SegmentControlWindow, ASelectionChangedByAPressIsSentOnceAtTheRelease) {
    control->setAlignSize(-1);
    EXPECT_EQ(control->alignSize(), 101);
    // A round 100 puts the boundaries at 100, 200 and 300, so the pointer positions 50, 150 and
    // 250 used below are the centres of segments 0, 1 and 2.
    control->setAlignSize(100);
    EXPECT_EQ(control->mark()->geometry(), QRect(0, 0, 100, 30));

    Press(control, QPoint(50, 15));
    EXPECT_TRUE(control->mouseIsDown());
    // The held segment's title shows the normal look; another under the pointer does not change.
    EXPECT_EQ(control->getAttributeForIndex(0).color, control->normalAttribute().color);
    Move(control, QPoint(150, 15));
    // The selection already follows the pointer while the button is held; only the action waits
    // for the release.
    EXPECT_EQ(control->selection(), 1);
    EXPECT_TRUE(sent.empty());
    // The release point counts by itself: with no move to 250 before it, segment 2 is still
    // selected and sent, and the intermediate 1 never is.
    Release(control, QPoint(250, 15));
    EXPECT_EQ(sent, std::vector<int>{2});
    EXPECT_TRUE(control->isAnimating());
    // The mark slides on after the release, so its final place can be read only once the animation
    // is over: 2 * 100 = 200.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !control->isAnimating(); }, 2000));
    EXPECT_EQ(control->mark()->geometry(), QRect(200, 0, 100, 30));
    EXPECT_EQ(control->getAttributeForIndex(2).color, control->selectAttribute().color);

    // A press and release on the selected segment: nothing sent.
    Drag(control, QPoint(250, 15), {}, QPoint(260, 15));
    EXPECT_EQ(sent, std::vector<int>{2});
    // A drag to segment 1 released outside every segment: 1 stays, silently.
    Drag(control, QPoint(250, 15), {QPoint(150, 15)}, QPoint(150, 90));
    // The release at y 90 lies below the 30 pt high control. The selection did go from 2 to 1, yet
    // a release outside the segments sends nothing.
    EXPECT_EQ(control->selection(), 1);
    EXPECT_EQ(sent, std::vector<int>{2});

    // In code: at once, unanimated, unsent.
    control->setSelection(3);
    EXPECT_FALSE(control->isAnimating());
    EXPECT_EQ(control->mark()->geometry(), QRect(300, 0, 100, 30));
    EXPECT_EQ(sent, std::vector<int>{2});

    // A press that loses the mouse ends as released where the pointer last was.
    Press(control, QPoint(50, 15));
    Move(control, QPoint(150, 15));
    // Hiding the window takes the mouse away with the pointer last at x 150, inside segment 1.
    // That differs from the 3 selected before the press, so 1 is sent.
    window.hide();
    EXPECT_FALSE(control->mouseIsDown());
    EXPECT_EQ(sent, (std::vector<int>{2, 1}));
}

TEST_F(SegmentControlWindow, WithoutTitlesThereIsNoSelectionAndPressesPassOn) {
    control->removeAllItems();
    // The two getters differ when there are no titles: getSelection reports -1 for none, while
    // selection still gives the index 0.
    EXPECT_EQ(control->getSelection(), -1);
    EXPECT_EQ(control->selection(), 0);
    control->setAlignSize(-1);
    EXPECT_EQ(control->alignSize(), 100);
    Drag(control, QPoint(250, 15), {}, QPoint(250, 15));
    EXPECT_FALSE(control->mouseIsDown());
    EXPECT_TRUE(sent.empty());
}

TEST_F(SegmentControlWindow, PointerTrackingLightsTheTitleUnderThePointerInTheActiveWindow) {
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // Moves are built by hand with no button held, so they count as hovering and not as a drag.
    // sendEvent returns after delivery, so the result can be checked at once.
    auto move = [this](QPoint at) {
        QMouseEvent event(QEvent::MouseMove, at, control->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(control, &event);
    };
    move(QPoint(150, 15));
    EXPECT_EQ(control->mouseOverIdx(), -1);  // tracking is off
    control->EnableMouseTracking(true);
    EXPECT_TRUE(control->hasMouseTracking());
    move(QPoint(150, 15));
    EXPECT_EQ(control->mouseOverIdx(), 1);
    EXPECT_EQ(control->getAttributeForIndex(1).color, control->selectAttribute().color);
    EXPECT_EQ(control->getAttributeForIndex(2).color, control->normalAttribute().color);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(control, &leave);
    EXPECT_EQ(control->mouseOverIdx(), -1);
}

TEST_F(SegmentControls, ColumnMarkDrawsItsFillAndEdgeOverTheSelectedRow) {
    SegmentControl control;
    control.resize(120, 200);
    control.setTitles({"In", "Out", "Loop"});
    control.setAlignType(1);
    control.setAlignSize(41);
    control.setSelectColor(QColor(0, 0, 255));
    control.setSelection(1);
    control.setBkgrdColor(QColor(40, 40, 40));
    control.mark()->setColorEdge(QColor(255, 0, 0));
    struct Case {
        int pos;
        QPoint edge;
    };
    // Row 1 covers y 41 to 81, so each point lies on one edge of the mark: x 0 and 119 at mid-row,
    // then y 41 and 81.
    for (const Case& c : std::vector<Case>{{1, {0, 60}}, {2, {119, 60}}, {3, {60, 41}}, {4, {60, 81}}}) {
        control.setHighlightType(c.pos);
        const QImage image = GrabOn(&control);
        EXPECT_TRUE(Near(image.pixelColor(c.edge), QColor(255, 0, 0))) << c.pos;
        EXPECT_TRUE(Near(image.pixelColor(100, 70), QColor(0, 0, 255))) << c.pos;  // the mark's fill
        EXPECT_TRUE(Near(image.pixelColor(100, 20), QColor(40, 40, 40))) << c.pos;  // row 0
    }
    // Titles stand 10 pt in; the selected one light, the others grey.
    const QImage image = GrabOn(&control);
    // The titles are grey, so the red channel alone gives their level. The maximum is used because
    // smoothed letter edges are darker than the full strokes.
    auto brightest = [&image](QRect area) {
        int best = 0;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                best = std::max(best, image.pixelColor(x, y).red());
            }
        }
        return best;
    };
    EXPECT_NEAR(brightest(QRect(10, 0, 100, 41)), 128, 6);
    // The background alone is 40, so a value below 45 means that no letter reaches into the first
    // nine columns.
    EXPECT_LT(brightest(QRect(0, 0, 9, 41)), 45);
}

TEST_F(SegmentControls, BorderlessSegmentsShareTheWidthAndAPressSelectsAndSends) {
    QWidget window;
    auto* control = new BorderlessSegmentedControl(&window);
    control->setGeometry(10, 10, 150, 24);
    control->setSegmentCount(3);
    control->setLabel(QStringLiteral("Left"), 0);
    control->setLabel(QStringLiteral("Mid"), 1);
    control->setLabel(QStringLiteral("Right"), 2);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const BorderlessSegmentedCell& cell = control->cell();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(cell.rectForSegment(i, control->size()), QRectF(50 * i, 0, 50, 24)) << i;
    }
    // Separators stand only between segments, so three segments have two and the outer edges none.
    EXPECT_EQ(cell.separatorXs(control->size()), (QVector<double>{50, 100}));
    int sends = 0;
    control->setAction([&sends] { ++sends; });

    // Columns run from from up to, but not including, to. The ranges used below stay two points
    // inside a segment, clear of the separators at 50 and 100.
    auto brightest = [](const QImage& image, int from, int to) {
        int best = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = from; x < to; ++x) {
                best = std::max(best, image.pixelColor(x, y).red());
            }
        }
        return best;
    };
    QImage image = GrabOn(control);
    EXPECT_NEAR(brightest(image, 2, 48), 169, 4);  // every label 0.664 before the first press
    EXPECT_NEAR(brightest(image, 52, 98), 169, 4);
    // Separators: 12 pt, centred, in 0.22 grey.
    EXPECT_TRUE(Near(image.pixelColor(50, 12), QColor(56, 56, 56), 4));
    EXPECT_TRUE(Near(image.pixelColor(100, 12), QColor(56, 56, 56), 4));
    EXPECT_TRUE(Near(image.pixelColor(50, 4), Qt::black, 0));

    Press(control, QPoint(75, 12));
    EXPECT_EQ(control->selectedSegment(), 1);
    // The action runs on the press itself, before any release; SegmentControl above waits for the
    // release. A repeated press on the selected segment sends again too.
    EXPECT_EQ(sends, 1);
    Press(control, QPoint(75, 12));  // the selected one again
    EXPECT_EQ(sends, 2);
    image = GrabOn(control);
    EXPECT_NEAR(brightest(image, 52, 98), 217, 4);
    EXPECT_NEAR(brightest(image, 2, 48), 169, 4);

    // Fixed widths that leave room at the right: a press there selects nothing but still sends.
    for (int i = 0; i < 3; ++i) {
        // Three widths of 30 end at x 90, so the press at 120 is inside the control but past the
        // last segment.
        control->setWidth(30, i);
    }
    Press(control, QPoint(120, 12));
    EXPECT_EQ(control->selectedSegment(), 1);
    EXPECT_EQ(sends, 3);
    Press(control, QPoint(5, 12));
    EXPECT_EQ(control->selectedSegment(), 0);
}

}  // namespace
