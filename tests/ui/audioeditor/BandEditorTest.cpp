// The equaliser's band editor (offscreen): values in and out, the labels, the knob points the curve
// goes through, the change callback, read-only mode, and the curve and tick marks drawn into images.

#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QTest>
#include <cmath>
#include <vector>

#include "audioeditor/EQModifierViewController.h"
#include "controls/CellSlider.h"
#include "controls/ColorSliderCell.h"

namespace {

// Marks the pixels the view left unpainted: where a test still finds this colour, nothing was
// drawn.
const QRgb kProbeBackground = qRgb(255, 0, 255);

// The curve view drawn over a magenta background.
QImage Render(QWidget* view) {
    QImage image(view->size(), QImage::Format_RGB32);
    image.fill(kProbeBackground);
    QPainter painter(&image);
    // Without the DrawWindowBackground flag the widget does not fill its own background first, so
    // the magenta survives wherever its paint code draws nothing.
    view->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    painter.end();
    return image;
}

// The exact comparison works because RGB32 pixels read back with alpha 255, which is also what
// qRgb sets. A pixel that is even slightly blended counts as painted.
bool IsBackground(QRgb c) {
    return c == kProbeBackground;
}

// The tolerance holds for each channel by itself, and alpha is ignored.
bool Near(QRgb c, const QColor& want, int tolerance) {
    return std::abs(qRed(c) - want.red()) <= tolerance && std::abs(qGreen(c) - want.green()) <= tolerance &&
           std::abs(qBlue(c) - want.blue()) <= tolerance;
}

// Mostly values other than 0, so a test that calls updateHZValues afterwards can tell that the old
// curve was replaced.
std::vector<double> Rock() {
    return {-0.91, 2.95, 2.05, 2.95, -0.91, -0.91, 0, 2.05, 2.05, 4.09};
}

}  // namespace

TEST(BandEditor, TenZerosShowZeroLabelsAndAFlatCurveThroughTheSliderMiddles) {
    EQModifierViewController editor(Rock());
    int calls = 0;
    // Set before the update, so that a report sent from inside updateHZValues would be counted.
    editor.setNotifyChangedBlock([&calls](EQModifierViewController*) { ++calls; });
    editor.updateHZValues(std::vector<double>(10, 0.0));
    EXPECT_EQ(calls, 0) << "values set by the owner are not reported back";
    const std::vector<QPointF> points = editor.eqWaveView()->wavingPoints();
    ASSERT_EQ(points.size(), 10u);
    for (int band = 1; band <= 10; ++band) {
        SCOPED_TRACE(band);
        EXPECT_EQ(editor.hzValueLabel(band)->text(), QStringLiteral("0.00"));
        EXPECT_EQ(editor.hzSlider(band)->doubleValue(), 0.0);
        // As a QRectF the frame has an exact centre; QRect::center() rounds to whole pixels, and
        // the comparison with the knob point would fail for some sizes.
        const QRectF frame = QRectF(editor.hzSlider(band)->geometry());
        EXPECT_DOUBLE_EQ(points[static_cast<size_t>(band - 1)].y(), frame.center().y());
        EXPECT_DOUBLE_EQ(points[static_cast<size_t>(band - 1)].x(), frame.center().x());
    }
    // Flat: every knob at the same height, and the curve's top edge is one row across the view.
    const QImage image = Render(editor.eqWaveView());
    const int y = static_cast<int>(std::lround(points.front().y()));
    // Looking three rows above and below the knob line leaves room for rounding and a softened
    // edge. The outer 20 columns are left out.
    for (int x = 20; x < image.width() - 20; x += 7) {
        EXPECT_TRUE(IsBackground(image.pixel(x, y - 3))) << "above the curve at x " << x;
        EXPECT_FALSE(IsBackground(image.pixel(x, y + 3))) << "under the curve at x " << x;
    }
}

TEST(BandEditor, MovingASliderUpdatesItsBandAndCallsTheOwnerOnce) {
    EQModifierViewController editor(std::vector<double>(10, 0.0));
    std::vector<EQModifierViewController*> calls;
    editor.setNotifyChangedBlock([&calls](EQModifierViewController* e) { calls.push_back(e); });
    // Bands count from 1 and the vectors from 0, so band 3 is at index 2.
    const double before = editor.eqWaveView()->wavingPoints()[2].y();
    CellSlider* slider = editor.hzSlider(3);
    // Setting the value and sending the action stand in for a user's move. Together they must give
    // exactly one report to the owner.
    slider->setDoubleValue(5.5);
    slider->sendAction();
    EXPECT_EQ(editor.hzValueLabel(3)->text(), QStringLiteral("5.50"));
    EXPECT_DOUBLE_EQ(editor.hertzValues()[2], 5.5);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls.front(), &editor);
    // y grows downwards, so a smaller y is a higher point. Band 2 can be compared with the old
    // height of band 3 because all ten bands started at 0 and lay on one line.
    EXPECT_LT(editor.eqWaveView()->wavingPoints()[2].y(), before) << "the curve bends up at band 3";
    EXPECT_DOUBLE_EQ(editor.eqWaveView()->wavingPoints()[1].y(), before) << "its neighbours stay";
    for (int band : {1, 2, 4, 10}) {
        EXPECT_EQ(editor.hertzValues()[static_cast<size_t>(band - 1)], 0.0);
    }
}

