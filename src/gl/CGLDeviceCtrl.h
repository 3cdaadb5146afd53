#pragma once
// The bookkeeping shared by the preview's device controls: the GL device (owned), the parent and
// the owned child controls, the control mask, the enabled flag, the owner's user data, the canvas
// size with its aspect-ratio callback, and the view scale.

#include <cstdint>
#include <vector>

class CGLDevice;

// A colour histogram of the shown frame: three arrays of `bins` floats (new[]), owned by the receiver.
struct HistogramRecord {
    float* red = nullptr;
    float* green = nullptr;
    float* blue = nullptr;
    int32_t bins = 256;
};

class CGLDeviceCtrl {
public:
    // fn (user, packed canvas size (width in the low half), width / height).
    using AspectRatioFn = void (*)(void* user, int64_t packedSize, double ratio);
    using HistogramFn = void (*)(void* user, HistogramRecord record);

    CGLDeviceCtrl(CGLDevice* device, CGLDeviceCtrl* parent);
    virtual ~CGLDeviceCtrl();
    CGLDeviceCtrl(const CGLDeviceCtrl&) = delete;
    CGLDeviceCtrl& operator=(const CGLDeviceCtrl&) = delete;

    CGLDevice* getDevice() const { return device; }
    CGLDeviceCtrl* getParent() const { return parent; }
    CGLDeviceCtrl* getRoot();
    std::vector<CGLDeviceCtrl*> getChildren() const { return children; }
    void removeChild(CGLDeviceCtrl* child);
    void detachParent() { parent = nullptr; }

    virtual void setCtrlMask(int32_t mask) { ctrlMask = mask; }
    int32_t getCtrlMask() const { return ctrlMask; }
    void setEnabled(bool on) { enabled = on; }
    bool isEnabled() const { return enabled; }
    void setUserData(void* data) { userData = data; }
    void* getUserData() const { return userData; }
    void setAspectRatioCallback(void* user, AspectRatioFn fn);
    void setHistogramCallback(void* user, HistogramFn fn);
    bool hasHistogramCallback() const { return histogramFn != nullptr; }
    void setCanvasSize(int32_t width, int32_t height);
    void getCanvasSize(int32_t* width, int32_t* height) const;
    void setScale(double value);
    double getScale() const { return scale; }
    void getDeviceSize(int* width, int* height) const;

protected:
    void notifyAspectRatio(int64_t packedSize, double ratio);
    // Hands the record to the histogram callback; without one its arrays are freed here.
    void notifyHistogram(HistogramRecord record);

    int32_t ctrlMask = 0xffff;
    CGLDevice* device = nullptr;
    CGLDeviceCtrl* parent = nullptr;
    std::vector<CGLDeviceCtrl*> children;  // owned
    bool enabled = true;
    void* userData = nullptr;
    int32_t canvasWidth = 1920;
    int32_t canvasHeight = 1080;
    double scale = 1.0;
    void* aspectUser = nullptr;
    AspectRatioFn aspectFn = nullptr;
    void* histogramUser = nullptr;
    HistogramFn histogramFn = nullptr;
};
