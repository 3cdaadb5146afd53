// The speed-curve canvas and its vertical ruler over the real curve library and curve editor: the
// ruler's scale, ticks, zoom and fit; the canvas's snapping, key point and handle drags (one undo
// step each), the context menu's choices and the lock.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QWheelEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <limits>

#include "attr/CubicBezierUtil.h"
#include "base/CommandManager.h"
#include "bridge/CurveEditorWrapper.h"
#include "timeline/CurveCanvasView.h"
#include "timeline/VerticalRulerDrawer.h"
#include "subeditors/speed/VerticalScalableRuler.h"
#include "timeline/CanvasPointerView.h"
#include "timeline/LTimelineRulerView.h"

namespace {

// From 1x up the value is speed - 1; below 1x it is 1 - 1 / speed. So 3x is 2 and 1/3x is -2, and
// slowing down mirrors speeding up around 0.
TEST(SpeedCurveValues, SpeedAndValueMapBothWays) {
    const std::pair<double, double> cases[] = {{1, 0}, {2, 1}, {0.5, -1}, {3, 2}, {1.0 / 3, -2}};
    for (const auto& [speed, value] : cases) {
        EXPECT_NEAR(EncodeCurveSpeed(speed), value, 1e-9) << speed;
        EXPECT_NEAR(DecodeCurveSpeed(value), speed, 1e-9) << value;
    }
}

TEST(SpeedRulerDrawer, TickSpacingFollowsTheFactorAndBadFactorsKeepIt) {
    // The factor is the number of points per unit of value. The gap is factor / 5 at 60 and 45,
    // three times that at 40 and 21, the factor itself at 20 and 10, twice it at 9 and 5, and four
    // times it at 4, which keeps ticks from crowding as the scale shrinks.
    const std::pair<double, double> cases[] = {{60, 12}, {45, 9}, {40, 24}, {21, 12.6}, {20, 20},
                                               {10, 10}, {9, 18},  {5, 10},  {4, 16}};
    VerticalRulerDrawer drawer;
    EXPECT_DOUBLE_EQ(drawer.factor(), 60);
    EXPECT_DOUBLE_EQ(drawer.lineGap(), 12);
    for (const auto& [factor, gap] : cases) {
        drawer.setFactor(factor);
        EXPECT_DOUBLE_EQ(drawer.factor(), factor);
        EXPECT_NEAR(drawer.lineGap(), gap, 1e-9) << factor;
    }
    drawer.setFactor(20);
    // Each bad factor must leave both the factor and the gap derived from it as they were. NaN
    // needs a check of its own kind, since comparing it with a limit is false either way.
    for (double bad : {0.0, -3.0, std::nan(""), std::numeric_limits<double>::infinity()}) {
        drawer.setFactor(bad);
        EXPECT_DOUBLE_EQ(drawer.factor(), 20) << bad;
        EXPECT_DOUBLE_EQ(drawer.lineGap(), 20) << bad;
    }
}

// Keeps the drawer's own order, which is from the 1x line up and then down, so the callers compare
// order as well as positions.
std::vector<std::pair<double, QString>> Labels(const VerticalRulerDrawer& drawer, double height, double midY) {
    std::vector<std::pair<double, QString>> out;
    for (const auto& tick : drawer.ticks(height, midY)) {
        if (!tick.label.isEmpty()) {
            out.emplace_back(tick.y, tick.label);
        }
    }
    return out;
}

TEST(SpeedRulerDrawer, LabelsEveryLongTick) {
    VerticalRulerDrawer drawer;
    drawer.setFactor(40);
    // At 40 the gap is 24 and every fifth tick is long, so labels stand 120 points or 3 units
    // apart. From 1x at 300, 420 is value 3 or 4x, and 180 is value -3 or 1/4. y grows towards
    // higher speeds.
    const std::vector<std::pair<double, QString>> at40 = {
        {300, "Original"}, {420, "4x"}, {540, "7x"}, {180, "1/4"}, {60, "1/7"}};
    EXPECT_EQ(Labels(drawer, 600, 300), at40);
    drawer.setFactor(60);
    // At 60 the long ticks are 60 points or one unit apart: 160 is 2x, 220 is 3x, and 40 is 1/2.
    // The next one up, at 280, is outside the height of 250.
    const std::vector<std::pair<double, QString>> at60 = {{100, "Original"}, {160, "2x"}, {220, "3x"}, {40, "1/2"}};
    EXPECT_EQ(Labels(drawer, 250, 100), at60);
    // The 1x line above the ruler: only the slower speeds have labels.
    const std::vector<std::pair<double, QString>> above = {{40, "1/3"}, {100, "1/2"}};
    // 1x at 160 is past the height of 150, yet the labels are still counted from it: 100 is one
    // unit below, 40 is two. They are sorted because their order does not matter here.
    auto high = Labels(drawer, 150, 160);
    std::sort(high.begin(), high.end());
    EXPECT_EQ(high, above);
    // Five short ticks per long one: at 60 the ticks are 12 points apart.
    int shortTicks = 0;
    for (const auto& tick : drawer.ticks(250, 100)) {
        shortTicks += tick.major ? 0 : 1;
    }
    // The long ticks stand at 40, 100, 160 and 220, and each accounts for five short ones.
    EXPECT_EQ(shortTicks, 4 * 5);
}

// The canvas sits in a scroll area with the vertical ruler at its left and the time ruler below.
// The vertical ruler sets the canvas's height, 63 times the factor, and scrolls the area; the time
// ruler gives the horizontal scale.
class SpeedCurveCanvasTest : public ::testing::Test {
protected:
    void SetUp() override {
        host.resize(700, 420);
        ruler = new VerticalScalableRuler(&host);
        ruler->setGeometry(0, 0, 60, 400);
        area = new QScrollArea(&host);
        area->setGeometry(60, 0, 600, 400);
        // The area must not resize the canvas to its viewport, since the canvas's height carries
        // the vertical scale.
        area->setWidgetResizable(false);
        canvas = new CurveCanvasView;
        canvas->resize(900, 3780);
        // The scroll area takes ownership of the canvas, which was made without a parent; the
        // other widgets are children of `host` and go with it.
        area->setWidget(canvas);
        speedRuler = new LTimelineRulerView(&host);
        speedRuler->setGeometry(60, 400, 600, 20);
        ASSERT_TRUE(speedRuler->setMeasurementUnits(QStringLiteral("seconds")));
        canvas->setSpeedRulerView(speedRuler);
        ruler->setScrollView(area);
        host.show();
        // Widgets are laid out and ready for input only once the window is exposed, and the tests
        // use real positions and mouse events.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    }
    // The flat curve over `durationMs` (five key points, evenly apart) with its middle key point
    // (index 2) at the value `middle`.
    void UseCurve(int durationMs, double middle = 0) {
        CubicCurve* curve = CreateDefaultSpeedCurve(durationMs);
        if (middle != 0) {
            // The point is moved on the bare curve before the canvas gets it, so a test starts
            // with nothing to undo.
            MoveCurvePoint(curve, 2, durationMs / 2.0, middle);
        }
        canvas->setCurve(curve);
        // The time ruler is fitted before the last point's x is taken, because that position
        // depends on its scale. The canvas is then made wide enough for the last point plus 40
        // pixels, and its height is left alone.
        speedRuler->fitSizeToDuration(durationMs);
        const double last = canvas->toUIPoint({double(durationMs), 0}).x();
        canvas->resize(std::max(900, int(last) + 40), canvas->height());
        // Goes back to the largest factor with 1x in the middle, so that a second UseCurve() in a
        // test does not inherit an earlier zoom.
        ruler->scaleRuler(60, 0);
    }
    std::vector<SpeedCurvePoint> Keys() {
        int n = 0;
        // The array is the caller's to free, but the points in it belong to the curve. They are
        // copied out, so a result does not follow later edits and must be fetched again after each
        // one.
        SpeedCurvePoint** keys = GetCurveKeyPoints(canvas->curve(), &n);
        std::vector<SpeedCurvePoint> out;
        for (int i = 0; i < n; ++i) {
            out.push_back(*keys[i]);
        }
        std::free(keys);
        return out;
    }
    // toUIPoint() gives the canvas's drawing coordinates; widgetPointOf() turns them into the
    // widget pixels that mouse events and rendered images use.
    QPoint At(const SpeedCurvePoint& k) const { return canvas->widgetPointOf(canvas->toUIPoint({k.time, k.value})); }
    CommandManager& Steps() { return *canvas->curveEditor()->undoManager(); }

    struct SnapDelegate : CurveCanvasViewDelegate {
        std::optional<bool> snap;
        int changes = 0;
        // An empty answer means that the delegate has no opinion, which the canvas treats like
        // false.
        std::optional<bool> curveCanvasViewShouldSnap(CurveCanvasView*) override { return snap; }
        void curveCanvasViewCurveDidChange(CurveCanvasView*) override { ++changes; }
    };

    QWidget host;
    VerticalScalableRuler* ruler = nullptr;
    QScrollArea* area = nullptr;
    CurveCanvasView* canvas = nullptr;
    LTimelineRulerView* speedRuler = nullptr;
    SnapDelegate delegate;
};

TEST_F(SpeedCurveCanvasTest, TheRulerHoldsTheScaleAndFitsAFlatCurve) {
    UseCurve(4000);
    const double minimum = ruler->minimumFactor();
    // At the smallest factor all 63 units just fit into the area above the horizontal scroll bar.
    // That is 31.5 units on each side of 1x, and 32x is value 31.
    EXPECT_NEAR(minimum, (area->height() - area->style()->pixelMetric(QStyle::PM_ScrollBarExtent)) / 63.0, 1e-9);
    // Factors outside the range are held to its ends: 1000 becomes 60, and 0.5 further down
    // becomes the minimum.
    ruler->scaleRuler(1000, 0);
    EXPECT_DOUBLE_EQ(ruler->rulerDrawer().factor(), 60);
    EXPECT_EQ(canvas->height(), 63 * 60);
    ruler->scaleRuler(0.5, 0);
    EXPECT_DOUBLE_EQ(ruler->rulerDrawer().factor(), minimum);
    // A flat curve fits at the largest scale with its value in the middle of the view.
    ruler->scaleToFit();
    EXPECT_DOUBLE_EQ(ruler->rulerDrawer().factor(), 60);
    // 1x lies at half the canvas's height, so this is how far the middle of the view is above it,
    // in pixels. Dividing by the factor gives the value shown in the middle.
    const double middleShown = canvas->height() / 2.0 - (area->verticalScrollBar()->value() + area->viewport()->height() / 2.0);
    EXPECT_NEAR(middleShown / 60, 0, 0.05);
    EXPECT_NEAR(ruler->midYInSelf(), ruler->height() - area->viewport()->height() / 2.0, 2);

    // A curve from 1x up to 8x (v 0..7) fits smaller, centred on 3.5.
    UseCurve(4000, 7);
    ruler->scaleToFit();
    // The 7 units of this curve would need 420 pixels at 60, more than the viewport has, so the
    // factor must come down.
    const double f = ruler->rulerDrawer().factor();
    EXPECT_LT(f, 60);
    EXPECT_GE(f, ruler->minimumFactor());
    const double shown = (canvas->height() / 2.0 - (area->verticalScrollBar()->value() + area->viewport()->height() / 2.0)) / f;
    EXPECT_NEAR(shown, 3.5, 0.3);
}

TEST_F(SpeedCurveCanvasTest, ZoomDragsOnlyInTheStripAndKeepTheCurvesMiddleWhen1xIsAway) {
    UseCurve(4000, 7);
    // 1x scrolled far away: the view is centred on v = 20.
    ruler->scaleRuler(60, 20);
    const QPoint outside(10, 200);
    QTest::mousePress(ruler, Qt::LeftButton, {}, outside);
    QTest::mouseMove(ruler, outside + QPoint(0, 30));
    QTest::mouseRelease(ruler, Qt::LeftButton, {}, outside + QPoint(0, 30));
    EXPECT_DOUBLE_EQ(ruler->rulerDrawer().factor(), 60) << "a press outside the strip does nothing";

    // The strip that takes the drag lies along the ruler's right edge; the press at x = 10 above
    // was outside it.
    const QPoint strip(ruler->width() - 5, 200);
    QTest::mousePress(ruler, Qt::LeftButton, {}, strip);
    QTest::mouseMove(ruler, strip + QPoint(0, 10));
    QTest::mouseMove(ruler, strip + QPoint(0, 20));
    QTest::mouseRelease(ruler, Qt::LeftButton, {}, strip + QPoint(0, 20));
    const double f = ruler->rulerDrawer().factor();
    // Dragging down by 20 pixels takes the factor from 60 to 40, one per pixel. It counts the
    // whole way from the press, over both moves.
    EXPECT_DOUBLE_EQ(f, 40);
    const auto region = ruler->getCurveRegion();
    ASSERT_TRUE(region);
    const double middle = (region->first + region->second) / 2;
    const double shown = (canvas->height() / 2.0 - (area->verticalScrollBar()->value() + area->viewport()->height() / 2.0)) / f;
    // With 1x out of view the zoom turns to the middle of the curve's own range, and does not stay
    // at the 20 the view was centred on.
    EXPECT_NEAR(shown, middle, 0.1);
}

TEST_F(SpeedCurveCanvasTest, TheRulerPaintsItsStripTicksAndLabels) {
    UseCurve(4000);
    QImage image(ruler->size(), QImage::Format_RGB32);
    ruler->render(&image);
    // midYInSelf() counts from the bottom of the ruler, image rows from the top, so it is turned
    // over here.
    const int mid = static_cast<int>(std::lround(ruler->height() - ruler->midYInSelf()));
    // Strip colour away from the ticks, the tick colour on the 1x line, white label pixels left of it.
    EXPECT_EQ(QColor(image.pixel(ruler->width() - 3, mid + 6)), QColor(0x23, 0x23, 0x23));
    EXPECT_EQ(QColor(image.pixel(ruler->width() - 3, mid)), QColor(0x37, 0x37, 0x37));
    EXPECT_EQ(QColor(image.pixel(5, mid + 30)), QColor(0x2b, 0x2b, 0x2b));
    int bright = 0;
    // Looks at the 17 rows around the 1x line and leaves out the 20 columns at the right, where
    // the strip and its ticks would be counted too.
    for (int y = mid - 8; y <= mid + 8; ++y) {
        for (int x = 0; x < ruler->width() - 20; ++x) {
            bright += QColor(image.pixel(x, y)).lightness() > 160 ? 1 : 0;
        }
    }
    EXPECT_GT(bright, 10) << "the label of the 1x line";
}

TEST_F(SpeedCurveCanvasTest, AlignYSnapsTo1xAndVisibleGridLinesOnlyWhenAsked) {
    UseCurve(4000);
    canvas->setDelegate(&delegate);
    const double anchor = canvas->yAnchor();
    // Grid lines follow the long ticks, every fifth one: 5 * 12 = 60 points at this scale.
    const double gap = 5 * ruler->rulerDrawer().lineGap();
    struct Case {
        std::optional<bool> snap;
        double y, expected;
    };
    const Case cases[] = {{std::nullopt, anchor + 3, anchor + 3}, {false, anchor + 3, anchor + 3},
                          {true, anchor + 6.9, anchor},           {true, anchor + 7, anchor + 7},
                          {true, anchor + gap - 5, anchor + gap},  {true, anchor - gap + 6, anchor - gap},
                          {true, anchor + 20 * gap, anchor + 20 * gap}};  // a grid line out of view
    for (const Case& c : cases) {
        delegate.snap = c.snap;
        EXPECT_DOUBLE_EQ(canvas->alignY(c.y), c.expected) << c.y - anchor;
    }
}

TEST_F(SpeedCurveCanvasTest, AKeyPointDragChangesOnlyItsValueAsOneStep) {
    UseCurve(4000);
    canvas->setDelegate(&delegate);
    delegate.snap = true;
    std::vector<SpeedCurvePoint> keys = Keys();
    ASSERT_EQ(keys.size(), 5u);
    const QPoint from = At(keys[2]);

    // A press without movement selects, moves the marker and tells the owner, but records nothing.
    QTest::mousePress(canvas, Qt::LeftButton, {}, from);
    // The speed label shows while the button is held; the check after the release finds it gone.
    EXPECT_TRUE(canvas->drawSpeedValue());
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, from);
    EXPECT_EQ(GetCurveSelectedPoint(canvas->curve()), 2);
    EXPECT_FALSE(Steps().CanUndo());
    // The press and release together tell the owner once, even though the curve itself has not
    // changed.
    EXPECT_EQ(delegate.changes, 1);
    EXPECT_NEAR(speedRuler->markerLocation(), canvas->toUIPoint({keys[2].time, keys[2].value}).x(), 1e-6);
    EXPECT_FALSE(canvas->drawSpeedValue());

