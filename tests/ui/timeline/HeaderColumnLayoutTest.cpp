// The header column's arithmetic and drag states, without widgets.

#include <gtest/gtest.h>

#include "timeline/HeaderColumnLayout.h"
#include "timeline/HeaderItemLayout.h"

// Checks the column's geometry and drag rules on plain numbers, rectangles and flags. Arrange
// stacks the headers, its frames go to TargetIndex to find the header under a point, and
// ReportedRow then decides whether that row is passed on. HeaderColumnDrag first classifies a
// press and then carries a drag from begin through move to finish, so its steps depend on the ones
// before. HeaderItemLook and HeaderItemLayout derive from the header type which controls show and
// where they sit.
TEST(HeaderColumnLayout, HeadersAbutFromTheTopAndTheOffsetMovesTheContentUp) {
    const auto l = HeaderColumnLayout::Arrange({118, 61, 79}, 200, 0, false);
    ASSERT_EQ(l.itemFrames.size(), 3u);
    EXPECT_EQ(l.itemFrames[0], QRectF(0, 0, 200, 118));
    EXPECT_EQ(l.itemFrames[1], QRectF(0, 118, 200, 61));
    EXPECT_EQ(l.itemFrames[2], QRectF(0, 179, 200, 79));
    EXPECT_EQ(l.contentFrame, QRectF(0, 0, 200, 258));
    EXPECT_FALSE(l.addButtonFrame.has_value());

    const auto scrolled = HeaderColumnLayout::Arrange({118, 61, 79}, 200, 40, true);
    // The headers add up to 118 + 61 + 79 = 258, and the button adds a strip of 60. The offset of
    // 40 changes the content's top but not its height.
    EXPECT_EQ(scrolled.contentFrame, QRectF(0, -40, 200, 258 + 60));
    // The button lies 19 points above the content's bottom, centred.
    EXPECT_EQ(*scrolled.addButtonFrame, QRectF(83, 318 - 19 - 34, 34, 34));
}

TEST(HeaderColumnLayout, EmptyColumnWithTheAddButtonIsSixtyPointsHigh) {
    // The odd width gives x = (171 − 34) / 2 = 68.5, so the frame must keep fractions and not
    // round to whole points.
    for (const double width : {200.0, 171.0}) {
        const auto l = HeaderColumnLayout::Arrange({}, width, 0, true);
        EXPECT_EQ(l.contentFrame.height(), 60);
        ASSERT_TRUE(l.addButtonFrame.has_value());
        // {(w − 34)/2, 19, 34, 34} measured from the bottom: 60 − 19 − 34 = 7 from the top.
        EXPECT_EQ(*l.addButtonFrame, QRectF((width - 34) / 2, 7, 34, 34));
        EXPECT_EQ(l.contentFrame.height() - l.addButtonFrame->bottom(), 19);
    }
}

TEST(HeaderColumnLayout, SlidesStartOneHeightAwayOnTheSideTheDragCameFrom) {
    // The place is 118 and the header 61 high: 118 − 61 = 57 starts above it and 118 + 61 = 179
    // below it.
    EXPECT_EQ(HeaderColumnLayout::InsertSlideStartY(118, 61, false), 57);   // from above
    EXPECT_EQ(HeaderColumnLayout::InsertSlideStartY(118, 61, true), 179);   // from below
    // The displaced header travels against the dragged one, so the same flag gives the opposite
    // side.
    EXPECT_EQ(HeaderColumnLayout::AffectedSlideStartY(118, 61, false), 179);
    EXPECT_EQ(HeaderColumnLayout::AffectedSlideStartY(118, 61, true), 57);
}

