// The speed-curve canvas's undoable editor over one curve.
#include "bridge/CurveEditorWrapper.h"

#include "attr/CubicBezierUtil.h"
#include "attr/CurveEditor.h"
#include "base/CommandManager.h"

#include <cstdint>

std::unique_ptr<CurveEditorWrapper> CurveEditorWrapper::curveEditorWithCurve(CubicCurve* curve, bool releaseCurve) {
    if (curve == nullptr) {
        return nullptr;
    }
    // The constructor is private, which std::make_unique cannot reach, hence the plain new.
    return std::unique_ptr<CurveEditorWrapper>(new CurveEditorWrapper(curve, releaseCurve));
}

// The listener holds this object's raw address, so the wrapper must stay at one place in memory;
// it is not copyable and is handed out by pointer.
CurveEditorWrapper::CurveEditorWrapper(CubicCurve* curve, bool releaseCurve)
    : curveEditor_(std::make_unique<CurveEditor>(curve)), releaseCurve_(releaseCurve), curve_(curve) {
    CommandManagerListener* listener = NewCommandManagerListener();
    listener->callback = &OnStatus;
    listener->user = this;
    curveEditor_->GetCommandManager()->AddListener(listener);
}

CurveEditorWrapper::~CurveEditorWrapper() {
    if (releaseCurve_ && curve_ != nullptr) {
        FreeSpeedCurve(curve_);
        curve_ = nullptr;
    }
    curveEditor_.reset();
}

// Static because the listener takes a plain function pointer; the user pointer leads back to the
// wrapper. The observer is looked up at each status, so it may be set or replaced later.
void CurveEditorWrapper::OnStatus(void* user, int status) {
    auto* self = static_cast<CurveEditorWrapper*>(user);
    if (self->undoRedoObserver_) {
        self->undoRedoObserver_(status);
    }
}

CommandManager* CurveEditorWrapper::undoManager() const {
    return curveEditor_->GetCommandManager();
}

bool CurveEditorWrapper::addPoint(QPointF point) {
    return curveEditor_->AddPoint(point.x(), point.y());
}

bool CurveEditorWrapper::addPointAtTime(double timeMs) {
    return curveEditor_->AddPointAtTime(timeMs);
}

bool CurveEditorWrapper::removePoint(int index) {
    return curveEditor_->RemovePoint(index);
}

bool CurveEditorWrapper::movePointX(int index, double timeMs, bool moreEvent) {
    // The editor's flag is the reverse of moreEvent: false during the drag, true for the move that
    // ends it and completes the undo step.
    return curveEditor_->MovePointX(index, !moreEvent, timeMs);
}

bool CurveEditorWrapper::movePointY(int index, double value, bool moreEvent) {
    return curveEditor_->MovePointY(index, !moreEvent, value);
}

bool CurveEditorWrapper::moveControlLine(int index, QPointF lineStart, QPointF lineEnd, bool moreEvent) {
    const CurveLine line = MakeCurveLine(lineStart.x(), lineStart.y(), lineEnd.x(), lineEnd.y());
    return curveEditor_->MoveControlLine(index, !moreEvent, line);
}

void CurveEditorWrapper::undo() {
    curveEditor_->Undo();
}

void CurveEditorWrapper::redo() {
    curveEditor_->Redo();
}

bool CurveEditorWrapper::changePreset(long preset) {
    // Checked before narrowing: where long has 64 bits, 4294967303 would otherwise turn into
    // preset 7.
    if (preset < 0 || preset > INT32_MAX) {
        return false;
    }
    return curveEditor_->ChangePreset(static_cast<int32_t>(preset));
}

bool CurveEditorWrapper::resetCurve() {
    return curveEditor_->ResetCurve();
}

bool CurveEditorWrapper::haveChanges() const {
    // Judged by the undo stack, not by comparing curves: undoing every step gives false, while
    // moving a point away and back in two recorded steps gives true.
    return curveEditor_->GetCommandManager()->CanUndo();
}
