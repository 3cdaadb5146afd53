/*
 * Routes the main preview's input to its controls in a fixed order and keeps the subtitle control
 * aimed at the title selected in the transform control. The first control that accepts a press or
 * move ends the search, while a release goes to all of them. Since a click can change the
 * selection inside the transform control, the press and double-click handlers compare the two
 * again afterwards through retargetSubtitle. Each control is optional and is tested for null
 * before use.
 */
#include "preview/CGLMainEnv.h"

#include "model/TextEffectBlock.h"
#include "model/TitleBlock.h"
#include "preview/CGLRefLineCtrl.h"
#include "preview/CGLSubtitleCtrl.h"
#include "preview/CGLTransformCtrl.h"
#include "preview/CursorOffer.h"

namespace {

// The attribute of a text block (a text effect on the subtitle track, or a title, which stands on
// a video or overlay track), null for any other block.
ObjectAttribute* titleOf(BlockResource* block) {
    // Both casts give null for a null block, so no selection is answered here and the call below
    // has a real block.
    if (dynamic_cast<TextEffectBlock*>(block) == nullptr && dynamic_cast<TitleBlock*>(block) == nullptr) {
        return nullptr;
    }
    return block->GetAttribute();
}

}  // namespace

void CGLMainEnv::selectBlock(BlockResource* block) {
    if (subtitle == nullptr) {
        return;
    }
    // The title comes from the argument but the transformer from the transform control, so that
    // control must have selected the same block already, as CGLCtrlMgr::setSelectedBlock arranges.
    ObjectAttribute* title = titleOf(block);
    subtitle->setTarget(title,
                        title != nullptr && transform != nullptr ? transform->getTransformer() : nullptr);
}

bool CGLMainEnv::retargetSubtitle() {
    if (subtitle == nullptr) {
        return false;
    }
    // Unlike selectBlock, this reads the selection from the transform control, because a click
    // there changes it without passing through selectBlock. A true result also tells the caller
    // that subtitle is not null.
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
    // A control that declines may still have written to shape, so it is set back to the arrow.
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
    // The casts give the three pointers one common type, which the braced list needs.
    for (CGLCtrlBase* control : {static_cast<CGLCtrlBase*>(referenceLines),
                                 static_cast<CGLCtrlBase*>(subtitle), static_cast<CGLCtrlBase*>(transform)}) {
        if (control != nullptr && control->onMouseMove(button, modifiers, shape, pos)) {
            return shape;
        }
    }
    return DragArea::Arrow;
}

// No early return on the first two: a control that began a drag must see the release whichever
// control is asked first. The cursor returned is the one from the transform control, or the arrow
// when it declines.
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
    // A double click that selected a title edits its text at once, as on a title selected before;
    // only outside its text box (a handle) is it the press of a drag.
    if (retargetSubtitle() && !subtitle->onDoubleClick(button, modifiers, shape, pos)) {
        subtitle->onMouseDown(button, modifiers, shape, pos);
    }
    return shape;
}

DragArea::MouseShape CGLMainEnv::onDragEnter(DragEnterFlags flags) {
    // Only reference lines can be dragged in from outside, so the four drag events are offered to
    // that control alone.
    return offerCursor(referenceLines, [&](CGLCtrlBase& c, DragArea::MouseShape& shape) {
        return c.onDragEnter(flags, shape);
    });
}

DragArea::MouseShape CGLMainEnv::onDragMove(PairF pos) {
    return offerCursor(referenceLines,
                       [&](CGLCtrlBase& c, DragArea::MouseShape& shape) { return c.onDragMove(shape, pos); });
}

DragArea::MouseShape CGLMainEnv::onDragExit() {
    return offerCursor(referenceLines,
                       [&](CGLCtrlBase& c, DragArea::MouseShape& shape) { return c.onDragExit(shape); });
}

DragArea::MouseShape CGLMainEnv::onDrop() {
    return offerCursor(referenceLines,
                       [&](CGLCtrlBase& c, DragArea::MouseShape& shape) { return c.onDrop(shape); });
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
    // One cancel undoes one thing: when the subtitle control uses it, the transform control is
    // left as it was.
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

// Sorts by actual type and does not call the base version. A null control fails all three casts
// and leaves the earlier pointers in place.
void CGLMainEnv::registerCtrl(CGLCtrlBase* control) {
    if (auto* t = dynamic_cast<CGLTransformCtrl*>(control)) {
        transform = t;
    } else if (auto* s = dynamic_cast<CGLSubtitleCtrl*>(control)) {
        subtitle = s;
    } else if (auto* r = dynamic_cast<CGLRefLineCtrl*>(control)) {
        referenceLines = r;
    }
}

// Reference lines are drawn last and so lie over the transform frame.
void CGLMainEnv::draw(double fileTime) {
    if (transform != nullptr) {
        transform->draw(fileTime);
    }
    if (referenceLines != nullptr) {
        referenceLines->draw(fileTime);
    }
}
