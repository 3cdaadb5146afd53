#pragma once
// The process-wide EGL display that every GL context of the engine lives on.
//
// At first use the display is chosen once: with an X server (DISPLAY set) an EGL display on it, so
// that on-screen devices can make window surfaces; without one (tests, CI, export on a server) the
// Mesa surfaceless platform, which renders only into framebuffer objects.
//
// The X11 display keeps a connection of its own to the same X server, named by DISPLAY at the moment
// the display was opened: a window handed over for a surface is looked up there first, as a window
// id of another server (a user interface connected elsewhere) crashes the driver.

#include <epoxy/egl.h>

#include <cstdint>
#include <mutex>
#include <string>

struct xcb_connection_t;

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
    // The X display name the X11 display was opened on (empty on the other platforms).
    const std::string& x11Name() const { return x11Name_; }
    // Whether `window` is a window on the X server of the X11 display (thread-safe). False on the
    // other platforms, and for 0 or an id that the server does not know.
    bool hasWindow(std::uintptr_t window) const;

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
    std::string x11Name_;
    xcb_connection_t* x11_ = nullptr;  // own connection to the X11 display's server
};
