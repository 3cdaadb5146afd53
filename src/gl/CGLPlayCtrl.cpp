/*
 * Takes frame trees posted by a display thread and composites them on the thread that runs the
 * device's update pass, then draws the result and the controls in a separate draw pass. postFrame
 * stores the tree under displayMutex and requests an update; onUpdate renders it, clears the
 * pending pointers and wakes waitFrameShown. The update target decides how much is redone: null
 * composites this view and its children, a child pointer renders that child, and kRedrawOnly
 * renders the children without compositing this view. The renderer and texture pool are created on
 * demand with the context current, so settings made earlier are kept in members and applied at
 * creation.
 */
#include "gl/CGLPlayCtrl.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <utility>

#include "gl/CFrameRenderer.h"
#include "gl/CGLDevice.h"
#include "gl/FrameBufferObject.h"
#include "frame/FrameNode.h"
#include "gl/TexturePool.h"
#include "gl/VideoTexture.h"

namespace {

// A marker that is compared but not dereferenced. Being non-null, it makes onUpdate skip this
// view's own composite.
void* const kRedrawOnly = reinterpret_cast<void*>(-1);

}  // namespace

CGLPlayCtrl::CGLPlayCtrl(CGLDevice* ownedDevice, CGLDeviceCtrl* parentCtrl) : CGLDeviceCtrl(ownedDevice, parentCtrl) {
    // The callbacks capture this, so the destructor has to clear them before the object's members
    // go away.
    if (device != nullptr) {
        device->setUpdateCallbacks([this](void* target) { onUpdate(target); },
                                   [this](unsigned int framebuffer) { onDraw(framebuffer); });
        device->setContextReleaseCallback([this] { onContextRelease(); });
    }
}

CGLPlayCtrl::~CGLPlayCtrl() {
    // A display thread waiting for a frame is released before anything goes away; it must not be
    // waiting any more when the condition variable is destroyed.
    {
        std::unique_lock<std::mutex> guard(displayMutex);
        stopped = true;
        dropFramesLocked();
        // The wait gives up displayMutex, which lets woken threads re-enter waitFrameShown, lower
        // the count and signal back. Without it they would return into a destroyed mutex.
        displayCond.wait(guard, [this] { return waiters == 0; });
    }
    if (device == nullptr) {
        return;
    }
    device->setUpdateCallbacks(nullptr, nullptr);
    device->setContextReleaseCallback(nullptr);
    if (texturePool != nullptr || renderer != nullptr) {
        // GL objects are destroyed with their context current.
        device->makeCurrent();
        renderer.reset();
        texturePool.reset();
        glFinish();
        device->doneCurrent();
    }
}

// Limits width first, then height, so the second test sees the height the first one produced.
// 2000x2000 becomes 1920x1920 and then 1080x1080; 1080x1920 skips the first step and becomes
// 607x1080, since fractions are cut off. A very flat 4000x1 gives height 0, which the size tests
// in onUpdate catch.
void CGLPlayCtrl::renderSize(int& width, int& height) {
    if (width <= 0 || height <= 0) {
        return;
    }
    const double aspect = static_cast<double>(width) / height;
    if (width > 1920) {
        width = 1920;
        height = static_cast<int>(1920 / aspect);
    }
    if (height > 1080) {
        height = 1080;
        width = static_cast<int>(aspect * 1080);
    }
}

HistogramRecord CGLPlayCtrl::histogramOf(const uint8_t* pixels, size_t count) {
    HistogramRecord record;
    // The trailing parentheses zero the bins, so empty or null input returns a valid record of
    // zeros.
    record.red = new float[256]();
    record.green = new float[256]();
    record.blue = new float[256]();
    if (count == 0 || pixels == nullptr) {
        return record;
    }
    // Counted exactly, scaled once: summing a float step per pixel drifts by per cents on a large
    // frame, and each channel must add up to 50.
    std::array<uint32_t, 256> red{};
    std::array<uint32_t, 256> green{};
    std::array<uint32_t, 256> blue{};
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* p = pixels + i * 4;
        ++red[p[0]];
        ++green[p[1]];
        ++blue[p[2]];
    }
    // With 4 pixels the scale is 12.5; if 3 of them have red 200, red[200] becomes 37.5 and the
    // remaining pixel brings the channel's sum to 50.
    const double scale = 50.0 / static_cast<double>(count);
    for (size_t level = 0; level < 256; ++level) {
        record.red[level] = static_cast<float>(red[level] * scale);
        record.green[level] = static_cast<float>(green[level] * scale);
        record.blue[level] = static_cast<float>(blue[level] * scale);
    }
    return record;
}

