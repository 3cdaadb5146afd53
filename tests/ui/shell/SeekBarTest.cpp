// The seek bar: its geometry and press/move/release rules without painting, then the widget under
// QTest (offscreen): what it sends, the value it keeps during a press, and the mask that lets
// clicks above the bar reach the widget behind.

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>
#include <string>
#include <utility>
#include <vector>

#include "controls/MainProgressSilder.h"

namespace {

using Sent = std::vector<std::pair<double, bool>>;

// A track 1011 points wide: d = 5, a track length of 1000, so x = 5 + v / 2 for a range of 2000.
ProgressSliderTrack Track(double max = 2000.0, double value = 0.0) {
    ProgressSliderTrack track;
    track.size = QSizeF(1011, 20);
    track.maxValue = max;
    track.currValue = value;
    return track;
}

TEST(SeekBarTrack, GeometryFollowsTheValueClampedIntoTheRange) {
    struct Case {
        double min, max, value;
        double knobX;
    };
    const Case cases[] = {
        {0, 2000, 0, 5},          // start
        {0, 2000, 1000, 505},     // middle
        {0, 2000, 2000, 1005},    // end
        {0, 2000, 5000, 1005},    // beyond the end: clamped
        {0, 2000, -10, 5},        // before the start
        {0, 0.0001, 0.00005, 5},  // a range narrower than 0.0002 keeps the knob at the start
    };
    for (const Case& c : cases) {
        ProgressSliderTrack track = Track(c.max, c.value);
        track.minValue = c.min;
        EXPECT_DOUBLE_EQ(track.knobCenter().x(), c.knobX) << c.value;
        EXPECT_DOUBLE_EQ(track.knobCenter().y(), 10.0);
        EXPECT_EQ(track.elapsedRect(), QRectF(0, 7, c.knobX, 6)) << c.value;
    }
    const ProgressSliderTrack track = Track();
    EXPECT_EQ(track.delta(), 5);
    EXPECT_EQ(track.barRect(), QRectF(-1, 7, 1012, 6)) << "a point wider than the track at both ends";
    EXPECT_EQ(track.knobRect(), QRectF(0, 5, 11, 11));
    // Pointer positions map onto 0 .. max - min, clamped to the track.
    EXPECT_DOUBLE_EQ(track.valueAt(745), 1480.0);
    EXPECT_DOUBLE_EQ(track.valueAt(0), 0.0);
    EXPECT_DOUBLE_EQ(track.valueAt(2000), 2000.0);
}

TEST(SeekBarTrack, PressesOnAndBesideTheKnobAndDragsSendWhatChanged) {
    Sent sent;
    const auto send = [&](double v, bool more) { sent.emplace_back(v, more); };

    // A range below 0.0002 ignores the press.
    ProgressSliderTrack narrow = Track(0.00019);
    EXPECT_FALSE(narrow.press({500, 10}, send));
    EXPECT_FALSE(narrow.mouseDown);
    EXPECT_TRUE(sent.empty());

    // On the knob (within its radius): nothing until the release, which sends only (NO).
    ProgressSliderTrack track = Track(2000, 1000);
    ASSERT_TRUE(track.press({509, 12}, send));
    EXPECT_TRUE(track.mouseDown);
    EXPECT_TRUE(sent.empty());
    track.release(send);
    EXPECT_EQ(sent, (Sent{{1000, false}}));
    EXPECT_FALSE(track.mouseDown);

    // Beside it: (YES) with the new value at once, then (NO).
    sent.clear();
    ASSERT_TRUE(track.press({745, 10}, send));
    track.release(send);
    EXPECT_EQ(sent, (Sent{{1480, true}, {1480, false}}));

    // A drag that stays on the same value sends nothing until the value changes.
    sent.clear();
    ASSERT_TRUE(track.press({745, 10}, send));  // the knob is here now
    track.drag({745, 2}, send);
    track.drag({745.0, 19}, send);
    EXPECT_TRUE(sent.empty());
    track.drag({755, 10}, send);
    track.drag({2000, 10}, send);
    track.drag({3000, 10}, send);  // clamped to the same end value
    track.release(send);
    EXPECT_EQ(sent, (Sent{{1500, true}, {2000, true}, {2000, false}}));
}

TEST(SeekBarTrack, WithFilterEventOnlyTheBarBandAndTheKnobTakePresses) {
    ProgressSliderTrack track = Track(2000, 1000);  // knob at (505, 10), bar from y 7 to 13
    track.size = QSizeF(1011, 30);                  // bar from y 12 to 18, knob at (505, 15)
    struct Case {
        QPointF point;
        bool taken;
    };
    const Case cases[] = {
        {{100, 2}, false},   // above the bar, away from the knob
        {{100, 11}, false},  // just above the bar's top edge
        {{100, 12}, true},   // the bar
        {{100, 28}, true},   // below the bar
        {{505, 11}, true},   // the knob's upper half, above the bar
        {{505, 9}, false},   // just outside the knob
    };
    for (const Case& c : cases) {
        track.filterEvent = false;
        EXPECT_TRUE(track.acceptsPoint(c.point)) << "without filterEvent everything is taken";
        track.filterEvent = true;
        EXPECT_EQ(track.acceptsPoint(c.point), c.taken) << c.point.x() << "," << c.point.y();
        EXPECT_EQ(track.inputRegion().contains(c.point.toPoint()), c.taken)
            << c.point.x() << "," << c.point.y();
    }
}

// A widget behind the seek bar that counts its presses.
class PressCounter : public QWidget {
public:
    using QWidget::QWidget;
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent* event) override {
        ++presses;
        event->accept();
    }
};

