// The collection view's layouts (plain arithmetic) and the view itself: hover, double clicks,
// Select All, selection filtering, reloading and items made only for what is in view.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QTest>

#include <memory>
#include <vector>

#include "controls/CollectionViewLayout.h"
#include "controls/MouseTrackingCollectionView.h"

namespace {

// Tests a collection view from its arithmetic outwards. The layout functions take plain sizes and
// return metrics and rectangles, so they are checked without a widget; the view tests then show a
// real view and send it mouse, key and scroll events. RecordingDelegate supplies counts and sizes
// and logs what the view reports back, and the fixture joins the two before each view test. A test
// that changes the counts must reload, then let events run or repaint, before it looks at the
// result.
struct CenteredCase {
    double width;
    double itemWidth;
    uint64_t items;
    uint64_t columns;
    // The width the items leave over, shared equally among the gaps and both outer edges: (500 - 4
    // x 100) / 5 = 20.
    double spacing;
    std::vector<double> xs;  // of the first row
    bool keepsFlow;
};

TEST(CenteredGridLayout, ColumnsSpacingAndPositions) {
    // The gap of 10 only decides how many columns fit; the real gap may be smaller. At 430, four
    // items and three gaps fit exactly, but the outer edges take a share too, so each gap becomes
    // (430 - 400) / 5 = 6.
    const CenteredCase cases[] = {
        {500, 100, 8, 4, 20, {20, 140, 260, 380}, false},  // 5 x 100 + 4 x 10 does not fit
        {500, 100, 2, 2, 100, {100, 300}, false},          // fewer items than columns: centred
        {500, 100, 1, 1, 200, {0}, true},                  // one item: plain flow
        {80, 100, 5, 0, 80, {0}, true},                    // narrower than an item: plain flow
        {430, 100, 6, 4, 6, {6, 112, 218, 324}, false},    // exactly 4 x 100 + 3 x 10
    };
    for (const CenteredCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "width " << c.width << " items " << c.items);
        CenteredGridMetrics metrics;
        PrepareCenteredGrid(metrics, c.items, QSizeF(c.itemWidth, 80), QMarginsF(), c.width, c.width, 10);
        EXPECT_EQ(c.columns, metrics.nColumns);
        EXPECT_EQ(c.keepsFlow, CenteredGridKeepsFlow(metrics, static_cast<int>(c.items)));
        if (c.keepsFlow) {
            continue;
        }
        EXPECT_DOUBLE_EQ(c.spacing, metrics.gridSpacing);
        std::vector<CVLayoutAttributes> elements;
        for (size_t i = 0; i < c.xs.size(); ++i) {
            // No case expects 999, so an item that was not moved shows at once.
            elements.push_back({{0, static_cast<int>(i)}, CVElementKind::Item, QRectF(999, 7, c.itemWidth, 80)});
        }
        // Has the same index path as the first item, so only its kind can keep it from being
        // moved.
        elements.push_back({{0, 0}, CVElementKind::Header, QRectF(3, 0, c.width, 36)});
        ApplyCenterAligned(metrics, elements);
        for (size_t i = 0; i < c.xs.size(); ++i) {
            EXPECT_DOUBLE_EQ(c.xs[i], elements[i].frame.x());
            EXPECT_DOUBLE_EQ(7, elements[i].frame.y());  // y stays
        }
        EXPECT_DOUBLE_EQ(3, elements.back().frame.x());  // supplementary elements stay
    }
}

TEST(CenteredGridLayout, NoItemsKeepThePreviousValues) {
    CenteredGridMetrics metrics;
    PrepareCenteredGrid(metrics, 8, QSizeF(100, 80), QMarginsF(), 500, 500, 10);
    // With 0 items the call must change nothing, so the 4 columns of the first call still hold and
    // item 7 falls in column 7 mod 4 = 3.
    PrepareCenteredGrid(metrics, 0, QSizeF(10, 10), QMarginsF(), 50, 50, 10);
    EXPECT_EQ(4u, metrics.nColumns);
    EXPECT_EQ(8u, metrics.itemCount);
    EXPECT_EQ(3u, CenteredGridColumn(metrics, 7));
}

