// The number and time entry controls in a real window on the private X server: typing into the
// stepper field and the timecode field with synthetic keys and clicks through the window system,
// holding a step button, and the screen's pixels at the widgets' rectangles.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPainter>
#include <QTest>
#include <array>
#include <cstdlib>
#include <functional>
#include <memory>

#include "controls/JTimeSecsNotify.h"
#include "controls/LStepperField.h"
#include "controls/LStepperTimeField.h"
#include "controls/NXTimePicker.h"
#include "support/RgbWithin.h"
// Xlib's macros clash with names of Qt's: included last.
#include "support/XWindowEnvironment.h"

namespace {

constexpr QRgb kBackdrop = 0x202020;
constexpr QRgb kFieldFill = 0x303030;
constexpr QRgb kSegmentFill = 0x2A2A2A;
constexpr QRgb kHighlight = 0x1E78FF;
constexpr QRgb kBand = 0x000060;

class TimeEntryWindowBackdrop : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), QColor(kBackdrop)); }
};

class CountingField : public LStepperFieldDelegate {
public:
    void stepperFieldValueDidChanged(LStepperField*) override { ++told; }
    int told = 0;
};

class CountingTime : public LStepperTimeFieldDelegate {
public:
    void stepperTimerFieldValueDidChange(LStepperTimeField*) override { ++changes; }
    void stepperTimerFieldSelectionDidChange(LStepperTimeField*, int index) override { selected = index; }
    int changes = 0;
    int selected = -1;
};

class TimeEntryWindow : public XScreenTest {
protected:
    void SetUp() override {
        XScreenTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        window = std::make_unique<TimeEntryWindowBackdrop>();
        window->setWindowFlag(Qt::FramelessWindowHint);
        window->setGeometry(0, 0, 640, 140);

        field = new LStepperField(QRect(20, 20, 80, 24), window.get());
        field->setMinValue(0);
        field->setMaxValue(100);
        field->setStepValue(1);
        field->setStepperFieldFormat(QStringLiteral("%.0f"));
        field->setBackgroundColor(QColor(kFieldFill));
        field->setBorderColor(QColor(0x80, 0x80, 0x80));
        field->setCornerRadius(3);
        field->setFieldTextColor(Qt::white);
        field->setDoubleValue(5);
        field->setDelegate(&fieldHeard);

        time = new LStepperTimeField(QRect(140, 20, 132, 22), window.get());
        time->setNormalFieldBGColor(QColor(kSegmentFill));
        time->setHighlightedFieldBGColor(QColor(kHighlight));
        time->setNormalFieldTextColor(QColor(0xC8, 0xC8, 0xC8));
        time->setHighlightedFieldTextColor(Qt::white);
        time->setBorderColor(QColor(0x80, 0x80, 0x80));
        time->setFps(25);
        time->setTimeValue(3723040);
        time->setDelegate(&timeHeard);

        picker = new NXTimePicker(window.get());
        picker->setGeometry(300, 20, 100, 21);
        picker->setTextColor(Qt::white);
        picker->setUserInteractive(true);
        picker->setIntegerValue(3725);

        ruler = new JTimeSecsNotify(window.get());
        ruler->setGeometry(20, 100, 600, 20);
        ruler->setMsSecond(60000);
        ruler->setKeduBackground(QColor(kBand));

        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    void TearDown() override {
        window.reset();
        XScreenTest::TearDown();
    }
    // The screen's top-left corner once `ready` holds for it (bounded wait).
    std::unique_ptr<WindowPixels> shotWhen(const std::function<bool(const WindowPixels&)>& ready) {
        std::unique_ptr<WindowPixels> shot;
        // The checks below tell what was missing when the wait ran out.
        (void)QTest::qWaitFor(
            [&] {
                XSync(x, kXlibFalse);
                shot = std::make_unique<WindowPixels>(x, DefaultRootWindow(x), 640, 140);
                return shot->valid() && ready(*shot);
            },
            5000);
        return shot;
    }
    // A widget's point in screen (and window) coordinates.
    QPoint onScreen(QWidget* w, QPointF at) const { return w->mapTo(window.get(), at.toPoint()); }
    void click(QPoint at) { QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, at); }
    void keys(const QString& text) {
        for (QChar c : text) {
            const Qt::Key key = c == QLatin1Char('.') ? Qt::Key_Period
                                                      : static_cast<Qt::Key>(Qt::Key_0 + (c.unicode() - '0'));
            QTest::keyClick(window->windowHandle(), key, {});
        }
    }

