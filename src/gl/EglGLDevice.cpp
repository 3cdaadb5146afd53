#include "gl/EglGLDevice.h"

#include <epoxy/gl.h>

#include <chrono>
#include <mutex>
#include <string>

#include "core/CLog.h"
#include "gl/GLDeviceFactory.h"
#include "platform/EglContext.h"
#include "platform/EglWindowSurface.h"
#include "platform/MainQueue.h"

namespace {

void noteNoThreadedEngine() {
    static std::once_flag once;
    std::call_once(once, [] {
        FW_LOG(LOG_INFO, "%s", "multithreaded GL engine: not available on this platform, not used");
    });
}

}  // namespace

EglGLDevice::EglGLDevice(void* share, bool offscreen)
    : CGLDevice(share), offscreen_(offscreen), alive_(std::make_shared<EglGLDevice*>(this)) {
    std::string error;
    context_ = EglContext::create(static_cast<EglContext*>(share), &error);
    if (!context_) {
        FW_LOG(LOG_ERROR, "%p: GL context creation failed: %s", static_cast<void*>(this), error.c_str());
    } else if (context_->makeCurrent()) {
        checkIsNvidia();
        context_->doneCurrent();
        noteNoThreadedEngine();
    }
    // Owners drop GL objects made in an earlier context; none exist yet for a new device.
    onContextRelease();
}

EglGLDevice::~EglGLDevice() {
    {
        std::lock_guard<std::mutex> guard(cycleLock_);
        clearViewCallbacks();
    }
    alive_.reset();
    if (context_) {
        context_->setSurface(EGL_NO_SURFACE);
    }
    surface_.reset();
    context_.reset();
}

void EglGLDevice::makeCurrent() {
    if (context_) {
        context_->makeCurrent();
    }
}

void EglGLDevice::doneCurrent() {
    if (context_) {
        context_->doneCurrent();
    }
}

void EglGLDevice::getSize(int* width, int* height) {
    if (width != nullptr) {
        *width = static_cast<int>(frameState_.width);
    }
    if (height != nullptr) {
        *height = static_cast<int>(frameState_.height);
    }
}

void EglGLDevice::requestUpdate(void* data) {
    if (!hasUpdateCallback()) {
        return;
    }
    std::weak_ptr<EglGLDevice*> weak = alive_;
    MainQueue::post([weak, data] {
        std::shared_ptr<EglGLDevice*> device = weak.lock();
        if (device) {
            (*device)->onUpdate(data);
        }
    });
}

bool EglGLDevice::setNativeWindow(std::uintptr_t nativeWindow) {
    if (!context_) {
        return false;
    }
    std::string error;
    std::unique_ptr<EglWindowSurface> surface;
    if (nativeWindow != 0) {
        surface = EglWindowSurface::create(nativeWindow, &error);
        if (!surface) {
            FW_LOG(LOG_ERROR, "%p: no window surface: %s", static_cast<void*>(this), error.c_str());
            return false;
        }
    }
    // The context must not be current elsewhere while its surface changes.
    context_->makeCurrent();
    context_->doneCurrent();
    context_->setSurface(surface ? surface->handle() : EGL_NO_SURFACE);
    surface_ = std::move(surface);
    return nativeWindow == 0 || surface_ != nullptr;
}

void EglGLDevice::setFrame(const ViewFrameState& frame) {
    frameState_ = frame;
    onResize(static_cast<int>(frame.width), static_cast<int>(frame.height));
}

void EglGLDevice::updateBackingScaleFactor(double scale) {
    if (scale > 0.0) {
        backingScale_.store(scale);
    }
}

bool EglGLDevice::displayCycle() {
    if (!context_ || !surface_) {
        return false;
    }
    if (!context_->makeCurrent()) {
        return false;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    {
        std::lock_guard<std::mutex> guard(cycleLock_);
        GLint framebuffer = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
        onDraw(static_cast<unsigned int>(framebuffer));
    }
    bool shown = context_->swapBuffers();
    context_->doneCurrent();
    return shown;
}

void EglGLDevice::breakConnections(EglGLDevice* device) {
    if (device == nullptr) {
        return;
    }
    {
        std::lock_guard<std::mutex> guard(device->cycleLock_);
        device->clearViewCallbacks();
    }
    MainQueue::runPending(std::chrono::milliseconds(1000 / 12));
}
