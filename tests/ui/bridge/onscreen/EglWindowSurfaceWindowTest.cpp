// Window surfaces on the X11 EGL display of the private X server: a mapped window of that server
// gets one; an id that the server does not know (a destroyed window, a window of another X server)
// is refused with a reason instead of reaching the driver, which crashes on such ids.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "gl/GlTestSupport.h"
#include "platform/EglDisplay.h"
#include "platform/EglWindowSurface.h"
// Xlib's macros clash with names of ours and Qt's: included last.
#include "support/XWindowEnvironment.h"

namespace {

Window MakeWindow(::Display* x) {
    const Window window = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 64, 48, 0, 0, 0);
    XMapWindow(x, window);
    XSync(x, kXlibFalse);
    return window;
}

bool Known(::Display* x, Window window) {
    XSync(x, kXlibFalse);
    const auto previous = XSetErrorHandler([](::Display*, XErrorEvent*) { return 0; });
    XWindowAttributes attributes;
    const bool known = XGetWindowAttributes(x, window, &attributes) != 0;
    XSync(x, kXlibFalse);
    XSetErrorHandler(previous);
    return known;
}

TEST(EglWindowSurfaceWindow, OnlyWindowsOfTheDisplaysOwnServerGetASurface) {
    FW_GL_UNAVAILABLE_IF(!WindowEnvironment::why().empty(),
                         "no X server could be started (" + WindowEnvironment::why() + ")");
    FW_GL_UNAVAILABLE_IF(EglDisplay::instance().platform() != EglDisplay::Platform::X11,
                         "no EGL display on the private X server (" + EglDisplay::instance().error() + ")");
    EglDisplay& display = EglDisplay::instance();
    ::Display* x = XOpenDisplay(display.x11Name().c_str());
    ASSERT_NE(x, nullptr);

    // A mapped window of the server: a surface.
    const Window mine = MakeWindow(x);
    std::string error;
    std::unique_ptr<EglWindowSurface> surface = EglWindowSurface::create(mine, &error);
    ASSERT_NE(surface, nullptr) << error;
    EXPECT_EQ(surface->nativeWindow(), mine);
    surface.reset();

    // Destroyed: the id is unknown now.
    XDestroyWindow(x, mine);
    XSync(x, kXlibFalse);
    error.clear();
    EXPECT_EQ(EglWindowSurface::create(mine, &error), nullptr);
    EXPECT_NE(error.find("not a window"), std::string::npos) << error;

    // A window of another X server, with an id that this server does not know.
    const std::string own = std::getenv("DISPLAY") != nullptr ? std::getenv("DISPLAY") : "";
    PrivateXServer other;
    const std::string why = other.start();
    const std::string otherName = std::getenv("DISPLAY") != nullptr ? std::getenv("DISPLAY") : "";
    setenv("DISPLAY", own.c_str(), 1);
    ASSERT_TRUE(why.empty()) << why;
    ASSERT_NE(otherName, own);
    ::Display* elsewhere = XOpenDisplay(otherName.c_str());
    ASSERT_NE(elsewhere, nullptr);
    Window foreign = 0;
    for (int i = 0; i < 8 && foreign == 0; ++i) {
        const Window candidate = MakeWindow(elsewhere);
        if (!Known(x, candidate)) {
            foreign = candidate;
        }
    }
    ASSERT_NE(foreign, 0u) << "a window id of the other server that this one does not know";
    error.clear();
    EXPECT_EQ(EglWindowSurface::create(foreign, &error), nullptr);
    EXPECT_NE(error.find(display.x11Name()), std::string::npos) << error;
    EXPECT_EQ(EglWindowSurface::create(0, &error), nullptr);
    XCloseDisplay(elsewhere);
    XCloseDisplay(x);
}

}  // namespace
