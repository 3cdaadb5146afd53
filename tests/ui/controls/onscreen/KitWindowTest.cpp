// The kit's windows on a real X server: the screen's pixels at the widgets' rectangles after
// synthetic input, on a full-HD screen of the test's own.

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTextEdit>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <array>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "base/BuildPlace.h"
#include "controls/CNAlert.h"
#include "controls/JTooltipController.h"
#include "controls/LIconButton.h"
#include "controls/LSegmentControl.h"
#include "controls/TooltipCatalogue.h"
// Xlib's macros clash with names of Qt's: included last.
#include "support/XWindowEnvironment.h"

namespace {

// Every capture in this file reads the root window at this size, and two of the windows below fill
// it from the origin, so a widget's place in the window can be used directly as a screen pixel.
constexpr int kScreenW = 1920;
constexpr int kScreenH = 1080;

struct Rgb {
    int r, g, b;
};

// The tolerance is inclusive and applies to each channel by itself: for blue {0, 0, 255} at 30,
// (30, 30, 225) passes and (31, 0, 255) fails.
bool Near(const std::array<int, 3>& c, Rgb want, int tolerance) {
    return std::abs(c[0] - want.r) <= tolerance && std::abs(c[1] - want.g) <= tolerance &&
           std::abs(c[2] - want.b) <= tolerance;
}

// Weights of 3, 6 and 1 over 10 keep the result within 0 to 255. Pure blue comes out as 25, which
// counts as dark against the limit of 90 used for text, so a scan for text must not cross the blue
// icon.
int Luma(const std::array<int, 3>& c) {
    return (c[0] * 3 + c[1] * 6 + c[2]) / 10;
}

class KitWindow : public XScreenTest {
protected:
    // The whole screen once `ready` holds for it (bounded wait).
    std::unique_ptr<WindowPixels> screenWhen(const std::function<bool(const WindowPixels&)>& ready) {
        std::unique_ptr<WindowPixels> pixels;
        // At most 200 rounds with 25 ms pauses, so about five seconds plus the captures. On a
        // timeout the last capture is still returned, which is why callers repeat the awaited
        // condition as a check of their own.
        for (int i = 0; i < 200; ++i) {
            // Qt paints first, then XSync waits until the server has handled those requests; a
            // capture taken earlier could miss the newest frame.
            QCoreApplication::processEvents();
            XSync(x, kXlibFalse);
            pixels = std::make_unique<WindowPixels>(x, DefaultRootWindow(x), kScreenW, kScreenH);
            if (pixels->valid() && ready(*pixels)) {
                break;
            }
            QTest::qWait(25);
        }
        return pixels;
    }
};

TEST_F(KitWindow, ThreeButtonAlertWithIconShowsItsTextAndButtonsAndAnswersReturn) {
    CNAlert alert;
    QPixmap icon(64, 64);
    icon.fill(QColor(0, 0, 255));
    alert.setIcon(icon);
    alert.setMessageText(QStringLiteral("Replace the existing file?"));
    alert.addButtonWithTitle(QStringLiteral("Replace"));
    alert.addButtonWithTitle(QStringLiteral("Cancel"));
    alert.addButtonWithTitle(QStringLiteral("Keep"));
    // The content is laid out here, ahead of runModal, because the rectangles read below are
    // needed before the alert is on screen.
    alert.setupContentIfNeeded();
    // At the origin the rectangles of the alert's views serve as screen coordinates without any
    // mapping.
    alert.move(0, 0);
    const QRect message = alert.messageView()->geometry();
    const QRect third = alert.buttons()[2]->geometry();
    ASSERT_EQ(message.x(), 104);
    ASSERT_EQ(third.x(), 116);

    bool checked = false;
    // runModal blocks, so the screen checks are queued first and run inside its event loop. The
    // captured locals outlive that loop, and the final key press is what lets it end.
    QTimer::singleShot(0, &alert, [&] {
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&alert));
        // The icon, then dark text pixels that start at the message's left edge.
        auto screen = screenWhen([](const WindowPixels& p) { return Near(p.rgb(52, 50), {0, 0, 255}, 30); });
        ASSERT_TRUE(Near(screen->rgb(52, 50), {0, 0, 255}, 30));
        int firstDark = -1;
        // Going column by column makes the first hit the leftmost dark pixel at any height of the
        // message. If there is none, firstDark stays -1 and the lower bound of 104 fails.
        for (int px = 90; px < kScreenW && firstDark < 0; ++px) {
            for (int py = message.top(); py <= message.bottom(); ++py) {
                if (Luma(screen->rgb(px, py)) < 90) {
                    firstDark = px;
                    break;
                }
            }
        }
        EXPECT_GE(firstDark, 104);
        EXPECT_LE(firstDark, 108);
        // x = 100 lies left of the third button, which starts at 116, so this samples bare panel
        // in the row of the buttons.
        const int background = Luma(screen->rgb(100, third.center().y()));
        // Each button's face differs from the panel just left of it and inside it, and carries its
        // title's dark pixels.
        for (QPushButton* button : alert.buttons()) {
            const QRect face = button->geometry();
            int changed = 0;
            for (int px = face.left() + 4; px < face.right() - 4; ++px) {
                changed += std::abs(Luma(screen->rgb(px, face.top() + 2)) - background) > 8 ? 1 : 0;
                changed += Luma(screen->rgb(px, face.center().y())) < 90 ? 1 : 0;  // its title
            }
            EXPECT_GT(changed, 10) << button->text().toStdString();
        }
        EXPECT_NEAR(Luma(screen->rgb(third.left() - 6, third.center().y())), background, 8);
        // The second button ends where the first begins; the first ends at the panel's right margin.
        EXPECT_EQ(alert.buttons()[1]->geometry().right() + 1, alert.buttons()[0]->x());
        // Set only after the lambda has run through, so the test can't pass on the return code
        // alone.
        checked = true;
        QTest::keyClick(&alert, Qt::Key_Return);
    });
    EXPECT_EQ(alert.runModal(), 1000);
    EXPECT_TRUE(checked);
}