void CGLPlayCtrl::setCtrlMask(int32_t mask) {
    CGLDeviceCtrl::setCtrlMask(mask);
    if (renderer != nullptr) {
        renderer->setCtrlMask(mask);
    }
}

// Needs the context current. Pool and renderer are tested separately because onContextRelease
// drops only the renderer; the next pass then rebuilds that and keeps the pool with its textures.
void CGLPlayCtrl::ensureRenderer() {
    if (texturePool == nullptr) {
        texturePool = std::make_unique<TexturePool>();
    }
    if (renderer == nullptr) {
        renderer = std::make_unique<CFrameRenderer>(false);
        // The setters forward to the renderer only when it exists, so values set before this
        // moment are handed over here.
        renderer->setCtrlMask(ctrlMask);
        renderer->setClearColor(clearColor[0], clearColor[1], clearColor[2], clearColor[3]);
        renderer->setDrawBackground(drawBackground);
        createControlPainters();
    }
}

// Reads the renderer's preview texture back through its framebuffer and reports the bins. Runs as
// the overlay given to render, so it relies on the context being current already.
void CGLPlayCtrl::computeHistogram() {
    if (!hasHistogramCallback() || renderer == nullptr) {
        return;
    }
    FrameBufferObject* fbo = nullptr;
    VideoTexture* preview = renderer->getPreviewTexture(&fbo);
    if (preview == nullptr || fbo == nullptr || preview->getTexture() == 0) {
        return;
    }
    if (!fbo->bind(preview, false, false, -1.0f, -1.0f, -1.0f, -1.0f)) {
        return;
    }
    uint8_t* pixels = nullptr;
    size_t length = 0;
    const bool read = preview->readPixelsAlloc(&pixels, &length);
    fbo->unbind(true);
    const size_t count = static_cast<size_t>(preview->getWidth()) * static_cast<size_t>(preview->getHeight());
    // The pixel count is capped by the bytes really returned, at 4 per pixel: a 100x100 preview
    // with 40000 bytes counts 10000 pixels. A failed read still notifies, with empty bins.
    notifyHistogram(histogramOf(read ? pixels : nullptr, read ? std::min(count, length / 4) : 0));
    std::free(pixels);
}

// A parent calls this on its children from inside its own onUpdate, holding the parent's
// displayMutex; this control's mutex is not taken. Unlike onUpdate, it renders at the full device
// size without the renderSize limit.
void CGLPlayCtrl::renderFrame(FrameNode* frame) {
    if (device == nullptr) {
        return;
    }
    int width = 0;
    int height = 0;
    device->getSize(&width, &height);
    device->makeCurrent();
    ensureRenderer();
    renderer->setCanvasSize(canvasWidth, canvasHeight);
    renderer->render(frame, width, height, {}, device->backingScaleFactor());
    device->doneCurrent();
    device->present();
}

void CGLPlayCtrl::onContextRelease() {
    if (device == nullptr) {
        return;
    }
    device->makeCurrent();
    renderer.reset();
    glFlush();
    device->doneCurrent();
}

