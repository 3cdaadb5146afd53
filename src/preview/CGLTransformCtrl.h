#pragma once
// Selects a clip by a click on the main preview and moves, resizes and rotates it with the mouse,
// through the transformer that places the selected block in the current frame. A drag is bracketed
// by the transformer's edit notifications, so that it becomes one undoable edit.

#include "geometry/DragArea.h"
#include "preview/CGLCtrlBase.h"
#include "preview/RectGeometry.h"

class BlockResource;

class CGLTransformCtrl : public CGLCtrlBase {
public:
    explicit CGLTransformCtrl(CGLCtrlMgr* ctrl);
    ~CGLTransformCtrl() override;

    // Selects `block` (null deselects) and finds the transformer that places it in the current frame.
    void selectBlock(BlockResource* block);
    // selectBlock with the block already selected (the frame may have changed).
    void reselect();
    BlockResource* getSelectedBlock() const { return selectedBlock; }
    CVideoTransformer* getTransformer() const { return transformer; }
    // The attribute a frame node carries for the selected block: a media clip's video attribute,
    // otherwise the block's attribute; null without one.
    ObjectAttribute* getSelectedAttribute() const;
    // Whether the selected block carried `attribute` when it was selected: its own attribute or the
    // one its frame nodes carry (a media clip's video attribute). Reads only what the selection
    // kept, never the block, so it may be asked while the block is being destroyed.
    bool selectionCarries(const ObjectAttribute* attribute) const;
    // Opens the transformer's edit (saving its placement); closes it, reporting whether it changed.
    void beginEdit();
    void endEdit();

    bool onMouseDown(MouseButton button, int modifiers, DragArea::MouseShape& shape, PairF pos) override;
    bool onMouseMove(MouseButton button, int modifiers, DragArea::MouseShape& shape, PairF pos) override;
    bool onMouseUp(MouseButton button, int modifiers, DragArea::MouseShape& shape, PairF pos) override;
    bool onDoubleClick(MouseButton button, int modifiers, DragArea::MouseShape& shape, PairF pos) override;
    bool onKey(KeyValue key) override;
    bool onCancel() override;
    void onResize(int width, int height) override;
    void createPainter() override;
    void draw(double fileTime) override;

protected:
    // Active, not locked and on a manager: the gate of the pointer handlers.
    bool usable() const;
    // Fits the transformer's handles to the view.
    void fitHandles();
    // Escape or cancel mid-drag: the placement saved at the press comes back; nothing is recorded.
    void abandonDrag();

    BlockResource* selectedBlock = nullptr;   // not owned
    ObjectAttribute* blockAttribute = nullptr;  // the selected block's attribute when it was selected
    ObjectAttribute* nodeAttribute = nullptr;   // the attribute its frame nodes carry
    CVideoTransformer* transformer = nullptr;  // not owned
    DragArea pressedArea;
    double pressCentre[2] = {0.0, 0.0};
    double pressPoint[2] = {0.0, 0.0};
    bool moving = false;
    bool changed = false;
    bool leftDown = false;
    bool rightDown = false;
    DragArea anchorArea;
    RectGeometry pressGeometry;  // the transformer's placement when its edit began
};
