/*
 * Gives an environment its defaults: input is ignored, cursor requests are answered with the arrow
 * and a selection has no effect, so a derived class overrides only the events it handles.
 * Registered controls are kept by kind for ctrlOfKind.
 */
#include "preview/CGLEnvBase.h"

#include "preview/CGLCtrlBase.h"

CGLEnvBase::~CGLEnvBase() = default;

void CGLEnvBase::selectBlock(BlockResource*) {}

DragArea::MouseShape CGLEnvBase::onMouseDown(MouseButton, int, PairF) {
    return DragArea::Arrow;
}

DragArea::MouseShape CGLEnvBase::onMouseMove(MouseButton, int, PairF) {
    return DragArea::Arrow;
}

DragArea::MouseShape CGLEnvBase::onMouseUp(MouseButton, int, PairF) {
    return DragArea::Arrow;
}

DragArea::MouseShape CGLEnvBase::onDoubleClick(MouseButton, int, PairF) {
    return DragArea::Arrow;
}

DragArea::MouseShape CGLEnvBase::onDragEnter(DragEnterFlags) {
    return DragArea::Arrow;
}

DragArea::MouseShape CGLEnvBase::onDragMove(PairF) {
    return DragArea::Arrow;
}

DragArea::MouseShape CGLEnvBase::onDragExit() {
    return DragArea::Arrow;
}

DragArea::MouseShape CGLEnvBase::onDrop() {
    return DragArea::Arrow;
}

void CGLEnvBase::onKey(KeyValue) {}

void CGLEnvBase::onAuxKey(KeyValue) {}

void CGLEnvBase::onText(const std::u16string&) {}

void CGLEnvBase::onCancel() {}

void CGLEnvBase::onResize(int, int) {}

// An override that does not call this one, as in CGLMainEnv, leaves the map empty, and ctrlOfKind
// then returns null for every kind.
void CGLEnvBase::registerCtrl(CGLCtrlBase* control) {
    if (control != nullptr) {
        ctrls[control->getKind()] = control;
    }
}

CGLCtrlBase* CGLEnvBase::ctrlOfKind(int32_t kind) const {
    const auto it = ctrls.find(kind);
    return it != ctrls.end() ? it->second : nullptr;
}
