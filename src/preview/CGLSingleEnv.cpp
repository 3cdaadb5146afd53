/*
 * Passes events to one registered control and turns its answers into a cursor for the caller.
 * Events that come before a matching control is registered are dropped, and the mouse and drag
 * ones then report the arrow. The kind and the control pointer are the whole state here, so press
 * and drag state has to live in the control.
 */
#include "preview/CGLSingleEnv.h"

#include "preview/CGLCtrlBase.h"

CGLSingleEnv::CGLSingleEnv(int32_t ctrlKind) : kind(ctrlKind) {}

DragArea::MouseShape CGLSingleEnv::onMouseDown(MouseButton button, int modifiers, PairF pos) {
    DragArea::MouseShape shape = DragArea::Arrow;
    // The control may write a cursor and still return false; what it wrote counts only with true.
    // A handler that sets Move and returns false gives Arrow. The other mouse and drag methods
    // follow the same rule.
    return control != nullptr && control->onMouseDown(button, modifiers, shape, pos) ? shape : DragArea::Arrow;
}

DragArea::MouseShape CGLSingleEnv::onMouseMove(MouseButton button, int modifiers, PairF pos) {
    DragArea::MouseShape shape = DragArea::Arrow;
    return control != nullptr && control->onMouseMove(button, modifiers, shape, pos) ? shape : DragArea::Arrow;
}

DragArea::MouseShape CGLSingleEnv::onMouseUp(MouseButton button, int modifiers, PairF pos) {
    DragArea::MouseShape shape = DragArea::Arrow;
    return control != nullptr && control->onMouseUp(button, modifiers, shape, pos) ? shape : DragArea::Arrow;
}

DragArea::MouseShape CGLSingleEnv::onDoubleClick(MouseButton button, int modifiers, PairF pos) {
    DragArea::MouseShape shape = DragArea::Arrow;
    return control != nullptr && control->onDoubleClick(button, modifiers, shape, pos) ? shape : DragArea::Arrow;
}

DragArea::MouseShape CGLSingleEnv::onDragEnter(DragEnterFlags flags) {
    DragArea::MouseShape shape = DragArea::Arrow;
    return control != nullptr && control->onDragEnter(flags, shape) ? shape : DragArea::Arrow;
}

DragArea::MouseShape CGLSingleEnv::onDragMove(PairF pos) {
    DragArea::MouseShape shape = DragArea::Arrow;
    return control != nullptr && control->onDragMove(shape, pos) ? shape : DragArea::Arrow;
}

DragArea::MouseShape CGLSingleEnv::onDragExit() {
    DragArea::MouseShape shape = DragArea::Arrow;
    return control != nullptr && control->onDragExit(shape) ? shape : DragArea::Arrow;
}

DragArea::MouseShape CGLSingleEnv::onDrop() {
    DragArea::MouseShape shape = DragArea::Arrow;
    return control != nullptr && control->onDrop(shape) ? shape : DragArea::Arrow;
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
    // Null or a control of another kind leaves the present one in place, while a later one of the
    // right kind replaces it. With kind 3, registering kinds 1, 3 and 5 in turn keeps the one of
    // kind 3.
    if (candidate != nullptr && candidate->getKind() == kind) {
        control = candidate;
    }
}

void CGLSingleEnv::draw(double fileTime) {
    if (control != nullptr) {
        control->draw(fileTime);
    }
}
