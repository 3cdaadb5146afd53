// The main preview player in a real window: its view (a GLPreviewView over the player's on-screen
// device) shown in a container on Qt's xcb platform on a private X server, a timeline of a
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
#include "bridge/MainThread.h"
#include "bridge/MediaPlayerWrapper.h"
#include "gl/GlTestSupport.h"
#include "platform/EglDisplay.h"
#include "preview/GLPreviewView.h"
// Xlib's macros clash with names of ours and Qt's: included last.
#include "support/PrivateXServer.h"

namespace {

constexpr int kW = 320;
constexpr int kH = 180;

class WindowEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        server_ = std::make_unique<PrivateXServer>();
        why_ = server_->start();
        if (!why_.empty()) {
            return;
        }
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        static int argc = 1;
        static char name[] = "test_ui_bridge_onscreen";
        static char* argv[] = {name, nullptr};
        app_ = std::make_unique<QApplication>(argc, argv);
    }
    void TearDown() override {
        app_.reset();
        server_.reset();
    }
    static const std::string& why() { return why_; }

private:
    std::unique_ptr<PrivateXServer> server_;
    std::unique_ptr<QApplication> app_;
    static inline std::string why_ = "the window environment did not run";
};

[[maybe_unused]] ::testing::Environment* const kWindowEnvironment =
    ::testing::AddGlobalTestEnvironment(new WindowEnvironment);

// The least container: one preview view over the main device, filling the window.
class WindowHost : public MediaPlayerViewHost {
public:
    explicit WindowHost(QWidget* window) : window_(window) {}
    void setDelegate(MediaPlayerViewContianerProtocol* delegate) override { delegate_ = delegate; }
    void setHandleMouseEvent(bool on) override { mouse_ = on; }
    void holdDevices(EglGLDevice* main, EglGLDevice*) override {
        view_ = new GLPreviewView(main, window_);  // owned by the window
        view_->setGeometry(0, 0, kW, kH);
        view_->setTrackMouseEvent(mouse_);
    }
    void releaseDevices() override {
        delete view_;
        view_ = nullptr;
    }
    void setAspectValue(double aspect) override { aspect_ = aspect; }
    bool isSplitContainer() const override { return false; }
    void setSecondAspectValue(double) override {}
    void updateHoldView() override { ++updates_; }
    double devicePixelRatio() const override { return window_->devicePixelRatioF(); }

    GLPreviewView* view() const { return view_; }
    MediaPlayerViewContianerProtocol* delegate() const { return delegate_; }
    double aspect() const { return aspect_; }
    int updates() const { return updates_; }

private:
    QWidget* window_;
    GLPreviewView* view_ = nullptr;
    MediaPlayerViewContianerProtocol* delegate_ = nullptr;
    bool mouse_ = false;
    double aspect_ = 0.0;
    int updates_ = 0;
};

class TimeDelegate : public MediaPlayerDelegate {
public:
    void onTimeChanged3(MediaPlayerWrapper*, double current, double) override { lastTime = current; }
    void onStateChanged(MediaPlayerWrapper*, int state) override { lastState = state; }
    void onAspectChanged(MediaPlayerWrapper*, double, bool) override {}
    void onFileChoosed(MediaPlayerWrapper*, BlockResource*, bool) override {}
    void onExportAvalibleChanged(MediaPlayerWrapper*) override {}
    void onLongRunningMsg(MediaPlayerWrapper*, double, bool) override {}
    void onHistogramPaint(MediaPlayerWrapper*, const QPainterPath&, const QPainterPath&,
                          const QPainterPath&) override {}
    void onFullScreenExited(MediaPlayerWrapper*) override {}
    void showGeomotryEditor() override {}
    void hiddenGeomotryEditor() override {}
    void showRefLines() override {}
    double lastTime = -1.0;
    int lastState = -1;
};

TEST(PlayerWindow, PlaysIntoAShownPreviewView) {
    FW_GL_UNAVAILABLE_IF(!WindowEnvironment::why().empty(),
                         "no X server could be started (" + WindowEnvironment::why() + ")");
    FW_GL_UNAVAILABLE_IF(EglDisplay::instance().platform() != EglDisplay::Platform::X11,
                         "no EGL display on the private X server (" + EglDisplay::instance().error() + ")");
    FW_GL_CONTEXT_OR_SKIP();
    bridge::InstallMainThreadDispatcher();
    fwtest::TempFolder folder;
    bridgetest::ClipTimeline clip;
    ASSERT_TRUE(clip.Build(folder.Path(), 2.0));

    QWidget window;
    window.resize(kW, kH);
    WindowHost host(&window);
    TimeDelegate delegate;
    auto player = MediaPlayerWrapper::initMainPlayer(&host, &delegate, PlayerEngineContext{}, clip.timeline.get());
    ASSERT_NE(host.view(), nullptr);
    EXPECT_EQ(host.delegate(), player.get()) << "the main player takes the container's relays";
    EXPECT_GT(host.aspect(), 0.0);
    EXPECT_GE(host.updates(), 1);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    player->handlePlayerWindowBackingScaleFactorChange();
    player->setTimelineClip(clip.timeline.get(), nullptr);
    player->seek(0.0);
    ASSERT_TRUE(player->play());
    ASSERT_TRUE(bridgetest::ProcessEventsUntil([&] { return delegate.lastTime >= 1000.0; }, 20000));

    // About one second in: the test picture's hues inside the view's rectangle.
    Display* x = XOpenDisplay(nullptr);
    ASSERT_NE(x, nullptr);
    XSync(x, False);
    WindowPixels pixels(x, static_cast<Window>(host.view()->winId()), kW, kH);
    ASSERT_TRUE(pixels.valid());
    int coloured = 0;
    std::array<int, 6> hues{};
    for (int py = 0; py < kH; py += 4) {
        for (int px = 0; px < kW; px += 4) {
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

    ASSERT_TRUE(bridgetest::ProcessEventsUntil([&] { return delegate.lastState == 2; }, 20000));
    player->stop();
    player->prepareRemove();
    EXPECT_EQ(host.view(), nullptr);
    player.reset();
    QCoreApplication::processEvents();
    bridge::RemoveMainThreadDispatcher();
}

}  // namespace
