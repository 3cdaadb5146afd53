#pragma once
// An EGL window surface on a native window that the user interface hands over.
//
// On the X11 platform the native window is an X window id (the value of QWidget::winId()).

#include <epoxy/egl.h>

#include <cstdint>
#include <memory>
#include <string>

class EglWindowSurface {
public:
    // Null when the display cannot make windows or EGL refuses the window; `error` then says why.
    static std::unique_ptr<EglWindowSurface> create(std::uintptr_t nativeWindow, std::string* error);
    ~EglWindowSurface();
    EglWindowSurface(const EglWindowSurface&) = delete;
    EglWindowSurface& operator=(const EglWindowSurface&) = delete;

    EGLSurface handle() const { return surface_; }
    std::uintptr_t nativeWindow() const { return window_; }

private:
    EglWindowSurface() = default;

    EGLSurface surface_ = EGL_NO_SURFACE;
    std::uintptr_t window_ = 0;
};
