/*
 * Keeps the reference lines of a preview and lets the user pick them up, drag new ones in and drop
 * them. Line positions are fractions of the view, from 0 to 1. A line in motion is held in dragged
 * (and dragged2 for a crossing pair) outside the list, and draw adds it back for display. Each
 * gesture is framed by startEdit and finishEdit, with setChanged in between when something moved,
 * so that the edit can become an undoable command.
 */
#include "preview/CGLRefLineCtrl.h"

#include <cmath>
#include <mutex>

#include "frame/FrameNode.h"
#include "model/MainTimeline.h"
#include "preview/CGLCtrlMgr.h"
#include "preview/CReflineCommand.h"
#include "preview/CRefLinesRenderer.h"

namespace {

constexpr double kTiny = 0.000001;
// Both distances are multiplied by the device scale and divided by the view size before they are
// compared with positions, so the reach on screen does not depend on the size of the view.
constexpr double kHitPoints = 2.5;
constexpr double kSnapPoints = 12.0;
constexpr double kPlaced = -0.001;  // a value above this is a line in the view

DragArea::MouseShape lineShape(const RefLine& line) {
    return line.isHorizontal ? DragArea::LineMoveVertical : DragArea::LineMoveHorizontal;
}

}  // namespace

CGLRefLineCtrl::CGLRefLineCtrl(CGLCtrlMgr* manager) : CGLCtrlBase(manager, kRefLines) {
    bindHandle();
}

CGLRefLineCtrl::~CGLRefLineCtrl() {
    delete pendingEdit;
    // Another control may have taken over the shared handle since; its pointer must then stay.
    if (handle && handle->ctrl == this) {
        handle->ctrl = nullptr;  // the commands of the history no longer reach this control
    }
}

std::shared_ptr<RefLineHandle> CGLRefLineCtrl::lineHandle() {
    bindHandle();
    return handle;
}

// Points the handle of the present owner at this control. When the owner has changed, the old
// handle is released first, but only if it still points here. The control that binds last is the
// one reached through the handle.
void CGLRefLineCtrl::bindHandle() {
    void* owner = ctrl != nullptr ? ctrl->getUserData() : nullptr;
    if (!handle || owner != handleOwner) {
        if (handle && handle->ctrl == this) {
            handle->ctrl = nullptr;
        }
        handle = RefLineHandle::forOwner(owner);
        handleOwner = owner;
    }
    handle->ctrl = this;
}

void CGLRefLineCtrl::setLines(const std::vector<RefLine>& list) {
    lines = list;
    bindHandle();  // a rebuilt preview gets its lines back here and takes over the timeline's history
}

// Unlike setLines this repaints the controls and leaves the handle alone.
void CGLRefLineCtrl::replaceLines(const std::vector<RefLine>& list) {
    lines = list;
    if (ctrl != nullptr) {
        ctrl->requestControlsUpdate();
    }
}

void CGLRefLineCtrl::submitCommand(CBaseCommand* command) {
    // The user data is taken to be a MainTimeline without a check. The command is handed over to
    // the timeline, or deleted here when there is none, so the caller must not use it afterwards.
    auto* timeline = ctrl != nullptr ? static_cast<MainTimeline*>(ctrl->getUserData()) : nullptr;
    if (timeline == nullptr) {
        delete command;
        return;
    }
    timeline->CallCommond(command);
}

void CGLRefLineCtrl::clearLines() {
    dragged.value = -1.0;
    dragged2.value = -1.0;
    if (!lines.empty()) {
        // The command is created while the lines are still in the list and submitted once they are
        // gone; an empty list makes no command.
        auto* command = new CReflineCommand(this);
        lines.clear();
        submitCommand(command);
    }
    if (ctrl != nullptr) {
        ctrl->requestControlsUpdate();
    }
}

void CGLRefLineCtrl::viewSize(int& width, int& height) const {
    width = 0;
    height = 0;
    if (ctrl != nullptr) {
        ctrl->getDeviceSize(&width, &height);
    }
}