TEST(CenteredGridLayout, CenteredFlowRowsUseTheInterItemSpacing) {
    CenteredGridMetrics metrics;
    PrepareCenteredGrid(metrics, 6, QSizeF(100, 80), QMarginsF(0, 12, 0, 0), 500, 500, 10);
    std::vector<CVLayoutAttributes> elements;
    for (int i = 0; i < 6; ++i) {
        elements.push_back({{0, i}, CVElementKind::Item, QRectF(0, 500, 100, 80)});
    }
    const auto placed = ApplyCenteredFlow(metrics, elements, 10);
    EXPECT_DOUBLE_EQ(500, elements[5].frame.y());  // copies: the input stays
    EXPECT_DOUBLE_EQ(12, placed[3].frame.y());
    EXPECT_DOUBLE_EQ(102, placed[4].frame.y());  // row 1: 12 + 80 + 10
    // The short second row is not centred on its own: item 4 starts in the first column, at 20,
    // just as in a full row.
    EXPECT_DOUBLE_EQ(20, placed[4].frame.x());
}

// The column count n is the largest for which n items are still narrower than the content, so an
// exact fit loses a column. Lines stand at 1 to n - 1 times content / n, with none at the outer
// edges: 400 wide with items of 110 gives n = 3 and a first line at 133.3.
TEST(SplitLines, ColumnBoundaries) {
    struct Case {
        double itemWidth, contentWidth;
        std::vector<double> xs;
    } cases[] = {
        {110, 400, {400.0 / 3, 800.0 / 3}},  // 133.3 and 266.7
        {100, 300, {150}},                   // exactly 3w: n = 2
        {100, 350, {350.0 / 3, 700.0 / 3}},  // 3.5w: n = 3
        {100, 150, {}},                      // one column
        {0, 400, {}},                        // no items
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.contentWidth);
        const auto lines = SplitLineRects(c.itemWidth, c.contentWidth, 200);
        ASSERT_EQ(c.xs.size(), lines.size());
        for (size_t i = 0; i < lines.size(); ++i) {
            EXPECT_NEAR(c.xs[i], lines[i].x(), 1e-9);
            // The height of 200 passed above loses 10 at the top and 10 at the bottom.
            EXPECT_EQ(QRectF(lines[i].x(), 10, 1, 180), lines[i]);
        }
    }
}

// Sections are stacked downwards. In the first, the header ends at 36 and the top inset puts row 0
// at 46. Rows follow every 50 + 10, so the third ends at 216; the bottom inset leads to the footer
// at 226, and the next section starts at 227.
TEST(FlowLayout, SectionsHeadersRowsAndFooters) {
    CVFlowInput input;
    input.width = 300;
    // Each entry gives item count, item size, insets (left, top, right, bottom), header height and
    // footer height. The spacing of 10 is not set here; the expected frames rely on the layout's
    // own value.
    input.sections = {
        {5, QSizeF(80, 50), QMarginsF(18, 10, 24, 10), 36, 1},
        {0, QSizeF(80, 50), QMarginsF(18, 10, 24, 10), 36, 0},
        {1, QSizeF(400, 50), QMarginsF(18, 10, 24, 10), 44, 0},  // wider than the view: one a row
    };
    const CVFlowResult flow = ComputeFlowLayout(input);
    // 300 - 42 = 258 wide: 80 + 10 + 80 + 10 + 80 = 260 does not fit, so 2 columns.
    ASSERT_EQ(10u, flow.elements.size());
    // Elements come in section order, each as header, items, footer: 0 to 6 are the first section,
    // 7 the empty one, 8 and 9 the third.
    EXPECT_EQ(QRectF(0, 0, 300, 36), flow.elements[0].frame);
    EXPECT_EQ(QRectF(18, 46, 80, 50), flow.elements[1].frame);
    EXPECT_EQ(QRectF(108, 46, 80, 50), flow.elements[2].frame);
    EXPECT_EQ(QRectF(18, 106, 80, 50), flow.elements[3].frame);
    EXPECT_EQ(QRectF(18, 166, 80, 50), flow.elements[5].frame);
    EXPECT_EQ(CVElementKind::Footer, flow.elements[6].kind);
    EXPECT_EQ(QRectF(0, 226, 300, 1), flow.elements[6].frame);
    // An empty section: only its header.
    EXPECT_EQ(QRectF(0, 227, 300, 36), flow.elements[7].frame);
    // An empty section adds no insets either, so this header starts right where the previous one
    // ends, at 227 + 36 = 263.
    EXPECT_EQ(QRectF(0, 263, 300, 44), flow.elements[8].frame);
    EXPECT_EQ(QRectF(18, 317, 400, 50), flow.elements[9].frame);  // no footer of 0 pt
    EXPECT_DOUBLE_EQ(377, flow.contentSize.height());
}

