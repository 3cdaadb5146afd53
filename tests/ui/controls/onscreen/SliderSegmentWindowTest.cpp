// The two-knob slider and the text segment control in a real window on the private X server, driven
// by QTest input and read back from the screen at the widgets' rectangles.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <array>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

#include "controls/SegmentControl.h"
#include "controls/TwoKnobSlider.h"
// Xlib's macros clash with names of Qt's: included last.
#include "support/XWindowEnvironment.h"

namespace {

struct SliderRgb {
    int r, g, b;
};

bool SliderSegmentWindowNear(const std::array<int, 3>& c, SliderRgb want, int tolerance) {
    return std::abs(c[0] - want.r) <= tolerance && std::abs(c[1] - want.g) <= tolerance &&
           std::abs(c[2] - want.b) <= tolerance;
}

class SliderSegmentWindow : public XScreenTest {
protected:
    void SetUp() override {
        XScreenTest::SetUp();
        window.setGeometry(0, 0, 600, 300);
        window.setAutoFillBackground(true);
        QPalette p = window.palette();
        p.setColor(QPalette::Window, QColor(0x10, 0x10, 0x10));
        window.setPalette(p);
    }
    // The screen at the window once `ready` holds for it (bounded wait).
    std::unique_ptr<WindowPixels> screenWhen(const std::function<bool(const WindowPixels&)>& ready) {
        std::unique_ptr<WindowPixels> pixels;
        for (int i = 0; i < 200; ++i) {
            QCoreApplication::processEvents();
            XSync(x, kXlibFalse);
            pixels = std::make_unique<WindowPixels>(x, DefaultRootWindow(x), 600, 300);
            if (pixels->valid() && ready(*pixels)) {
                break;
            }
            QTest::qWait(25);
        }
        return pixels;
    }
    QWidget window;
};

TEST_F(SliderSegmentWindow, LeftKnobDraggedPastTheRightOneMeetsItOnScreen) {
    auto* slider = new TwoKnobSlider(&window);
    slider->setGeometry(20, 20, 212, 20);
    slider->setRightValue(20);  // knob centres at x 46 and 166 of the slider
    slider->setLeftValue(20);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const int row = slider->mapTo(&window, QPoint(0, 10)).y();
    const QPoint origin = slider->mapToGlobal(QPoint(0, 0));
    const SliderRgb centre{0x2a, 0x2a, 0x2a};
    // Before: two knob centres.
    auto screen = screenWhen([&](const WindowPixels& s) { return SliderSegmentWindowNear(s.rgb(origin.x() + 46, row), centre, 8); });
    ASSERT_TRUE(SliderSegmentWindowNear(screen->rgb(origin.x() + 46, row), centre, 8));
    ASSERT_TRUE(SliderSegmentWindowNear(screen->rgb(origin.x() + 166, row), centre, 8));

    QTest::mousePress(slider, Qt::LeftButton, Qt::NoModifier, QPoint(46, 10));
    QTest::mouseMove(slider, QPoint(120, 10));
    QTest::mouseMove(slider, QPoint(260, 10));
    QTest::mouseRelease(slider, Qt::LeftButton, Qt::NoModifier, QPoint(260, 10));
    // After: the runs of knob-centre pixels along the slot's row are one run, about x 166.
    auto runs = [&](const WindowPixels& s) {
        std::vector<int> centres;
        int start = -1;
        for (int px = origin.x(); px <= origin.x() + 212; ++px) {
            const bool in = SliderSegmentWindowNear(s.rgb(px, row), centre, 8);
            if (in && start < 0) {
                start = px;
            } else if (!in && start >= 0) {
                centres.push_back((start + px - 1) / 2 - origin.x());
                start = -1;
            }
        }
        return centres;
    };
    screen = screenWhen([&](const WindowPixels& s) { return runs(s).size() == 1; });
    const std::vector<int> centres = runs(*screen);
    ASSERT_EQ(centres.size(), 1u);
    EXPECT_NEAR(centres[0], 166, 1);
    EXPECT_TRUE(SliderSegmentWindowNear(screen->rgb(origin.x() + 46, row), {0x99, 0x99, 0x99}, 8));  // the bare slot
    EXPECT_DOUBLE_EQ(slider->leftValue(), 100 - slider->rightValue());
}

TEST_F(SliderSegmentWindow, AClickOnSegmentTwoSlidesTheMarkUnderIt) {
    auto* control = new SegmentControl(&window);
    control->setGeometry(20, 100, 400, 30);
    control->setTitles({"Fade", "Slide", "Zoom", "Spin"});
    control->setSelectColor(QColor(0, 0, 200));
    control->setHighlightType(4);  // the edge line along the bottom
    control->mark()->setColorEdge(QColor(255, 0, 0));
    int sends = 0;
    control->setAction([&sends] { ++sends; });
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    QTest::mouseClick(control, Qt::LeftButton, Qt::NoModifier, QPoint(250, 15));
    EXPECT_EQ(sends, 1);
    const QPoint origin = control->mapToGlobal(QPoint(0, 0));
    const int fillY = origin.y() + 3;
    const int edgeY = origin.y() + 29;
    // The last frame of the slide: the fill and the whole edge line under segment two.
    auto screen = screenWhen([&](const WindowPixels& s) {
        return !control->isAnimating() && SliderSegmentWindowNear(s.rgb(origin.x() + 205, fillY), {0, 0, 200}, 12) &&
               SliderSegmentWindowNear(s.rgb(origin.x() + 295, fillY), {0, 0, 200}, 12) &&
               SliderSegmentWindowNear(s.rgb(origin.x() + 202, edgeY), {255, 0, 0}, 12) &&
               SliderSegmentWindowNear(s.rgb(origin.x() + 298, edgeY), {255, 0, 0}, 12);
    });
    EXPECT_TRUE(SliderSegmentWindowNear(screen->rgb(origin.x() + 205, fillY), {0, 0, 200}, 12));
    EXPECT_TRUE(SliderSegmentWindowNear(screen->rgb(origin.x() + 295, fillY), {0, 0, 200}, 12));
    for (int px : {202, 250, 298}) {
        EXPECT_TRUE(SliderSegmentWindowNear(screen->rgb(origin.x() + px, edgeY), {255, 0, 0}, 12)) << px;
    }
    // Segment 0, where the mark was, shows the window's ground again; the edge is gone too.
    EXPECT_TRUE(SliderSegmentWindowNear(screen->rgb(origin.x() + 5, fillY), {0x10, 0x10, 0x10}, 6));
    EXPECT_FALSE(SliderSegmentWindowNear(screen->rgb(origin.x() + 50, edgeY), {255, 0, 0}, 60));
    EXPECT_FALSE(SliderSegmentWindowNear(screen->rgb(origin.x() + 305, fillY), {0, 0, 200}, 60));
}

}  // namespace
