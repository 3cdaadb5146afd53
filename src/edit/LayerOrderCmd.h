#pragma once
// The four stacking commands of a block inside its track (the last child is in front). Each is
// kept only when it moves the block: bringing the front block forward or to the front, or the
// back block backward or to the back, does nothing and is not kept.

#include <cstdint>

#include "base/CBaseCommand.h"

class BlockBase;

class BringToFrontCmd : public CBaseCommand {
public:
    explicit BringToFrontCmd(BlockBase* block) : block_(block) {}
    bool Execute(bool first) override;
    // Back to the index the block had before the first run.
    bool Unexecute() override;
    const char* GetName() override { return "bring to front"; }

private:
    BlockBase* block_ = nullptr;
    int64_t previousIndex_ = -1;
};

class BringForwardCmd : public CBaseCommand {
public:
    explicit BringForwardCmd(BlockBase* block) : block_(block) {}
    bool Execute(bool first) override;
    bool Unexecute() override;
    const char* GetName() override { return "bring forward"; }

private:
    BlockBase* block_ = nullptr;
};

class SendBackwardCmd : public CBaseCommand {
public:
    explicit SendBackwardCmd(BlockBase* block) : block_(block) {}
    bool Execute(bool first) override;
    bool Unexecute() override;
    const char* GetName() override { return "send backward"; }

private:
    BlockBase* block_ = nullptr;
};

class SendToBackCmd : public CBaseCommand {
public:
    explicit SendToBackCmd(BlockBase* block) : block_(block) {}
    bool Execute(bool first) override;
    bool Unexecute() override;
    const char* GetName() override { return "send to back"; }

private:
    BlockBase* block_ = nullptr;
    int64_t previousIndex_ = -1;
};
