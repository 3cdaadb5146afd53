#pragma once
// The undoable changes of a clip's crop nodes that the crop and motion editors make in their
// private undo scope. Each works on the clip's video attribute (not owned; it outlives the
// commands). Times are seconds of the media file; a negative time selects the current node (the
// static crop when no key frame is chosen). Execute and Unexecute answer whether anything happened,
// so a refused change is never recorded.

#include <string>
#include <vector>

#include "base/CBaseCommand.h"
#include "subeditors/crop/CropNodeSnapshot.h"
#include "vfilter/CMotionPreset.h"

class IVideoAttribute;

class NodeCommandBase : public CBaseCommand {
public:
    explicit NodeCommandBase(IVideoAttribute* attribute) : attribute_(attribute) {}
    ~NodeCommandBase() override { attribute_ = nullptr; }

protected:
    // Chooses the key frame at `time` unless it is chosen already.
    void chooseIfNeeded(double time);
    IVideoAttribute* attribute_;
};

class AddNodeCommand : public NodeCommandBase {
public:
    AddNodeCommand(IVideoAttribute* attribute, double time) : NodeCommandBase(attribute), time_(time) {}
    bool Execute(bool first) override;
    bool Unexecute() override;
    const char* GetName() override { return "add node"; }
    double time() const { return time_; }

private:
    double time_;
};

class RemoveNodeCommand : public NodeCommandBase {
public:
    // Reads the key frame at `time` at once.
    RemoveNodeCommand(IVideoAttribute* attribute, double time);
    bool Execute(bool first) override;
    bool Unexecute() override;
    const char* GetName() override { return "remove node"; }

private:
    CropNodeSnapshot saved_;
    bool found_ = false;
};

class MoveNodeCommand : public NodeCommandBase {
public:
    MoveNodeCommand(IVideoAttribute* attribute, double from, double to)
        : NodeCommandBase(attribute), from_(from), to_(to) {}
    bool Execute(bool first) override;
    bool Unexecute() override;
    const char* GetName() override { return "move node"; }

private:
    // Moves the key frame at `at` to `target` when the target lies in its range; `target` becomes
    // the landed time.
    bool move(double at, double& target);
    double from_;
    double to_;
};

// The crop rectangle (centre and size in pixels), ratio mode and angle of one node.
struct CropFrameState {
    double x = 0.0;
    double y = 0.0;
    double width = 0.0;
    double height = 0.0;
    int ratio = 0;
    double angle = 0.0;
};

class NodeChangeCommand : public NodeCommandBase {
public:
    NodeChangeCommand(IVideoAttribute* attribute, const CropFrameState& before, const CropFrameState& after,
                      bool isStatic, double time)
        : NodeCommandBase(attribute), before_(before), after_(after), static_(isStatic), time_(time) {}
    bool Execute(bool first) override;
    bool Unexecute() override;
    const char* GetName() override { return "Node attribute command"; }
    bool isStatic() const { return static_; }

private:
    bool apply(const CropFrameState& state);
    CropFrameState before_;
    CropFrameState after_;
    bool static_;
    double time_;
};

class NodeDurationCommand : public NodeCommandBase {
public:
    NodeDurationCommand(IVideoAttribute* attribute, double from, double to, double time)
        : NodeCommandBase(attribute), from_(from), to_(to), time_(time) {}
    bool Execute(bool first) override;
    bool Unexecute() override;
    const char* GetName() override { return "node duration command"; }

private:
    bool apply(double duration);
    double from_, to_, time_;
};

class NodeSmoothCommand : public NodeCommandBase {
public:
    NodeSmoothCommand(IVideoAttribute* attribute, bool from, bool to, double time)
        : NodeCommandBase(attribute), from_(from), to_(to), time_(time) {}
    bool Execute(bool first) override;
    bool Unexecute() override;
    const char* GetName() override { return "node smooth command"; }

private:
    bool apply(bool smooth);
    bool from_, to_;
    double time_;
};

class SmoothTypeCommand : public NodeCommandBase {
public:
    SmoothTypeCommand(IVideoAttribute* attribute, int from, int to, double time)
        : NodeCommandBase(attribute), from_(from), to_(to), time_(time) {}
    bool Execute(bool first) override;
    bool Unexecute() override;
    const char* GetName() override { return "smooth type command"; }

private:
    bool apply(int type);
    int from_, to_;
    double time_;
};

class AddpresetCommand : public NodeCommandBase {
public:
    AddpresetCommand(IVideoAttribute* attribute, const MotionPresetInfo& preset, double start, double length)
        : NodeCommandBase(attribute), preset_(preset), start_(start), length_(length) {}
    bool Execute(bool first) override;
    bool Unexecute() override;
    const char* GetName() override { return "add preset command"; }

private:
    MotionPresetInfo preset_;
    double start_, length_;
    std::vector<double> times_;
    // Every key frame as it was before the preset replaced those in its range.
    std::vector<CropNodeSnapshot> before_;
};

class ResetAllCommand : public NodeCommandBase {
public:
    // Snapshots every key frame at once.
    explicit ResetAllCommand(IVideoAttribute* attribute);
    bool Execute(bool first) override;
    bool Unexecute() override;
    const char* GetName() override { return "reset"; }

private:
    std::vector<CropNodeSnapshot> snapshots_;
};
