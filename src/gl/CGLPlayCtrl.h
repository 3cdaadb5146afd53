#pragma once
// The hand-off of composited frame trees between a player's display thread and the main thread of
// a preview view. The display thread posts a tree (and the one that follows it) and may wait until
// it has been shown; the device's update pass, on the main thread, uploads the pending trees'
// pictures into textures from the control's texture pool, shows them and releases the waiters.
// The control never owns the trees; their owner hands their textures back with releaseTextures.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "gl/CGLDeviceCtrl.h"

class CFrameRenderer;
class FrameNode;
class TexturePool;
class VideoTexture;

class CGLPlayCtrl : public CGLDeviceCtrl {
public:
    CGLPlayCtrl(CGLDevice* device, CGLDeviceCtrl* parent);
    // Stops the display first (waiters wake), then frees the GL objects with the context current.
    ~CGLPlayCtrl() override;

    // The size a view of (width, height) composites at: at most 1920x1080, the view's shape kept.
    static void renderSize(int& width, int& height);
    // A histogram of RGBA pixels: for each channel 256 bins, each pixel adding 50 / count.
    static HistogramRecord histogramOf(const uint8_t* pixels, size_t count);

    void setCtrlMask(int32_t mask) override;

    // Display thread side.
    void resume();
    void stop();
    // Ignored while stopped; otherwise a non-null `frame` becomes the current frame, both become
    // pending, and an update of the view is requested.
    virtual void postFrame(FrameNode* frame, FrameNode* next);
    // True when nothing is pending or the device cannot draw.
    virtual bool isFrameShown();
    // Blocks while a tree is pending and the device can draw.
    virtual void waitFrameShown();
    // Whether a display thread is blocked in waitFrameShown.
    bool hasDisplayWaiter();
    void releaseTextures(const std::vector<VideoTexture*>& textures);

    // Main thread side: the device's update pass (null target: show the pending tree; the value -1:
    // redraw only).
    void onUpdate(void* target);
    // The layer's draw pass: the composited frame over the whole view, then the controls.
    void onDraw(unsigned int framebuffer);
    void onContextRelease();
    // Composites `frame` into this view at once and presents it.
    void renderFrame(FrameNode* frame);
    // Reads the composited frame back (see readFrame in the class comment); the caller frees *data.
    // Width and height -1 read the shown frame; another size composites the current frame at it.
    void readFrame(uint8_t** data, int* width, int* height, int* stride);
    CFrameRenderer* getRenderer() const { return renderer.get(); }
    // Overridden by the manager: the controls drawn over the frame, and their painters.
    virtual void drawControls(double /*fileTime*/) {}
    virtual void createControlPainters() {}
    virtual void refreshSelection() {}
    // How many update passes composited a frame into this view (any thread), and the main thread's
    // report after each such pass, once the frame was handed to the view (empty: none).
    uint64_t framesShown() const { return shownCount.load(); }
    void setFrameShownCallback(std::function<void()> callback) { frameShownCallback = std::move(callback); }
    void requestFullRedraw();
    // A child asks its root's device to re-render it; a root asks its own device to show its frame.
    void requestUpdate();
    // Redraws the view and its controls without compositing the frame again.
    void requestControlsUpdate();
    // Passes `target` to the device's update request as it stands.
    void forwardUpdate(void* target);
    void clearDisplay();

    void setClearColor(float red, float green, float blue, float alpha);
    void getClearColor(float* red, float* green, float* blue, float* alpha) const;
    void setDrawBackground(bool on);
    bool getDrawBackground() const { return drawBackground; }

    FrameNode* getCurrentFrame() const { return currentFrame; }
    std::mutex& getDisplayMutex() { return displayMutex; }
    // The pool of the shown textures; null until the first update pass.
    TexturePool* getTexturePool() const { return texturePool.get(); }

protected:
    void ensureRenderer();
    void computeHistogram();

private:
    bool deviceReady();
    // Within the update pass, after children rendered: makes this device's context current again.
    void rebindAfterChildren();
    // Forgets the three frames and wakes every waiter; displayMutex is held.
    void dropFramesLocked();

    std::mutex displayMutex;
    std::condition_variable displayCond;
    FrameNode* pendingFrame = nullptr;
    FrameNode* prefetchFrame = nullptr;
    FrameNode* currentFrame = nullptr;
    bool stopped = false;
    int waiters = 0;  // display threads inside waitFrameShown
    bool fullRedrawPending = false;
    std::unique_ptr<TexturePool> texturePool;
    std::unique_ptr<CFrameRenderer> renderer;
    bool selectionDirty = false;  // guarded by displayMutex
    bool drawBackground = false;
    float clearColor[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    std::atomic<uint64_t> shownCount{0};
    std::function<void()> frameShownCallback;  // main thread
};
