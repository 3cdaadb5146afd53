/*
 * Turns edits of a speed curve into commands that undo by loading a complete serialized curve, so
 * no edit needs an inverse operation. Adding, removing, presets and constant speed serialize the
 * curve inside Execute, just before changing it. Drags work differently: their intermediate events
 * change the curve directly, past the command manager, and the final event passes on the state
 * that SaveDragStart took at the first one. Editor and commands share one raw curve pointer, so
 * the curve must outlive both.
 */
#include "attr/CurveEditor.h"

#include <cassert>
#include <cstring>

namespace {

struct CurveEditorBlobFree {
    // The blobs are released with std::free, so whatever is stored in a Blob has to come from
    // malloc, as the copy in SaveState does.
    void operator()(uint8_t* blob) const { std::free(blob); }
};
using Blob = std::unique_ptr<uint8_t, CurveEditorBlobFree>;

// Base of the editor's commands: undo loads the curve saved before the command ran.
class CEBaseCommand : public CBaseCommand {
public:
    explicit CEBaseCommand(CubicCurve* curve) : curve_(curve) {}

    bool Unexecute() override {
        // Without a saved state the curve stays as it is.
        if (preStateData_ && dataSize_ > 0) {
            DeserializeSpeedCurve(curve_, preStateData_.get(), dataSize_);
        }
        return true;
    }

    // Keeps a copy of the given state, or the curve as it is now when none is given.
    void SaveState(const uint8_t* blob, int32_t size) {
        // The caller keeps its blob; the command needs its own copy because the editor replaces
        // the drag state at the next drag.
        if (blob && size > 0) {
            Blob copy(static_cast<uint8_t*>(std::malloc(static_cast<size_t>(size))));
            if (copy) {
                std::memcpy(copy.get(), blob, static_cast<size_t>(size));
                preStateData_ = std::move(copy);
                dataSize_ = size;
            }
            return;
        }
        SaveCurve();
    }

protected:
    void SaveCurve() {
        int32_t size = 0;
        preStateData_.reset(SerializeSpeedCurve(curve_, &size));
        // A failed serialization leaves size 0 with the null blob, which Unexecute takes as
        // nothing to restore.
        dataSize_ = preStateData_ ? size : 0;
    }

    int32_t KeyCount() const { return curve_->valid_points.len; }

    CubicCurve* curve_ = nullptr;
    Blob preStateData_;
    int32_t dataSize_ = 0;
};

class CmdAddPoint : public CEBaseCommand {
public:
    CmdAddPoint(CubicCurve* curve, double timeMs, double value)
        : CEBaseCommand(curve), timeMs_(timeMs), value_(value) {}
    bool Execute(bool) override {
        // Asked before saving, so a refused point costs no serialization and leaves the curve
        // untouched.
        if (CanAddCurvePoint(curve_, timeMs_, value_) == -1) {
            return false;
        }
        // Must come before the change; saved afterwards, undo would load the curve with the point
        // already in it.
        SaveCurve();
        return AddCurvePoint(curve_, timeMs_, value_) >= 0;
    }
    const char* GetName() override { return "AddPoint"; }

private:
    double timeMs_ = 0.0;
    double value_ = 0.0;
};

class CmdRemovePoint : public CEBaseCommand {
public:
    CmdRemovePoint(CubicCurve* curve, int32_t keyIndex) : CEBaseCommand(curve), keyIndex_(keyIndex) {}
    bool Execute(bool) override {
        // Checked when the command runs, not when it is built, since the number of keys may differ
        // by then. With 4 keys, indexes 0 to 3 pass.
        if (KeyCount() <= 0 || keyIndex_ < 0 || keyIndex_ >= KeyCount()) {
            return false;
        }
        SaveCurve();
        RemoveCurvePoint(curve_, keyIndex_);
        return true;
    }
    const char* GetName() override { return "RemovePoint"; }

private:
    int32_t keyIndex_ = 0;
};

class CmdMovePoint : public CEBaseCommand {
public:
    CmdMovePoint(CubicCurve* curve, int32_t keyIndex, const uint8_t* state, int32_t size, double timeMs,
                 double value)
        : CEBaseCommand(curve), keyIndex_(keyIndex), timeMs_(timeMs), value_(value) {
        // The state has to come from the drag's start: by now the intermediate events have moved
        // the point, and saving the current curve would make undo return to the last mouse
        // position.
        assert(state != nullptr && size > 0 && "preStateData != nullptr && dataSize > 0");
        SaveState(state, size);
    }
    bool Execute(bool) override {
        if (keyIndex_ < 0 || keyIndex_ >= KeyCount()) {
            return false;
        }
        // Sets the absolute end position, so it gives the same result whether or not earlier
        // events have moved the point.
        MoveCurvePoint(curve_, keyIndex_, timeMs_, value_);
        return true;
    }
    const char* GetName() override { return "MovePoint"; }

private:
    int32_t keyIndex_ = 0;
    double timeMs_ = 0.0;
    double value_ = 0.0;
};

class CmdMoveControlLine : public CEBaseCommand {
public:
    CmdMoveControlLine(CubicCurve* curve, int32_t keyIndex, const uint8_t* state, int32_t size,
                       CurveLine line)
        : CEBaseCommand(curve), keyIndex_(keyIndex), line_(line) {
        assert(state != nullptr && size > 0 && "preStateData != nullptr && dataSize > 0");
        SaveState(state, size);
    }
    bool Execute(bool) override {
        MoveCurveControlLine(curve_, keyIndex_, line_);
        return true;
    }
    const char* GetName() override { return "MovetControllLine"; }

private:
    int32_t keyIndex_ = 0;
    CurveLine line_;
};

class CmdChangePreset : public CEBaseCommand {
public:
    CmdChangePreset(CubicCurve* curve, int32_t preset) : CEBaseCommand(curve), preset_(preset) {}
    bool Execute(bool) override {
        SaveCurve();
        // SetCurvePreset reports success as 0, unlike AddCurvePoint, where any result from 0 up is
        // success.
        return SetCurvePreset(curve_, preset_) == 0;
    }
    const char* GetName() override { return "Change Preset"; }

private:
    int32_t preset_ = 0;
};

class CmdConstantValue : public CEBaseCommand {
public:
    CmdConstantValue(CubicCurve* curve, double speedFactor)
        : CEBaseCommand(curve), speedFactor_(speedFactor) {}
    bool Execute(bool) override {
        SaveCurve();
        return SetCurveConstantSpeed(curve_, speedFactor_) == 0;
    }
    const char* GetName() override { return "Constant Value"; }

private:
    double speedFactor_ = 0.0;
};

}  // namespace