    // Up to near the 2x grid line (60 points above 1x): snaps to exactly v = 1.
    QTest::mousePress(canvas, Qt::LeftButton, {}, from);
    QTest::mouseMove(canvas, from + QPoint(15, -30));
    // 57 pixels up is a value of 0.95, 3 pixels short of the line at 60, so it snaps to 1, which
    // is 2x. The 25 pixels sideways must have no effect.
    QTest::mouseMove(canvas, from + QPoint(25, -57));
    QTest::mouseMove(canvas, QPoint(-50, -50));  // outside: ignored
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, QPoint(-50, -50));
    // The points are copies, so they are read anew after the drag and compared with the last
    // position inside the canvas.
    keys = Keys();
    EXPECT_DOUBLE_EQ(keys[2].time, 2000) << "time never changes by dragging";
    EXPECT_NEAR(keys[2].value, 1.0, 1e-3);
    EXPECT_NEAR(DecodeCurveSpeed(keys[2].value), 2.0, 2e-3);
    ASSERT_TRUE(Steps().CanUndo());
    canvas->undo();
    EXPECT_NEAR(Keys()[2].value, 0.0, 1e-6);
    EXPECT_FALSE(Steps().CanUndo()) << "the whole drag was one step";
}

TEST_F(SpeedCurveCanvasTest, HandlesStopAtTheirPointAndShiftOrCtrlSkipsThem) {
    // The middle point is raised so that the curve bends and its handles stand clear of the point.
    UseCurve(4000, 2);
    std::vector<SpeedCurvePoint> keys = Keys();
    ASSERT_EQ(keys.size(), 5u);
    const QPointF anchor = canvas->toUIPoint({keys[2].time, keys[2].value});
    const QPointF out = canvas->toUIPoint(keys[2].segment.ctrl1);
    // If handle and point were nearer than this, a press on the handle could also hit the point,
    // and the Shift check below would grab that instead of nothing.
    ASSERT_GT(std::hypot(out.x() - anchor.x(), out.y() - anchor.y()), CurveCanvasView::kHitHalf * 2)
        << "the handle lies apart from its point";
    // With Shift a press on the handle grabs nothing (the key point is not under it).
    QTest::mousePress(canvas, Qt::LeftButton, Qt::ShiftModifier, canvas->widgetPointOf(out));
    EXPECT_EQ(canvas->grab(), CurveCanvasView::Grab::kNone);
    QTest::mouseRelease(canvas, Qt::LeftButton, Qt::ShiftModifier, canvas->widgetPointOf(out));

    // The out-handle dragged far left of its point stops at the point's x.
    QTest::mousePress(canvas, Qt::LeftButton, {}, canvas->widgetPointOf(out));
    // The grab is read between press and release, while the drag is under way.
    EXPECT_EQ(canvas->grab(), CurveCanvasView::Grab::kOutHandle);
    // 80 pixels left of the key point lies beyond what the out-handle may reach; the 30 pixels of
    // height are a free change.
    const QPoint left = canvas->widgetPointOf(QPointF(anchor.x() - 80, out.y() + 30));
    QTest::mouseMove(canvas, left);
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, left);
    keys = Keys();
    // The handle's time may not fall before its point's, or the curve would run backwards in time;
    // 1 ms is left for rounding to pixels.
    EXPECT_GE(keys[2].segment.ctrl1.x, keys[2].time - 1.0);
    EXPECT_EQ(GetCurveSelectedPoint(canvas->curve()), 2);
    ASSERT_TRUE(Steps().CanUndo());
    canvas->undo();
    // The handle's drag, too, was a single step.
    EXPECT_FALSE(Steps().CanUndo());
}

