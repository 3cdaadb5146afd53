/*
 * Turns mouse, key and text events into edits of a title's box or of its text. A press on a handle
 * or inside the box saves the geometry and opens an edit; moves change the rectangle, snap it and
 * hand the result to the title; the release closes the edit, and Escape or cancel restores the
 * saved geometry first. A double click switches to text mode, in which presses inside the box,
 * moves, keys and text go to the title's cursor and text instead. The controls share one registry
 * guarded by a mutex, through which refreshes find them.
 */
#include "preview/CGLSubtitleCtrl.h"

#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "gl/ISubtitleEntryPoints.h"
#include "platform/MainQueue.h"
#include "preview/CGLCtrlMgr.h"
#include "preview/ControlSnapping.h"

namespace {

constexpr double kGLSubtitleCtrlSnapPoints = 12.0;

// Every subtitle control of the process, with a serial number that a refresh posted from another
// thread finds its control by (an address may be reused by then).
struct Registry {
    std::mutex mutex;
    std::vector<std::pair<CGLSubtitleCtrl*, uint64_t>> controls;
    uint64_t nextSerial = 1;
};

Registry& registry() {
    // Never deleted, so a control destroyed late in process exit still finds a live mutex to
    // unregister with.
    static Registry* instance = new Registry();  // kept for the life of the process
    return *instance;
}

bool glSubtitleCtrlIsHandle(const DragArea& area) {
    // Indexes 0 to 7 are the resize handles and 8 is the rotation handle; 9, set at release, falls
    // outside and means that no handle is held.
    return area.index >= 0 && area.index <= 8;
}

}  // namespace

CGLSubtitleCtrl::CGLSubtitleCtrl(CGLCtrlMgr* manager)
    : CGLCtrlBase(manager, kSubtitle), ownerThread(std::this_thread::get_id()) {
    Registry& all = registry();
    std::lock_guard lock(all.mutex);
    serial = all.nextSerial++;
    all.controls.emplace_back(this, serial);
}

CGLSubtitleCtrl::~CGLSubtitleCtrl() {
    Registry& all = registry();
    std::lock_guard lock(all.mutex);
    // The destructor waits while a refresh holds the mutex and takes the entry out before any
    // member is destroyed, so a refresh under the lock doesn't meet a half-destroyed control.
    std::erase_if(all.controls, [this](const auto& entry) { return entry.first == this; });
}

ISubtitleEntryPoints* CGLSubtitleCtrl::entryPoints() const {
    return ctrl != nullptr ? &ctrl->getSubtitleEntryPoints() : nullptr;
}

void CGLSubtitleCtrl::setTarget(ObjectAttribute* title, CVideoTransformer* rect) {
    // This runs before attribute is replaced, because endTextEditing sends endEditing to the title
    // still stored there. Setting the same title again keeps text mode and changes just the
    // rectangle.
    if (title == nullptr || title != attribute) {
        endTextEditing();
    }
    attribute = title;
    transformer = rect;
    if (ctrl != nullptr) {
        ctrl->requestUpdate();
    }
}

void CGLSubtitleCtrl::refresh(ObjectAttribute* title) {
    if (title != nullptr && title == attribute && transformer != nullptr) {
        fitTransformerToTitle(title, transformer);
        if (ctrl != nullptr) {
            ctrl->requestUpdate();
        }
    }
}

void CGLSubtitleCtrl::refreshAll(ObjectAttribute* title) {
    Registry& all = registry();
    std::vector<uint64_t> elsewhere;  // controls of another thread: refreshed on theirs
    {
        std::lock_guard lock(all.mutex);
        for (const auto& [control, serial] : all.controls) {
            if (control->ownerThread == std::this_thread::get_id()) {
                // refresh runs with the registry locked, so nothing it calls may create or destroy
                // a subtitle control on this thread: a std::mutex can't be locked twice by one
                // thread.
                control->refresh(title);
            } else {
                elsewhere.push_back(serial);
            }
        }
    }
    for (uint64_t serial : elsewhere) {
        // Posted after the lock is released, one task for each control. The task looks the serial
        // up again instead of keeping a pointer: if control 5 is destroyed before the task runs,
        // no entry matches and nothing happens, even when a new control sits at the old address.
        MainQueue::post([title, serial] {
            Registry& current = registry();
            std::lock_guard lock(current.mutex);
            for (const auto& [control, id] : current.controls) {
                if (id == serial) {
                    control->refresh(title);
                }
            }
        });
    }
}

