// The full-screen control bar as a real window over a full-screen backdrop on the private X server:
// the screen's pixels at its body and at its five controls, its fading out and back on pointer
// activity, and a click relayed to its delegate.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bridgeviews/DNQTControlBar.h"
#include "controls/DNControlButtons.h"
// Xlib's macros clash with names of ours and Qt's: included last.
#include "support/XWindowEnvironment.h"

namespace {

// A screen-sized window of one colour, standing in for the full-screen preview.
class Backdrop : public QWidget {
public:
    explicit Backdrop(QColor colour) : colour_(colour) {}

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), colour_); }

private:
    QColor colour_;
};

class TimerByHand : public ControlBarTimer {
public:
    void schedule(int, std::function<void()> fn) override { pending = std::move(fn); }
    void cancel() override { pending = nullptr; }
    std::function<void()> pending;
};

class StateDelegate : public DNQTControlBarDelegate {
public:
    void controlBarPositionDidChanged(DNQTControlBar*, double, bool) override {}
    void controlBarPlayStateDidChanged(DNQTControlBar*, int state) override { states.push_back(state); }
    void controlBarPlayItemDidChanged(DNQTControlBar*, int item) override { items.push_back(item); }
    void controlBarExitFullScreenClicked(DNQTControlBar*) override { ++exits; }
    std::vector<int> states;
    std::vector<int> items;
    int exits = 0;
};

// The screen under the bar, read back through the X server.
class BarShot {
public:
    BarShot(::Display* x, const QRect& frame) : origin_(frame.topLeft()) {
        XSync(x, kXlibFalse);
        pixels_ = std::make_unique<WindowPixels>(x, DefaultRootWindow(x), frame.right() + 1, frame.bottom() + 1);
    }
    bool valid() const { return pixels_->valid(); }
    // Red, green, blue at (px, py) of the bar.
    std::array<int, 3> at(int px, int py) const { return pixels_->rgb(origin_.x() + px, origin_.y() + py); }
    // Pixels of the bar's rectangle `r` whose three channels are all at least `level`.
    int brightIn(const QRect& r, int level = 150) const {
        int count = 0;
        for (int y = r.top(); y <= r.bottom(); ++y) {
            for (int x = r.left(); x <= r.right(); ++x) {
                const auto c = at(x, y);
                count += c[0] >= level && c[1] >= level && c[2] >= level ? 1 : 0;
            }
        }
        return count;
    }

private:
    QPoint origin_;
    std::unique_ptr<WindowPixels> pixels_;
};

bool Near(int value, int want, int tolerance) {
    return std::abs(value - want) <= tolerance;
}

// The body: white 0.12 at alpha 0.8 over the screen. Green and blue come from a backdrop without
// them, so they read 0.8 x 31 whether or not a compositor blends the window; red lies between that
// (no compositor: the window's own premultiplied colour) and the blend over the red backdrop.
bool IsBody(const std::array<int, 3>& c) {
    return Near(c[1], 25, 5) && Near(c[2], 25, 5) && c[0] >= 20 && c[0] <= 0.8 * 31 + 0.2 * 255 + 5;
}

class ControlBarWindow : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(WindowEnvironment::why().empty()) << WindowEnvironment::why();
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
        display.reset(XOpenDisplay(nullptr));
        x = display.get();
        ASSERT_NE(x, nullptr);
    }
    // Reads the screen under the bar until `ready` holds, or a few seconds pass.
    std::unique_ptr<BarShot> shotWhen(const QRect& frame, const std::function<bool(const BarShot&)>& ready) {
        std::unique_ptr<BarShot> shot;
        const bool seen = QTest::qWaitFor(
            [&] {
                shot = std::make_unique<BarShot>(x, frame);
                return shot->valid() && ready(*shot);
            },
            5000);
        EXPECT_TRUE(seen) << "the screen never showed what was expected at " << frame.x() << "," << frame.y();
        return shot;
    }
    std::unique_ptr<::Display, int (*)(::Display*)> display{nullptr, XCloseDisplay};
    ::Display* x = nullptr;  // display's
};

