// The row cell over clip views of fixed times: layout through a 25 fps ruler, tabs, the blank,
// selection, stacking, realisation along a long row, animation and the mouse handler.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPropertyAnimation>
#include <QTest>

#include <string>
#include <vector>

#include "ClipViewSupport.h"
#include "bridge/TimelineWrapper.h"
#include "support/SpinEventLoop.h"
#include "timeline/ClipViewKinds.h"
#include "timeline/LTimelineTableCellView.h"
#include "timeline/VETransitionClip.h"

namespace {

using namespace clipviewtest;

// A plain clip view of fixed times.
class TimedClip : public LTimelineClipView {
public:
    TimedClip(double start, double end) : start_(start), end_(end) {}
    double startTime() const override { return start_; }
    double endTime() const override { return end_; }
    double duration() const override { return end_ - start_; }
    void setTimes(double start, double end) {
        start_ = start;
        end_ = end;
    }

private:
    double start_;
    double end_;
};

// A plain clip view of fixed times that counts the recomputations of its cursor zones.
class CountingClip : public TimedClip {
public:
    using TimedClip::TimedClip;
    void resetCursorRects() override {
        ++resets;
        TimedClip::resetCursorRects();
    }
    int resets = 0;
};

// A tabbed clip view of fixed times (no clip data).
class TimedLap : public VELapClip {
public:
    TimedLap(double start, double end) : VELapClip(nullptr), start_(start), end_(end) {}
    double startTime() const override { return start_; }
    double endTime() const override { return end_; }

private:
    double start_;
    double end_;
};

// A transition view of fixed times.
class TimedTransition : public VETransitionClip {
public:
    TimedTransition(double start, double end) : VETransitionClip(nullptr), start_(start), end_(end) {}
    double startTime() const override { return start_; }
    double endTime() const override { return end_; }

private:
    double start_;
    double end_;
};

class RowCellTest : public ::testing::Test {
protected:
    void SetUp() override {
        // No animation moment left by an earlier test of the process: frames jump unless a test marks one.
        TimelineWrapper::setClock({});
        // 1 point per frame at 25 fps: 40 ms per point; the timeline starts at x = 10.
        ruler = FramesRuler(1.0, 10.0);
        delegate.ruler = ruler.get();
        cell.resize(800, 40);
        cell.setDelegate(&delegate);
        cell.show();
    }
    template <class View>
    View* Add(View* view) {
        cell.addSliceCells({view}, false);
        return view;
    }

