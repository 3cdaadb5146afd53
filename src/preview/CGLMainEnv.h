#pragma once
// The main preview's environment: reference lines first, then the subtitle control, then the
// transform control, coupled so that a press on a title both selects it and starts moving it. The
// crop control is not part of it.

#include "preview/CGLEnvBase.h"

class CGLRefLineCtrl;
class CGLSubtitleCtrl;
class CGLTransformCtrl;

class CGLMainEnv : public CGLEnvBase {
public:
    CGLMainEnv() = default;

    // A title block gives the subtitle control its attribute and the transform control's
    // transformer; any other block (or none) detaches the subtitle control.
    void selectBlock(BlockResource* block) override;
    DragArea::MouseShape onMouseDown(MouseButton button, int modifiers, PairF pos) override;
    DragArea::MouseShape onMouseMove(MouseButton button, int modifiers, PairF pos) override;
    DragArea::MouseShape onMouseUp(MouseButton button, int modifiers, PairF pos) override;
    DragArea::MouseShape onDoubleClick(MouseButton button, int modifiers, PairF pos) override;
    DragArea::MouseShape onDragEnter(DragEnterFlags flags) override;
    DragArea::MouseShape onDragMove(PairF pos) override;
    DragArea::MouseShape onDragExit() override;
    DragArea::MouseShape onDrop() override;
    void onKey(KeyValue key) override;
    void onAuxKey(KeyValue key) override;
    void onText(const std::u16string& text) override;
    void onCancel() override;
    void onResize(int width, int height) override;
    // Keeps a transform, subtitle or reference-line control by its type; others are ignored.
    void registerCtrl(CGLCtrlBase* control) override;
    void draw(double fileTime) override;

    CGLTransformCtrl* getTransform() const { return transform; }
    CGLSubtitleCtrl* getSubtitle() const { return subtitle; }
    CGLRefLineCtrl* getReferenceLines() const { return referenceLines; }

private:
    // The subtitle control follows the block selected in the transform control; true when that
    // block is a title.
    bool retargetSubtitle();

    CGLTransformCtrl* transform = nullptr;
    CGLSubtitleCtrl* subtitle = nullptr;
    CGLRefLineCtrl* referenceLines = nullptr;
};