TEST_F(ControlBarWindow, DarkRoundedBodyWithItsFiveControlsFadesAndComesBack) {
    Backdrop backdrop(QColor(255, 0, 0));
    backdrop.setGeometry(backdrop.screen()->geometry());
    backdrop.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&backdrop));

    auto owned = std::make_unique<TimerByHand>();
    TimerByHand* timer = owned.get();
    DNQTControlBar bar(std::move(owned));
    StateDelegate delegate;
    bar.setControlDelegate(&delegate);
    bar.setPointerLocator([] { return QPoint(0, 0); });  // away from the bar
    bar.playPause()->setState(1);
    bar.updateTime(2'700'000, 0, 5'400'000, 25);  // the knob in the middle
    bar.makeKeyAndOrderFront();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    const QRect frame = bar.frameGeometry();
    EXPECT_EQ(QRect(730, 1080 - 10 - 66, 460, 66), frame);

    // The body between the controls is dark; its corners are rounded off.
    auto shot = shotWhen(frame, [](const BarShot& s) { return IsBody(s.at(40, 30)); });
    for (const QPoint p : {QPoint(40, 30), QPoint(200, 20), QPoint(320, 40), QPoint(420, 5), QPoint(5, 60)}) {
        const auto c = shot->at(p.x(), p.y());
        EXPECT_TRUE(IsBody(c)) << p.x() << "," << p.y() << ": " << c[0] << " " << c[1] << " " << c[2];
    }
    const auto corner = shot->at(0, 0);
    EXPECT_FALSE(IsBody(corner)) << corner[0] << " " << corner[1] << " " << corner[2];
    EXPECT_FALSE(IsBody(shot->at(459, 65)));

    // The five controls where they belong: icons bright at their places, the gaps between them dark.
    struct Control {
        const char* name;
        QRect rect;
        int atLeast;
    };
    const Control controls[] = {
        // The play triangle and each pair of arrows cover about 260 points.
        {"play", QRect(217, 10, 25, 25), 200},
        {"forward", QRect(262, 13, 36, 18), 200},
        {"backward", QRect(161, 13, 36, 18), 200},
        {"exit", QRect(435, 10, 15, 15), 40},  // four thin arrows
        {"slider knob", QRect(80 + 150 - 8, bar.progressBar()->y(), 16, bar.progressBar()->height()), 60},
    };
    for (const Control& c : controls) {
        EXPECT_GE(shot->brightIn(c.rect), c.atLeast) << c.name;
    }
    EXPECT_EQ(0, shot->brightIn(QRect(80, bar.progressBar()->y(), 120, bar.progressBar()->height())));  // no knob there
    EXPECT_EQ(0, shot->brightIn(QRect(197, 10, 20, 25)));  // between backward and play
    EXPECT_EQ(0, shot->brightIn(QRect(243, 10, 18, 25)));  // between play and forward
    EXPECT_EQ(0, shot->brightIn(QRect(300, 5, 130, 25)));  // between forward and exit
    // Both times are written in light grey beside the slider.
    EXPECT_GE(shot->brightIn(bar.timeLeft()->geometry(), 120), 10);
    EXPECT_GE(shot->brightIn(bar.timeRight()->geometry(), 120), 10);

    // A click on play/pause goes to the delegate with the control's state.
    QTest::mouseClick(bar.playPause(), Qt::LeftButton);
    EXPECT_EQ(std::vector<int>{1}, delegate.states);

    // The auto-hide fires with the pointer away: the backdrop shows where the bar was.
    ASSERT_TRUE(timer->pending);
    timer->pending();
    EXPECT_TRUE(bar.isHiden());
    EXPECT_TRUE(bar.hidesCursor());
    shot = shotWhen(frame, [](const BarShot& s) {
        const auto c = s.at(40, 30);
        return c[0] >= 245 && c[1] <= 10 && c[2] <= 10;
    });
    EXPECT_EQ(0, shot->brightIn(QRect(217, 10, 25, 25)));

    // Pointer activity over the backdrop: the cursor and the bar come back.
    QTest::mouseMove(backdrop.windowHandle(), QPoint(300, 300));
    EXPECT_FALSE(bar.hidesCursor());
    EXPECT_FALSE(bar.isHiden());
    shot = shotWhen(frame, [](const BarShot& s) { return IsBody(s.at(40, 30)) && s.brightIn(QRect(217, 10, 25, 25)) >= 200; });

    bar.orderOut();
    EXPECT_EQ(nullptr, QGuiApplication::overrideCursor());
}

}  // namespace
