// The time picker: its cell's value, normalising, moves and layout; digits with event times, arrow
// and Tab keys, the range, clicks on the stepper, the switch that lets clicks through, accessibility
// and the selection plate.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleInterface>
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>
#include <limits>
#include <string>

#include "controls/NXTimePicker.h"
#include "support/SpinEventLoop.h"

namespace {

std::string Hms(const NXTimeCell& cell) {
    return cell.stringValue().toStdString();
}

TEST(TimeCellTest, ValuesSplitIntoComponentsAndFractionsRoundUp) {
    struct Case {
        double seconds;
        const char* shows;
    };
    // 3725 is 1 * 3600 + 2 * 60 + 5. A negative time carries its sign in each of its components,
    // NaN counts as zero, and a fraction takes the next whole second: 59.2 becomes 60, which shows
    // as 0:1:0. The cap of 2147483647 s splits into 596523 h, 14 min and 7 s.
    const Case cases[] = {
        {3725, "1:2:5"},        {59.2, "0:1:0"},     {59.0, "0:0:59"},
        {0.001, "0:0:1"},       {-3725, "-1:-2:-5"}, {std::numeric_limits<double>::quiet_NaN(), "0:0:0"},
        {1e300, "596523:14:7"},  // held to 2147483647 s
    };
    for (const Case& c : cases) {
        NXTimeCell cell;
        cell.setDoubleValue(c.seconds);
        EXPECT_EQ(Hms(cell), c.shows) << c.seconds;
    }
    NXTimeCell cell;
    cell.setIntegerValue(3725);
    EXPECT_EQ(cell.integerValue(), 3725);
    EXPECT_EQ(cell.timeHours(), 1);
    EXPECT_EQ(cell.timeMinutes(), 2);
    EXPECT_EQ(cell.timeSeconds(), 5);
    // Components are stored as given; the next step normalises.
    cell.setTimeSeconds(75);
    EXPECT_EQ(Hms(cell), "1:2:75");
    cell.setSelectionIndex(2);
    // The total is 3600 + 120 + 75 = 3795; one more second gives 3796, which splits into 1:3:16.
    // Index 2 stands for the seconds.
    cell.autoIncrement(1);
    EXPECT_EQ(Hms(cell), "1:3:16");
    cell.setIntegerValue(-20);
    // -20 + 1 is still below zero, so the step ends at zero and not at -19: a negative time can be
    // set, but a step does not leave one.
    cell.autoIncrement(1);
    EXPECT_EQ(Hms(cell), "0:0:0");
}

TEST(TimeCellTest, StepsNormaliseStopAtZeroAndAddInSixtyFourBits) {
    NXTimeCell cell;
    cell.setIntegerValue(59);
    cell.setSelectionIndex(2);
    cell.moveUp();
    EXPECT_EQ(Hms(cell), "0:1:0");
    cell.setIntegerValue(3599);
    cell.incrementHMS(0, 0, 1);
    EXPECT_EQ(Hms(cell), "1:0:0");
    cell.setIntegerValue(30);
    cell.setSelectionIndex(1);
    cell.moveDown();
    EXPECT_EQ(Hms(cell), "0:0:0");
    // Near the picker's maximum the hours are large; stepping and typing do not overflow.
    cell.setIntegerValue(NXTimePicker::kDefaultMaxTime);
    EXPECT_EQ(Hms(cell), "298261:37:3");
    cell.setSelectionIndex(0);
    // 2147483647 hours are about 7.7e12 s, far outside 32 bits, so the sum needs 64 bits before it
    // is held to kMaxTotal.
    cell.autoIncrement(std::numeric_limits<int>::max());
    EXPECT_EQ(cell.integerValue(), NXTimeCell::kMaxTotal);
    // With the hours still selected, this value times 3600 would overflow 64 bits as well, so it
    // has to be limited before the multiplication.
    cell.setSelectionValue(std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(cell.integerValue(), NXTimeCell::kMaxTotal);
}

TEST(TimeCellTest, MovesCycleThroughTheComponentsAndResetTheDigitTime) {
    struct Case {
        int from;
        bool right;
        int to;
    };
    // Index -1 means no selection; 0, 1 and 2 are hours, minutes and seconds. From -1 a move right
    // enters at the hours and a move left at the seconds; at either end the move wraps round.
    const Case cases[] = {{-1, true, 0},  {0, true, 1},  {2, true, 0},
                          {-1, false, 2}, {0, false, 2}, {2, false, 1}};
    for (const Case& c : cases) {
        NXTimeCell cell;
        cell.setSelectionIndex(c.from);
        // A non-zero interval makes the reset visible. After a move the next digit must not join a
        // number begun in another component.
        cell.setEventTimeInterval(50);
        c.right ? cell.moveRight() : cell.moveLeft();
        EXPECT_EQ(cell.selectionIndex(), c.to) << c.from << c.right;
        EXPECT_EQ(cell.eventTimeInterval(), 0);
    }
    NXTimeCell cell;
    cell.setIntegerValue(3725);
    EXPECT_EQ(cell.selectionValue(), 5);  // none selected: the seconds
    cell.setSelectionValue(9);
    EXPECT_EQ(Hms(cell), "1:2:9");
}

TEST(TimeCellTest, ComponentsAreLaidOutByAlignmentAndStepper) {
    struct Case {
        int alignment;
        int style;
        double x0, x1, x2;
    };
    // In each row the components are 20 wide with gaps of 8, so their left edges are 28 apart;
    // alignment and style shift the group as a whole. For {2, 1} the edges are 6, 34 and 62, and
    // the last component ends at 82, just before the stepper that starts at 84.
    const Case cases[] = {
        {2, 1, 6, 34, 62}, {2, 0, 14, 42, 70}, {1, 1, 1, 29, 57}, {1, 0, 22, 50, 78}, {0, 1, 11, 39, 67},
    };
    for (const Case& c : cases) {
        NXTimeCell cell;
        cell.setTextAlignment(c.alignment);
        cell.setCellPickerStyle(c.style);
        const QSizeF bounds(100, 25);
        EXPECT_EQ(cell.timeRectWithIndex(0, bounds), QRectF(c.x0, 4, 20, 21)) << c.alignment << c.style;
        EXPECT_EQ(cell.timeRectWithIndex(1, bounds).x(), c.x1) << c.alignment << c.style;
        EXPECT_EQ(cell.timeRectWithIndex(2, bounds).x(), c.x2) << c.alignment << c.style;
    }
    NXTimeCell cell;
    EXPECT_TRUE(cell.selectionRect(QSizeF(100, 21)).isEmpty());
    cell.setSelectionIndex(1);
    EXPECT_EQ(cell.selectionRect(QSizeF(100, 21)), QRectF(42, 0, 20, 21));
    cell.setCellPickerStyle(1);
    EXPECT_EQ(cell.stepperRect(QSizeF(100, 21)), QRectF(84, 0, 16, 21));
}

TEST(TimeCellTest, AClickOnTheStepperStepsKeepingTheSelectionElsewhereItSelects) {
    NXTimeCell cell;
    cell.setCellPickerStyle(1);
    cell.setIntegerValue(3725);
    const QSizeF bounds(100, 21);
    // The stepper spans x 84 to 100 and is 21 high, so y = 5 is in its upper half, which steps up,
    // and y = 15 in its lower half, which steps down.
    EXPECT_EQ(cell.trackClick({92, 5}, bounds), NXTimeCell::Click::kStepped);
    EXPECT_EQ(Hms(cell), "1:2:6");  // nothing selected: the seconds
    EXPECT_EQ(cell.selectionIndex(), -1);
    EXPECT_EQ(cell.trackClick(cell.timeRectWithIndex(1, bounds).center(), bounds),
              NXTimeCell::Click::kSelected);
    EXPECT_EQ(cell.selectionIndex(), 1);
    EXPECT_EQ(cell.trackClick({92, 15}, bounds), NXTimeCell::Click::kStepped);
    EXPECT_EQ(Hms(cell), "1:1:6");
    EXPECT_EQ(cell.selectionIndex(), 1);
    // x = 2 lies left of the hours, which start at 6 in this style. A click on no component still
    // reports kSelected and clears the selection.
    EXPECT_EQ(cell.trackClick({2, 10}, bounds), NXTimeCell::Click::kSelected);
    EXPECT_EQ(cell.selectionIndex(), -1);
    cell.setEnabled(false);
    EXPECT_EQ(cell.trackClick({92, 5}, bounds), NXTimeCell::Click::kIgnored);
    EXPECT_EQ(Hms(cell), "1:1:6");
}

// A key with its event time.
void Key(QWidget* w, Qt::Key key, ulong ms) {
    const QString text =
        key >= Qt::Key_0 && key <= Qt::Key_9 ? QString(QChar('0' + (key - Qt::Key_0))) : QString();
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    press.setTimestamp(ms);
    // sendEvent delivers synchronously and does not take ownership, so the event can live on the
    // stack and its effect can be checked right after the call. It goes straight to the widget,
    // with or without focus.
    QApplication::sendEvent(w, &press);
}

// Places the picker over a plain widget that counts the presses reaching it, so a test can tell a
// click the picker took from one it let through. The child widgets belong to host, which deletes
// them.
class TimePicker : public ::testing::Test {
protected:
    void SetUp() override {
        QApplication::setFont(QFont(QStringLiteral("DejaVu Sans")));
        QPalette p = host.palette();
        p.setColor(QPalette::Window, Qt::black);
        host.setPalette(p);
        host.setAutoFillBackground(true);
        host.resize(220, 60);
        // Created before the picker, so it lies beneath it in the stacking order; it fills the
        // host and receives the clicks that pass through.
        under = new QWidget(&host);
        under->setGeometry(0, 0, 220, 60);
        under->installEventFilter(&clicksUnder);
        picker = new NXTimePicker(&host);
        picker->setGeometry(10, 10, 100, 21);
        picker->setTextColor(Qt::white);
        other = new QLineEdit(&host);
        other->setGeometry(120, 10, 80, 21);
        QObject::connect(picker, &NXTimePicker::actionTriggered, picker, [this] { ++actions; });
        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    }
    struct ClickCounter : QObject {
        bool eventFilter(QObject* o, QEvent* e) override {
            count += e->type() == QEvent::MouseButtonPress;
            return QObject::eventFilter(o, e);
        }
        int count = 0;
    };
    QWidget host;
    QWidget* under = nullptr;
    ClickCounter clicksUnder;
    NXTimePicker* picker = nullptr;
    QLineEdit* other = nullptr;
    int actions = 0;
};

TEST_F(TimePicker, ShowsItsValueAndHoldsValueSettersInRange) {
    picker->setIntegerValue(3725);
    EXPECT_EQ(picker->stringValue(), QStringLiteral("1:2:5"));
    picker->setDoubleValue(59.2);
    EXPECT_EQ(picker->integerValue(), 60);
    picker->setIntegerValue(-5);
    EXPECT_EQ(picker->integerValue(), 0);
    picker->setMaxTimeValue(100);
    picker->setIntegerValue(500);
    EXPECT_EQ(picker->integerValue(), 100);
    // Components are the owner's to set, without a range check.
    picker->setMinutes(30);
    // 100 s shows as 0:1:40 and the minutes alone are replaced: 0:30:40 is 1840 s, although the
    // maximum is 100.
    EXPECT_EQ(picker->stringValue(), QStringLiteral("0:30:40"));
    EXPECT_EQ(actions, 0);
}

TEST_F(TimePicker, TwoQuickDigitsSendAtOnceALoneDigitOrAReplacedOneASecondLater) {
    picker->cell().setSelectionIndex(1);
    Key(picker, Qt::Key_1, 10000);
    EXPECT_EQ(picker->minutes(), 1);
    EXPECT_EQ(actions, 0);
    EXPECT_TRUE(picker->delayedAction().isActive());
    Key(picker, Qt::Key_2, 10400);
    EXPECT_EQ(picker->minutes(), 12);
    EXPECT_EQ(actions, 1);
    EXPECT_FALSE(picker->delayedAction().isActive());

    Key(picker, Qt::Key_7, 20000);
    // 72 is over the 59 that the minutes allow, so the 2 replaces the 7 instead of joining it.
    // Another digit may follow the 2, so the action is delayed again and the count stays at 1.
    Key(picker, Qt::Key_2, 20400);
    EXPECT_EQ(picker->minutes(), 2);
    EXPECT_EQ(actions, 1);
    ASSERT_TRUE(picker->delayedAction().isActive());
    // The key times are made up, but this timer runs in real time; asking for 800 of its 1000 ms
    // leaves room for a slow machine.
    EXPECT_GT(picker->delayedAction().remainingTime(), 800);
    QElapsedTimer waited;
    waited.start();
    ASSERT_TRUE(SpinUntil([this] { return actions == 2; }, 3000));
    EXPECT_GE(waited.elapsed(), 800);

    // A digit more than a second after the last starts over.
    Key(picker, Qt::Key_3, 21500);
    EXPECT_EQ(picker->minutes(), 3);
    // Without a selection digits go into the seconds.
    picker->cell().setSelectionIndex(-1);
    Key(picker, Qt::Key_4, 30000);
    EXPECT_EQ(picker->seconds(), 4);
    EXPECT_EQ(picker->minutes(), 3);
}

TEST_F(TimePicker, ArrowTabAndSpaceKeysMoveAndStepWithinTheRange) {
    picker->setIntegerValue(59);
    picker->setFocus();
    Key(picker, Qt::Key_Tab, 1);  // none -> hours, and the focus stays
    EXPECT_EQ(picker->cell().selectionIndex(), 0);
    Key(picker, Qt::Key_Space, 2);
    Key(picker, Qt::Key_Right, 3);
    EXPECT_EQ(picker->cell().selectionIndex(), 2);
    Key(picker, Qt::Key_Left, 4);
    Key(picker, Qt::Key_Right, 5);
    EXPECT_EQ(actions, 0);
    Key(picker, Qt::Key_Up, 6);
    EXPECT_EQ(picker->stringValue(), QStringLiteral("0:1:0"));
    EXPECT_EQ(actions, 1);
    Key(picker, Qt::Key_A, 7);  // ignored
    EXPECT_EQ(picker->stringValue(), QStringLiteral("0:1:0"));

    picker->setMinTimeValue(30);
    picker->setMaxTimeValue(90);
    Key(picker, Qt::Key_Left, 8);  // minutes
    // 60 + 60 = 120 is held to 90. From there one Down gives 30, and the next, which would give
    // -30, stays at 30.
    Key(picker, Qt::Key_Up, 9);
    EXPECT_EQ(picker->integerValue(), 90);
    Key(picker, Qt::Key_Down, 10);
    Key(picker, Qt::Key_Down, 11);
    EXPECT_EQ(picker->integerValue(), 30);
    EXPECT_EQ(actions, 4);
    // Typed values too, once the action goes.
    Key(picker, Qt::Key_5, 20000);
    // The typed 55 minutes make 0:55:30, or 3330 s; the second digit sends the action at once, and
    // the value is then held to 90.
    Key(picker, Qt::Key_5, 20200);
    EXPECT_EQ(picker->integerValue(), 90);
}

TEST_F(TimePicker, AnInteractivePickerTakesClicksOnItsStepperOthersLetThemThrough) {
    const QPoint stepperUp = picker->geometry().topLeft() + QPoint(92, 5);
    // Sent through the window, so Qt itself finds the widget under the point; a click sent to the
    // picker directly would not show whether it lets the mouse through.
    QTest::mouseClick(host.windowHandle(), Qt::LeftButton, Qt::NoModifier, stepperUp);
    EXPECT_EQ(clicksUnder.count, 1);
    EXPECT_EQ(actions, 0);

    picker->setUserInteractive(true);
    picker->setIntegerValue(3725);
    const QPoint minutes = picker->geometry().topLeft() +
                           picker->cell().timeRectWithIndex(1, QSizeF(picker->size())).center().toPoint();
    QTest::mouseClick(host.windowHandle(), Qt::LeftButton, Qt::NoModifier, minutes);
    EXPECT_EQ(picker->cell().selectionIndex(), 1);
    EXPECT_EQ(actions, 0);
    QTest::mouseClick(host.windowHandle(), Qt::LeftButton, Qt::NoModifier, stepperUp);
    EXPECT_EQ(picker->stringValue(), QStringLiteral("1:3:5"));
    EXPECT_EQ(picker->cell().selectionIndex(), 1);
    EXPECT_EQ(actions, 1);
    EXPECT_EQ(clicksUnder.count, 1);

    picker->setUserInteractive(false);
    EXPECT_EQ(picker->cell().selectionIndex(), -1);
    QTest::mouseClick(host.windowHandle(), Qt::LeftButton, Qt::NoModifier, stepperUp);
    EXPECT_EQ(clicksUnder.count, 2);
    EXPECT_EQ(picker->stringValue(), QStringLiteral("1:3:5"));
}

TEST_F(TimePicker, ItsAccessibleValueIsTheTimeAndItsActionsStepIt) {
    picker->setIntegerValue(3725);
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(picker);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->role(), QAccessible::SpinBox);
    EXPECT_EQ(a->text(QAccessible::Description), QStringLiteral("Time Picker"));
    EXPECT_EQ(a->text(QAccessible::Value), QStringLiteral("1:2:5"));
    ASSERT_NE(a->valueInterface(), nullptr);
    EXPECT_EQ(a->valueInterface()->currentValue().toString(), QStringLiteral("1:2:5"));
    ASSERT_NE(a->actionInterface(), nullptr);
    const QStringList actionNames = a->actionInterface()->actionNames();
    ASSERT_TRUE(actionNames.contains(QAccessibleActionInterface::increaseAction()));
    EXPECT_EQ(a->actionInterface()->localizedActionDescription(QAccessibleActionInterface::decreaseAction()),
              QStringLiteral("Decrement"));
    a->actionInterface()->doAction(QAccessibleActionInterface::increaseAction());
    EXPECT_EQ(picker->stringValue(), QStringLiteral("1:2:6"));
    a->valueInterface()->setCurrentValue(QStringLiteral("0:1:0"));
    EXPECT_EQ(picker->integerValue(), 60);
    a->valueInterface()->setCurrentValue(QStringLiteral("soon"));
    EXPECT_EQ(picker->integerValue(), 60);
}

TEST_F(TimePicker, TheSelectedComponentSitsOnAGreyPlateAndDigitsAreDrawnInTheTextColour) {
    picker->setUserInteractive(true);
    picker->setIntegerValue(3725);
    picker->cell().setSelectionIndex(1);
    picker->update();
    // Grabbing the host rather than the picker includes the black panel, which the
    // half-transparent plate needs behind it.
    const QImage image = host.grab().toImage();
    const QPoint origin = picker->geometry().topLeft();
    const QRectF plate =
        picker->cell().selectionRect(QSizeF(picker->size())).adjusted(1, 2.5, -1, -2.5).translated(0, -1);
    // The plate's left edge at mid-height, clear of the digits: half grey over the dark panel.
    const QColor onPlate = image.pixelColor(origin + QPoint(int(plate.left()) + 1, int(plate.center().y())));
    // A grey of 128 at half opacity over black comes to 64; the range leaves room for rounding and
    // a slightly different grey.
    EXPECT_GE(onPlate.red(), 55);
    EXPECT_LE(onPlate.red(), 85);
    const QRectF hours = picker->cell().timeRectWithIndex(0, QSizeF(picker->size()));
    const QColor offPlate = image.pixelColor(origin + QPoint(int(hours.left()) + 2, int(plate.center().y())));
    EXPECT_LT(offPlate.red(), 40);
    int white = 0;
    for (int x = int(plate.left()); x < int(plate.right()); ++x) {
        for (int y = int(plate.top()); y < int(plate.bottom()); ++y) {
            // The plate's red is at most 85 where it was sampled, so a value above 220 comes from
            // the white digits. A handful of such pixels is enough, whatever the exact shapes of
            // the glyphs.
            white += image.pixelColor(origin + QPoint(x, y)).red() > 220;
        }
    }
    EXPECT_GT(white, 5);
}

}  // namespace
