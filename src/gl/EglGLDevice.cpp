/*
 * Runs a view's drawing through an EGL context, into a window surface or a caller's framebuffer.
 * Update and present requests are posted to the main queue, and a posted present then makes the
 * context current, clears, calls onDraw and swaps. Size, mouse and drag input is translated into
 * the base device's callbacks. Posted tasks reach the device through a weak pointer to alive_.
 * cycleLock_ keeps drawing and callback removal apart, while frameLock_ guards only the stored
 * frame.
 */
#include "gl/EglGLDevice.h"

#include <epoxy/gl.h>

#include <chrono>
#include <mutex>
#include <string>

#include "base/CLog.h"
#include "gl/GLDeviceFactory.h"
#include "gl/CGLPainter.h"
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
        // Waits for an onDraw in progress, so the callbacks are not removed while it runs.
        std::lock_guard<std::mutex> guard(cycleLock_);
        clearViewCallbacks();
    }
    // Tasks still queued find their weak pointer expired from here on and return without touching
    // the device.
    alive_.reset();
    if (context_) {
        // The context lets go of the surface before the surface is destroyed, and its handle is
        // still needed by forgetContext below.
        context_->setSurface(EGL_NO_SURFACE);
    }
    surface_.reset();
    if (context_) {
        CGLPainter::forgetContext(context_->handle());
    }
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
    const auto [w, h] = pixelSize();
    if (width != nullptr) {
        *width = w;
    }
    if (height != nullptr) {
        *height = h;
    }
}

std::pair<int, int> EglGLDevice::pixelSize() const {
    // The window's pixels: on a high-density screen a point is several of them, also a fraction
    // (1.25, 1.5); the fraction of a pixel is dropped.
    const double scale = backingScale_.load();
    // A width of 801 at scale 1.25 gives 1001.25, returned as 1001.
    std::lock_guard<std::mutex> guard(frameLock_);
    return {static_cast<int>(frameState_.width * scale), static_cast<int>(frameState_.height * scale)};
}

// Only the pointer value travels with the task, so what it points to must outlive the wait in the
// queue.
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

// Requests are merged: three calls before the task runs give one display cycle. The flag is tested
// last, so a call without a surface leaves it unset, and the task clears it before drawing, so a
// present made during onDraw posts another cycle.
void EglGLDevice::present() {
    // The window has no refresh of its own: what was rendered reaches it through a display cycle.
    if (offscreen_ || !surface_ || displayPosted_.exchange(true)) {
        return;
    }
    std::weak_ptr<EglGLDevice*> weak = alive_;
    MainQueue::post([weak] {
        std::shared_ptr<EglGLDevice*> device = weak.lock();
        if (device) {
            (*device)->displayPosted_.store(false);
            (*device)->displayCycle();
        }
    });
}

// Zero detaches the window. A new surface is created before the old one is touched, so a failure
// returns false with the previous surface still in place.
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
    // The old surface is destroyed by this assignment, after the context has been switched away
    // from it.
    surface_ = std::move(surface);
    return nativeWindow == 0 || surface_ != nullptr;
}

void EglGLDevice::setFrame(const ViewFrameState& frame) {
    {
        std::lock_guard<std::mutex> guard(frameLock_);
        frameState_ = frame;
    }
    // pixelSize takes frameLock_ itself, so the block above must have released it; the mutex is
    // not recursive.
    const auto [width, height] = pixelSize();
    onResize(width, height);
}

void EglGLDevice::updateBackingScaleFactor(double scale) {
    // Zero and negative scales keep the previous value. No resize is sent from here; the next
    // pixelSize call uses the new scale.
    if (scale > 0.0) {
        backingScale_.store(scale);
    }
}

int EglGLDevice::mouseEvent(const ViewMouseState& state, int modifiers) {
    const PairF pos{state.x, state.y};
    // Any button other than left or right is passed on as NoButton.
    const MouseButton button = state.button == LeftButton || state.button == RightButton
                                   ? static_cast<MouseButton>(state.button)
                                   : NoButton;
    switch (state.type) {
        case 1:
            return onMousePress(pos, button, modifiers);
        case 2:
            return onMouseRelease(pos, button, modifiers);
        case 3:
        case 4:
            return onMouseMove(pos, button, modifiers);
        case 5:
            return onMouseDoubleClick(pos, button, modifiers);
        default:
            return DragArea::Arrow;
    }
}

int EglGLDevice::dragEvent(const ViewDragInfo& info) {
    switch (info.type) {
        case 0:
            return onDragEnter(DragEnterFlags{info.lineType, info.lineColor});
        case 1:
            return onDragMove(PairF{info.x, info.y});
        case 2:
            return onDragExit();
        case 3:
            return onDragEnd();
        default:
            return DragArea::Arrow;
    }
}

void EglGLDevice::drawCycle(unsigned int framebuffer) {
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Held through onDraw, so a callback must not destroy this device or call breakConnections on
    // it: both take the same lock.
    std::lock_guard<std::mutex> guard(cycleLock_);
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    onDraw(static_cast<unsigned int>(bound));
}

bool EglGLDevice::displayCycle() {
    if (!context_ || !surface_) {
        return false;
    }
    if (!context_->makeCurrent()) {
        return false;
    }
    drawCycle(0);
    // The swap comes before doneCurrent because it needs the context current; its result is what
    // the caller gets.
    bool shown = context_->swapBuffers();
    context_->doneCurrent();
    return shown;
}

// Needs no window surface and swaps nothing. The framebuffer must belong to this device's context,
// as GL does not share framebuffer objects between contexts.
bool EglGLDevice::displayCycleInto(unsigned int framebuffer) {
    if (!context_ || !context_->makeCurrent()) {
        return false;
    }
    drawCycle(framebuffer);
    context_->doneCurrent();
    return true;
}

void EglGLDevice::breakConnections(EglGLDevice* device) {
    if (device == nullptr) {
        return;
    }
    {
        std::lock_guard<std::mutex> guard(device->cycleLock_);
        device->clearViewCallbacks();
    }
    // Runs after the lock is released, since a pending display cycle takes cycleLock_ too. The
    // integer division gives 83 ms.
    MainQueue::runPending(std::chrono::milliseconds(1000 / 12));
}
