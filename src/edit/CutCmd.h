#pragma once
// Removes the blocks that a cut copied into the timeline's copy buffer; undo puts them back.

#include "edit/BlockRemoveCmd.h"

class CutCmd : public BlockRemoveCmd {
public:
    explicit CutCmd(MainTimeline* timeline) : BlockRemoveCmd(timeline) {}
    const char* GetName() override { return "cut"; }
};
