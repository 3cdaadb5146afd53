/*
 * Supplies the defaults that controls override, and the lookup from the current frame to the
 * things that can be manipulated in it. getLeafNodes flattens the manager's frame tree into a
 * list, and transformerOfNode then yields the placement of one of those nodes. Clips bring their
 * own transformer, while titles have one fitted on demand from the subtitle entry points.
 */
#include "preview/CGLCtrlBase.h"

#include "attr/CVideoAttribute.h"
#include "frame/FrameNode.h"
#include "gl/CGLPainter.h"
#include "gl/ISubtitleEntryPoints.h"
#include "preview/CGLCtrlMgr.h"

CGLCtrlBase::CGLCtrlBase(CGLCtrlMgr* manager) : CGLCtrlBase(manager, kBase) {}

CGLCtrlBase::CGLCtrlBase(CGLCtrlMgr* manager, int32_t ctrlKind) : kind(ctrlKind), ctrl(manager) {}

CGLCtrlBase::~CGLCtrlBase() = default;

void CGLCtrlBase::setActive(bool on) {
    active = on;
}

bool CGLCtrlBase::onMouseDown(MouseButton, int, DragArea::MouseShape&, PairF) {
    return false;
}

bool CGLCtrlBase::onMouseMove(MouseButton, int, DragArea::MouseShape&, PairF) {
    return false;
}

bool CGLCtrlBase::onMouseUp(MouseButton, int, DragArea::MouseShape&, PairF) {
    return false;
}

bool CGLCtrlBase::onDoubleClick(MouseButton, int, DragArea::MouseShape&, PairF) {
    return false;
}

bool CGLCtrlBase::onDragEnter(DragEnterFlags, DragArea::MouseShape&) {
    return false;
}

bool CGLCtrlBase::onDragMove(DragArea::MouseShape&, PairF) {
    return false;
}

bool CGLCtrlBase::onDragExit(DragArea::MouseShape&) {
    return false;
}

bool CGLCtrlBase::onDrop(DragArea::MouseShape&) {
    return false;
}

bool CGLCtrlBase::onKey(KeyValue) {
    return false;
}

bool CGLCtrlBase::onAuxKey(KeyValue) {
    return false;
}

bool CGLCtrlBase::onText(const std::u16string&) {
    return false;
}

bool CGLCtrlBase::onCancel() {
    return false;
}

void CGLCtrlBase::onResize(int, int) {}

void CGLCtrlBase::createPainter() {}

void CGLCtrlBase::draw(double) {}

// Without a manager or a current frame the list is empty. The pointers are borrowed from the frame
// tree.
std::vector<FrameNode*> CGLCtrlBase::getLeafNodes() const {
    std::vector<FrameNode*> list;
    if (ctrl != nullptr) {
        collectLeafNodes(ctrl->getCurrentFrame(), list);
    }
    return list;
}

void CGLCtrlBase::collectLeafNodes(FrameNode* node, std::vector<FrameNode*>& list) {
    if (node == nullptr) {
        return;
    }
    // Walked with an explicit stack: a hostile or deep project must not exhaust the call stack.
    std::vector<FrameNode*> pending{node};
    while (!pending.empty()) {
        FrameNode* current = pending.back();
        pending.pop_back();
        if (current == nullptr) {
            continue;
        }
        if (!current->isGroup) {
            list.push_back(current);
            continue;
        }
        // Pushed in reverse because the stack hands back the last entry first: children A, B go on
        // as B, A, so A and everything under it is listed before B.
        for (auto it = current->children.rbegin(); it != current->children.rend(); ++it) {
            pending.push_back(*it);
        }
    }
}

// A video attribute takes precedence over a title. All titles share ownTransformer, so the result
// for one title is overwritten by the call for the next; finish with it, or copy it, before asking
// again.
CVideoTransformer* CGLCtrlBase::transformerOfNode(FrameNode* node) {
    if (node == nullptr || node->skip) {
        return nullptr;
    }
    if (node->videoAttribute != nullptr) {
        return node->videoAttribute->getTransformer();
    }
    if (node->textSource == nullptr || node->titleAttribute == nullptr || ctrl == nullptr) {
        return nullptr;
    }
    // Titles that cannot be edited get no transformer, just like nodes without any placement.
    if (!ctrl->getSubtitleEntryPoints().isEditableTitle(node->titleAttribute)) {
        return nullptr;
    }
    fitTransformerToTitle(node->titleAttribute, &ownTransformer);
    return &ownTransformer;
}

void CGLCtrlBase::fitTransformerToTitle(ObjectAttribute* title, CVideoTransformer* transformer) {
    if (title == nullptr || transformer == nullptr || ctrl == nullptr) {
        return;
    }
    const SubtitleFrame frame = ctrl->getSubtitleEntryPoints().getTitleFrame(title);
    int width = 0;
    int height = 0;
    ctrl->getDeviceSize(&width, &height);
    transformer->setBaseInfo(false, width, height, {width, height}, true);
    transformer->setSize(frame.width, frame.height);
    // The title's frame is given by its corner, the transformer's position by its centre: x 0.1
    // with width 0.4 gives 0.3.
    transformer->setPos(frame.x + frame.width / 2.0, frame.y + frame.height / 2.0);
    transformer->setAngle(frame.angle);
}
