#pragma once
// The undoable change of the project's canvas size, frame rate and background colour. When the
// canvas aspect ratio changes it refits the visual clips so that the picture keeps its framing, and
// undo restores the old framing. Regions connect a series of changes through the player's private
// part, so that returning to the first aspect restores the first framing exactly.

#include <cstdint>
#include <utility>

#include "base/CBaseCommand.h"
#include "player/CPlayerPrivate.h"

class CApplication;
class CPlayer;
class GraphicItem;

// The smallest box centred on the canvas that holds the on-canvas parts of the timeline's visual
// clips and editable titles at a canvas of width x height; {0.5, 0.5, -1, -1, -1} without any.
CanvasRegion contentRegion(GraphicItem* timeline, int32_t width, int32_t height);

class SetPlayerPropertyCmd : public CBaseCommand {
public:
    SetPlayerPropertyCmd(CApplication* application, CPlayer* player, const int32_t size[2], const int32_t rate[2],
                         const uint8_t colour[3]);

    // False without a current project (nothing changes).
    bool Execute(bool first) override;
    bool Unexecute() override;
    const char* GetName() override { return "set player property"; }

    CanvasRegion getOldRegion() const { return oldRegion; }
    CanvasRegion getNewRegion() const { return newRegion; }

private:
    void apply(bool first, bool undo);
    void changeCanvas(bool first, bool undo);

    std::pair<int32_t, int32_t> oldSize{0, 0};
    CanvasRegion oldRegion;
    std::pair<int32_t, int32_t> newSize{0, 0};
    CanvasRegion newRegion;
    std::pair<int32_t, int32_t> oldRate{0, 0};
    std::pair<int32_t, int32_t> newRate{0, 0};
    uint8_t oldColour[3] = {0, 0, 0};
    uint8_t newColour[3] = {0, 0, 0};
    CApplication* application = nullptr;
    CPlayer* player = nullptr;
};
