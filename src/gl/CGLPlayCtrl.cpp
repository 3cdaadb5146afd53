#include "gl/CGLPlayCtrl.h"

#include <epoxy/gl.h>

#include "gl/CGLDevice.h"
#include "gl/TexturePool.h"
#include "gl/VideoTexture.h"

namespace {

void* const kRedrawOnly = reinterpret_cast<void*>(-1);

}  // namespace

CGLPlayCtrl::CGLPlayCtrl(CGLDevice* ownedDevice, CGLDeviceCtrl* parentCtrl) : CGLDeviceCtrl(ownedDevice, parentCtrl) {
    if (device != nullptr) {
        device->setUpdateCallbacks([this](void* target) { onUpdate(target); }, nullptr);
    }
}

CGLPlayCtrl::~CGLPlayCtrl() {
    if (device == nullptr) {
        return;
    }
    device->setUpdateCallbacks(nullptr, nullptr);
    if (texturePool != nullptr) {
        // Textures are destroyed with their context current.
        device->makeCurrent();
        texturePool.reset();
        device->doneCurrent();
    }
}

bool CGLPlayCtrl::deviceReady() {
    return device != nullptr && device->isReady();
}

void CGLPlayCtrl::resume() {
    std::lock_guard<std::mutex> guard(displayMutex);
    stopped = false;
}

void CGLPlayCtrl::stop() {
    {
        std::lock_guard<std::mutex> guard(displayMutex);
        stopped = true;
        pendingFrame = nullptr;
        prefetchFrame = nullptr;
        currentFrame = nullptr;
    }
    displayCond.notify_all();
}

void CGLPlayCtrl::postFrame(FrameNode* frame, FrameNode* next) {
    {
        std::lock_guard<std::mutex> guard(displayMutex);
        if (stopped) {
            return;
        }
        if (frame != nullptr) {
            currentFrame = frame;
        }
        pendingFrame = frame;
        prefetchFrame = next;
    }
    if (device != nullptr) {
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
    while ((pendingFrame != nullptr || prefetchFrame != nullptr) && !stopped) {
        if (!deviceReady()) {
            return;
        }
        displayCond.wait(guard);
    }
}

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
    selectionDirty = true;
    if (device != nullptr) {
        device->requestUpdate(kRedrawOnly);
    }
}

void CGLPlayCtrl::requestUpdate() {
    CGLDeviceCtrl* root = getRoot();
    if (root != this) {
        if (root->getDevice() != nullptr) {
            root->getDevice()->requestUpdate(this);
        }
    } else if (device != nullptr) {
        device->requestUpdate(nullptr);
    }
}

void CGLPlayCtrl::clearDisplay() {
    {
        std::lock_guard<std::mutex> guard(displayMutex);
        selectionDirty = true;
        pendingFrame = nullptr;
        prefetchFrame = nullptr;
        currentFrame = nullptr;
        fullRedrawPending = true;
    }
    displayCond.notify_all();
    if (device != nullptr) {
        device->requestUpdate(nullptr);
    }
}

void CGLPlayCtrl::setClearColor(float red, float green, float blue, float alpha) {
    clearColor[0] = red;
    clearColor[1] = green;
    clearColor[2] = blue;
    clearColor[3] = alpha;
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
    if (texturePool == nullptr) {
        texturePool = std::make_unique<TexturePool>();
    }
    int width = 0;
    int height = 0;
    device->getSize(&width, &height);
    {
        std::lock_guard<std::mutex> guard(displayMutex);
        if (fullRedrawPending) {
            texturePool->recycleAll();
            fullRedrawPending = false;
        }
        if (enabled && !stopped) {
            FrameNode* frame = pendingFrame != nullptr ? pendingFrame : currentFrame;
            if (target == nullptr && frame != nullptr) {
                texturePool->prepareFrame(frame);
            }
            if (prefetchFrame != nullptr) {
                texturePool->prepareFrame(prefetchFrame);
            }
        } else {
            currentFrame = nullptr;
        }
        pendingFrame = nullptr;
        prefetchFrame = nullptr;
    }
    displayCond.notify_all();
    if (width > 0 && height > 0) {
        device->present();
    }
    glFlush();
    device->doneCurrent();
}
