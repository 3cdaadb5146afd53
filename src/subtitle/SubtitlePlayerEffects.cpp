/*
 * Forwards title and subtitle requests from the players to the library's entry points, through one
 * static object registered by pointer.
 */
#include "player/PlayerEffects.h"
#include "subtitle/SubtitleGlBridge.h"
#include "subtitle/subtitle_effect.h"

namespace {

class SubtitlePlayerEffects final : public LibraryPlayerEffects {
public:
    TitleFrameRecord titleFrame(ObjectAttribute* attribute) override {
        const SubtitleFrame frame = SubtitleGetFrame(attribute);
        return {frame.x, frame.y, frame.width, frame.height, frame.angle};
    }
    void releaseSubtitle(ObjectAttribute* attribute) override {
        // GL resources go first: the call needs the attribute, which the delete ends.
        SubtitleReleaseGLResources(attribute);
        delete attribute;
    }
};

}  // namespace

void InstallSubtitlePlayerEffects() {
    static SubtitlePlayerEffects effects;
    setPlayerEffects(&effects);
}