TEST_F(SpeedCurveCanvasTest, MenuChoicesLockAndShortSpans) {
    UseCurve(4000);
    const std::vector<SpeedCurvePoint> keys = Keys();
    // contextChoiceAt() takes drawing coordinates, not the widget pixels At() gives for the mouse.
    const auto view = [&](const SpeedCurvePoint& k) { return canvas->toUIPoint({k.time, k.value}); };
    auto choice = canvas->contextChoiceAt(view(keys[2]));
    ASSERT_TRUE(choice);
    EXPECT_TRUE(choice->remove);
    EXPECT_EQ(choice->index, 2);
    for (const SpeedCurvePoint& end : {keys.front(), keys.back()}) {
        choice = canvas->contextChoiceAt(view(end));
        ASSERT_TRUE(choice);
        EXPECT_FALSE(choice->remove) << "the first and last points offer Add Point";
    }
    // At 1500 ms the spot lies between the key points at 1000 and 2000, and two units above the
    // flat curve, so adding is offered instead of removing.
    choice = canvas->contextChoiceAt(canvas->toUIPoint({1500, 2}));
    ASSERT_TRUE(choice);
    EXPECT_TRUE(choice->enabled);
    // An index that names no point is ignored and leaves the count at five.
    canvas->removePointAtIndex(-1);
    EXPECT_EQ(Keys().size(), 5u);

    // Locked: the mouse does nothing, the owner's operations still work.
    canvas->lockCurve(true);
    // No choice at all comes back while locked, unlike the short span below, which gives a choice
    // that is disabled.
    EXPECT_FALSE(canvas->contextChoiceAt(view(keys[2])));
    QTest::mousePress(canvas, Qt::LeftButton, {}, At(keys[2]));
    QTest::mouseMove(canvas, At(keys[2]) + QPoint(0, -40));
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, At(keys[2]) + QPoint(0, -40));
    // The drag moved 40 pixels, well over half a unit, so an unlocked canvas would have recorded a
    // step.
    EXPECT_FALSE(Steps().CanUndo());
    // The lock stops the user's mouse and menu, not calls from the owner, so add, remove and undo
    // must change the count as usual.
    canvas->addPointAtPos(canvas->toUIPoint({2500, 1}), false);
    EXPECT_EQ(Keys().size(), 6u);
    canvas->removePointAtIndex(2);
    EXPECT_EQ(Keys().size(), 5u);
    canvas->undo();
    EXPECT_EQ(Keys().size(), 6u);
    canvas->lockCurve(false);

    // Five frames (200 ms at 25 fps): no point can be added; 50 ms: no key point tags.
    UseCurve(200);
    choice = canvas->contextChoiceAt(canvas->toUIPoint({100, 3}));
    ASSERT_TRUE(choice);
    EXPECT_FALSE(choice->remove);
    EXPECT_FALSE(choice->enabled);
    EXPECT_EQ(canvas->curveKeyPoints().size(), 2u) << "a short span still has its tags";
    UseCurve(50);
    EXPECT_TRUE(canvas->curveKeyPoints().empty()) << "a 50 ms span has no key point tags";
}

