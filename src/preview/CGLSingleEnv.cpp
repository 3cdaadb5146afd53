#include "preview/CGLSingleEnv.h"

#include "preview/CGLCtrlBase.h"
#include "preview/CursorOffer.h"

CGLSingleEnv::CGLSingleEnv(int32_t ctrlKind) : kind(ctrlKind) {}

DragArea::MouseShape CGLSingleEnv::onMouseDown(MouseButton button, int modifiers, PairF pos) {
    return offerCursor(control, [&](CGLCtrlBase& c, DragArea::MouseShape& shape) {
        return c.onMouseDown(button, modifiers, shape, pos);
    });
}

DragArea::MouseShape CGLSingleEnv::onMouseMove(MouseButton button, int modifiers, PairF pos) {
    return offerCursor(control, [&](CGLCtrlBase& c, DragArea::MouseShape& shape) {
        return c.onMouseMove(button, modifiers, shape, pos);
    });
}

DragArea::MouseShape CGLSingleEnv::onMouseUp(MouseButton button, int modifiers, PairF pos) {
    return offerCursor(control, [&](CGLCtrlBase& c, DragArea::MouseShape& shape) {
        return c.onMouseUp(button, modifiers, shape, pos);
    });
}

DragArea::MouseShape CGLSingleEnv::onDoubleClick(MouseButton button, int modifiers, PairF pos) {
    return offerCursor(control, [&](CGLCtrlBase& c, DragArea::MouseShape& shape) {
        return c.onDoubleClick(button, modifiers, shape, pos);
    });
}

DragArea::MouseShape CGLSingleEnv::onDragEnter(DragEnterFlags flags) {
    return offerCursor(
        control, [&](CGLCtrlBase& c, DragArea::MouseShape& shape) { return c.onDragEnter(flags, shape); });
}

DragArea::MouseShape CGLSingleEnv::onDragMove(PairF pos) {
    return offerCursor(control,
                       [&](CGLCtrlBase& c, DragArea::MouseShape& shape) { return c.onDragMove(shape, pos); });
}

DragArea::MouseShape CGLSingleEnv::onDragExit() {
    return offerCursor(control,
                       [&](CGLCtrlBase& c, DragArea::MouseShape& shape) { return c.onDragExit(shape); });
}

DragArea::MouseShape CGLSingleEnv::onDrop() {
    return offerCursor(control, [&](CGLCtrlBase& c, DragArea::MouseShape& shape) { return c.onDrop(shape); });
}

void CGLSingleEnv::onKey(KeyValue key) {
    if (control != nullptr) {
        control->onKey(key);
    }
}

void CGLSingleEnv::onAuxKey(KeyValue key) {
    if (control != nullptr) {
        control->onAuxKey(key);
    }
}

void CGLSingleEnv::onText(const std::u16string& text) {
    if (control != nullptr) {
        control->onText(text);
    }
}

void CGLSingleEnv::onCancel() {
    if (control != nullptr) {
        control->onCancel();
    }
}

void CGLSingleEnv::onResize(int width, int height) {
    if (control != nullptr) {
        control->onResize(width, height);
    }
}

void CGLSingleEnv::registerCtrl(CGLCtrlBase* candidate) {
    if (candidate != nullptr && candidate->getKind() == kind) {
        control = candidate;
    }
}

void CGLSingleEnv::draw(double fileTime) {
    if (control != nullptr) {
        control->draw(fileTime);
    }
}
