// The seek bar in a real window on the private X server (set up by the kit's window test): its
// bar, elapsed part and knob on screen, a click on the bar moving them, and a click above the bar
// reaching the view behind while the mask lets only the bar band and the knob take presses.

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>
#include <array>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

#include "controls/MainProgressSilder.h"
#include "support/RgbWithin.h"
// Xlib's macros clash with names of Qt's: included last.
#include "support/XWindowEnvironment.h"

namespace {

constexpr QRgb kBackground = 0x303030;
constexpr QRgb kBar = 0x5A5A5A;
constexpr QRgb kElapsed = 0xE02828;

// The view behind the seek bar: a flat colour that counts its presses.
class Backdrop : public QWidget {
public:
    using QWidget::QWidget;
    int presses = 0;

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), QColor(kBackground)); }
    void mousePressEvent(QMouseEvent* event) override {
        ++presses;
        event->accept();
    }
};

class SeekBarWindow : public XScreenTest {
protected:
    // Reads the screen's top-left corner until every (point, colour) holds, or a few seconds pass.
    std::unique_ptr<WindowPixels> shotWhen(const std::vector<std::pair<QPoint, QRgb>>& wants) {
        std::unique_ptr<WindowPixels> shot;
        const bool seen = QTest::qWaitFor(
            [&] {
                XSync(x, kXlibFalse);
                shot = std::make_unique<WindowPixels>(x, DefaultRootWindow(x), 400, 100);
                if (!shot->valid()) {
                    return false;
                }
                for (const auto& [point, colour] : wants) {
                    if (!RgbWithin(shot->rgb(point.x(), point.y()), colour, 8)) {
                        return false;
                    }
                }
                return true;
            },
            5000);
        EXPECT_TRUE(seen) << "the screen never showed the expected colours";
        return shot;
    }
};

TEST_F(SeekBarWindow, BarElapsedPartAndKnobFollowAClickAndClicksAboveTheBarFallThrough) {
    QWidget window;
    window.setGeometry(0, 0, 400, 100);
    auto* backdrop = new Backdrop(&window);  // owned by window
    backdrop->setGeometry(0, 0, 400, 100);
    // A sibling above the backdrop: only the mask can send a click on to it.
    auto* slider = new MainProgressSilder(&window);  // owned by window
    slider->setGeometry(20, 40, 311, 30);            // track 300 points: x = 25 + value / 10 on screen
    slider->setBarColor(QColor(kBar));
    slider->setKnobColor(QColor(kElapsed));
    slider->setFilterEvent(true);
    slider->setMaxValue(3000);
    slider->setCurrValue(1000);
    std::vector<std::pair<double, bool>> sent;
    slider->setContinuesAction([&sent](double v, bool more) { sent.emplace_back(v, more); });
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    // Bar band y 52..57; knob centred at (125, 55).
    auto shot =
        shotWhen({{{60, 54}, kElapsed}, {{200, 54}, kBar}, {{125, 55}, 0xFFFFFF}, {{200, 45}, kBackground}});
    EXPECT_TRUE(RgbWithin(shot->rgb(60, 51), kBackground, 8)) << "above the bar";
    EXPECT_TRUE(RgbWithin(shot->rgb(60, 58), kBackground, 8)) << "below the bar";

    // A click on the bar at 2250: the elapsed part reaches there, the knob moves.
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, QPoint(250, 55));
    EXPECT_EQ(sent, (std::vector<std::pair<double, bool>>{{2250, true}, {2250, false}}));
    shot = shotWhen({{{200, 54}, kElapsed}, {{250, 55}, 0xFFFFFF}, {{300, 54}, kBar}});
    EXPECT_TRUE(RgbWithin(shot->rgb(125, 55), kElapsed, 8)) << "the old knob place is elapsed now";

    // Above the bar, away from the knob, the click goes to the view behind; the knob keeps its place.
    sent.clear();
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, QPoint(100, 43));
    EXPECT_EQ(backdrop->presses, 1);
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(slider->currValue(), 2250);
}

}  // namespace
