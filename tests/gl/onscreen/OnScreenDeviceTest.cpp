// An on-screen device drawing into a real X window under Xvfb; the window's pixels are read back
// through the X server. An executable of its own: the EGL display is chosen once per process, at its
// first use, and here it must be chosen on the server the test starts.

#include <gtest/gtest.h>

#include "GlTestSupport.h"

#if defined(FW_TEST_HAVE_X11)

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "gl/CGLPainter.h"
#include "gl/EglGLDevice.h"
#include "gl/GLDeviceFactory.h"
#include "gl/ShaderCompiler.h"
#include "platform/EglDisplay.h"
#include "support/PrivateXServer.h"

TEST(OnScreenDevice, DrawsAKnownFrameIntoAnXWindow) {
    PrivateXServer server;
    const std::string why = server.start();
    FW_GL_UNAVAILABLE_IF(!why.empty(), "no X server could be started (" + why + "); on-screen drawing not tested");
    FW_GL_UNAVAILABLE_IF(EglDisplay::instance().platform() != EglDisplay::Platform::X11,
                         "no EGL display on the X server " + server.name() + " (" + EglDisplay::instance().error() +
                             "; or it was chosen before the server started)");
    ::Display* x = XOpenDisplay(server.name().c_str());
    ASSERT_NE(x, nullptr);
    const int w = 64;
    const int h = 36;
    Window window = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, w, h, 0, 0, 0);
    XSelectInput(x, window, StructureNotifyMask);
    XMapWindow(x, window);
    // Draw only once the server has mapped the window.
    for (XEvent ev{}; ev.type != MapNotify;) {
        XNextEvent(x, &ev);
    }

    std::unique_ptr<CGLDevice> device(
        genGLDevice(ShaderCompiler::instance().getShareContext(), false, false));
    auto* egl = dynamic_cast<EglGLDevice*>(device.get());
    ASSERT_NE(egl, nullptr);
    ASSERT_TRUE(egl->setNativeWindow(static_cast<std::uintptr_t>(window)));
    egl->setFrame(ViewFrameState{0, 0, static_cast<double>(w), static_cast<double>(h)});

    // The known frame: the left half red, the right half blue.
    std::unique_ptr<CGLPainter> painter;
    device->setUpdateCallbacks({}, [&](unsigned int framebuffer) {
        device->makeCurrent();
        if (!painter) {
            painter = std::make_unique<CGLPainter>();
        }
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glViewport(0, 0, w / 2, h);
        painter->fillColor(1, 0, 0, 1);
        glViewport(w / 2, 0, w / 2, h);
        painter->fillColor(0, 0, 1, 1);
        device->endDraw();
        device->doneCurrent();
    });
    // The driver presents through its own connection to the server, so the pixels may land a
    // moment after the swap: look again (bounded; a loaded machine can take seconds) until both
    // halves show.
    std::unique_ptr<WindowPixels> image;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (true) {
        ASSERT_TRUE(egl->displayCycle());
        XSync(x, kXlibFalse);
        image = std::make_unique<WindowPixels>(x, window, w, h);
        ASSERT_TRUE(image->valid());
        const bool left = image->rgb(3, h / 2)[0] == 255;
        const bool right = image->rgb(w - 3, h / 2)[2] == 255;
        if ((left && right) || std::chrono::steady_clock::now() > deadline) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    for (int py : {1, h / 2, h - 2}) {
        EXPECT_EQ(image->rgb(3, py)[0], 255) << py;
        EXPECT_EQ(image->rgb(3, py)[2], 0) << py;
        EXPECT_EQ(image->rgb(w - 3, py)[0], 0) << py;
        EXPECT_EQ(image->rgb(w - 3, py)[2], 255) << py;
    }
    image.reset();

    device->makeCurrent();
    painter.reset();
    device->doneCurrent();
    EglGLDevice::breakConnections(egl);
    device.reset();
    XDestroyWindow(x, window);
    XCloseDisplay(x);
}

#else

TEST(OnScreenDevice, DrawsAKnownFrameIntoAnXWindow) {
    FW_GL_UNAVAILABLE_IF(true, "built without X11 headers; on-screen drawing not tested");
}

#endif

TEST(PrivateXServerScreen, TakesTheScreenSizeAskedFor) {
    const std::pair<std::string, std::pair<int, int>> cases[] = {{"", {320, 240}}, {"1920x1080x24", {1920, 1080}}};
    for (const auto& [screen, size] : cases) {
        PrivateXServer server;
        const std::string why = screen.empty() ? server.start() : server.start(screen);
        ASSERT_TRUE(why.empty()) << why;
        ::Display* x = XOpenDisplay(server.name().c_str());
        ASSERT_NE(x, nullptr);
        EXPECT_EQ(DisplayWidth(x, DefaultScreen(x)), size.first) << screen;
        EXPECT_EQ(DisplayHeight(x, DefaultScreen(x)), size.second) << screen;
        EXPECT_EQ(DefaultDepth(x, DefaultScreen(x)), 24) << screen;
        XCloseDisplay(x);
    }
}