TEST(BandEditor, ADragOnTheSliderReachesTheCallbackWithTheNewValue) {
    EQModifierViewController editor(std::vector<double>(10, 0.0));
    editor.show();
    double reported = 0.0;
    // The callback reads the value back from the editor, so the test also proves that the new
    // value is stored before the owner is called.
    editor.setNotifyChangedBlock(
        [&reported](EQModifierViewController* e) { reported = e->hertzValues()[9]; });
    CellSlider* slider = editor.hzSlider(10);
    // A press at the very top of the slider takes the maximum.
    QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(slider->width() / 2, 1));
    QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(slider->width() / 2, 1));
    EXPECT_DOUBLE_EQ(editor.hertzValues()[9], EQModifierViewController::kMaxGain);
    EXPECT_DOUBLE_EQ(reported, EQModifierViewController::kMaxGain);
    EXPECT_EQ(editor.hzValueLabel(10)->text(), QStringLiteral("20.00"));
}

TEST(BandEditor, KnobPointsFollowTheSliderRange) {
    struct Case {
        double value;
        double fractionFromBottom;
    };
    // The range runs from -20 to 20, so the share from the bottom is (value + 20) / 40: 10 gives
    // 30 / 40 = 0.75. The value 99 is held to 20 and gives 1.
    const Case cases[] = {{EQModifierViewController::kMaxGain, 1.0},
                          {EQModifierViewController::kMinGain, 0.0},
                          {0.0, 0.5},
                          {10.0, 0.75},
                          {99.0, 1.0}};  // held to the range
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        std::vector<double> values(10, 0.0);
        values[4] = c.value;
        EQModifierViewController editor(values);
        const QRectF frame = QRectF(editor.hzSlider(5)->geometry());
        const QPointF point = editor.calculateWavingPoints()[4];
        // The share is measured up from the lower edge while y grows downwards. For a frame at y
        // 10 with height 100, 0.75 gives 10 + 100 - 75 = 35.
        EXPECT_DOUBLE_EQ(point.y(), frame.y() + frame.height() - c.fractionFromBottom * frame.height());
    }
    // Fewer than ten values count the rest as 0; more are dropped.
    EQModifierViewController shortList(std::vector<double>{3.0});
    EXPECT_EQ(shortList.hertzValues().size(), 10u);
    EXPECT_EQ(shortList.hzValueLabel(2)->text(), QStringLiteral("0.00"));
    EQModifierViewController longList(std::vector<double>(12, 1.0));
    EXPECT_EQ(longList.hertzValues().size(), 10u);
}

TEST(BandEditor, TheCurvePassesThroughEveryKnobPoint) {
    EQModifierViewController editor(Rock());
    // Neighbouring bands swing up and down and both ends of the range occur, so a curve that
    // merely passed near its knobs would miss the two-row margin below.
    const std::vector<double> values = {-12, 8, -3, 15, 0, -20, 20, 5, -7, 11};
    editor.updateHZValues(values);
    const QImage image = Render(editor.eqWaveView());
    const std::vector<QPointF> points = editor.eqWaveView()->wavingPoints();
    ASSERT_EQ(points.size(), 10u);
    for (size_t i = 0; i < points.size(); ++i) {
        SCOPED_TRACE(i);
        const int x = static_cast<int>(std::lround(points[i].x()));
        const int y = static_cast<int>(std::lround(points[i].y()));
        // Flat at the knob: filled just under it, empty just over it, on both sides of it.
        for (int dx : {-2, 0, 2}) {
            // A band at 20 or -20 can put its knob close to the edge of the view, where the row
            // two above or below would lie outside the image.
            if (y - 2 >= 0) {
                EXPECT_TRUE(IsBackground(image.pixel(x + dx, y - 2))) << "dx " << dx;
            }
            if (y + 2 < image.height()) {
                EXPECT_FALSE(IsBackground(image.pixel(x + dx, y + 2))) << "dx " << dx;
            }
        }
    }
}

