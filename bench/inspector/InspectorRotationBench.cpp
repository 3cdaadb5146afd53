// The inspector's share of a rotation-slider step on the media panel: the transform module's
// setter (one undoable change), the panel's reloads on the clip's notice and the preview's redraw
// (refreshFrame, offscreen), against the baseline of bare refreshFrame calls in the same run.
// Target: the inspector's share (step minus baseline) under 2 ms.
// Run headless: EGL_PLATFORM=surfaceless QT_QPA_PLATFORM=offscreen FW_AUDIO_OUTPUT=null
//   build/bench/stage/bin/bench_inspector_rotation [steps]

#include <QApplication>
#include <QElapsedTimer>

#include <cfloat>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "app/CreateMediaFileResource.h"
#include "app/EditorRegistry.h"
#include "attr/AttributeRenderChain.h"
#include "bridge/MediaPlayerWrapper.h"
#include "bridge/TimelineWrapper.h"
#include "bridge/VideoPropertyMgrWrapper.h"
#include "controls/StepSlider.h"
#include "gl/CFrameRenderer.h"
#include "inspector/InspectorModuleTable.h"
#include "inspector/InspectorPanels.h"
#include "inspector/TransformOpt.h"
#include "model/MainTimeline.h"
#include "model/MediaFileBlock.h"
#include "model/TrackBase.h"
#include "resource/MediaFileResource.h"
#include "support/BenchClips.h"
#include "support/MediaFixtures.h"
#include "support/QuietPlayerDelegate.h"
#include "timeline/TimelineObjectFactory.h"
#include "util/MainThread.h"
#include "support/BenchUsage.h"
#include "support/OffscreenQuiet.h"

// Opens a generated clip on a one-clip timeline, connects a player and a media panel to it, and
// times two loops of equal length. The first only refreshes the frame; the second moves the
// rotation slider and runs the transform module's handler, which sends the change through the
// property wrapper to the clip. Subtracting the first average from the second leaves the cost of
// the inspector. The panel lives in an inner block so that it is gone before the wrapper, player
// and timeline are taken down.
int main(int argc, char** argv) {
    fwbench::AnswerUsage(argc, argv,
                         "usage: bench_inspector_rotation [STEPS]\n"
                         "  STEPS  rotation-slider steps (default 200)\n"
                         "Prints the time of a step and the inspector's share beside bare refreshFrame calls.\n", {"-platform"});
    fwbench::QuietOffscreenSession();
    // With no argument 200 steps run; 0 or text that is not a number becomes 1, so the averages
    // cover at least one step.
    const int steps = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    QApplication app(argc, argv);
    InstallMainThreadDispatcher();
    // Set before the player exists, so that the factory is in place when the first frame is
    // rendered.
    CFrameRenderer::setChainFactory(&AttributeRenderChain::make);
    fwtest::TempFolder folder;
    const std::string path = folder.Path() + "/redblue.mp4";
    // Ten seconds of a 320x180 picture, red on the left half and blue from x = 160 on, with a sine
    // tone as sound. The two halves make each turn change the picture.
    if (!fwtest::RunFfmpeg({"-f", "lavfi", "-i", "color=red:s=320x180:d=10,drawbox=x=160:w=160:h=180:c=blue:t=fill",
                            "-f", "lavfi", "-i", "sine=duration=10", "-c:v", "libx264", "-preset", "ultrafast",
                            "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest", path})) {
        std::fprintf(stderr, "ffmpeg could not make the clip\n");
        return 1;
    }
    fwbench::OneClipTimeline scene;
    if (!scene.open(path)) {
        return 1;
    }
    // Passed to the player by address, so it is declared first and outlives it.
    QuietPlayerDelegate delegate;
    std::shared_ptr<MediaPlayerWrapper> player =
        MediaPlayerWrapper::initMainPlayer(nullptr, &delegate, PlayerEngineContext{}, scene.timeline.get());
    player->setTimelineClip(scene.timeline.get(), nullptr);
    // The wrapper receives this object's address, so it must stay alive until the wrapper is
    // reset.
    fwbench::ClipMirror clip(scene.block, scene.mainRow());
    auto wrapper = VideoPropertyMgrWrapper::create(player, &clip);
    if (wrapper == nullptr) {
        std::fprintf(stderr, "no video wrapper for the clip\n");
        return 1;
    }
    {
        std::unique_ptr<MediaAttFoldViewController> panel(MakeInspectorPanel(0, GetSubmodulesOrder(0)));
        panel->resize(360, 800);
        // The clip's wrapper is set before the reload below, so the modules have a clip to read
        // their values from.
        panel->setMediaProperty(wrapper);
        panel->show();
        panel->reloadProperty(0);
        auto* transform = dynamic_cast<TransformOpt*>(panel->moduleWithCode(MODULE_TRANSFORM));
        // Warm-up, then the measured rounds.
        for (int i = 0; i < 10; ++i) {
            player->refreshFrame();
        }
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < steps; ++i) {
            player->refreshFrame();
            // The step loop makes the same call, so the cost of an event pass cancels out in the
            // subtraction.
            QCoreApplication::processEvents();
        }
        const double baseline = fwbench::MsPerRound(timer, steps);
        timer.restart();
        for (int i = 0; i < steps; ++i) {
            // Whole degrees, one more each step: step 0 sets 0, step 199 sets 199, and a longer
            // run goes from 359 back to 0. Neighbouring steps therefore never set the same angle.
            transform->rotateRow().slider->setDoubleValue(static_cast<double>(i % 360));
            // Called directly in place of a user's drag; the slider has to hold the new angle
            // before this runs.
            transform->updateRotateAngleWithSlider();
            QCoreApplication::processEvents();
        }
        const double step = fwbench::MsPerRound(timer, steps);
        std::printf("%d rotation steps on the media panel (offscreen)\n", steps);
        std::printf("  baseline, bare refreshFrame:        %8.3f ms per step\n", baseline);
        std::printf("  rotation step (setter, reloads):    %8.3f ms per step\n", step);
        // A step of 7.5 ms over a baseline of 6.0 ms prints 1.5, under the target. The averages
        // come from separate loops, so timing noise can push a very small share below zero.
        std::printf("  the inspector's share:              %8.3f ms per step (target under 2 ms)\n", step - baseline);
    }
    // The wrapper was made with the player, so it is dropped first. The player is stopped and
    // prepared for removal before the last reference held here goes, and the timeline it was
    // showing follows after the mirrors. The dispatcher is removed last.
    wrapper.reset();
    player->stop();
    player->prepareRemove();
    player.reset();
    scene.mirrors.reset();
    scene.timeline.reset();
    RemoveMainThreadDispatcher();
    return 0;
}
