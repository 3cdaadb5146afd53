#pragma once
// Moves a bookmark to another time of its holder, as one undoable step.

#include "base/CBaseCommand.h"

class TMBookmark;

class MoveBookmarkCmd : public CBaseCommand {
public:
    MoveBookmarkCmd(TMBookmark* bookmark, double newMs);

    // False (nothing kept) for a null bookmark or a time equal to the current one.
    bool Execute(bool first) override;
    bool Unexecute() override;
    const char* GetName() override { return "move bookmark"; }

private:
    TMBookmark* bookmark_ = nullptr;  // not owned: the holder, or the command that removed it, owns it
    double earlierMs_ = 0.0;
    double newMs_ = 0.0;
};
