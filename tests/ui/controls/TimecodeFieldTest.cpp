// The timecode field: splitting and joining times, stepping with carries and borrows, the typing
// run with injected key times, selection by clicks, keys without a selection, and the segments'
// highlight.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <QWidget>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "controls/LStepperTimeField.h"
#include "support/SpinEventLoop.h"

namespace {

// The rate goes first because the limit of the frames depends on it. The setters hold values to
// their limits, so a frame of 40 at 25 fps would come out as 25.
TimecodeSegments Segments(int h, int m, int s, int f, double fps = 25) {
    TimecodeSegments seg;
    seg.setFps(fps);
    seg.setHour(h);
    seg.setMinute(m);
    seg.setSecond(s);
    seg.setFrameValue(f);
    return seg;
}

TEST(TimecodeSegmentsTest, ATimeSplitsIntoSegmentsAndJoinsBackToTheSameMilliseconds) {
    struct Case {
        double ms;
        double fps;
        const char* shows;
    };
    // At 25 fps a frame lasts 40 ms, so 3723040 is 1 h, 2 min, 3 s and one frame. 1001 ms at 29.97
    // fps are 29.99997 frames, rounded to 30, which fill a whole second. Negative times and NaN
    // give zero, 100 hours stop at 24, and 1e30 gives zero, not the limit.
    const Case cases[] = {
        {3723040, 25, "01:02:03:01"},
        {59999, 25, "00:01:00:00"},  // 1499.975 frames round to 1500
        {59960, 25, "00:00:59:24"},
        {3723040.9, 25, "01:02:03:01"},
        {1001, 29.97, "00:00:01:00"},
        {-1, 25, "00:00:00:00"},
        {100.0 * 3600000, 25, "24:00:00:00"},
        {std::numeric_limits<double>::quiet_NaN(), 25, "00:00:00:00"},
        {1e30, 25, "00:00:00:00"},
    };
    for (const Case& c : cases) {
        TimecodeSegments seg;
        ASSERT_TRUE(seg.setFps(c.fps));
        seg.setTimeValue(c.ms);
        EXPECT_EQ(seg.format().toStdString(), c.shows) << c.ms;
    }
    TimecodeSegments seg;
    seg.setTimeValue(3723040);
    EXPECT_DOUBLE_EQ(seg.timeValue(), 3723040);
    // Frame 25 is allowed at 25 fps and stands for a full second, 25 * 40 = 1000 ms, so the two
    // ways of writing it join to the same time.
    EXPECT_DOUBLE_EQ(Segments(0, 0, 0, 25).timeValue(), Segments(0, 0, 1, 0).timeValue());
    EXPECT_DOUBLE_EQ(Segments(0, 0, 0, 25).timeValue(), 1000);
}

TEST(TimecodeSegmentsTest, SettersHoldEachSegmentToItsLimitAndRefuseAnUnusableRate) {
    TimecodeSegments seg;
    seg.setHour(99);
    seg.setMinute(61);
    seg.setSecond(75);
    seg.setFrameValue(40);
    // The upper limits are inclusive and one past the last value of a clock: 24 hours, 60 minutes,
    // 60 seconds, and 25 frames at 25 fps. The minutes show next that a negative value is kept as
    // given.
    EXPECT_EQ(seg.format(), QStringLiteral("24:60:60:25"));
    seg.setMinute(-3);
    EXPECT_EQ(seg.minute(), -3);
    for (double bad :
         {0.0, -25.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        // A refused rate must leave the old one in force, or the time joined with it could become
        // infinite or NaN.
        EXPECT_FALSE(seg.setFps(bad));
        EXPECT_EQ(seg.fps(), 25);
    }
    EXPECT_TRUE(std::isfinite(seg.timeValue()));
    // At 29.97 fps the frames allow 29 (its integer part), and wrap down to 29 (its rounding - 1).
    ASSERT_TRUE(seg.setFps(29.97));
    seg.setFrameValue(40);
    EXPECT_EQ(seg.frameValue(), 29);
    EXPECT_EQ(seg.gateValueOf(TimecodeSegments::kFrames), 29);
    EXPECT_EQ(seg.wrapDownValueOf(TimecodeSegments::kFrames), 29);
    // The gate is the value at which a step up wraps, while the setters accept one more: 23
    // against 24 hours, 59 against 60 minutes.
    EXPECT_EQ(seg.gateValueOf(TimecodeSegments::kHours), 23);
    EXPECT_EQ(seg.gateValueOf(TimecodeSegments::kMinutes), 59);
}

TEST(TimecodeSegmentsTest, StepsCarryIntoAndBorrowFromTheHigherSegments) {
    struct Case {
        std::array<int, 4> from;
        int index;
        bool up;
        const char* gives;
        std::vector<int> order;  // the segments updated, in order
    };
    // Indices 1 to 4 are hours, minutes, seconds and frames. The higher segments change first and
    // the stepped one last: 00:00:59:25 plus a frame sets the seconds to 0, the minutes to 1, then
    // the frames to 0. Going down, the frames wrap to 24, not 25. Hours wrap from 23 to 0 and from
    // 0 to 23, but 24 stays 24 on a step up.
    const Case cases[] = {
        {{0, 0, 59, 25}, 4, true, "00:01:00:00", {3, 2, 4}},
        {{0, 0, 0, 24}, 4, true, "00:00:00:25", {4}},
        {{24, 0, 0, 0}, 1, true, "24:00:00:00", {1}},
        {{23, 59, 59, 25}, 4, true, "00:00:00:00", {3, 2, 1, 4}},
        {{0, 1, 0, 0}, 4, false, "00:00:59:24", {3, 2, 4}},
        {{0, 0, 0, 0}, 4, false, "23:59:59:24", {3, 2, 1, 4}},
        {{1, 0, 0, 0}, 2, false, "00:59:00:00", {1, 2}},
        {{0, 0, 0, 0}, 1, false, "23:00:00:00", {1}},
        {{0, 59, 0, 3}, 2, true, "01:00:00:03", {1, 2}},
    };
    for (const Case& c : cases) {
        TimecodeSegments seg = Segments(c.from[0], c.from[1], c.from[2], c.from[3]);
        std::vector<int> order;
        for (const auto& [index, value] : seg.stepUpdates(c.index, c.up)) {
            order.push_back(index);
            seg.set(index, value);
        }
        EXPECT_EQ(seg.format().toStdString(), c.gives) << c.gives;
        EXPECT_EQ(order, c.order) << c.gives;
    }
    EXPECT_TRUE(Segments(0, 0, 0, 0).stepUpdates(0, true).empty());
}

// Records the delegate's calls as the time they saw.
class TimecodeFieldRecordingDelegate : public LStepperTimeFieldDelegate {
public:
    // The time is read during the call, which shows the half-finished states of a carry and not
    // just the final one.
    void stepperTimerFieldValueDidChange(LStepperTimeField* field) override {
        changes.push_back(field->timeFieldStringValueFormat().toStdString());
    }
    void stepperTimerFieldSelectionDidChange(LStepperTimeField* field, int index) override {
        (void)field;
        selections.push_back(index);
    }
    void stepperTimerFieldEntryDidEnd(LStepperTimeField* field) override {
        ends.push_back(field->timeFieldStringValueFormat().toStdString());
        EXPECT_FALSE(field->isEntering());
    }
    std::vector<std::string> changes;
    std::vector<int> selections;
    std::vector<std::string> ends;
};

// A window with the field and a line edit to move the focus to; records the keys that reach it.
class TimecodeFieldHost : public QWidget {
public:
    TimecodeFieldHost() {
        resize(260, 60);
        field = new LStepperTimeField(QRect(10, 10, 132, 22), this);
        other = new QLineEdit(this);
        other->setGeometry(160, 10, 80, 22);
        field->setDelegate(&delegate);
        // The field takes its key times from `now`, which the tests move by hand, so gaps such as
        // 1100 ms need no waiting. The commit timer is separate and runs in real time.
        field->setClock([this] { return now; });
    }
    LStepperTimeField* field = nullptr;
    QLineEdit* other = nullptr;
    TimecodeFieldRecordingDelegate delegate;
    std::int64_t now = 100000;
    std::vector<int> keysHere;

protected:
    // Keys the field ignores travel on to this parent. They are recorded and not forwarded, so an
    // empty list means that the field accepted them.
    void keyPressEvent(QKeyEvent* event) override { keysHere.push_back(event->key()); }
};

class TimecodeField : public ::testing::Test {
protected:
    void SetUp() override {
        QApplication::setFont(QFont(QStringLiteral("DejaVu Sans")));
        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
        host.activateWindow();
    }
    void click(int index) {
        QTest::mouseClick(host.field, Qt::LeftButton, Qt::NoModifier,
                          host.field->fieldRectForIndex(index).center().toPoint());
    }
    // A key at `atMs` on the injected clock.
    void key(Qt::Key k, std::int64_t atMs, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        // The clock moves before the key is sent, because the field reads it while handling the
        // key. It stays at this time afterwards, so a later host.now + 5000 starts a new run of
        // digits.
        host.now = atMs;
        QTest::keyClick(host.field, k, mods);
    }
    TimecodeFieldHost host;
};

TEST_F(TimecodeField, ShowsTheSegmentsOfItsTimeAndTheOwnersValuesSilently) {
    host.field->setFps(25);
    host.field->setTimeValue(3723040);
    EXPECT_EQ(host.field->hourField()->text(), QStringLiteral("01"));
    EXPECT_EQ(host.field->minuteField()->text(), QStringLiteral("02"));
    EXPECT_EQ(host.field->secondField()->text(), QStringLiteral("03"));
    EXPECT_EQ(host.field->frameField()->text(), QStringLiteral("01"));
    EXPECT_DOUBLE_EQ(host.field->timeValue(), 3723040);
    host.field->setTimeValue(-5000);
    EXPECT_EQ(host.field->timeFieldStringValueFormat(), QStringLiteral("00:00:00:00"));
    host.field->setFps(0);  // refused: the value still joins at 25 fps
    host.field->setFrameValue(5);
    EXPECT_DOUBLE_EQ(host.field->timeValue(), 200);
    // Setting values from the owner's side makes no change callback, so a delegate can do it
    // without being called again in turn.
    EXPECT_TRUE(host.delegate.changes.empty());
}

TEST_F(TimecodeField, AClickSelectsASegmentAndReportsItAClickOutsideReportsNone) {
    click(2);
    EXPECT_EQ(host.field->selectedIndex(), 2);
    EXPECT_TRUE(host.field->minuteField()->isEditing());
    EXPECT_FALSE(host.field->hourField()->isEditing());
    click(4);
    EXPECT_TRUE(host.field->frameField()->isEditing());
    EXPECT_FALSE(host.field->minuteField()->isEditing());
    QTest::mouseClick(host.field, Qt::LeftButton, Qt::NoModifier, QPoint(0, 1));  // on the outline
    EXPECT_EQ(host.field->selectedIndex(), 0);
    EXPECT_EQ(host.delegate.selections, (std::vector<int>{2, 4, 0}));
    EXPECT_TRUE(host.delegate.changes.empty());

    // A disabled field neither selects nor reports.
    host.field->setEnabled(false);
    click(1);
    EXPECT_EQ(host.field->selectedIndex(), 0);
    EXPECT_EQ(host.delegate.selections.size(), 3u);
}

TEST_F(TimecodeField, SteppingCarriesWithOneCallbackPerChangedSegment) {
    host.field->setTimeValue(59000);
    // 00:00:59:25 sits at the gate of both the frames and the seconds, so a single step carries
    // into the minutes.
    host.field->setFrameValue(25);
    // Nothing selected: the step selects the frames.
    QTest::mouseClick(host.field->stepperIncreaseButton(), Qt::LeftButton);
    EXPECT_EQ(host.field->selectedIndex(), 4);
    EXPECT_EQ(host.field->timeFieldStringValueFormat(), QStringLiteral("00:01:00:00"));
    // The carry is visible halfway: seconds back to 0, minutes up to 1, then frames to 0. A
    // delegate has to expect passing times such as 00:00:00:25, which is earlier than the start.
    EXPECT_EQ(host.delegate.changes, (std::vector<std::string>{"00:00:00:25", "00:01:00:25", "00:01:00:00"}));
    EXPECT_TRUE(host.delegate.selections.empty());

    host.delegate.changes.clear();
    QTest::mouseClick(host.field->stepperDecreaseButton(), Qt::LeftButton);
    EXPECT_EQ(host.field->timeFieldStringValueFormat(), QStringLiteral("00:00:59:24"));
    // The borrow sets the seconds to 59 first, with the minute still there, which gives
    // 00:01:59:00; then the minutes drop to 0 and the frames wrap to 24.
    EXPECT_EQ(host.delegate.changes, (std::vector<std::string>{"00:01:59:00", "00:00:59:00", "00:00:59:24"}));

    // Hours held at 24 stay there.
    host.field->setTimeValue(30.0 * 3600000);
    click(1);
    QTest::mouseClick(host.field->stepperIncreaseButton(), Qt::LeftButton);
    EXPECT_EQ(host.field->hour(), 24);
    EXPECT_EQ(host.field->hourField()->text(), QStringLiteral("24"));
    // The Up and Down keys step the selected segment.
    QTest::keyClick(host.field, Qt::Key_Down);
    EXPECT_EQ(host.field->hour(), 23);
}

TEST_F(TimecodeField, DigitsTypedWithinASecondFormOneNumberUpToTheSegmentsMaximum) {
    struct Case {
        const char* name;
        std::vector<std::pair<Qt::Key, std::int64_t>> keys;  // key and its time on the clock
        int minute;
        const char* shows;
        bool timerRuns;
    };
    // A gap counts as quick up to and including 1000 ms; at 1100 ms a new number begins. A second
    // digit that would take the minutes over 59 is dropped, so 7 2 stays 7, and a third digit is
    // ignored. Two digits finish the number and stop the timer but show without padding, as "5";
    // Return adds the zero, as "05".
    const Case cases[] = {
        {"1 2 quickly", {{Qt::Key_1, 0}, {Qt::Key_2, 400}}, 12, "12", false},
        {"7 2 quickly: 72 is too large", {{Qt::Key_7, 0}, {Qt::Key_2, 400}}, 7, "7", false},
        {"7, 1.1 s, 2", {{Qt::Key_7, 0}, {Qt::Key_2, 1100}}, 2, "2", true},
        {"5 alone", {{Qt::Key_5, 0}}, 5, "5", true},
        {"5 then Return", {{Qt::Key_5, 0}, {Qt::Key_Return, 200}}, 5, "05", false},
        {"0 5 quickly", {{Qt::Key_0, 0}, {Qt::Key_5, 300}}, 5, "5", false},
        {"1 2 3 quickly", {{Qt::Key_1, 0}, {Qt::Key_2, 300}, {Qt::Key_3, 600}}, 12, "12", false},
        {"exactly a second apart", {{Qt::Key_1, 0}, {Qt::Key_2, 1000}}, 12, "12", false},
    };
    for (const Case& c : cases) {
        host.field->setTimeValue(0);
        click(2);
        host.delegate.changes.clear();
        // Five seconds past the last key, more than the limit of one, so digits of the previous
        // case cannot join these.
        const std::int64_t start = host.now + 5000;
        for (const auto& [k, at] : c.keys) {
            key(k, start + at);
        }
        EXPECT_EQ(host.field->minute(), c.minute) << c.name;
        EXPECT_EQ(host.field->minuteField()->text().toStdString(), c.shows) << c.name;
        EXPECT_EQ(host.field->commitTimer().isActive(), c.timerRuns) << c.name;
        EXPECT_FALSE(host.delegate.changes.empty()) << c.name;
        EXPECT_EQ(host.field->hour(), 0) << c.name;
        host.field->unselectAll();
    }
}

TEST_F(TimecodeField, ALoneDigitGetsItsLeadingZeroWhenTheCommitTimerFires) {
    click(3);
    key(Qt::Key_5, host.now + 5000);
    EXPECT_EQ(host.field->secondField()->text(), QStringLiteral("5"));
    const std::size_t before = host.delegate.changes.size();
    ASSERT_TRUE(host.field->commitTimer().isActive());
    EXPECT_EQ(host.field->commitTimer().interval(), 1000);
    // The injected clock stands still here; the wait is for the real timer of 1000 ms, with 3000
    // ms as the upper bound.
    ASSERT_TRUE(SpinUntil([this] { return !host.field->commitTimer().isActive(); }, 3000));
    EXPECT_EQ(host.field->secondField()->text(), QStringLiteral("05"));
    EXPECT_EQ(host.delegate.changes.size(), before + 1);
    EXPECT_EQ(host.field->second(), 5);
}

TEST_F(TimecodeField, KeypadDigitsCountModifiedDigitsAndKeysWithoutASelectionDoNot) {
    // The temporary event lives until the end of the full expression, long enough for the call.
    // The result is the digit itself for a digit key that counts, 200 for Enter, and -1 for a key
    // the field has no use for.
    EXPECT_EQ(LStepperTimeField::getEventKeyValue(
                  std::make_unique<QKeyEvent>(QEvent::KeyPress, Qt::Key_7, Qt::KeypadModifier).get()),
              7);
    EXPECT_EQ(LStepperTimeField::getEventKeyValue(
                  std::make_unique<QKeyEvent>(QEvent::KeyPress, Qt::Key_7, Qt::ShiftModifier).get()),
              -1);
    EXPECT_EQ(LStepperTimeField::getEventKeyValue(
                  std::make_unique<QKeyEvent>(QEvent::KeyPress, Qt::Key_Enter, Qt::KeypadModifier).get()),
              200);
    EXPECT_EQ(LStepperTimeField::getEventKeyValue(
                  std::make_unique<QKeyEvent>(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier).get()),
              -1);

    click(3);
    key(Qt::Key_4, host.now + 5000, Qt::KeypadModifier);
    EXPECT_EQ(host.field->second(), 4);
    key(Qt::Key_1, host.now + 5000, Qt::ShiftModifier);
    // The keypad flag alone is accepted; together with Control the digit is refused, so the
    // seconds stay at 4.
    key(Qt::Key_1, host.now + 5000, Qt::ControlModifier | Qt::KeypadModifier);
    EXPECT_EQ(host.field->second(), 4);

    host.field->unselectAll();
    host.delegate.changes.clear();
    host.keysHere.clear();
    key(Qt::Key_9, host.now + 5000);
    key(Qt::Key_X, host.now + 100);
    EXPECT_EQ(host.field->second(), 4);
    EXPECT_TRUE(host.delegate.changes.empty());
    EXPECT_TRUE(host.keysHere.empty());  // not passed on either
}

TEST_F(TimecodeField, LosingTheFocusClearsTheSelection) {
    click(2);
    // The field must hold the focus first, or moving it to the line edit would give the field no
    // focus loss to react to.
    ASSERT_TRUE(SpinUntil([this] { return host.field->hasFocus(); }, 2000));
    EXPECT_EQ(host.field->selectedIndex(), 2);
    host.other->setFocus();
    ASSERT_TRUE(SpinUntil([this] { return host.other->hasFocus(); }, 2000));
    EXPECT_EQ(host.field->selectedIndex(), 0);
    EXPECT_FALSE(host.field->minuteField()->isEditing());
}

// An owner that holds the time to bounds does so when the entry ends: after Return or Enter, when
// the focus leaves the field, and after each step of the stepper; never between the digits of one
// number, nor when the commit timer fires.
TEST_F(TimecodeField, AnEntryEndsAtReturnAtFocusLossAndAfterEachStep) {
    // The timer case first runs the commit timer's function, which alone must not end the entry;
    // the end has to come from the focus loss after it.
    enum class End { kReturn, kEnter, kFocusLeaves, kTimerThenFocusLeaves, kStepper };
    struct Case {
        const char* name;
        End end;
        const char* endsAt;
    };
    const Case cases[] = {
        {"0 5 Return", End::kReturn, "00:00:05:00"},
        {"0 5 keypad Enter", End::kEnter, "00:00:05:00"},
        {"0 5, focus to another control", End::kFocusLeaves, "00:00:05:00"},
        {"0 5, the commit timer, focus away", End::kTimerThenFocusLeaves, "00:00:05:00"},
        {"0 5, a step up (of the seconds)", End::kStepper, "00:00:06:00"},
    };
    for (const Case& c : cases) {
        host.field->setFps(25);
        host.field->setTimeValue(10000);
        click(3);
        ASSERT_TRUE(SpinUntil([this] { return host.field->hasFocus(); }, 2000)) << c.name;
        host.delegate.changes.clear();
        host.delegate.ends.clear();
        const std::int64_t start = host.now + 5000;
        key(Qt::Key_0, start);
        EXPECT_TRUE(host.field->isEntering()) << c.name;
        key(Qt::Key_5, start + 300);
        // Every keystroke is reported; none ends the entry.
        EXPECT_EQ(host.delegate.changes, (std::vector<std::string>{"00:00:00:00", "00:00:05:00"})) << c.name;
        EXPECT_TRUE(host.delegate.ends.empty()) << c.name;
        switch (c.end) {
            case End::kReturn: key(Qt::Key_Return, start + 500); break;
            case End::kEnter: key(Qt::Key_Enter, start + 500, Qt::KeypadModifier); break;
            case End::kFocusLeaves: host.other->setFocus(); break;
            case End::kTimerThenFocusLeaves:
                // Called directly, which has the effect of the timer firing without a second's
                // wait.
                host.field->keyDownEventTimerFunction();
                EXPECT_TRUE(host.delegate.ends.empty()) << c.name << ": the timer ends no entry";
                host.other->setFocus();
                break;
            // The step goes on from the typed 05 and ends the same entry, so a single end is
            // reported, with 06, and none with 05.
            case End::kStepper: QTest::mouseClick(host.field->stepperIncreaseButton(), Qt::LeftButton); break;
        }
        ASSERT_TRUE(SpinUntil([this] { return !host.delegate.ends.empty(); }, 2000)) << c.name;
        EXPECT_EQ(host.delegate.ends, (std::vector<std::string>{c.endsAt})) << c.name;
        EXPECT_FALSE(host.field->isEntering()) << c.name;
        // An ended entry is not ended again.
        host.field->endEntry();
        host.other->setFocus();
        QCoreApplication::processEvents();
        EXPECT_EQ(host.delegate.ends.size(), 1u) << c.name;
    }
    // A step alone is an entry of its own: one end after its carried segments.
    host.field->setTimeValue(59000);
    host.field->setFrameValue(25);
    host.delegate.changes.clear();
    host.delegate.ends.clear();
    // The loop left the focus in the line edit and so nothing selected; the step takes the frames
    // and carries through seconds and minutes, which makes three changes but one end.
    QTest::mouseClick(host.field->stepperIncreaseButton(), Qt::LeftButton);
    EXPECT_EQ(host.delegate.changes.size(), 3u);
    EXPECT_EQ(host.delegate.ends, (std::vector<std::string>{"00:01:00:00"}));
    // Values the owner sets are no entry.
    host.delegate.ends.clear();
    host.field->setTimeValue(2000);
    host.field->endEntry();
    EXPECT_TRUE(host.delegate.ends.empty());
}

TEST(TimecodeFieldLayoutTest, SegmentsShareTheWidthLeftOfTheStepperAndDotsSitOnTheirBoundaries) {
    const TimecodeFieldLayout l = TimecodeFieldLayout::For(QSizeF(132, 22), QSizeF(12, 12), QSizeF(10, 12));
    EXPECT_EQ(l.increaseButton, QRectF(119, 1, 12, 10));
    EXPECT_EQ(l.decreaseButton, QRectF(119, 11, 12, 10));
    for (int i = 0; i < 4; ++i) {
        // The stepper takes 12 plus an edge of 1 on the right, so the segments share x 1 to 119:
        // 118 / 4 = 29.5 each, the last ending where the buttons begin.
        EXPECT_EQ(l.segments[static_cast<std::size_t>(i)], QRectF(1 + i * 29.5, 2, 29.5, 20)) << i;
    }
    // Between hours and minutes: x = 30.5 - 1, one dot above and one below the middle of the segment.
    EXPECT_EQ(l.dots[0], QRectF(29.5, 6, 2, 2));
    EXPECT_EQ(l.dots[1], QRectF(29.5, 14, 2, 2));
    // The dots are stored in pairs, boundary by boundary: index 4 opens the third pair, at 1 + 3 *
    // 29.5 - 1 = 88.5.
    EXPECT_EQ(l.dots[4], QRectF(88.5, 6, 2, 2));
}

TEST_F(TimecodeField, TheSelectedSegmentFillsItsHighlightBehindItsDigits) {
    host.field->setNormalFieldBGColor(QColor(0x20, 0x20, 0x20));
    host.field->setHighlightedFieldBGColor(QColor(0, 0, 255));
    host.field->setNormalFieldTextColor(QColor(200, 200, 200));
    host.field->setHighlightedFieldTextColor(QColor(255, 255, 255));
    host.field->setBorderColor(QColor(255, 0, 0));
    QPalette dark = host.palette();
    dark.setColor(QPalette::Window, Qt::black);
    host.setPalette(dark);
    host.setAutoFillBackground(true);
    click(2);
    const QImage image = host.field->grab().toImage();
    const QRect minutes = host.field->minuteField()->geometry();
    const QRect hours = host.field->hourField()->geometry();
    // Just inside the fill's left edge, clear of the digits.
    EXPECT_EQ(image.pixelColor(minutes.x() + 4, minutes.y() + 5), QColor(0, 0, 255));
    EXPECT_EQ(image.pixelColor(hours.x() + 4, hours.y() + 5), QColor(0x20, 0x20, 0x20));
    EXPECT_EQ(image.pixelColor(0, 11), QColor(255, 0, 0));
    // White digits in the highlight: some pixel of the minutes' centre is near white.
    int whiteish = 0;
    for (int x = minutes.x() + 4; x < minutes.right() - 4; ++x) {
        for (int y = minutes.y() + 4; y < minutes.bottom() - 2; ++y) {
            const QColor c = image.pixelColor(x, y);
            // All three channels are tested because the highlight is itself full blue; the normal
            // text colour, 200 in each channel, fails the strict comparison.
            whiteish += c.red() > 200 && c.blue() > 200 && c.green() > 200;
        }
    }
    EXPECT_GT(whiteish, 5);
    // The colon dots between the segments are in the normal text colour.
    const QRectF dot = host.field->fieldLayout().dots[0];
    EXPECT_EQ(dot, QRectF(29.5, 6, 2, 2));
    // Pixel (30, 7) lies wholly inside the dot, which covers 29.5 to 31.5 by 6 to 8; (30, 11)
    // falls in the gap before the second dot at y = 14.
    EXPECT_GT(image.pixelColor(30, 7).red(), 100);
    EXPECT_LT(image.pixelColor(30, 11).red(), 20);
}

}  // namespace
