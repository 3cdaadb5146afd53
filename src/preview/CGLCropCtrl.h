#pragma once
// Edits a clip's crop window on the crop editor's preview: moves it (press inside), rotates it (press
// outside), resizes it by its handles and jumps between key frames by their centre markers. All
// geometry is the cropper's; the control turns pointer events into its calls and draws the overlay.

#include "geometry/DragArea.h"
#include "geometry/NormalizedRect.h"
#include "preview/CGLCtrlBase.h"

class CVideoCropper;

class CGLCropCtrl : public CGLCtrlBase {
public:
    explicit CGLCropCtrl(CGLCtrlMgr* ctrl);
    ~CGLCropCtrl() override;

    void setCropper(CVideoCropper* target) { cropper = target; }
    CVideoCropper* getCropper() const { return cropper; }
    // True when (x, y) lies within 12 x scale pixels of (pointX, pointY) on a width x height view.
    static bool isNearPoint(double width, double height, double pointX, double pointY, double x, double y,
                            double scale);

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
    // Not locked, active, with a cropper and a manager: the gate of the pointer handlers.
    bool usable() const;
    void viewSize(int& width, int& height) const;
    // Fits the cropper's handles to the view.
    void fitHandles();
    // In a key-framed edit, a press near another key frame's centre chooses that key frame.
    void jumpToKeyFrame(PairF pos);
    // Escape or cancel: a drag under way puts the window back where the press found it and ends
    // unchanged.
    void abandonDrag();

    DragArea pressedArea;
    double pressCentre[2] = {0.0, 0.0};
    double pressPoint[2] = {0.0, 0.0};
    bool moving = false;
    NormalizedRect startRect;  // the window at the press: what a handle drag starts from and Escape restores
    double rotateStart[2] = {0.0, 0.0};
    double rotateStartAngle = 0.0;
    double rotateStartSize[2] = {1.0, 1.0};
    bool rotating = false;
    CVideoCropper* cropper = nullptr;  // not owned
    bool changed = false;
};
