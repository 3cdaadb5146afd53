#pragma once
// Removes the selected tracks of the main timeline; the links between video effects and clips
// that lose their partner go with them and come back on undo.

#include "edit/RemoveTrackCmd.h"
#include "edit/VideoEffectConnectSwap.h"

class MainTimeline;

class MainRemoveTrackCmd : public RemoveTrackCmd {
public:
    explicit MainRemoveTrackCmd(MainTimeline* timeline);

    bool Execute(bool first) override;
    bool Unexecute() override;
    const char* GetName() override { return "remove track"; }

private:
    VideoEffectConnectSwap connects_;
};
