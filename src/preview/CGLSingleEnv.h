#pragma once
// An editor preview's environment: exactly one control, the one registered with the environment's
// kind, which receives every event.

#include <cstdint>

#include "preview/CGLEnvBase.h"

class CGLSingleEnv : public CGLEnvBase {
public:
    explicit CGLSingleEnv(int32_t kind);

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
    // Keeps the control only when its kind is the environment's.
    void registerCtrl(CGLCtrlBase* control) override;
    void draw(double fileTime) override;

    int32_t getKind() const { return kind; }
    CGLCtrlBase* getControl() const { return control; }

private:
    int32_t kind = 0;
    CGLCtrlBase* control = nullptr;  // not owned
};
