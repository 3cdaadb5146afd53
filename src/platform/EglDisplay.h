#pragma once
// The process-wide EGL display that every GL context of the engine lives on.
//
// At first use the display is chosen once: with an X server (DISPLAY set) an EGL display on it, so
// that on-screen devices can make window surfaces; without one (tests, CI, export on a server) the
// Mesa surfaceless platform, which renders only into framebuffer objects.

#include <epoxy/egl.h>

#include <mutex>
#include <string>

class EglDisplay {
public:
    enum class Platform { Unavailable = 0, X11 = 1, Surfaceless = 2 };

    // The one display, initialised on first use (thread-safe). Check isValid before use.
    static EglDisplay& instance();

    bool isValid() const { return display_ != EGL_NO_DISPLAY && config_ != nullptr; }
    Platform platform() const { return platform_; }
    bool canMakeWindows() const { return platform_ == Platform::X11; }
    EGLDisplay display() const { return display_; }
    // One config for every context, so that all of them can share objects.
    EGLConfig config() const { return config_; }
    // Why the display could not be opened; empty when it is valid.
    const std::string& error() const { return error_; }

    // Text of an EGL error code, for messages.
    static const char* errorText(EGLint code);

    EglDisplay(const EglDisplay&) = delete;
    EglDisplay& operator=(const EglDisplay&) = delete;

private:
    EglDisplay();
    ~EglDisplay();
    bool open(EGLenum platform, void* nativeDisplay, EGLint surfaceType);

    EGLDisplay display_ = EGL_NO_DISPLAY;
    EGLConfig config_ = nullptr;
    Platform platform_ = Platform::Unavailable;
    std::string error_;
};
