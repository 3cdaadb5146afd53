// The constant-speed dialog: its arithmetic (bounds, segments, the speed a duration gives) and the
// dialog's controls driven as a user would (slider, stepper typing, segments, the duration field,
// Done, Cancel and closing).
#include <gtest/gtest.h>

#include <QAction>
#include <QButtonGroup>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QWindow>

#include <cmath>
#include <vector>

#include "subeditors/speed/AVPlayerSpeedUpdateController.h"
#include "subeditors/speed/ConstantSpeedRange.h"

namespace {

// The shortest duration is duration / 32, truncated, but not below the clip's own minimum; the
// longest is duration * 32, raised to that minimum if need be.
TEST(SpeedConstantRange, OpeningSpeedAndBounds) {
    struct Case {
        double speed, duration;
        std::int64_t minDuration;
        double input;
        std::int64_t shortest, longest;
    };
    // Worked rows: 500 / 32 gives 15, so the minimum of 33 wins, and 500 * 32 is 16000. For the 20
    // ms clip 20 / 32 gives 0, which becomes 100, and 20 * 32 is 640. NaN compares false with
    // every bound, so a range check alone may let it through; it has to open at 1.
    const Case cases[] = {
        {40, 10000, 33, 32, 312, 320000},    // above 32 held to 32; 10000 / 32 = 312.5 truncated
        {0, 10000, 33, 1, 312, 320000},      // no speed opens at 1, not 1/32
        {0.01, 10000, 33, 1, 312, 320000},   // below 1/32 opens at 1
        {0.25, 10000, 33, 0.25, 312, 320000},
        {2, 500, 33, 2, 33, 16000},          // the clip's own minimum wins over duration / 32
        {1, 20, 100, 1, 100, 640},           // a clip shorter than its minimum: both bounds hold it
        {NAN, 1000, 0, 1, 31, 32000},
    };
    for (const Case& c : cases) {
        const ConstantSpeedRange range(c.speed, c.duration, c.minDuration);
        EXPECT_DOUBLE_EQ(range.inputSpeed(), c.input) << c.speed;
        EXPECT_EQ(range.videoMinDuration(), c.shortest) << c.duration;
        EXPECT_EQ(range.videoMaxDuration(), c.longest) << c.duration;
    }
}

TEST(SpeedConstantRange, SegmentsAndHeldSpeeds) {
    // Segment i stands for 0.125 * 2^i. 1.005 still counts as 1x, so the match has a tolerance. 3
    // and 0.3 fit no segment and give 7, the same index as 16x, so a 7 by itself does not mean
    // 16x.
    const std::pair<double, int> segments[] = {{0.125, 0}, {0.25, 1}, {0.5, 2}, {1.005, 3}, {2, 4},
                                               {4, 5},     {8, 6},    {16, 7},  {3, 7},     {0.3, 7}};
    for (const auto& [speed, index] : segments) {
        EXPECT_EQ(ConstantSpeedRange::IndexOfSpeed(speed), index) << speed;
    }
    // The valid indexes are 0 to 7; outside them the speed is 0, the value that stands for no
    // change.
    EXPECT_EQ(ConstantSpeedRange::SegmentSpeed(-1), 0.0);
    EXPECT_EQ(ConstantSpeedRange::SegmentSpeed(8), 0.0);

    // A 500 ms clip with a 33 ms minimum: no speed may make it shorter than 33 ms.
    const ConstantSpeedRange shortClip(1, 500, 33);
    // 500 / 32 would last about 15.6 ms, so the speed is held to 500 / 33, about 15.15. At the
    // slow end 0.001 is raised to 500 / 16000, which is 1/32.
    EXPECT_DOUBLE_EQ(shortClip.clampSpeed(32), 500.0 / 33);
    EXPECT_DOUBLE_EQ(shortClip.clampSpeed(2), 2);
    EXPECT_DOUBLE_EQ(shortClip.clampSpeed(0.001), 500.0 / 16000);
    EXPECT_EQ(shortClip.clampSpeed(0), 0.0) << "0 means no change and stays 0";
    EXPECT_EQ(shortClip.clampSpeed(-3), 0.0);
    // A negative duration is the answer for "no duration", so callers can tell it from a real
    // length.
    EXPECT_LT(shortClip.durationAtSpeed(0), 0) << "a speed of 0 never divides";

    const ConstantSpeedRange tenSeconds(1, 10000, 33);
    // Fractions are cut, not rounded: 312.9 becomes 312. Values outside 312 to 320000, negative
    // ones included, go to the nearer bound.
    const std::pair<double, std::int64_t> typed[] = {{200, 312}, {312.9, 312}, {5000, 5000}, {400000, 320000}, {-5, 312}};
    for (const auto& [ms, accepted] : typed) {
        EXPECT_EQ(tenSeconds.acceptedDuration(ms), accepted) << ms;
    }
    // 10000 / 312 is about 32.05, slightly over 32, because the shortest duration was truncated
    // from 312.5. The speed of an accepted duration is not held to 32 again.
    EXPECT_DOUBLE_EQ(tenSeconds.speedForDuration(312), 10000.0 / 312);
    EXPECT_DOUBLE_EQ(tenSeconds.speedForDuration(320000), 1.0 / 32);
}

class SpeedConstantDialogTest : public ::testing::Test {
protected:
    // The dialog is shown without blocking, so the test can go on driving it, and it is destroyed
    // with the returned pointer. At the default 1000 fps a frame lasts 1 ms, so the duration field
    // can show whole milliseconds exactly.
    std::unique_ptr<AVPlayerSpeedUpdateController> Open(double speed, double duration, std::int64_t minDuration,
                                                        double fps = 1000) {
        auto dialog = std::make_unique<AVPlayerSpeedUpdateController>(speed, duration, minDuration, fps);
        dialog->show();
        return dialog;
    }
    // Types `text` into the speed stepper and confirms it with Return.
    static void TypeSpeed(AVPlayerSpeedUpdateController& d, const QString& text) {
        QLineEdit* edit = d.speedStepperField()->stepperValueField();
        // Selecting everything first makes the typed keys replace the old number instead of adding
        // to it.
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    }
    // Sets the duration field to `ms` and tells the dialog as a segment edit of the field does.
    static void TypeDuration(AVPlayerSpeedUpdateController& d, double ms) {
        LStepperTimeField* field = d.durationStepperField();
        // The time is set first because the next line reads the frame value back from the field.
        field->setTimeValue(ms);
        field->updateValue(field->frameValue(), 4);
    }
};

TEST_F(SpeedConstantDialogTest, OpensWithTheHeldSpeedOnEveryControl) {
    struct Case {
        double speed;
        double shown;
        int segment;
        double durationMs;
    };
    // The duration shown follows the held speed, not the one passed in: 40 opens as 32, so 10000 /
    // 32 gives 312. Speed 3 gives 3333 and fits no segment, hence index 7.
    const Case cases[] = {{40, 32, 7, 312}, {0, 1, 3, 10000}, {0.01, 1, 3, 10000}, {0.25, 0.25, 1, 40000}, {3, 3, 7, 3333}};
    for (const Case& c : cases) {
        auto d = Open(c.speed, 10000, 33);
        EXPECT_DOUBLE_EQ(d->speedStepperField()->doubleValue(), c.shown) << c.speed;
        // The slider moves in steps of 1/32, so its speed is the shown one rounded to such a step;
        // 0.25 is step 8.
        EXPECT_DOUBLE_EQ(d->sliderSpeed(), std::round(c.shown * 32) / 32) << c.speed;
        EXPECT_EQ(d->selectedSegment(), c.segment) << c.speed;
        EXPECT_NEAR(d->durationStepperField()->timeValue(), c.durationMs, 1.0) << c.speed;
        // The speed is 0 until the user changes something, even when the opening speed had to be
        // held to another value.
        EXPECT_EQ(d->speedValue(), 0.0) << "nothing chosen yet";
    }
}

TEST_F(SpeedConstantDialogTest, TypedDurationsAreHeldToTheBoundsAndGiveTheSpeed) {
    auto d = Open(1, 10000, 33);
    TypeDuration(*d, 200);
    EXPECT_DOUBLE_EQ(d->durationStepperField()->timeValue(), 312);
    // The result keeps the exact 10000 / 312, about 32.05, while the stepper can show no more than
    // 32. Reading the speed back from the stepper would lose that difference.
    EXPECT_DOUBLE_EQ(d->speedValue(), 10000.0 / 312);
    EXPECT_DOUBLE_EQ(d->speedStepperField()->doubleValue(), 32) << "the stepper keeps its own range";
    EXPECT_EQ(d->selectedSegment(), 7);

    TypeDuration(*d, 400000);
    EXPECT_DOUBLE_EQ(d->durationStepperField()->timeValue(), 320000);
    EXPECT_DOUBLE_EQ(d->speedValue(), 1.0 / 32);

    TypeDuration(*d, 5000);
    EXPECT_DOUBLE_EQ(d->speedValue(), 2);
    EXPECT_EQ(d->selectedSegment(), 4);
    EXPECT_DOUBLE_EQ(d->sliderSpeed(), 2);
}

// A duration typed digit by digit into the seconds of 00:00:10:00 on a 10 s clip at 25 fps, keys
// and clicks sent to the dialog's window: the digits form the number as typed, and the bounds hold
// only when the entry ends (Return, the focus leaving for Done or another control, the stepper).
TEST_F(SpeedConstantDialogTest, ATypedDurationIsHeldToTheBoundsOnlyWhenItsEntryEnds) {
    enum class End { kReturn, kDone, kTab, kStepUp };
    struct Case {
        const char* name;
        std::vector<Qt::Key> digits;
        End end;
        double durationMs;  // the field afterwards, within a frame
        double speed;
    };
    // "0 5" makes 5 s, so 10 s play at speed 2. "2 0" makes 20 s and the step adds one second:
    // 21000 ms, a speed below 1.
    const Case cases[] = {
        {"0 5 Return", {Qt::Key_0, Qt::Key_5}, End::kReturn, 5000, 2},
        {"0 5 Done", {Qt::Key_0, Qt::Key_5}, End::kDone, 5000, 2},
        {"0 5 Tab", {Qt::Key_0, Qt::Key_5}, End::kTab, 5000, 2},
        {"2 0 and a step up", {Qt::Key_2, Qt::Key_0}, End::kStepUp, 21000, 10000.0 / 21000},
        // 0 s: held to the shortest duration, 312 ms (shown in whole frames at 25 fps).
        {"0 Return", {Qt::Key_0}, End::kReturn, 312, 10000.0 / 312},
    };
    for (const Case& c : cases) {
        auto d = Open(1, 10000, 33, 25);
        d->activateWindow();
        // Keys sent to a window go to its focus widget, so the window must be active before the
        // clicks and typing mean anything.
        ASSERT_TRUE(QTest::qWaitForWindowActive(d.get())) << c.name;
        QWindow* window = d->windowHandle();
        LStepperTimeField* field = d->durationStepperField();
        ASSERT_EQ(field->timeFieldStringValueFormat(), QStringLiteral("00:00:10:00"));
        // Clicks go to the window rather than the widget, so that focus moves as it does for a
        // user; the positions must therefore be in the dialog's coordinates.
        const auto inWindow = [&](QWidget* widget, QPoint at) { return widget->mapTo(d.get(), at); };
        // Index 3 is the seconds part of the field, which is read back through second() below.
        QTest::mouseClick(window, Qt::LeftButton, {}, inWindow(field, field->fieldRectForIndex(3).center().toPoint()));
        ASSERT_TRUE(field->hasFocus()) << c.name;
        for (Qt::Key k : c.digits) {
            QTest::keyClick(window, k);
        }
        // Qt's digit keys have consecutive codes, so subtracting Key_0 gives the digit; two digits
        // are read as tens and ones.
        EXPECT_EQ(field->second(), c.digits.size() == 2 ? (c.digits[0] - Qt::Key_0) * 10 + (c.digits[1] - Qt::Key_0)
                                                        : c.digits[0] - Qt::Key_0)
            << c.name << ": the digits as typed, not held per keystroke";
        // If the bounds were applied on each key, the first 0 would turn into 312 ms, which is
        // more than seven frames at 25 fps, and the frames part would no longer be 0.
        EXPECT_EQ(field->frameValue(), 0) << c.name;
        switch (c.end) {
            case End::kReturn: QTest::keyClick(window, Qt::Key_Return); break;
            case End::kDone:
                // The click on Done both ends the entry and closes the dialog, so the typed
                // duration must be taken over before the result is settled.
                QTest::mouseClick(window, Qt::LeftButton, {}, inWindow(d->doneButton(), d->doneButton()->rect().center()));
                break;
            case End::kTab: QTest::keyClick(window, Qt::Key_Tab); break;
            case End::kStepUp: {
                QWidget* up = field->stepperIncreaseButton();
                QTest::mouseClick(window, Qt::LeftButton, {}, inWindow(up, up->rect().center()));
                break;
            }
        }
        // At 25 fps a frame lasts 40 ms, so 312 ms cannot be shown exactly. The speed below is
        // still the exact 10000 / 312, so it comes from the accepted duration and not from what
        // the field shows.
        EXPECT_NEAR(field->timeValue(), c.durationMs, 40.0) << c.name;
        EXPECT_DOUBLE_EQ(d->speedValue(), c.speed) << c.name;
        if (c.end == End::kDone) {
            EXPECT_FALSE(d->isVisible()) << c.name;
        }
    }
}

TEST_F(SpeedConstantDialogTest, EveryControlKeepsAShortClipAboveItsMinimum) {
    auto d = Open(1, 500, 33);
    // The slider at its end (as a keyboard End would put it).
    d->speedSlider()->setFocus();
    QTest::keyClick(d->speedSlider(), Qt::Key_End);
    // The slider's end asks for more than this clip allows: at 32x its 500 ms would last under 16
    // ms, so the speed is held to 500 / 33.
    EXPECT_DOUBLE_EQ(d->speedValue(), 500.0 / 33);
    EXPECT_NEAR(d->durationStepperField()->timeValue(), 33, 1.0);

    QTest::mouseClick(d->speedReset(), Qt::LeftButton);
    EXPECT_DOUBLE_EQ(d->speedValue(), 1) << "reset gives back the opening speed";
    EXPECT_NEAR(d->durationStepperField()->timeValue(), 500, 1.0);

    // 500 / 16 is 31.25 ms, just short of the 33 ms minimum, so even a segment's own speed has to
    // be held.
    QTest::mouseClick(d->segmentButton(7), Qt::LeftButton);
    EXPECT_DOUBLE_EQ(d->speedValue(), 500.0 / 33) << "16x is held too";

    TypeSpeed(*d, QStringLiteral("2"));
    EXPECT_DOUBLE_EQ(d->speedValue(), 2);
    EXPECT_EQ(d->selectedSegment(), 4);
    EXPECT_NEAR(d->durationStepperField()->timeValue(), 250, 1.0);
    // 30x would give about 16.7 ms, again under the minimum.
    TypeSpeed(*d, QStringLiteral("30"));
    EXPECT_DOUBLE_EQ(d->speedValue(), 500.0 / 33);

    // Text that is no number changes nothing.
    TypeSpeed(*d, QStringLiteral("fast"));
    EXPECT_DOUBLE_EQ(d->speedValue(), 500.0 / 33);
}

TEST_F(SpeedConstantDialogTest, NoSegmentNeverDividesTheDuration) {
    auto d = Open(1, 10000, 33);
    QTest::mouseClick(d->segmentButton(4), Qt::LeftButton);
    ASSERT_DOUBLE_EQ(d->speedValue(), 2);
    const double before = d->durationStepperField()->timeValue();
    EXPECT_NEAR(before, 5000, 1.0);
    // An exclusive button group does not let its checked button be unchecked, so exclusivity is
    // lifted to reach the state with no segment chosen.
    d->speedSegment()->setExclusive(false);
    d->segmentButton(4)->setChecked(false);
    // setChecked() emits no click, so the handler is called directly.
    d->performOperation(d->speedSegment());
    EXPECT_EQ(d->speedValue(), 0.0);
    // The speed is now 0 and gives no duration, so the field keeps the 5000 ms it showed.
    EXPECT_DOUBLE_EQ(d->durationStepperField()->timeValue(), before);
}

TEST_F(SpeedConstantDialogTest, OnlyDoneAfterAChangeReturnsASpeed) {
    enum class Close { kDone, kCancel, kWindow, kEscape };
    struct Case {
        bool change;
        Close close;
        double expected;
    };
    // Done without a change gives 0, and so does every way of leaving other than Done, although
    // the speed was 2 a moment earlier.
    const Case cases[] = {{true, Close::kDone, 2},      {false, Close::kDone, 0}, {true, Close::kCancel, 0},
                          {true, Close::kWindow, 0},    {true, Close::kEscape, 0}};
    for (const Case& c : cases) {
        auto d = Open(1, 4000, 33);
        if (c.change) {
            QTest::mouseClick(d->segmentButton(4), Qt::LeftButton);
            ASSERT_DOUBLE_EQ(d->speedValue(), 2);
        }
        switch (c.close) {
            case Close::kDone: QTest::mouseClick(d->doneButton(), Qt::LeftButton); break;
            case Close::kCancel: QTest::mouseClick(d->cancelButton(), Qt::LeftButton); break;
            case Close::kWindow: d->close(); break;
            case Close::kEscape: QTest::keyClick(d.get(), Qt::Key_Escape); break;
        }
        EXPECT_FALSE(d->isVisible());
        // The result is read after the dialog is hidden, so leaving by Cancel, Escape or the
        // window must itself clear the chosen speed.
        EXPECT_DOUBLE_EQ(d->speedValue(), c.expected) << static_cast<int>(c.close);
    }
}

TEST_F(SpeedConstantDialogTest, QuitIsRefusedAndTheSliderSitsBetweenLabelAndStepper) {
    auto d = Open(1, 4000, 33);
    QAction quit;
    quit.setObjectName(QStringLiteral("MyTerminate"));
    QAction other;
    other.setObjectName(QStringLiteral("onSaveProject"));
    // Menu items are told apart by their object name; the one for quitting is refused while
    // another stays enabled.
    EXPECT_FALSE(d->validateMenuItem(&quit));
    EXPECT_TRUE(d->validateMenuItem(&other));
    const QRect label = d->speedTitleLabel()->geometry();
    const QRect slider = d->speedSlider()->geometry();
    // QRect::right() is the last column inside the rectangle, so 1 is added to get the edge; 8
    // pixels are left free on both sides of the slider.
    EXPECT_EQ(slider.x(), label.right() + 1 + 8);
    EXPECT_EQ(slider.right() + 1, d->speedStepperField()->x() - 8);
    EXPECT_DOUBLE_EQ(d->updateTimePickerValue(2), 2.0);
}

}  // namespace
