#pragma once
// A device with its own GL context, shared with the compile context.
//
// On screen it draws into the native window that the user interface view hands over (an EGL window
// surface); the view reports its frame, scale and input through the methods below and runs
// displayCycle when it repaints. Off screen it has no window and renders into framebuffer objects.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>

#include "gl/CGLDevice.h"

class EglContext;
class EglWindowSurface;

// The view's frame in points, in its parent's coordinates.
struct ViewFrameState {
    double x = 0.0;
    double y = 0.0;
    double width = 0.0;
    double height = 0.0;
};

// A mouse event as the view reports it, at a normalised position. Types: 1 press with click count 1,
// 2 release, 3 move, 4 move with a button held, 5 press with click count 2.
struct ViewMouseState {
    int32_t type = 0;
    int32_t button = 0;  // a MouseButton value
    double x = 0.0;
    double y = 0.0;
};

// A reference-line drag over the view, at a normalised position. Types: 0 start, 1 move, 2 exit, 3 end;
// lineType and lineColor together are the DragEnterFlags of a start.
struct ViewDragInfo {
    double x = 0.0;
    double y = 0.0;
    int32_t type = 0;
    int32_t lineType = 0;
    uint32_t lineColor = 0;
};

class EglGLDevice : public CGLDevice {
public:
    EglGLDevice(void* shareContext, bool offscreen);
    ~EglGLDevice() override;

    bool isReady() override { return context_ != nullptr; }
    void makeCurrent() override;
    void doneCurrent() override;
    // The drawable's size in pixels: the view's frame in points times the backing scale factor, so
    // that the picture and the controls fill the window on a high-density screen too.
    void getSize(int* width, int* height) override;
    double backingScaleFactor() override { return backingScale_.load(); }
    // Posts an update task to the main thread when an update callback is set.
    void requestUpdate(void* data) override;
    // New content was rendered outside the window's draw cycle: on screen, with a window, posts one
    // display cycle to the main thread (presents before it runs share it); nothing off screen.
    void present() override;
    void beginTextInput() override { textInputActive_ = true; }
    void endTextInput() override { textInputActive_ = false; }
    bool isTextInputActive() override { return textInputActive_; }

    bool isOffscreen() const { return offscreen_; }

    // View side. The native window (an X window id); false when no surface can be made on it.
    bool setNativeWindow(std::uintptr_t nativeWindow);
    // The view's frame changed: stored, then the resize dispatcher with the size in pixels.
    void setFrame(const ViewFrameState& frame);
    // Pixels per point of the view's screen, as the view reads it (before it reports its frame).
    void updateBackingScaleFactor(double scale);
    // The view's mouse event, passed to the matching dispatcher; the cursor shape to show (7, the
    // arrow, for an unknown type).
    int mouseEvent(const ViewMouseState& state, int modifiers);
    // The view's line-drag event, passed to the matching dispatcher; the cursor shape to show (7 for an
    // unknown type).
    int dragEvent(const ViewDragInfo& info);

    // One display cycle: clears the window to opaque black, runs the draw callback with the window's
    // framebuffer and shows the result. False without a window or context.
    bool displayCycle();
    // The same cycle into a framebuffer object of this device's own context instead of the window
    // (an off-screen device has none); nothing is shown. False without a context.
    bool displayCycleInto(unsigned int framebuffer);

    // Empties the update, draw, resize and input callbacks, then runs the main-thread tasks already
    // posted (for 1/12 s at most) so that they find no callback before the owner deletes the device.
    static void breakConnections(EglGLDevice* device);

private:
    std::pair<int, int> pixelSize() const;
    // Clears `framebuffer` to opaque black and runs the draw callback with it; the context is current.
    void drawCycle(unsigned int framebuffer);

    std::unique_ptr<EglContext> context_;
    std::unique_ptr<EglWindowSurface> surface_;
    bool offscreen_ = false;
    ViewFrameState frameState_;  // set by the view's thread, read by players' threads
    mutable std::mutex frameLock_;
    std::atomic<double> backingScale_{1.0};
    bool textInputActive_ = false;
    std::mutex cycleLock_;                 // the draw cycle against emptying the callbacks
    std::atomic<bool> displayPosted_{false};  // a display cycle waits on the main queue
    std::shared_ptr<EglGLDevice*> alive_;  // posted tasks hold a weak reference
};
