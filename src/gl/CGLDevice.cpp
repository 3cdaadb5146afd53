/*
 * Passes window-system events to the engine through stored callbacks. The setters move the
 * callbacks in, and each dispatcher runs its own one synchronously on the calling thread, or skips
 * it when unset. Mouse and drag dispatchers also return the pointer shape the callback chose. Only
 * the flag beside the update callback is atomic; the callbacks have no lock, so setting and
 * dispatching them belong on one thread.
 */
#include "gl/CGLDevice.h"

#include <utility>

namespace {

// Calling an empty std::function throws std::bad_function_call, so an unset mouse or drag callback
// gives the arrow shape instead.
template <typename Callback, typename... Args>
DragArea::MouseShape shapeOf(const Callback& cb, Args... args) {
    if (!cb) {
        return DragArea::Arrow;
    }
    return cb(args...);
}

}  // namespace

CGLDevice::CGLDevice(void* share) : shareContext(share) {}

CGLDevice::~CGLDevice() = default;

// The size reported by a device that does not override this. Either pointer may be null when the
// caller wants only the other value.
void CGLDevice::getSize(int* width, int* height) {
    if (width != nullptr) {
        *width = 1920;
    }
    if (height != nullptr) {
        *height = 1080;
    }
}

void CGLDevice::setContextReleaseCallback(ContextReleaseCallback cb) {
    contextRelease_ = std::move(cb);
}

void CGLDevice::setUpdateCallbacks(UpdateCallback update, DrawCallback draw) {
    // Must come before the move below: a moved-from std::function is left in an unspecified state,
    // so testing `update` afterwards could store the wrong flag.
    hasUpdate_.store(static_cast<bool>(update));
    update_ = std::move(update);
    draw_ = std::move(draw);
}

void CGLDevice::setInputCallbacks(MouseCallback mousePress, MouseCallback mouseMove,
                                  MouseCallback mouseRelease, MouseCallback mouseDoubleClick, KeyCallback key,
                                  KeyCallback secondKey, TextCallback text, CancelCallback cancel,
                                  DragEnterCallback dragEnter, DragMoveCallback dragMove,
                                  DragCallback dragExit, DragCallback dragEnd) {
    mousePress_ = std::move(mousePress);
    mouseMove_ = std::move(mouseMove);
    mouseRelease_ = std::move(mouseRelease);
    mouseDoubleClick_ = std::move(mouseDoubleClick);
    key_ = std::move(key);
    secondKey_ = std::move(secondKey);
    text_ = std::move(text);
    cancel_ = std::move(cancel);
    dragEnter_ = std::move(dragEnter);
    dragMove_ = std::move(dragMove);
    dragExit_ = std::move(dragExit);
    dragEnd_ = std::move(dragEnd);
}

void CGLDevice::setResizeCallback(ResizeCallback cb) {
    resize_ = std::move(cb);
}

// Goes through the setters so that hasUpdate_ drops to false together with update_; emptying
// update_ directly would leave hasUpdateCallback answering true.
void CGLDevice::clearViewCallbacks() {
    setUpdateCallbacks({}, {});
    setInputCallbacks({}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {});
    resize_ = {};
}

DragArea::MouseShape CGLDevice::onMousePress(PairF pos, MouseButton button, int modifiers) {
    return shapeOf(mousePress_, pos, button, modifiers);
}

DragArea::MouseShape CGLDevice::onMouseMove(PairF pos, MouseButton button, int modifiers) {
    return shapeOf(mouseMove_, pos, button, modifiers);
}

DragArea::MouseShape CGLDevice::onMouseRelease(PairF pos, MouseButton button, int modifiers) {
    return shapeOf(mouseRelease_, pos, button, modifiers);
}

DragArea::MouseShape CGLDevice::onMouseDoubleClick(PairF pos, MouseButton button, int modifiers) {
    return shapeOf(mouseDoubleClick_, pos, button, modifiers);
}

DragArea::MouseShape CGLDevice::onDragEnter(DragEnterFlags flags) {
    return shapeOf(dragEnter_, flags);
}

DragArea::MouseShape CGLDevice::onDragMove(PairF pos) {
    return shapeOf(dragMove_, pos);
}

DragArea::MouseShape CGLDevice::onDragExit() {
    return shapeOf(dragExit_);
}

DragArea::MouseShape CGLDevice::onDragEnd() {
    return shapeOf(dragEnd_);
}

void CGLDevice::onKey(KeyValue key) {
    if (key_) {
        key_(key);
    }
}

void CGLDevice::onSecondKey(KeyValue key) {
    if (secondKey_) {
        secondKey_(key);
    }
}

void CGLDevice::onText(const std::u16string& text) {
    if (text_) {
        text_(text);
    }
}

void CGLDevice::onCancel() {
    if (cancel_) {
        cancel_();
    }
}

void CGLDevice::onContextRelease() {
    if (contextRelease_) {
        contextRelease_();
    }
}

void CGLDevice::onUpdate(void* data) {
    if (update_) {
        update_(data);
    }
}

void CGLDevice::onDraw(unsigned int framebuffer) {
    if (draw_) {
        draw_(framebuffer);
    }
}

void CGLDevice::onResize(int width, int height) {
    if (resize_) {
        resize_(width, height);
    }
    // Outside the check, so a resize asks for a redraw even without a callback, and after it, so
    // the request follows whatever the callback changed.
    requestUpdate(nullptr);
}
