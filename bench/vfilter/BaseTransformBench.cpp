// The base transform's 3840x2160 -> 1920x1080 downscale on an off-screen context, in frames per
// second, for scale functions 1 (linear), 2 (box average) and 4 (bicubic, triangular weights), beside
// the ffmpeg tool scaling the same size with flags=area and flags=bicubic, timed in the same run.
// The ffmpeg figures include its colour source and the RGBA conversion, which the first baseline line
// (no scaling) shows on its own. Run headless, e.g.:
//   DISPLAY= LIBGL_ALWAYS_SOFTWARE=1 EGL_PLATFORM=surfaceless build/bench/stage/bin/bench_base_transform [frames]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "gl/CGLDevice.h"
#include "gl/CGLPainter.h"
#include "gl/FrameBufferObject.h"
#include "gl/ShaderCompiler.h"
#include "gl/VideoTexture.h"
#include "BenchSupport.h"
#include "support/MediaFixtures.h"
#include "vfilter/CBaseTransform.h"
#include "support/BenchUsage.h"

namespace {

constexpr int kSourceWidth = 3840;
constexpr int kSourceHeight = 2160;
constexpr int kTargetWidth = 1920;
constexpr int kTargetHeight = 1080;

using bench::seconds;

// Frames per second of the filter's pass with scale function `kernel`; 0 when it could not draw.
double transformFps(CGLPainter& painter, VideoTexture& source, int kernel, int frames) {
    CBaseTransform filter;
    filter.setBaseInfo(kSourceWidth, kSourceHeight, 0, true);
    filter.updateScale(kSourceWidth, kSourceHeight, nullptr, kTargetWidth, kTargetHeight, 2);
    CBaseTransform::setScaleFunctionOverride(kernel);
    FrameBufferObject fbo(&painter);
    VideoTexture destination(false);
    bool ok = true;
    auto draw = [&] {
        int width = kSourceWidth;
        int height = kSourceHeight;
        ok = ok && filter.render(&painter, 0xffff, &fbo, painter.quadVertexArray(), &destination, &source, nullptr,
                                 nullptr, nullptr, kTargetWidth, kTargetHeight, width, height) &&
             width == kTargetWidth && height == kTargetHeight;
        glFinish();
    };
    draw();  // warm-up: first use of the program
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i) {
        draw();
    }
    const double elapsed = seconds(start);
    CBaseTransform::setScaleFunctionOverride(0);
    destination.releaseGL();
    return ok ? frames / elapsed : 0.0;
}

// Frames per second of the ffmpeg tool producing, converting and (with a filter) scaling 4K frames.
double ffmpegFps(const std::string& scale, int frames) {
    const std::string filter = scale.empty() ? "format=rgba" : "format=rgba,scale=1920:1080:flags=" + scale;
    return bench::ffmpegFps("3840x2160", filter, frames);
}

}  // namespace

int main(int argc, char** argv) {
    fwbench::AnswerUsage(argc, argv,
                         "usage: bench_base_transform [FRAMES]\n"
                         "  FRAMES  frames per scale function (default 30)\n"
                         "Prints frames per second of the 3840x2160 to 1920x1080 downscale beside the ffmpeg tool.\n");
    const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;
    ShaderCompiler& compiler = ShaderCompiler::instance();
    if (!compiler.device()->isReady()) {
        std::fprintf(stderr, "no EGL context\n");
        return 1;
    }
    std::printf("3840x2160 -> 1920x1080, %d frames each\n", frames);
    std::printf("%-44s %10s\n", "", "fps");
    std::printf("%-44s %10.1f\n", "ffmpeg baseline: source + rgba, no scaling", ffmpegFps("", frames));
    std::printf("%-44s %10.1f\n", "ffmpeg scale flags=area", ffmpegFps("area", frames));
    std::printf("%-44s %10.1f\n", "ffmpeg scale flags=bicubic", ffmpegFps("bicubic", frames));
    compiler.makeCurrent();
    {
        CBaseTransform().createProgram();
        CGLPainter painter;
        VideoTexture source(false);
        bench::fillPattern(source, kSourceWidth, kSourceHeight);
        const struct {
            int kernel;
            const char* name;
        } kernels[] = {{1, "base transform, 1 linear"}, {2, "base transform, 2 box average"},
                       {4, "base transform, 4 bicubic triangular"}};
        for (const auto& k : kernels) {
            std::printf("%-44s %10.1f\n", k.name, transformFps(painter, source, k.kernel, frames));
        }
        source.releaseGL();
    }
    compiler.doneCurrent();
    return 0;
}