TEST(HeaderColumnLayout, DragTargetSkipsTheDraggedHeaderAndNeverReportsTheFirstRow) {
    // The rows span 0 to 118, 118 to 179 and 179 to 240. The top edge counts as inside and the
    // bottom edge does not, so y = 118 finds row 1 and y = 240 finds nothing.
    const auto frames = HeaderColumnLayout::Arrange({118, 61, 61}, 200, 0, false).itemFrames;
    struct Case {
        QPointF at;
        int64_t dragged;
        int64_t target;
        bool reported;
    };
    const Case cases[] = {
        {{10, 10}, 2, 0, false},     // over the first row: found, not reported
        {{10, 130}, 2, 1, true},
        {{10, 130}, 1, -1, false},   // over the dragged header itself
        {{10, 118}, 2, 1, true},     // the border belongs to the lower header
        {{10, 179}, 1, 2, true},
        {{10, 240}, 1, -1, false},   // below the last header
        {{210, 130}, 2, -1, false},  // right of the column
    };
    for (const Case& c : cases) {
        // The target is −1 when the point hits no header or the dragged one. ReportedRow turns
        // both −1 and 0 into an empty value, so a caller must test it before use.
        const int64_t target = HeaderColumnLayout::TargetIndex(frames, c.dragged, c.at);
        EXPECT_EQ(target, c.target) << c.at.y();
        EXPECT_EQ(HeaderColumnLayout::ReportedRow(target).has_value(), c.reported) << c.at.y();
    }
    EXPECT_EQ(*HeaderColumnLayout::ReportedRow(2), 2.0);
}

TEST(HeaderColumnLayout, DragImageStaysWithinTheBand) {
    // Band 100..400, image 60 high, grabbed 20 below its top.
    EXPECT_EQ(HeaderColumnLayout::DragImageTop(200, 20, 60, 100, 400), 180);
    // 90 − 20 = 70 would lie above the band, so the top becomes 100.
    EXPECT_EQ(HeaderColumnLayout::DragImageTop(90, 20, 60, 100, 400), 100);
    EXPECT_EQ(HeaderColumnLayout::DragImageTop(-500, 20, 60, 100, 400), 100);
    // 399 − 20 = 379 would put the bottom at 439, so the top is held at 400 − 60 = 340.
    EXPECT_EQ(HeaderColumnLayout::DragImageTop(399, 20, 60, 100, 400), 340);
    EXPECT_EQ(HeaderColumnLayout::DragImageTop(5000, 20, 60, 100, 400), 340);
    // Taller than the band: pinned to its top.
    EXPECT_EQ(HeaderColumnLayout::DragImageTop(300, 20, 500, 100, 400), 100);
}

TEST(HeaderColumnDrag, PressPicksTheSelectedHandleElseSelectsTheHeader) {
    using K = HeaderColumnDrag::PressKind;
    // There is one hit entry per header, and the resulting index is the entry's position. A drag
    // needs all three flags set in the same entry; an entry that is hit but lacks one of the other
    // two is selected.
    struct Case {
        std::vector<HeaderHit> hits;
        K kind;
        int64_t index;
    };
    const Case cases[] = {
        {{{true, true, true}, {false, false, false}}, K::Drag, 0},
        // On the handle of a header that is not selected: selects it.
        {{{false, false, false}, {true, true, false}}, K::Select, 1},
        {{{false, false, false}, {true, false, true}}, K::Select, 1},
        {{{false, false, false}, {false, false, false}}, K::Nothing, -1},
        {{}, K::Nothing, -1},
    };
    for (const Case& c : cases) {
        const auto press = HeaderColumnDrag::Classify(c.hits);
        EXPECT_EQ(press.kind, c.kind);
        EXPECT_EQ(press.index, c.index);
    }
}

TEST(HeaderColumnDrag, StepsRememberTheDirectionAndEndOrCancelOnce) {
    HeaderColumnDrag drag;
    // Before begin there is no drag: move and finish refuse with false, and the index is −1.
    EXPECT_FALSE(drag.move(10));
    EXPECT_FALSE(drag.finish(false));
    EXPECT_EQ(drag.index(), -1);

    drag.begin(2, 100);
    EXPECT_TRUE(drag.dragging());
    EXPECT_EQ(drag.index(), 2);
    // Each step is compared with the previous position, not with the start. After 100, 80 is up;
    // 90 is then down, although it is still above 100.
    EXPECT_TRUE(drag.move(80));
    EXPECT_TRUE(drag.movedUp());
    EXPECT_TRUE(drag.move(90));
    EXPECT_FALSE(drag.movedUp());
    EXPECT_TRUE(drag.move(70));
    EXPECT_TRUE(drag.finish(true));
    EXPECT_EQ(drag.lastFinish(), HeaderColumnDrag::Finish::Cancelled);
    EXPECT_FALSE(drag.finish(false));  // a release after Escape ends nothing
    EXPECT_EQ(drag.lastFinish(), HeaderColumnDrag::Finish::Cancelled);
    EXPECT_EQ(drag.index(), -1);
    // The last step's direction lasts until the next drag's first step.
    EXPECT_TRUE(drag.movedUp());
    drag.begin(1, 10);
    EXPECT_TRUE(drag.movedUp());
    drag.move(20);
    EXPECT_TRUE(drag.finish(false));
    EXPECT_EQ(drag.lastFinish(), HeaderColumnDrag::Finish::Ended);
}

