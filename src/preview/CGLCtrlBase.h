#pragma once
// The base of the preview's interactive controls. It fixes the input contract: every cursor event
// handler answers whether it consumed the event (true) and, if so, which cursor to show through its
// out-parameter; the base consumes nothing and draws nothing. It also finds what the current frame
// shows under the pointer: its leaf nodes and the transformer that places each of them.

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "geometry/DragArea.h"
#include "gl/GLInputTypes.h"
#include "vfilter/CVideoTransformer.h"

class CGLCtrlMgr;
class CGLPainter;
class FrameNode;
class ObjectAttribute;

class CGLCtrlBase {
public:
    // Control kinds.
    static constexpr int32_t kTransform = 0;
    static constexpr int32_t kCrop = 1;
    static constexpr int32_t kSubtitle = 2;
    static constexpr int32_t kRefLines = 3;
    static constexpr int32_t kBase = 4;

    explicit CGLCtrlBase(CGLCtrlMgr* ctrl);
    virtual ~CGLCtrlBase();
    CGLCtrlBase(const CGLCtrlBase&) = delete;
    CGLCtrlBase& operator=(const CGLCtrlBase&) = delete;

    virtual void setActive(bool on);
    // Pointer events at a normalised position. For a move, `button` is the button held (0 hover).
    virtual bool onMouseDown(MouseButton button, int modifiers, DragArea::MouseShape& shape, PairF pos);
    virtual bool onMouseMove(MouseButton button, int modifiers, DragArea::MouseShape& shape, PairF pos);
    virtual bool onMouseUp(MouseButton button, int modifiers, DragArea::MouseShape& shape, PairF pos);
    // A press with click count 2.
    virtual bool onDoubleClick(MouseButton button, int modifiers, DragArea::MouseShape& shape, PairF pos);
    // A reference-line drag over the view.
    virtual bool onDragEnter(DragEnterFlags flags, DragArea::MouseShape& shape);
    virtual bool onDragMove(DragArea::MouseShape& shape, PairF pos);
    virtual bool onDragExit(DragArea::MouseShape& shape);
    virtual bool onDrop(DragArea::MouseShape& shape);
    // Keys and text: true when consumed.
    virtual bool onKey(KeyValue key);
    virtual bool onAuxKey(KeyValue key);
    virtual bool onText(const std::u16string& text);
    // Cancels a drag or leaves text editing; true when there was something to cancel.
    virtual bool onCancel();
    virtual void onResize(int width, int height);
    // Creates the painter once; the GL context is current.
    virtual void createPainter();
    // Draws the control over the frame; the GL context is current and blending on. `fileTime` is the
    // shown picture's time in its media file, -1 without a frame.
    virtual void draw(double fileTime);

    bool isActive() const { return active; }
    void setLocked(bool on) { locked = on; }
    bool isLocked() const { return locked; }
    int32_t getKind() const { return kind; }
    CGLCtrlMgr* getCtrl() const { return ctrl; }

    // The leaf nodes of the manager's current frame, bottom layer first. The caller holds the display
    // mutex (CGLPlayCtrl::getDisplayMutex) while it calls this and while it uses the nodes.
    std::vector<FrameNode*> getLeafNodes() const;
    // Appends the leaves under `node` in drawing order: groups are walked, other nodes appended.
    static void collectLeafNodes(FrameNode* node, std::vector<FrameNode*>& list);
    // The transformer that places a leaf node on the canvas: a clip's own, or for an editable title
    // this control's own transformer fitted to the title's frame; null when the node has none.
    CVideoTransformer* transformerOfNode(FrameNode* node);
    // Places `transformer` on the title's frame (normalised to the view) at the view's pixel size.
    void fitTransformerToTitle(ObjectAttribute* title, CVideoTransformer* transformer);

protected:
    CGLCtrlBase(CGLCtrlMgr* ctrl, int32_t kind);

    bool active = true;
    bool locked = false;
    int32_t kind = kBase;
    CGLCtrlMgr* ctrl = nullptr;  // not owned
    CVideoTransformer ownTransformer;
    std::unique_ptr<CGLPainter> painter;
};