TEST(BandEditor, TickMarksOnlyWhenTheirBoundsDiffer) {
    EQWaveView view;
    view.resize(200, 100);
    const QColor tick = EQWaveView::TickColor();
    struct Case {
        double low;
        double high;
        bool ticks;
    };
    // Equal bounds draw no ticks, whether they are 0 or 30. In the third case low is the larger
    // number because both are y positions, counted from the top.
    for (const Case& c : {Case{0.0, 0.0, false}, Case{30.0, 30.0, false}, Case{90.0, 10.0, true}}) {
        SCOPED_TRACE(c.low);
        view.updateStickMin(c.low, c.high);
        const QImage image = Render(&view);
        // The ticks over the curve's fill (mid line 49.5): the top one lies over the background.
        const int high = static_cast<int>(c.high);
        // In a view 200 wide, x 5 lies in the left tick and x 195 in the right one; x 15 is past
        // the end of the left tick.
        EXPECT_EQ(Near(image.pixel(5, high), tick, 2), c.ticks);
        EXPECT_EQ(Near(image.pixel(195, high), tick, 2), c.ticks);
        EXPECT_EQ(Near(image.pixel(5, static_cast<int>(c.low)), tick, 2), c.ticks);
        EXPECT_FALSE(Near(image.pixel(15, high), tick, 2)) << "ticks are 10 points wide";
    }
    // The editor's own ticks sit at the ends of the slider travel.
    EQModifierViewController editor(std::vector<double>(10, 0.0));
    EXPECT_NE(editor.min(), editor.max());
    EXPECT_EQ(editor.eqWaveView()->stickMin(), editor.min());
    EXPECT_EQ(editor.eqWaveView()->stickMax(), editor.max());
    const QRectF first = QRectF(editor.hzSlider(1)->geometry());
    // min() is the y of the lower tick and so the larger number: it lies below the slider's frame,
    // while max() lies above the slider's middle.
    EXPECT_GT(editor.min(), first.bottom());
    EXPECT_LT(editor.max(), first.center().y());
}

TEST(BandEditor, NoPointsFillUpToTheMiddleLine) {
    EQWaveView view;
    view.resize(120, 80);
    const QImage image = Render(&view);
    // With no points the fill starts at the middle line and reaches the last row, 79. The line is
    // cut to a whole row, and the samples keep two rows away from it.
    const double m = EQWaveView::MidLine(80);
    for (int x : {1, 60, 118}) {
        EXPECT_TRUE(IsBackground(image.pixel(x, static_cast<int>(m) - 2)));
        EXPECT_FALSE(IsBackground(image.pixel(x, static_cast<int>(m) + 2)));
        EXPECT_FALSE(IsBackground(image.pixel(x, 79)));
    }
}

TEST(BandEditor, ReadOnlyTurnsTheControlsOffAndTheColoursGrey) {
    EQModifierViewController editor(std::vector<double>(10, 0.0));
    EXPECT_FALSE(editor.editable());
    // Going on, off and on again shows that the colours and controls also come back after
    // read-only mode.
    for (bool editable : {true, false, true}) {
        SCOPED_TRACE(editable);
        editor.setEditable(editable);
        EXPECT_EQ(editor.editable(), editable);
        for (int band = 1; band <= 10; ++band) {
            EXPECT_EQ(editor.hzSlider(band)->isEnabled(), editable);
            EXPECT_EQ(editor.hzValueLabel(band)->isEnabled(), editable);
            EXPECT_EQ(editor.hzSliderCell(band)->progressColor,
                      editable ? EQModifierViewController::EditableFillColor()
                               : EQModifierViewController::ReadOnlyFillColor());
        }
        // The top of the fill, just under the flat curve: bluish when editable, grey when not.
        const QImage image = Render(editor.eqWaveView());
        const QPointF knob = editor.eqWaveView()->wavingPoints()[0];
        // With all bands at 0 the curve is still flat 26 pixels to the right of the first knob, so
        // two rows below it is the top of the fill, clear of the knob itself.
        const QRgb top = image.pixel(static_cast<int>(knob.x()) + 26, static_cast<int>(knob.y()) + 2);
        EXPECT_TRUE(Near(top, EQWaveView::TopColor(editable), 6)) << std::hex << top;
        // These checks do not use TopColor, so a wrong colour there cannot pass by agreeing with
        // itself: blue must exceed red by more than 20, or stay within 3 of it.
        if (editable) {
            EXPECT_GT(qBlue(top), qRed(top) + 20);
        } else {
            EXPECT_LE(std::abs(qBlue(top) - qRed(top)), 3);
        }
    }
}
