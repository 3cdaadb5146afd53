// The self-tracking sliders: the scale slider with its readout, the animation time slider, the
// two-knob range slider and the slider with stick marks. Arithmetic through their plain track
// classes, presses through QTest on shown widgets, and pixels of their drawing.
#include <gtest/gtest.h>

#include <QApplication>

#include <cmath>
#include <thread>
#include <vector>

#include "KitFixture.h"
#include "PressSequence.h"
#include "controls/AnimateTimeSlider.h"
#include "controls/ColorUICustomSlider.h"
#include "controls/DoubleStickSlider.h"
#include "controls/TwoKnobSlider.h"

namespace {

using namespace presses;

class SliderKnobs : public KitTest {};

// ---- Scale slider ----

TEST_F(SliderKnobs, ScaleTrackMapsPointsTicksAndTheCentreBar) {
    ScaleSliderTrack t;
    t.width = 210;  // usable length 200, scale from 5 to 205
    t.height = 30;
    struct Case {
        double x, value;
    };
    for (const Case& c : std::vector<Case>{{2, 0}, {5, 0}, {105, 50}, {205, 100}, {209, 100}, {-40, 0}}) {
        EXPECT_DOUBLE_EQ(t.valueAt(c.x), c.value) << c.x;
    }
    const QVector<QRectF> ticks = t.ticks();
    ASSERT_EQ(ticks.size(), 11);
    for (int k = 0; k < 11; ++k) {
        EXPECT_EQ(ticks[k], QRectF(std::floor(5 + k * 19.9), 3, 1, k % 2 == 0 ? 8 : 4)) << k;
    }
    EXPECT_EQ(t.needleX(0), 5);
    EXPECT_EQ(t.needleX(100), 205);
    // At the centre no bar; at the minimum a bar from the scale's start to the centre.
    EXPECT_EQ(t.centerDistRect(50).width(), 0);
    EXPECT_EQ(t.centerDistRect(0), QRectF(5, 3, 100, 24));
    EXPECT_EQ(t.centerDistRect(100), QRectF(105, 3, 100, 24));

    // An empty range: the needle at the start, every point the minimum.
    t.minValue = t.maxValue = 7;
    EXPECT_EQ(t.needleX(7), 5);
    EXPECT_DOUBLE_EQ(t.valueAt(150), 7);
}

// The ticks keep clear of the title's and the value's rectangles: a tick that would cross either
// (or come within three points of it, against its first or last letter) is left out, every other
// tick stays.
TEST_F(SliderKnobs, ScaleTicksKeepClearOfTexts) {
    ScaleSliderTrack t;
    t.width = 210;  // ticks at floor(5 + k * 19.9)
    t.height = 26;
    const QRectF title = t.textRect(8, 60, 17);  // x 8 to 68, y 3 to 20
    EXPECT_EQ(title, QRectF(8, 3, 60, 17));
    EXPECT_EQ(t.textRect(8, 60, 40), QRectF(8, 0, 60, 20)) << "a tall font stands within the control";
    struct Case {
        const char* what;
        QVector<QRectF> texts;
        std::vector<int> left;  // the ticks' indices kept
    };
    const std::vector<Case> cases = {
        {"no texts", {}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {"an empty title", {QRectF()}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {"a title from 8 to 68: the first tick stood 2 points before its first letter", {title}, {4, 5, 6, 7, 8, 9, 10}},
        {"a text three points right of a tick", {QRectF(28, 3, 10, 17)}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {"a text two points right of a tick", {QRectF(27, 3, 10, 17)}, {0, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {"a text three points left of a tick", {QRectF(11, 3, 10, 17)}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {"a text two points left of a tick", {QRectF(12, 3, 10, 17)}, {0, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {"a text touching a tick", {QRectF(25, 3, 10, 17)}, {0, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {"title and value", {title, t.textRect(160, 40, 17)}, {4, 5, 6, 7, 10}},
        {"a text below the ticks", {QRectF(8, 12, 200, 10)}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
    };
    const QVector<QRectF> all = t.ticks();
    for (const Case& c : cases) {
        std::vector<int> left;
        for (const QRectF& tick : t.ticksClearOf(c.texts)) {
            left.push_back(static_cast<int>(std::find(all.begin(), all.end(), tick) - all.begin()));
        }
        EXPECT_EQ(left, c.left) << c.what;
    }
}

TEST_F(SliderKnobs, ScaleReadoutKeepsItsTextForSmallChanges) {
    ScaleValueText text;
    EXPECT_EQ(text.textFor(12.3456), "12.35");
    EXPECT_EQ(text.textFor(12.349), "12.35");  // 0.0034 from the value it was made from
    EXPECT_EQ(text.textFor(12.36), "12.36");
    EXPECT_EQ(text.textFor(-0.004), "-0.00");

    ColorUICustomSlider slider;
    for (auto [v, rounded] : std::vector<std::pair<double, int>>{{2.5, 3}, {-2.5, -3}, {2.49, 2}, {-0.5, -1}}) {
        slider.setDoubleValue(v);
        EXPECT_EQ(slider.intValue(), rounded) << v;
    }
}

TEST_F(SliderKnobs, ScaleSliderSendsOnPressDragAndReleaseAndIgnoresOwnersDuringAPress) {
    QWidget window;
    auto* slider = new ColorUICustomSlider(&window);
    slider->setGeometry(10, 10, 210, 30);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    std::vector<double> sent;
    slider->setAction([&sent, slider] { sent.push_back(slider->doubleValue()); });

    // The first press sends at once, with the value under the pointer.
    Press(slider, QPoint(2, 15));
    EXPECT_EQ(sent, std::vector<double>{0});
    EXPECT_TRUE(slider->mouseDownState());
    slider->setDoubleValue(80);  // the owner, during the press
    EXPECT_EQ(slider->doubleValue(), 0);
    Move(slider, QPoint(105, 15));
    Release(slider, QPoint(208, 15));
    EXPECT_EQ(sent, (std::vector<double>{0, 50, 100}));
    EXPECT_FALSE(slider->mouseDownState());
    slider->setDoubleValue(80);
    EXPECT_EQ(slider->doubleValue(), 80);

    // Not continuous: the press and the release only.
    sent.clear();
    slider->setContinuous(false);
    Drag(slider, QPoint(55, 15), {QPoint(60, 15), QPoint(70, 15)}, QPoint(155, 15));
    EXPECT_EQ(sent, (std::vector<double>{25, 75}));

    // A press that loses the mouse (the window goes away) ends as a release: one more send, idle.
    sent.clear();
    Press(slider, QPoint(105, 15));
    Move(slider, QPoint(125, 15));
    window.hide();
    EXPECT_FALSE(slider->mouseDownState());
    EXPECT_EQ(sent, (std::vector<double>{50, 60}));
}

TEST_F(SliderKnobs, ScaleSliderValueMayBeSetFromAnotherThread) {
    ColorUICustomSlider slider;
    std::thread worker([&slider] {
        for (int i = 0; i <= 1000; ++i) {
            slider.setDoubleValue(i / 10.0);
            (void)slider.intValue();
        }
    });
    for (int i = 0; i < 200; ++i) {
        (void)slider.doubleValue();
        (void)slider.mouseDownState();
    }
    worker.join();
    QCoreApplication::processEvents();  // the queued repaints
    EXPECT_DOUBLE_EQ(slider.doubleValue(), 100);
}

TEST_F(SliderKnobs, ScaleSliderDrawsTicksNeedleCentreBarAndReadout) {
    ColorUICustomSlider slider;
    slider.resize(210, 30);
    slider.setShowCenterDist(true);
    slider.setDoubleValue(0);
    slider.setAttributeColor(QColor(0, 255, 0));
    slider.setTitle(QStringLiteral("Tint"));
    const QImage image = GrabOn(&slider);
    EXPECT_EQ(slider.valueStr(), "0.00");
    // Ticks from the top: an even one 8 long, an odd one 4 long.
    const int even = static_cast<int>(std::floor(5 + 2 * 19.9));
    const int odd = static_cast<int>(std::floor(5 + 3 * 19.9));
    EXPECT_TRUE(Near(image.pixelColor(even, 10), Qt::white));
    EXPECT_FALSE(Near(image.pixelColor(even, 12), Qt::white, 60));
    EXPECT_TRUE(Near(image.pixelColor(odd, 6), Qt::white));
    EXPECT_FALSE(Near(image.pixelColor(odd, 8), Qt::white, 60));
    // The needle at x 5 with its triangles; the centre bar a quarter white from 5 to the middle.
    EXPECT_TRUE(Near(image.pixelColor(5, 15), Qt::white, 40));
    EXPECT_TRUE(Near(image.pixelColor(60, 18), QColor(64, 64, 64), 3));
    EXPECT_TRUE(Near(image.pixelColor(150, 18), Qt::black, 0));
    // The readout and the title, green, in their corners.
    int readout = 0;
    int title = 0;
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 210; ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.green() > 120 && c.red() < 80) {
                (x >= 160 ? readout : title) += x >= 8 ? 1 : 0;
            }
        }
    }
    EXPECT_GT(readout, 10);
    EXPECT_GT(title, 10);
}

// Drawn: no tick's white inside the title's or the value's text rectangle or against their letters,
// for the colour editor's titles and heights; the ticks beside them still drawn.
TEST_F(SliderKnobs, ScaleSliderDrawsNoTickAcrossItsTitleOrValue) {
    for (const char* title : {"Temperature", "Tint"}) {
        for (const int height : {26, 30}) {
            SCOPED_TRACE(std::string(title) + " at height " + std::to_string(height));
            ColorUICustomSlider slider;
            slider.resize(308, height);
            slider.setMinValue(-100);
            slider.setMaxValue(100);
            slider.setDoubleValue(0);
            slider.setAttributeColor(QColor(0xeb, 0xeb, 0xeb));
            slider.setTitle(QString::fromLatin1(title));
            const QImage image = GrabOn(&slider);
            const auto whiteIn = [&image](const QRectF& area) {
                int white = 0;
                const QRect r = area.toAlignedRect().intersected(image.rect());
                for (int y = r.top(); y <= r.bottom(); ++y) {
                    for (int x = r.left(); x <= r.right(); ++x) {
                        const QColor c = image.pixelColor(x, y);
                        white += c.red() >= 248 && c.green() >= 248 && c.blue() >= 248 ? 1 : 0;
                    }
                }
                return white;
            };
            EXPECT_GT(slider.titleRect().width(), 20);
            // No tick white across a text nor against its first or last letter.
            const double gap = ScaleSliderTrack::kTextGap;
            EXPECT_EQ(whiteIn(slider.titleRect().adjusted(-gap, 0, gap, 0)), 0) << "tick white at the title";
            EXPECT_EQ(whiteIn(slider.valueRect().adjusted(-gap, 0, gap, 0)), 0) << "tick white at the value";
            const QVector<QRectF> kept = slider.track().ticksClearOf({slider.titleRect(), slider.valueRect()});
            ASSERT_GE(kept.size(), 5);
            for (const QRectF& tick : kept) {
                EXPECT_GT(whiteIn(tick), 2) << "the tick at x " << tick.x();
            }
        }
    }
}

// ---- Animation time slider ----

TEST_F(SliderKnobs, AnimationSliderGeometryAndDragLimits) {
    AnimateTimeTrack t;
    t.width = 212;
    t.height = 22;
    EXPECT_EQ(t.blockRect(), QRectF(46, 8, 120, 14));
    EXPECT_EQ(t.handle().first(), QPointF(166, 8));  // the tip on the strip's top
    // The handle dragged far left keeps 8 pt; far right it stops at the strip's end.
    EXPECT_DOUBLE_EQ(t.durationForHandleAt(-500), 8.0 / 200 * 5000);
    EXPECT_DOUBLE_EQ(t.durationForHandleAt(900), 5000 - 1000);
    // The block dragged far right ends at L + 6, far left starts at 6.
    EXPECT_DOUBLE_EQ(t.startForBlockAt(900, 100, 46), (206 - 120 - 6) / 200.0 * 5000);
    EXPECT_DOUBLE_EQ(t.startForBlockAt(-900, 100, 46), 0);
    struct Hit {
        QPointF at;
        AnimateTimeTrack::Grab grab;
    };
    for (const Hit& h : std::vector<Hit>{{{166, 4}, AnimateTimeTrack::Grab::Resize},
                                         {{161, 2}, AnimateTimeTrack::Grab::Resize},
                                         {{100, 15}, AnimateTimeTrack::Grab::Move},
                                         {{20, 15}, AnimateTimeTrack::Grab::None},
                                         {{100, 4}, AnimateTimeTrack::Grab::None}}) {
        EXPECT_EQ(t.hit(h.at), h.grab) << h.at.x() << "," << h.at.y();
    }
    // Without a total, or with a strip shorter than a point, presses take nothing.
    t.maxTime = 0;
    EXPECT_EQ(t.hit(QPointF(100, 15)), AnimateTimeTrack::Grab::None);
    t.maxTime = 5000;
    t.width = 12.5;
    EXPECT_EQ(t.hit(QPointF(7, 15)), AnimateTimeTrack::Grab::None);
}

TEST_F(SliderKnobs, AnimationSliderSendsOncePerDragAndNothingOffTheBlock) {
    QWidget window;
    auto* slider = new AnimateTimeSlider(&window);
    slider->setGeometry(5, 5, 212, 22);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    int sends = 0;
    slider->setAction([&sends] { ++sends; });

    Drag(slider, QPoint(166, 4), {QPoint(120, 4), QPoint(60, 4)}, QPoint(1, 4));
    EXPECT_EQ(sends, 1);
    EXPECT_DOUBLE_EQ(slider->durTime(), 200);
    Drag(slider, QPoint(50, 15), {QPoint(100, 15), QPoint(300, 15)}, QPoint(400, 15));
    EXPECT_EQ(sends, 2);
    EXPECT_DOUBLE_EQ(slider->startTime() + slider->durTime(), 5000);
    Drag(slider, QPoint(20, 15), {QPoint(100, 15)}, QPoint(120, 15));  // off block and handle
    EXPECT_EQ(sends, 2);
    EXPECT_DOUBLE_EQ(slider->durTime(), 200);

    const int repaints = slider->updateCount();
    slider->setStartTime(slider->startTime() + 0.000001);
    slider->setDurTime(slider->durTime() - 0.0000019);
    slider->setMaxTime(5000.000001);
    EXPECT_EQ(slider->updateCount(), repaints);
    slider->setMaxTime(5000.00001);
    EXPECT_EQ(slider->updateCount(), repaints + 1);

    // A drag that loses the mouse ends with its one action.
    Press(slider, QPoint(200, 15));
    Move(slider, QPoint(100, 15));
    EXPECT_EQ(slider->grab(), AnimateTimeTrack::Grab::Move);
    window.hide();
    EXPECT_EQ(slider->grab(), AnimateTimeTrack::Grab::None);
    EXPECT_EQ(sends, 3);
}

TEST_F(SliderKnobs, AnimationSliderDrawsBlockHandleAndADisabledStrip) {
    AnimateTimeSlider slider;
    slider.resize(212, 22);
    QImage image = GrabOn(&slider);
    EXPECT_TRUE(Near(image.pixelColor(30, 15), QColor(0x40, 0x40, 0x40)));   // strip
    EXPECT_TRUE(Near(image.pixelColor(100, 15), QColor(0x1f, 0x6c, 0xe2)));  // block
    EXPECT_TRUE(Near(image.pixelColor(50, 22 - 3), Qt::white, 10));          // a grip line
    EXPECT_TRUE(Near(image.pixelColor(166, 6), QColor(Qt::lightGray), 40));  // handle
    EXPECT_TRUE(Near(image.pixelColor(100, 4), Qt::black, 0));

    slider.setEnabled(false);
    image = GrabOn(&slider);
    for (int x : {30, 100, 166}) {
        EXPECT_TRUE(Near(image.pixelColor(x, 15), QColor(38, 38, 38))) << x;
    }
    EXPECT_TRUE(Near(image.pixelColor(166, 6), Qt::black, 0));
}

// ---- Two-knob range slider ----

TEST_F(SliderKnobs, TwoKnobValuesMeetButNeverCross) {
    TwoKnobSlider slider;
    slider.resize(212, 20);  // slot from 6 to 206
    slider.setRightValue(30);
    EXPECT_DOUBLE_EQ(slider.track().rightPos, 70);
    EXPECT_DOUBLE_EQ(slider.rightValue(), 30);
    EXPECT_EQ(slider.track().rightKnobRect(), QRectF(140, 4, 12, 12));
    EXPECT_EQ(slider.track().slotRect(), QRectF(6, 8, 200, 4));
    slider.setLeftValue(90);  // past the right knob
    EXPECT_DOUBLE_EQ(slider.leftValue(), 70);
    slider.setRightValue(95);  // below the left knob
    EXPECT_DOUBLE_EQ(slider.rightValue(), 30);
    slider.setLeftValue(-20);
    EXPECT_DOUBLE_EQ(slider.leftValue(), 0);

    TwoKnobTrack t = slider.track();
    t.minValue = 10;
    t.maxValue = 110;
    EXPECT_DOUBLE_EQ(t.positionAt(106), 60);  // mid-slot
    t.minValue = t.maxValue = 40;
    EXPECT_EQ(t.knobRect(40).x(), 0);
    EXPECT_DOUBLE_EQ(t.positionAt(150), 40);
}

TEST_F(SliderKnobs, TwoKnobDragsReportPhasesAndIgnoreOwnersDuringThem) {
    QWidget window;
    auto* slider = new TwoKnobSlider(&window);
    slider->setGeometry(10, 10, 212, 20);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    slider->setRightValue(20);  // right knob centre at x 166 (a new slider has both knobs at 0)
    slider->setLeftValue(20);   // left knob centre at x 46
    std::vector<int> phases;
    slider->setSliderEvent([&phases](TwoKnobSlider*, int phase) { phases.push_back(phase); });

    // The left knob dragged past the right one stops there; the owner is ignored meanwhile.
    Press(slider, QPoint(46, 10));
    EXPECT_EQ(slider->knobHighlighted(), 0);
    Move(slider, QPoint(120, 10));
    slider->setLeftValue(5);
    EXPECT_DOUBLE_EQ(slider->leftValue(), 57);
    Move(slider, QPoint(200, 10));
    Release(slider, QPoint(210, 10));
    EXPECT_DOUBLE_EQ(slider->leftValue(), 80);
    EXPECT_EQ(phases, (std::vector<int>{0, 1, 1, 2}));
    EXPECT_EQ(slider->knobHighlighted(), 2);
    slider->setLeftValue(5);
    EXPECT_DOUBLE_EQ(slider->leftValue(), 5);

    // The right knob to the far end and beyond.
    phases.clear();
    Drag(slider, QPoint(166, 10), {QPoint(190, 10)}, QPoint(400, 10));
    EXPECT_DOUBLE_EQ(slider->rightValue(), 0);
    EXPECT_EQ(phases, (std::vector<int>{0, 1, 1, 2}));

    // A press off both knobs moves nothing: phase 1 per drag step and 2 at the end, never 0.
    phases.clear();
    Drag(slider, QPoint(100, 2), {QPoint(120, 2), QPoint(130, 2)}, QPoint(140, 2));
    EXPECT_EQ(phases, (std::vector<int>{1, 1, 1, 2}));
    EXPECT_DOUBLE_EQ(slider->leftValue(), 5);
    EXPECT_DOUBLE_EQ(slider->rightValue(), 0);

    // A press that loses the mouse ends with phase 2 and takes owners' values again.
    phases.clear();
    Press(slider, QPoint(16, 10));
    window.hide();
    EXPECT_EQ(phases, (std::vector<int>{0, 2}));
    EXPECT_FALSE(slider->isTracking());
    slider->setLeftValue(10);
    EXPECT_DOUBLE_EQ(slider->leftValue(), 10);
}

TEST_F(SliderKnobs, TwoKnobDrawsSlotHighlightAndRoundKnobs) {
    TwoKnobSlider slider;
    slider.resize(212, 20);
    slider.setRightValue(20);
    slider.setLeftValue(20);
    const QImage image = GrabOn(&slider);
    EXPECT_TRUE(Near(image.pixelColor(20, 10), QColor(0x99, 0x99, 0x99), 6));   // slot left of the knobs
    EXPECT_TRUE(Near(image.pixelColor(100, 10), QColor(0x3c, 0x3c, 0x3c), 6));  // between them
    EXPECT_TRUE(Near(image.pixelColor(46, 10), QColor(0x2a, 0x2a, 0x2a), 6));   // a knob's centre
    EXPECT_TRUE(Near(image.pixelColor(100, 6), Qt::black, 0));                  // above the slot
    // The knob is a 12-pt circle: its rim at the edge, nothing at the square's corner.
    EXPECT_TRUE(Near(image.pixelColor(40, 10), QColor(0x99, 0x99, 0x99), 30));
    EXPECT_TRUE(Near(image.pixelColor(40, 4), Qt::black, 20));
}

// ---- Slider with stick marks ----

TEST_F(SliderKnobs, StickSliderGeometryAndMarks) {
    StickSliderTrack t;
    t.width = 40;
    t.height = 140;
    EXPECT_EQ(t.sliderRect(), QRectF(18.5, 6, 3, 128));
    EXPECT_DOUBLE_EQ(t.fillLength(), 64);
    EXPECT_EQ(t.knobRect(), QRectF(14, 64, 12, 12));
    EXPECT_EQ(t.fillRect(), QRectF(18.5, 70, 3, 64));  // growing up from the bottom
    struct Case {
        int count;
        std::vector<int> longMarks;
    };
    for (const Case& c : std::vector<Case>{{21, {0, 5, 10, 15, 20}}, {20, {}}, {6, {0, 5}}}) {
        t.stickCount = c.count;
        const QVector<QLineF> marks = t.sticks();
        ASSERT_EQ(marks.size(), 2 * c.count);
        for (int i = 0; i < c.count; ++i) {
            const bool isLong = std::find(c.longMarks.begin(), c.longMarks.end(), i) != c.longMarks.end();
            EXPECT_EQ(marks[2 * i].length(), isLong ? 7 : 4) << c.count << " mark " << i;
            EXPECT_EQ(marks[2 * i + 1].length(), marks[2 * i].length());
            EXPECT_EQ(marks[2 * i].x2(), 16.5);  // 2 pt left of the track
            EXPECT_EQ(marks[2 * i + 1].x1(), 23.5);
        }
    }
    t.stickCount = 21;
    EXPECT_EQ(t.sticks().first().y1(), 140 - 5.5);
    EXPECT_EQ(t.sticks().last().y1(), 140 - (5.5 + 20 * 6));  // truncation shrinks 6.4-pt steps to 6
    t.stickCount = 0;
    EXPECT_TRUE(t.sticks().isEmpty());

    // Drags relative to the grab point, clamped; an empty range gives the minimum.
    t.stickCount = 21;
    EXPECT_DOUBLE_EQ(t.dragValue(50, 70, 102), 75);
    EXPECT_DOUBLE_EQ(t.dragValue(50, 70, 900), 100);
    EXPECT_DOUBLE_EQ(t.dragValue(50, 70, -900), 0);
    t.minValue = t.maxValue = 3;
    t.value = 3;
    EXPECT_EQ(t.knobRect(), QRectF(14, 128, 12, 12));
    EXPECT_DOUBLE_EQ(t.dragValue(3, 70, 102), 3);
}

TEST_F(SliderKnobs, StickSliderFollowsTheGrabAndReportsPressAndRelease) {
    QWidget window;
    auto* slider = new DoubleStickSlider(&window);
    slider->setGeometry(10, 10, 40, 140);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(slider->sliderKnob()->geometry(), QRect(14, 64, 12, 12));
    EXPECT_TRUE(slider->sliderKnob()->testAttribute(Qt::WA_TransparentForMouseEvents));
    std::vector<double> heard;
    slider->setDragEvent([&heard](double v) { heard.push_back(v); });

    // Grabbed 3 pt below the knob's centre, moved up 32 pt: +25, no jump to the pointer.
    Drag(slider, QPoint(20, 73), {QPoint(20, 57)}, QPoint(20, 41));
    EXPECT_DOUBLE_EQ(slider->value(), 75);
    EXPECT_EQ(heard, (std::vector<double>{50, 62.5, 75, 75}));
    EXPECT_EQ(slider->sliderKnob()->geometry(), QRect(14, 32, 12, 12));

    // Beyond the end: clamped. Without continuous events: press and release only.
    heard.clear();
    slider->setContinueEvents(false);
    Drag(slider, QPoint(20, 38), {QPoint(20, -100)}, QPoint(20, -300));
    EXPECT_EQ(heard, (std::vector<double>{75, 100}));

    // A press off the knob keeps the value but still reports it.
    heard.clear();
    Drag(slider, QPoint(20, 130), {QPoint(20, 100)}, QPoint(20, 90));
    EXPECT_DOUBLE_EQ(slider->value(), 100);
    EXPECT_EQ(heard, (std::vector<double>{100, 100}));

    // A press on the knob that loses the mouse reports the value once more and ends the drag.
    heard.clear();
    Press(slider, QPoint(20, 5));
    window.hide();
    EXPECT_FALSE(slider->isDragging());
    EXPECT_EQ(heard, (std::vector<double>{100, 100}));

    slider->setValue(150);  // stored unclamped, the knob beyond the track's end
    EXPECT_DOUBLE_EQ(slider->value(), 150);
    EXPECT_EQ(slider->sliderKnob()->geometry(), QRect(14, 140 - 192 - 12, 12, 12));
    EXPECT_EQ(slider->intValue(), 150);
    slider->setValue(-2.7);
    EXPECT_EQ(slider->intValue(), -2);
}

TEST_F(SliderKnobs, StickSliderDrawsFillRemainderMarksAndKnob) {
    DoubleStickSlider slider;
    slider.resize(40, 140);
    slider.setForeColor(QColor(0, 0, 255));
    const QImage image = GrabOn(&slider, QColor(200, 200, 200));
    EXPECT_TRUE(Near(image.pixelColor(19, 120), QColor(0, 0, 255)));    // fill, below the knob
    EXPECT_TRUE(Near(image.pixelColor(19, 20), QColor(20, 20, 20), 2));  // remainder above it
    EXPECT_TRUE(Near(image.pixelColor(20, 70), QColor(26, 26, 26), 4));  // knob centre
    EXPECT_TRUE(Near(image.pixelColor(10, 134), QColor(41, 41, 41), 30));  // a long mark, left
    EXPECT_TRUE(Near(image.pixelColor(28, 134), QColor(41, 41, 41), 30));  // and right
    EXPECT_TRUE(Near(image.pixelColor(5, 60), QColor(200, 200, 200), 0));
}

}  // namespace
