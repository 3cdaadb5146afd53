#pragma once
// Edits a title on the main preview: moves, resizes, zooms and rotates its text box through a
// rectangle kept in step with the title's frame, and after a double click edits its text in place.
// The title's layout, cursor and undo belong to the title attribute behind the subtitle entry points.
// Every subtitle control is listed process-wide, so that the renderer can refresh the boxes of a
// title it has just drawn.

#include <cstdint>
#include <string>
#include <thread>

#include "geometry/DragArea.h"
#include "preview/CGLCtrlBase.h"
#include "preview/RectGeometry.h"

class ISubtitleEntryPoints;
struct SubtitleFrame;

class CGLSubtitleCtrl : public CGLCtrlBase {
public:
    explicit CGLSubtitleCtrl(CGLCtrlMgr* ctrl);
    ~CGLSubtitleCtrl() override;

    // The title to edit and its rectangle (null detaches); a new title ends text editing.
    void setTarget(ObjectAttribute* title, CVideoTransformer* rect);
    ObjectAttribute* getAttribute() const { return attribute; }
    CVideoTransformer* getTransformer() const { return transformer; }
    // Fits the rectangle to `title` again when it is this control's title.
    void refresh(ObjectAttribute* title);
    // refresh on every subtitle control of the process: at once for the controls of the calling
    // thread, through the main queue for the others (controls live on the main thread).
    static void refreshAll(ObjectAttribute* title);
    void beginTextEditing();
    void endTextEditing();
    bool isTextEditing() const { return textEditing; }
    void beginEdit();
    void notifyChanged();
    void endEdit();
    static bool isCornerArea(int index) { return index == 0 || index == 2 || index == 4 || index == 6; }

    void setActive(bool on) override;
    bool onMouseDown(MouseButton button, int modifiers, DragArea::MouseShape& shape, PairF pos) override;
    bool onMouseMove(MouseButton button, int modifiers, DragArea::MouseShape& shape, PairF pos) override;
    bool onMouseUp(MouseButton button, int modifiers, DragArea::MouseShape& shape, PairF pos) override;
    bool onDoubleClick(MouseButton button, int modifiers, DragArea::MouseShape& shape, PairF pos) override;
    bool onKey(KeyValue key) override;
    bool onText(const std::u16string& text) override;
    bool onCancel() override;
    void onResize(int width, int height) override;

protected:
    // Not locked, active, with a rectangle and a manager: the gate of the handlers.
    bool usable() const;
    void fitHandles();
    ISubtitleEntryPoints* entryPoints() const;
    // The box as the title takes it: the corner with the smaller x and y, the size, and the angle
    // when asked.
    SubtitleFrame frameRecord(bool withAngle) const;
    // Hands the rectangle to the title: a zoom for a corner drag, else the box.
    void applyFrame();
    bool dragUnderWay() const;
    // Escape or cancel mid-drag: the box saved at the press comes back; nothing is recorded.
    void abandonDrag();

    ObjectAttribute* attribute = nullptr;      // not owned
    CVideoTransformer* transformer = nullptr;  // not owned
    DragArea pressedArea;
    double pressCentre[2] = {0.0, 0.0};
    double pressPoint[2] = {0.0, 0.0};
    bool moving = false;
    bool changed = false;
    bool textEditing = false;
    DragArea anchorArea;
    RectGeometry pressGeometry;  // the rectangle when the drag began
    std::thread::id ownerThread;
    uint64_t serial = 0;
};
