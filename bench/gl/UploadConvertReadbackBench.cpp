// Upload + YUV-to-RGB + read-back of 1920x1080 frames on an off-screen context, for the three layouts
// that decoders deliver: YUV420P (software decoding), NV12 (hardware decoding) and P010 (10-bit and
// HDR video, drawn without colour description and as PQ HDR10). The frames hold one picture, made
// once as YUV420P and converted to the other layouts by swscale. YUV420P frames go the textures' way
// (chroma interleaved at upload, drawn as NV12); "YUV420P 3pl" draws the same frames the plain way
// for comparison: three single-channel textures, each filled through its own unpack buffer, and the
// three-plane program.
//
// The baseline, measured in the same run on the same frames: swscale's conversion of each frame to
// RGBA on one thread. The formats take turns frame by frame, so a busy machine slows them alike; the
// report gives the median frame of each in milliseconds and frames per second, and its cost relative
// to YUV420P as the median of the ratios within each turn (neighbouring frames share the machine's
// load). The first frame of each layout (which builds its shader variant) is reported apart. Run
// headless:
//   DISPLAY= LIBGL_ALWAYS_SOFTWARE=1 build/bench/stage/bin/bench_gl_upload [frames per layout]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "frame/FrameNode.h"
#include "gl/CGLDevice.h"
#include "gl/CGLPainter.h"
#include "gl/FrameBufferObject.h"
#include "gl/ShaderCompiler.h"
#include "gl/VideoTexture.h"

#include <epoxy/gl.h>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

#include "support/BenchUsage.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

using Clock = std::chrono::steady_clock;

double millis(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// A picture with detail in every plane: diagonal luma ramps and chroma that varies across and down.
AVFrame* makePicture() {
    AVFrame* frame = av_frame_alloc();
    frame->format = AV_PIX_FMT_YUV420P;
    frame->width = kWidth;
    frame->height = kHeight;
    if (av_frame_get_buffer(frame, 64) < 0) {
        av_frame_free(&frame);
        return nullptr;
    }
    for (int y = 0; y < kHeight; ++y) {
        uint8_t* row = frame->data[0] + static_cast<size_t>(y) * frame->linesize[0];
        for (int x = 0; x < kWidth; ++x) {
            row[x] = static_cast<uint8_t>(16 + (x + y) % 220);
        }
    }
    for (int y = 0; y < kHeight / 2; ++y) {
        uint8_t* u = frame->data[1] + static_cast<size_t>(y) * frame->linesize[1];
        uint8_t* v = frame->data[2] + static_cast<size_t>(y) * frame->linesize[2];
        for (int x = 0; x < kWidth / 2; ++x) {
            u[x] = static_cast<uint8_t>(16 + (x * 224) / (kWidth / 2));
            v[x] = static_cast<uint8_t>(16 + (y * 224) / (kHeight / 2));
        }
    }
    return frame;
}

SwsContext* scaler(int from, int to) {
    return sws_getContext(kWidth, kHeight, static_cast<AVPixelFormat>(from), kWidth, kHeight,
                          static_cast<AVPixelFormat>(to), SWS_BILINEAR, nullptr, nullptr, nullptr);
}

AVFrame* convertTo(const AVFrame* source, int format) {
    AVFrame* frame = av_frame_alloc();
    frame->format = format;
    frame->width = kWidth;
    frame->height = kHeight;
    SwsContext* sws = scaler(source->format, format);
    if (sws == nullptr || av_frame_get_buffer(frame, 64) < 0) {
        sws_freeContext(sws);
        av_frame_free(&frame);
        return nullptr;
    }
    sws_scale(sws, source->data, source->linesize, 0, kHeight, frame->data, frame->linesize);
    sws_freeContext(sws);
    return frame;
}

// Three single-channel textures and their unpack buffers.
struct ThreePlanes {
    GLuint textures[3] = {0, 0, 0};
    GLuint buffers[3] = {0, 0, 0};

    void upload(VideoTexture& helper, const AVFrame* frame) {
        const int widths[3] = {frame->width, (frame->width + 1) / 2, (frame->width + 1) / 2};
        const int heights[3] = {frame->height, (frame->height + 1) / 2, (frame->height + 1) / 2};
        for (int p = 0; p < 3; ++p) {
            if (textures[p] == 0) {
                glGenTextures(1, &textures[p]);
            }
            glBindTexture(GL_TEXTURE_2D, textures[p]);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RED, widths[p], heights[p], 0, GL_RED, GL_UNSIGNED_BYTE, nullptr);
            helper.uploadToPbo(buffers[p], frame->data[p], static_cast<size_t>(heights[p]) * frame->linesize[p]);
        }
        glBindTexture(GL_TEXTURE_2D, 0);
        for (int p = 0; p < 3; ++p) {
            helper.uploadPlaneFromPbo(textures[p], buffers[p], widths[p], heights[p], frame->linesize[p], GL_RED);
        }
    }
    void release() {
        glDeleteTextures(3, textures);
        glDeleteBuffers(3, buffers);
    }
};

