#pragma once
// Base of every undoable change. A command records what it needs on its first Execute,
// re-applies it on redo (first = false) and reverts it in Unexecute.

class CBaseCommand {
public:
    virtual ~CBaseCommand() = default;
    // Answers false when nothing was applied; the manager then drops the command.
    virtual bool Execute(bool first) = 0;
    virtual bool Unexecute() = 0;
    // A short constant name for log lines, e.g. "remove bookmark".
    virtual const char* GetName() = 0;
};