TEST(SpeedCurveLabels, SpeedTextOfValues) {
    // The value is turned into a speed with one decimal; below 1x the reciprocal is written under
    // "1/", so -3 reads 1/4.0.
    const std::pair<double, const char*> cases[] = {{1, "2.0"}, {-1, "1/2.0"}, {0, "1.0"}, {2, "3.0"}, {-3, "1/4.0"}};
    for (const auto& [value, text] : cases) {
        EXPECT_EQ(CurveCanvasView::SpeedLabelText(value), QString::fromLatin1(text)) << value;
    }
}

TEST(SpeedCurvePointer, SmallMovesAreDroppedAndTheMouseLineHidesNearThePlayHead) {
    CanvasPointerView pointer;
    pointer.setPointerLoc(100);
    pointer.setPointerLoc(100.4);
    EXPECT_DOUBLE_EQ(pointer.pointerLoc(), 100);
    // 100.6 is compared with the 100 that was kept, not with the dropped 100.4; the move is 0.6
    // and counts.
    pointer.setPointerLoc(100.6);
    EXPECT_DOUBLE_EQ(pointer.pointerLoc(), 100.6);
    struct Case {
        double mouseX;
        bool inside, draw, shown;
    };
    // The play head stands at 100.6. A mouse at 101.5 is 0.9 away, too near for a second line; at
    // 150 the line shows, unless the mouse is outside or the line is switched off.
    const Case cases[] = {{150, true, true, true}, {101.5, true, true, false}, {150, false, true, false},
                          {150, true, false, false}};
    for (const Case& c : cases) {
        pointer.setDrawMouseline(c.draw);
        pointer.setMouseLoc(QPointF(c.mouseX, 10), c.inside);
        EXPECT_EQ(pointer.showsMouseLine(), c.shown) << c.mouseX;
    }
    // The pointer view must let mouse events pass through, or it would take the clicks meant for
    // what lies beneath it.
    EXPECT_TRUE(pointer.testAttribute(Qt::WA_TransparentForMouseEvents));
}

