#include "preview/CGLSubtitleCtrl.h"

CGLSubtitleCtrl::CGLSubtitleCtrl(CGLCtrlMgr* manager) : CGLCtrlBase(manager, kSubtitle) {}

CGLSubtitleCtrl::~CGLSubtitleCtrl() = default;

void CGLSubtitleCtrl::setTarget(ObjectAttribute* title, CVideoTransformer* rect) {
    attribute = title;
    transformer = rect;
}

void CGLSubtitleCtrl::refresh(ObjectAttribute*) {}

void CGLSubtitleCtrl::refreshAll(ObjectAttribute*) {}

void CGLSubtitleCtrl::beginTextEditing() {}

void CGLSubtitleCtrl::endTextEditing() {
    textEditing = false;
}

void CGLSubtitleCtrl::beginEdit() {}

void CGLSubtitleCtrl::notifyChanged() {}

void CGLSubtitleCtrl::endEdit() {
    changed = false;
}

void CGLSubtitleCtrl::setActive(bool on) {
    CGLCtrlBase::setActive(on);
}

bool CGLSubtitleCtrl::onMouseDown(MouseButton button, int modifiers, DragArea::MouseShape& shape, PairF pos) {
    return CGLCtrlBase::onMouseDown(button, modifiers, shape, pos);
}

bool CGLSubtitleCtrl::onMouseMove(MouseButton button, int modifiers, DragArea::MouseShape& shape, PairF pos) {
    return CGLCtrlBase::onMouseMove(button, modifiers, shape, pos);
}

bool CGLSubtitleCtrl::onMouseUp(MouseButton button, int modifiers, DragArea::MouseShape& shape, PairF pos) {
    return CGLCtrlBase::onMouseUp(button, modifiers, shape, pos);
}

bool CGLSubtitleCtrl::onDoubleClick(MouseButton button, int modifiers, DragArea::MouseShape& shape, PairF pos) {
    return CGLCtrlBase::onDoubleClick(button, modifiers, shape, pos);
}

bool CGLSubtitleCtrl::onKey(KeyValue key) {
    return CGLCtrlBase::onKey(key);
}

bool CGLSubtitleCtrl::onText(const std::u16string& text) {
    return CGLCtrlBase::onText(text);
}

bool CGLSubtitleCtrl::onCancel() {
    return CGLCtrlBase::onCancel();
}

void CGLSubtitleCtrl::onResize(int width, int height) {
    CGLCtrlBase::onResize(width, height);
}
