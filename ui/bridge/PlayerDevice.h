#pragma once
// The bridge's handle on one display-device control of a preview player (the control belongs to
// the engine player). It forwards the control's operations and turns the control's aspect,
// block-choice and histogram callbacks into calls of its delegate, the owning player wrapper.

#include <cstdint>
#include <memory>

#include "gl/CGLDeviceCtrl.h"

class BlockResource;
class CGLCtrlMgr;
class EglGLDevice;
class PlayerDevice;

// A colour histogram of the shown frame: three arrays of `count` floats; the receiver frees them
// with FreeHistogram.
using ColorHistogram = HistogramRecord;
void FreeHistogram(ColorHistogram& histogram);

class PlayerDeviceDelegate {
public:
    virtual ~PlayerDeviceDelegate() = default;
    // Any thread.
    virtual void deviceAspectChangeCB(PlayerDevice* device, double aspect) = 0;
    // The GUI thread.
    virtual void deviceChooseBlockCB(PlayerDevice* device, BlockResource* block, bool showMenu) = 0;
    // The render path's thread; the receiver owns the arrays.
    virtual void deviceHistPaintCB(PlayerDevice* device, ColorHistogram histogram) = 0;
};

class PlayerDevice {
public:
    // Null when `control` is null.
    static std::unique_ptr<PlayerDevice> DeviceWithCppDevice(CGLCtrlMgr* control, PlayerDeviceDelegate* delegate);
    PlayerDevice(CGLCtrlMgr* control, PlayerDeviceDelegate* delegate) : control_(control), delegate_(delegate) {}
    virtual ~PlayerDevice();
    PlayerDevice(const PlayerDevice&) = delete;
    PlayerDevice& operator=(const PlayerDevice&) = delete;

    // Give the control this device as context and a plain callback.
    void registeAspectChangeCallback();
    void registeBlockChooseCallback();
    void registeHistPaintCallback();
    void sendAspectChangeMsg(double aspect);
    void sendChooseBlockMsg(BlockResource* block, bool menu);
    void sendHistPaintMsg(ColorHistogram histogram);

    CGLCtrlMgr* cppObject() const { return control_; }
    CGLCtrlMgr* cppDevice() const { return control_; }
    void setCppDevice(CGLCtrlMgr* control) { control_ = control; }
    PlayerDeviceDelegate* delegate() const { return delegate_; }
    void setDelegate(PlayerDeviceDelegate* delegate) { delegate_ = delegate; }

    // The control's GL device (on screen), null when it has none.
    EglGLDevice* getDisplayDevice() const;
    void setModes(int32_t modes);
    int32_t getModes() const;
    void setEnable(bool on);
    bool isEnabled() const;
    double getScreenAspectRatio() const;
    void setScreenDPI(double scale);
    double getScreenDPI() const;
    void chooseBlock(BlockResource* block);
    void setTransformRectVisible(bool on);
    bool isEditorVisible() const;
    void setRefLinesVisible(bool on);
    bool isRefLinesVisible() const;
    void setRefLinesLocked(bool on);
    bool isRefLinesLocked() const;
    void deleteRefLines();
    // Reads the current frame back as RGBA: a size below 0 asks for the device's own size, another
    // size renders the frame again at it. The caller frees the buffer with free(); null when there
    // is nothing to read.
    virtual void captureFrame(uint8_t** buffer, int32_t* width, int32_t* height, int32_t* bytesPerRow);

private:
    CGLCtrlMgr* control_ = nullptr;             // owned by the engine player
    PlayerDeviceDelegate* delegate_ = nullptr;  // the owning wrapper
    bool callbacksGiven_ = false;
};