TEST_F(SpeedCurveCanvasTest, DrawingShowsTheSelectionAndKeepsDotsClear) {
    UseCurve(4000, 2);
    std::vector<SpeedCurvePoint> keys = Keys();
    ASSERT_EQ(keys.size(), 5u);
    QTest::mouseClick(canvas, Qt::LeftButton, {}, At(keys[2]));
    ASSERT_EQ(GetCurveSelectedPoint(canvas->curve()), 2);
    // Renders the whole canvas, including what is scrolled out of view, so widget positions can be
    // used directly as pixel positions in the image.
    const auto render = [&] {
        QImage image(canvas->size(), QImage::Format_RGB32);
        canvas->render(&image);
        return image;
    };
    // Compares channels by a margin instead of an exact colour, because a translucent or smoothed
    // line mixes with the background.
    const auto greenish = [](QColor c) { return c.green() > c.red() + 40 && c.green() > c.blue() + 20; };
    QImage image = render();
    const QPoint selected = At(keys[2]);
    const QPoint plain = At(keys[1]);
    EXPECT_EQ(image.pixelColor(selected), QColor(Qt::white)) << "the selected dot is filled";
    EXPECT_EQ(image.pixelColor(plain), QColor(0x1f, 0x1f, 0x1f)) << "nothing is drawn inside a dot";
    // The green guide above the selected point, away from the curve.
    EXPECT_TRUE(greenish(image.pixelColor(selected.x(), selected.y() - 150)));
    EXPECT_FALSE(greenish(image.pixelColor(plain.x(), plain.y() - 150))) << "other guides are faint blue";

    // Locking moves no point, so the positions found above still hold for the second image.
    canvas->lockCurve(true);
    image = render();
    EXPECT_EQ(image.pixelColor(selected), QColor(0x1f, 0x1f, 0x1f)) << "locked: hollow circles only";
    EXPECT_FALSE(greenish(image.pixelColor(selected.x(), selected.y() - 150)));
    EXPECT_EQ(image.pixelColor(selected.x(), selected.y() - 150), QColor(0x1f, 0x1f, 0x1f)) << "no guide lines";
}

