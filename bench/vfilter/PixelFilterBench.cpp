// The chain's pixel filters on a 1920x1080 picture on an off-screen context, in frames per second,
// beside the ffmpeg tool running its nearest filters (unsharp, chromakey, vignette, lenscorrection,
// bilateral, eq) on the same size, timed in the same run. The ffmpeg figures include its colour
// source and format conversion, which the first baseline line (no filter) shows on its own. Run
// headless, e.g.:
//   DISPLAY= LIBGL_ALWAYS_SOFTWARE=1 EGL_PLATFORM=surfaceless build/bench/stage/bin/bench_pixel_filters [frames]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gl/CGLDevice.h"
#include "gl/CGLPainter.h"
#include "gl/FrameBufferObject.h"
#include "gl/ShaderCompiler.h"
#include "gl/VideoTexture.h"
#include "BenchSupport.h"
#include "support/MediaFixtures.h"
#include "vfilter/CChromaKey.h"
#include "vfilter/CColorEditor.h"
#include "vfilter/CLensCorrection.h"
#include "vfilter/CSharpen.h"
#include "vfilter/CVignetteEditor.h"
#include "vfilter/Denoise.h"
#include "support/BenchUsage.h"

namespace {

// Prints one table of frame rates in two stages that share the picture size and frame count. The
// ffmpeg rows come first, as runs of a separate program that need no GL context. The compile
// context is then made current, one patterned source texture is filled, and each case builds its
// filter, passes it to bench::filterFps and drops it before the next case starts. The source is
// shared by the filter rows, so they read the same pixels.
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

}  // namespace

int main(int argc, char** argv) {
    fwbench::AnswerUsage(argc, argv,
                         "usage: bench_pixel_filters [FRAMES]\n"
                         "  FRAMES  frames per filter (default 20)\n"
                         "Prints frames per second of each pixel filter beside the ffmpeg tool's nearest filter.\n");
    // atoi gives 0 for text that is not a number, and max lifts that and negative values to 1:
    // "abc" and "-5" both time a single frame, so the frame rate is never worked out from zero
    // frames.
    const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    ShaderCompiler& compiler = ShaderCompiler::instance();
    if (!compiler.device()->isReady()) {
        std::fprintf(stderr, "no EGL context\n");
        return 1;
    }
    std::printf("1920x1080, %d frames each\n", frames);
    std::printf("%-52s %10s\n", "", "fps");
    const struct {
        const char* name;
        const char* filter;
    } baselines[] = {
        {"ffmpeg baseline: source + rgba, no filter", ""},
        {"ffmpeg unsharp 5x5 amount 5", "format=rgba,unsharp=5:5:5.0"},
        {"ffmpeg unsharp 13x13 amount 5 (its largest square)", "format=rgba,unsharp=13:13:5.0"},
        {"ffmpeg chromakey", "format=yuva420p,chromakey=0x00ff00:0.26:0.23"},
        {"ffmpeg vignette", "format=rgba,vignette"},
        {"ffmpeg lenscorrection", "format=rgba,lenscorrection=k1=-0.227:k2=0.022"},
        {"ffmpeg bilateral sigmaS 5", "format=rgba,bilateral=sigmaS=5:sigmaR=0.3"},
        {"ffmpeg eq (colour correction)", "format=rgba,eq=contrast=1.2:saturation=1.3"},
    };
    // A failed ffmpeg run yields 0, so its row reads 0.00 and the table goes on. The clock covers
    // the tool's start-up too: 20 frames in 0.5 s print as 40.00. The chromakey row converts to
    // yuva420p, not RGBA, so the baseline does not match its conversion cost exactly.
    for (const auto& b : baselines) {
        std::printf("%-52s %10.2f\n", b.name, bench::ffmpegFps("1920x1080", *b.filter != 0 ? b.filter : "format=rgba", frames));
    }
    compiler.makeCurrent();
    {
        // The painter and the texture live in this inner block so that their destructors run
        // before doneCurrent, while the context is still current.
        CGLPainter painter;
        VideoTexture source(false);
        bench::fillPattern(source, kWidth, kHeight);
        // A case holds a factory, not a filter, so each filter is constructed when its turn comes
        // and settings cannot carry over from one row to the next. The std::function converts each
        // lambda's own unique_ptr type to the base class pointer.
        struct Case {
            const char* name;
            std::function<std::unique_ptr<CVideoProperty>()> make;
        };
        const Case cases[] = {
            {"chroma key", [] {
                 auto f = std::make_unique<CChromaKey>();
                 f->setEnabled(true);
                 return f;
             }},
            {"colour editor (tones, contrast, HSL)", [] {
                 auto f = std::make_unique<CColorEditor>();
                 f->setColorValue(CColorEditor::kContrast, nullptr, 20);
                 f->setColorValue(CColorEditor::kHighlights, nullptr, -30);
                 f->setHSL(CColorEditor::kGreen, CColorEditor::kSat, -30, nullptr);
                 return f;
             }},
            {"sharpen radius 2", [] {
                 // No radius is set here, so the 2 in the label relies on the default of CSharpen;
                 // the next case sets 10 explicitly.
                 auto f = std::make_unique<CSharpen>();
                 f->setEnabled(true);
                 return f;
             }},
            {"sharpen radius 10", [] {
                 auto f = std::make_unique<CSharpen>();
                 f->setEnabled(true);
                 f->setValue(CSharpen::kRadius, 10, nullptr);
                 return f;
             }},
            {"vignette", [] {
                 auto f = std::make_unique<CVignetteEditor>();
                 f->setParam(CVignetteEditor::kAmount, -40, nullptr);
                 return f;
             }},
            {"lens correction (defaults)", [] {
                 auto f = std::make_unique<CLensCorrection>();
                 f->setEnabled(true);
                 return f;
             }},
            {"denoise (defaults, radius 10)", [] {
                 // Denoise has separate switches for noise reduction and auto level. This case and
                 // the next turn on one each, so the two costs are reported apart.
                 auto f = std::make_unique<Denoise>();
                 f->setDenoiseEnabled(true, nullptr);
                 return f;
             }},
            {"auto level", [] {
                 auto f = std::make_unique<Denoise>();
                 f->setAutoLevelEnabled(true, nullptr);
                 return f;
             }},
        };
        for (const Case& c : cases) {
            auto filter = c.make();
            // filterFps draws one untimed frame first and returns 0 when a render call reports
            // failure, which shows as 0.00 here.
            std::printf("%-52s %10.2f\n", c.name, bench::filterFps(painter, source, *filter, kWidth, kHeight, frames));
        }
        source.releaseGL();
    }
    compiler.doneCurrent();
    return 0;
}
