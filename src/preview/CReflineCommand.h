#pragma once
// One undoable change of the preview's reference lines. The control changes its lines itself; the
// command, made before the change, keeps the lines as they were, and undo and redo exchange them
// with the control's. The command reaches its control through a shared handle: a preview rebuilt for
// the same timeline takes the handle over, and a handle whose control is gone makes undo and redo
// change nothing.

#include <memory>
#include <vector>

#include "base/CBaseCommand.h"
#include "preview/RefLine.h"

class CGLRefLineCtrl;

// The live reference-line control of one owner (the manager's user data, the project's timeline).
struct RefLineHandle {
    CGLRefLineCtrl* ctrl = nullptr;  // null while no control serves the owner

    // The handle of `owner`, made on first use and shared while any command or control keeps it;
    // a null owner gets a handle of its own.
    static std::shared_ptr<RefLineHandle> forOwner(void* owner);
};

class CReflineCommand : public CBaseCommand {
public:
    // Saves the control's lines as they are now.
    explicit CReflineCommand(CGLRefLineCtrl* ctrl);
    ~CReflineCommand() override;

    // The first run does nothing (the control has made the change); redo exchanges the lines.
    bool Execute(bool first) override;
    bool Unexecute() override;
    const char* GetName() override { return "Reference lines's commond"; }

    const std::vector<RefLine>& savedLines() const { return saved; }

private:
    void exchange();

    std::shared_ptr<RefLineHandle> handle;
    std::vector<RefLine> saved;
};

// The edit of one drag: its command, recorded at the end only when the drag changed something.
class RefLineEdit {
public:
    explicit RefLineEdit(CGLRefLineCtrl* ctrl);
    ~RefLineEdit();
    RefLineEdit(const RefLineEdit&) = delete;
    RefLineEdit& operator=(const RefLineEdit&) = delete;

    void setChanged() { changed = true; }
    // Hands the command to the timeline when the drag changed something, else drops it.
    void finish();

private:
    CGLRefLineCtrl* ctrl = nullptr;
    std::unique_ptr<CReflineCommand> command;
    bool changed = false;
};