TEST_F(KitWindow, HoveringAControlOpensItsTooltipBubble) {
    ComplexTooltipCatalogue().setFolder(QString::fromUtf8(FW_TEST_SHARE_DIR));
    QWidget window;
    window.setGeometry(0, 0, kScreenW, kScreenH);
    window.setStyleSheet(QStringLiteral("background: #c0c0c0;"));
    auto* control = new QPushButton(QStringLiteral("Media"), &window);
    control->setObjectName(QStringLiteral("##2022"));
    control->setGeometry(120, 150, 80, 30);
    InstallAdvancedTooltip(control);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // The pointer is first parked outside the control, so that the next move, to the control's
    // centre, enters it.
    QTest::mouseMove(&window, QPoint(10, 10));
    QTest::mouseMove(control, QPoint(40, 15));
    JTooltipView* view = JTooltipController::Instance().GetTooltipsView();
    ASSERT_TRUE(QTest::qWaitFor([view] { return view->isVisible(); }, 5000));
    EXPECT_EQ(view->tipsContent().value(QStringLiteral("title")).toString(), QStringLiteral("Media"));
    ASSERT_EQ(view->pointer(), TooltipPointer::Bottom);  // room above
    const QRect frame = view->geometry();
    // QRect::bottom() is the last row inside the rectangle; one more is the row where the control
    // has to begin, so the bubble sits on it without a gap.
    EXPECT_EQ(frame.bottom() + 1, control->mapToGlobal(QPoint(0, 0)).y());

    // Body and tip in screen pixels (the body is kept y-up inside the window).
    const QRectF body = view->bestDisplayRect();
    // Flips y-up to y-down. With a frame at y 50, 100 high, and a body at y 10, 80 high, the top
    // is 50 + 100 - 90 = 60 and the bottom 50 + 100 - 10 = 140, leaving 10 rows below for the
    // pointer.
    const int bodyTop = frame.y() + frame.height() - static_cast<int>(body.y() + body.height());
    const int bodyBottom = frame.y() + frame.height() - static_cast<int>(body.y());
    const int midY = (bodyTop + bodyBottom) / 2;
    const int tipX = frame.x() + static_cast<int>(body.x() + view->pointerPos());
    const int bodyLeft = frame.x() + static_cast<int>(body.x());
    auto screen = screenWhen([&](const WindowPixels& p) { return Near(p.rgb(bodyLeft + 40, midY), {0x33, 0x33, 0x33}, 6); });
    EXPECT_TRUE(Near(screen->rgb(bodyLeft + 40, midY), {0x33, 0x33, 0x33}, 6));
    bool edge = false;
    // The body's left edge was truncated to a whole pixel, so a neighbouring column may hold the
    // line. 0x11 with 14 either way spans 3 to 31, which the fill of 0x33 (51) can't meet.
    for (int dx = -1; dx <= 1; ++dx) {
        edge = edge || Near(screen->rgb(bodyLeft + dx, midY), {0x11, 0x11, 0x11}, 14);
    }
    EXPECT_TRUE(edge);
    // Inside the pointer below the body, and beside it outside.
    EXPECT_TRUE(Near(screen->rgb(tipX, bodyBottom + 3), {0x33, 0x33, 0x33}, 10));
    EXPECT_FALSE(Near(screen->rgb(tipX - 14, bodyBottom + 3), {0x33, 0x33, 0x33}, 10));
    EXPECT_EQ(tipX, control->mapToGlobal(QPoint(40, 0)).x() + 5);

    // Leaving both hides it.
    QTest::mouseMove(&window, QPoint(10, 10));
    JTooltipController::Instance().mouseInControlView(false);
    JTooltipController::Instance().hiddenTips();
    EXPECT_FALSE(view->isVisible());
}

