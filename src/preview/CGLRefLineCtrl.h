#pragma once
// The main preview's reference lines: placed by dragging them in from the rulers, grabbed and moved
// with the mouse, cleared as one undoable step. Changes reach the timeline's undo history.

#include <memory>
#include <vector>

#include "preview/CGLCtrlBase.h"
#include "preview/RefLine.h"

class CBaseCommand;
class RefLineEdit;
struct RefLineHandle;

class CGLRefLineCtrl : public CGLCtrlBase {
public:
    explicit CGLRefLineCtrl(CGLCtrlMgr* ctrl);
    ~CGLRefLineCtrl() override;

    // Replaces the lines (the player restores them here); the control then serves the undo history
    // of its manager's timeline.
    void setLines(const std::vector<RefLine>& list);
    std::vector<RefLine> getLines() const { return lines; }
    // Empties the lines as one undoable step.
    void clearLines();
    // The index of the line under (x, y), last line first, with its cursor (8 for a vertical line,
    // 9 for a horizontal one); -1 when none.
    int hitTestLine(double x, double y, DragArea::MouseShape* shape) const;
    void placeLine(RefLine& line, double x, double y);
    void moveDragged(double x, double y);
    void commitDrag();
    // The lines exchanged by undo and redo.
    void replaceLines(const std::vector<RefLine>& list);
    // Runs the command through the timeline (the manager's user data), which keeps it for undo;
    // without a timeline it is deleted.
    void submitCommand(CBaseCommand* command);
    // The handle through which this control's commands reach it.
    std::shared_ptr<RefLineHandle> lineHandle();

    bool onMouseDown(MouseButton button, int modifiers, DragArea::MouseShape& shape, PairF pos) override;
    bool onMouseMove(MouseButton button, int modifiers, DragArea::MouseShape& shape, PairF pos) override;
    bool onMouseUp(MouseButton button, int modifiers, DragArea::MouseShape& shape, PairF pos) override;
    bool onDoubleClick(MouseButton button, int modifiers, DragArea::MouseShape& shape, PairF pos) override;
    bool onDragEnter(DragEnterFlags flags, DragArea::MouseShape& shape) override;
    bool onDragMove(DragArea::MouseShape& shape, PairF pos) override;
    bool onDragExit(DragArea::MouseShape& shape) override;
    bool onDrop(DragArea::MouseShape& shape) override;
    void createPainter() override;
    void draw(double fileTime) override;

protected:
    void bindHandle();
    void viewSize(int& width, int& height) const;
    void startEdit();
    void finishEdit();
    // The cursor of a drag from outside: the line's own, the arrow once a cross has been placed.
    DragArea::MouseShape dragShape() const;

    std::vector<RefLine> lines;
    RefLine dragged;
    RefLine dragged2;
    bool twoLines = false;
    RefLineEdit* pendingEdit = nullptr;  // owned
    std::shared_ptr<RefLineHandle> handle;
    void* handleOwner = nullptr;
};
