// An on-screen device drawing into a real X window under Xvfb; the window's pixels are read back
// through the X server. Runs in a process of its own (ctest runs each test alone): the EGL display is
// chosen once per process.

#include <gtest/gtest.h>

#include "GlTestSupport.h"

#if defined(FW_TEST_HAVE_X11)

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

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
    // Starts the server; on failure answers why (with what the server printed), else an empty text.
    std::string start() {
        const std::string program = "/usr/bin/Xvfb";
        if (access(program.c_str(), X_OK) != 0) {
            return program + " is missing";
        }
        log_ = "/tmp/fw-onscreen-xvfb-" + std::to_string(getpid()) + ".log";
        // First let the server pick a free display itself and write its number to a pipe, so two
        // test runs (or the suite's own server) never meet on one display. Should that fail, try
        // numbers of our own.
        std::string why = spawn(program, "");
        bool started = why.empty();
        for (int attempt = 0; !started && attempt < 8; ++attempt) {
            const std::string failed = spawn(program, std::to_string(200 + (getpid() + attempt * 7) % 300));
            started = failed.empty();
            why += "; " + failed;
        }
        if (!started) {
            std::string printed;
            if (FILE* f = std::fopen(log_.c_str(), "r")) {
                char buffer[4096];
                printed.assign(buffer, std::fread(buffer, 1, sizeof buffer, f));
                std::fclose(f);
            }
            return why + (printed.empty() ? "" : "; the server printed: " + printed);
        }
        setenv("DISPLAY", display_.c_str(), 1);
        return {};
    }
    ~Xvfb() {
        stop();
        if (!log_.empty()) {
            unlink(log_.c_str());
        }
    }
    const std::string& name() const { return display_; }

private:
    // One start on `number`, or on a display the server picks when `number` is empty.
    std::string spawn(const std::string& program, const std::string& number) {
        stop();
        int fds[2] = {-1, -1};
        if (number.empty() && pipe(fds) != 0) {
            return "no pipe";
        }
        std::string fd = std::to_string(fds[1]);
        std::string display = ":" + number;
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        if (number.empty()) {
            argv.push_back(const_cast<char*>("-displayfd"));
            argv.push_back(fd.data());
        } else {
            argv.push_back(display.data());
        }
        for (const char* arg : {"-screen", "0", "320x240x24", "-nolisten", "tcp"}) {
            argv.push_back(const_cast<char*>(arg));
        }
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (number.empty()) {
            posix_spawn_file_actions_addclose(&actions, fds[0]);
        }
        posix_spawn_file_actions_addopen(&actions, 2, log_.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        const int spawned = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (number.empty()) {
            close(fds[1]);
        }
        if (spawned != 0) {
            pid_ = 0;
            if (number.empty()) {
                close(fds[0]);
            }
            return "could not run the server: " + std::string(std::strerror(spawned));
        }
        if (number.empty()) {
            std::string picked;
            char c = 0;
            while (read(fds[0], &c, 1) == 1 && c != '\n') {
                picked += c;
            }
            close(fds[0]);
            if (picked.empty()) {
                return "the server named no display";
            }
            display = ":" + picked;
        }
        // Wait (bounded) until the server answers.
        for (int i = 0; i < 100; ++i) {
            if (::Display* d = XOpenDisplay(display.c_str())) {
                XCloseDisplay(d);
                display_ = display;
                return {};
            }
            if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
                pid_ = 0;
                return "the server on " + display + " exited";
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return "no answer from " + display;
    }
    void stop() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
            pid_ = 0;
        }
    }

    pid_t pid_ = 0;
    std::string display_;
    std::string log_;
};

}  // namespace

TEST(OnScreenDevice, DrawsAKnownFrameIntoAnXWindow) {
    Xvfb server;
    const std::string why = server.start();
    FW_GL_UNAVAILABLE_IF(!why.empty(), "no X server could be started (" + why + "); on-screen drawing not tested");
    FW_GL_UNAVAILABLE_IF(EglDisplay::instance().platform() != EglDisplay::Platform::X11,
                         "no EGL display on the X server " + server.name() + " (" + EglDisplay::instance().error() +
                             "; or it was chosen before the server started: run this test alone, as ctest does)");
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
    XImage* image = nullptr;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (true) {
        ASSERT_TRUE(egl->displayCycle());
        XSync(x, False);
        if (image) {
            XDestroyImage(image);
        }
        image = XGetImage(x, window, 0, 0, w, h, AllPlanes, ZPixmap);
        ASSERT_NE(image, nullptr);
        const bool left = (XGetPixel(image, 3, h / 2) & image->red_mask) == image->red_mask;
        const bool right = (XGetPixel(image, w - 3, h / 2) & image->blue_mask) == image->blue_mask;
        if ((left && right) || std::chrono::steady_clock::now() > deadline) {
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
