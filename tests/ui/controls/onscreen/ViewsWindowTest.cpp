// The plain views and a held repeating button in a real window on the private X server (whose
// environment and application the kit's window test sets up): screen pixels at the views'
// rectangles after synthetic input.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <array>
#include <cstdlib>
#include <memory>

#include "controls/ColorView.h"
#include "controls/GrandientView.h"
#include "controls/LoseFocusView.h"
#include "controls/RepeatActionButton.h"
// Xlib's macros clash with names of Qt's: included last.
#include "support/XWindowEnvironment.h"

namespace {

bool Within(const std::array<int, 3>& c, int r, int g, int b, int tolerance) {
    return std::abs(c[0] - r) <= tolerance && std::abs(c[1] - g) <= tolerance &&
           std::abs(c[2] - b) <= tolerance;
}

class ViewsWindow : public XScreenTest {
protected:
    // Reads the screen's top-left corner until `pixel` (x, y) holds `want`, or a few seconds pass.
    std::unique_ptr<WindowPixels> shotWhen(int px, int py, std::array<int, 3> want) {
        std::unique_ptr<WindowPixels> shot;
        const bool seen = QTest::qWaitFor(
            [&] {
                XSync(x, kXlibFalse);
                shot = std::make_unique<WindowPixels>(x, DefaultRootWindow(x), 300, 120);
                return shot->valid() && Within(shot->rgb(px, py), want[0], want[1], want[2], 6);
            },
            5000);
        EXPECT_TRUE(seen) << "pixel " << px << "," << py << " never showed the expected colour";
        return shot;
    }
};

TEST_F(ViewsWindow, ProgressHalfFilledGradientAndTheFocusBackground) {
    QWidget window;
    window.setGeometry(0, 0, 300, 120);
    auto* background = new LoseFocusColorView(&window);  // owned by window
    background->setGeometry(0, 0, 300, 120);
    background->setBackgroundColor(QColor(0x30, 0x30, 0x30));
    auto* progress = new ProgressColorView(background);  // owned by the background
    progress->setGeometry(20, 10, 200, 12);
    progress->setBackgroundColor(QColor(0x29, 0x29, 0x29));
    progress->setForegroundColor(QColor(0xEC, 0x2D, 0x29));
    progress->updateProgress(50);
    auto* gradient = new GrandientView(background);  // owned by the background
    gradient->setGeometry(20, 40, 200, 30);
    gradient->setStartColor(Qt::black);
    gradient->setEndColor(Qt::white);
    gradient->setDirection(4);                // right to left
    auto* field = new QLineEdit(background);  // owned by the background
    field->setGeometry(20, 80, 120, 24);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    auto shot = shotWhen(21, 16, {0xEC, 0x2D, 0x29});
    EXPECT_TRUE(Within(shot->rgb(20 + 99, 16), 0xEC, 0x2D, 0x29, 6));  // the fill ends at half width
    EXPECT_TRUE(Within(shot->rgb(20 + 100, 16), 0x29, 0x29, 0x29, 6));
    EXPECT_TRUE(Within(shot->rgb(20 + 199, 16), 0x29, 0x29, 0x29, 6));
    EXPECT_TRUE(Within(shot->rgb(10, 30), 0x30, 0x30, 0x30, 6));
    // White at the left, black at the right, grey between.
    EXPECT_GE(shot->rgb(20, 55)[0], 245);
    EXPECT_LE(shot->rgb(219, 55)[0], 10);
    EXPECT_NEAR(shot->rgb(120, 55)[0], 127, 8);

    // A click on the background ends editing in the field.
    field->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([field] { return field->hasFocus(); }, 2000));
    QTest::mouseClick(background, Qt::LeftButton, {}, QPoint(250, 100));
    EXPECT_FALSE(field->hasFocus());

    progress->updateProgress(100);  // finished: the background only
    shot = shotWhen(21, 16, {0x29, 0x29, 0x29});
    EXPECT_TRUE(Within(shot->rgb(21, 16), 0x29, 0x29, 0x29, 6));
}

TEST_F(ViewsWindow, HeldRepeatButtonRepeatsUntilReleased) {
    QWidget window;
    window.setGeometry(0, 0, 300, 120);
    auto* button = new RepeatActionButton(&window);  // owned by window
    button->setGeometry(10, 10, 40, 30);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QSignalSpy clicks(button, &QAbstractButton::clicked);
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(button->isRepeating());
    ASSERT_TRUE(QTest::qWaitFor([&clicks] { return clicks.count() >= 2; }, 5000));
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(button->isRepeating());
    EXPECT_TRUE(button->mouseUpFlag());
}

}  // namespace
