// The steppers: the press notification around the platform's stepping, and the triangle cell's
// colours while an arrow is pressed, read back from grabs.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QTest>

#include <cmath>
#include <string>
#include <vector>

#include "controls/Stepper.h"

namespace {

// The event is sent synchronously to the widget, so its effects can be checked on the next line,
// even on a widget that was not shown. QMouseEvent's buttons argument is the state after the
// event, which is why a release passes no button as held.
void SteppersMouse(QWidget& widget, QEvent::Type type, QPointF at) {
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, widget.mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
    QApplication::sendEvent(&widget, &event);
}

// The image starts out transparent and the window background is left out of the rendering. A pixel
// with alpha 0 therefore means that the widget drew nothing there, which several checks below rely
// on.
QImage SteppersRender(QWidget& widget) {
    QImage image(widget.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

bool SteppersNear(QColor a, QColor b, int tolerance = 4) {
    // The tolerance absorbs small rendering differences in the colour channels. Alpha is tested as
    // well, so that a pixel not drawn or barely covered cannot pass on its colour alone.
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance && a.alpha() > 200;
}

TEST(Steppers, ExtStepperTellsThePressBeforeTheFirstChangeAndItsEndAfterward) {
    std::vector<std::string> heard;
    ExtStepper stepper;
    stepper.resize(15, 22);
    stepper.setMaxValue(10);
    stepper.setDoubleValue(5);
    // With repeating off, each press makes exactly one step, which keeps the recorded sequence
    // independent of timing.
    stepper.setAutorepeat(false);
    stepper.setAction([&heard](ArrowStepper* s) { heard.push_back("value " + std::to_string(std::lround(s->doubleValue()))); });
    stepper.setPressHandler([&heard, &stepper](QWidget* sender, uint32_t event) {
        EXPECT_EQ(sender, &stepper);
        heard.push_back("event " + std::to_string(event));
    });
    // In the 22-high stepper y 3 falls on the upper arrow and y 19 on the lower one. Each press
    // yields event 1, then the changed value, then event 2 on release: 5 goes to 6 and back to 5.
    SteppersMouse(stepper, QEvent::MouseButtonPress, {7, 3});
    SteppersMouse(stepper, QEvent::MouseButtonRelease, {7, 3});
    SteppersMouse(stepper, QEvent::MouseButtonPress, {7, 19});
    SteppersMouse(stepper, QEvent::MouseButtonRelease, {7, 19});
    EXPECT_EQ(heard, (std::vector<std::string>{"event 1", "value 6", "event 2", "event 1", "value 5", "event 2"}));

    // No handler: a plain stepper (values, bounds, wrapping).
    ExtStepper plain;
    plain.resize(15, 22);
    plain.setMaxValue(2);
    plain.setAutorepeat(false);
    std::vector<double> values;
    plain.setAction([&values](ArrowStepper* s) { values.push_back(s->doubleValue()); });
    // Three clicks with a maximum of 2 give only two action calls: the third finds the value at
    // the bound, changes nothing and sends nothing.
    for (int i = 0; i < 3; ++i) {
        SteppersMouse(plain, QEvent::MouseButtonPress, {7, 3});
        SteppersMouse(plain, QEvent::MouseButtonRelease, {7, 3});
    }
    EXPECT_EQ(values, (std::vector<double>{1, 2})) << "stops at the maximum";
    plain.setValueWraps(true);
    // With wrapping on, a step up from the maximum 2 lands on the minimum 0.
    plain.step(1);
    EXPECT_EQ(plain.doubleValue(), 0);
}

TEST(Steppers, HoldingAPressRepeats) {
    ArrowStepper stepper;
    stepper.resize(15, 22);
    stepper.setMaxValue(100);
    SteppersMouse(stepper, QEvent::MouseButtonPress, {7, 3});
    // The first step happens within the press itself, before the event loop runs. The later ones
    // need the loop, which the wait below keeps going.
    EXPECT_EQ(stepper.doubleValue(), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return stepper.doubleValue() >= 3; }, 3000));
    SteppersMouse(stepper, QEvent::MouseButtonRelease, {7, 3});
    // Read after the release, since the repeat may have gone beyond 3 by then. The pause that
    // follows gives a repeat still running the time to show itself.
    const double released = stepper.doubleValue();
    QTest::qWait(250);
    EXPECT_EQ(stepper.doubleValue(), released) << "no step after the release";
}

TEST(Steppers, APressEndsWhenTheStepperIsDisabledOrHidden) {
    for (const bool hide : {false, true}) {
        SCOPED_TRACE(hide ? "hidden" : "disabled");
        ArrowStepper stepper;
        stepper.resize(15, 22);
        stepper.setMaxValue(100);
        stepper.show();
        // No release is sent in either round, so the stepper must end the repeat on its own when
        // it is disabled or hidden.
        SteppersMouse(stepper, QEvent::MouseButtonPress, {7, 3});
        // Waiting for a second step proves that the repeat is running. Without it, the unchanged
        // value checked below could also mean that it had never started.
        ASSERT_TRUE(QTest::qWaitFor([&] { return stepper.doubleValue() >= 2; }, 3000));
        if (hide) {
            stepper.hide();
        } else {
            stepper.setEnabled(false);
        }
        const double stopped = stepper.doubleValue();
        QTest::qWait(600);
        EXPECT_EQ(stepper.doubleValue(), stopped) << "no release comes, yet the repeat stopped";
    }
}

TEST(Steppers, TheCellLightsThePressedTriangleUntilTheRelease) {
    ExtStepper stepper;
    stepper.resize(16, 24);
    stepper.setMaxValue(10);
    stepper.setAutorepeat(false);
    auto owned = std::make_unique<ExtStepperCell>();
    // The stepper takes ownership of the cell, so this plain pointer is kept for looking at the
    // cell's state and is valid as long as the stepper holds it.
    ExtStepperCell* cell = owned.get();
    stepper.setCell(std::move(owned));
    // Centre (8, 12): the upper triangle spans y 6..10, the lower 14..18.
    const QPoint upper(8, 9);
    const QPoint lower(8, 15);
    // Light marks the pressed triangle, grey an idle one, and dark both triangles of a disabled
    // stepper.
    const QColor light(0xaa, 0xaa, 0xaa), grey(0x80, 0x80, 0x80), dark(0x55, 0x55, 0x55);

    QImage image = SteppersRender(stepper);
    EXPECT_TRUE(SteppersNear(image.pixelColor(upper), grey)) << image.pixelColor(upper).name().toStdString();
    EXPECT_TRUE(SteppersNear(image.pixelColor(lower), grey));
    SteppersMouse(stepper, QEvent::MouseButtonPress, {8, 4});
    EXPECT_EQ(cell->xhighlightPart, 1);
    EXPECT_TRUE(cell->xHighlight);
    // An image is a snapshot, so the stepper is rendered again after every change of state. Part 1
    // is the upper triangle and part 2 the lower; a release puts the part back to 0, and the
    // triangle returns to grey.
    image = SteppersRender(stepper);
    EXPECT_TRUE(SteppersNear(image.pixelColor(upper), light)) << image.pixelColor(upper).name().toStdString();
    EXPECT_TRUE(SteppersNear(image.pixelColor(lower), grey));
    SteppersMouse(stepper, QEvent::MouseButtonRelease, {8, 4});
    EXPECT_EQ(cell->xhighlightPart, 0);
    image = SteppersRender(stepper);
    EXPECT_TRUE(SteppersNear(image.pixelColor(upper), grey));

    SteppersMouse(stepper, QEvent::MouseButtonPress, {8, 20});
    EXPECT_EQ(cell->xhighlightPart, 2);
    image = SteppersRender(stepper);
    EXPECT_TRUE(SteppersNear(image.pixelColor(lower), light));
    EXPECT_TRUE(SteppersNear(image.pixelColor(upper), grey));
    SteppersMouse(stepper, QEvent::MouseButtonRelease, {8, 20});

    stepper.setEnabled(false);
    image = SteppersRender(stepper);
    EXPECT_TRUE(SteppersNear(image.pixelColor(upper), dark));
    EXPECT_TRUE(SteppersNear(image.pixelColor(lower), dark));
    // A part other than 0 to 2 draws nothing.
    stepper.setEnabled(true);
    cell->xhighlightPart = 7;
    EXPECT_EQ(SteppersRender(stepper).pixelColor(upper).alpha(), 0);
}

TEST(Steppers, StepperDrawsItsImagesOrNothing) {
    Stepper stepper;
    stepper.resize(12, 24);
    // Without images nothing at all may be painted. Every third row of one column is sampled,
    // which crosses both places where the images appear later.
    QImage image = SteppersRender(stepper);
    for (int y = 0; y < 24; y += 3) {
        EXPECT_EQ(image.pixelColor(5, y).alpha(), 0) << y;
    }
    QPixmap up(12, 8);
    up.fill(Qt::red);
    QPixmap down(12, 8);
    down.fill(Qt::blue);
    stepper.setIncrementImage(up);
    stepper.setDecrementImage(down);
    image = SteppersRender(stepper);
    // Lower left corners 10 and 2 points above the bottom: up spans y 6..13, down 14..21.
    EXPECT_EQ(image.pixelColor(5, 7), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(5, 20), QColor(Qt::blue));
    // The lower image ends 2 points above the bottom, so the last row stays transparent.
    EXPECT_EQ(image.pixelColor(5, 23).alpha(), 0);
    EXPECT_EQ(stepper.cursor().shape(), Qt::ArrowCursor);
}

}  // namespace