    std::unique_ptr<TimeEntryWindowBackdrop> window;
    LStepperField* field = nullptr;
    LStepperTimeField* time = nullptr;
    NXTimePicker* picker = nullptr;
    JTimeSecsNotify* ruler = nullptr;
    CountingField fieldHeard;
    CountingTime timeHeard;
};

TEST_F(TimeEntryWindow, TypedNumberAndMinutesShowOnScreenWithTheMinutesHighlight) {
    // The stepper field: a click into its text, the old text selected away, "42.6" and Return.
    click(onScreen(field->stepperValueField(), QPointF(10, 8)));
    ASSERT_TRUE(QTest::qWaitFor([this] { return field->stepperValueField()->hasFocus(); }, 3000));
    QTest::keyClick(window->windowHandle(), Qt::Key_A, Qt::ControlModifier);
    keys(QStringLiteral("42.6"));
    QTest::keyClick(window->windowHandle(), Qt::Key_Return, {});
    EXPECT_EQ(field->stepperValueField()->text(), QStringLiteral("43"));
    EXPECT_EQ(field->doubleValue(), 43);
    EXPECT_EQ(fieldHeard.told, 1);

    // The timecode: a click on the minutes, then "1" and "2" at once.
    const QRectF minutes = time->fieldRectForIndex(TimecodeSegments::kMinutes);
    click(onScreen(time, minutes.center()));
    ASSERT_TRUE(QTest::qWaitFor([this] { return time->hasFocus(); }, 3000));
    EXPECT_EQ(timeHeard.selected, 2);
    keys(QStringLiteral("12"));
    EXPECT_EQ(time->minute(), 12);
    EXPECT_EQ(time->minuteField()->text(), QStringLiteral("12"));
    EXPECT_EQ(time->timeFieldStringValueFormat(), QStringLiteral("01:12:03:01"));
    EXPECT_EQ(timeHeard.changes, 2);

    // On screen: the minutes' fill in the highlight colour with white digits in it, the hours'
    // fill plain, the stepper field's fill around its text.
    const QRect minuteField = time->minuteField()->geometry().translated(time->pos());
    const QRect hourField = time->hourField()->geometry().translated(time->pos());
    const QPoint highlightProbe = minuteField.topLeft() + QPoint(4, 6);
    const QPoint plainProbe = hourField.topLeft() + QPoint(4, 6);
    const QPoint fieldProbe = onScreen(field, QPointF(3, 3));
    auto shot = shotWhen([&](const WindowPixels& s) {
        return RgbWithin(s.rgb(highlightProbe.x(), highlightProbe.y()), kHighlight, 10) &&
               RgbWithin(s.rgb(plainProbe.x(), plainProbe.y()), kSegmentFill, 10);
    });
    ASSERT_TRUE(shot && shot->valid());
    EXPECT_TRUE(RgbWithin(shot->rgb(highlightProbe.x(), highlightProbe.y()), kHighlight, 10));
    EXPECT_TRUE(RgbWithin(shot->rgb(plainProbe.x(), plainProbe.y()), kSegmentFill, 10));
    EXPECT_TRUE(RgbWithin(shot->rgb(fieldProbe.x(), fieldProbe.y()), kFieldFill, 10));
    int digitPixels = 0;
    int highlightPixels = 0;
    for (int px = minuteField.left() + 3; px < minuteField.right() - 3; ++px) {
        for (int py = minuteField.top() + 4; py < minuteField.bottom() - 1; ++py) {
            const auto c = shot->rgb(px, py);
            digitPixels += c[0] > 200 && c[1] > 200 && c[2] > 200;
            highlightPixels += RgbWithin(c, kHighlight, 10);
        }
    }
    EXPECT_GT(digitPixels, 10);  // "12" in white
    EXPECT_GT(highlightPixels, 100);
    // The stepper field's text is white on its fill somewhere left of its buttons.
    int fieldText = 0;
    const QRect text = field->stepperValueField()->geometry().translated(field->pos());
    for (int px = text.left(); px < text.right(); ++px) {
        for (int py = text.top(); py < text.bottom(); ++py) {
            const auto c = shot->rgb(px, py);
            fieldText += c[0] > 200 && c[1] > 200 && c[2] > 200;
        }
    }
    EXPECT_GT(fieldText, 10);
}

