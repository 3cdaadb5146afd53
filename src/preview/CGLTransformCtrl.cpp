/*
 * Selects clips and titles on the preview and moves, resizes or rotates the selected one through
 * its rectangle. The leaf nodes are searched from last to first under the display mutex, both for
 * a block selected by a call and for a press. A press that finds a rectangle opens an edit, moves
 * change and snap it, and the release closes the edit; pressedArea drives a handle drag and moving
 * drives a body drag. leftDown and rightDown carry the press to its release, and an abandoned drag
 * restores the saved geometry before it goes through the same release.
 */
#include "preview/CGLTransformCtrl.h"

#include <mutex>

#include "attr/CMediaAttribute.h"
#include "attr/CVideoAttribute.h"
#include "frame/FrameNode.h"
#include "model/BlockResource.h"
#include "model/GraphicItemStatus.h"
#include "preview/CGLCtrlMgr.h"
#include "preview/ControlSnapping.h"
#include "vfilter/CRectRenderer.h"

namespace {

constexpr double kGLTransformCtrlSnapPoints = 12.0;

}  // namespace

CGLTransformCtrl::CGLTransformCtrl(CGLCtrlMgr* manager) : CGLCtrlBase(manager, kTransform) {}

CGLTransformCtrl::~CGLTransformCtrl() = default;

void CGLTransformCtrl::selectBlock(BlockResource* block) {
    selectedBlock = block;
    // Cleared first, so a block with no matching node, or no block at all, leaves the control
    // without a rectangle rather than with the former one.
    transformer = nullptr;
    blockAttribute = block != nullptr ? block->GetAttribute() : nullptr;
    nodeAttribute = getSelectedAttribute();
    if (block != nullptr && ctrl != nullptr) {
        ObjectAttribute* key = nodeAttribute;
        std::lock_guard lock(ctrl->getDisplayMutex());
        const std::vector<FrameNode*> nodes = getLeafNodes();
        for (auto it = nodes.rbegin(); key != nullptr && it != nodes.rend(); ++it) {
            FrameNode* node = *it;
            const bool clip = node->videoAttribute != nullptr && static_cast<ObjectAttribute*>(node->videoAttribute) == key;
            const bool title = node->textSource != nullptr && node->titleAttribute == key;
            // A node matches by its video attribute, or by its title attribute if it has a text
            // source; the first match from the end wins.
            if (clip || title) {
                transformer = transformerOfNode(node);
                break;
            }
        }
    }
    if (ctrl != nullptr) {
        ctrl->requestControlsUpdate();
    }
}

void CGLTransformCtrl::reselect() {
    selectBlock(selectedBlock);
}

ObjectAttribute* CGLTransformCtrl::getSelectedAttribute() const {
    ObjectAttribute* attribute = selectedBlock != nullptr ? selectedBlock->GetAttribute() : nullptr;
    // Nodes are compared by their video attribute, not by the enclosing media one, so a media
    // block is looked up by its video part; other attributes stand for themselves.
    if (auto* media = dynamic_cast<CMediaAttribute*>(attribute)) {
        return media->getVideoAttribute();
    }
    return attribute;
}

bool CGLTransformCtrl::selectionCarries(const ObjectAttribute* attribute) const {
    return selectedBlock != nullptr && attribute != nullptr &&
           (attribute == blockAttribute || attribute == nodeAttribute);
}

void CGLTransformCtrl::beginEdit() {
    if (transformer != nullptr) {
        pressGeometry = RectGeometry::of(*transformer);
        transformer->beginEdit();
    }
}

void CGLTransformCtrl::endEdit() {
    if (transformer != nullptr) {
        transformer->endEdit(changed);
    }
    changed = false;
}

bool CGLTransformCtrl::usable() const {
    return active && !locked && ctrl != nullptr;
}

