/*
 * Registers plain functions with the display control and passes the device as their context
 * pointer; each function casts that pointer back and calls the matching send method, which
 * forwards to the delegate. Commands go the other way, straight to the control. The control is
 * borrowed, so the destructor takes the callbacks back if any was given. Histogram arrays change
 * owner along this path, and the last receiver frees them.
 */
#include "bridge/PlayerDevice.h"

#include "gl/EglGLDevice.h"
#include "preview/CGLCtrlMgr.h"

// Nulls the pointers after freeing, so a second call on the same record does nothing; a copy of
// the record still holds the old pointers.
void FreeHistogram(ColorHistogram& histogram) {
    delete[] histogram.red;
    delete[] histogram.green;
    delete[] histogram.blue;
    histogram.red = histogram.green = histogram.blue = nullptr;
}

namespace {

void AspectChanged(void* user, int64_t /*packedSize*/, double ratio) {
    static_cast<PlayerDevice*>(user)->sendAspectChangeMsg(ratio);
}

void BlockChosen(void* user, BlockResource* block, bool rightClick) {
    // The control reports the user's choice on the GUI thread, where the device lives.
    static_cast<PlayerDevice*>(user)->sendChooseBlockMsg(block, rightClick);
}

void HistogramPainted(void* user, HistogramRecord record) {
    static_cast<PlayerDevice*>(user)->sendHistPaintMsg(record);
}

}  // namespace

std::unique_ptr<PlayerDevice> PlayerDevice::DeviceWithCppDevice(CGLCtrlMgr* control, PlayerDeviceDelegate* delegate) {
    if (control == nullptr) {
        return nullptr;
    }
    return std::make_unique<PlayerDevice>(control, delegate);
}

PlayerDevice::~PlayerDevice() {
    // The control may outlive this handle (the engine player owns it): it must not call back here.
    if (control_ != nullptr && callbacksGiven_) {
        // All three are cleared, whichever was registered. callbacksGiven_ keeps a handle that
        // registered none from wiping callbacks set on the same control by another one.
        control_->setAspectRatioCallback(nullptr, nullptr);
        control_->setSelectionCallback(nullptr, nullptr);
        control_->setHistogramCallback(nullptr, nullptr);
    }
}

void PlayerDevice::registeAspectChangeCallback() {
    if (control_ != nullptr) {
        callbacksGiven_ = true;
        control_->setAspectRatioCallback(this, &AspectChanged);
    }
}

void PlayerDevice::registeBlockChooseCallback() {
    if (control_ != nullptr) {
        callbacksGiven_ = true;
        control_->setSelectionCallback(this, &BlockChosen);
    }
}

void PlayerDevice::registeHistPaintCallback() {
    if (control_ != nullptr) {
        callbacksGiven_ = true;
        control_->setHistogramCallback(this, &HistogramPainted);
    }
}

void PlayerDevice::sendAspectChangeMsg(double aspect) {
    if (delegate_ != nullptr) {
        delegate_->deviceAspectChangeCB(this, aspect);
    }
}

void PlayerDevice::sendChooseBlockMsg(BlockResource* block, bool menu) {
    if (delegate_ != nullptr) {
        delegate_->deviceChooseBlockCB(this, block, menu);
    }
}

void PlayerDevice::sendHistPaintMsg(ColorHistogram histogram) {
    if (delegate_ != nullptr) {
        delegate_->deviceHistPaintCB(this, histogram);
    } else {
        // No delegate took over the arrays, so they are freed here; otherwise they would leak.
        FreeHistogram(histogram);
    }
}

EglGLDevice* PlayerDevice::getDisplayDevice() const {
    return control_ != nullptr ? dynamic_cast<EglGLDevice*>(control_->getDevice()) : nullptr;
}

// Needs a non-null control_, as do the plain forwards from here to deleteRefLines;
// DeviceWithCppDevice makes no device without a control.
void PlayerDevice::setModes(int32_t modes) { control_->setCtrlMask(modes); }

int32_t PlayerDevice::getModes() const { return control_->getCtrlMask(); }

void PlayerDevice::setEnable(bool on) { control_->setEnabled(on); }

bool PlayerDevice::isEnabled() const { return control_->isEnabled(); }

double PlayerDevice::getScreenAspectRatio() const { return control_->getAspectRatio(); }

void PlayerDevice::setScreenDPI(double scale) { control_->setScale(scale); }

double PlayerDevice::getScreenDPI() const { return control_->getScale(); }

void PlayerDevice::chooseBlock(BlockResource* block) { control_->chooseBlock(block); }

void PlayerDevice::setTransformRectVisible(bool on) { control_->setTransformRectVisible(on); }

bool PlayerDevice::isEditorVisible() const { return control_->isEditorVisible(); }

void PlayerDevice::setRefLinesVisible(bool on) { control_->setRefLinesEnabled(on); }

bool PlayerDevice::isRefLinesVisible() const { return control_->isRefLinesEnabled(); }

void PlayerDevice::setRefLinesLocked(bool on) { control_->setRefLinesLocked(on); }

bool PlayerDevice::isRefLinesLocked() const { return control_->isRefLinesLocked(); }

void PlayerDevice::deleteRefLines() { control_->clearRefLines(); }

// The buffer is nulled before the control is asked, so the caller can tell failure from the buffer
// alone. Without a control the sizes keep the values the caller passed in.
void PlayerDevice::captureFrame(uint8_t** buffer, int32_t* width, int32_t* height, int32_t* bytesPerRow) {
    *buffer = nullptr;
    if (control_ == nullptr) {
        return;
    }
    control_->readFrame(buffer, width, height, bytesPerRow);
}
