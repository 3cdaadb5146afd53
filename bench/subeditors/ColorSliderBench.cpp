// The colour editor's slider step on a 1080p clip: the exposure row's handler (the value into the
// clip's colour filter and the colour player's redraw of the paused frame), against a bare
// refreshFrame of the same frame and ffmpeg's eq filter on one frame of the same clip, all in this
// run. Target: the step within 1.25 x the bare redraw. The player renders on its own thread: both
// figures are what the GUI thread spends per move (refreshFrame only asks for a frame); the time to
// the frame on the screen needs a frame-shown report from the player, which it does not give yet.
// Run headless: EGL_PLATFORM=surfaceless QT_QPA_PLATFORM=offscreen FW_AUDIO_OUTPUT=null
//   build/test/bench/subeditors/bench_color_slider [moves]

#include <QApplication>
#include <QElapsedTimer>

#include <cfloat>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "app/CreateMediaFileResource.h"
#include "attr/AttributeRenderChain.h"
#include "attr/CVideoAttribute.h"
#include "bridge/MediaPlayerWrapper.h"
#include "bridge/TimelineWrapper.h"
#include "controls/CellSlider.h"
#include "gl/CFrameRenderer.h"
#include "gl/ShaderCompiler.h"
#include "model/MainTimeline.h"
#include "model/MediaFileBlock.h"
#include "model/TrackBase.h"
#include "resource/MediaFileResource.h"
#include "subeditors/colour/VColorViewController.h"
#include "support/BenchClips.h"
#include "support/MediaFixtures.h"
#include "timeline/TimelineObjectFactory.h"
#include "util/MainThread.h"

int main(int argc, char** argv) {
    const int moves = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    QApplication app(argc, argv);
    InstallMainThreadDispatcher();
    CFrameRenderer::setChainFactory(&AttributeRenderChain::make);
    ShaderCompiler::instance().makeCurrent();
    CVideoAttribute::createBuiltinPrograms();
    ShaderCompiler::instance().doneCurrent();
    fwtest::TempFolder folder;
    const std::string path = folder.Path() + "/hd.mp4";
    if (!fwtest::RunFfmpeg({"-f", "lavfi", "-i", "testsrc2=size=1920x1080:rate=25:duration=4", "-c:v", "libx264",
                            "-preset", "ultrafast", "-pix_fmt", "yuv420p", path})) {
        std::fprintf(stderr, "ffmpeg could not make the clip\n");
        return 1;
    }
    fwbench::OneClipTimeline scene;
    if (!scene.open(path)) {
        return 1;
    }
    fwbench::ClipMirror clip(scene.block, scene.mainRow());
    {
        VColorViewController editor;
        editor.setStartDelayMs(3600 * 1000);  // paused on the first frame
        editor.resize(1500, 800);
        editor.show();
        editor.startWith(scene.mirrors.get(), &clip);
        MediaPlayerWrapper* player = editor.colorPlayer();
        if (player == nullptr || editor.propertyMgr() == nullptr) {
            std::fprintf(stderr, "no colour player\n");
            return 1;
        }
        const VColorViewController::Row& exposure = *editor.lightRowOfEntry(2);
        for (int i = 0; i < 10; ++i) {
            player->refreshFrame();
            QCoreApplication::processEvents();
        }
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < moves; ++i) {
            player->refreshFrame();
            QCoreApplication::processEvents();
        }
        const double bare = fwbench::MsPerRound(timer, moves);
        timer.restart();
        for (int i = 0; i < moves; ++i) {
            exposure.slider->setDoubleValue(static_cast<double>(i % 200 - 100));
            editor.onColorSlider(exposure);
            QCoreApplication::processEvents();
        }
        const double step = fwbench::MsPerRound(timer, moves);
        // ffmpeg's eq filter on one frame of the same clip (a process of its own: its start is included).
        timer.restart();
        const bool eq = fwtest::RunFfmpeg({"-i", path, "-frames:v", "1", "-vf", "eq=brightness=0.2", "-f", "null", "-"});
        const double eqMs = static_cast<double>(timer.nsecsElapsed()) / 1.0e6;
        std::printf("%d exposure moves on a 1920x1080 clip (colour player, offscreen)\n", moves);
        std::printf("  baseline, bare refreshFrame:          %8.3f ms per frame\n", bare);
        std::printf("  slider step (handler, filter, redraw): %8.3f ms per move (%.2f x baseline; target <= 1.25)\n",
                    step, bare > 0 ? step / bare : 0.0);
        std::printf("  ffmpeg eq on one frame (process):      %8.3f ms%s\n", eqMs, eq ? "" : " (ffmpeg failed)");
        editor.endEdit(false);
    }
    scene.mirrors.reset();
    scene.timeline.reset();
    RemoveMainThreadDispatcher();
    return 0;
}
