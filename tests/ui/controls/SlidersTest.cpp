// The step sliders and the flat slider cells: distance and knob geometry without painting, drawn
// pixels sampled on a black image, and presses delivered as mouse events.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>

#include <cmath>
#include <vector>

#include "controls/ColorSliderCell.h"
#include "controls/DNSoundSlider.h"
#include "controls/ImageKnobSliderCell.h"
#include "controls/SliderCell.h"
#include "controls/StepSlider.h"

namespace {

// Compares red, green and blue one by one and ignores alpha. The tolerance is inclusive and guards
// against rounding in blends: with 3, an expected 0x99 accepts 0x96 to 0x9c.
bool Near(QColor a, QColor b, int tolerance = 3) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

// The slider's cell drawn on black at the slider's size.
QImage Draw(CellSlider& slider) {
    // One image pixel per widget point, so slider coordinates can be used directly as pixel
    // positions. RGB32 keeps no alpha, so a sampled pixel is the finished blend over the black
    // fill.
    QImage image(slider.size(), QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    // Asks the cell to draw directly instead of going through the widget's paint event, so the
    // slider need not be shown. Anything a slider paints outside its cell does not appear in this
    // image.
    slider.cell()->drawWithFrame(painter, QRectF(slider.rect()));
    return image;
}

// Delivers the event synchronously: by the time this returns, the slider has handled it and its
// value and callbacks can be checked. Positions are in the widget's own coordinates.
void Mouse(QWidget& widget, QEvent::Type type, QPointF at) {
    // Qt reports the buttons as they stand after the event, so a release carries none while a
    // press or a move carries the left button.
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, widget.mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
    QApplication::sendEvent(&widget, &event);
}

// A one-colour square pixmap, so a single sampled pixel is enough to tell which image was drawn.
QPixmap Solid(QColor color, int size = 10) {
    QPixmap pixmap(size, size);
    pixmap.fill(color);
    return pixmap;
}

TEST(StepSliderCell, ANewCellShowsTheCentreDistanceAndAnImageSliderCellNone) {
    StepSliderCell step;
    EXPECT_TRUE(step.showCenterDistance);
    EXPECT_TRUE(step.showOriginDistance);
    ImageSliderCell image;
    EXPECT_FALSE(image.showCenterDistance);
    EXPECT_FALSE(image.showOriginDistance);
    // Both flags on: the centre distance is drawn (a value left of the centre fills left of it).
    step.setMinValue(0);
    // Value 20 of 0..100 on a 200-point bar puts the knob at p = 40, with the centre at c = 100.
    // The fill runs from p + 3 = 43 to c - 4 = 96, which the two checks below expect.
    step.setMaxValue(100);
    step.setDoubleValue(20);
    const QRectF bar(0, 10, 200, 4);
    const QRectF r = step.distanceRect(bar, bar.adjusted(0, 1, 0, -1));
    EXPECT_DOUBLE_EQ(r.x(), 43.0);
    EXPECT_DOUBLE_EQ(r.right(), 96.0);
    // With both flags off there is no distance to draw, so the rectangle is empty whatever the
    // value.
    EXPECT_TRUE(image.distanceRect(bar, bar).isEmpty());
}

// Each row works from p = 10 + 200 * value / 100. With the centre flag on, the fill lies between p
// and c, shortened by the gaps given in the rows, and a negative width counts as empty. With it
// off, the fill starts at the bar's left edge and its width is value / 100 of 194: at 50 that is
// 97, so it ends at 107.
TEST(StepSliderCell, DistanceRectangles) {
    // Bar R = {10, 10, 200, 6}; centre c = 110; the track is R inset by 1 vertically.
    const QRectF bar(10, 10, 200, 6);
    const QRectF track = bar.adjusted(0, 1, 0, -1);
    struct Case {
        bool centre;
        double value;  // in 0..100
        // Equal edges only mark a row as expecting an empty rectangle; the 0 is not a position.
        double left, right;  // empty when left == right
    };
    const std::vector<Case> cases = {
        {true, 50, 0, 0},              // at the centre: width -4, nothing
        {true, 40, 93, 106},            // p = 90: from p + 3 to c - 4
        {true, 49, 0, 0},              // p = 108: width -5, nothing
        {true, 75, 110, 156},          // p = 160: from c to p - 4
        {true, 51, 0, 0},              // p = 112: width -2, nothing
        {false, 100, 10, 204},         // origin distance at the maximum: R.width - 6
        {false, 0, 0, 0},
        {false, 50, 10, 107},
    };
    for (const Case& c : cases) {
        // A fresh cell for each row, so no flag carries over. The minimum is left at its default,
        // and the expected positions hold only if that is 0.
        StepSliderCell cell;
        cell.setMaxValue(100);
        cell.setDoubleValue(c.value);
        // The origin flag stays on as in a new cell, so switching the centre flag off makes the
        // cell fall back to the distance from the left edge.
        cell.showCenterDistance = c.centre;
        const QRectF r = cell.distanceRect(bar, track);
        if (c.left == c.right) {
            EXPECT_TRUE(r.isEmpty()) << c.centre << " " << c.value;
            continue;
        }
        EXPECT_DOUBLE_EQ(r.left(), c.left) << c.centre << " " << c.value;
        EXPECT_DOUBLE_EQ(r.right(), c.right) << c.centre << " " << c.value;
        // The vertical extent comes from the track, not the bar: top 11 and height 4 here, where
        // the bar has 10 and 6.
        EXPECT_EQ(r.top(), track.top());
        EXPECT_EQ(r.height(), track.height());
    }
}

// One slider is drawn in three states, idle, highlighted and disabled, and the same points are
// sampled each time. The points must stay clear of the knob, which is why the value is put far to
// the left.
TEST(StepSlider, DrawsTheDistanceAndKnobInTheDistanceColourDimmedWhenDisabled) {
    StepSlider slider;
    slider.resize(200, 26);
    slider.setMaxValue(100);
    slider.setDoubleValue(10);  // far left of the centre
    StepSliderCell* cell = slider.mycell();
    ASSERT_NE(cell, nullptr);
    // Bar and knob are taken from the cell for the same frame that Draw passes in, so the sampled
    // points follow the cell's own layout.
    const QRectF bar = cell->barRectFlipped(QRectF(slider.rect()));
    const int y = static_cast<int>(bar.center().y());
    // The centre of a 200-point slider is near 100, so 80 lies in the fill between knob and
    // centre, while 150 lies on the bare track beyond it.
    const int inDistance = 80;  // between p + 3 and c - 4
    const int pastCentre = 150;
    const QRectF knob = cell->knobRectFlipped(QRectF(slider.rect()));
    const QRectF circle = cell->knobCircle(knob);

    // First state: enabled and not pressed. The fill shows the distance colour at 80 and the plain
    // track colour at 150.
    QImage image = Draw(slider);
    EXPECT_TRUE(Near(image.pixelColor(inDistance, y), QColor(0x99, 0x99, 0x99))) << image.pixelColor(inDistance, y).name().toStdString();
    EXPECT_TRUE(Near(image.pixelColor(pastCentre, y), QColor(0x3c, 0x3c, 0x3c)));
    // The ring is stroked in the distance colour, the inside filled dark while not pressed.
    // The outer half of the ring shows over the black (the fill covers its inner half).
    const int ringX = static_cast<int>(circle.center().x());
    // One point above the circle the outer half of the stroke must show, and three points above it
    // must be pure black. Together the two checks bound the ring's width from both sides.
    EXPECT_GT(image.pixelColor(ringX, static_cast<int>(circle.top()) - 1).red(), 0x30);
    EXPECT_EQ(image.pixelColor(ringX, static_cast<int>(circle.top()) - 3), QColor(Qt::black));
    EXPECT_TRUE(Near(image.pixelColor(circle.center().toPoint()), QColor(0x3c, 0x3c, 0x3c)));
    // Setting the highlight on the cell gives the pressed look without a mouse event, so the value
    // and the knob stay where they were. Only the inside of the knob is expected to change, from
    // 0x3c to 0x99.
    cell->setHighlighted(true);
    image = Draw(slider);
    EXPECT_TRUE(Near(image.pixelColor(circle.center().toPoint()), QColor(0x99, 0x99, 0x99)));
    // Cleared again so that the disabled drawing is not mixed with the pressed look.
    cell->setHighlighted(false);

    // Disabled on the widget, not on the cell: the test also covers that the state reaches the
    // cell before it draws.
    slider.setEnabled(false);
    image = Draw(slider);
    // 0x999999 at alpha 0.25 over the track's 0x3c3c3c: 0x4c.
    const int dimmed = static_cast<int>(std::lround(0x99 * 0.25 + 0x3c * 0.75));
    // Worked through: 153 * 0.25 = 38.25 from the distance colour plus 60 * 0.75 = 45 from the
    // track gives 83.25, rounded to 83 for each channel.
    EXPECT_TRUE(Near(image.pixelColor(inDistance, y), QColor(dimmed, dimmed, dimmed)))
        << image.pixelColor(inDistance, y).name().toStdString();
}

TEST(StepSlider, KnobGeometryWithAndWithoutTickMarks) {
    StepSliderCell cell;
    const QRectF knob(40, 3, 20, 20);
    // Without tick marks the circle is the knob inset by 2 on each side: 40 + 2, 3 + 2 and 20 - 4.
    EXPECT_EQ(cell.knobCircle(knob), QRectF(42, 5, 16, 16));
    // Having tick marks changes the circle's size and place. Centred in the knob it would sit at
    // (50 - 9, 13 - 9) = (41, 4); moved up by 2 it is at (41, 2).
    cell.setNumberOfTickMarks(5);
    // s = floor(19 / 2) = 9: an 18-point circle centred on the knob, 2 points up.
    EXPECT_EQ(cell.knobCircle(knob), QRectF(41, 2, 18, 18));
}

// Free tracking maps x = 10..190 to 0..100, so x = 25 gives 15 / 180, or 8.33, and x = 55 gives
// 25. A snapped value is the tick's x as a share of the full 200 points: tick 10 gives 5 and tick
// 100 gives 50. Both 25 and 115 are 15 points from a tick and snap; 55 is 45 points from its
// neighbours and does not.
TEST(StepSlider, MagneticTicksSnapTheFirstTickWithin20Points) {
    struct Case {
        bool magnetic;
        double x;
        double expected;
    };
    // 200 points, 0..100, 3 tick marks at x = 10, 100 and 190.
    for (const Case& c : {Case{true, 25, 5.0}, Case{true, 55, 25.0}, Case{true, 115, 50.0}, Case{false, 25, 100.0 * 15 / 180}}) {
        StepSlider slider;
        slider.resize(200, 26);
        slider.setMaxValue(100);
        slider.setNumberOfTickMarks(3);
        // The expected values depend on these tick positions, so the test stops here if the layout
        // differs.
        ASSERT_EQ(slider.rectOfTickMarkAtIndex(0).x(), 10);
        ASSERT_EQ(slider.rectOfTickMarkAtIndex(1).x(), 100);
        slider.setEnableMagnetic(c.magnetic);
        // Pressing at 150, more than 20 points from the ticks at 100 and 190, starts the drag away
        // from the target. The value checked next can then only come from the move.
        Mouse(slider, QEvent::MouseButtonPress, {150, 10});
        Mouse(slider, QEvent::MouseMove, {c.x, 10});
        // Read before the release, so it is the value during the drag. The tolerance is there for
        // the division in the 8.33 case.
        EXPECT_NEAR(slider.doubleValue(), c.expected, 1e-9) << c.magnetic << " " << c.x;
        Mouse(slider, QEvent::MouseButtonRelease, {c.x, 10});
    }
}

TEST(StepSlider, ExtStepSliderBracketsTheDragAndWithoutAHandlerActsAsAPlainSlider) {
    // Declared before the sliders because their callbacks hold a reference to it: it must outlive
    // them. Both callbacks write to this one list, which is how their relative order is tested.
    std::vector<std::string> heard;
    ExtStepSlider slider;
    slider.resize(200, 26);
    slider.setMaxValue(100);
    slider.setAction([&heard](CellSlider* s) { heard.push_back("value " + std::to_string(std::lround(s->doubleValue()))); });
    slider.setPressHandler([&heard, &slider](QWidget* sender, uint32_t event) {
        // The handler is given the slider itself, not its cell or a parent widget.
        EXPECT_EQ(sender, &slider);
        heard.push_back("phase " + std::to_string(event));
    });
    // x = 10 maps to 0, the value the slider already has, so the press is heard as phase 1 with no
    // action after it. The move to 100 gives (100 - 10) / 180 = 50, and the release at the same
    // place sends no second value.
    Mouse(slider, QEvent::MouseButtonPress, {10, 10});
    Mouse(slider, QEvent::MouseMove, {100, 10});
    Mouse(slider, QEvent::MouseButtonRelease, {100, 10});
    EXPECT_EQ(heard, (std::vector<std::string>{"phase 1", "value 50", "phase 2"}));

    // A handler given later is not noticed until the next awakeFromNib.
    ExtStepSlider plain;
    plain.resize(200, 26);
    plain.setMaxValue(100);
    // The second slider reuses the list, so the first slider's entries must go.
    heard.clear();
    plain.setAction([&heard](CellSlider* s) { heard.push_back("value " + std::to_string(std::lround(s->doubleValue()))); });
    // This press and release run before any handler is set, and they fix the slider in its plain
    // mode.
    Mouse(plain, QEvent::MouseButtonPress, {190, 10});
    Mouse(plain, QEvent::MouseButtonRelease, {190, 10});
    plain.setPressHandler([&heard](QWidget*, uint32_t event) { heard.push_back("phase " + std::to_string(event)); });
    // The handler exists by now, yet only the action is heard: x = 10 takes the value from 100 to
    // 0 and no phase is reported.
    Mouse(plain, QEvent::MouseButtonPress, {10, 10});
    Mouse(plain, QEvent::MouseButtonRelease, {10, 10});
    EXPECT_EQ(heard, (std::vector<std::string>{"value 100", "value 0"}));
    plain.awakeFromNib();
    Mouse(plain, QEvent::MouseButtonPress, {100, 10});
    Mouse(plain, QEvent::MouseButtonRelease, {100, 10});
    // Only the last entry is checked: a closing phase 2 shows that awakeFromNib made the slider
    // notice the handler.
    EXPECT_EQ(heard.back(), "phase 2");
}

// Runs the same drag twice, ended once by disabling and once by hiding the slider. A caller that
// opened something on phase 1 counts on phase 2 coming in both cases.
TEST(StepSlider, ADragEndsAsAReleaseWouldWhenTheSliderIsDisabledOrHidden) {
    for (const bool hide : {false, true}) {
        SCOPED_TRACE(hide ? "hidden" : "disabled");
        std::vector<std::string> heard;
        ExtStepSlider slider;
        slider.resize(200, 26);
        slider.setMaxValue(100);
        // Not continuous: the action is held back during the drag and sent when it ends. The
        // expected "value 50" therefore shows that the interrupted drag still delivers its final
        // value, between the two phases.
        slider.setContinuous(false);
        slider.setAction([&heard](CellSlider* s) { heard.push_back("value " + std::to_string(std::lround(s->doubleValue()))); });
        slider.setPressHandler([&heard](QWidget*, uint32_t event) { heard.push_back("phase " + std::to_string(event)); });
        // Must be visible first, since hiding a widget that was never shown would change nothing.
        slider.show();
        Mouse(slider, QEvent::MouseButtonPress, {10, 10});
        Mouse(slider, QEvent::MouseMove, {100, 10});
        if (hide) {
            slider.hide();
        } else {
            slider.setEnabled(false);
        }
        // No release comes: the bracket closes all the same, once.
        EXPECT_EQ(heard, (std::vector<std::string>{"phase 1", "value 50", "phase 2"}));
        // Enabling, showing and hiding again must not close the finished drag a second time, so
        // the list stays at three entries.
        slider.setEnabled(true);
        slider.show();
        slider.hide();
        EXPECT_EQ(heard.size(), 3u);
    }
}

// At -1 all three images are set; 0, 1 and 2 leave out the normal, highlighted or disabled one.
// The images work only as a complete set: with just the disabled one missing, an enabled slider
// still draws the ring although its normal image is there.
TEST(StepSlider, AnImageKnobMissingOneImageDrawsTheRing) {
    for (int missing = -1; missing < 3; ++missing) {
        StepSlider slider;
        slider.resize(200, 30);
        auto owned = std::make_unique<ImageKnobSliderCell>();
        // Keeps a plain pointer before ownership moves to the slider. It stays valid as long as
        // the slider keeps this cell.
        ImageKnobSliderCell* cell = owned.get();
        slider.setCell(std::move(owned));
        slider.setMaxValue(100);
        slider.setDoubleValue(50);
        if (missing != 0) cell->normalKnob = Solid(Qt::red);
        if (missing != 1) cell->highlightedKnob = Solid(Qt::green);
        if (missing != 2) cell->disabledKnob = Solid(Qt::blue);
        const QRectF knob = cell->knobRectFlipped(QRectF(slider.rect()));
        const QImage image = Draw(slider);
        // Sampled in the middle of the area where the image would go, away from its edges.
        const QPoint inImage = cell->knobImageRect(knob).center().toPoint();
        if (missing < 0) {
            EXPECT_EQ(image.pixelColor(inImage), QColor(Qt::red));
            // Disabled on the cell alone, so this drawing checks that the cell chooses the image
            // from its own state.
            cell->setEnabled(false);
            EXPECT_EQ(Draw(slider).pixelColor(inImage), QColor(Qt::blue));
        } else {
            // A null image is what makes the cell fall back to the ring, whose dark centre is
            // checked just below.
            EXPECT_EQ(cell->knobImage(), nullptr) << missing;
            const QRectF circle = cell->knobCircle(knob);
            EXPECT_TRUE(Near(image.pixelColor(circle.center().toPoint()), QColor(0x3c, 0x3c, 0x3c))) << missing;
        }
    }
}

TEST(StepSlider, ImageSliderStretchesItsBackgroundAcrossAtItsOwnHeight) {
    ImageSlider slider;
    slider.resize(105, 20);
    QPixmap background(50, 4);
    background.fill(QColor(0x12, 0x80, 0x34));
    slider.setBackground(background);
    ImageSliderCell* cell = slider._GetCell();
    ASSERT_NE(cell, nullptr);
    const QRectF bar = cell->barRectFlipped(QRectF(slider.rect()));
    QImage image(slider.size(), QImage::Format_RGB32);
    image.fill(Qt::black);
    {
        // The inner scope ends the painter before the pixels are read.
        QPainter painter(&image);
        cell->drawWithFrame(painter, QRectF(slider.rect()));
    }
    const QRectF destination = cell->backgroundDestination(bar);
    EXPECT_EQ(destination.height(), 4);
    // Only the width is stretched, to the bar's width less 5 and rounded up to a whole point. The
    // height stays the pixmap's own 4 points, not the bar's.
    EXPECT_EQ(destination.width(), std::ceil(bar.width() - 5));
    EXPECT_TRUE(Near(image.pixelColor(30, static_cast<int>(bar.center().y())), QColor(0x12, 0x80, 0x34)));
}

TEST(StepSlider, TriangleTagMarksItsValueUnderTheTrack) {
    TriangleTagStepSlider slider;
    slider.resize(108, 26);
    slider.setMaxValue(10);
    // The triangle carries a value of its own; the slider's value is never set here. With 4 points
    // kept free at each end, 108 - 8 = 100 points span 0..10, so 5 gives d = 50 and an apex at x =
    // 54.
    slider.updateTrianglePosition(5);
    EXPECT_EQ(slider.getTriangle(), 5);
    const QPolygonF triangle = slider.trianglePolygon();
    EXPECT_EQ(triangle[0], QPointF(54, 21));  // apex at 4 + d, d = 50
    EXPECT_EQ(triangle[1], QPointF(59, 26));
    EXPECT_EQ(triangle[2], QPointF(49, 26));
    QImage image(slider.size(), QImage::Format_RGB32);
    image.fill(Qt::black);
    // Renders the whole widget, unlike Draw, which asks only the cell.
    slider.render(&image);
    // Three points below the apex the triangle is about 6 points wide, so x = 54 is well inside
    // it.
    EXPECT_TRUE(Near(image.pixelColor(54, 24), QColor(0xaa, 0xaa, 0xaa), 6)) << image.pixelColor(54, 24).name().toStdString();
    // Disabling halves the grey from 0xaa to 0x55. The image is filled again so that nothing of
    // the first drawing remains in the sample.
    slider.setEnabled(false);
    image.fill(Qt::black);
    slider.render(&image);
    EXPECT_TRUE(Near(image.pixelColor(54, 24), QColor(0x55, 0x55, 0x55), 6));
}

TEST(FlatSliderCells, FullKnobIsAtMostTwelvePoints) {
    struct Case {
        QRectF knob, expected;
    };
    // A 20-point knob is cut to 12 and centred: 10 + 4 and 2 + 4. One already 12 wide comes back
    // unchanged, and so does one 8 wide and 16 high, which is not forced into a square.
    for (const Case& c : {Case{{10, 2, 20, 20}, {14, 6, 12, 12}}, Case{{10, 2, 12, 12}, {10, 2, 12, 12}},
                          Case{{0, 0, 8, 16}, {0, 0, 8, 16}}}) {
        EXPECT_EQ(FullSliderCell::knobSquare(c.knob), c.expected);
    }
    // Drawn: an 8-point white circle in the 12-point square.
    CellSlider slider;
    slider.resize(200, 24);
    slider.setCell(std::make_unique<FullSliderCell>());
    slider.setMaxValue(100);
    slider.setDoubleValue(50);
    const QRectF knob = slider.cell()->knobRectFlipped(QRectF(slider.rect()));
    // Confirms that the knob is wider than 12, so the drawing does go through the reduction to 12
    // points.
    ASSERT_EQ(knob.width(), 20);
    const QImage image = Draw(slider);
    const QPointF c = knob.center();
    EXPECT_EQ(image.pixelColor(c.toPoint()), QColor(Qt::white));
    // 3 points from the centre is just inside the radius of 4, where smoothing may darken the
    // pixel, hence the wide tolerance. The next sample is sqrt(36 + 16), about 7.2 points away,
    // and must be dark.
    EXPECT_TRUE(Near(image.pixelColor(static_cast<int>(c.x()) + 3, static_cast<int>(c.y())), QColor(Qt::white), 30));
    EXPECT_LT(image.pixelColor(static_cast<int>(c.x()) + 6, static_cast<int>(c.y() - 4)).red(), 60) << "outside the circle";
    // The leading track is white up to the knob.
    EXPECT_EQ(image.pixelColor(40, static_cast<int>(slider.cell()->barRectFlipped(QRectF(slider.rect())).center().y())),
              QColor(Qt::white));
}

TEST(FlatSliderCells, SliderCellDrawsHalfAlphaWhenDisabledAndFaintTicks) {
    CellSlider slider;
    slider.resize(200, 30);
    slider.setCell(std::make_unique<SliderCell>());
    slider.setMaxValue(100);
    slider.setDoubleValue(80);
    const QRectF bar = slider.cell()->barRectFlipped(QRectF(slider.rect()));
    // At value 80 the knob is near x = 160, so 40 lies on the leading part and 192 on the trailing
    // part, both clear of the knob.
    const QPoint leading(40, static_cast<int>(bar.y() + bar.height() / 2));
    const QPoint trailing(192, leading.y());
    QImage image = Draw(slider);
    EXPECT_TRUE(Near(image.pixelColor(leading), QColor(0x99, 0x99, 0x99), 8)) << image.pixelColor(leading).name().toStdString();
    EXPECT_TRUE(Near(image.pixelColor(trailing), QColor(0x3b, 0x3b, 0x3b), 8)) << image.pixelColor(trailing).name().toStdString();
    // Half alpha over black halves each channel: 153 becomes about 76 (0x4c) and 59 about 29
    // (0x1d).
    slider.setEnabled(false);
    image = Draw(slider);
    EXPECT_TRUE(Near(image.pixelColor(leading), QColor(0x4c, 0x4c, 0x4c), 8)) << image.pixelColor(leading).name().toStdString();
    EXPECT_TRUE(Near(image.pixelColor(trailing), QColor(0x1d, 0x1d, 0x1d), 8)) << image.pixelColor(trailing).name().toStdString();

    // No ticks: nothing drawn below the track; five ticks: near-transparent white rectangles.
    slider.setEnabled(true);
    slider.setNumberOfTickMarks(5);
    const QRectF tick = slider.rectOfTickMarkAtIndex(0);
    // Worked out while the ticks exist, so the same pixel can be sampled again after they are
    // removed.
    const QPoint inTick(static_cast<int>(tick.x()), static_cast<int>(tick.center().y()));
    EXPECT_EQ(Draw(slider).pixelColor(inTick), QColor(0x0f, 0x0f, 0x0f));  // white at 0.06 over black
    slider.setNumberOfTickMarks(0);
    EXPECT_EQ(Draw(slider).pixelColor(inTick), QColor(Qt::black));
}

TEST(FlatSliderCells, ColorSliderProgressGrowsFromTheFarEnd) {
    auto owned = std::make_unique<ColorSliderCell>();
    // The cell is set up and queried before the slider takes it, so the pointer has to be saved
    // before the move.
    ColorSliderCell* cell = owned.get();
    cell->progressColor = QColor(0xff, 0x40, 0x00);
    cell->slotColor = QColor(0x30, 0x30, 0x30);
    cell->radius = 1;
    cell->setVertical(true);
    cell->setMaxValue(10);
    cell->setDoubleValue(10);
    // The length depends on the height of the view, so without one it is 0 even though the value
    // is at its maximum.
    EXPECT_EQ(cell->progressLength(), 0.0) << "no control view";
    CellSlider slider;
    slider.resize(20, 120);
    slider.setCell(std::move(owned));
    // The range and value set before installation still hold: at 10 of 10 the progress fills the
    // height less the knob's thickness.
    EXPECT_EQ(cell->progressLength(), 120 - cell->knobThickness());
    slider.setDoubleValue(0);
    EXPECT_EQ(cell->progressLength(), 0.0);
    slider.setDoubleValue(5);
    const QRectF bar = cell->barRectFlipped(QRectF(slider.rect()));
    const QImage image = Draw(slider);
    const int x = static_cast<int>(bar.x() + 3);
    // At half value the progress colour is found near the bottom and the slot colour near the top,
    // so a vertical bar fills upwards. Both samples stay far from the knob in the middle.
    EXPECT_TRUE(Near(image.pixelColor(x, static_cast<int>(bar.height()) - 5), QColor(0xff, 0x40, 0x00), 10));
    EXPECT_TRUE(Near(image.pixelColor(x, 6), QColor(0x30, 0x30, 0x30), 10));
}

TEST(FlatSliderCells, SoundSliderFillsItsValueShare) {
    DNSoundSlider slider;
    slider.resize(204, 20);
    // Reads the cell the slider came with; the test installs none itself.
    auto* cell = dynamic_cast<DNSoundSliderCell*>(slider.cell());
    ASSERT_NE(cell, nullptr) << "every sound slider draws with the sound cell";
    slider.setDoubleValue(0.5);  // range 0..1
    const QRectF bar = cell->barRectFlipped(QRectF(slider.rect()));
    EXPECT_EQ(cell->soundBar(bar).height(), 3);
    // Half of the range gives exactly half of the 3-point bar's width.
    EXPECT_EQ(cell->filledPart(bar).width(), cell->soundBar(bar).width() / 2);
    // Drawn without the knob: the fill is lighter up to the half.
    slider.cell()->setDoubleValue(0.5);
    QImage image(slider.size(), QImage::Format_RGB32);
    image.fill(Qt::black);
    {
        QPainter painter(&image);
        // Draws the bar alone because a knob at 0.5 would sit right on the boundary between the
        // filled and the empty part.
        cell->drawBarInside(painter, bar, true);
    }
    const int y = static_cast<int>(bar.center().y());
    const QRectF whole = cell->soundBar(bar);
    const int half = static_cast<int>(whole.x() + whole.width() / 2);
    // Samples 10 points on either side of the halfway mark and asks for a clear difference, not
    // exact colours.
    EXPECT_GT(image.pixelColor(half - 10, y).red(), image.pixelColor(half + 10, y).red() + 30);
}

}  // namespace
