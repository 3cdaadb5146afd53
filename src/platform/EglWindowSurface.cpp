#include "platform/EglWindowSurface.h"

#include "platform/EglDisplay.h"

#include <string>

std::unique_ptr<EglWindowSurface> EglWindowSurface::create(std::uintptr_t nativeWindow, std::string* error) {
    EglDisplay& display = EglDisplay::instance();
    if (!display.isValid() || !display.canMakeWindows()) {
        if (error != nullptr) {
            *error = "the EGL display has no window system";
        }
        return nullptr;
    }
    if (nativeWindow == 0) {
        if (error != nullptr) {
            *error = "no native window";
        }
        return nullptr;
    }
    // The driver trusts the id: one that its X server does not know (a window of another server, or
    // one already destroyed) crashes it, so the window is looked up on that server first.
    if (!display.hasWindow(nativeWindow)) {
        if (error != nullptr) {
            *error = "window " + std::to_string(nativeWindow) + " is not a window on the EGL display's X server (" +
                     display.x11Name() + ")";
        }
        return nullptr;
    }
    // The X11 platform takes a pointer to the window id.
    unsigned long xid = static_cast<unsigned long>(nativeWindow);
    EGLSurface surface =
        eglCreatePlatformWindowSurfaceEXT(display.display(), display.config(), &xid, nullptr);
    if (surface == EGL_NO_SURFACE) {
        if (error != nullptr) {
            *error = std::string("eglCreatePlatformWindowSurface: ") + EglDisplay::errorText(eglGetError());
        }
        return nullptr;
    }
    std::unique_ptr<EglWindowSurface> result(new EglWindowSurface());
    result->surface_ = surface;
    result->window_ = nativeWindow;
    return result;
}

EglWindowSurface::~EglWindowSurface() {
    if (surface_ != EGL_NO_SURFACE) {
        eglDestroySurface(EglDisplay::instance().display(), surface_);
    }
}