void CGLSubtitleCtrl::beginTextEditing() {
    if (attribute == nullptr) {
        return;
    }
    textEditing = true;
    if (ISubtitleEntryPoints* subtitles = entryPoints()) {
        subtitles->beginEditing(attribute);
    }
    if (ctrl != nullptr) {
        ctrl->beginTextInput();
    }
}

void CGLSubtitleCtrl::endTextEditing() {
    const bool wasEditing = textEditing;
    // Cleared before the calls below, so a nested endTextEditing returns at once and the title is
    // told of one end.
    textEditing = false;
    if (attribute == nullptr || !wasEditing) {
        return;
    }
    if (ISubtitleEntryPoints* subtitles = entryPoints()) {
        subtitles->endEditing(attribute);
    }
    if (ctrl != nullptr) {
        ctrl->endTextInput();
    }
}

void CGLSubtitleCtrl::beginEdit() {
    if (transformer != nullptr) {
        // Taken before the edit begins and before any move, as abandonDrag returns the box to
        // exactly this geometry.
        pressGeometry = RectGeometry::of(*transformer);
        transformer->beginEdit();
    }
}

void CGLSubtitleCtrl::notifyChanged() {
    if (transformer != nullptr) {
        transformer->notifyChanged();
    }
}

void CGLSubtitleCtrl::endEdit() {
    if (transformer != nullptr) {
        transformer->endEdit(changed);
    }
    changed = false;
}

void CGLSubtitleCtrl::setActive(bool on) {
    if (!on && textEditing) {
        endTextEditing();
    }
    CGLCtrlBase::setActive(on);
}

bool CGLSubtitleCtrl::usable() const {
    return !locked && active && transformer != nullptr && ctrl != nullptr;
}

void CGLSubtitleCtrl::fitHandles() {
    int width = 0;
    int height = 0;
    ctrl->getDeviceSize(&width, &height);
    transformer->setViewSize(width, height, ctrl->getScale());
}

SubtitleFrame CGLSubtitleCtrl::frameRecord(bool withAngle) const {
    SubtitleFrame frame;
    const auto [cx, cy] = transformer->getCenter();
    const auto [sx, sy] = transformer->getSize();
    // The rectangle is read by its centre, while the frame wants a corner: centre (100, 50) with
    // size 40 by 20 gives x 80 and y 40.
    frame.x = static_cast<float>(cx - sx / 2.0);
    frame.y = static_cast<float>(cy - sy / 2.0);
    frame.width = static_cast<float>(sx);
    frame.height = static_cast<float>(sy);
    frame.angle = withAngle ? static_cast<float>(transformer->getAngle()) : 0.0f;
    return frame;
}

bool CGLSubtitleCtrl::onMouseDown(MouseButton button, int, DragArea::MouseShape& shape, PairF pos) {
    if (button != LeftButton || !usable()) {
        return false;
    }
    ISubtitleEntryPoints& subtitles = *entryPoints();
    pressedArea = transformer->findDragArea(pos.x, pos.y);
    if (glSubtitleCtrlIsHandle(pressedArea)) {
        fitHandles();
        shape = pressedArea.shape;
        endTextEditing();
        if (isCornerArea(pressedArea.index)) {
            // Phase 0 of the zoom returns the smallest size allowed, which must reach the
            // rectangle before the drag can shrink it. Phase 1 follows in applyFrame on the moves
            // and phase 2 in onMouseUp.
            const auto [minWidth, minHeight] = subtitles.setZoomFrame(attribute, SubtitleFrame{}, 0);
            transformer->setMinSize(minWidth, minHeight);
        }
        subtitles.mouseEvent(attribute, 0, 0.0f, 0.0f, 0, 1);
        beginEdit();
        // The handle opposite the pressed one is kept as the reference for both resizing and
        // snapping during the whole drag.
        anchorArea = transformer->getOppositeDragArea(pressedArea.index);
        return true;
    }
    if (!transformer->containsPoint(pos.x, pos.y)) {
        if (textEditing) {
            endTextEditing();
        }
        return false;
    }
    fitHandles();
    if (textEditing) {
        subtitles.mouseEvent(attribute, 0, static_cast<float>(pos.x), static_cast<float>(pos.y), 1, 1);
        shape = DragArea::TextCursor;
    } else {
        // The centre and the press point are stored together, so that the box follows the pointer
        // without its centre jumping to it.
        const auto [cx, cy] = transformer->getCenter();
        pressCentre[0] = cx;
        pressCentre[1] = cy;
        pressPoint[0] = pos.x;
        pressPoint[1] = pos.y;
        shape = DragArea::Move;
        moving = true;
        beginEdit();
        subtitles.mouseEvent(attribute, 0, 0.0f, 0.0f, 0, 1);
    }
    ctrl->requestUpdate();
    return true;
}

