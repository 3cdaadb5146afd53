// The main preview player in a real window: its view (a GLPreviewView over the player's on-screen
// device) shown in a plain preview container on Qt's xcb platform on a private X server, a timeline of a
// generated testsrc2 clip played through the player wrapper, and the window's pixels read back
// through the X server about one second in.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <array>
#include <memory>
#include <string>

#include "BridgeMediaSupport.h"
#include "util/MainThread.h"
#include "bridge/MediaPlayerWrapper.h"
#include "support/QuietPlayerDelegate.h"
#include "bridgeviews/MediaPlayerViewContianer.h"
#include "gl/GlTestSupport.h"
#include "platform/EglDisplay.h"
#include "preview/GLPreviewView.h"
// Xlib's macros clash with names of ours and Qt's: included last.
#include "support/XWindowEnvironment.h"

namespace {

// The private server's screen is 320 x 240: the window fits on it.
constexpr int kPlayerWindowW = 320;
constexpr int kPlayerWindowH = 240;

class PlayerWindowTimeDelegate : public QuietPlayerDelegate {
public:
    void onTimeChanged3(MediaPlayerWrapper*, double current, double) override { lastTime = current; }
    void onStateChanged(MediaPlayerWrapper*, int state) override { lastState = state; }
    double lastTime = -1.0;
    int lastState = -1;
};

TEST(PlayerWindow, PlaysIntoAShownPreviewView) {
    FW_GL_UNAVAILABLE_IF(!WindowEnvironment::why().empty(),
                         "no X server could be started (" + WindowEnvironment::why() + ")");
    FW_GL_UNAVAILABLE_IF(EglDisplay::instance().platform() != EglDisplay::Platform::X11,
                         "no EGL display on the private X server (" + EglDisplay::instance().error() + ")");
    FW_GL_CONTEXT_OR_SKIP();
    InstallMainThreadDispatcher();
    fwtest::TempFolder folder;
    bridgetest::ClipTimeline clip;
    ASSERT_TRUE(clip.Build(folder.Path(), 2.0));

    MediaPlayerViewContianer window;
    window.resize(kPlayerWindowW, kPlayerWindowH);
    PlayerWindowTimeDelegate delegate;
    auto player = MediaPlayerWrapper::initMainPlayer(&window, &delegate, PlayerEngineContext{}, clip.timeline.get());
    ASSERT_NE(window.holdView(), nullptr);
    EXPECT_EQ(window.delegate(), player.get()) << "the main player takes the container's relays";
    EXPECT_TRUE(window.handleMouseEvent());
    EXPECT_NEAR(window.aspectValue(), 16.0 / 9.0, 1e-6) << "the canvas's shape";
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The picture fitted into the whole container: 320 x 180 at y 30.
    EXPECT_EQ(window.holdView()->geometry(), QRect(0, 30, 320, 180));
    player->handlePlayerWindowBackingScaleFactorChange();
    player->setTimelineClip(clip.timeline.get(), nullptr);
    player->seek(0.0);
    ASSERT_TRUE(player->play());
    ASSERT_TRUE(SpinUntil([&] { return delegate.lastTime >= 1000.0; }, 20000));

    // About one second in: the test picture's hues inside the view's rectangle, the container's
    // colour around it.
    Display* x = XOpenDisplay(nullptr);
    ASSERT_NE(x, nullptr);
    XSync(x, kXlibFalse);
    WindowPixels pixels(x, static_cast<Window>(window.winId()), kPlayerWindowW, kPlayerWindowH);
    ASSERT_TRUE(pixels.valid());
    for (const auto& [px, py] : {std::pair{160, 10}, std::pair{5, 230}, std::pair{315, 215}}) {
        EXPECT_EQ(pixels.rgb(px, py), (std::array<int, 3>{0x1a, 0x1a, 0x1a})) << px << "," << py;
    }
    int coloured = 0;
    std::array<int, 6> hues{};
    for (int py = 30; py < 30 + 180; py += 4) {
        for (int px = 0; px < kPlayerWindowW; px += 4) {
            const std::array<int, 3> rgb = pixels.rgb(px, py);
            const QColor c(rgb[0], rgb[1], rgb[2]);
            if (c.saturation() > 100 && c.value() > 80) {
                ++coloured;
                ++hues[static_cast<size_t>(std::clamp(c.hue() / 60, 0, 5))];
            }
        }
    }
    XCloseDisplay(x);
    EXPECT_GT(coloured, 300) << "saturated pixels of the test picture in the window";
    EXPECT_GE(std::count_if(hues.begin(), hues.end(), [](int n) { return n > 10; }), 3) << "several hues";

    ASSERT_TRUE(SpinUntil([&] { return delegate.lastState == 2; }, 20000));
    player->stop();
    player->prepareRemove();
    EXPECT_EQ(window.holdView(), nullptr);
    player.reset();
    QCoreApplication::processEvents();
    RemoveMainThreadDispatcher();
}

}  // namespace
