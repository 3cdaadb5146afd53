#pragma once
// One OpenGL 3.3 core context on the process-wide EGL display, with the lock that makes it current
// on one thread at a time.
//
// makeCurrent takes the lock and keeps it until doneCurrent, so users on several threads take turns.
// The lock is recursive: a thread that already holds the context may make it current again (the
// draw cycle of a window calls the owner's draw callback, which brackets its own work).

#include <epoxy/egl.h>

#include <memory>
#include <mutex>
#include <string>

class EglContext {
public:
    // A new context sharing objects with `share` (may be null). Null when the display or the context
    // cannot be made; `error` then says why.
    static std::unique_ptr<EglContext> create(EglContext* share, std::string* error);

    ~EglContext();
    EglContext(const EglContext&) = delete;
    EglContext& operator=(const EglContext&) = delete;

    // Draws go to `surface` (EGL_NO_SURFACE: no default framebuffer, framebuffer objects only).
    // The surface is not owned. Takes effect at the next makeCurrent.
    void setSurface(EGLSurface surface);
    EGLSurface surface() const { return surface_; }

    // Makes the context current on the calling thread and holds its lock. False when EGL refuses;
    // the lock is then not held.
    bool makeCurrent();
    // Flushes, leaves no context current and releases the lock; only after a successful makeCurrent.
    void doneCurrent();
    // Swaps the window surface's buffers; the context must be current.
    bool swapBuffers();

    EGLContext handle() const { return context_; }

private:
    EglContext() = default;

    EGLContext context_ = EGL_NO_CONTEXT;
    EGLSurface surface_ = EGL_NO_SURFACE;
    std::recursive_mutex lock_;
    int depth_ = 0;  // nesting of makeCurrent on the owning thread, guarded by lock_
};
