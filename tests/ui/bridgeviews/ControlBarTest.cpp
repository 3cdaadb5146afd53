// The full-screen control bar: its layout, the times it shows, the slider held by the user, the
// auto-hide timings (with a timer the test fires) and what it relays to its delegate.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QLabel>
#include <QTest>
#include <QWindow>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "bridgeviews/DNQTControlBar.h"
#include "controls/DNControlButtons.h"

namespace {

class FakeTimer : public ControlBarTimer {
public:
    void schedule(int ms, std::function<void()> fn) override {
        delays.push_back(ms);
        pending = std::move(fn);
    }
    void cancel() override { pending = nullptr; }
    // Runs the pending call as the timer would.
    void fire() {
        ASSERT_TRUE(pending) << "no call pending";
        const std::function<void()> fn = std::move(pending);
        pending = nullptr;
        fn();
    }
    std::vector<int> delays;
    std::function<void()> pending;
};

struct Relay {
    std::string what;
    double value = 0;
    bool more = false;
};

class RecordingDelegate : public DNQTControlBarDelegate {
public:
    void controlBarPositionDidChanged(DNQTControlBar*, double position, bool moreComing) override {
        relays.push_back({"position", position, moreComing});
    }
    void controlBarPlayStateDidChanged(DNQTControlBar*, int state) override { relays.push_back({"state", double(state)}); }
    void controlBarPlayItemDidChanged(DNQTControlBar*, int item) override { relays.push_back({"item", double(item)}); }
    void controlBarExitFullScreenClicked(DNQTControlBar*) override { relays.push_back({"exit"}); }
    std::vector<Relay> relays;
};

class ControlBar : public ::testing::Test {
protected:
    void SetUp() override {
        auto owned = std::make_unique<FakeTimer>();
        timer = owned.get();
        bar = std::make_unique<DNQTControlBar>(std::move(owned));
        bar->setControlDelegate(&delegate);
        bar->setPointerLocator([this] { return pointer; });
        elsewhere.setGeometry(0, 0, 200, 100);
        elsewhere.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&elsewhere));
    }
    void TearDown() override {
        bar.reset();
        EXPECT_EQ(nullptr, QGuiApplication::overrideCursor()) << "the cursor was left hidden";
    }
    // Pointer events as the window system delivers them: to a window, then to the widget under it.
    // Each move goes to a new place (a move to where the pointer is counts for nothing); clicks go
    // where the pointer is (elsewhere Qt adds a move of its own).
    void moveOver(QWidget& w) {
        static int step = 0;
        last = QPoint(10 + (++step % 80), 10);
        QTest::mouseMove(w.windowHandle(), last);
    }
    void clickOn(QWidget& w, Qt::MouseButton button) { QTest::mouseClick(w.windowHandle(), button, {}, last); }
    bool faded() const { return bar->windowOpacity() == 0.0 && !bar->isVisible(); }

    FakeTimer* timer = nullptr;  // owned by the bar
    RecordingDelegate delegate;
    std::unique_ptr<DNQTControlBar> bar;
    QPoint pointer{-1000, -1000};  // far from the bar
    QWidget elsewhere;             // another window of the application
    QPoint last;
};

