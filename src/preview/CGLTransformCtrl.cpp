#include "preview/CGLTransformCtrl.h"

#include "model/BlockResource.h"

CGLTransformCtrl::CGLTransformCtrl(CGLCtrlMgr* manager) : CGLCtrlBase(manager, kTransform) {}

CGLTransformCtrl::~CGLTransformCtrl() = default;

void CGLTransformCtrl::selectBlock(BlockResource* block) {
    selectedBlock = block;
    transformer = nullptr;
}

void CGLTransformCtrl::reselect() {
    selectBlock(selectedBlock);
}

ObjectAttribute* CGLTransformCtrl::getSelectedAttribute() const {
    return selectedBlock != nullptr ? selectedBlock->GetAttribute() : nullptr;
}

void CGLTransformCtrl::beginEdit() {}

void CGLTransformCtrl::endEdit() {
    changed = false;
}

bool CGLTransformCtrl::onMouseDown(MouseButton button, int modifiers, DragArea::MouseShape& shape, PairF pos) {
    return CGLCtrlBase::onMouseDown(button, modifiers, shape, pos);
}

bool CGLTransformCtrl::onMouseMove(MouseButton button, int modifiers, DragArea::MouseShape& shape, PairF pos) {
    return CGLCtrlBase::onMouseMove(button, modifiers, shape, pos);
}

bool CGLTransformCtrl::onMouseUp(MouseButton button, int modifiers, DragArea::MouseShape& shape, PairF pos) {
    return CGLCtrlBase::onMouseUp(button, modifiers, shape, pos);
}

bool CGLTransformCtrl::onDoubleClick(MouseButton button, int modifiers, DragArea::MouseShape& shape, PairF pos) {
    return CGLCtrlBase::onDoubleClick(button, modifiers, shape, pos);
}

bool CGLTransformCtrl::onKey(KeyValue key) {
    return CGLCtrlBase::onKey(key);
}

bool CGLTransformCtrl::onCancel() {
    return CGLCtrlBase::onCancel();
}

void CGLTransformCtrl::onResize(int width, int height) {
    CGLCtrlBase::onResize(width, height);
}

void CGLTransformCtrl::createPainter() {
    CGLCtrlBase::createPainter();
}

void CGLTransformCtrl::draw(double fileTime) {
    CGLCtrlBase::draw(fileTime);
}
