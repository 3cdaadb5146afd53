// The clip view base: its drawing stages and their pixels, selection, resize zones, the context
// menu's order of steps and its dispatch by tag, and the drag image of a very long clip.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMouseEvent>
#include <QMenu>
#include <QTest>

#include <cmath>
#include <string>
#include <vector>

#include "ClipViewSupport.h"
#include "timeline/LTimelineClipView.h"
#include "timeline/LTimelineTableCellView.h"

namespace {

using namespace clipviewtest;

// A clip view that records its drawing stages, actions and the menu's moments.
class RecordingClip : public LTimelineClipView {
public:
    // Each drawing override logs its stage first and then runs the base version, so one Draw call
    // yields both the order of the stages and the real pixels.
    void drawBackground(QPainter& p, const QRectF& dirty) override {
        log.push_back("background");
        LTimelineClipView::drawBackground(p, dirty);
    }
    void drawContent(QPainter& p, const QRectF& dirty, bool liveZoom) override {
        log.push_back(liveZoom ? "content live" : "content");
        LTimelineClipView::drawContent(p, dirty, liveZoom);
    }
    void drawBorder(QPainter& p, const QRectF& dirty) override {
        log.push_back("border");
        LTimelineClipView::drawBorder(p, dirty);
    }
    std::unique_ptr<QMenu> menuForEvent(QPointF point) override {
        // The place is read before the base class builds the menu, so this entry proves the click
        // was recorded earlier. The cast drops the fraction, which keeps the text a plain integer.
        log.push_back("menu at " + std::to_string(static_cast<int>(rightClickPos())));
        (void)point;
        return LTimelineClipView::menuForEvent(point);
    }
    // One flag answers for copy and paste, and cut gives its inverse, so a single menu always
    // holds both an enabled and a disabled item.
    bool canCopy() const override { return answers; }
    bool canCut() const override { return !answers; }
    bool canPaste() const override { return answers; }
    // Only one layer tag is allowed, so a menu with two layer items shows that each is asked about
    // by its own tag.
    bool canClipArrange(int tag) const override { return tag == ClipMenuTag::kBringForward; }
    // The editing actions only log and do not call the base class, unlike play and playFile below,
    // which also go on to it.
    void copy(QAction*) override { log.push_back("copy"); }
    void cut(QAction*) override { log.push_back("cut"); }
    void paste(QAction*) override { log.push_back("paste"); }
    void deleteClip(QAction*) override { log.push_back("delete"); }
    void rippleDelete(QAction*) override { log.push_back("ripple"); }
    void arrangeClipLayer(int tag) override { log.push_back("arrange " + std::to_string(tag)); }
    void play(QAction* a) override {
        log.push_back("play");
        LTimelineClipView::play(a);
    }
    void playFile(QAction* a) override {
        log.push_back("playFile");
        LTimelineClipView::playFile(a);
    }
    std::vector<std::string> log;
    bool answers = true;
};

TEST(ClipViewBaseTest, NarrowClipsMarkTheirPixelsAndLiveChangesPickTheContentMode) {
    RecordingClip clip;
    clip.setFrame(QRectF(0, 0, 2.0, 40));
    QImage narrow = Draw(clip);
    // An empty log means that at 2 points none of the three stages ran. The mark is painted
    // outside them and fills 2 x 40 = 80 pixels.
    EXPECT_TRUE(clip.log.empty());
    // The whole of it in the mark grey; nothing of the body colour.
    EXPECT_EQ(Count(narrow, QRect(0, 0, 2, 40), QColor(0x55, 0x55, 0x55), 4), 80);
    EXPECT_EQ(Count(narrow, QRect(0, 0, 2, 40), QColor(30, 37, 54), 4), 0);

    // Shown in a parent at sub-pixel places and widths (as at a far zoom): every pixel column the
    // clip touches carries the mark, the columns beside it stay the parent's.
    struct Narrow {
        double x;
        double width;
        bool selected;
    };
    // 10.4 + 0.3 ends at 10.7 and touches column 10 alone; 10.5 + 1.3 ends at 11.8 and touches 10
    // and 11; 11.0 + 2.0 ends at 13 and fills 11 and 12.
    for (const Narrow& n : {Narrow{10.4, 0.3, false}, Narrow{10.5, 1.3, false}, Narrow{11.0, 2.0, true}}) {
        QWidget parent;
        parent.resize(30, 40);
        // Without the fill the parent would not paint its black, and the check of the neighbouring
        // columns would have nothing definite to compare with.
        parent.setAutoFillBackground(true);
        QPalette palette = parent.palette();
        palette.setColor(QPalette::Window, Qt::black);
        parent.setPalette(palette);
        // The clip goes on the heap because the parent widget takes ownership in setParent and
        // deletes it at the end of each pass.
        auto* view = new RecordingClip();
        view->setParent(&parent);
        view->changeSelectedState(n.selected);
        view->setFrame(QRectF(n.x, 0, n.width, 40));
        view->show();
        const QImage shown = parent.grab().toImage();
        const int first = static_cast<int>(std::floor(n.x));
        // Rounding up and stepping back one gives the last column touched. A right edge that falls
        // exactly on 13 gives 12, so a column the clip merely borders is not counted.
        const int last = static_cast<int>(std::ceil(n.x + n.width)) - 1;
        const QColor mark = n.selected ? QColor(Qt::white) : QColor(0x55, 0x55, 0x55);
        for (int x = first; x <= last; ++x) {
            EXPECT_EQ(Count(shown, QRect(x, 0, 1, 40), mark, 4), 40) << n.x << " + " << n.width << " at " << x;
        }
        EXPECT_EQ(Count(shown, QRect(first - 1, 0, 1, 40), Qt::black, 4), 40) << n.x;
        EXPECT_EQ(Count(shown, QRect(last + 1, 0, 1, 40), Qt::black, 4), 40) << n.x;
    }

    // Half a point wider and the clip is drawn in full, in the order background, content, border.
    clip.setFrame(QRectF(0, 0, 2.5, 40));
    Draw(clip);
    EXPECT_EQ(clip.log, (std::vector<std::string>{"background", "content", "border"}));

    struct Case {
        uint64_t mask;
        const char* content;
    };
    // Mask 4, set by a live scroll, keeps the normal content; 2 and 8 choose the live mode. Entry
    // 1 of the log is the content stage because the background is logged before it.
    for (const Case& c : {Case{4, "content"}, Case{2, "content live"}, Case{8, "content live"}, Case{0, "content"}}) {
        clip.log.clear();
        clip.setLiveChangeMask(c.mask);
        Draw(clip);
        EXPECT_EQ(clip.log.at(1), c.content) << c.mask;
    }
    // The live-change messages set and clear the mask.
    clip.superViewVisibleRectWillStartLiveChange();
    EXPECT_EQ(clip.liveChangeMask(), 4U);
    // The zoom replaces the scroll's 4 and is not added to it, which would give 6.
    clip.viewWillStartLiveZoom();
    EXPECT_EQ(clip.liveChangeMask(), 2U);
    clip.viewWillEndLiveZoom();
    EXPECT_EQ(clip.liveChangeMask(), 0U);
}

TEST(ClipViewBaseTest, SelectedClipsShowAnOutlineAndHandlesFrom13Points) {
    RecordingClip clip;
    clip.setFrame(QRectF(0, 0, 60, 40));
    QImage plain = Draw(clip);
    // Body colour inside, the normal grey border at the pixel-aligned edge.
    EXPECT_TRUE(Near(plain.pixelColor(30, 20), QColor(30, 37, 54)));
    EXPECT_TRUE(Near(plain.pixelColor(0, 20), QColor(64, 64, 64), 20));

    clip.setSelected(true);
    // Guards against treating setSelected as the switch: the call just above leaves the state as
    // it was.
    EXPECT_FALSE(clip.selected());  // only changeSelectedState selects
    clip.changeSelectedState(true);
    EXPECT_TRUE(clip.selected());
    QImage selected = Draw(clip);
    EXPECT_TRUE(Near(selected.pixelColor(0, 30), Qt::white, 30));   // outline
    EXPECT_TRUE(Near(selected.pixelColor(4, 5), Qt::white, 30));    // left handle
    EXPECT_TRUE(Near(selected.pixelColor(56, 5), Qt::white, 30));   // right handle
    // The middle keeps the body colour, so selecting a clip changes its edges and does not tint
    // it.
    EXPECT_TRUE(Near(selected.pixelColor(30, 20), QColor(30, 37, 54)));

    clip.setFrame(QRectF(0, 0, 12.5, 40));
    // The same pixel that was white in the left handle at 60 points is not white at 12.5, and is
    // white again at 13.
    EXPECT_FALSE(Near(Draw(clip).pixelColor(4, 5), Qt::white, 30));
    clip.setFrame(QRectF(0, 0, 13, 40));
    EXPECT_TRUE(Near(Draw(clip).pixelColor(4, 5), Qt::white, 30));
}

TEST(ClipViewBaseTest, ResizeCursorsFrom15PointsAndNoneWhileMoving) {
    RecordingClip clip;
    clip.setFrame(QRectF(100, 0, 14, 40));
    EXPECT_TRUE(clip.cursorRects().empty());
    clip.setFrame(QRectF(100, 0, 15, 40));
    ASSERT_EQ(clip.cursorRects().size(), 2U);
    // The zones are in the clip's own coordinates: the frame starts at 100, yet the right zone
    // starts at 15 - 5 = 10.
    EXPECT_EQ(clip.cursorRects()[1], QRectF(10, 0, 5, 40));
    clip.setMoving(true);
    EXPECT_TRUE(clip.cursorRects().empty());
    clip.setMoving(false);
    EXPECT_EQ(clip.cursorRects().size(), 2U);
    // The row cell's question, in its own coordinates.
    EXPECT_EQ(clip.clickPointCanResize(QPointF(101, 20)), 1);
    // The frame covers 100 to 115 here, so 114 lies in the last five points and 107 in the gap
    // between the zones, 105 to 110.
    EXPECT_EQ(clip.clickPointCanResize(QPointF(114, 20)), 2);
    EXPECT_EQ(clip.clickPointCanResize(QPointF(107, 20)), 0);
}

TEST(ClipViewBaseTest, HoveringAnEdgeShowsTheResizeCursor) {
    LTimelineTableCellView cell;
    cell.resize(600, 40);
    cell.show();
    auto* clip = new RecordingClip;
    // The clip is entered in the cell's list and also added as a subview; these are two separate
    // steps, and the tests with a row cell do both.
    cell.mutableClipCells().push_back(clip);
    cell.addSubview(clip);
    clip->setFrame(QRectF(100, 0, 60, 40));
    // The move is sent straight to the clip, so the test does not depend on where the real pointer
    // is. x is in the clip's coordinates.
    auto hover = [clip](int x) {
        QMouseEvent move(QEvent::MouseMove, QPointF(x, 20), clip->mapToGlobal(QPointF(x, 20)), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(clip, &move);
    };
    ASSERT_EQ(clip->cursorRects().size(), 2U);
    hover(2);
    EXPECT_EQ(clip->cursor().shape(), Qt::SizeHorCursor);
    hover(30);
    EXPECT_EQ(clip->cursor().shape(), Qt::ArrowCursor);
    hover(57);
    EXPECT_EQ(clip->cursor().shape(), Qt::SizeHorCursor);
    // 58 would be in the right zone, 55 to 60, but a moving clip has no zones, so the next move
    // brings the arrow back.
    clip->setMoving(true);
    hover(58);
    EXPECT_EQ(clip->cursor().shape(), Qt::ArrowCursor);
}

TEST(ClipViewBaseTest, CommonItemsAreEnabledByTheAnswersAndDispatchedByTag) {
    RecordingClip clip;
    using namespace ClipMenuTag;
    auto menu = ClipMenu::Build({kCopy, kCut, kPaste, kSeparator, kBringToFront, kBringForward, kDelete});
    // With answers true, copy is enabled and cut disabled; of the two layer items only
    // kBringForward passes canClipArrange.
    clip.updateBaseMenuState(menu.get());
    EXPECT_TRUE(ClipMenu::Find(*menu, kCopy)->isEnabled());
    EXPECT_FALSE(ClipMenu::Find(*menu, kCut)->isEnabled());
    EXPECT_FALSE(ClipMenu::Find(*menu, kBringToFront)->isEnabled());
    EXPECT_TRUE(ClipMenu::Find(*menu, kBringForward)->isEnabled());
    EXPECT_TRUE(ClipMenu::Find(*menu, kDelete)->isEnabled());  // not a common item: untouched
    EXPECT_EQ(ClipMenu::Find(*menu, kCopy)->text(), QStringLiteral("Copy"));

    const std::vector<std::pair<int, std::string>> dispatch{
        {kPlayTimeline, "play"}, {kPlayClip, "playFile"}, {kCopy, "copy"}, {kCut, "cut"}, {kPaste, "paste"},
        {kRippleDelete, "ripple"}, {kDelete, "delete"}, {kBringToFront, "arrange 1015"}, {kSendToBack, "arrange 1016"},
        {kBringForward, "arrange 1017"}, {kSendBackward, "arrange 1018"}};
    // A fresh menu with one item per tag and a cleared log make the comparison exact: a second
    // action fired by the same tag would fail it too.
    for (const auto& [tag, action] : dispatch) {
        clip.log.clear();
        auto one = ClipMenu::Build({tag});
        clip.contextMenuClicked(one->actions().front());
        EXPECT_EQ(clip.log, std::vector<std::string>{action}) << tag;
    }
    clip.log.clear();
    // Tags that the base dispatch does not handle must leave the log empty, not fall through to
    // some other action.
    auto other = ClipMenu::Build({kMute, kSplitFromMarker});
    for (QAction* item : other->actions()) {
        clip.contextMenuClicked(item);
    }
    EXPECT_TRUE(clip.log.empty());
}

TEST(ClipViewBaseTest, ARightClickRecordsItsPlaceBeforeTheMenuAndSelectsTheClipAlone) {
    auto ruler = FramesRuler(1.0);
    // The ruler and the table are declared before the cell, so they are destroyed after it and the
    // raw pointers handed over stay valid for its whole life.
    RecordingTable table;
    table.ruler = ruler.get();
    LTimelineTableCellView cell;
    cell.resize(600, 40);
    cell.setTableView(&table);
    cell.show();
    auto* clip = new RecordingClip;
    cell.mutableClipCells().push_back(clip);
    cell.addSubview(clip);
    clip->setFrame(QRectF(100, 0, 200, 40));
    ASSERT_EQ(clip->geometry(), QRect(100, 0, 200, 40));

    ScriptedClipMenus menus;
    menus.choose = ClipMenuTag::kPlayTimeline;
    // The click is at 37 in the clip, whose frame starts at 100, so the table is expected to play
    // from 137.
    QTest::mouseClick(clip, Qt::RightButton, Qt::NoModifier, QPoint(37, 10));
    EXPECT_EQ(clip->log, (std::vector<std::string>{"menu at 37", "play"}));
    ASSERT_EQ(menus.shown.size(), 1U);
    EXPECT_EQ(menus.shown[0], (std::vector<int>{ClipMenuTag::kPlayClip, ClipMenuTag::kPlayTimeline, ClipMenuTag::kDelete}));
    // The table selected this clip alone, then played from the click's place in the table.
    EXPECT_EQ(table.log, (std::vector<std::string>{"select 1", "play 137"}));

    // Outside a row cell the menu still opens; play reaches nobody.
    RecordingClip lone;
    lone.setFrame(QRectF(0, 0, 80, 40));
    // The scripted menus are still in scope, so the same item is chosen here; with no cell or
    // table around the clip, its own log is the one place the action shows.
    lone.showContextMenu(QPointF(12, 5));
    EXPECT_EQ(lone.log, (std::vector<std::string>{"menu at 12", "play"}));
}

TEST(ClipViewBaseTest, TheProgressLineFollowsTheProgress) {
    RecordingClip clip;
    clip.setFrame(QRectF(0, 0, 200, 40));
    EXPECT_TRUE(clip.progressView()->isHidden());
    clip.playCellStart(0.0);
    EXPECT_FALSE(clip.progressView()->isHidden());
    clip.playCellUpdate(0.5);
    // Half of 200 points puts the line at x = 100, one point wide and over the full height.
    EXPECT_EQ(clip.progressView()->geometry(), QRect(100, 0, 1, 40));
    clip.playCellEnd(1.0);
    EXPECT_TRUE(clip.progressView()->isHidden());
}

TEST(ClipViewBaseTest, TheDragImageOfATwoHourClipCoversAtMostThreeViewportWidths) {
    // 2 h at 38.5 points per frame and 25 fps: 6,930,000 points, beyond what a widget or an image
    // may be; the drag image covers only the rendered region.
    auto ruler = FramesRuler(38.5);
    RecordingTable table;
    table.ruler = ruler.get();
    table.contentWidth = 800;
    LTimelineTableCellView cell;
    cell.resize(800, 40);
    cell.setTableView(&table);
    // The view shows 3,000,000 to 3,000,800 of the document, far from both ends of the clip, so
    // neither end cuts the region short.
    cell.setVisibleDocumentRect(3'000'000, 800);
    auto* clip = new RecordingClip;
    cell.mutableClipCells().push_back(clip);
    cell.addSubview(clip);
    const double width = 2 * 3600 * 25 * 38.5;
    clip->setFrame(QRectF(0, 0, width, 40));
    // Realised only over the view plus one viewport width either side.
    EXPECT_EQ(clip->geometry(), QRect(-800, 0, 2400, 40));
    // The offset is where the widget begins within the clip, 2,999,200. Less the scroll position
    // of 3,000,000, that is the -800 of the geometry.
    EXPECT_EQ(clip->realisedOffset(), 3'000'000 - 800);

    const LTimelineClipView::DraggedThumbnail drag = clip->draggedThumbnail();
    // The region is in the clip's coordinates, whereas the geometry above is in the cell's; both
    // describe the same 2400 points.
    EXPECT_EQ(drag.region, QRectF(3'000'000 - 800, 0, 2400, 40));
    EXPECT_LE(drag.image.width(), 3 * 800);
    EXPECT_EQ(drag.image.height(), 40);
    // Rendered in the quick mode, and the mask is cleared after.
    EXPECT_NE(std::find(clip->log.begin(), clip->log.end(), "content live"), clip->log.end());
    EXPECT_EQ(clip->liveChangeMask(), 0U);
    EXPECT_TRUE(Near(drag.image.pixelColor(1200, 20), QColor(30, 37, 54)));
}

}  // namespace