struct Layout {
    const char* name;
    FrameNode node;
    std::vector<double> glMs;
    std::vector<double> swsMs;
    double firstFrameMs = 0.0;
    ThreePlanes* threePlanes = nullptr;  // set: drawn the plain three-plane way
    // Each layout uploads into textures of its own, as a clip's pooled texture does from frame to
    // frame: re-specifying a texture in another format costs a software rasteriser a new store.
    VideoTexture source{true};
};

double median(std::vector<double> values) {
    if (values.empty()) {
        return 0.0;
    }
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// One frame through the preview's path: upload through unpack buffers, convert into an RGBA target,
// read the picture back into memory.
void uploadConvertReadback(CGLPainter& painter, Layout& layout, VideoTexture& target, FrameBufferObject& fbo) {
    FrameNode& node = layout.node;
    VideoTexture& source = layout.source;
    if (layout.threePlanes != nullptr) {
        ThreePlanes& planes = *layout.threePlanes;
        planes.upload(source, node.frame);
        fbo.bind(&target, true, false, 0, 0, 0, 1);
        painter.drawYuv420p(planes.textures[0], planes.textures[1], planes.textures[2], node.colour);
    } else {
        source.upload(&node);
        source.finishPboUpload();
        fbo.bind(&target, true, false, 0, 0, 0, 1);
        if (source.getLayout() == VTT_NV12) {
            painter.drawNv12(source.yTexture(), source.uTexture(), node.colour);
        } else {
            painter.drawP010(source.yTexture(), source.uTexture(), node.colour);
        }
    }
    uint8_t* bytes = nullptr;
    size_t length = 0;
    if (target.readPixelsAlloc(&bytes, &length)) {
        std::free(bytes);
    }
    fbo.unbind(true);
}

// The median over the turns of `times[i] / base[i]`.
double medianRatio(const std::vector<double>& times, const std::vector<double>& base) {
    std::vector<double> ratios;
    for (size_t i = 0; i < times.size() && i < base.size(); ++i) {
        if (base[i] > 0.0) {
            ratios.push_back(times[i] / base[i]);
        }
    }
    return median(ratios);
}

void report(const std::vector<Layout*>& layouts) {
    const Layout& base = *layouts.front();
    std::printf("%-12s %14s %9s %9s   %16s %9s   %s\n", "layout", "GL frame (ms)", "fps", "x YUV420P",
                "swscale->RGBA ms", "x YUV420P", "first GL frame (ms)");
    for (const Layout* layout : layouts) {
        const double gl = median(layout->glMs);
        const double sws = median(layout->swsMs);
        std::printf("%-12s %14.2f %9.1f %9.2f   %16.2f %9.2f   %.1f\n", layout->name, gl, 1000.0 / gl,
                    medianRatio(layout->glMs, base.glMs), sws, medianRatio(layout->swsMs, base.swsMs),
                    layout->firstFrameMs);
    }
}

}  // namespace