TEST_F(KitWindow, SegmentControlSlidesItsBarAndTheIconButtonShowsItsBadge) {
    QWidget window;
    window.setGeometry(0, 0, kScreenW, kScreenH);
    auto* segments = new LSegmentControl(&window);
    segments->setGeometry(10, 10, 600, 40);
    QPixmap image(20, 20);
    image.fill(QColor(0, 200, 0));
    auto* icon = new LIconButton(QRect(20, 100, 100, 60), QStringLiteral("Media"), 11, image, image, image, image, 0,
                                 &window);
    icon->updateBubble(7, std::nullopt);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_EQ(segments->buttons().size(), 4u);
    int chosen = -1;
    // -1 is no segment index, so a 2 can only have come from the click.
    segments->selectBlock = [&chosen](int i, const QString&) { chosen = i; };
    QTest::mouseClick(segments->buttons()[2], Qt::LeftButton);
    EXPECT_EQ(chosen, 2);
    QTest::qWait(300);
    // At 600 pt the labels are 130 wide and start 40 in.
    const int barY = 10 + 40 - 1 - 3;
    // Origin 10, lead 40, two labels of 130 and half a label: x = 375, the middle of segment 2.
    const int barX = 10 + 40 + 2 * 130 + 65;
    auto screen = screenWhen([&](const WindowPixels& p) { return Near(p.rgb(barX, barY), {255, 0, 0}, 40); });
    EXPECT_TRUE(Near(screen->rgb(barX, barY), {255, 0, 0}, 40));      // the bar under segment 2
    EXPECT_FALSE(Near(screen->rgb(10 + 40 + 65, barY), {255, 0, 0}, 40));  // not under segment 0
    EXPECT_TRUE(Near(screen->rgb(10 + 2, 10 + 2), {0x29, 0x29, 0x29}, 4));  // the control
    // Row 49 is the last one of a control 40 high at y 10. The two greys are 10 apart, so a
    // tolerance of 4 can't confuse them.
    EXPECT_TRUE(Near(screen->rgb(10 + 150, 10 + 39), {0x1f, 0x1f, 0x1f}, 4));  // its bottom line
    // The badge straddles the image's top-right corner.
    ASSERT_TRUE(icon->lastBadge());
    // The badge and layout rectangles are relative to the button, which stands at (20, 100).
    const QRectF badge = icon->lastBadge()->translated(20, 100);
    const IconButtonLayout l = icon->lastLayout();
    // Adding 98 instead of 100 to the image's bottom lands two pixels inside it, at mid-width and
    // away from the badge's corner.
    EXPECT_TRUE(Near(screen->rgb(static_cast<int>(l.image.center().x()) + 20, static_cast<int>(l.image.bottom()) + 98),
                     {0, 200, 0}, 30));
    int red = 0;
    for (int y = static_cast<int>(badge.top()); y <= badge.bottom(); ++y) {
        for (int x = static_cast<int>(badge.left()); x <= badge.right(); ++x) {
            red += Near(screen->rgb(x, y), {0xEC, 0x2D, 0x29}, 10) ? 1 : 0;
        }
    }
    // More than a quarter of the rectangle must be red, leaving room for the number and for
    // corners that the badge doesn't fill. A 20 x 16 badge would need over 80 red pixels.
    EXPECT_GT(red * 4, static_cast<int>(badge.width() * badge.height()));
}

}  // namespace