int CGLRefLineCtrl::hitTestLine(double x, double y, DragArea::MouseShape* shape) const {
    int width = 0;
    int height = 0;
    viewSize(width, height);
    // viewSize leaves both at 0 without a manager, so this test also guards the use of ctrl below.
    if (width <= 0 || height <= 0) {
        return -1;
    }
    const double scale = ctrl->getScale();
    // Searches from the back, so where lines lie close together the one added last is found first.
    for (int i = static_cast<int>(lines.size()) - 1; i >= 0; --i) {
        const RefLine& line = lines[static_cast<size_t>(i)];
        // In a view 1000 wide at scale 1 the reach is 2.5 / 1000 = 0.0025: a vertical line at
        // 0.300 is hit from 0.302 but not from 0.303.
        const bool hit = line.isHorizontal ? kHitPoints * scale / height + kTiny > std::abs(line.value - y)
                                           : kHitPoints * scale / width + kTiny > std::abs(line.value - x);
        if (hit) {
            if (shape != nullptr) {
                *shape = lineShape(line);
            }
            return i;
        }
    }
    return -1;
}

void CGLRefLineCtrl::placeLine(RefLine& line, double x, double y) {
    double value = line.isHorizontal ? y : x;
    int width = 0;
    int height = 0;
    viewSize(width, height);
    if (width <= 0 || height <= 0) {
        line.value = value;
        return;
    }
    std::vector<double> candidates;
    {
        // The display mutex is held while the frame nodes and their transformers are read, and let
        // go before the snapping, which works on copied numbers.
        std::lock_guard lock(ctrl->getDisplayMutex());
        const std::vector<FrameNode*> nodes = getLeafNodes();
        for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
            CVideoTransformer* transformer = transformerOfNode(*it);
            if (transformer == nullptr) {
                continue;
            }
            for (const DragArea& corner : transformer->NormalizedRect::getCornerAreas()) {
                candidates.push_back(line.isHorizontal ? corner.y : corner.x);
            }
            const auto [cx, cy] = transformer->getCenter();
            candidates.push_back(line.isHorizontal ? cy : cx);
        }
    }
    candidates.push_back(0.5);
    const double reach = kSnapPoints * ctrl->getScale() / (line.isHorizontal ? height : width) + kTiny;
    // The first candidate in reach wins, not the nearest: corners and centres of the last node
    // come first, the middle of the view last. With a width of 1000 and scale 1 the reach is about
    // 0.012, so 0.492 snaps to 0.5 and 0.480 stays.
    for (double candidate : candidates) {
        if (std::abs(candidate - value) < reach) {
            value = candidate;
            break;
        }
    }
    line.value = value;
}

void CGLRefLineCtrl::moveDragged(double x, double y) {
    placeLine(dragged, x, y);
    if (twoLines) {
        placeLine(dragged2, x, y);
    }
    if (ctrl != nullptr) {
        ctrl->requestControlsUpdate();
    }
}

void CGLRefLineCtrl::commitDrag() {
    // A line dragged past the left or top edge, say to -0.05, is not put back, which removes it.
    // There is no such limit at the far edges.
    if (dragged.value > kPlaced) {
        lines.push_back(dragged);
        dragged.value = -1.0;
    }
    if (dragged2.value > kPlaced && twoLines) {
        lines.push_back(dragged2);
        dragged2.value = -1.0;
        twoLines = false;
    }
    finishEdit();
}

void CGLRefLineCtrl::startEdit() {
    delete pendingEdit;
    pendingEdit = new RefLineEdit(this);
}

void CGLRefLineCtrl::finishEdit() {
    if (pendingEdit != nullptr) {
        RefLineEdit* edit = pendingEdit;
        // The member is cleared before finish runs, so code that gets back to this control
        // meanwhile sees no edit in progress.
        pendingEdit = nullptr;
        edit->finish();
        delete edit;
    }
}

bool CGLRefLineCtrl::onMouseDown(MouseButton button, int, DragArea::MouseShape& shape, PairF pos) {
    if (!active || locked || ctrl == nullptr || button != LeftButton) {
        return false;
    }
    // The edit must begin before the line is lifted out of the list below.
    startEdit();
    const int hit = hitTestLine(pos.x, pos.y, &shape);
    if (hit < 0) {
        finishEdit();  // nothing changed: the command is dropped
        return false;
    }
    dragged = lines[static_cast<size_t>(hit)];
    lines.erase(lines.begin() + hit);
    return true;
}