TEST(HeaderItemLook, ControlsShownByTypeHighlightAndDragState) {
    struct Case {
        int32_t type;
        bool highlighted, dragEnabled;
        bool drag, insert, del, percentage, mute;
    };
    // The handle needs both highlight and drag enabled, which is why types 2 and 3 show none here.
    // Insert follows the highlight alone, and so does delete except on type 1. The percentage and
    // mute columns depend on the type and not on the highlight.
    const Case cases[] = {
        {1, true, true, true, true, false, false, true},  // the main track never shows delete
        {1, false, false, false, false, false, false, true},
        {2, true, false, false, true, true, true, false},
        {3, false, true, false, false, false, true, false},
        {4, true, true, true, true, true, true, false},
        {5, true, true, true, true, true, false, false},   // effect: no percentage control
    };
    for (const Case& c : cases) {
        const auto look = HeaderItemLook::For(c.type, c.highlighted, c.dragEnabled);
        EXPECT_EQ(look.dragHandleShown, c.drag) << c.type;
        EXPECT_EQ(look.insertShown, c.insert) << c.type;
        EXPECT_EQ(look.deleteShown, c.del) << c.type;
        EXPECT_EQ(look.percentageShown, c.percentage) << c.type;
        EXPECT_EQ(look.muteOrLinkShown, c.mute) << c.type;
    }
    EXPECT_EQ(HeaderItemLook::For(2, true, false).backgroundColor, QColor(0x25, 0x25, 0x25));
    EXPECT_EQ(HeaderItemLook::For(2, false, false).backgroundColor, QColor(0x1e, 0x1e, 0x1e));
    EXPECT_EQ(HeaderItemLook::For(2, true, false).iconBGColor, QColor(0x21, 0x21, 0x21));
    EXPECT_EQ(HeaderItemLook::For(2, false, false).titleColor, QColor(0x49, 0x4c, 0x4c));
}

TEST(HeaderItemLayout, ShortHeadersPutTheButtonsAtTheBottomAndTheVisibleButtonInTheMuteSlot) {
    const auto main = HeaderItemLayout::For(1, 200, 118);
    const auto audio = HeaderItemLayout::For(2, 200, 61);
    EXPECT_EQ(audio.lock.bottom(), 61 - 3);
    // Type 2 shows no mute control, so its slot is free for the visible button. Type 1 does show
    // one, and there the two rectangles must differ.
    EXPECT_EQ(audio.visible, audio.muteOrLink);
    EXPECT_NE(main.visible, main.muteOrLink);
    EXPECT_EQ(audio.title.top() + 5, main.title.top());
    // (118 − 16) / 2 = 51, and 7 more gives 58: the icon sits a little below the middle.
    EXPECT_EQ(main.icon.top(), (118 - 16) / 2 + 7);
    // Everything fits inside the header.
    for (const auto& l : {main, audio, HeaderItemLayout::For(4, 180, 79), HeaderItemLayout::For(3, 180, 61)}) {
        // The header is as wide as the icon strip and the background together, so both widths are
        // needed for the bounds.
        const QRectF bounds(0, 0, l.iconBG.width() + l.background.width(), l.background.height());
        for (const QRectF& r : {l.lock, l.visible, l.deleteButton, l.insert, l.percentage, l.stepper, l.title}) {
            EXPECT_TRUE(bounds.contains(r)) << r.x() << "," << r.y();
        }
        // The handle's rectangle is relative to the background, not to the whole header, so it is
        // tested against a rectangle of the background's size at the origin.
        EXPECT_TRUE(QRectF(QPointF(0, 0), l.background.size()).contains(l.dragHandle));
    }
}
