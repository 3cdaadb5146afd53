#pragma once
// The hand-off of composited frame trees between a player's display thread and the main thread of
// a preview view. The display thread posts a tree (and the one that follows it) and may wait until
// it has been shown; the device's update pass, on the main thread, uploads the pending trees'
// pictures into textures from the control's texture pool, shows them and releases the waiters.
// The control never owns the trees; their owner hands their textures back with releaseTextures.

#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "gl/CGLDeviceCtrl.h"

class FrameNode;
class TexturePool;
class VideoTexture;

class CGLPlayCtrl : public CGLDeviceCtrl {
public:
    CGLPlayCtrl(CGLDevice* device, CGLDeviceCtrl* parent);
    ~CGLPlayCtrl() override;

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
    void releaseTextures(const std::vector<VideoTexture*>& textures);

    // Main thread side: the device's update pass (null target: show the pending tree; the value -1:
    // redraw only).
    void onUpdate(void* target);
    void requestFullRedraw();
    void requestUpdate();
    void clearDisplay();

    void setClearColor(float red, float green, float blue, float alpha);
    void getClearColor(float* red, float* green, float* blue, float* alpha) const;
    void setDrawBackground(bool on);
    bool getDrawBackground() const { return drawBackground; }

    FrameNode* getCurrentFrame() const { return currentFrame; }
    std::mutex& getDisplayMutex() { return displayMutex; }
    // The pool of the shown textures; null until the first update pass.
    TexturePool* getTexturePool() const { return texturePool.get(); }

private:
    bool deviceReady();

    std::mutex displayMutex;
    std::condition_variable displayCond;
    FrameNode* pendingFrame = nullptr;
    FrameNode* prefetchFrame = nullptr;
    FrameNode* currentFrame = nullptr;
    bool stopped = false;
    bool fullRedrawPending = false;
    std::unique_ptr<TexturePool> texturePool;
    bool selectionDirty = false;
    bool drawBackground = false;
    float clearColor[4] = {0.0f, 0.0f, 0.0f, 0.0f};
};
