#pragma once
// Undoable editing of one speed curve. The editor works on a curve it does not own (the copy the
// speed sub-editor edits) and keeps its own undo history: each command restores the whole curve
// from the stored form saved before it ran. A drag of a point or a handle changes the curve on
// every mouse event and leaves a single undo step when its final event arrives.

#include <cstdint>
#include <cstdlib>
#include <memory>

#include "base/CommandManager.h"
#include "attr/CubicBezierUtil.h"

class CurveEditor {
public:
    explicit CurveEditor(CubicCurve* curve);
    ~CurveEditor();
    CurveEditor(const CurveEditor&) = delete;
    CurveEditor& operator=(const CurveEditor&) = delete;

    bool AddPoint(double timeMs, double value);
    // Adds a point on the curve at the time (the point takes the curve's own value).
    bool AddPointAtTime(double timeMs);
    bool RemovePoint(int32_t keyIndex);
    // Drag operations: `final` is false for each intermediate mouse event, true for the last.
    bool MovePoint(int32_t keyIndex, bool final, double timeMs, double value);
    bool MovePointX(int32_t keyIndex, bool final, double timeMs);
    bool MovePointY(int32_t keyIndex, bool final, double value);
    bool MoveControlLine(int32_t keyIndex, bool final, CurveLine line);
    bool ChangePreset(int32_t preset);
    bool SetConstantValue(double speedFactor);
    bool ResetCurve();
    void Undo();
    void Redo();

    // Install listeners here to follow undo and redo availability; CanUndo tells a changed curve.
    CommandManager* GetCommandManager() { return commandManager_.get(); }
    bool IsDragging() const { return dragging_; }

private:
    struct BlobDeleter {
        void operator()(uint8_t* blob) const { std::free(blob); }
    };

    void SaveDragStart();
    bool HasKeyPoint(int32_t keyIndex) const;

    std::unique_ptr<CommandManager> commandManager_;
    CubicCurve* curve_ = nullptr;
    bool dragging_ = false;
    std::unique_ptr<uint8_t, BlobDeleter> savedState_;
    int32_t savedSize_ = 0;
};