void CGLTransformCtrl::fitHandles() {
    int width = 0;
    int height = 0;
    ctrl->getDeviceSize(&width, &height);
    transformer->setViewSize(width, height, ctrl->getScale());
}

bool CGLTransformCtrl::onMouseDown(MouseButton button, int, DragArea::MouseShape& shape, PairF pos) {
    if (!usable()) {
        return false;
    }
    if (button == LeftButton) {
        leftDown = true;
    } else if (button == RightButton) {
        rightDown = true;
    } else {
        return false;
    }
    // The handles of the selected rectangle come before the layer search, so they can be grabbed
    // even where another clip lies over them, and the selection stays.
    if (button == LeftButton && transformer != nullptr) {
        fitHandles();
        pressedArea = transformer->findDragArea(pos.x, pos.y);
        if (pressedArea.index >= 0 && pressedArea.index <= 8) {
            beginEdit();
            shape = pressedArea.shape;
            anchorArea = transformer->getOppositeDragArea(pressedArea.index);
            return true;
        }
    }
    // Emptied before the search: a press that finds no clip then deselects, and the comparison
    // with old tells whether to notify.
    BlockResource* old = selectedBlock;
    selectedBlock = nullptr;
    transformer = nullptr;
    {
        std::lock_guard lock(ctrl->getDisplayMutex());
        const std::vector<FrameNode*> nodes = getLeafNodes();
        for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
            CVideoTransformer* found = transformerOfNode(*it);
            if (found == nullptr || !found->containsPoint(pos.x, pos.y)) {
                continue;
            }
            auto* block = dynamic_cast<BlockResource*>((*it)->blockItem);
            if (block == nullptr) {
                continue;
            }
            GraphicItem* track = block->GetParent();
            if (track != nullptr && track->HasStatusFlag(GIS_NO_SELECT_ALL)) {
                continue;  // its track takes no part in selection: try the layers below
            }
            selectedBlock = block;
            transformer = found;
            break;
        }
    }
    // Called after the display mutex is released. A left press reports a changed selection at
    // once, null included; a right press leaves the report to onMouseUp, which passes true.
    if (button == LeftButton && selectedBlock != old) {
        ctrl->notifySelection(selectedBlock, false);
    }
    shape = DragArea::Arrow;
    if (transformer != nullptr) {
        // onMouseMove tests the handle index before moving, so an old handle index would turn this
        // move into a resize or a rotation.
        pressedArea = DragArea();
        beginEdit();
        fitHandles();
        const auto [cx, cy] = transformer->getCenter();
        pressCentre[0] = cx;
        pressCentre[1] = cy;
        pressPoint[0] = pos.x;
        pressPoint[1] = pos.y;
        moving = true;
        shape = DragArea::Move;
    }
    ctrl->requestControlsUpdate();
    return true;
}

bool CGLTransformCtrl::onMouseMove(MouseButton button, int, DragArea::MouseShape& shape, PairF pos) {
    if (!usable() || transformer == nullptr) {
        return false;
    }
    if (button == NoButton) {
        fitHandles();
        const DragArea hit = transformer->findDragArea(pos.x, pos.y);
        if (hit.index < 0 || hit.index > 8) {
            return false;
        }
        shape = hit.shape;
        return true;
    }
    if (button != LeftButton) {
        return false;
    }
    const int index = pressedArea.index;
    if (index == 8) {
        shape = pressedArea.shape;
        transformer->rotateTo(pos.x, pos.y);
    } else if (index >= 0 && index < 8) {
        shape = pressedArea.shape;
        transformer->dragResize(true, false, pos.x, pos.y, anchorArea);
        snapResize(*transformer, index, anchorArea, snapLines(*ctrl), snapReach(*ctrl, kGLTransformCtrlSnapPoints, ctrl->getScale()));
    } else if (moving) {
        shape = DragArea::Move;
        // With the press at (50, 40) and the centre at (80, 60), a pointer at (55, 30) gives the
        // centre (85, 50), which snapping may then shift. Each move starts again from the press
        // values.
        transformer->movePos(pos.x - pressPoint[0] + pressCentre[0], pos.y - pressPoint[1] + pressCentre[1]);
        snapMove(*transformer, snapLines(*ctrl), snapReach(*ctrl, kGLTransformCtrlSnapPoints, ctrl->getScale()));
    }
    changed = true;
    ctrl->requestUpdate();
    return true;
}

