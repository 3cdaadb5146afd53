// A clip's whole filter chain (CVideoAttribute::render) on a 1920x1080 RGBA frame over an off-screen
// context, in frames per second: with no filter on, with the transformer only (an overlay clip
// moved and turned) and with every built-in filter on. Beside them, in the same run, the ffmpeg tool
// running crop, scale, lut3d, unsharp and vignette over the same size (its colour source and RGBA
// conversion included; the first baseline line shows those alone). Run headless, e.g.:
//   DISPLAY= LIBGL_ALWAYS_SOFTWARE=1 EGL_PLATFORM=surfaceless build/bench/stage/bin/bench_video_chain [frames]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "../vfilter/BenchSupport.h"
#include "attr/CVideoAttribute.h"
#include "attr/lut/LutMgr.h"
#include "base/BuildPlace.h"
#include "frame/FrameNode.h"
#include "gl/CGLDevice.h"
#include "gl/CGLPainter.h"
#include "gl/FrameBufferObject.h"
#include "gl/ShaderCompiler.h"
#include "gl/VideoTexture.h"
#include "support/LutFixtures.h"
#include "support/MediaFixtures.h"
#include "vfilter/CChromaKey.h"
#include "vfilter/CColorEditor.h"
#include "vfilter/CSharpen.h"
#include "vfilter/CVideoProperty.h"
#include "vfilter/CVignetteEditor.h"
#include "support/BenchUsage.h"

namespace {

// Both the textures and the size string given to ffmpeg come from these two constants, so the
// chain and the baseline work on equal frames.
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

// Measures one case on a fresh CVideoAttribute, so settings made by an earlier setUp do not carry
// over. The caller owns painter and source and must have the GL context current; source is reused
// from case to case and is not released here.
double chainFps(CGLPainter& painter, VideoTexture& source, const std::function<void(CVideoAttribute&)>& setUp,
                int frames) {
    CVideoAttribute attribute(nullptr, 0);
    // Creating the programs here, ahead of setUp and the clock, keeps that work out of the frame
    // rate.
    for (CVideoProperty* filter : attribute.getFilters()) {
        filter->createProgram();
    }
    setUp(attribute);
    attribute.setBaseInfo(0.0, 10.0, 10.0, 0.0, 0.0, 10.0);
    FrameBufferObject fbo(&painter);
    VideoTexture a(false);
    VideoTexture b(false);
    VideoTexture scratch(false);
    VideoTexture background(false);
    bench::fillPattern(background, kWidth, kHeight);
    FrameNode node;
    // Halfway between the 0.0 and 10.0 passed to setBaseInfo, and the same for each draw, so the
    // frames of a case repeat the same work.
    node.blockTime = 5.0;
    auto draw = [&] {
        // Local to each draw, so a frame starts from the full size whatever render does with them.
        int width = kWidth;
        int height = kHeight;
        attribute.render(&painter, kCtrlMaskFull, &fbo, painter.quadVertexArray(), &a, &scratch, &b, &source,
                         &background, &node, kWidth, kHeight, width, height);
        // GL calls may return before the work is done. Waiting here makes the clock cover the
        // rendering itself and not just the queueing of commands.
        glFinish();
    };
    // Left out of the time, so one-off costs of the first frame do not lower the result.
    draw();  // warm-up
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i) {
        draw();
    }
    const double elapsed = bench::seconds(start);
    // Releases the textures created here while the context is still current, as deleting GL
    // objects requires.
    for (VideoTexture* texture : {&a, &b, &scratch, &background}) {
        texture->releaseGL();
    }
    return frames / elapsed;
}

// An identity 3D LUT in the .cube format, for ffmpeg's lut3d.
std::string writeIdentityCube(const fwtest::TempFolder& folder) {
    std::string text = "LUT_3D_SIZE 2\n";
    // Red has to change fastest in a .cube file, hence the innermost loop: the lines run 0 0 0, 1
    // 0 0, 0 1 0, 1 1 0 and so on, 8 in total. Each corner maps to itself, and interpolating
    // between them leaves colours unchanged.
    for (int b = 0; b < 2; ++b) {
        for (int g = 0; g < 2; ++g) {
            for (int r = 0; r < 2; ++r) {
                text += std::to_string(r) + " " + std::to_string(g) + " " + std::to_string(b) + "\n";
            }
        }
    }
    const std::string path = folder.File("identity.cube");
    fwtest::WriteText(path, text);
    return path;
}

}  // namespace

