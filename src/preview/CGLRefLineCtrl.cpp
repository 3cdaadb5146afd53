#include "preview/CGLRefLineCtrl.h"

CGLRefLineCtrl::CGLRefLineCtrl(CGLCtrlMgr* manager) : CGLCtrlBase(manager, kRefLines) {}

CGLRefLineCtrl::~CGLRefLineCtrl() = default;

void CGLRefLineCtrl::clearLines() {
    dragged.value = -1.0;
    dragged2.value = -1.0;
    lines.clear();
}

int CGLRefLineCtrl::hitTestLine(double, double, DragArea::MouseShape*) const {
    return -1;
}

void CGLRefLineCtrl::placeLine(RefLine&, double, double) {}

void CGLRefLineCtrl::moveDragged(double, double) {}

void CGLRefLineCtrl::commitDrag() {}

bool CGLRefLineCtrl::onMouseDown(MouseButton button, int modifiers, DragArea::MouseShape& shape, PairF pos) {
    return CGLCtrlBase::onMouseDown(button, modifiers, shape, pos);
}

bool CGLRefLineCtrl::onMouseMove(MouseButton button, int modifiers, DragArea::MouseShape& shape, PairF pos) {
    return CGLCtrlBase::onMouseMove(button, modifiers, shape, pos);
}

bool CGLRefLineCtrl::onMouseUp(MouseButton button, int modifiers, DragArea::MouseShape& shape, PairF pos) {
    return CGLCtrlBase::onMouseUp(button, modifiers, shape, pos);
}

bool CGLRefLineCtrl::onDoubleClick(MouseButton button, int modifiers, DragArea::MouseShape& shape, PairF pos) {
    return CGLCtrlBase::onDoubleClick(button, modifiers, shape, pos);
}

bool CGLRefLineCtrl::onDragEnter(DragEnterFlags flags, DragArea::MouseShape& shape) {
    return CGLCtrlBase::onDragEnter(flags, shape);
}

bool CGLRefLineCtrl::onDragMove(DragArea::MouseShape& shape, PairF pos) {
    return CGLCtrlBase::onDragMove(shape, pos);
}

bool CGLRefLineCtrl::onDragExit(DragArea::MouseShape& shape) {
    return CGLCtrlBase::onDragExit(shape);
}

bool CGLRefLineCtrl::onDrop(DragArea::MouseShape& shape) {
    return CGLCtrlBase::onDrop(shape);
}

void CGLRefLineCtrl::createPainter() {
    CGLCtrlBase::createPainter();
}

void CGLRefLineCtrl::draw(double fileTime) {
    CGLCtrlBase::draw(fileTime);
}