bool CGLTransformCtrl::onMouseUp(MouseButton button, int, DragArea::MouseShape& shape, PairF pos) {
    if (!usable() || (!leftDown && !rightDown)) {
        return false;
    }
    moving = false;
    // 9 lies outside 0 to 8, so no handle remains held. The release of either button ends the drag
    // and clears both button flags.
    pressedArea.index = 9;
    shape = DragArea::Arrow;
    if (transformer != nullptr) {
        const DragArea hit = transformer->findDragArea(pos.x, pos.y);
        shape = hit.index >= 0 && hit.index <= 8 ? hit.shape : DragArea::Arrow;
        endEdit();
    }
    if (button == RightButton && rightDown && selectedBlock != nullptr) {
        ctrl->notifySelection(selectedBlock, true);
    }
    leftDown = false;
    rightDown = false;
    return true;
}

bool CGLTransformCtrl::onDoubleClick(MouseButton button, int modifiers, DragArea::MouseShape& shape, PairF pos) {
    if (!usable()) {
        return false;
    }
    // Handled as a fresh press, which sets the button flag again so that the release after it is
    // accepted.
    return onMouseDown(button, modifiers, shape, pos);
}

void CGLTransformCtrl::abandonDrag() {
    // The drag is taken back: the clip returns to where it was when the drag began, and the edit
    // ends unchanged, so that nothing is recorded.
    const bool dragging = moving || (pressedArea.index >= 0 && pressedArea.index <= 8);
    // The restore has to come before onMouseUp, which closes the edit.
    if (transformer != nullptr && dragging) {
        pressGeometry.applyTo(*transformer);
        transformer->notifyChanged();
    }
    changed = false;
    DragArea::MouseShape shape = DragArea::Arrow;
    // A left release closes the edit but skips the notification kept for the right button.
    onMouseUp(LeftButton, 0, shape, PairF{0.0, 0.0});
}

bool CGLTransformCtrl::onKey(KeyValue key) {
    if (key != Escape) {
        return false;
    }
    // Escape works in two steps: with the left button down it takes the drag back and keeps the
    // selection, otherwise it drops the selection and notifies if there was one.
    if (leftDown) {
        abandonDrag();
        return true;
    }
    const bool hadSelection = selectedBlock != nullptr;
    selectedBlock = nullptr;
    transformer = nullptr;
    if (hadSelection && ctrl != nullptr) {
        ctrl->notifySelection(nullptr, false);
    }
    return true;
}

bool CGLTransformCtrl::onCancel() {
    if (!leftDown) {
        return false;
    }
    abandonDrag();
    return true;
}

void CGLTransformCtrl::onResize(int width, int height) {
    if (transformer != nullptr && ctrl != nullptr) {
        transformer->setViewSize(width, height, ctrl->getScale());
    }
}

void CGLTransformCtrl::createPainter() {
    if (!painter) {
        painter = std::make_unique<CRectRenderer>();
    }
}

void CGLTransformCtrl::draw(double) {
    if (!painter || !active || transformer == nullptr || ctrl == nullptr) {
        return;
    }
    int width = 0;
    int height = 0;
    ctrl->getDeviceSize(&width, &height);
    painter->setViewport(width, height, ctrl->getScale());
    // Refits the handles to the size and scale just given to the painter, so that they are hit
    // where they are drawn.
    fitHandles();
    // The cast relies on createPainter, which stores a CRectRenderer.
    static_cast<CRectRenderer*>(painter.get())->draw(*transformer, true);
}
