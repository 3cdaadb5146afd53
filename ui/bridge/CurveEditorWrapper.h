#pragma once
// The speed-curve canvas's handle on one curve: an undoable curve editor over it with its own undo
// stack, whose state changes reach an observer. Times are ms and values the curve's own units. A
// drag (moves with moreEvent true, then one with false) is one undo step.

#include <QPointF>

#include <functional>
#include <memory>

struct CubicCurve;
class CommandManager;
class CurveEditor;

class CurveEditorWrapper {
public:
    // With releaseCurve the wrapper frees the curve when it goes; otherwise the curve must outlive
    // it. A null curve gives no wrapper.
    static std::unique_ptr<CurveEditorWrapper> curveEditorWithCurve(CubicCurve* curve, bool releaseCurve);
    ~CurveEditorWrapper();
    CurveEditorWrapper(const CurveEditorWrapper&) = delete;
    CurveEditorWrapper& operator=(const CurveEditorWrapper&) = delete;

    CubicCurve* curve() const { return curve_; }
    CommandManager* undoManager() const;
    // Told each CommandManagerStatus of the editor's stack (on the thread that runs its commands).
    void setUndoRedoObserver(std::function<void(int)> observer) { undoRedoObserver_ = std::move(observer); }
    const std::function<void(int)>& undoRedoObserver() const { return undoRedoObserver_; }

    // Each answers whether the editor ran (and, at the end of a drag, recorded) the change.
    // A point (time, value).
    bool addPoint(QPointF point);
    bool addPointAtTime(double timeMs);
    bool removePoint(int index);
    bool movePointX(int index, double timeMs, bool moreEvent);
    bool movePointY(int index, double value, bool moreEvent);
    bool moveControlLine(int index, QPointF lineStart, QPointF lineEnd, bool moreEvent);
    void undo();
    void redo();
    bool changePreset(long preset);
    // Preset 7.
    bool resetCurve();
    bool haveChanges() const;

private:
    CurveEditorWrapper(CubicCurve* curve, bool releaseCurve);
    static void OnStatus(void* user, int status);

    std::unique_ptr<CurveEditor> curveEditor_;
    bool releaseCurve_ = false;
    std::function<void(int)> undoRedoObserver_;
    CubicCurve* curve_ = nullptr;
};