class SeekBarWidget : public ::testing::Test {
protected:
    void SetUp() override {
        window.resize(1100, 100);
        behind = new PressCounter(&window);
        behind->setGeometry(0, 0, 1100, 100);
        slider = new MainProgressSilder(&window);
        slider->setGeometry(10, 40, 1011, 30);
        slider->setMaxValue(2000);
        slider->setContinuesAction([this](double v, bool more) { sent.emplace_back(v, more); });
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    // A press and release at `p` (slider coordinates) through the window, as the platform delivers it.
    void ClickThroughWindow(QPoint p) {
        const QPoint at = slider->mapTo(&window, p);
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, at);
    }

    QWidget window;
    PressCounter* behind = nullptr;
    MainProgressSilder* slider = nullptr;
    Sent sent;
};

TEST_F(SeekBarWidget, OutsideValuesAreIgnoredDuringAPressAndTheDragSendsEachChange) {
    slider->setCurrValue(1000);
    EXPECT_EQ(slider->currValue(), 1000);
    QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(745, 15));
    EXPECT_TRUE(slider->isMouseDown());
    EXPECT_EQ(sent, (Sent{{1480, true}}));
    slider->setCurrValue(200);  // the player's time report while the user holds the knob
    EXPECT_EQ(slider->currValue(), 1480) << "the knob stays where the user holds it";
    QTest::mouseMove(slider, QPoint(845, 15));
    QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(845, 15));
    EXPECT_EQ(sent, (Sent{{1480, true}, {1680, true}, {1680, false}}));
    EXPECT_FALSE(slider->isMouseDown());
    slider->setCurrValue(200);
    EXPECT_EQ(slider->currValue(), 200);

    // Disabled or with a too narrow range nothing is tracked.
    sent.clear();
    slider->setEnabled(false);
    QTest::mouseClick(slider, Qt::LeftButton, {}, QPoint(300, 15));
    slider->setEnabled(true);
    slider->setMaxValue(0.0001);
    QTest::mouseClick(slider, Qt::LeftButton, {}, QPoint(300, 15));
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(slider->currValue(), 200);
}

TEST_F(SeekBarWidget, WithFilterEventAClickAboveTheBarReachesTheWidgetBehind) {
    slider->setCurrValue(1000);  // knob at (505, 15); bar from y 12 to 18
    struct Case {
        QPoint point;
        bool filter;
        bool toSlider;
    };
    const Case cases[] = {
        {{100, 3}, true, false},  // above the bar, away from the knob: behind
        {{505, 11}, true, true},  // the knob reaches above the bar
        {{100, 14}, true, true},  // on the bar
        {{100, 3}, false, true},  // without filterEvent the slider takes it
    };
    for (const Case& c : cases) {
        slider->setFilterEvent(c.filter);
        sent.clear();
        const int before = behind->presses;
        ClickThroughWindow(c.point);
        EXPECT_EQ(!sent.empty(), c.toSlider) << c.point.x() << "," << c.point.y() << " filter " << c.filter;
        EXPECT_EQ(behind->presses - before, c.toSlider ? 0 : 1) << c.point.x() << "," << c.point.y();
        slider->setCurrValue(1000);
    }
    // The mask follows the knob.
    slider->setFilterEvent(true);
    slider->setCurrValue(2000);
    EXPECT_TRUE(slider->mask().contains(QPoint(1005, 11)));
    EXPECT_FALSE(slider->mask().contains(QPoint(505, 11)));
}

TEST_F(SeekBarWidget, APlainActionIsSentWhenNoContinuesActionIsSet) {
    int plain = 0;
    slider->setContinuesAction({});
    slider->setAction([&] { ++plain; });
    QTest::mouseClick(slider, Qt::LeftButton, {}, QPoint(300, 15));
    EXPECT_EQ(plain, 2) << "the change and the end of the press";
    slider->setContinuesAction([this](double v, bool more) { sent.emplace_back(v, more); });
    QTest::mouseClick(slider, Qt::LeftButton, {}, QPoint(400, 15));
    EXPECT_EQ(plain, 2) << "the action with the flag takes over";
    EXPECT_EQ(sent.size(), 2u);
}

}  // namespace