// ---- the view ----

class SwatchItem : public MouseTrackingCollectionViewItem {
public:
    void paint(QPainter& painter, const QRectF& frame) override {
        // Selection wins over hover: a selected item under the mouse is red.
        painter.fillRect(frame, isSelected() ? Qt::red : (isEntered() ? Qt::green : Qt::blue));
    }
};

struct RecordingDelegate : MouseTrackingCollectionViewDelegate {
    int numberOfSections(MouseTrackingCollectionView*) override { return static_cast<int>(counts.size()); }
    int numberOfItemsInSection(MouseTrackingCollectionView*, int section) override {
        return counts[static_cast<size_t>(section)];
    }
    std::unique_ptr<MouseTrackingCollectionViewItem> itemForIndexPath(MouseTrackingCollectionView*,
                                                                      CVIndexPath) override {
        ++made;
        return std::make_unique<SwatchItem>();
    }
    // Zero insets and 100 x 80 items make a 500-wide view repeat the numbers of the grid tests.
    std::optional<QMarginsF> insetForSection(MouseTrackingCollectionView*, int) override { return QMarginsF(); }
    std::optional<QSizeF> itemSizeForSection(MouseTrackingCollectionView*, int) override { return QSizeF(100, 80); }
    double headerHeight(MouseTrackingCollectionView*, int) override { return header; }
    void doubleClickedItem(MouseTrackingCollectionView*, MouseTrackingCollectionViewItem* item) override {
        doubleClicked.push_back(item->indexPath());
    }
    void itemMouseHoverChanged(MouseTrackingCollectionView*, CVIndexPath path, bool entered) override {
        hover.push_back({path, entered});
    }
    std::optional<bool> shouldResponseSelectAll(MouseTrackingCollectionView*) override { return selectAllAnswer; }

    // One entry per section: the length is the section count, the values are the item counts.
    std::vector<int> counts{8};
    double header = 0;
    int made = 0;
    std::vector<CVIndexPath> doubleClicked;
    std::vector<std::pair<CVIndexPath, bool>> hover;
    std::optional<bool> selectAllAnswer;
};

class CollectionViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Layout, size and delegate are in place before the view is shown; the pending events then
        // run so that frames exist when a test body starts.
        view.setCollectionViewLayout(std::make_unique<CenterAlignedCollectionViewLayout>());
        view.resize(500, 400);
        view.setCollectionDelegate(&delegate);
        view.show();
        QApplication::processEvents();
    }
    QPoint centreOf(CVIndexPath path) const { return view.viewportRectForItem(path).center(); }

    // Declared before the view so that it is destroyed after it: the view is given this object's
    // address and must not outlive it.
    RecordingDelegate delegate;
    MouseTrackingCollectionView view;
};

TEST_F(CollectionViewTest, PlacesItemsInCentredColumns) {
    // The columns below assume the full 500; a frame or scroll bar taking part of it would shift
    // them.
    ASSERT_EQ(500, view.viewport()->width());
    const double xs[] = {20, 140, 260, 380, 20};
    for (int i = 0; i < 5; ++i) {
        const auto frame = view.frameForItem({0, i});
        ASSERT_TRUE(frame);
        EXPECT_DOUBLE_EQ(xs[i], frame->x());
        EXPECT_EQ(QRect(static_cast<int>(xs[i]), static_cast<int>(frame->y()), 100, 80).center(), centreOf({0, i}));
    }
    EXPECT_EQ(view.indexPathForItemAt(centreOf({0, 6})), (CVIndexPath{0, 6}));
    EXPECT_FALSE(view.indexPathForItemAt(QPoint(5, 5)));  // in the gap before the first column
    // What the items paint lands in their rectangles.
    const QImage shot = view.viewport()->grab().toImage();
    EXPECT_EQ(QColor(Qt::blue), shot.pixelColor(centreOf({0, 2})));
    EXPECT_NE(QColor(Qt::blue), shot.pixelColor(QPoint(10, 40)));
}