int main(int argc, char** argv) {
    fwbench::AnswerUsage(argc, argv,
                         "usage: bench_video_chain [FRAMES]\n"
                         "  FRAMES  1920x1080 frames per case (default 30)\n"
                         "Prints frames per second of a clip's filter chain with no filter, the transformer only and every\n"
                         "built-in filter, beside the ffmpeg tool's nearest filters.\n");
    const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;
    ShaderCompiler& compiler = ShaderCompiler::instance();
    // Checked before the ffmpeg runs, so a machine without a context stops at once with exit code
    // 1.
    if (!compiler.device()->isReady()) {
        std::fprintf(stderr, "no EGL context\n");
        return 1;
    }
    fwtest::TempFolder folder;
    const std::string cube = writeIdentityCube(folder);
    // The LUT catalogue lives in the scratch folder for this run.
    fwtest::LutEnvironment lutEnvironment(folder.File("luts"), FW_STAGE_DIR);
    const std::string size = std::to_string(kWidth) + "x" + std::to_string(kHeight);
    std::printf("%s RGBA, %d frames each\n", size.c_str(), frames);
    std::printf("%-52s %10s\n", "", "fps");
    // Lets the cost of the filters be told from that of the source. For example, 200 fps here and
    // 50 fps on the next line are 5 ms and 20 ms a frame, so the filters take about 15 ms.
    std::printf("%-52s %10.1f\n", "ffmpeg baseline: source + rgba", bench::ffmpegFps(size, "format=rgba", frames));
    std::printf("%-52s %10.1f\n", "ffmpeg crop, scale, lut3d, unsharp, vignette",
                bench::ffmpegFps(size,
                                 "format=rgba,crop=1800:1000,scale=1920:1080,lut3d=file=" + cube +
                                     ",unsharp,vignette",
                                 frames));

    // The GL work below, from creating programs to releasing textures, needs this context current
    // on the calling thread until doneCurrent.
    compiler.makeCurrent();
    LutMgr::instance().loadConfig();
    // Declared outside the block because the importer is gone by the time the last case passes
    // this name to setLut.
    std::string lutName;
    {
        CVideoAttribute importer(nullptr, 0);
        lutName = importer.importLutFile(cube, "");
        // Makes the context current again whatever the import left behind, before the importer is
        // destroyed and the painter is created.
        compiler.makeCurrent();
    }
    {
        // This block ends before doneCurrent, so the painter and the source texture are destroyed
        // with the context still current.
        CGLPainter painter;
        VideoTexture source(false);
        bench::fillPattern(source, kWidth, kHeight);
        std::printf("%-52s %10.1f\n", "chain, no filter on",
                    chainFps(painter, source, [](CVideoAttribute&) {}, frames));
        // An overlay clip moved and turned: the transformer draws it.
        const auto placeOverlay = [](CVideoAttribute& a) {
            a.initBaseInfo(true, kWidth, kHeight, {kWidth, kHeight}, 0);
            a.setPos(nullptr, 0.4, 0.6);
            a.setAngle(nullptr, 10.0);
        };
        std::printf("%-52s %10.1f\n", "chain, transformer only", chainFps(painter, source, placeOverlay, frames));
        std::printf("%-52s %10.1f\n", "chain, every built-in filter on",
                    chainFps(
                        painter, source,
                        [&](CVideoAttribute& a) {
                            placeOverlay(a);
                            // The crop ffmpeg's chain makes, centred.
                            a.startCrop(nullptr, nullptr, nullptr, nullptr, true);
                            // The crop size is changed between startCrop and stopCrop. Keep 1800
                            // by 1000 in step with crop=1800:1000 in the ffmpeg line, or the two
                            // chains process different areas.
                            a.setCropWidth(-1.0, 1800.0);
                            a.setCropHeight(-1.0, 1000.0);
                            a.stopCrop();
                            // Uses the identity cube that ffmpeg's lut3d reads too, so both sides
                            // do the lookup without shifting colours.
                            a.setLut(lutName, nullptr);
                            a.setFishEyeEnabled(true);
                            a.setChromaKeyEnable(true);
                            a.setColorValue(CColorEditor::kExposure, nullptr, 20.0);
                            a.setSharpenEnable(true);
                            a.setDenoiseEnabled(true);
                            a.setAutoLevelEnabled(true);
                            a.setVignetteParam(CVignetteEditor::kAmount, -50, nullptr);
                            a.setBlendMode(2, nullptr);
                            a.setBlendOpacity(nullptr, 0.8);
                        },
                        frames));
        // Released only after the third case, since the three chainFps calls draw from the same
        // source.
        source.releaseGL();
    }
    LutMgr::instance().stop();
    compiler.doneCurrent();
    return 0;
}
