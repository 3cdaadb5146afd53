#pragma once
// The engine's abstract OpenGL drawing surface: a context handed to the engine through a few virtual
// operations, and the engine's reactions to window-system events as stored callbacks. The platform
// surface turns native events into calls of the dispatchers. Devices are made by genGLDevice only.
//
// A GL user calls prepare, makeCurrent, does its GL work, then doneCurrent.

#include <atomic>
#include <functional>
#include <string>

#include "geometry/DragArea.h"
#include "gl/GLInputTypes.h"

class CGLDevice {
public:
    using ContextReleaseCallback = std::function<void()>;
    using UpdateCallback = std::function<void(void*)>;
    using DrawCallback = std::function<void(unsigned int)>;
    using MouseCallback = std::function<DragArea::MouseShape(PairF, MouseButton, int)>;
    using KeyCallback = std::function<void(KeyValue)>;
    using TextCallback = std::function<void(const std::u16string&)>;
    using CancelCallback = std::function<void()>;
    using ResizeCallback = std::function<void(int, int)>;
    using DragEnterCallback = std::function<DragArea::MouseShape(DragEnterFlags)>;
    using DragMoveCallback = std::function<DragArea::MouseShape(PairF)>;
    using DragCallback = std::function<DragArea::MouseShape()>;

    explicit CGLDevice(void* shareContext);
    virtual ~CGLDevice();
    CGLDevice(const CGLDevice&) = delete;
    CGLDevice& operator=(const CGLDevice&) = delete;

    virtual bool isReady() { return true; }
    virtual void prepare() {}
    virtual void makeCurrent() = 0;
    virtual void doneCurrent() = 0;
    virtual void endDraw() {}
    // Drawable size in points.
    virtual void getSize(int* width, int* height);
    virtual void setScale(double /*scale*/) {}
    virtual double backingScaleFactor() { return 1.0; }
    virtual void requestUpdate(void* /*data*/) {}
    virtual void present() {}
    virtual void beginTextInput() = 0;
    virtual void endTextInput() = 0;
    virtual bool isTextInputActive() = 0;

    void setContextReleaseCallback(ContextReleaseCallback cb);
    void setUpdateCallbacks(UpdateCallback update, DrawCallback draw);
    void setInputCallbacks(MouseCallback mousePress, MouseCallback mouseMove, MouseCallback mouseRelease,
                           MouseCallback mouseDoubleClick, KeyCallback key, KeyCallback secondKey,
                           TextCallback text, CancelCallback cancel, DragEnterCallback dragEnter,
                           DragMoveCallback dragMove, DragCallback dragExit, DragCallback dragEnd);
    void setResizeCallback(ResizeCallback cb);

    void* getContext() const { return context; }
    // Safe from any thread: the player's display thread asks before it posts an update.
    bool hasUpdateCallback() const { return hasUpdate_.load(); }

    DragArea::MouseShape onMousePress(PairF pos, MouseButton button, int modifiers);
    DragArea::MouseShape onMouseMove(PairF pos, MouseButton button, int modifiers);
    DragArea::MouseShape onMouseRelease(PairF pos, MouseButton button, int modifiers);
    DragArea::MouseShape onMouseDoubleClick(PairF pos, MouseButton button, int modifiers);
    DragArea::MouseShape onDragEnter(DragEnterFlags flags);
    DragArea::MouseShape onDragMove(PairF pos);
    DragArea::MouseShape onDragExit();
    DragArea::MouseShape onDragEnd();
    void onKey(KeyValue key);
    void onSecondKey(KeyValue key);
    void onText(const std::u16string& text);
    void onCancel();
    void onContextRelease();
    void onUpdate(void* data);
    void onDraw(unsigned int framebuffer);
    // Runs the resize callback when set, then always requests an update with no data.
    void onResize(int width, int height);

protected:
    void* context = nullptr;       // a context held by the device itself (the compile device only)
    void* shareContext = nullptr;  // not owned

    // Empties the update, draw, resize and input callbacks (not the context-release one).
    void clearViewCallbacks();

private:
    ContextReleaseCallback contextRelease_;
    UpdateCallback update_;
    // Whether update_ is set; update_ itself is read and written on the GUI thread only.
    std::atomic<bool> hasUpdate_{false};
    DrawCallback draw_;
    MouseCallback mousePress_;
    MouseCallback mouseMove_;
    MouseCallback mouseRelease_;
    MouseCallback mouseDoubleClick_;
    KeyCallback key_;
    KeyCallback secondKey_;
    TextCallback text_;
    CancelCallback cancel_;
    ResizeCallback resize_;
    DragEnterCallback dragEnter_;
    DragMoveCallback dragMove_;
    DragCallback dragExit_;
    DragCallback dragEnd_;
};
