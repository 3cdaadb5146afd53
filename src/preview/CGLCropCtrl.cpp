/*
 * Turns pointer presses, drags and releases into edits of one crop window held by the cropper. A
 * press picks one of three drags (handle, move or rotate), records the state it starts from and
 * opens an edit; moves compute the window from that recorded state, and the release closes the
 * edit, telling the cropper whether anything changed. Escape and cancel run through the same
 * release after restoring the window. Positions are fractions of the view, so the view's size
 * enters wherever pixels matter.
 */
#include "preview/CGLCropCtrl.h"

#include <cmath>
#include <vector>

#include "preview/CGLCtrlMgr.h"
#include "vfilter/CCropRenderer.h"
#include "vfilter/CVideoCropper.h"

namespace {

constexpr double kNearPoints = 12.0;

// Indexes 0 to 8 are handles; the 9 that onMouseUp stores stands for no handle.
bool isHandle(const DragArea& area) {
    return area.index >= 0 && area.index <= 8;
}

}  // namespace

CGLCropCtrl::CGLCropCtrl(CGLCtrlMgr* manager) : CGLCtrlBase(manager, kCrop) {}

CGLCropCtrl::~CGLCropCtrl() = default;

// The pixel distance is converted for each axis, so the zone is a box: at scale 1 on a 1200 x 600
// view it reaches 0.01 sideways and 0.02 up and down, the border itself excluded.
bool CGLCropCtrl::isNearPoint(double width, double height, double pointX, double pointY, double x, double y,
                              double scale) {
    return std::abs(x - pointX) < kNearPoints * scale / width && std::abs(y - pointY) < kNearPoints * scale / height;
}

bool CGLCropCtrl::usable() const {
    return !locked && active && cropper != nullptr && ctrl != nullptr;
}

// Uses ctrl unchecked; callers must have passed usable() or the equivalent test in draw.
void CGLCropCtrl::viewSize(int& width, int& height) const {
    ctrl->getDeviceSize(&width, &height);
}

void CGLCropCtrl::fitHandles() {
    int width = 0;
    int height = 0;
    viewSize(width, height);
    cropper->setViewSize(width, height, ctrl->getScale());
}

void CGLCropCtrl::jumpToKeyFrame(PairF pos) {
    int width = 0;
    int height = 0;
    viewSize(width, height);
    const double scale = ctrl->getScale();
    const DragArea hit = cropper->findDragArea(pos.x, pos.y);
    double chosenTime = -1.0;
    const CropNode* chosen = cropper->getChosenNode(chosenTime);
    // The current key frame's handles and centre win over other markers, so overlapping markers do
    // not steal a press meant for a resize or a move.
    if (isHandle(hit) ||
        (chosen != nullptr && isNearPoint(width, height, chosen->posX, chosen->posY, pos.x, pos.y, scale))) {
        return;  // on the current key frame: nothing to search
    }
    const std::vector<double> times = cropper->getNodes();
    const CropNodeMap& nodes = cropper->getDynamicNodes();
    // Searched from the back of the list, so of several markers under the pointer the one listed
    // last is taken.
    for (auto it = times.rbegin(); it != times.rend(); ++it) {
        const auto found = nodes.find(*it);
        if (found == nodes.end() || !isNearPoint(width, height, found->second.posX, found->second.posY, pos.x,
                                                 pos.y, scale)) {
            continue;
        }
        if (std::abs(found->first - chosenTime) >= kCropTimeEpsilon) {
            cropper->chooseNode(found->first);
        }
        return;
    }
}

bool CGLCropCtrl::onMouseDown(MouseButton button, int, DragArea::MouseShape& shape, PairF pos) {
    if (button != LeftButton || !usable()) {
        return false;
    }
    if (!cropper->isStaticCrop()) {
        // Comes before the window is read below, because choosing another key frame can change
        // which window the press acts on.
        jumpToKeyFrame(pos);
    }
    if (!cropper->isCropping()) {
        return false;
    }
    // The handles must match the present view size and scale before the hit test.
    fitHandles();
    pressedArea = cropper->findDragArea(pos.x, pos.y);
    startRect = *cropper;  // the window as the press found it, also what a cancelled drag goes back to
    if (!isHandle(pressedArea)) {
        if (cropper->containsPoint(pos.x, pos.y)) {
            // Centre and press point are kept together so that the window follows the pointer
            // without jumping to it.
            const auto [cx, cy] = cropper->getCenter();
            pressCentre[0] = cx;
            pressCentre[1] = cy;
            pressPoint[0] = pos.x;
            pressPoint[1] = pos.y;
            moving = true;
            shape = DragArea::Move;
        } else {
            rotateStart[0] = pos.x;
            rotateStart[1] = pos.y;
            rotating = true;
            // Angle and size are frozen at the press; rotateByDrag gets them on every move, along
            // with the press point.
            rotateStartAngle = cropper->getAngle();
            const auto [sx, sy] = cropper->getSize();
            rotateStartSize[0] = sx;
            rotateStartSize[1] = sy;
            shape = DragArea::ClosedHand;
        }
        ctrl->requestControlsUpdate();
    } else {
        shape = pressedArea.shape;
    }
    // Paired with endEdit in onMouseUp; startRect is already recorded, which abandonDrag relies on
    // while an edit is open.
    cropper->beginEdit();
    return true;
}