TEST_F(ControlBar, LaysOutItsControlsAtTheBottomCentreOfTheScreen) {
    EXPECT_EQ(QSize(460, 66), bar->size());
    EXPECT_TRUE(bar->isWindow());
    EXPECT_TRUE(bar->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(bar->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(Qt::Tool, bar->windowType());
    const QRect screen = bar->screen()->geometry();
    EXPECT_EQ(QPoint(screen.x() + (screen.width() - 460) / 2, screen.bottom() + 1 - 10 - 66), bar->pos());

    EXPECT_EQ(QRect(217, 10, 25, 25), bar->playPause()->geometry());
    EXPECT_EQ(QRect(262, 13, 36, 18), bar->forward()->geometry());
    EXPECT_EQ(QRect(161, 13, 36, 18), bar->backward()->geometry());
    EXPECT_EQ(QRect(435, 10, 15, 15), bar->exitButton()->geometry());
    EXPECT_NE(nullptr, dynamic_cast<DNControlForward*>(bar->forward()));
    EXPECT_NE(nullptr, dynamic_cast<DNControlBackward*>(bar->backward()));
    const QRect slider = bar->progressBar()->geometry();
    EXPECT_EQ(80, slider.x());
    EXPECT_EQ(300, slider.width());
    EXPECT_EQ(66 - 8, slider.bottom() + 1);
    // The time labels beside the slider, 2 points off, their bottoms 10 above the bar's.
    const QRect left = bar->timeLeft()->geometry();
    const QRect right = bar->timeRight()->geometry();
    EXPECT_EQ(80 - 2, left.right() + 1);
    EXPECT_EQ(380 + 2, right.x());
    EXPECT_EQ(66 - 10, left.bottom() + 1);
    EXPECT_EQ(left.size(), right.size());
    EXPECT_GE(left.width(), bar->timeLeft()->fontMetrics().horizontalAdvance(QStringLiteral("00:00:00.000")));
    EXPECT_TRUE(bar->timeLeft()->alignment() & Qt::AlignRight);
    EXPECT_TRUE(bar->timeRight()->alignment() & Qt::AlignLeft);
    EXPECT_EQ(QStringLiteral("00:00:00.00"), bar->timeLeft()->text());
    EXPECT_EQ(QStringLiteral("00:00:00.00"), bar->timeRight()->text());
    EXPECT_EQ(10, bar->timeLeft()->font().pixelSize());
}

TEST_F(ControlBar, TimesReadAsTimecodesAtTheFrameRate) {
    struct Case {
        double value, max, rate;
        const char* left;
        const char* right;
    };
    const Case cases[] = {
        // 61979 ms is frame 1549.48 at 25 fps; 61980 (rounded, not truncated) would be frame 1550.
        {61'979.9, 5'400'000, 25, "00:01:01.24", "01:30:00.00"},
        {61'979.9, 5'400'000, 120, "00:01:01.117", "01:30:00.000"},  // three frame digits from 100 fps
        {0, 5'400'000.7, 30, "00:00:00.00", "01:30:00.00"},         // truncated, not rounded
    };
    for (const Case& c : cases) {
        bar->updateTime(c.value, 0, c.max, c.rate);
        EXPECT_EQ(c.right, bar->timeRight()->text().toStdString()) << c.rate;
        EXPECT_EQ(c.left, bar->timeLeft()->text().toStdString()) << c.rate;
        EXPECT_DOUBLE_EQ(c.max, bar->progressBar()->maxValue());
        EXPECT_DOUBLE_EQ(c.value, bar->progressBar()->doubleValue());
    }
    // Values that are not numbers leave the slider alone and read as zero.
    bar->updateTime(std::nan(""), 0, std::numeric_limits<double>::infinity(), 25);
    EXPECT_DOUBLE_EQ(5'400'000.7, bar->progressBar()->maxValue());
    EXPECT_EQ(QStringLiteral("00:00:00.00"), bar->timeLeft()->text());
}

TEST_F(ControlBar, HeldKnobKeepsRangeAndValueWhileLabelsChangeAndDragEndsWithMoreNo) {
    bar->updateTime(1000, 0, 10'000, 25);
    FSNSSlider* slider = bar->progressBar();
    bar->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(bar.get()));
    const int y = slider->height() / 2;

    QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(slider->width() / 4, y));
    ASSERT_TRUE(slider->mouseDown());
    ASSERT_EQ(1u, delegate.relays.size());
    const double held = slider->doubleValue();
    EXPECT_GT(held, 1000);  // the knob jumped to the pointer
    EXPECT_LT(held, 5000);
    EXPECT_TRUE(delegate.relays[0].more);
    EXPECT_DOUBLE_EQ(held, delegate.relays[0].value);

    // Playback goes on while the user holds the knob.
    bar->updateTime(4321, 100, 20'000, 25);
    EXPECT_DOUBLE_EQ(held, slider->doubleValue());
    EXPECT_DOUBLE_EQ(0, slider->minValue());
    EXPECT_DOUBLE_EQ(10'000, slider->maxValue());
    EXPECT_EQ(QStringLiteral("00:00:04.08"), bar->timeLeft()->text());
    EXPECT_EQ(QStringLiteral("00:00:20.00"), bar->timeRight()->text());

    QTest::mouseMove(slider, QPoint(slider->width() / 2, y));
    QTest::mouseMove(slider, QPoint(slider->width() - 1, y));
    QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(slider->width() + 40, y));
    EXPECT_FALSE(slider->mouseDown());
    ASSERT_EQ(4u, delegate.relays.size());
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ("position", delegate.relays[i].what);
        EXPECT_TRUE(delegate.relays[i].more) << i;
    }
    EXPECT_FALSE(delegate.relays[3].more);  // only the last one, at the release
    EXPECT_GT(delegate.relays[2].value, delegate.relays[1].value);
    EXPECT_DOUBLE_EQ(10'000, delegate.relays[3].value);  // released past the end: the maximum

    // Let go, updates apply again.
    bar->updateTime(4321, 100, 20'000, 25);
    EXPECT_DOUBLE_EQ(4321, slider->doubleValue());
    EXPECT_DOUBLE_EQ(100, slider->minValue());
    EXPECT_DOUBLE_EQ(20'000, slider->maxValue());
}

TEST_F(ControlBar, HidesAfterThreeAndAHalfSecondsThenThreeAfterEachEventNeverUnderThePointer) {
    bar->makeKeyAndOrderFront();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(bar.get()));
    EXPECT_FALSE(bar->isHiden());
    EXPECT_TRUE(bar->isMonitoring());
    ASSERT_EQ(std::vector<int>{3500}, timer->delays);

    // The pointer rests on the bar: nothing happens, and nothing is re-armed.
    pointer = bar->frameGeometry().center();
    timer->fire();
    EXPECT_FALSE(bar->isHiden());
    EXPECT_FALSE(bar->hidesCursor());
    EXPECT_FALSE(timer->pending);

    // A pointer move anywhere re-arms for 3 s; with the pointer away the bar and the cursor go.
    moveOver(elsewhere);
    EXPECT_EQ(3000, timer->delays.back());
    pointer = QPoint(-1000, -1000);
    timer->fire();
    EXPECT_TRUE(bar->isHiden());
    EXPECT_TRUE(bar->hidesCursor());
    ASSERT_NE(nullptr, QGuiApplication::overrideCursor());
    EXPECT_EQ(Qt::BlankCursor, QGuiApplication::overrideCursor()->shape());
    ASSERT_TRUE(QTest::qWaitFor([this] { return faded(); }, 3000));

    // The next move shows the cursor and fades the bar back in.
    const size_t armed = timer->delays.size();
    moveOver(elsewhere);
    EXPECT_FALSE(bar->hidesCursor());
    EXPECT_EQ(nullptr, QGuiApplication::overrideCursor());
    EXPECT_FALSE(bar->isHiden());
    EXPECT_TRUE(bar->isVisible());
    ASSERT_TRUE(QTest::qWaitFor([this] { return bar->windowOpacity() == 1.0; }, 3000));
    EXPECT_EQ(armed + 1, timer->delays.size());

    // Monitored: left press and right release. Not: the left release and the right press.
    clickOn(elsewhere, Qt::LeftButton);
    EXPECT_EQ(armed + 2, timer->delays.size());
    clickOn(elsewhere, Qt::RightButton);
    EXPECT_EQ(armed + 3, timer->delays.size());
    EXPECT_EQ(3000, timer->delays.back());
}

TEST_F(ControlBar, GoingAwayShowsTheCursorAndStopsWatching) {
    bar->makeKeyAndOrderFront();
    timer->fire();
    ASSERT_TRUE(bar->hidesCursor());
    bar->orderOut();
    EXPECT_EQ(nullptr, QGuiApplication::overrideCursor());
    EXPECT_FALSE(bar->isMonitoring());
    EXPECT_FALSE(bar->isVisible());
    EXPECT_FALSE(timer->pending);
    const size_t armed = timer->delays.size();
    moveOver(elsewhere);
    EXPECT_EQ(armed, timer->delays.size());
    EXPECT_FALSE(bar->isVisible());  // ordered out: pointer activity does not bring it back

    // Destroyed while it hides the cursor: the cursor comes back and later events are safe.
    bar->makeKeyAndOrderFront();
    timer->fire();
    ASSERT_NE(nullptr, QGuiApplication::overrideCursor());
    bar.reset();
    EXPECT_EQ(nullptr, QGuiApplication::overrideCursor());
    moveOver(elsewhere);
    clickOn(elsewhere, Qt::LeftButton);
}

TEST_F(ControlBar, RelaysPlayStateItemsAndExit) {
    bar->makeKeyAndOrderFront();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(bar.get()));
    bar->playPause()->setState(1);  // the container: 1 while not playing
    QTest::mouseClick(bar->playPause(), Qt::LeftButton);
    EXPECT_EQ(1, bar->playPause()->state());  // the click does not change it
    bar->playPause()->setState(0);
    QTest::mouseClick(bar->playPause(), Qt::LeftButton);
    QTest::mouseClick(bar->backward(), Qt::LeftButton);
    QTest::mouseClick(bar->forward(), Qt::LeftButton);
    QTest::mouseClick(bar->exitButton(), Qt::LeftButton);
    ASSERT_EQ(5u, delegate.relays.size());
    EXPECT_EQ("state", delegate.relays[0].what);
    EXPECT_EQ(1, delegate.relays[0].value);
    EXPECT_EQ(0, delegate.relays[1].value);
    EXPECT_EQ("item", delegate.relays[2].what);
    EXPECT_EQ(0, delegate.relays[2].value);
    EXPECT_EQ("item", delegate.relays[3].what);
    EXPECT_EQ(1, delegate.relays[3].value);
    EXPECT_EQ("exit", delegate.relays[4].what);

    // Without a delegate the clicks go nowhere.
    bar->setControlDelegate(nullptr);
    QTest::mouseClick(bar->exitButton(), Qt::LeftButton);
    EXPECT_EQ(5u, delegate.relays.size());
}

TEST_F(ControlBar, FadesTakeAQuarterSecondAndSetAtOnceWhenNotAnimated) {
    bar->makeKeyAndOrderFront();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(bar.get()));
    QElapsedTimer clock;
    clock.start();
    bar->setHiden(true, true);
    EXPECT_TRUE(bar->isHiden());
    EXPECT_TRUE(bar->isVisible());  // still fading
    ASSERT_TRUE(QTest::qWaitFor([this] { return faded(); }, 3000));
    EXPECT_GE(clock.elapsed(), 200);
    bar->setHiden(false, false);
    EXPECT_EQ(1.0, bar->windowOpacity());
    EXPECT_TRUE(bar->isVisible());
    bar->setHiden(true, false);
    EXPECT_TRUE(faded());
}

TEST(ControlBarClock, ItsOwnTimerHidesTheBarAfterThreeAndAHalfSeconds) {
    DNQTControlBar bar;
    bar.setPointerLocator([] { return QPoint(-1000, -1000); });
    QElapsedTimer clock;
    clock.start();
    bar.makeKeyAndOrderFront();
    ASSERT_TRUE(QTest::qWaitFor([&bar] { return bar.isHiden(); }, 15000));  // generous for a loaded machine
    EXPECT_GE(clock.elapsed(), 3400);
    EXPECT_TRUE(bar.hidesCursor());
    bar.orderOut();
    EXPECT_EQ(nullptr, QGuiApplication::overrideCursor());
}

}  // namespace