bool CGLSubtitleCtrl::onMouseMove(MouseButton button, int, DragArea::MouseShape& shape, PairF pos) {
    if (!usable()) {
        return false;
    }
    ISubtitleEntryPoints& subtitles = *entryPoints();
    if (button == NoButton) {
        fitHandles();
        const DragArea hit = transformer->findDragArea(pos.x, pos.y);
        if (glSubtitleCtrlIsHandle(hit)) {
            shape = hit.shape;
            return true;
        }
        if (textEditing && transformer->containsPoint(pos.x, pos.y)) {
            shape = DragArea::TextCursor;
            return true;
        }
        return false;
    }
    if (button != LeftButton) {
        return false;
    }
    if (textEditing) {
        shape = DragArea::TextCursor;
        subtitles.mouseEvent(attribute, 1, static_cast<float>(pos.x), static_cast<float>(pos.y), 1, 1);
        return true;
    }
    changed = true;
    const int index = pressedArea.index;
    if (index == 8) {
        shape = pressedArea.shape;
        transformer->rotateTo(pos.x, pos.y);
    } else if (index == 9 && moving) {
        shape = DragArea::Move;
        // Counted from the press, not from the last move, so snapping can't build up an offset.
        // With the centre at (100, 50) and the press at (110, 60), a pointer at (130, 65) puts the
        // centre at (120, 55) before snapping.
        transformer->movePos(pos.x - pressPoint[0] + pressCentre[0], pos.y - pressPoint[1] + pressCentre[1]);
        snapMove(*transformer, snapLines(*ctrl), snapReach(*ctrl, kGLSubtitleCtrlSnapPoints, 1.0));
    } else if (index >= 0 && index < 8) {
        shape = pressedArea.shape;
        transformer->dragResize(false, false, pos.x, pos.y, anchorArea);
        snapResize(*transformer, index, anchorArea, snapLines(*ctrl), snapReach(*ctrl, kGLSubtitleCtrlSnapPoints, 1.0));
    }
    // Comes after snapping, so the title receives the snapped box.
    applyFrame();
    notifyChanged();
    ctrl->requestUpdate();
    return true;
}

void CGLSubtitleCtrl::applyFrame() {
    ISubtitleEntryPoints& subtitles = *entryPoints();
    // A corner zoom sends its record with angle 0, while a move, a side resize or a rotation sends
    // the rectangle's angle.
    if (isCornerArea(pressedArea.index)) {
        subtitles.setZoomFrame(attribute, frameRecord(false), 1);
    } else {
        subtitles.setFrame(attribute, frameRecord(true));
    }
}

