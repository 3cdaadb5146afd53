#include "preview/CGLMainEnv.h"

#include "model/TextEffectBlock.h"
#include "preview/CGLRefLineCtrl.h"
#include "preview/CGLSubtitleCtrl.h"
#include "preview/CGLTransformCtrl.h"

namespace {

// The attribute of a title block, null for any other block.
ObjectAttribute* titleOf(BlockResource* block) {
    auto* title = dynamic_cast<TextEffectBlock*>(block);
    return title != nullptr ? title->GetAttribute() : nullptr;
}

}  // namespace

void CGLMainEnv::selectBlock(BlockResource* block) {
    if (subtitle == nullptr) {
        return;
    }
    ObjectAttribute* title = titleOf(block);
    subtitle->setTarget(title, title != nullptr && transform != nullptr ? transform->getTransformer() : nullptr);
}

bool CGLMainEnv::retargetSubtitle() {
    if (subtitle == nullptr) {
        return false;
    }
    ObjectAttribute* title = transform != nullptr ? titleOf(transform->getSelectedBlock()) : nullptr;
    subtitle->setTarget(title, title != nullptr ? transform->getTransformer() : nullptr);
    return title != nullptr;
}

DragArea::MouseShape CGLMainEnv::onMouseDown(MouseButton button, int modifiers, PairF pos) {
    DragArea::MouseShape shape = DragArea::Arrow;
    if (referenceLines != nullptr && referenceLines->onMouseDown(button, modifiers, shape, pos)) {
        return shape;
    }
    if (subtitle != nullptr && subtitle->onMouseDown(button, modifiers, shape, pos)) {
        return shape;
    }
    if (transform == nullptr || !transform->onMouseDown(button, modifiers, shape, pos)) {
        shape = DragArea::Arrow;
    }
    // The press may have selected a title: the subtitle control takes it over in the same press.
    if (retargetSubtitle()) {
        subtitle->onMouseDown(button, modifiers, shape, pos);
    }
    return shape;
}

DragArea::MouseShape CGLMainEnv::onMouseMove(MouseButton button, int modifiers, PairF pos) {
    DragArea::MouseShape shape = DragArea::Arrow;
    for (CGLCtrlBase* control : {static_cast<CGLCtrlBase*>(referenceLines), static_cast<CGLCtrlBase*>(subtitle),
                                 static_cast<CGLCtrlBase*>(transform)}) {
        if (control != nullptr && control->onMouseMove(button, modifiers, shape, pos)) {
            return shape;
        }
    }
    return DragArea::Arrow;
}

DragArea::MouseShape CGLMainEnv::onMouseUp(MouseButton button, int modifiers, PairF pos) {
    DragArea::MouseShape shape = DragArea::Arrow;
    if (referenceLines != nullptr) {
        referenceLines->onMouseUp(button, modifiers, shape, pos);
    }
    if (subtitle != nullptr) {
        subtitle->onMouseUp(button, modifiers, shape, pos);
    }
    if (transform != nullptr && transform->onMouseUp(button, modifiers, shape, pos)) {
        return shape;
    }
    return DragArea::Arrow;
}

DragArea::MouseShape CGLMainEnv::onDoubleClick(MouseButton button, int modifiers, PairF pos) {
    DragArea::MouseShape shape = DragArea::Arrow;
    if (referenceLines != nullptr && referenceLines->onDoubleClick(button, modifiers, shape, pos)) {
        return shape;
    }
    if (subtitle != nullptr && subtitle->onDoubleClick(button, modifiers, shape, pos)) {
        return shape;
    }
    if (transform != nullptr) {
        transform->onDoubleClick(button, modifiers, shape, pos);
    }
    if (retargetSubtitle()) {
        subtitle->onMouseDown(button, modifiers, shape, pos);
    }
    return shape;
}

DragArea::MouseShape CGLMainEnv::onDragEnter(DragEnterFlags flags) {
    DragArea::MouseShape shape = DragArea::Arrow;
    if (referenceLines != nullptr && referenceLines->onDragEnter(flags, shape)) {
        return shape;
    }
    return DragArea::Arrow;
}

DragArea::MouseShape CGLMainEnv::onDragMove(PairF pos) {
    DragArea::MouseShape shape = DragArea::Arrow;
    if (referenceLines != nullptr && referenceLines->onDragMove(shape, pos)) {
        return shape;
    }
    return DragArea::Arrow;
}

DragArea::MouseShape CGLMainEnv::onDragExit() {
    DragArea::MouseShape shape = DragArea::Arrow;
    if (referenceLines != nullptr && referenceLines->onDragExit(shape)) {
        return shape;
    }
    return DragArea::Arrow;
}

DragArea::MouseShape CGLMainEnv::onDrop() {
    DragArea::MouseShape shape = DragArea::Arrow;
    if (referenceLines != nullptr && referenceLines->onDrop(shape)) {
        return shape;
    }
    return DragArea::Arrow;
}

void CGLMainEnv::onKey(KeyValue key) {
    if (subtitle != nullptr && subtitle->onKey(key)) {
        return;
    }
    // Escape deselects in the transform control: the title's editing goes with the selection.
    if (transform != nullptr && transform->onKey(key) && transform->getSelectedBlock() == nullptr &&
        subtitle != nullptr) {
        subtitle->setTarget(nullptr, nullptr);
    }
}

void CGLMainEnv::onAuxKey(KeyValue) {}

void CGLMainEnv::onText(const std::u16string& text) {
    if (subtitle != nullptr) {
        subtitle->onText(text);
    }
}

void CGLMainEnv::onCancel() {
    if (subtitle != nullptr && subtitle->onCancel()) {
        return;
    }
    if (transform != nullptr) {
        transform->onCancel();
    }
}

void CGLMainEnv::onResize(int width, int height) {
    if (transform != nullptr) {
        transform->onResize(width, height);
    }
    if (subtitle != nullptr) {
        subtitle->onResize(width, height);
    }
}

void CGLMainEnv::registerCtrl(CGLCtrlBase* control) {
    if (auto* t = dynamic_cast<CGLTransformCtrl*>(control)) {
        transform = t;
    } else if (auto* s = dynamic_cast<CGLSubtitleCtrl*>(control)) {
        subtitle = s;
    } else if (auto* r = dynamic_cast<CGLRefLineCtrl*>(control)) {
        referenceLines = r;
    }
}

void CGLMainEnv::draw(double fileTime) {
    if (transform != nullptr) {
        transform->draw(fileTime);
    }
    if (referenceLines != nullptr) {
        referenceLines->draw(fileTime);
    }
}
