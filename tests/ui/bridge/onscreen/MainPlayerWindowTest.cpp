// The main preview container in a real window: Qt's xcb platform on a private X server, the real
// main player's GL view held in the container inside a window's layout, a solid-colour clip shown,
// and the window's pixels read back through the X server: the picture's colour inside the fitted
// rectangle, the dark frame and the rulers' ticks around it. A double click on the picture goes to
// full screen with the control bar; Escape comes back.

#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <array>
#include <cstdlib>
#include <memory>
#include <string>

#include "BridgeMediaSupport.h"
#include "support/QuietPlayerDelegate.h"
#include "bridge/MediaPlayerWrapper.h"
#include "bridgeviews/DNQTControlBar.h"
#include "bridgeviews/MainPlayerViewContianer.h"
#include "controls/DNControlButtons.h"
#include "gl/GlTestSupport.h"
#include "platform/EglDisplay.h"
#include "preview/GLPreviewView.h"
#include "util/MainThread.h"
// Xlib's macros clash with names of ours and Qt's: included last.
#include "support/XWindowEnvironment.h"

namespace {

constexpr int kMainPlayerWindowW = 800;
constexpr int kMainPlayerWindowH = 500;
// The clip's colour and how far the picture may stray from it (YUV 4:2:0 and back).
constexpr std::array<int, 3> kClip{0xC0, 0x30, 0x20};
constexpr int kMainPlayerWindowSlack = 16;
// The fit of 16:9 into 800 x 500 less margins of 22.
const QRect kPicture(22, 37, 756, 425);

class EditorDelegate : public QuietPlayerDelegate {
public:
    explicit EditorDelegate(MainPlayerViewContianer* container) : container_(container) {}
    void onTimeChanged3(MediaPlayerWrapper*, double current, double) override { lastTime = current; }
    void onFullScreenExited(MediaPlayerWrapper*) override { ++exits; }
    // As the editor window does: a double click on the preview goes to full screen.
    void showGeomotryEditor() override {
        if (!container_->isFullScreen()) {
            container_->enterFullScreen();
        }
    }
    double lastTime = -1.0;
    int exits = 0;

private:
    MainPlayerViewContianer* container_;
};

bool MainPlayerWindowNear(const std::array<int, 3>& a, const std::array<int, 3>& b, int slack) {
    return std::abs(a[0] - b[0]) <= slack && std::abs(a[1] - b[1]) <= slack && std::abs(a[2] - b[2]) <= slack;
}

std::array<int, 3> Grey(int v) { return {v, v, v}; }

// The grab of a whole top-level widget.
std::unique_ptr<WindowPixels> MainPlayerWindowGrab(Display* x, QWidget* window) {
    XSync(x, kXlibFalse);
    return std::make_unique<WindowPixels>(x, static_cast<Window>(window->winId()), window->width(), window->height());
}

// How many lines across a ruler's rectangle are a tick of `colour` from edge to edge.
int FullTicks(const WindowPixels& pixels, const QRect& ruler, bool horizontal, const std::array<int, 3>& colour) {
    int count = 0;
    const int lines = horizontal ? ruler.width() : ruler.height();
    const int across = horizontal ? ruler.height() : ruler.width();
    for (int i = 0; i < lines; ++i) {
        bool full = true;
        for (int j = 0; j < across && full; ++j) {
            const int px = horizontal ? ruler.x() + i : ruler.x() + j;
            const int py = horizontal ? ruler.y() + j : ruler.y() + i;
            full = pixels.rgb(px, py) == colour;
        }
        count += full ? 1 : 0;
    }
    return count;
}

TEST(MainPlayerWindow, ShowsThePictureFramedByRulersAndGoesFullScreen) {
    FW_GL_UNAVAILABLE_IF(!WindowEnvironment::why().empty(),
                         "no X server could be started (" + WindowEnvironment::why() + ")");
    FW_GL_UNAVAILABLE_IF(EglDisplay::instance().platform() != EglDisplay::Platform::X11,
                         "no EGL display on the private X server (" + EglDisplay::instance().error() + ")");
    FW_GL_CONTEXT_OR_SKIP();
    InstallMainThreadDispatcher();
    fwtest::TempFolder folder;
    bridgetest::ClipTimeline clip;
    ASSERT_TRUE(clip.Build(folder.Path(), 2.0, "0xC03020"));

    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* container = new MainPlayerViewContianer(&window);
    layout->addWidget(container);
    window.resize(kMainPlayerWindowW, kMainPlayerWindowH);
    EditorDelegate delegate(container);
    auto player = MediaPlayerWrapper::initMainPlayer(container, &delegate, PlayerEngineContext{}, clip.timeline.get());
    ASSERT_NE(container->holdView(), nullptr);
    container->setResolution(1920, 1080);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_EQ(container->geometry(), QRect(0, 0, kMainPlayerWindowW, kMainPlayerWindowH));
    EXPECT_EQ(container->holdView()->geometry(), kPicture);
    player->handlePlayerWindowBackingScaleFactorChange();
    player->setTimelineClip(clip.timeline.get(), nullptr);
    player->seek(0.0);
    ASSERT_TRUE(player->play());
    ASSERT_TRUE(SpinUntil([&] { return delegate.lastTime >= 400.0; }, 20000));
    player->pause();

    Display* x = XOpenDisplay(nullptr);
    ASSERT_NE(x, nullptr);
    std::unique_ptr<WindowPixels> pixels;
    const auto centreShowsClip = [&] {
        pixels = MainPlayerWindowGrab(x, &window);
        return pixels->valid() && MainPlayerWindowNear(pixels->rgb(kPicture.center().x(), kPicture.center().y()), kClip, kMainPlayerWindowSlack);
    };
    ASSERT_TRUE(SpinUntil(centreShowsClip, 10000))
        << "centre " << pixels->rgb(400, 250)[0] << "," << pixels->rgb(400, 250)[1] << "," << pixels->rgb(400, 250)[2];

    // The clip's colour over the whole fitted rectangle.
    int off = 0;
    for (int py = kPicture.top() + 2; py < kPicture.bottom() - 1; py += 9) {
        for (int px = kPicture.left() + 2; px < kPicture.right() - 1; px += 9) {
            off += MainPlayerWindowNear(pixels->rgb(px, py), kClip, kMainPlayerWindowSlack) ? 0 : 1;
        }
    }
    EXPECT_EQ(off, 0) << "pixels of the picture off the clip's colour";

    // Around it: the frame's grey outside the rulers, only greys from the frame to the ticks on them.
    const QRect top(22, 15, 756, 22);
    const QRect bottom(22, 462, 756, 22);
    const QRect left(0, 37, 22, 425);
    const QRect right(778, 37, 22, 425);
    int strayFrame = 0;
    int strayRuler = 0;
    for (int py = 0; py < kMainPlayerWindowH; ++py) {
        for (int px = 0; px < kMainPlayerWindowW; ++px) {
            const QPoint p(px, py);
            if (kPicture.contains(p)) {
                continue;
            }
            const std::array<int, 3> rgb = pixels->rgb(px, py);
            if (top.contains(p) || bottom.contains(p) || left.contains(p) || right.contains(p)) {
                const bool grey = rgb[0] == rgb[1] && rgb[1] == rgb[2] && rgb[0] >= 0x1B && rgb[0] <= 0x49;
                strayRuler += grey ? 0 : 1;
            } else {
                strayFrame += rgb == Grey(0x1B) ? 0 : 1;
            }
        }
    }
    EXPECT_EQ(strayFrame, 0) << "pixels around the picture and the rulers that are not 0x1B1B1B";
    EXPECT_EQ(strayRuler, 0) << "ruler pixels that are not between the frame and the ticks";
    // Long ticks across the whole ruler: a 1920-pixel picture in units of 200 gives 9.6 units along
    // the width and 5.4 along the height.
    EXPECT_EQ(FullTicks(*pixels, top, true, Grey(0x49)), 10);
    EXPECT_EQ(FullTicks(*pixels, bottom, true, Grey(0x36)), 10);
    EXPECT_EQ(FullTicks(*pixels, left, false, Grey(0x49)), 6);
    EXPECT_EQ(FullTicks(*pixels, right, false, Grey(0x36)), 6);
    EXPECT_EQ(FullTicks(*pixels, top, true, Grey(0x36)), 0) << "the top ruler's ticks are the light ones";

    // A double click on the picture: full screen over the whole private screen, then the bar.
    container->setFullScreenMax(2000, 0, 400, 25);
    QTest::mouseDClick(container->holdView(), Qt::LeftButton, {}, QPoint(100, 100));
    ASSERT_TRUE(container->isFullScreen());
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    ASSERT_TRUE(SpinUntil(
        [&] { return container->controlBar() != nullptr && container->geometry() == screen; }, 5000));
    DNQTControlBar* bar = container->controlBar();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(bar));
    EXPECT_EQ(container->holdView()->geometry(), QRect(QPoint(0, 0), screen.size())) << "the picture fills the screen";
    const auto fullShowsClip = [&] {
        pixels = MainPlayerWindowGrab(x, container);
        return pixels->valid() && MainPlayerWindowNear(pixels->rgb(10, 10), kClip, kMainPlayerWindowSlack) &&
               MainPlayerWindowNear(pixels->rgb(screen.width() - 10, screen.height() / 2), kClip, kMainPlayerWindowSlack);
    };
    EXPECT_TRUE(SpinUntil(fullShowsClip, 10000)) << "the picture to the screen's edges";

