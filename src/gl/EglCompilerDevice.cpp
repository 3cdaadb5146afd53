/*
 * Creates a GL context that shares with no other, hands its pointer to the base device, and
 * reports a size of 0 by 0.
 */
#include "gl/EglCompilerDevice.h"

#include <cstdio>
#include <string>

#include "base/CLog.h"
#include "gl/CGLPainter.h"
#include "platform/EglContext.h"

EglCompilerDevice::EglCompilerDevice() : CGLDevice(nullptr) {
    std::string error;
    ownContext_ = EglContext::create(nullptr, &error);
    FW_LOG(LOG_DEBUG, "create share opengl context result: %s", ownContext_ ? "success" : error.c_str());
    context = ownContext_.get();
}

EglCompilerDevice::~EglCompilerDevice() {
    // The base's pointer only borrows from ownContext_, so it is cleared first; forgetContext
    // needs the handle, so it runs before the context is destroyed.
    context = nullptr;
    if (ownContext_) {
        CGLPainter::forgetContext(ownContext_->handle());
    }
    ownContext_.reset();
}

void EglCompilerDevice::makeCurrent() {
    if (ownContext_) {
        ownContext_->makeCurrent();
    }
}

void EglCompilerDevice::doneCurrent() {
    if (ownContext_) {
        ownContext_->doneCurrent();
    }
}

void EglCompilerDevice::getSize(int* width, int* height) {
    if (width != nullptr) {
        *width = 0;
    }
    if (height != nullptr) {
        *height = 0;
    }
}