bool CGLSubtitleCtrl::onMouseUp(MouseButton button, int, DragArea::MouseShape& shape, PairF pos) {
    if (button != LeftButton || !usable()) {
        return false;
    }
    ISubtitleEntryPoints& subtitles = *entryPoints();
    if (textEditing) {
        shape = DragArea::TextCursor;
        subtitles.mouseEvent(attribute, 2, static_cast<float>(pos.x), static_cast<float>(pos.y), 1, 1);
        return true;
    }
    if (!dragUnderWay()) {
        // No press of this control opened an edit of the box (the press went elsewhere, or Escape
        // has ended the drag already): the title hears of no end it never saw begin.
        return false;
    }
    // The order from here on matters: the zoom is closed while pressedArea still names the corner,
    // and mouseEvent reads changed before endEdit clears it.
    if (isCornerArea(pressedArea.index)) {
        subtitles.setZoomFrame(attribute, SubtitleFrame{}, 2);
    }
    subtitles.mouseEvent(attribute, 2, static_cast<float>(pos.x), static_cast<float>(pos.y), 0, changed ? 1 : 0);
    moving = false;
    // 9 is no handle, so with moving false dragUnderWay() turns false and a second release is
    // ignored.
    pressedArea.index = 9;
    const DragArea hit = transformer->findDragArea(pos.x, pos.y);
    shape = glSubtitleCtrlIsHandle(hit) ? hit.shape : DragArea::Arrow;
    endEdit();
    return true;
}

bool CGLSubtitleCtrl::onDoubleClick(MouseButton button, int, DragArea::MouseShape& shape, PairF pos) {
    if (button != LeftButton || locked || !active || transformer == nullptr ||
        !transformer->containsPoint(pos.x, pos.y)) {
        return false;
    }
    shape = DragArea::TextCursor;
    beginTextEditing();
    return true;
}

bool CGLSubtitleCtrl::dragUnderWay() const {
    return transformer != nullptr && (moving || glSubtitleCtrlIsHandle(pressedArea));
}

void CGLSubtitleCtrl::abandonDrag() {
    // The box goes back to where the press found it, and the edit ends unchanged.
    if (dragUnderWay()) {
        // applyFrame needs the pressed index to choose between zoom and box, so the restore comes
        // before onMouseUp resets it.
        pressGeometry.applyTo(*transformer);
        applyFrame();
        notifyChanged();
    }
    // Must be false before onMouseUp, which passes it on to the title and to endEdit.
    changed = false;
    DragArea::MouseShape shape = DragArea::Arrow;
    onMouseUp(LeftButton, 0, shape, PairF{0.0, 0.0});
}

bool CGLSubtitleCtrl::onKey(KeyValue key) {
    if (!usable()) {
        return false;
    }
    if (!textEditing) {
        if (key == Escape && dragUnderWay()) {
            abandonDrag();
            return true;
        }
        return false;
    }
    ISubtitleEntryPoints& subtitles = *entryPoints();
    // In text mode a key is consumed even if it changes nothing. The cast to a number lets the
    // bare 7 stand beside the named keys.
    switch (static_cast<int32_t>(key)) {
        case ArrowUp:
            subtitles.moveCursor(attribute, 2);
            break;
        case ArrowDown:
            subtitles.moveCursor(attribute, 3);
            break;
        case ArrowLeft:
            subtitles.moveCursor(attribute, 0);
            break;
        case ArrowRight:
            subtitles.moveCursor(attribute, 1);
            break;
        case LineStart:
            subtitles.moveCursor(attribute, 4);
            break;
        case LineEnd:
            subtitles.moveCursor(attribute, 5);
            break;
        case DeleteForward:
            subtitles.deleteText(attribute, 0);
            break;
        case DeleteBackward:
            subtitles.deleteText(attribute, 1);
            break;
        case 7:
        case Escape:
            endTextEditing();
            break;
        default:
            break;  // 6 and unknown keys change nothing
    }
    ctrl->requestUpdate();
    return true;
}

bool CGLSubtitleCtrl::onText(const std::u16string& text) {
    if (!usable() || !textEditing) {
        return false;
    }
    entryPoints()->insertText(attribute, text);
    ctrl->requestUpdate();
    return true;
}

bool CGLSubtitleCtrl::onCancel() {
    if (!usable()) {
        return false;
    }
    if (textEditing) {
        endTextEditing();
        ctrl->requestUpdate();
    } else if (dragUnderWay()) {
        abandonDrag();
    } else {
        ctrl->requestUpdate();
    }
    // An idle control answers true as well, so a cancel counts as handled whenever the control is
    // usable.
    return true;
}

void CGLSubtitleCtrl::onResize(int width, int height) {
    if (transformer != nullptr && ctrl != nullptr) {
        transformer->setViewSize(width, height, ctrl->getScale());
    }
}
