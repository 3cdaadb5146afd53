// The idle trim on a real window (offscreen): keys and clicks sent to its QWindow as a person's go
// there; the free memory is returned once per pause after them, never while they come, and not
// again while nobody works.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <functional>

#include "shell/IdleMemoryTrim.h"

namespace {

constexpr int kQuietMs = 400;

bool SpinUntil(const std::function<bool()>& done, int ms) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return done();
}

void Spin(int ms) {
    SpinUntil([] { return false; }, ms);
}

TEST(IdleMemoryTrimTest, OneTrimPerPauseAfterInputAndNoneWithout) {
    int trimmed = 0;
    IdleMemoryTrim trim(kQuietMs, [&trimmed] { ++trimmed; });
    trim.watchApplication();
    QWidget window;
    window.resize(200, 120);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QWindow* handle = window.windowHandle();
    ASSERT_NE(handle, nullptr);

    // Nobody works: nothing to return.
    Spin(2 * kQuietMs);
    EXPECT_EQ(trimmed, 0);

    // A run of keys and clicks: nothing while they come, one trim after the last.
    for (int i = 0; i < 20; ++i) {
        QTest::keyClick(handle, Qt::Key_Right);
        if (i % 5 == 0) {
            QTest::mouseClick(handle, Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
        }
    }
    EXPECT_EQ(trimmed, 0);
    ASSERT_TRUE(SpinUntil([&] { return trimmed == 1; }, 20 * kQuietMs));
    Spin(3 * kQuietMs);
    EXPECT_EQ(trimmed, 1) << "a second trim while nobody works";
    EXPECT_EQ(trim.trims(), 1);

    // The next pause after more work, one more.
    QTest::mouseClick(handle, Qt::LeftButton, Qt::NoModifier, QPoint(60, 40));
    ASSERT_TRUE(SpinUntil([&] { return trimmed == 2; }, 20 * kQuietMs));
    Spin(3 * kQuietMs);
    EXPECT_EQ(trimmed, 2);
}

}  // namespace