void CGLPlayCtrl::onDraw(unsigned int framebuffer) {
    if (renderer == nullptr || !enabled || device == nullptr) {
        return;
    }
    // The player's thread marks the selection stale (clearDisplay) while this draws.
    bool reselect = false;
    {
        std::lock_guard<std::mutex> guard(displayMutex);
        // Reading and clearing the flag in one locked step keeps a mark set during the refresh for
        // the next draw. refreshSelection runs after the lock is released, so an override may take
        // displayMutex itself.
        reselect = std::exchange(selectionDirty, false);
    }
    if (reselect) {
        refreshSelection();
    }
    device->prepare();
    device->makeCurrent();
    int width = 0;
    int height = 0;
    device->getSize(&width, &height);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(0, 0, width, height);
    glClearColor(clearColor[0], clearColor[1], clearColor[2], clearColor[3]);
    // glClear honours the depth mask, so depth writes must be on for the depth buffer to be
    // cleared; they go off again before drawing.
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDepthMask(GL_FALSE);
    // The frame is drawn before blending is enabled, so it replaces the cleared background; the
    // controls are then blended over it.
    renderer->drawTexture(renderer->getOutputTexture()->getTexture());
    glEnable(GL_BLEND);
    // Stays -1 when there is no current frame, which is what drawControls then receives.
    double fileTime = -1.0;
    {
        std::lock_guard<std::mutex> guard(displayMutex);
        if (currentFrame != nullptr) {
            fileTime = currentFrame->fileTime;
        }
    }
    drawControls(fileTime);
    glDisable(GL_BLEND);
    glUseProgram(0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    device->endDraw();
    glFlush();
    device->doneCurrent();
}

void CGLPlayCtrl::readFrame(uint8_t** data, int* width, int* height, int* stride) {
    if (renderer == nullptr || device == nullptr || data == nullptr || width == nullptr || height == nullptr) {
        return;
    }
    *data = nullptr;
    device->prepare();
    device->makeCurrent();
    int dw = 0;
    int dh = 0;
    device->getSize(&dw, &dh);
    const double viewScale = device->backingScaleFactor();
    bool resized = false;
    // One negative dimension is enough to select the device size for both.
    if (*width < 0 || *height < 0) {
        *width = dw;
        *height = dh;
    } else if (*width != dw || *height != dh) {
        // Holding the lock through the render keeps another thread from dropping the frame or
        // releasing its textures meanwhile. Without a current frame nothing is rendered, and the
        // existing output is read at its own size.
        std::lock_guard<std::mutex> guard(displayMutex);
        if (currentFrame != nullptr) {
            texturePool->prepareFrame(currentFrame);
            renderer->render(currentFrame, *width, *height, {}, viewScale);
            resized = true;
        }
    }
    FrameBufferObject* fbo = nullptr;
    VideoTexture* output = renderer->getOutputTexture(&fbo);
    if (output != nullptr && fbo != nullptr && !output->isEmpty() &&
        fbo->bind(output, false, false, -1.0f, -1.0f, -1.0f, -1.0f)) {
        size_t length = 0;
        // On success the size returned is that of the output texture, not of the request or the
        // view: a 2560x1440 view composited by onUpdate reads back as 1920x1080 with a stride of
        // 7680. On failure *data is null.
        if (!output->readPixelsAlloc(data, &length)) {
            *data = nullptr;
        }
        *width = output->getWidth();
        *height = output->getHeight();
        if (stride != nullptr) {
            *stride = *width * 4;
        }
        fbo->unbind(true);
    }
    // Only a read at another size replaced the view's picture; the view then composites its own again.
    if (resized) {
        // The extra render went into the same renderer that onDraw takes its picture from.
        requestUpdate();
    }
    glFlush();
    device->doneCurrent();
}

void CGLPlayCtrl::rebindAfterChildren() {
    // The children's devices made their own contexts current on this thread: take the binding back
    // without adding a level of nesting (the pass ends with one doneCurrent).
    device->makeCurrent();
    device->doneCurrent();
}

bool CGLPlayCtrl::deviceReady() {
    return device != nullptr && device->isReady();
}

// Restores no frame: stop dropped them and postFrame ignored later ones, so there is nothing to
// show until the next post.
void CGLPlayCtrl::resume() {
    std::lock_guard<std::mutex> guard(displayMutex);
    stopped = false;
}

void CGLPlayCtrl::stop() {
    {
        std::lock_guard<std::mutex> guard(displayMutex);
        stopped = true;
        dropFramesLocked();
    }
}

// Clearing the pointers ends the loop condition in waitFrameShown, and the notify makes the
// waiters test it again.
void CGLPlayCtrl::dropFramesLocked() {
    pendingFrame = nullptr;
    prefetchFrame = nullptr;
    currentFrame = nullptr;
    displayCond.notify_all();
}

void CGLPlayCtrl::postFrame(FrameNode* frame, FrameNode* next) {
    {
        std::lock_guard<std::mutex> guard(displayMutex);
        if (stopped) {
            return;
        }
        // A null frame leaves the current one in place, so the requested update composites that
        // one again.
        if (frame != nullptr) {
            currentFrame = frame;
        }
        pendingFrame = frame;
        prefetchFrame = next;
    }
    if (device != nullptr) {
        // Requested after the lock is released because onUpdate takes displayMutex, which is not
        // recursive.
        device->requestUpdate(nullptr);
    }
}

bool CGLPlayCtrl::isFrameShown() {
    std::lock_guard<std::mutex> guard(displayMutex);
    if (pendingFrame == nullptr && prefetchFrame == nullptr) {
        return true;
    }
    return !deviceReady();
}

void CGLPlayCtrl::waitFrameShown() {
    std::unique_lock<std::mutex> guard(displayMutex);
    ++waiters;
    // The loop tests the state again after each wake-up, since condition variables can wake
    // spuriously and several events share this one.
    while ((pendingFrame != nullptr || prefetchFrame != nullptr) && !stopped) {
        if (!deviceReady()) {
            break;
        }
        displayCond.wait(guard);
    }
    --waiters;
    // A destructor may be waiting for the last waiter to leave.
    if (waiters == 0 && stopped) {
        displayCond.notify_all();
    }
}

bool CGLPlayCtrl::hasDisplayWaiter() {
    std::lock_guard<std::mutex> guard(displayMutex);
    return waiters > 0;
}

// The lock keeps textures from going back to the pool while onUpdate is rendering with them.
// Before the first update pass there is no pool and the call does nothing.
void CGLPlayCtrl::releaseTextures(const std::vector<VideoTexture*>& textures) {
    std::lock_guard<std::mutex> guard(displayMutex);
    if (texturePool == nullptr) {
        return;
    }
    for (VideoTexture* texture : textures) {
        if (texture != nullptr) {
            texturePool->release(texture);
        }
    }
}

void CGLPlayCtrl::requestFullRedraw() {
    {
        std::lock_guard<std::mutex> guard(displayMutex);
        selectionDirty = true;
    }
    if (device != nullptr) {
        device->requestUpdate(kRedrawOnly);
    }
}

void CGLPlayCtrl::requestUpdate() {
    CGLDeviceCtrl* root = getRoot();
    if (root != this) {
        if (root->getDevice() != nullptr) {
            // The child passes itself as target, so the root's onUpdate renders this child from
            // the root's current frame and leaves its own composite alone.
            root->getDevice()->requestUpdate(this);
        }
    } else if (device != nullptr) {
        device->requestUpdate(nullptr);
    }
}

void CGLPlayCtrl::requestControlsUpdate() {
    forwardUpdate(kRedrawOnly);
}

void CGLPlayCtrl::forwardUpdate(void* target) {
    if (device != nullptr) {
        device->requestUpdate(target);
    }
}

// Waiters are released at once, while the blank picture is left to the next onUpdate with a usable
// size, because recycling textures and rendering need the context. Posting stays allowed, unlike
// after stop.
void CGLPlayCtrl::clearDisplay() {
    {
        std::lock_guard<std::mutex> guard(displayMutex);
        selectionDirty = true;
        dropFramesLocked();
        fullRedrawPending = true;
    }
    if (device != nullptr) {
        device->requestUpdate(nullptr);
    }
}

void CGLPlayCtrl::setClearColor(float red, float green, float blue, float alpha) {
    clearColor[0] = red;
    clearColor[1] = green;
    clearColor[2] = blue;
    clearColor[3] = alpha;
    if (renderer != nullptr) {
        renderer->setClearColor(red, green, blue, alpha);
    }
    // The recursion carries the value down through nested play controls; children of other kinds
    // are skipped.
    for (CGLDeviceCtrl* child : children) {
        if (auto* play = dynamic_cast<CGLPlayCtrl*>(child)) {
            play->setClearColor(red, green, blue, alpha);
        }
    }
}

void CGLPlayCtrl::getClearColor(float* red, float* green, float* blue, float* alpha) const {
    *red = clearColor[0];
    *green = clearColor[1];
    *blue = clearColor[2];
    *alpha = clearColor[3];
}

void CGLPlayCtrl::setDrawBackground(bool on) {
    drawBackground = on;
    if (renderer != nullptr) {
        renderer->setDrawBackground(on);
    }
    for (CGLDeviceCtrl* child : children) {
        if (auto* play = dynamic_cast<CGLPlayCtrl*>(child)) {
            play->setDrawBackground(on);
        }
    }
}

void CGLPlayCtrl::onUpdate(void* target) {
    if (device == nullptr) {
        return;
    }
    device->prepare();
    device->makeCurrent();
    ensureRenderer();
    renderer->setCanvasSize(canvasWidth, canvasHeight);
    int width = 0;
    int height = 0;
    device->getSize(&width, &height);
    renderSize(width, height);
    const double viewScale = device->backingScaleFactor();
    bool composited = false;
    {
        // Held for the whole composite, so postFrame, stop and releaseTextures block until the
        // frame has been used. Code called from in here must not take displayMutex again.
        std::lock_guard<std::mutex> guard(displayMutex);
        if (fullRedrawPending && width > 0 && height > 0) {
            texturePool->recycleAll();
            renderer->render(nullptr, width, height, {}, viewScale);
            fullRedrawPending = false;
            for (CGLDeviceCtrl* child : children) {
                if (auto* play = dynamic_cast<CGLPlayCtrl*>(child)) {
                    play->renderFrame(nullptr);
                }
            }
            rebindAfterChildren();
            device->present();
        }
        if (enabled && !stopped && width >= 1 && height >= 1) {
            // Falls back to the current frame when nothing new is pending, for example after a
            // resize or a null post.
            FrameNode* frame = pendingFrame != nullptr ? pendingFrame : currentFrame;
            if (target == nullptr && frame != nullptr) {
                if (frame == currentFrame) {
                    texturePool->prepareFrame(frame);
                }
                CFrameRenderer::OverlayFn overlay;
                if (hasHistogramCallback()) {
                    overlay = [this] { computeHistogram(); };
                }
                renderer->render(frame, width, height, overlay, viewScale);
                composited = true;
            }
            if (prefetchFrame != nullptr) {
                // Uploads the following tree ahead of time, so its textures are prepared before it
                // is posted as the frame to show.
                texturePool->prepareFrame(prefetchFrame);
            }
            if (currentFrame != nullptr) {
                for (CGLDeviceCtrl* child : children) {
                    auto* play = dynamic_cast<CGLPlayCtrl*>(child);
                    // target holds the child's address as a CGLPlayCtrl, while child is a
                    // CGLDeviceCtrl pointer. They match only while both share one address, so
                    // another base class placed before CGLDeviceCtrl would break this.
                    if (play != nullptr && (target == nullptr || target == kRedrawOnly || target == child)) {
                        play->renderFrame(currentFrame);
                    }
                }
                rebindAfterChildren();
            }
            // Only the pending pointers are cleared, which is what waitFrameShown waits for;
            // currentFrame stays for later redraws and readFrame.
            pendingFrame = nullptr;
            prefetchFrame = nullptr;
            displayCond.notify_all();
            device->present();
        } else {
            // A disabled, stopped or empty view cannot show the frame, so it is dropped here;
            // otherwise a waiting display thread would stay blocked.
            dropFramesLocked();
            if (width > 0 && height > 0) {
                device->present();
            }
        }
    }
    glFlush();
    device->doneCurrent();
    // Runs after displayMutex and the context are released, so the callback may call postFrame or
    // stop without deadlock. Passes that only redrew children or blanked the view are not counted.
    if (composited) {
        shownCount.fetch_add(1);
        if (frameShownCallback) {
            frameShownCallback();
        }
    }
}
