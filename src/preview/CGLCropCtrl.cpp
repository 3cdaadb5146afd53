#include "preview/CGLCropCtrl.h"

#include <cmath>

CGLCropCtrl::CGLCropCtrl(CGLCtrlMgr* manager) : CGLCtrlBase(manager, kCrop) {}

CGLCropCtrl::~CGLCropCtrl() = default;

bool CGLCropCtrl::isNearPoint(double width, double height, double pointX, double pointY, double x, double y,
                              double scale) {
    return std::abs(x - pointX) < 12.0 * scale / width && std::abs(y - pointY) < 12.0 * scale / height;
}

bool CGLCropCtrl::onMouseDown(MouseButton button, int modifiers, DragArea::MouseShape& shape, PairF pos) {
    return CGLCtrlBase::onMouseDown(button, modifiers, shape, pos);
}

bool CGLCropCtrl::onMouseMove(MouseButton button, int modifiers, DragArea::MouseShape& shape, PairF pos) {
    return CGLCtrlBase::onMouseMove(button, modifiers, shape, pos);
}

bool CGLCropCtrl::onMouseUp(MouseButton button, int modifiers, DragArea::MouseShape& shape, PairF pos) {
    return CGLCtrlBase::onMouseUp(button, modifiers, shape, pos);
}

bool CGLCropCtrl::onDoubleClick(MouseButton button, int modifiers, DragArea::MouseShape& shape, PairF pos) {
    return CGLCtrlBase::onDoubleClick(button, modifiers, shape, pos);
}

bool CGLCropCtrl::onKey(KeyValue key) {
    return CGLCtrlBase::onKey(key);
}

bool CGLCropCtrl::onCancel() {
    return CGLCtrlBase::onCancel();
}

void CGLCropCtrl::onResize(int width, int height) {
    CGLCtrlBase::onResize(width, height);
}

void CGLCropCtrl::createPainter() {
    CGLCtrlBase::createPainter();
}

void CGLCropCtrl::draw(double fileTime) {
    CGLCtrlBase::draw(fileTime);
}
