/*
 * Creates an OpenGL context and hands it from thread to thread under a recursive lock. Each
 * successful makeCurrent adds one lock level and one to depth_, and each doneCurrent takes one of
 * both away. Only the outermost pair binds and releases the context; inner pairs rebind it only if
 * another context took its place.
 */
#include "platform/EglContext.h"

#include <epoxy/gl.h>

#include "platform/EglDisplay.h"

std::unique_ptr<EglContext> EglContext::create(EglContext* share, std::string* error) {
    EglDisplay& display = EglDisplay::instance();
    if (!display.isValid()) {
        if (error != nullptr) {
            *error = display.error();
        }
        return nullptr;
    }
    const EGLint attribs[] = {EGL_CONTEXT_MAJOR_VERSION,
                              3,
                              EGL_CONTEXT_MINOR_VERSION,
                              3,
                              EGL_CONTEXT_OPENGL_PROFILE_MASK,
                              EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                              EGL_NONE};
    // The bound API is per-thread state and starts as OpenGL ES, so it must be set before
    // eglCreateContext on whichever thread calls this.
    eglBindAPI(EGL_OPENGL_API);
    EGLContext shareHandle = share != nullptr ? share->handle() : EGL_NO_CONTEXT;
    EGLContext context = eglCreateContext(display.display(), display.config(), shareHandle, attribs);
    if (context == EGL_NO_CONTEXT) {
        if (error != nullptr) {
            *error = std::string("eglCreateContext: ") + EglDisplay::errorText(eglGetError());
        }
        return nullptr;
    }
    std::unique_ptr<EglContext> result(new EglContext());
    result->context_ = context;
    return result;
}

EglContext::~EglContext() {
    if (context_ != EGL_NO_CONTEXT) {
        EglDisplay& display = EglDisplay::instance();
        // EGL puts off destroying a context that is still current, so it is released from this
        // thread first.
        if (eglGetCurrentContext() == context_) {
            eglMakeCurrent(display.display(), EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        }
        eglDestroyContext(display.display(), context_);
    }
}

void EglContext::setSurface(EGLSurface surface) {
    // Waits while another thread is between makeCurrent and doneCurrent, so the surface doesn't
    // change under its drawing.
    std::lock_guard<std::recursive_mutex> guard(lock_);
    surface_ = surface;
}

bool EglContext::makeCurrent() {
    lock_.lock();
    if (depth_ > 0) {
        // Already ours on this thread (the lock is held). Another context made current here in
        // between (a child preview's device) took the thread's binding: take it back.
        if (eglGetCurrentContext() != context_ &&
            eglMakeCurrent(EglDisplay::instance().display(), surface_, surface_, context_) != EGL_TRUE) {
            // Gives back only this call's lock level; depth_ is unchanged, so the outer
            // makeCurrent still pairs with its doneCurrent.
            lock_.unlock();
            return false;
        }
        ++depth_;
        return true;
    }
    if (eglMakeCurrent(EglDisplay::instance().display(), surface_, surface_, context_) != EGL_TRUE) {
        lock_.unlock();
        return false;
    }
    depth_ = 1;
    return true;
}

void EglContext::doneCurrent() {
    if (depth_ <= 0) {
        return;
    }
    // Going from 2 to 1 leaves the context bound for the outer user. At 0 the flush submits the
    // pending commands, so that contexts sharing objects with this one can come to see their
    // results.
    if (--depth_ == 0) {
        glFlush();
        eglMakeCurrent(EglDisplay::instance().display(), EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    }
    lock_.unlock();
}

bool EglContext::swapBuffers() {
    if (surface_ == EGL_NO_SURFACE) {
        return false;
    }
    return eglSwapBuffers(EglDisplay::instance().display(), surface_) == EGL_TRUE;
}
