#pragma once
// Switches the own sound of main-track clips back on (media type 1 back to 3). Detached audio
// copies on audio tracks are left where they are.

#include <vector>

#include "base/CBaseCommand.h"

class BlockBase;
class MainTimeline;
class MediaFileBlock;

class ResetAudioCmd : public CBaseCommand {
public:
    explicit ResetAudioCmd(MainTimeline* timeline) : timeline_(timeline) {}

    // True when taken: a media clip on the main video track whose sound is off (media type 1) and
    // whose file has sound to switch back on.
    bool AddBlock(BlockBase* block);

    bool Execute(bool first) override;
    bool Unexecute() override;
    const char* GetName() override { return "reset audio"; }

private:
    void Apply(int mediaType);

    MainTimeline* timeline_ = nullptr;
    std::vector<MediaFileBlock*> blocks_;
};