    // The bar's window: its dark body and its five controls, each with light marks in its place.
    const std::unique_ptr<WindowPixels> barPixels = MainPlayerWindowGrab(x, bar);
    ASSERT_TRUE(barPixels->valid());
    for (const QPoint p : {QPoint(40, 20), QPoint(130, 20), QPoint(330, 20)}) {
        const std::array<int, 3> body = barPixels->rgb(p.x(), p.y());
        EXPECT_LT(body[0], 0x40) << p.x() << "," << p.y();
        EXPECT_EQ(body[0], body[2]) << "a neutral dark grey at " << p.x() << "," << p.y();
    }
    const auto hasLightMark = [&](const QRect& r) {
        for (int py = r.top(); py <= r.bottom(); ++py) {
            for (int px = r.left(); px <= r.right(); ++px) {
                if (barPixels->rgb(px, py)[0] > 0x90) {
                    return true;
                }
            }
        }
        return false;
    };
    for (QWidget* control : {static_cast<QWidget*>(bar->playPause()), static_cast<QWidget*>(bar->forward()),
                             static_cast<QWidget*>(bar->backward()), static_cast<QWidget*>(bar->exitButton()),
                             static_cast<QWidget*>(bar->progressBar())}) {
        EXPECT_TRUE(hasLightMark(control->geometry())) << control->geometry().x() << "," << control->geometry().y();
    }

    // Escape: back into the window's layout with the rulers and the picture as before.
    QTest::keyClick(container, Qt::Key_Escape);
    EXPECT_FALSE(container->isFullScreen());
    EXPECT_EQ(container->controlBar(), nullptr);
    ASSERT_TRUE(SpinUntil(
        [&] { return container->geometry() == QRect(0, 0, kMainPlayerWindowW, kMainPlayerWindowH) && delegate.exits == 1; }, 5000));
    EXPECT_EQ(layout->indexOf(container), 0);
    EXPECT_EQ(container->holdView()->geometry(), kPicture);
    EXPECT_TRUE(SpinUntil(centreShowsClip, 10000)) << "the picture back in the window";
    EXPECT_EQ(pixels->rgb(5, 5), Grey(0x1B));
    EXPECT_EQ(FullTicks(*pixels, top, true, Grey(0x49)), 10);
    XCloseDisplay(x);

    player->stop();
    player->prepareRemove();
    player.reset();
    QCoreApplication::processEvents();
    RemoveMainThreadDispatcher();
}

}  // namespace
