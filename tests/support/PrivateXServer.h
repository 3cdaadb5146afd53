#pragma once
// A private Xvfb for tests that draw into real X windows. Needs Xlib (link X11::X11).

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

// A private X server, stopped when the object goes. start() lets the server pick a free display
// itself (-displayfd), so two runs (or the suite's own server) never meet on one display; should that
// fail it tries display numbers of its own. On success DISPLAY names the new server.
class PrivateXServer {
public:
    // Starts the server with one screen of `screen` ("WxHxDepth"; UI window tests use
    // "1920x1080x24"); on failure answers why (with what the server printed), else an empty text.
    std::string start(const std::string& screen = "320x240x24") {
        screen_ = screen;
        const std::string program = "/usr/bin/Xvfb";
        if (access(program.c_str(), X_OK) != 0) {
            return program + " is missing";
        }
        log_ = "/tmp/fw-private-xvfb-" + std::to_string(getpid()) + ".log";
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
        if (!displaySet_) {
            const char* before = std::getenv("DISPLAY");
            displaySet_ = true;
            hadDisplay_ = before != nullptr;
            displayBefore_ = before != nullptr ? before : "";
        }
        setenv("DISPLAY", display_.c_str(), 1);
        return {};
    }
    ~PrivateXServer() {
        stop();
        // DISPLAY named this server: the tests after this one in the process find what was there
        // before, not a server that is gone.
        if (displaySet_) {
            if (hadDisplay_) {
                setenv("DISPLAY", displayBefore_.c_str(), 1);
            } else {
                unsetenv("DISPLAY");
            }
        }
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
        for (const char* arg : {"-screen", "0"}) {
            argv.push_back(const_cast<char*>(arg));
        }
        argv.push_back(screen_.data());
        // Without -noreset the server resets when its last client leaves, as the readiness probe
        // below does, and a connection made during that reset is refused.
        for (const char* arg : {"-noreset", "-nolisten", "tcp"}) {
            argv.push_back(const_cast<char*>(arg));
        }
        argv.push_back(nullptr);
        // The server never holds the test's own output: a test that dies must not keep its runner
        // waiting for the end of that output. And it ends with the test: a test process that aborts
        // (a sanitizer's report) or is killed (a runner's timeout) runs no destructor, and its
        // server would live on, one more for every such run.
        const int readEnd = fds[0];
        const int writeEnd = fds[1];
        const pid_t parent = getpid();
        pid_ = fork();
        if (pid_ == 0) {
            // Only calls that are safe between fork and exec in a threaded process. The signal mask
            // and ignored signals outlive exec: the test's own (Qt's, the sanitizers') must not keep
            // the end signal from the server.
            sigset_t none;
            sigemptyset(&none);
            sigprocmask(SIG_SETMASK, &none, nullptr);
            signal(SIGTERM, SIG_DFL);
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (getppid() != parent) {
                _exit(127);
            }
            if (readEnd >= 0) {
                close(readEnd);
            }
            const int in = open("/dev/null", O_RDONLY);
            const int out = open("/dev/null", O_WRONLY);
            const int err = open(log_.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
            if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) {
                _exit(127);
            }
            execve(program.c_str(), argv.data(), environ);
            _exit(127);
        }
        const int spawned = pid_ < 0 ? errno : 0;
        if (number.empty()) {
            close(writeEnd);
        }
        if (spawned != 0) {
            pid_ = 0;
            if (number.empty()) {
                close(readEnd);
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
    std::string screen_ = "320x240x24";
    std::string display_;
    std::string log_;
    bool displaySet_ = false;
    bool hadDisplay_ = false;
    std::string displayBefore_;
};

// A window's pixels, read through the X server (XGetImage) when made.
class WindowPixels {
public:
    WindowPixels(::Display* x, Window window, int width, int height)
        : image_(XGetImage(x, window, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height), AllPlanes,
                           ZPixmap)) {}
    ~WindowPixels() {
        if (image_ != nullptr) {
            XDestroyImage(image_);
        }
    }
    WindowPixels(const WindowPixels&) = delete;
    WindowPixels& operator=(const WindowPixels&) = delete;

    bool valid() const { return image_ != nullptr; }
    int width() const { return image_ != nullptr ? image_->width : 0; }
    int height() const { return image_ != nullptr ? image_->height : 0; }
    // Red, green and blue of the pixel at (px, py), counted from the top left, in 0..255.
    std::array<int, 3> rgb(int px, int py) const {
        const unsigned long pixel = XGetPixel(image_, px, py);
        return {channel(pixel, image_->red_mask), channel(pixel, image_->green_mask),
                channel(pixel, image_->blue_mask)};
    }

private:
    static int channel(unsigned long pixel, unsigned long mask) {
        unsigned long value = pixel & mask;
        while (mask != 0 && (mask & 1) == 0) {
            mask >>= 1;
            value >>= 1;
        }
        return mask == 0 ? 0 : static_cast<int>(value * 255 / mask);
    }

    XImage* image_ = nullptr;
};

// Xlib spells its constants and two of its types as macros of common words (None, True, Bool,
// KeyPress, FocusIn, ...). Left defined they would rewrite the enumerators and members of every
// header read after this one, Qt's among them (QEvent::KeyPress), so they end here; the
// values the tests pass to or read from Xlib keep names of their own.
inline constexpr int kXlibFalse = False;
inline constexpr int kXlibSuccess = Success;
#undef None
#undef Bool
#undef Status
#undef True
#undef False
#undef Success
#undef Always
#undef Above
#undef Below
#undef KeyPress
#undef KeyRelease
#undef ButtonPress
#undef ButtonRelease
#undef MotionNotify
#undef EnterNotify
#undef LeaveNotify
#undef FocusIn
#undef FocusOut
#undef Expose
#undef CreateNotify
#undef DestroyNotify
#undef Unsorted
#undef CursorShape
#undef FontChange
#undef GrayScale
#undef Complex
#undef Convex