int main(int argc, char** argv) {
    fwbench::AnswerUsage(argc, argv,
                         "usage: bench_gl_upload [FRAMES]\n"
                         "  FRAMES  frames per layout (default 40, at least 3)\n"
                         "Prints the median upload, conversion and read-back per layout beside swscale's conversion.\n");
    const int frames = argc > 1 ? std::max(3, std::atoi(argv[1])) : 40;
    ShaderCompiler& compiler = ShaderCompiler::instance();
    if (!compiler.device()->isReady()) {
        std::fprintf(stderr, "no EGL context\n");
        return 1;
    }
    AVFrame* picture = makePicture();
    if (picture == nullptr) {
        std::fprintf(stderr, "no frame memory\n");
        return 1;
    }
    ThreePlanes planes;
    Layout yuv{"YUV420P", {}, {}, {}};
    Layout yuvPlanes{"YUV420P 3pl", {}, {}, {}, 0.0, &planes};
    Layout nv12{"NV12", {}, {}, {}};
    Layout p010{"P010", {}, {}, {}};
    Layout hdr10{"P010 PQ", {}, {}, {}};
    yuv.node.frame = av_frame_clone(picture);
    yuvPlanes.node.frame = av_frame_clone(picture);
    nv12.node.frame = convertTo(picture, AV_PIX_FMT_NV12);
    p010.node.frame = convertTo(picture, AV_PIX_FMT_P010LE);
    hdr10.node.frame = av_frame_clone(p010.node.frame);
    hdr10.node.colour.primaries = 9;  // BT.2020
    hdr10.node.colour.matrix = 9;
    hdr10.node.colour.transfer = 16;  // PQ
    hdr10.node.colour.maxCLL = 1000;
    av_frame_free(&picture);
    const std::vector<Layout*> layouts = {&yuv, &yuvPlanes, &nv12, &p010, &hdr10};
    for (const Layout* layout : layouts) {
        if (layout->node.frame == nullptr) {
            std::fprintf(stderr, "%s: no frame\n", layout->name);
            return 1;
        }
    }

    compiler.makeCurrent();
    {
        CGLPainter painter;
        VideoTexture target(false);
        target.allocateRGBA(kWidth, kHeight);
        FrameBufferObject fbo(&painter);
        AVFrame* rgba = av_frame_alloc();
        rgba->format = AV_PIX_FMT_RGBA;
        rgba->width = kWidth;
        rgba->height = kHeight;
        av_frame_get_buffer(rgba, 64);
        std::vector<SwsContext*> toRgba;
        for (const Layout* layout : layouts) {
            toRgba.push_back(scaler(layout->node.frame->format, AV_PIX_FMT_RGBA));
        }
        for (Layout* layout : layouts) {
            const auto begin = Clock::now();
            uploadConvertReadback(painter, *layout, target, fbo);
            layout->firstFrameMs = millis(Clock::now() - begin);
        }
        for (int i = 0; i < frames; ++i) {
            for (size_t l = 0; l < layouts.size(); ++l) {
                Layout& layout = *layouts[l];
                auto begin = Clock::now();
                uploadConvertReadback(painter, layout, target, fbo);
                layout.glMs.push_back(millis(Clock::now() - begin));
                const AVFrame* in = layout.node.frame;
                begin = Clock::now();
                sws_scale(toRgba[l], in->data, in->linesize, 0, kHeight, rgba->data, rgba->linesize);
                layout.swsMs.push_back(millis(Clock::now() - begin));
            }
        }
        std::printf("upload + convert + read-back of %dx%d frames, median of %d frames per layout\n", kWidth,
                    kHeight, frames);
        report(layouts);
        for (SwsContext* sws : toRgba) {
            sws_freeContext(sws);
        }
        av_frame_free(&rgba);
        for (Layout* layout : layouts) {
            layout->source.releaseGL();
        }
        target.releaseGL();
        planes.release();
    }
    compiler.doneCurrent();
    return 0;
}
