// An on-screen device drawing into a real X window under Xvfb; the window's pixels are read back
// through the X server. Runs in a process of its own (ctest runs each test alone): the EGL display is
// chosen once per process.

#include <gtest/gtest.h>

#include "GlTestSupport.h"

#if defined(FW_TEST_HAVE_X11)

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "gl/CGLPainter.h"
#include "gl/EglGLDevice.h"
#include "gl/GLDeviceFactory.h"
#include "gl/ShaderCompiler.h"
#include "platform/EglDisplay.h"

extern char** environ;

namespace {

// A private X server for the test, stopped when the object goes.
class Xvfb {
public:
    bool start() {
        std::string program = "/usr/bin/Xvfb";
        if (access(program.c_str(), X_OK) != 0) {
            return false;
        }
        // The server picks a free display itself and writes its number to the pipe, so two test
        // runs (or the suite's own server) never meet on one display.
        int fds[2];
        if (pipe(fds) != 0) {
            return false;
        }
        std::string fd = std::to_string(fds[1]);
        char* argv[] = {program.data(),
                        const_cast<char*>("-displayfd"),
                        fd.data(),
                        const_cast<char*>("-screen"),
                        const_cast<char*>("0"),
                        const_cast<char*>("320x240x24"),
                        const_cast<char*>("-nolisten"),
                        const_cast<char*>("tcp"),
                        nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        const int spawned = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        if (spawned != 0) {
            pid_ = 0;
            close(fds[0]);
            return false;
        }
        std::string number;
        char c = 0;
        while (read(fds[0], &c, 1) == 1 && c != '\n') {
            number += c;
        }
        close(fds[0]);
        if (number.empty()) {
            return false;
        }
        display_ = ":" + number;
        ::Display* d = XOpenDisplay(display_.c_str());
        if (d == nullptr) {
            return false;
        }
        XCloseDisplay(d);
        setenv("DISPLAY", display_.c_str(), 1);
        return true;
    }
    ~Xvfb() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    const std::string& name() const { return display_; }

private:
    pid_t pid_ = 0;
    std::string display_;
};

}  // namespace

TEST(OnScreenDevice, DrawsAKnownFrameIntoAnXWindow) {
    Xvfb server;
    FW_GL_UNAVAILABLE_IF(!server.start(),
                         "no X server could be started (Xvfb missing or failing); on-screen drawing not tested");
    FW_GL_UNAVAILABLE_IF(EglDisplay::instance().platform() != EglDisplay::Platform::X11,
                         "no EGL display on the X server (or it was chosen before the server started: run "
                         "this test alone, as ctest does)");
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
    // moment after the swap: look again (bounded) until the left half shows.
    XImage* image = nullptr;
    for (int attempt = 0; attempt < 50; ++attempt) {
        ASSERT_TRUE(egl->displayCycle());
        XSync(x, False);
        if (image) {
            XDestroyImage(image);
        }
        image = XGetImage(x, window, 0, 0, w, h, AllPlanes, ZPixmap);
        ASSERT_NE(image, nullptr);
        if ((XGetPixel(image, 3, h / 2) & image->red_mask) == image->red_mask) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    auto channel = [&](int px, int py, unsigned long mask) {
        unsigned long pixel = XGetPixel(image, px, py);
        unsigned long value = pixel & mask;
        while (mask != 0 && (mask & 1) == 0) {
            mask >>= 1;
            value >>= 1;
        }
        return static_cast<int>(value);
    };
    for (int py : {1, h / 2, h - 2}) {
        EXPECT_EQ(channel(3, py, image->red_mask), 255) << py;
        EXPECT_EQ(channel(3, py, image->blue_mask), 0) << py;
        EXPECT_EQ(channel(w - 3, py, image->red_mask), 0) << py;
        EXPECT_EQ(channel(w - 3, py, image->blue_mask), 255) << py;
    }
    XDestroyImage(image);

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
