#pragma once
// Makes a change of a clip's attribute undoable: made before the edit (it copies the attribute and
// the clip's foreground colour, which the property panels edit with it), run through the undo
// manager after it.

#include "base/CBaseCommand.h"
#include "model/GraphicColor.h"

class BlockResource;
class ObjectAttribute;

class AttributeCmd : public CBaseCommand {
public:
    explicit AttributeCmd(BlockResource* block);
    ~AttributeCmd() override;
    AttributeCmd(const AttributeCmd&) = delete;
    AttributeCmd& operator=(const AttributeCmd&) = delete;

    bool Execute(bool first) override;
    bool Unexecute() override;
    const char* GetName() override { return "attribute cmd"; }

    // Puts the copy taken at construction back on the block; false without one.
    bool Revert();

private:
    ObjectAttribute* CloneCurrent() const;

    ObjectAttribute* before_ = nullptr;
    ObjectAttribute* after_ = nullptr;
    BlockResource* block_ = nullptr;
    GraphicColor foreBefore_;
    GraphicColor foreAfter_;
};