TEST_F(CollectionViewTest, HoverEntersAndLeavesByIndex) {
    QTest::mouseMove(view.viewport(), centreOf({0, 1}));
    QTest::mouseMove(view.viewport(), centreOf({0, 1}) + QPoint(3, 3));  // same item: nothing new
    ASSERT_EQ(1u, delegate.hover.size());
    EXPECT_EQ((CVIndexPath{0, 1}), delegate.hover[0].first);
    EXPECT_TRUE(delegate.hover[0].second);
    EXPECT_TRUE(view.itemAtIndexPath({0, 1})->isEntered());
    QTest::mouseMove(view.viewport(), centreOf({0, 2}));
    // Crossing straight from one item to the next makes two reports, the leave first, so the log
    // grows from 1 to 3.
    ASSERT_EQ(3u, delegate.hover.size());
    EXPECT_EQ((std::pair<CVIndexPath, bool>{{0, 1}, false}), delegate.hover[1]);
    EXPECT_EQ((std::pair<CVIndexPath, bool>{{0, 2}, true}), delegate.hover[2]);
    EXPECT_FALSE(view.itemAtIndexPath({0, 1})->isEntered());
    EXPECT_EQ(view.lastHoveredIndexPath(), (CVIndexPath{0, 2}));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&view, &leave);
    ASSERT_EQ(4u, delegate.hover.size());
    EXPECT_EQ((std::pair<CVIndexPath, bool>{{0, 2}, false}), delegate.hover[3]);
    EXPECT_FALSE(view.itemAtIndexPath({0, 2})->isEntered());
}

TEST_F(CollectionViewTest, NotSelectableKeepsItemsOutAndRepeatsTheNews) {
    view.setSelectable(false);
    EXPECT_FALSE(view.itemAtIndexPath({0, 0})->isEnabled());
    QTest::mouseMove(view.viewport(), centreOf({0, 0}));
    QTest::mouseMove(view.viewport(), centreOf({0, 0}) + QPoint(2, 0));
    // Both moves stay on one item, yet both are reported as entered: unlike in a selectable view,
    // the repeat is not held back and the item itself is never marked.
    ASSERT_EQ(2u, delegate.hover.size());
    EXPECT_TRUE(delegate.hover[1].second);
    EXPECT_FALSE(view.itemAtIndexPath({0, 0})->isEntered());
    // A double click reaches no delegate, and nothing gets selected.
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, centreOf({0, 0}));
    EXPECT_TRUE(delegate.doubleClicked.empty());
    EXPECT_TRUE(view.selectionIndexPaths().empty());
    view.setSelectable(true);
    EXPECT_TRUE(view.itemAtIndexPath({0, 0})->isEnabled());
}

TEST_F(CollectionViewTest, DoubleClickGoesToTheDelegateAndSelects) {
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, centreOf({0, 3}));
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, centreOf({0, 3}));
    ASSERT_EQ(1u, delegate.doubleClicked.size());
    EXPECT_EQ((CVIndexPath{0, 3}), delegate.doubleClicked[0]);
    EXPECT_EQ((std::set<CVIndexPath>{{0, 3}}), view.selectionIndexPaths());
    EXPECT_TRUE(view.itemAtIndexPath({0, 3})->isSelected());
}

TEST_F(CollectionViewTest, SelectAllNeedsTheDelegatesYes) {
    // No answer and a plain no count alike, and both ways in, the call and Ctrl+A, have to respect
    // them.
    for (std::optional<bool> answer : {std::optional<bool>(), std::optional<bool>(false)}) {
        delegate.selectAllAnswer = answer;
        view.selectAll();
        QTest::keyClick(&view, Qt::Key_A, Qt::ControlModifier);
        EXPECT_TRUE(view.selectionIndexPaths().empty());
    }
    delegate.selectAllAnswer = true;
    view.selectAll();
    EXPECT_EQ(8u, view.selectionIndexPaths().size());
}