TEST_F(SpeedCurveCanvasTest, CtrlWheelZoomsTheTimeRulerOnlyForMostlyVerticalMoves) {
    UseCurve(4000);
    // Starting from the middle of the scale leaves room to zoom either way without running into an
    // end.
    speedRuler->setScalePercent(50, false);
    const double start = speedRuler->scalePercent();
    const QPointF at(100, 100);
    const auto wheel = [&](QPoint angle, Qt::ScrollPhase phase, Qt::KeyboardModifiers mods) {
        // The pixel delta is left empty, so the canvas has just the angle to go by.
        QWheelEvent event(at, canvas->mapToGlobal(at), QPoint(), angle, Qt::NoButton, mods, phase, false);
        // sendEvent() delivers at once, so the scale can be read right after each call and the
        // event may live on the stack.
        QApplication::sendEvent(canvas, &event);
    };
    wheel(QPoint(0, 120), Qt::NoScrollPhase, Qt::ControlModifier);
    // One step of 120 without a phase adds 1.5 percent.
    EXPECT_NEAR(speedRuler->scalePercent(), start + 1.5, 1e-6) << "a plain wheel step with Ctrl";
    const double afterStep = speedRuler->scalePercent();
    wheel(QPoint(0, 0), Qt::ScrollBegin, Qt::ControlModifier);
    // The phases frame a gesture: 120 across against 10 up makes it a horizontal one, and the
    // small vertical part must not leak into the zoom.
    wheel(QPoint(120, 10), Qt::ScrollUpdate, Qt::ControlModifier);  // mostly horizontal
    wheel(QPoint(0, 0), Qt::ScrollEnd, Qt::ControlModifier);
    EXPECT_NEAR(speedRuler->scalePercent(), afterStep, 1e-6) << "a horizontal swipe does not zoom";
    wheel(QPoint(0, 0), Qt::ScrollBegin, Qt::ControlModifier);
    wheel(QPoint(0, -30), Qt::ScrollUpdate, Qt::ControlModifier);
    wheel(QPoint(0, -30), Qt::ScrollUpdate, Qt::ControlModifier);
    wheel(QPoint(0, 0), Qt::ScrollEnd, Qt::ControlModifier);
    // Within a gesture each update of -30 takes off 1.5, so two make 3. A plain wheel step needs
    // 120 for the same amount, so the two kinds of input are scaled differently.
    EXPECT_NEAR(speedRuler->scalePercent(), afterStep - 3, 1e-6);
    wheel(QPoint(0, 120), Qt::NoScrollPhase, Qt::NoModifier);
    EXPECT_NEAR(speedRuler->scalePercent(), afterStep - 3, 1e-6) << "without Ctrl the wheel scrolls";
}

}  // namespace
