#pragma once
// The two ticks of a video effect's scope list: the per-clip tick (the check flag of the link
// between the effect and one clip) and the canvas tick (the effect block's GIS_TICKED).
// Each records the state it replaced and gives it back on undo; a tick that would change nothing
// answers false and is not kept.

#include "base/CBaseCommand.h"

class VideoEffectBlock;
class VideoEffectConnectInfo;

class TickVideoEffectCmd : public CBaseCommand {
public:
    TickVideoEffectCmd(VideoEffectConnectInfo* connect, bool checked)
        : connect_(connect), checked_(checked) {}

    bool Execute(bool first) override;
    bool Unexecute() override;
    const char* GetName() override { return "tick video effect"; }

private:
    void Apply(bool checked);

    VideoEffectConnectInfo* connect_ = nullptr;
    bool checked_ = false;
    bool previous_ = false;
};

class TickVideoEffectBlockCmd : public CBaseCommand {
public:
    TickVideoEffectBlockCmd(VideoEffectBlock* block, bool ticked) : block_(block), ticked_(ticked) {}

    bool Execute(bool first) override;
    bool Unexecute() override;
    const char* GetName() override { return "tick video effect"; }

private:
    VideoEffectBlock* block_ = nullptr;
    bool ticked_ = false;
    bool previous_ = false;
};