TEST_F(CollectionViewTest, ReloadKeepsOrLosesTheSelection) {
    view.setSelectionIndexPaths({{0, 1}, {0, 5}});
    view.reloadWithoutLossSelection();
    EXPECT_EQ((std::set<CVIndexPath>{{0, 1}, {0, 5}}), view.selectionIndexPaths());
    view.reloadData();
    EXPECT_TRUE(view.selectionIndexPaths().empty());
}

TEST_F(CollectionViewTest, ReloadingOneSectionKeepsTheOthers) {
    delegate.counts = {3, 4};
    delegate.header = 36;
    view.reloadData();
    QApplication::processEvents();
    view.setSelectionIndexPaths({{0, 1}, {1, 2}});
    // Kept as a baseline, since earlier reloads may already be in the count.
    const int fullBefore = view.fullReloadCount();
    // Going from 4 items to 2 removes the selected {1, 2}, so the reload must drop that path while
    // {0, 1}, in the untouched section, stays.
    delegate.counts[1] = 2;
    view.reloadSections({1});
    QApplication::processEvents();
    EXPECT_EQ(fullBefore, view.fullReloadCount());
    EXPECT_EQ(1, view.reloadedSectionCount());
    EXPECT_EQ(2, view.numberOfItemsInSection(1));
    EXPECT_EQ((std::set<CVIndexPath>{{0, 1}}), view.selectionIndexPaths());
    EXPECT_FALSE(view.frameForItem({1, 2}));
    const auto header = view.frameForSupplementary(CVElementKind::Header, 1);
    ASSERT_TRUE(header);
    // The + 1 lets the item start exactly where the header ends; the check is about order, not
    // distance.
    EXPECT_LT(header->bottom(), view.frameForItem({1, 0})->top() + 1);
}

TEST_F(CollectionViewTest, OnlyItemsInViewGetAnItem) {
    view.setCollectionViewLayout(std::make_unique<FlowCollectionViewLayout>());
    delegate.counts = {2000};
    view.reloadData();
    QApplication::processEvents();
    view.viewport()->repaint();
    EXPECT_GT(view.liveItemCount(), 0u);
    // At most 5 items of 100 fit across 500 and at most 6 rows of 80 touch a height of 400, so no
    // more than 30 are in view. The limit of 60 leaves some slack but stays far below 2000.
    EXPECT_LT(view.liveItemCount(), 60u);
    const int madeBefore = delegate.made;
    view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum());
    view.viewport()->repaint();
    // Scrolling to the end must release old items as well as make new ones, or the live count
    // would grow with the distance scrolled.
    EXPECT_LT(view.liveItemCount(), 60u);
    EXPECT_GT(delegate.made, madeBefore);
    EXPECT_EQ(nullptr, view.itemAtIndexPath({0, 0}));  // scrolled out
    // The scroll range is the layout's height.
    const auto last = view.frameForItem({0, 1999});
    ASSERT_TRUE(last);
    // At the bar's largest value the last item's bottom, rounded up, meets the viewport's bottom;
    // the delegate's zero insets add nothing below it.
    EXPECT_EQ(static_cast<int>(std::ceil(last->bottom())) - view.viewport()->height(),
              view.verticalScrollBar()->maximum());
}

TEST_F(CollectionViewTest, SplitLinesAreDrawnBetweenColumns) {
    view.setCollectionViewLayout(std::make_unique<FlowCollectionViewLayout>());
    delegate.counts = {0};
    view.reloadData();
    view.setDisplaySplitLine(true);
    QApplication::processEvents();
    QImage shot = view.viewport()->grab().toImage();
    EXPECT_NE(QColor(0x1e, 0x1e, 0x1e), shot.pixelColor(166, 100));  // no items: no lines
    // Five items of 100 would fill 500 exactly, which does not count as fitting here, so there are
    // four columns and the lines are 500 / 4 = 125 apart.
    delegate.counts = {3};
    view.reloadData();
    QApplication::processEvents();
    shot = view.viewport()->grab().toImage();
    // Content 500 wide, items 100: n = 4, lines at 125, 250, 375 below the first 10 pt.
    EXPECT_EQ(QColor(0x1e, 0x1e, 0x1e), shot.pixelColor(125, 60));
    EXPECT_EQ(QColor(0x1e, 0x1e, 0x1e), shot.pixelColor(375, 60));
}

}  // namespace
