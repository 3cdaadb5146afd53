// The crop player's view in a real window: Qt's xcb platform on a private X server, a plain preview
// container holding the view of the crop player (a player of one clip, made with its clip bound and
// its second, attached device), a red lavfi clip played through it, and the window's pixels read
// back through the X server inside the view's rectangle.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <array>
#include <memory>
#include <string>

#include "BridgeMediaSupport.h"
#include "bridge/MediaPlayerWrapper.h"
#include "bridgeviews/MediaPlayerViewContianer.h"
#include "gl/GlTestSupport.h"
#include "platform/EglDisplay.h"
#include "preview/GLPreviewView.h"
#include "support/QuietPlayerDelegate.h"
#include "util/MainThread.h"
// Xlib's macros clash with names of ours and Qt's: included last.
#include "support/XWindowEnvironment.h"

namespace {

constexpr int kW = 320;
constexpr int kH = 240;

class TimeDelegate : public QuietPlayerDelegate {
public:
    void onTimeChanged3(MediaPlayerWrapper*, double current, double) override { lastTime = current; }
    double lastTime = -1.0;
};

// A clip of the timeline as the editors bind it.
class ClipObject : public PlayerMediaObject {
public:
    explicit ClipObject(GraphicItem* block) : block_(block) {}
    GraphicItem* c_pointer() const override { return block_; }

private:
    GraphicItem* block_;
};

// The share of samples inside `area` (inset by 3) that are the clip's red.
double RedShare(const WindowPixels& pixels, const QRect& area) {
    int red = 0;
    int all = 0;
    const QRect inner = area.adjusted(3, 3, -3, -3);
    for (int y = inner.top(); y <= inner.bottom(); y += 3) {
        for (int x = inner.left(); x <= inner.right(); x += 3) {
            const std::array<int, 3> rgb = pixels.rgb(x, y);
            ++all;
            if (rgb[0] > 200 && rgb[1] < 50 && rgb[2] < 50) {
                ++red;
            }
        }
    }
    return all > 0 ? static_cast<double>(red) / all : 0.0;
}

// The crop player starts its engine with the clip bound before its view has a window; the view is
// shown while the engine already renders on its own thread.
TEST(CropPlayerWindow, TheCropPlayersViewShowsTheClipInAShownWindow) {
    FW_GL_UNAVAILABLE_IF(!WindowEnvironment::why().empty(),
                         "no X server could be started (" + WindowEnvironment::why() + ")");
    FW_GL_UNAVAILABLE_IF(EglDisplay::instance().platform() != EglDisplay::Platform::X11,
                         "no EGL display on the private X server (" + EglDisplay::instance().error() + ")");
    FW_GL_CONTEXT_OR_SKIP();
    InstallMainThreadDispatcher();
    fwtest::TempFolder folder;
    bridgetest::ClipTimeline clip;
    ASSERT_TRUE(clip.Build(folder.Path(), 2.0, "red"));

    MediaPlayerViewContianer window;
    window.resize(kW, kH);
    TimeDelegate delegate;
    auto player = MediaPlayerWrapper::initCropPlayer(&window, &delegate, PlayerEngineContext{}, clip.timeline.get(),
                                                     std::make_shared<ClipObject>(clip.block), false);
    ASSERT_NE(player, nullptr);
    ASSERT_NE(window.holdView(), nullptr);
    player->seek(0.0);
    player->stateRecovery();
    ASSERT_TRUE(player->play());
    // The engine is under way before the view's window exists.
    ASSERT_TRUE(SpinUntil([&] { return delegate.lastTime >= 0.0; }, 20000));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    player->handlePlayerWindowBackingScaleFactorChange();
    ASSERT_TRUE(SpinUntil([&] { return delegate.lastTime >= 600.0; }, 20000));

    Display* x = XOpenDisplay(nullptr);
    ASSERT_NE(x, nullptr);
    const QRect view = window.holdView()->geometry();
    ASSERT_GT(view.width(), 100);
    ASSERT_GT(view.height(), 50);
    double share = 0.0;
    const bool red = SpinUntil(
        [&] {
            QCoreApplication::processEvents();
            XSync(x, kXlibFalse);
            WindowPixels pixels(x, static_cast<Window>(window.winId()), kW, kH);
            share = pixels.valid() ? RedShare(pixels, view) : 0.0;
            return share > 0.95;
        },
        10000);
    XSync(x, kXlibFalse);
    WindowPixels around(x, static_cast<Window>(window.winId()), kW, kH);
    XCloseDisplay(x);
    EXPECT_TRUE(red) << "the clip's red across the view's rectangle: " << share;
    // Outside the fitted picture: the container's own colour.
    if (view.top() > 4) {
        EXPECT_EQ(around.rgb(kW / 2, view.top() / 2), (std::array<int, 3>{0x1a, 0x1a, 0x1a}));
    }

    player->stop();
    player->prepareRemove();
    player.reset();
    QCoreApplication::processEvents();
    RemoveMainThreadDispatcher();
}

}  // namespace