    std::unique_ptr<LTimelineRulerView> ruler;
    RecordingCellDelegate delegate;
    LTimelineTableCellView cell;
};

TEST_F(RowCellTest, ClipsAreLaidOutByTimeAndNeverNarrowerThanTwoPoints) {
    TimedClip* a = Add(new TimedClip(400, 2400));
    TimedClip* tiny = Add(new TimedClip(4000, 4000.5));
    EXPECT_EQ(a->frame(), QRectF(20, 0, 50, 40));
    EXPECT_EQ(tiny->frame(), QRectF(110, 0, 2, 40));
    EXPECT_EQ(cell.maxTime(), 112);
    EXPECT_EQ(a->geometry(), QRect(20, 0, 50, 40));

    // A new view starts as a one-point sliver at the centre of its place.
    TimedClip fresh(800, 1600);
    cell.mutableClipCells().push_back(&fresh);
    cell.addSubview(&fresh);
    TimelineWrapper::markAnimationMoment();
    const QRectF target(30, 0, 20, 40);
    cell.layoutSubViews(false, false);
    QPropertyAnimation* animation = cell.frameAnimation(&fresh);
    ASSERT_NE(animation, nullptr);
    EXPECT_EQ(animation->startValue().toRectF(), QRectF(40, 0, 1, 40));
    EXPECT_EQ(animation->endValue().toRectF(), target);
    ASSERT_TRUE(SpinUntil([&] { return fresh.frame() == target; }));
    cell.mutableClipCells().pop_back();
    fresh.setParent(nullptr);
}

TEST_F(RowCellTest, FramesAnimateOnlyAfterAnUndoAndOnlyWithinView) {
    TimedClip* a = Add(new TimedClip(400, 2400));
    TimedClip* still = Add(new TimedClip(6000, 7000));
    // Outside the animation window: frames jump.
    ASSERT_TRUE(SpinUntil([] { return !TimelineWrapper::canAnimate(); }, 3000));
    a->setTimes(800, 2800);
    cell.layoutSubViews(false, false);
    EXPECT_EQ(cell.frameAnimation(a), nullptr);
    EXPECT_EQ(a->frame(), QRectF(30, 0, 50, 40));

    // Within a second after an undo: a view that stays where it is does not slide (each layout of
    // that second, a zoom's among them, would start one for every view in sight); in view, it
    // animates; to a place out of view, it jumps.
    TimelineWrapper::markAnimationMoment();
    const size_t slidesBefore = cell.findChildren<QPropertyAnimation*>().size();
    cell.layoutSubViews(false, false);
    EXPECT_EQ(cell.frameAnimation(a), nullptr);
    EXPECT_EQ(cell.frameAnimation(still), nullptr);
    EXPECT_EQ(cell.findChildren<QPropertyAnimation*>().size(), slidesBefore);
    a->setTimes(1200, 3200);
    cell.layoutSubViews(false, false);
    EXPECT_NE(cell.frameAnimation(a), nullptr);
    EXPECT_EQ(cell.frameAnimation(still), nullptr);
    a->setTimes(400000, 402000);
    cell.layoutSubViews(false, false);
    EXPECT_EQ(cell.frameAnimation(a), nullptr);
    EXPECT_EQ(a->frame(), QRectF(10010, 0, 50, 40));
}

TEST_F(RowCellTest, TabsOfClipsStartingTogetherStandSideBySide) {
    TimedLap* a = Add(new TimedLap(1000, 3000));
    TimedLap* b = Add(new TimedLap(1000, 2000));
    TimedLap* c = Add(new TimedLap(1000, 5000));
    TimedLap* d = Add(new TimedLap(1005, 5000));
    TimedLap* e = Add(new TimedLap(1010, 5000));
    EXPECT_EQ(a->currentOffset(), 0.0);
    EXPECT_EQ(b->currentOffset(), 17.0);
    EXPECT_EQ(c->currentOffset(), 34.0);
    EXPECT_EQ(d->currentOffset(), 51.0);  // 5 ms after the others: follows the last of them
    EXPECT_EQ(e->currentOffset(), 68.0);  // 10 ms after a, b, c but 5 ms after d
}

TEST_F(RowCellTest, AClickInAGapShowsTheBlankBetweenItsNeighbours) {
    TimedClip* a = Add(new TimedClip(400, 2400));    // 20 .. 70
    TimedClip* b = Add(new TimedClip(4000, 6000));   // 110 .. 160
    EXPECT_FALSE(cell.blankShown());  // the first layout hid the fresh blank

    EXPECT_TRUE(cell.testAndDisplayBlank(90));
    EXPECT_EQ(cell.blankLeftRefCell(), a);
    EXPECT_EQ(cell.blankRightRefCell(), b);
    EXPECT_EQ(cell.blankView()->frame(), QRectF(70, 0, 40, 40));
    EXPECT_EQ(cell.blankView()->geometry(), QRect(70, 0, 40, 40));

    // Before the first clip: from time 0.
    EXPECT_TRUE(cell.testAndDisplayBlank(15));
    EXPECT_EQ(cell.blankLeftRefCell(), nullptr);
    EXPECT_EQ(cell.blankView()->frame(), QRectF(10, 0, 10, 40));
    // After the last clip or inside one: none.
    cell.clearBlank();
    EXPECT_FALSE(cell.testAndDisplayBlank(300));
    EXPECT_FALSE(cell.testAndDisplayBlank(30));
    EXPECT_FALSE(cell.blankShown());

    // The blank follows its clips; moving the left clip off the row removes it at the next layout.
    ASSERT_TRUE(cell.testAndDisplayBlank(90));
    b->setTimes(4400, 6400);
    cell.layoutSubViews(false, false);
    EXPECT_EQ(cell.blankView()->frame(), QRectF(70, 0, 50, 40));
    cell.mutableClipCells().erase(cell.mutableClipCells().begin());
    cell.layoutSubViews(false, false);
    EXPECT_FALSE(cell.blankShown());
    delete a;
}

TEST_F(RowCellTest, RippleDeleteInABlankFromTimeZeroRemovesUpToTheNextClip) {
    Add(new TimedClip(4000, 6000));
    ASSERT_TRUE(cell.testAndDisplayBlank(50));
    ScriptedClipMenus menus;
    menus.choose = ClipMenuTag::kRippleDelete;
    QTest::mouseClick(cell.blankView(), Qt::RightButton, Qt::NoModifier, QPoint(5, 5));
    ASSERT_EQ(menus.shown.size(), 1U);
    using namespace ClipMenuTag;
    EXPECT_EQ(menus.shown[0], (std::vector<int>{kPlayTimeline, kSeparator, kPaste, kAddMarkerInTimeline, kSeparator, kRippleDelete}));
    // Without a track there is no timeline to paste into.
    EXPECT_FALSE(menus.enabled[0].at(kPaste));
    ASSERT_EQ(delegate.removed.size(), 1U);
    EXPECT_EQ(delegate.removed[0], TLWMakeRange(0, 4000));
    EXPECT_FALSE(cell.blankShown());
}

TEST_F(RowCellTest, SelectionStaysWithinTheRowAndBoxSelectionFollowsTheRectangle) {
    TimedClip* a = Add(new TimedClip(400, 2400));
    TimedClip* b = Add(new TimedClip(4000, 6000));
    TimedClip stranger(0, 100);
    cell.selectSlices({a, &stranger}, false);
    EXPECT_TRUE(a->selected());
    EXPECT_FALSE(stranger.selected());
    cell.selectSlices({b}, true);
    EXPECT_TRUE(a->selected() && b->selected());
    cell.selectSlices({b}, false);
    EXPECT_FALSE(a->selected());
    cell.deselectSlices({b});
    EXPECT_FALSE(b->selected());

    const auto boxed = cell.boxSelectSlicesInRect(QRectF(60, 0, 60, 40));
    ASSERT_TRUE(boxed.has_value());
    EXPECT_EQ(boxed->size(), 2U);
    const auto onlyB = cell.boxSelectSlicesInRect(QRectF(120, 0, 10, 40));
    EXPECT_EQ(*onlyB, std::vector<LTimelineClipView*>{b});
    EXPECT_FALSE(a->selected());
}

TEST_F(RowCellTest, TransitionsStayAboveOtherViews) {
    TimedClip* a = Add(new TimedClip(400, 2400));
    TimedTransition* t = Add(new TimedTransition(2000, 2400));
    TimedClip* b = Add(new TimedClip(2000, 4000));
    EXPECT_EQ(cell.subviewOrder(), (std::vector<LTimelineClipView*>{a, b, t}));
    cell.raiseSubview(a);
    EXPECT_EQ(cell.subviewOrder(), (std::vector<LTimelineClipView*>{b, a, t}));
    // The widgets' stacking agrees: the transition is the topmost child at its place.
    EXPECT_EQ(cell.childAt(cell.widgetPoint(QPointF(65, 20)).toPoint()), t);
    // A click at the overlap hits the transition.
    EXPECT_EQ(cell.clipViewAtPoint(QPointF(65, 20)), t);
}

TEST_F(RowCellTest, LongRowsRealiseOnlyAroundTheView) {
    TimedClip* a = Add(new TimedClip(0, 3'600'000));  // 1 h: 90,000 points
    cell.setVisibleDocumentRect(50'000, 800);
    EXPECT_EQ(a->geometry(), QRect(-800, 0, 2400, 40));
    TimedClip* far = Add(new TimedClip(3'700'000, 3'800'000));
    EXPECT_TRUE(far->isHidden());
    cell.setVisibleDocumentRect(92'000, 800);
    EXPECT_FALSE(far->isHidden());
    EXPECT_EQ(far->geometry().x(), 92'510 - 92'000);
}

// A click after Select All deselects every other clip of a long row, nearly all of them out of
// view: each costs its flag and its redraw, and no clip's cursor zones are recomputed until they are
// asked for (then once, and right).
TEST_F(RowCellTest, DeselectingALongRowRecomputesCursorZonesOnlyWhereAskedFor) {
    std::vector<CountingClip*> clips;
    std::vector<LTimelineClipView*> views;
    for (int i = 0; i < 300; ++i) {
        clips.push_back(Add(new CountingClip(i * 2000.0, (i + 1) * 2000.0)));  // 50 points each
        views.push_back(clips.back());
    }
    cell.selectSlices(views, false);
    ASSERT_TRUE(clips[299]->selected());
    ASSERT_TRUE(clips[299]->isHidden());  // out of range
    for (CountingClip* clip : clips) {
        ASSERT_EQ(clip->cursorRects().size(), 2U);
        clip->resets = 0;
    }

    cell.deselectAllExcept({clips[5]});
    int resets = 0;
    for (CountingClip* clip : clips) {
        EXPECT_EQ(clip->selected(), clip == clips[5]);
        resets += clip->resets;
    }
    EXPECT_EQ(resets, 0);
    EXPECT_EQ(clips[299]->cursorRects().size(), 2U);
    EXPECT_EQ(clips[299]->cursorRects().size(), 2U);
    EXPECT_EQ(clips[299]->resets, 1);
    EXPECT_EQ(clips[5]->cursorRects().size(), 2U);
    EXPECT_EQ(clips[5]->resets, 0);
    // A hover over a deselected clip's edge asks for them too.
    QMouseEvent move(QEvent::MouseMove, QPointF(2, 20), clips[3]->mapToGlobal(QPointF(2, 20)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(clips[3], &move);
    EXPECT_EQ(clips[3]->cursor().shape(), Qt::SizeHorCursor);
    EXPECT_EQ(clips[3]->resets, 1);
}

// The row draws the marks of views of 2 points itself, in their stacking order and colours: under
// its widgets where no widget below shows another colour in their pixel columns, over them where no
// widget above shares a column; a mark between widgets of both kinds stays a widget, and then the
// row draws no mark over its widgets. A right click on a mark opens its clip's menu.
TEST_F(RowCellTest, TheRowDrawsNarrowMarksWhereTheOrderOfWidgetsShowsNoDifference) {
    const auto columnColour = [&](int x) { return cell.grab().toImage().pixelColor(x, 20); };
    const QColor grey = QColor::fromRgb(0x55, 0x55, 0x55);
    TimedClip* wide = Add(new TimedClip(400, 2400));         // x 20 to 70
    TimedClip* onWide = Add(new TimedClip(2360, 2360.5));    // 69, 2 points: above the wide one's last column
    TimedClip* alone = Add(new TimedClip(4000, 4000.5));     // 110
    TimedClip* touching = Add(new TimedClip(4040, 4040.5));  // 111: shares 111 with `alone`, above it
    QCoreApplication::processEvents();
    EXPECT_FALSE(wide->markDrawnByRow());
    EXPECT_FALSE(wide->isHidden());
    EXPECT_TRUE(onWide->markAboveWidgets()) << "a mark over a widget is drawn above it";
    ASSERT_NE(cell.markLayer(), nullptr);
    for (TimedClip* narrow : {onWide, alone, touching}) {
        EXPECT_TRUE(narrow->markDrawnByRow());
        EXPECT_TRUE(narrow->isHidden());
    }
    EXPECT_FALSE(alone->markAboveWidgets());
    EXPECT_FALSE(touching->markAboveWidgets());
    EXPECT_EQ(alone->geometry(), QRect(110, 0, 2, 40));
    EXPECT_EQ(touching->geometry(), QRect(111, 0, 2, 40));
    for (int x : {69, 70, 110, 112}) {
        EXPECT_EQ(columnColour(x), grey) << x;
    }
    EXPECT_EQ(columnColour(113), cell.grab().toImage().pixelColor(150, 20)) << "the row's own ground past the marks";

    // The selected mark shows the highlight where it is on top, and the one above covers it elsewhere.
    cell.selectSlices({alone}, false);
    QCoreApplication::processEvents();
    EXPECT_EQ(columnColour(110), alone->highlightedBorderColor());
    EXPECT_EQ(columnColour(111), grey) << "covered by the mark stacked above";
    cell.raiseSubview(alone);
    QCoreApplication::processEvents();
    EXPECT_TRUE(alone->markDrawnByRow());
    EXPECT_EQ(columnColour(111), alone->highlightedBorderColor());
    EXPECT_EQ(columnColour(112), grey);

    // Raised above it, the wide widget covers the mark's first column: the mark goes under the widgets.
    cell.raiseSubview(wide);
    cell.realiseClipViews();
    QCoreApplication::processEvents();
    EXPECT_TRUE(onWide->markDrawnByRow());
    EXPECT_FALSE(onWide->markAboveWidgets());
    EXPECT_EQ(cell.markLayer(), nullptr);
    EXPECT_EQ(columnColour(70), grey);

    ScriptedClipMenus menus;
    QTest::mouseClick(&cell, Qt::RightButton, Qt::NoModifier, QPoint(70, 20));
    ASSERT_EQ(menus.shown.size(), 1u);
    EXPECT_EQ(menus.shown[0], ClipMenu::Tags(*onWide->menuForEvent({})));

    // A wider frame makes a widget again.
    alone->setFrame(QRectF(110, 0, 20, 40));
    EXPECT_FALSE(alone->markDrawnByRow());
    EXPECT_FALSE(alone->isHidden());

    // Over a mark drawn over a widget, a mark of the same colour goes under the widgets; selected,
    // it must show above that mark and goes over them too, and under them again once deselected.
    Add(new TimedClip(6000, 8000));                        // x 160 to 210
    TimedClip* over = Add(new TimedClip(7960, 7960.5));    // 209, over the last column of the body
    TimedClip* beside = Add(new TimedClip(8000, 8000.5));  // 210, over the first mark's second column
    QCoreApplication::processEvents();
    EXPECT_TRUE(over->markAboveWidgets());
    EXPECT_TRUE(beside->markDrawnByRow());
    EXPECT_FALSE(beside->markAboveWidgets());
    cell.selectSlices({beside}, true);
    QCoreApplication::processEvents();
    EXPECT_TRUE(beside->markAboveWidgets());
    EXPECT_EQ(columnColour(210), beside->highlightedBorderColor());
    EXPECT_EQ(columnColour(209), grey);
    cell.deselectSlices({beside});
    QCoreApplication::processEvents();
    EXPECT_TRUE(beside->markDrawnByRow());
    EXPECT_FALSE(beside->markAboveWidgets());
    EXPECT_EQ(columnColour(210), grey);
    EXPECT_EQ(columnColour(211), grey);

    // A mark between two bodies is a widget of its own, and no mark is drawn over the widgets.
    Add(new TimedClip(12000, 14000));                          // x 310 to 360
    TimedClip* between = Add(new TimedClip(13960, 13960.5));  // 359
    Add(new TimedClip(14000, 16000));                          // 360 to 410, over the mark's second column
    QCoreApplication::processEvents();
    EXPECT_FALSE(between->markDrawnByRow());
    EXPECT_FALSE(between->isHidden());
    EXPECT_FALSE(over->markDrawnByRow());
    EXPECT_FALSE(over->isHidden());
    EXPECT_EQ(cell.markLayer(), nullptr);
    EXPECT_EQ(columnColour(209), grey);
}

// A handler that takes presses only.
struct PressTaker : RowCellMouseHandler {
    explicit PressTaker(std::vector<std::string>* log) : log(log) {}
    bool mousePress(QMouseEvent* e) override {
        log->push_back("press " + std::to_string(e->position().toPoint().x()));
        return true;
    }
    bool mouseMove(QMouseEvent*) override { return false; }
    bool mouseRelease(QMouseEvent*) override {
        log->push_back("release");
        return false;
    }
    bool keyPress(QKeyEvent*) override { return false; }
    std::vector<std::string>* log;
};

TEST_F(RowCellTest, PressesReachTheHandlerFirstOtherwiseTheCellSelectsOrShowsTheBlank) {
    TimedClip* a = Add(new TimedClip(400, 2400));
    Add(new TimedClip(4000, 6000));
    cell.show();
    // Without a handler: a click on a clip selects it, a click in a gap shows the blank.
    QTest::mouseClick(&cell, Qt::LeftButton, Qt::NoModifier, QPoint(30, 20));
    EXPECT_TRUE(a->selected());
    QTest::mouseClick(&cell, Qt::LeftButton, Qt::NoModifier, QPoint(90, 20));
    EXPECT_TRUE(cell.blankShown());
    EXPECT_FALSE(a->selected());

    std::vector<std::string> log;
    cell.setMouseHandler(std::make_unique<PressTaker>(&log));
    cell.clearBlank();
    QTest::mouseClick(&cell, Qt::LeftButton, Qt::NoModifier, QPoint(30, 20));
    EXPECT_EQ(log, (std::vector<std::string>{"press 30", "release"}));
    EXPECT_FALSE(a->selected());
    // A press on the clip view itself travels up to the cell and its handler.
    QTest::mouseClick(a, Qt::LeftButton, Qt::NoModifier, QPoint(5, 20));
    EXPECT_EQ(log.at(2), "press 25");
}

}  // namespace