CurveEditor::CurveEditor(CubicCurve* curve)
    : commandManager_(std::make_unique<CommandManager>()), curve_(curve) {}

CurveEditor::~CurveEditor() = default;

bool CurveEditor::AddPoint(double timeMs, double value) {
    // Ends a drag under way, so that the next drag event saves the curve with this point in it.
    // With the older state, undoing that drag would remove the new point too.
    dragging_ = false;
    return commandManager_->Call(new CmdAddPoint(curve_, timeMs, value));
}

bool CurveEditor::AddPointAtTime(double timeMs) {
    // The constant stands in for a value and is passed unchanged through the command to the curve
    // functions.
    return AddPoint(timeMs, kCurvePointOnCurve);
}

bool CurveEditor::RemovePoint(int32_t keyIndex) {
    dragging_ = false;
    return commandManager_->Call(new CmdRemovePoint(curve_, keyIndex));
}

bool CurveEditor::HasKeyPoint(int32_t keyIndex) const {
    return curve_->valid_points.len > 0 && keyIndex >= 0 && keyIndex < curve_->valid_points.len;
}

void CurveEditor::SaveDragStart() {
    int32_t size = 0;
    savedState_.reset(SerializeSpeedCurve(curve_, &size));
    savedSize_ = savedState_ ? size : 0;
}

bool CurveEditor::MovePoint(int32_t keyIndex, bool final, double timeMs, double value) {
    if (!HasKeyPoint(keyIndex)) {
        return false;
    }
    // Events at 500, 700 and a final 800 ms save once, before 500 is applied; undo then goes back
    // past all three. A final event alone also saves here first.
    if (!dragging_ || !savedState_) {
        dragging_ = true;
        SaveDragStart();
    }
    if (!final) {
        MoveCurvePoint(curve_, keyIndex, timeMs, value);
        return true;
    }
    // Cleared before the state is checked, so the next event starts a new drag even if this one
    // fails.
    dragging_ = false;
    if (!savedState_) {
        return false;
    }
    return commandManager_->Call(
        new CmdMovePoint(curve_, keyIndex, savedState_.get(), savedSize_, timeMs, value));
}

bool CurveEditor::MovePointX(int32_t keyIndex, bool final, double timeMs) {
    if (!HasKeyPoint(keyIndex)) {
        return false;
    }
    // Key indexes count from valid_points.start: with start 3, key 2 is points[5]. The value is
    // read at each event, so it is the one the curve holds now.
    return MovePoint(keyIndex, final, timeMs, curve_->points[curve_->valid_points.start + keyIndex].value);
}

bool CurveEditor::MovePointY(int32_t keyIndex, bool final, double value) {
    if (!HasKeyPoint(keyIndex)) {
        return false;
    }
    return MovePoint(keyIndex, final, curve_->points[curve_->valid_points.start + keyIndex].time, value);
}

bool CurveEditor::MoveControlLine(int32_t keyIndex, bool final, CurveLine line) {
    // The flag and the saved state are shared with MovePoint, so one drag needs its final event
    // before another begins; otherwise the second is undone to the first one's start.
    if (!dragging_) {
        dragging_ = true;
        SaveDragStart();
    }
    if (!final) {
        MoveCurveControlLine(curve_, keyIndex, line);
        return true;
    }
    dragging_ = false;
    if (!savedState_) {
        return false;
    }
    return commandManager_->Call(
        new CmdMoveControlLine(curve_, keyIndex, savedState_.get(), savedSize_, line));
}

bool CurveEditor::ChangePreset(int32_t preset) {
    return commandManager_->Call(new CmdChangePreset(curve_, preset));
}

bool CurveEditor::SetConstantValue(double speedFactor) {
    return commandManager_->Call(new CmdConstantValue(curve_, speedFactor));
}

bool CurveEditor::ResetCurve() {
    // Runs as an ordinary preset command, so a reset can be undone and the earlier history stays.
    return ChangePreset(kSpeedCurveCustomPreset);
}

void CurveEditor::Undo() {
    commandManager_->Undo();
}

void CurveEditor::Redo() {
    commandManager_->Redo();
}
