#pragma once
// Shared pieces of the filter benchmarks: a wall clock and a patterned RGBA source texture.

#include <chrono>
#include <string>
#include <vector>

#include "gl/CGLPainter.h"
#include "gl/FrameBufferObject.h"
#include "gl/VideoTexture.h"
#include "support/MediaFixtures.h"
#include "vfilter/CVideoProperty.h"

namespace bench {

inline double seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Fills `texture` with an opaque width x height pattern that varies from pixel to pixel.
inline void fillPattern(VideoTexture& texture, int width, int height) {
    std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            unsigned char* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
            p[0] = static_cast<unsigned char>(x * 7 + y);
            p[1] = static_cast<unsigned char>(x ^ y);
            p[2] = static_cast<unsigned char>(y * 3);
            p[3] = 255;
        }
    }
    texture.allocateRGBA(width, height);
    glBindTexture(GL_TEXTURE_2D, texture.mainTexture());
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    texture.setFilled();
}

// Frames per second of one filter's full-mask pass over `source` (width x height, on the current
// context), after one warm-up pass that compiles what it needs; 0 when it did not draw.
inline double filterFps(CGLPainter& painter, VideoTexture& source, CVideoProperty& filter, int width, int height,
                        int frames) {
    filter.createProgram();
    FrameBufferObject fbo(&painter);
    VideoTexture destination(false);
    VideoTexture scratch(false);
    bool ok = true;
    auto draw = [&] {
        int w = width;
        int h = height;
        ok = ok && filter.render(&painter, 0xffff, &fbo, painter.quadVertexArray(), &destination, &source, nullptr,
                                 &scratch, nullptr, width, height, w, h);
        glFinish();
    };
    draw();
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i) {
        draw();
    }
    const double elapsed = seconds(start);
    destination.releaseGL();
    scratch.releaseGL();
    return ok ? frames / elapsed : 0.0;
}

// Frames per second of the ffmpeg tool producing `frames` frames of its colour source at `size`
// ("WxH") through the filter chain `filter`; 0 when it failed.
inline double ffmpegFps(const std::string& size, const std::string& filter, int frames) {
    const auto start = std::chrono::steady_clock::now();
    const bool ok = fwtest::RunFfmpeg({"-f", "lavfi", "-i", "testsrc2=size=" + size + ":rate=25", "-frames:v",
                                       std::to_string(frames), "-vf", filter, "-f", "null", "-"});
    const double elapsed = seconds(start);
    return ok ? frames / elapsed : 0.0;
}

}  // namespace bench
