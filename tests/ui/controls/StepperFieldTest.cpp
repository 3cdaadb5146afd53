// The numeric stepper field: reading typed numbers and formats, the buttons' frames, confirmed and
// abandoned edits, steps from buttons and keys, held buttons, and its outline and fill; the rounded
// control background and the text stepper field that steps the number of its text.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <QWidget>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "controls/ArrowStepper.h"
#include "controls/GeneralControlBackground.h"
#include "controls/LStepperField.h"
#include "controls/Stepper.h"
#include "controls/TextStepperField.h"
#include "support/SpinEventLoop.h"

namespace {

// Each notification appends the value read back from the field at that moment. The vector's size
// therefore counts notifications, its order shows their sequence, and its contents prove that the
// new value was already stored when the delegate was called.
class CountingDelegate : public LStepperFieldDelegate {
public:
    void stepperFieldValueDidChanged(LStepperField* field) override {
        values.push_back(field->doubleValue());
    }
    std::vector<double> values;
};

// A window holding the field and a second line edit to move the focus to; records the keys that
// reach it (the keys the field left unhandled).
class Host : public QWidget {
public:
    // The field is 80 x 24 and sits at (10, 10), but the frames checked below are in the field's
    // own coordinates, so its place in the window does not enter into them. Both children are
    // owned by this widget through their parent pointer.
    Host() {
        setFont(QFont(QStringLiteral("DejaVu Sans")));
        resize(200, 60);
        field = new LStepperField(QRect(10, 10, 80, 24), this);
        other = new QLineEdit(this);
        other->setGeometry(100, 10, 80, 24);
        field->setDelegate(&delegate);
    }
    LStepperField* field = nullptr;
    QLineEdit* other = nullptr;
    // As a member, the delegate is destroyed before the base class deletes the child field, so it
    // is valid while tests run but no longer exists when the field's destructor runs.
    CountingDelegate delegate;
    std::vector<int> keysHere;

protected:
    // The base class is not called and the event is not ignored, so a key that gets here is
    // recorded and goes no further.
    void keyPressEvent(QKeyEvent* event) override { keysHere.push_back(event->key()); }
};

// The colour a field's corner shows with neither outline nor fill: its window's background.
QColor none0(Host& host) {
    return host.palette().color(QPalette::Window);
}

class StepperField : public ::testing::Test {
protected:
    // The order matters: a widget reports focus only once its window is active, and activation
    // arrives through the event loop. That is why the window is exposed and activated first, and
    // focus is then waited for rather than assumed.
    void SetUp() override {
        QApplication::setFont(QFont(QStringLiteral("DejaVu Sans")));
        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
        host.activateWindow();
        edit()->setFocus();
        ASSERT_TRUE(SpinUntil([this] { return edit()->hasFocus(); }, 2000));
    }
    // Range and format come before the value, because setDoubleValue holds the number to the range
    // and rounding in force when it is called. The starting value is 5. Setting it does not reach
    // the delegate, so a test that steps right after this sees only its own steps recorded.
    void percentField() {
        host.field->setMinValue(0);
        host.field->setMaxValue(100);
        host.field->setStepValue(1);
        host.field->setStepperFieldFormat(QStringLiteral("%.0f"));
        host.field->setDoubleValue(5);
    }
    QLineEdit* edit() { return host.field->stepperValueField(); }
    // Selecting everything first makes the first typed character replace the old text. Nothing is
    // confirmed here: the caller sends Return, Tab or a click to end the edit.
    void type(const QString& text) {
        edit()->selectAll();
        QTest::keyClicks(edit(), text);
    }
    Host host;
};

// The longest prefix that forms a number counts, after leading blanks: "1e" gives 1 because an
// exponent without digits is dropped, and " -3.5e1x" gives -35. Overflow yields a signed infinity
// and underflow yields 0, both still numbers. The word "nan" and a doubled sign yield no value,
// which is distinct from 0.
TEST(StepperFieldText, LeadingNumberReadsTheNumberATextStartsWith) {
    struct Case {
        const char* text;
        std::optional<double> want;
    };
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {"12abc", 12},         {" -3.5e1x", -35},     {"+7", 7},
        {".5", 0.5},           {"42.6", 42.6},        {"1e", 1},
        {"1e999", inf},        {"-1e999", -inf},      {"1e-999", 0},
        {"abc", std::nullopt}, {"", std::nullopt},    {"-", std::nullopt},
        {"-+1", std::nullopt}, {"nan", std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<double> got = LeadingNumber(QString::fromUtf8(c.text));
        // This has to be an assertion that ends the test, since the lines below dereference the
        // result whenever a number is wanted.
        ASSERT_EQ(got.has_value(), c.want.has_value()) << c.text;
        if (c.want) {
            EXPECT_EQ(*got, *c.want) << c.text;
        }
    }
}

// The value is passed as one double, so the format must consume exactly that. "%d", "%s" and "%Lf"
// would read an argument of another type, "%*f" would take an extra int, and "%f %f" would need a
// second double. Flags, width, a modest precision, literal text and "%%" are accepted. A precision
// of 1000 is refused.
TEST(StepperFieldText, OnlyAFormatOfOneFloatingConversionIsUsedElseTheValueShowsWithG) {
    struct Case {
        const char* format;
        bool usable;
        const char* shows2p5;  // 2.5 in the format
    };
    // "%.0f" must show 2.5 as "3", whereas printf alone, rounding halves to even, would print "2".
    // The rejected formats all show "2.5", the same text as "%g".
    const Case cases[] = {
        {"%.0f", true, "3"},           {"%0.2f", true, "2.50"},   {"%+8.1e", true, "+2.5e+00"},
        {"%lf s", true, "2.500000 s"}, {"%.1f%%", true, "2.5%"},  {"%G", true, "2.5"},
        {"%d", false, "2.5"},          {"%s", false, "2.5"},      {"%f %f", false, "2.5"},
        {"%*f", false, "2.5"},         {"%.1000f", false, "2.5"}, {"plain", false, "2.5"},
        {"%", false, "2.5"},           {"%Lf", false, "2.5"},     {"", false, "2.5"},
    };
    for (const Case& c : cases) {
        const QString format = QString::fromUtf8(c.format);
        EXPECT_EQ(StepperFieldFormat::IsSingleFloatConversion(format), c.usable) << c.format;
        EXPECT_EQ(StepperFieldFormat::Apply(format, 2.5), QString::fromUtf8(c.shows2p5)) << c.format;
    }
}

TEST(StepperFieldGeometryTest, ButtonsStandInTheirHalvesTwoPointsFromTheRightEdge) {
    struct Case {
        double height;
        QSizeF image;
        QRectF up, down;
    };
    // Both buttons meet at mid-height and end 2 points from the right edge: with a 12-wide image x
    // is 80 - 12 - 2 = 66, with an 8-wide one 70. In a 30-high field the middle is 15, so the
    // upper button covers 3 to 15 and the lower 15 to 27. A 22-high field has halves of only 11,
    // so 12-high images get frames 11 high.
    const Case cases[] = {
        {24, {12, 12}, {66, 0, 12, 12}, {66, 12, 12, 12}},
        {22, {12, 12}, {66, 1, 12, 11}, {66, 11, 12, 11}},
        {30, {12, 12}, {66, 3, 12, 12}, {66, 15, 12, 12}},
        {24, {}, {66, 0, 12, 12}, {66, 12, 12, 12}},  // no image counts as 12 x 12
        {24, {8, 6}, {70, 6, 8, 6}, {70, 12, 8, 6}},
    };
    for (const Case& c : cases) {
        const QSizeF bounds(80, c.height);
        EXPECT_EQ(StepperFieldGeometry::UpButtonFrame(bounds, c.image), c.up) << c.height;
        EXPECT_EQ(StepperFieldGeometry::DownButtonFrame(bounds, c.image), c.down) << c.height;
    }
    // The text width is 80 less the 12-point button and 6 points of spacing, which is 62, and the
    // height is 24 less 2 above and below. Given a text height of 18, the laid-out frame is
    // centred instead: (24 - 18) / 2 puts it at y 3.
    EXPECT_EQ(StepperFieldGeometry::ValueFieldFrame(QSizeF(80, 24), 12, 8), QRectF(2, 2, 62, 20));
    EXPECT_EQ(StepperFieldGeometry::LaidOutValueFieldFrame(QSizeF(80, 24), 12, 8, 18), QRectF(2, 3, 62, 18));
}

TEST_F(StepperField, TheButtonsOfADefaultFieldAreTheKitsTwelvePointImagesAtTheRightEdge) {
    ASSERT_EQ(host.field->stepperIncreaseImage().size(), QSize(12, 12));
    ASSERT_EQ(host.field->stepperDecreaseImage().size(), QSize(12, 12));
    EXPECT_EQ(host.field->stepperUpButton()->geometry(), QRect(66, 0, 12, 12));
    EXPECT_EQ(host.field->stepperDownButton()->geometry(), QRect(66, 12, 12, 12));
    // The window is visible, so the resize is delivered at once and the new geometry can be read
    // without running the event loop.
    host.field->resize(80, 22);
    EXPECT_EQ(host.field->stepperUpButton()->geometry(), QRect(66, 1, 12, 11));
    EXPECT_EQ(host.field->stepperDownButton()->geometry(), QRect(66, 11, 12, 11));
    // The text sits left of the buttons, vertically centred.
    const QRect text = edit()->geometry();
    EXPECT_EQ(text.x(), 2);
    // QRect::right() is the last column inside the rectangle, x + width - 1. With x 2 and width 62
    // that is 63, which is what the expression on the right comes to.
    EXPECT_EQ(text.right(), 80 - 6 - 12 + 1);
    // One point of slack allows for a line edit whose height, and so its integer centre, depends
    // on the font.
    EXPECT_NEAR(text.center().y(), 11, 1);
}

TEST_F(StepperField, AConfirmedEditTakesTheNumberHeldInRangeAndTellsTheDelegateOnce) {
    struct Case {
        const char* typed;
        int key;
        const char* shows;
        double value;
        std::size_t told;
    };
    // Confirming rounds and clamps what was typed: 42.6 and 42.5 both become 43 under "%.0f", 150
    // is cut to 100 and -3 raised to 0. Text without a number ("abc" or a blank) brings back the
    // stored 5 and tells the delegate nothing. Return, Enter, Tab and Backtab all confirm.
    const Case cases[] = {
        {"42.6", Qt::Key_Return, "43", 43, 1},   {"150", Qt::Key_Tab, "100", 100, 1},
        {"12abc", Qt::Key_Backtab, "12", 12, 1}, {"-3", Qt::Key_Enter, "0", 0, 1},
        {"42.5", Qt::Key_Return, "43", 43, 1},   {"abc", Qt::Key_Return, "5", 5, 0},
        {" ", Qt::Key_Tab, "5", 5, 0},
    };
    for (const Case& c : cases) {
        // Every case starts again from 5, otherwise the rows expecting an unchanged value would
        // see the result of the row before. The recorded values are cleared afterwards so that
        // only this case's confirmation is counted.
        percentField();
        host.delegate.values.clear();
        // An earlier Tab case moves the focus to the other line edit, so it has to be brought back
        // and waited for before typing.
        edit()->setFocus();
        ASSERT_TRUE(SpinUntil([this] { return edit()->hasFocus(); }, 2000));
        type(QString::fromUtf8(c.typed));
        QTest::keyClick(edit(), static_cast<Qt::Key>(c.key));
        EXPECT_EQ(edit()->text(), QString::fromUtf8(c.shows)) << c.typed;
        EXPECT_EQ(host.field->doubleValue(), c.value) << c.typed;
        EXPECT_EQ(host.delegate.values.size(), c.told) << c.typed;
        if (c.key == Qt::Key_Tab) {
            // The focus moved on after the edit was taken.
            EXPECT_TRUE(host.other->hasFocus()) << c.typed;
        }
    }
}

TEST_F(StepperField, TheUpButtonStopsAtTheMaximumAndTellsTheDelegateEveryTime) {
    host.field->setMinValue(0);
    host.field->setMaxValue(1);
    host.field->setStepValue(0.05);
    host.field->setStepperFieldFormat(QStringLiteral("%0.2f"));
    host.field->setDoubleValue(0.98);
    EXPECT_EQ(edit()->text(), QStringLiteral("0.98"));
    // 0.98 + 0.05 is 1.03, which is held at 1. The second click starts at the maximum and leaves
    // the value alone, yet the delegate is told again, hence two entries of 1.0 below.
    QTest::mouseClick(host.field->stepperUpButton(), Qt::LeftButton);
    EXPECT_EQ(edit()->text(), QStringLiteral("1.00"));
    QTest::mouseClick(host.field->stepperUpButton(), Qt::LeftButton);
    EXPECT_EQ(edit()->text(), QStringLiteral("1.00"));
    EXPECT_EQ(host.field->doubleValue(), 1.0);
    EXPECT_EQ(host.delegate.values, (std::vector<double>{1.0, 1.0}));

    // A step starts from the stored value, not from text still being typed; it replaces that text.
    type(QStringLiteral("0.5"));
    // The stored value is 1.0, so one step down gives 0.95. Stepping from the typed 0.5 would have
    // given 0.45. The value is compared with a tolerance because 0.05 has no exact binary form.
    QTest::mouseClick(host.field->stepperDownButton(), Qt::LeftButton);
    EXPECT_EQ(edit()->text(), QStringLiteral("0.95"));
    EXPECT_NEAR(host.field->doubleValue(), 0.95, 1e-12);
}

TEST_F(StepperField, ArrowKeysStepAndAreConsumedOtherKeysGoOn) {
    percentField();
    QTest::keyClick(edit(), Qt::Key_Up);
    QTest::keyClick(edit(), Qt::Key_Up);
    QTest::keyClick(edit(), Qt::Key_Down);
    EXPECT_EQ(host.field->doubleValue(), 6);
    EXPECT_EQ(edit()->text(), QStringLiteral("6"));
    EXPECT_EQ(host.delegate.values, (std::vector<double>{6, 7, 6}));
    // The arrow keys must be taken by the field even though they are sent to the inner line edit.
    // Had they been left unhandled, they would have travelled up the parents to the host and been
    // recorded there.
    EXPECT_TRUE(host.keysHere.empty());

    // The counterpart of the check above: a key that neither the line edit nor the field uses
    // arrives at the host, exactly once, and leaves the value at 6.
    QTest::keyClick(edit(), Qt::Key_PageUp);
    EXPECT_EQ(host.keysHere, std::vector<int>{Qt::Key_PageUp});
    EXPECT_EQ(host.field->doubleValue(), 6);
    // Shift+Up is the line edit's selection, not a step.
    QTest::keyClick(edit(), Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(host.field->doubleValue(), 6);
    EXPECT_EQ(host.delegate.values.size(), 3u);
}

TEST_F(StepperField, LeavingAnEditByClickingElsewhereKeepsTheTypedTextAndTheValue) {
    percentField();
    type(QStringLiteral("77"));
    // Losing the focus to a mouse click is not a confirmation, unlike Tab. The field may therefore
    // show 77 while it still holds 5, a state the owner ends by setting a value.
    QTest::mouseClick(host.other, Qt::LeftButton);
    ASSERT_TRUE(SpinUntil([this] { return host.other->hasFocus(); }, 2000));
    EXPECT_EQ(edit()->text(), QStringLiteral("77"));
    EXPECT_EQ(host.field->doubleValue(), 5);
    EXPECT_TRUE(host.delegate.values.empty());
    // The next value set by the owner replaces the typed text.
    host.field->setDoubleValue(9);
    EXPECT_EQ(edit()->text(), QStringLiteral("9"));
}

// An unset range behaves as if both bounds were 0, so every value collapses to 0. NaN is the
// delicate input: its comparisons are all false, so a clamp built on plain less-than and
// greater-than tests would let it through.
TEST_F(StepperField, AFieldWhoseRangeWasNeverSetHoldsZero) {
    host.field->setStepperFieldFormat(QStringLiteral("%.1f"));
    for (double v : {42.0, -3.0, std::numeric_limits<double>::quiet_NaN()}) {
        host.field->setDoubleValue(v);
        EXPECT_EQ(host.field->doubleValue(), 0.0);
        EXPECT_EQ(edit()->text(), QStringLiteral("0.0"));
    }
    host.field->setStepValue(1);
    // The step of 1 would reach 1, but the result is held to the same empty range and returns to
    // 0.
    QTest::mouseClick(host.field->stepperUpButton(), Qt::LeftButton);
    EXPECT_EQ(host.field->doubleValue(), 0.0);
}

TEST_F(StepperField, ValuesAreHeldInRangeAndRoundedOnlyForWholeNumbers) {
    host.field->setMinValue(-10);
    host.field->setMaxValue(10);
    struct Case {
        const char* format;
        double in, held;
        qint64 integer;
    };
    // With "%.0f" halves go upward, so 2.5 becomes 3 but -2.5 becomes -2. With decimals in the
    // format the value is kept as given, and integerValue drops the fraction toward zero: -2.7
    // reads as -2. The huge -1e300 is clamped to -10 first, so the integer read from it stays
    // within qint64.
    const Case cases[] = {
        {"%.0f", 2.5, 3, 3},   {"%.0f", -2.5, -2, -2},   {"%.0f", 99, 10, 10},
        {"%.2f", 2.5, 2.5, 2}, {"%.2f", -2.7, -2.7, -2}, {"%g", -1e300, -10, -10},
    };
    for (const Case& c : cases) {
        // The format has to be set before the value, because it decides whether the value is
        // rounded when stored.
        host.field->setStepperFieldFormat(QString::fromUtf8(c.format));
        host.field->setDoubleValue(c.in);
        EXPECT_EQ(host.field->doubleValue(), c.held) << c.format << " " << c.in;
        EXPECT_EQ(host.field->integerValue(), c.integer) << c.format << " " << c.in;
    }
    // A field with an unusable format still shows its value.
    host.field->setStepperFieldFormat(QStringLiteral("%d items"));
    host.field->setDoubleValue(4.5);
    EXPECT_EQ(edit()->text(), QStringLiteral("4.5"));
}

TEST_F(StepperField, AHeldButtonRepeatsItsStepAndAFieldThatDoesNotContinueStepsOnce) {
    percentField();
    QTest::mousePress(host.field->stepperUpButton(), Qt::LeftButton);
    // Starting from 5, four steps give 6, 7, 8 and 9. The count and the value are tested as lower
    // bounds because the repeat may fire again before the release is sent.
    EXPECT_TRUE(SpinUntil([this] { return host.delegate.values.size() >= 4; }, 3000));
    QTest::mouseRelease(host.field->stepperUpButton(), Qt::LeftButton);
    EXPECT_GE(host.field->doubleValue(), 9);

    host.field->setContinues(false);
    // Cleared after the first button is released, so that the single entry expected below can come
    // only from the second press.
    host.delegate.values.clear();
    QTest::mousePress(host.field->stepperDownButton(), Qt::LeftButton);
    // The button stays down long enough for a repeat to show itself, if there were one, before the
    // count is taken.
    QTest::qWait(800);
    QTest::mouseRelease(host.field->stepperDownButton(), Qt::LeftButton);
    EXPECT_EQ(host.delegate.values.size(), 1u);
}

TEST_F(StepperField, TheOutlineAndFillArePaintedInTheirColoursAndCornerRadius) {
    host.field->setBorderColor(QColor(255, 0, 0));
    host.field->setBackgroundColor(QColor(0, 255, 0));
    const QImage plain = host.field->grab().toImage();
    // The first two points lie on the left and top edges and carry the outline. Point (1, 1)
    // already shows the fill, so the outline is one point wide and the corner is square. Point
    // (30, 12) lies under the inner line edit, which must let the fill show through.
    EXPECT_EQ(plain.pixelColor(0, 12), QColor(255, 0, 0));
    EXPECT_EQ(plain.pixelColor(40, 0), QColor(255, 0, 0));
    EXPECT_EQ(plain.pixelColor(30, 12), QColor(0, 255, 0));
    EXPECT_EQ(plain.pixelColor(1, 1), QColor(0, 255, 0));

    host.field->setCornerRadius(8);
    const QImage round = host.field->grab().toImage();
    // The corner lies outside both the rounded outline and the fill.
    EXPECT_EQ(round.pixelColor(0, 0), none0(host));
    EXPECT_EQ(round.pixelColor(30, 12), QColor(0, 255, 0));

    // An invalid QColor stands for no colour: the field then paints neither outline nor fill.
    host.field->setBorderColor(QColor());
    host.field->setBackgroundColor(QColor());
    const QImage none = host.field->grab().toImage();
    EXPECT_NE(none.pixelColor(30, 12), QColor(0, 255, 0));
}

TEST_F(StepperField, ADisabledFieldTakesNoStepsOrText) {
    percentField();
    // Qt passes the disabled state on to child widgets, so the line edit and the buttons are
    // switched off through the field alone. The click that follows must then change no value and
    // tell no one.
    host.field->setEnabled(false);
    EXPECT_FALSE(edit()->isEnabled());
    EXPECT_FALSE(host.field->stepperUpButton()->isEnabled());
    QTest::mouseClick(host.field->stepperUpButton(), Qt::LeftButton);
    EXPECT_EQ(host.field->doubleValue(), 5);
    EXPECT_TRUE(host.delegate.values.empty());
}

}  // namespace

// ---- the rounded control background and the text stepper field ----

namespace {

TEST(GeneralControlBackgroundTest, ABarePanelPaintsItsDefaultFillAndOutlineInsetByOneAndAHalf) {
    QWidget window;
    QPalette p = window.palette();
    // White is used around the panel so that pixels it leaves unpainted can be told from its dark
    // fill and outline.
    p.setColor(QPalette::Window, QColor(255, 255, 255));
    window.setPalette(p);
    window.setAutoFillBackground(true);
    window.resize(60, 30);
    auto* panel = new GeneralControlBackground(&window);
    panel->setGeometry(0, 0, 60, 30);
    // Must be read before the first grab: the default colours are filled in by painting, so the
    // colour is still invalid here and valid further down.
    EXPECT_FALSE(panel->bgColor().isValid());
    const QImage image = window.grab().toImage();
    EXPECT_EQ(image.pixelColor(30, 15), QColor(0x25, 0x25, 0x25));
    // A one-point line centred 1.5 from the edge covers column 1. At the bottom the line is
    // centred at 30 - 1.5 = 28.5 and covers row 28.
    EXPECT_EQ(image.pixelColor(1, 15), QColor(0x3C, 0x3C, 0x3C));  // the outline, 1.5 in
    EXPECT_EQ(image.pixelColor(30, 28), QColor(0x3C, 0x3C, 0x3C));
    EXPECT_EQ(image.pixelColor(0, 15), QColor(255, 255, 255));  // outside it
    EXPECT_EQ(image.pixelColor(3, 15), QColor(0x25, 0x25, 0x25));
    // The defaults stay once painted; set colours are used.
    EXPECT_EQ(panel->bgColor(), QColor(0x25, 0x25, 0x25));
    EXPECT_EQ(panel->borderColor(), QColor(0x3C, 0x3C, 0x3C));
    panel->setBgColor(QColor(0, 0, 200));
    EXPECT_EQ(window.grab().toImage().pixelColor(30, 15), QColor(0, 0, 200));
}

// The line edit and the stepper are merely made children of the field; no call hands them over,
// and the tests check that the field finds them itself. That is why awakeFromNib comes after both
// have been created. The stepper supplies range and increment, 0 to 10 by 0.5 at first.
class TextStepper : public ::testing::Test {
protected:
    TextStepper() {
        field.resize(90, 24);
        input = new QLineEdit(&field);
        input->setGeometry(3, 3, 60, 18);
        stepper = new Stepper(&field);
        stepper->setGeometry(70, 1, 15, 22);
        stepper->setMinValue(0);
        stepper->setMaxValue(10);
        stepper->setIncrement(0.5);
        stepper->setDoubleValue(3);
        field.awakeFromNib();
        // The line edit's returnPressed signal is taken as the confirmation, so a step that
        // changes the text has to raise it just as a typed Return would. Each entry holds the text
        // at that moment, which shows that the text was written first.
        QObject::connect(input, &QLineEdit::returnPressed, input,
                         [this] { actions.push_back(input->text()); });
    }
    void up() { QTest::keyClick(input, Qt::Key_Up); }
    void down() { QTest::keyClick(input, Qt::Key_Down); }
    TextStepperField field;
    QLineEdit* input = nullptr;
    Stepper* stepper = nullptr;
    std::vector<QString> actions;
};

TEST_F(TextStepper, ArrowKeysStepTheTextWithinTheSteppersRangeAndConfirmIt) {
    ASSERT_EQ(field.inputField(), input);
    ASSERT_EQ(field.stepper(), stepper);
    input->setText(QStringLiteral("9.8"));
    // 9.8 + 0.5 is 10.3, held at the maximum and written as "10" without decimals.
    up();
    EXPECT_EQ(input->text(), QStringLiteral("10"));
    EXPECT_EQ(actions, std::vector<QString>{QStringLiteral("10")});
    up();  // already at the maximum: nothing
    EXPECT_EQ(actions.size(), 1u);

    stepper->setIncrement(1);
    input->setText(QStringLiteral("2.5"));
    down();
    EXPECT_EQ(input->text(), QStringLiteral("1.5"));
    input->setText(QStringLiteral("abc"));  // reads as 0, the minimum
    // Stepping down from 0 is held at 0, so nothing changes: the text is left as "abc" instead of
    // being rewritten as "0", and nothing is confirmed. The step up that follows starts from the
    // same 0 and writes "1".
    down();
    EXPECT_EQ(input->text(), QStringLiteral("abc"));
    up();
    EXPECT_EQ(input->text(), QStringLiteral("1"));
    // The stepper's own value is neither read nor changed.
    EXPECT_EQ(stepper->doubleValue(), 3);
    // The three confirmations are "10", "1.5" and "1". The two steps that ran into a bound added
    // none.
    EXPECT_EQ(actions.size(), 3u);
}

TEST_F(TextStepper, OtherKeysAreTheTextFieldsAndAFieldWithoutStepperStepsNothing) {
    input->setText(QStringLiteral("4"));
    // With Shift held, the arrow belongs to the line edit's own selection handling, so the text
    // must stay at 4 and no confirmation may be raised.
    QTest::keyClick(input, Qt::Key_Up, Qt::ShiftModifier);
    QTest::keyClick(input, Qt::Key_PageUp);
    EXPECT_EQ(input->text(), QStringLiteral("4"));
    EXPECT_TRUE(actions.empty());

    TextStepperField bare;
    auto* only = new QLineEdit(&bare);
    bare.awakeFromNib();
    only->setText(QStringLiteral("4"));
    QTest::keyClick(only, Qt::Key_Up);
    EXPECT_EQ(only->text(), QStringLiteral("4"));
    // Without a stepper there is no range or increment to step by, so the call reports false and
    // the text is left alone.
    EXPECT_FALSE(bare.stepText(1));
}

}  // namespace