bool CGLRefLineCtrl::onMouseMove(MouseButton, int, DragArea::MouseShape& shape, PairF pos) {
    if (!active || locked || ctrl == nullptr) {
        return false;
    }
    // An open edit means a line is being dragged, and the move marks it as changed. Otherwise the
    // pointer only hovers, and a line under it sets the cursor.
    if (pendingEdit != nullptr) {
        pendingEdit->setChanged();
        shape = lineShape(dragged);
        moveDragged(pos.x, pos.y);
        return true;
    }
    return hitTestLine(pos.x, pos.y, &shape) >= 0;
}

bool CGLRefLineCtrl::onMouseUp(MouseButton, int, DragArea::MouseShape& shape, PairF) {
    if (!active || locked || ctrl == nullptr || pendingEdit == nullptr) {
        return false;
    }
    shape = lineShape(dragged);
    // A click without a move leaves the edit unmarked. The line still goes back, now at the end of
    // the list.
    commitDrag();
    return true;
}

bool CGLRefLineCtrl::onDoubleClick(MouseButton, int, DragArea::MouseShape&, PairF) {
    return false;
}

bool CGLRefLineCtrl::onDragEnter(DragEnterFlags flags, DragArea::MouseShape& shape) {
    if (!active || ctrl == nullptr) {
        return false;
    }
    dragged.value = -1.0;
    // The colour is packed as red, green, blue from the high byte down: 0xff8000 gives 255, 128
    // and 0.
    dragged.r = static_cast<int32_t>((flags.lineColor >> 16) & 0xffu);
    dragged.g = static_cast<int32_t>((flags.lineColor >> 8) & 0xffu);
    dragged.b = static_cast<int32_t>(flags.lineColor & 0xffu);
    // Type 2 brings in a horizontal and a vertical line together, with equal colours. Type 0 is
    // horizontal; any other value gives a vertical line. Both start at -1.0, so nothing is drawn
    // until the first move places them.
    if (flags.lineType == 2) {
        dragged.isHorizontal = true;
        dragged2 = dragged;
        dragged2.isHorizontal = false;
        twoLines = true;
        shape = DragArea::Arrow;
    } else {
        dragged.isHorizontal = flags.lineType == 0;
        twoLines = false;
        shape = flags.lineType == 0   ? DragArea::LineMoveVertical
                : flags.lineType == 1 ? DragArea::LineMoveHorizontal
                                      : DragArea::Arrow;
    }
    startEdit();
    return true;
}

DragArea::MouseShape CGLRefLineCtrl::dragShape() const {
    return dragged2.value > kPlaced ? DragArea::Arrow : lineShape(dragged);
}

bool CGLRefLineCtrl::onDragMove(DragArea::MouseShape& shape, PairF pos) {
    if (!active || ctrl == nullptr || pendingEdit == nullptr) {
        return false;
    }
    shape = dragShape();
    moveDragged(pos.x, pos.y);
    return true;
}

bool CGLRefLineCtrl::onDragExit(DragArea::MouseShape& shape) {
    if (!active || ctrl == nullptr) {
        return false;
    }
    // Back to the unplaced mark first, so the repaint no longer shows the lines.
    dragged.value = -1.0;
    dragged2.value = -1.0;
    shape = DragArea::Arrow;
    ctrl->requestControlsUpdate();
    finishEdit();  // never marked changed: the command is dropped
    return true;
}

bool CGLRefLineCtrl::onDrop(DragArea::MouseShape& shape) {
    if (!active || ctrl == nullptr) {
        return false;
    }
    shape = dragShape();
    if (pendingEdit != nullptr) {
        // Marked before commitDrag, which finishes and deletes the edit.
        pendingEdit->setChanged();
    }
    commitDrag();
    return true;
}

void CGLRefLineCtrl::createPainter() {
    if (!painter) {
        painter = std::make_unique<CRefLinesRenderer>();
    }
}

void CGLRefLineCtrl::draw(double) {
    // Works on a copy, so lines still being dragged are shown without entering the list.
    std::vector<RefLine> shown = lines;
    if (dragged.value > kPlaced) {
        shown.push_back(dragged);
    }
    if (dragged2.value > kPlaced) {
        shown.push_back(dragged2);
    }
    if (!painter || !active || shown.empty() || ctrl == nullptr) {
        return;
    }
    int width = 0;
    int height = 0;
    viewSize(width, height);
    painter->setViewport(width, height, ctrl->getScale());
    static_cast<CRefLinesRenderer*>(painter.get())->draw(shown);
}
