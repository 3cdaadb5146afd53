#pragma once
// What the player and export tests of the bridge share: a real engine timeline over a generated clip
// (testsrc2 with a tone, made by ffmpeg), and waiting on the GUI thread's event loop (SpinUntil).

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/CreateMediaFileResource.h"
#include "attr/AttributeRenderChain.h"
#include "gl/CFrameRenderer.h"
#include "model/MainTimeline.h"
#include "model/MediaFileBlock.h"
#include "model/VideoTrack.h"
#include "resource/MediaFileResource.h"
#include "support/MediaFixtures.h"
#include "support/SpinEventLoop.h"

namespace bridgetest {


// `seconds` of 320x240 testsrc2 at 25 fps in H.264 with a 440 Hz stereo tone (AAC).
inline bool MakeTestsrc2Clip(const std::string& path, double seconds) {
    const std::string duration = std::to_string(seconds);
    return fwtest::RunFfmpeg({"-f", "lavfi", "-i", "testsrc2=size=320x240:rate=25:duration=" + duration, "-f",
                              "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=" + duration, "-ac",
                              "2", "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "aac",
                              "-shortest", path});
}

// An engine main timeline with its default tracks and one clip at 0 on the main video track.
class ClipTimeline {
public:
    // False (with a failure recorded) when the clip cannot be made or placed.
    // With `colour` (an ffmpeg colour), a 320x180 clip of that one colour with a tone instead.
    bool Build(const std::string& folder, double seconds, const std::string& colour = "") {
        // As the application's start does: frame renderers run the clips' attributes.
        CFrameRenderer::setChainFactory(&AttributeRenderChain::make);
        const std::string path = folder + "/clip" + std::to_string(static_cast<int>(seconds)) + ".mp4";
        if (!(colour.empty() ? MakeTestsrc2Clip(path, seconds)
                             : fwtest::MakeColourClipWithTone(path, colour, 440, seconds, "320x180"))) {
            ADD_FAILURE() << "ffmpeg could not make " << path;
            return false;
        }
        resource.reset(CreateMediaFileResource(nullptr, path.c_str(), nullptr));
        if (resource == nullptr) {
            ADD_FAILURE() << "no resource for " << path;
            return false;
        }
        timeline = std::make_unique<MainTimeline>(nullptr);
        timeline->InitDefaultTracks();
        block = new MediaFileBlock(resource.get());
        return block->InitAttribute() && timeline->GetMainVideoTrack()->AddBlock(block, 0.0);
    }

    std::unique_ptr<MediaFileResource> resource;
    std::unique_ptr<MainTimeline> timeline;
    MediaFileBlock* block = nullptr;  // owned by the timeline's track
};

}  // namespace bridgetest
