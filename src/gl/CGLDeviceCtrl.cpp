/*
 * Keeps a tree of controls in which each one owns its device and its children. Scale changes run
 * down the tree, while canvas size changes and histograms go to the control's own callbacks, each
 * called with the user pointer stored beside it.
 */
#include "gl/CGLDeviceCtrl.h"

#include <algorithm>

#include "gl/CGLDevice.h"

CGLDeviceCtrl::CGLDeviceCtrl(CGLDevice* ownedDevice, CGLDeviceCtrl* parentCtrl)
    : device(ownedDevice), parent(parentCtrl) {}

CGLDeviceCtrl::~CGLDeviceCtrl() {
    // A child deleted on its own leaves its parent's list, so the parent never deletes it again.
    if (parent != nullptr) {
        parent->removeChild(this);
    }
    for (CGLDeviceCtrl* child : children) {
        // Without this the child's destructor would call removeChild on this control and erase
        // from the vector this loop is walking.
        child->detachParent();
        delete child;
    }
    children.clear();
    delete device;
}

CGLDeviceCtrl* CGLDeviceCtrl::getRoot() {
    CGLDeviceCtrl* ctrl = this;
    while (ctrl->parent != nullptr) {
        ctrl = ctrl->parent;
    }
    return ctrl;
}

void CGLDeviceCtrl::removeChild(CGLDeviceCtrl* child) {
    children.erase(std::remove(children.begin(), children.end(), child), children.end());
}

void CGLDeviceCtrl::setAspectRatioCallback(void* user, AspectRatioFn fn) {
    aspectUser = user;
    aspectFn = fn;
}

void CGLDeviceCtrl::setHistogramCallback(void* user, HistogramFn fn) {
    histogramUser = user;
    histogramFn = fn;
}

void CGLDeviceCtrl::notifyHistogram(HistogramRecord record) {
    if (histogramFn != nullptr) {
        histogramFn(histogramUser, record);
        return;
    }
    // No receiver took the arrays over, so they end here; with a callback set, freeing them is its
    // job.
    delete[] record.red;
    delete[] record.green;
    delete[] record.blue;
}

void CGLDeviceCtrl::notifyAspectRatio(int64_t packedSize, double ratio) {
    if (aspectFn != nullptr) {
        aspectFn(aspectUser, packedSize, ratio);
    }
}

void CGLDeviceCtrl::setCanvasSize(int32_t width, int32_t height) {
    canvasWidth = width;
    canvasHeight = height;
    // Casting through uint32_t keeps a negative width from sign-extending over the height's half.
    // 1920 x 1080 packs to 1080 * 2^32 + 1920, with a ratio of about 1.778; a zero height reports
    // 0.0 instead of dividing.
    const int64_t packed =
        static_cast<int64_t>(static_cast<uint32_t>(width)) | (static_cast<int64_t>(static_cast<uint32_t>(height)) << 32);
    notifyAspectRatio(packed, height != 0 ? static_cast<double>(width) / height : 0.0);
}

void CGLDeviceCtrl::getCanvasSize(int32_t* width, int32_t* height) const {
    *width = canvasWidth;
    *height = canvasHeight;
}

void CGLDeviceCtrl::setScale(double value) {
    scale = value;
    if (device != nullptr) {
        device->setScale(value);
    }
    for (CGLDeviceCtrl* child : children) {
        child->setScale(value);
    }
}

void CGLDeviceCtrl::getDeviceSize(int* width, int* height) const {
    *width = 0;
    *height = 0;
    if (device != nullptr) {
        device->getSize(width, height);
    }
}
