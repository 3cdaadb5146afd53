// Upload + YUV-to-RGB + read-back throughput of 1920x1080 frames on an off-screen context.
// Reports frames per second. Run headless with e.g. DISPLAY= LIBGL_ALWAYS_SOFTWARE=1.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>

#include "gl/CGLDevice.h"
#include "gl/CGLPainter.h"
#include "gl/FrameBufferObject.h"
#include "gl/ShaderCompiler.h"
#include "gl/VideoTexture.h"
#include "frame/FrameNode.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

namespace {

AVFrame* makeGreyFrame(int format) {
    AVFrame* frame = av_frame_alloc();
    frame->format = format;
    frame->width = 1920;
    frame->height = 1080;
    av_frame_get_buffer(frame, 64);
    for (int p = 0; p < 3 && frame->data[p] != nullptr; ++p) {
        const int rows = p == 0 ? frame->height : (frame->height + 1) / 2;  // 4:2:0 chroma
        std::memset(frame->data[p], 0x80, static_cast<size_t>(frame->linesize[p]) * rows);
    }
    return frame;
}

void uploadConvertReadback(benchmark::State& state, int format) {
    ShaderCompiler& compiler = ShaderCompiler::instance();
    if (!compiler.device()->isReady()) {
        state.SkipWithError("no EGL context");
        return;
    }
    compiler.makeCurrent();
    {
        CGLPainter painter;
        FrameNode node;
        node.frame = makeGreyFrame(format);
        VideoTexture source(true);
        VideoTexture target(false);
        target.allocateRGBA(1920, 1080);
        FrameBufferObject fbo(&painter);
        uint8_t* bytes = nullptr;
        size_t length = 0;
        for (auto _ : state) {
            source.upload(&node);
            source.finishPboUpload();
            fbo.bind(&target, true, false, 0, 0, 0, 1);
            switch (format) {
                case AV_PIX_FMT_YUV420P:
                    painter.drawYuv420p(source.yTexture(), source.uTexture(), source.vTexture());
                    break;
                case AV_PIX_FMT_NV12:
                    painter.drawNv12(source.yTexture(), source.uTexture());
                    break;
                default:
                    painter.drawP010(source.yTexture(), source.uTexture(), node.colour);
                    break;
            }
            if (target.readPixelsAlloc(&bytes, &length)) {
                benchmark::DoNotOptimize(bytes[0]);
                std::free(bytes);
            }
            fbo.unbind(true);
        }
        state.counters["fps"] =
            benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
        source.releaseGL();
        target.releaseGL();
    }
    compiler.doneCurrent();
}

}  // namespace

BENCHMARK_CAPTURE(uploadConvertReadback, YUV420P, AV_PIX_FMT_YUV420P)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(uploadConvertReadback, NV12, AV_PIX_FMT_NV12)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(uploadConvertReadback, P010, AV_PIX_FMT_P010LE)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK_MAIN();
