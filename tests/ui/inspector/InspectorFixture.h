#pragma once
// The inspector over the real clip property wrappers: a real engine timeline, real probed media,
// the real preview player (a counting player interposed), and the red/blue clip "F": 10 s of
// 320x180 red with the right half blue, with a tone.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "PropertyWrapperFixture.h"
#include "base/CommandManager.h"
#include "bridge/VideoPropertyMgrWrapper.h"
#include "support/MediaFixtures.h"

namespace inspectortest {

// The red/blue clip: `seconds` long (made once per length and run).
inline std::string RedBlue(double seconds = 10.0) {
    static fwtest::TempFolder* folder = new fwtest::TempFolder();  // kept to the end of the run
    const std::string duration = std::to_string(seconds);
    const std::string path = folder->Path() + "/redblue" + std::to_string(static_cast<int>(seconds * 1000)) + ".mp4";
    if (std::filesystem::exists(path)) {
        return path;
    }
    const bool ok = fwtest::RunFfmpeg(
        {"-f", "lavfi", "-i", "color=red:s=320x180:d=" + duration + ",drawbox=x=160:w=160:h=180:c=blue:t=fill", "-f",
         "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=" + duration, "-c:v", "libx264", "-preset",
         "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest", path});
    if (!ok) {
        ADD_FAILURE() << "ffmpeg could not make the red/blue clip";
        return {};
    }
    return path;
}

class InspectorTest : public proptest::PropertyWrapperTest {
protected:
    // A clip of the file at `path` on track `row` from `startMs`; with `endMs` trimmed there.
    proptest::PropertyClip* PlaceFile(const std::string& path, int row, double startMs, double endMs = -1.0) {
        proptest::PropertyClip* clip = PropertyWrapperTest::PlaceFile(path, row, startMs, endMs);
        timeline->GetCommandManager().Clear();
        return clip;
    }

    // F on the main track from 0 and its video wrapper.
    std::shared_ptr<VideoPropertyMgrWrapper> MainF(double seconds = 10.0) {
        clipF = PlaceFile(RedBlue(seconds), proptest::kMainRow, 0.0);
        auto w = clipF != nullptr ? VideoPropertyMgrWrapper::create(player, clipF) : nullptr;
        EXPECT_NE(w, nullptr);
        return w;
    }

    // The undo steps on the timeline's stack (undone and redone again to count them).
    int UndoSteps() {
        CommandManager& commands = timeline->GetCommandManager();
        int steps = 0;
        while (commands.CanUndo()) {
            commands.Undo();
            ++steps;
        }
        for (int i = 0; i < steps; ++i) {
            commands.Redo();
        }
        return steps;
    }

    proptest::PropertyClip* clipF = nullptr;
};

}  // namespace inspectortest