TEST_F(TimeEntryWindow, AHeldUpButtonRepeatsAndThePickerAndRulerDrawInTheirRectangles) {
    const QPoint up = onScreen(field->stepperUpButton(), QPointF(6, 6));
    QTest::mousePress(window->windowHandle(), Qt::LeftButton, {}, up);
    QTest::qWait(1000);
    QTest::mouseRelease(window->windowHandle(), Qt::LeftButton, {}, up);
    EXPECT_GT(fieldHeard.told, 3);
    EXPECT_EQ(field->doubleValue(), 5 + fieldHeard.told);

    // The picker: a click on its stepper's upper half steps the seconds and the plate of a
    // clicked component shows behind its digits.
    int sent = 0;
    QObject::connect(picker, &NXTimePicker::actionTriggered, picker, [&sent] { ++sent; });
    click(onScreen(picker, QPointF(92, 5)));
    EXPECT_EQ(picker->stringValue(), QStringLiteral("1:2:6"));
    EXPECT_EQ(sent, 1);
    const QRectF hoursRect = picker->cell().timeRectWithIndex(0, QSizeF(picker->size()));
    click(onScreen(picker, hoursRect.center()));
    EXPECT_EQ(picker->cell().selectionIndex(), 0);
    const QPoint plate = onScreen(picker, QPointF(hoursRect.left() + 2, hoursRect.center().y() - 1));
    const QPoint offPlate =
        onScreen(picker, QPointF(picker->cell().timeRectWithIndex(1, QSizeF(picker->size())).left() + 2,
                                 hoursRect.center().y() - 1));

    // The ruler: its long ticks on the band, light grey, standing on its bottom edge.
    const QPoint longTick = onScreen(ruler, QPointF(120, 15));
    const QPoint band = onScreen(ruler, QPointF(66, 15));  // between two ticks
    const QPoint aboveShort = onScreen(ruler, QPointF(12, 12));
    auto shot = shotWhen([&](const WindowPixels& s) {
        const auto p = s.rgb(plate.x(), plate.y());
        return p[0] > 60 && p[0] < 100 && RgbWithin(s.rgb(band.x(), band.y()), kBand, 10);
    });
    ASSERT_TRUE(shot && shot->valid());
    const auto onPlate = shot->rgb(plate.x(), plate.y());
    EXPECT_GT(onPlate[0], 60);  // half grey over the panel on the dark backdrop
    EXPECT_LT(onPlate[0], 100);
    EXPECT_LT(shot->rgb(offPlate.x(), offPlate.y())[0], 60);
    const auto tick = shot->rgb(longTick.x(), longTick.y());
    EXPECT_GT(tick[0], 150);
    EXPECT_TRUE(RgbWithin(shot->rgb(band.x(), band.y()), kBand, 10));
    EXPECT_TRUE(RgbWithin(shot->rgb(aboveShort.x(), aboveShort.y()), kBand, 10));
}

}  // namespace
