// The switch, the level meter, the state-dot field, the tip and the information popover in real
// windows on the private X server: screen pixels at the widgets' rectangles after synthetic input.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <array>
#include <cstdlib>
#include <functional>
#include <memory>

#include "controls/ARAudioLevelView.h"
#include "controls/LTipWindowController.h"
#include "controls/LiOSLikeSwitch.h"
#include "controls/PopoverVC.h"
#include "controls/StateTextField.h"
// Xlib's macros clash with names of Qt's: included last.
#include "support/XWindowEnvironment.h"

namespace {

// Each channel may differ by up to the tolerance, limit included.
bool SwitchMeterWindowNear(const std::array<int, 3>& c, int r, int g, int b, int tolerance) {
    return std::abs(c[0] - r) <= tolerance && std::abs(c[1] - g) <= tolerance && std::abs(c[2] - b) <= tolerance;
}

class SwitchMeterWindow : public XScreenTest {
protected:
    // The screen's top-left 800 x 600 once `ready` holds for it (bounded wait).
    std::unique_ptr<WindowPixels> screenWhen(const std::function<bool(const WindowPixels&)>& ready) {
        std::unique_ptr<WindowPixels> shot;
        // qWaitFor keeps handling events between tries, so pending paints get done, and each try
        // replaces the capture. A timeout records a failure without ending the test, and the
        // caller goes on with the last capture.
        const bool seen = QTest::qWaitFor(
            [&] {
                XSync(x, kXlibFalse);
                shot = std::make_unique<WindowPixels>(x, DefaultRootWindow(x), 800, 600);
                return shot->valid() && ready(*shot);
            },
            5000);
        EXPECT_TRUE(seen) << "the screen never showed what was expected";
        return shot;
    }
};

TEST_F(SwitchMeterWindow, ClickedSwitchLitMeterAndTheStateDot) {
    // The duration is static and so shared by all switches. At zero the knob has no slide to wait
    // for after the click.
    LiOSLikeSwitch::setAnimationDuration(0);
    QWidget window;
    window.setGeometry(0, 0, 400, 200);
    QPalette palette = window.palette();
    // This known grey is the ground under the translucent track and between the meter's cells; the
    // expected values below depend on it.
    palette.setColor(QPalette::Window, QColor(0x30, 0x30, 0x30));
    palette.setColor(QPalette::Base, QColor(0x30, 0x30, 0x30));
    palette.setColor(QPalette::Text, QColor(0xe0, 0xe0, 0xe0));
    window.setPalette(palette);
    window.setAutoFillBackground(true);
    auto* sw = new LiOSLikeSwitch(&window);  // owned by window
    sw->setGeometry(20, 20, 50, 30);
    auto* meter = new ARAudioLevelView(&window);  // owned by window
    meter->setGeometry(20, 70, 200, 20);
    meter->setForgroundColor(Qt::white);
    auto* field = new StateTextField(&window);  // owned by window
    field->setGeometry(20, 110, 100, 20);
    field->setText(QStringLiteral("clip"));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    // Off: the faint track over the dark window, the knob white at the left end.
    auto shot = screenWhen([](const WindowPixels& s) { return SwitchMeterWindowNear(s.rgb(20 + 15, 20 + 15), 255, 255, 255, 4); });
    // The track comes out slightly darker than the window: 0x26 is 38, so 32 to 44 passes and the
    // bare ground of 0x30 (48) doesn't.
    EXPECT_TRUE(SwitchMeterWindowNear(shot->rgb(20 + 40, 20 + 15), 0x26, 0x26, 0x26, 6));
    int actions = 0;
    QObject::connect(sw, &LiOSLikeSwitch::actionTriggered, [&actions] { ++actions; });
    QTest::mouseClick(sw, Qt::LeftButton, {}, QPoint(10, 15));
    EXPECT_EQ(actions, 1);
    // On: the tint (0.27, 0.86, 0.36) at the left, the knob at the right end.
    shot = screenWhen([](const WindowPixels& s) { return SwitchMeterWindowNear(s.rgb(20 + 8, 20 + 15), 0x45, 0xdb, 0x5c, 6); });
    // The knob's centre has gone from x 15 to 35, which is 15 short of the switch's width of 50.
    // The tint awaited above is the stated fractions times 255: 69, 219 and 92.
    EXPECT_TRUE(SwitchMeterWindowNear(shot->rgb(20 + 35, 20 + 15), 255, 255, 255, 4));

    meter->updateAudioLevel(0.5, true);
    field->displayStateDot(true);
    shot = screenWhen([](const WindowPixels& s) { return SwitchMeterWindowNear(s.rgb(20 + 92, 80), 255, 255, 255, 4); });
    // The meter fills from its middle at x 100 outwards. At 0.5 the cells at 52 and 92 on the left
    // and 114 and 154 on the right are lit, while those at 42 and 164 and beyond stay dark.
    for (int px : {20 + 52, 20 + 114, 20 + 154}) {
        EXPECT_TRUE(SwitchMeterWindowNear(shot->rgb(px, 80), 255, 255, 255, 4)) << px;
    }
    for (int px : {20 + 2, 20 + 42, 20 + 164, 20 + 194}) {
        EXPECT_TRUE(SwitchMeterWindowNear(shot->rgb(px, 80), 51, 51, 51, 3)) << px;
    }
    EXPECT_TRUE(SwitchMeterWindowNear(shot->rgb(20 + 100, 80), 0x30, 0x30, 0x30, 3));
    // The dot's place depends on the text and the font, so it is computed rather than fixed. The
    // result is relative to the field, hence the added 20 and 110.
    const QRectF dot = StateTextField::stateDotRect(QRectF(0, 0, 100, 20), field->text(), field->font());
    EXPECT_TRUE(SwitchMeterWindowNear(shot->rgb(20 + qRound(dot.center().x()), 110 + 10), 0, 255, 0, 30));
    meter->updateAudioLevel(0, true);
    shot = screenWhen([](const WindowPixels& s) { return SwitchMeterWindowNear(s.rgb(20 + 92, 80), 51, 51, 51, 3); });
    // The wait looked at the left half only; this pixel shows that the right half went dark as
    // well.
    EXPECT_TRUE(SwitchMeterWindowNear(shot->rgb(20 + 154, 80), 51, 51, 51, 3));
    // Being static, the zero would otherwise carry over to switches in later tests.
    LiOSLikeSwitch::setAnimationDuration(400);
}

TEST_F(SwitchMeterWindow, TipBodyAndThePopoverBesideItsAnchor) {
    LTipWindowController tip;
    tip.orderFrontAt(QPoint(300, 300));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tip));
    const QRect body = tip.geometry();
    // The dark grey body (50 at 0.7 over nothing) left of the text, light text pixels in the middle.
    auto shot = screenWhen([&](const WindowPixels& s) {
        // 50 at 0.7 gives 35, well inside 25 to 60. Equal channels are required too, so a coloured
        // pixel of similar brightness doesn't pass.
        const auto c = s.rgb(body.x() + 8, body.center().y());
        return c[0] >= 25 && c[0] <= 60 && c[0] == c[1] && c[1] == c[2];
    });
    int light = 0;
    // The scan follows the middle row and leaves 20 pixels out at both ends. The body is at most
    // 60 bright, so a value above 150 has to come from the text.
    for (int px = body.x() + 20; px < body.right() - 20; ++px) {
        light += shot->rgb(px, body.center().y())[0] > 150;
    }
    EXPECT_GT(light, 5);
    // Hidden so that the tip is out of the captures that follow.
    tip.hide();

    QWidget window;
    window.setGeometry(0, 0, 300, 200);
    auto* anchor = new QPushButton(QStringLiteral("?"), &window);  // owned by window
    anchor->setGeometry(40, 60, 30, 24);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    PopoverVC* popover = ShowInfoPopover(anchor, QStringLiteral("Hardware encoding is faster."));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(popover));
    // width() is one past the anchor's last column, so the popover must start directly beside the
    // anchor. With the window at the origin that is x = 40 + 30 = 70, at mid-height y = 60 + 12 =
    // 72.
    const QPoint right = anchor->mapToGlobal(QPoint(anchor->width(), anchor->height() / 2));
    EXPECT_EQ(popover->geometry().x(), right.x());
    // The centre of an even height falls between two rows and is rounded, so one pixel of
    // difference is allowed.
    EXPECT_LE(std::abs(popover->geometry().center().y() - right.y()), 1);
    // Taken from the popover's own palette, so the check holds whatever colours the style picks.
    const QColor background = popover->palette().color(QPalette::Window);
    const QRect shown = popover->geometry();
    shot = screenWhen([&](const WindowPixels& s) {
        return SwitchMeterWindowNear(s.rgb(shown.x() + 3, shown.y() + 3), background.red(), background.green(), background.blue(), 6);
    });
    // The corner opposite the awaited one, again 3 pixels in, shows that the background reaches
    // across the whole popover.
    EXPECT_TRUE(SwitchMeterWindowNear(shot->rgb(shown.right() - 3, shown.bottom() - 3), background.red(), background.green(),
                     background.blue(), 6));
    popover->close();
}

}  // namespace
