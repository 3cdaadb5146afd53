#pragma once
// A control environment: which interactive controls a preview has and in which order each input
// event is offered to them. The manager forwards every input callback of its device here and asks
// the environment to draw the controls after each frame. Environments never own their controls.
// Event operations return the cursor to show; without a consumer it is the arrow (7).

#include <cstdint>
#include <map>
#include <string>

#include "geometry/DragArea.h"
#include "gl/GLInputTypes.h"

class BlockResource;
class CGLCtrlBase;

class CGLEnvBase {
public:
    CGLEnvBase() = default;
    virtual ~CGLEnvBase();
    CGLEnvBase(const CGLEnvBase&) = delete;
    CGLEnvBase& operator=(const CGLEnvBase&) = delete;

    virtual void selectBlock(BlockResource* block);
    virtual DragArea::MouseShape onMouseDown(MouseButton button, int modifiers, PairF pos);
    virtual DragArea::MouseShape onMouseMove(MouseButton button, int modifiers, PairF pos);
    virtual DragArea::MouseShape onMouseUp(MouseButton button, int modifiers, PairF pos);
    virtual DragArea::MouseShape onDoubleClick(MouseButton button, int modifiers, PairF pos);
    virtual DragArea::MouseShape onDragEnter(DragEnterFlags flags);
    virtual DragArea::MouseShape onDragMove(PairF pos);
    virtual DragArea::MouseShape onDragExit();
    virtual DragArea::MouseShape onDrop();
    virtual void onKey(KeyValue key);
    virtual void onAuxKey(KeyValue key);
    virtual void onText(const std::u16string& text);
    virtual void onCancel();
    virtual void onResize(int width, int height);
    // Files a non-null control under its kind, replacing an earlier one of that kind.
    virtual void registerCtrl(CGLCtrlBase* control);
    virtual void draw(double fileTime) = 0;

    // The control filed under `kind`, null when none.
    CGLCtrlBase* ctrlOfKind(int32_t kind) const;

protected:
    std::map<int32_t, CGLCtrlBase*> ctrls;  // not owned
};