bool CGLCropCtrl::onMouseMove(MouseButton button, int modifiers, DragArea::MouseShape& shape, PairF pos) {
    if (!usable() || !cropper->isCropping()) {
        return false;
    }
    // Hovering only chooses the cursor: it leaves the window alone and asks for no redraw.
    if (button == NoButton) {
        fitHandles();
        const DragArea hit = cropper->findDragArea(pos.x, pos.y);
        if (isHandle(hit)) {
            shape = hit.shape;
        } else {
            shape = cropper->containsPoint(pos.x, pos.y) ? DragArea::Move : DragArea::OpenHand;
        }
        return true;
    }
    if (button != LeftButton) {
        return false;
    }
    int width = 0;
    int height = 0;
    viewSize(width, height);
    // The area found at the press decides the drag, so a handle stays held even when the pointer
    // leaves it.
    if (!isHandle(pressedArea)) {
        if (moving) {
            // With the centre at 0.5, a press at 0.6 and the pointer now at 0.7, the new centre is
            // 0.7 - 0.6 + 0.5 = 0.6.
            cropper->moveTo(width, height, pos.x - pressPoint[0] + pressCentre[0], pos.y - pressPoint[1] + pressCentre[1]);
            changed = true;
            shape = DragArea::Move;
        } else if (rotating) {
            if (cropper->rotateByDrag(rotateStartAngle, rotateStartSize[0], rotateStartSize[1], pos.x, pos.y,
                                      rotateStart[0], rotateStart[1])) {
                changed = true;
                shape = DragArea::ClosedHand;
            }
        }
    } else {
        // Each move resizes the window as it was at the press, so the steps of a drag do not add
        // up.
        const NormalizedRect start = startRect;
        cropper->dragHandle(start, pressedArea.index, width, height, (modifiers & ModControl) != 0, pos.x, pos.y,
                            true);
        shape = pressedArea.shape;
        changed = true;
    }
    ctrl->requestUpdate();
    return true;
}

bool CGLCropCtrl::onMouseUp(MouseButton button, int, DragArea::MouseShape& shape, PairF pos) {
    if (button != LeftButton || !usable() || !cropper->isCropping()) {
        return false;
    }
    // The flag goes to the cropper before it is cleared for the next drag.
    cropper->endEdit(changed);
    changed = false;
    moving = false;
    rotating = false;
    pressedArea.index = 9;
    const DragArea hit = cropper->findDragArea(pos.x, pos.y);
    shape = isHandle(hit) ? hit.shape : DragArea::Arrow;
    return true;
}

bool CGLCropCtrl::onDoubleClick(MouseButton, int, DragArea::MouseShape&, PairF) {
    return false;
}

bool CGLCropCtrl::onKey(KeyValue key) {
    if (key != Escape) {
        return false;
    }
    abandonDrag();
    return true;
}

bool CGLCropCtrl::onCancel() {
    abandonDrag();
    return true;
}

void CGLCropCtrl::abandonDrag() {
    // The window goes back to where the press found it, and the edit ends unchanged.
    if (cropper != nullptr && cropper->isEditing() && cropper->isCropping()) {
        // Needs an open edit, since otherwise startRect would belong to an earlier press. It must
        // precede onMouseUp, which closes the edit.
        cropper->restoreWindow(startRect);
    }
    changed = false;
    DragArea::MouseShape shape = DragArea::Arrow;
    // Ends the drag as a release would, with changed already false. The position only affects the
    // cursor, which is dropped here.
    onMouseUp(LeftButton, 0, shape, PairF{0.0, 0.0});
}

void CGLCropCtrl::onResize(int width, int height) {
    if (usable()) {
        cropper->setViewSize(width, height, ctrl->getScale());
    }
}

void CGLCropCtrl::createPainter() {
    if (!painter) {
        painter = std::make_unique<CCropRenderer>();
    }
}

void CGLCropCtrl::draw(double fileTime) {
    // Being locked is not tested: a locked control is still drawn although it takes no pointer
    // input.
    if (!painter || !active || cropper == nullptr || ctrl == nullptr) {
        return;
    }
    int width = 0;
    int height = 0;
    viewSize(width, height);
    painter->setViewport(width, height, ctrl->getScale());
    fitHandles();
    // The cast holds because createPainter above fills painter with a CCropRenderer.
    static_cast<CCropRenderer*>(painter.get())->draw(*cropper, fileTime);
}
