#pragma once
// Shared pieces of the filter tests: a GL fixture with the filters' programs, a frame buffer and the
// painter's quad, small RGBA pictures uploaded from bytes, and JSON helpers.

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <rapidjson/document.h>

#include "gl/FrameBufferObject.h"
#include "gl/GlTestSupport.h"
#include "vfilter/CBaseTransform.h"
#include "vfilter/CCompositing.h"
#include "vfilter/CVideoTransformer.h"

class VideoTexture;

// RGBA bytes, bottom row first, as GL reads them back.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;

    Rgba at(int x, int y) const { return pixelAt(rgba, width, x, y); }
};

// A width x height picture whose pixel (x, y) is f(x, y).
template <typename F>
Picture makePicture(int width, int height, F&& f) {
    Picture picture{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height * 4)};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const Rgba c = f(x, y);
            uint8_t* p = &picture.rgba[(static_cast<size_t>(y) * width + x) * 4];
            p[0] = static_cast<uint8_t>(c.r);
            p[1] = static_cast<uint8_t>(c.g);
            p[2] = static_cast<uint8_t>(c.b);
            p[3] = static_cast<uint8_t>(c.a);
        }
    }
    return picture;
}

// A texture that frees its GL names with the object (the context must be current).
struct TextureHolder {
    TextureHolder();
    ~TextureHolder();
    TextureHolder(const TextureHolder&) = delete;
    TextureHolder& operator=(const TextureHolder&) = delete;
    VideoTexture* get() const { return texture.get(); }
    std::unique_ptr<VideoTexture> texture;
};

// Fills `texture` with the picture (RGBA8, nearest filtering).
void upload(VideoTexture* texture, const Picture& picture);
Picture download(VideoTexture* texture);

// The compile context current, the filters' programs built, a frame buffer and the painter's quad.
class FilterGlFixture : public GlFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    GLuint quad();
    std::unique_ptr<FrameBufferObject> fbo;
};

// One clip's filters that place and composite it, in chain order.
struct ClipChain {
    CBaseTransform base;
    CVideoTransformer transformer;
    CCompositing compositing;
};

// Runs the clip's base transform, transformer and compositing on `picture` (w x h) over `background`
// (canvas-sized) at clip time t, ping-ponging through `pool`. Returns the texture holding the
// composited canvas: one of `pool`, never `background` or `picture`; null when a pass failed.
VideoTexture* renderClip(CGLPainter& painter, FrameBufferObject& fbo, GLuint quad, ClipChain& clip,
                         VideoTexture* picture, int width, int height, VideoTexture* background,
                         const std::array<VideoTexture*, 3>& pool, double clipTime, int canvasWidth,
                         int canvasHeight);

// Inclusive pixel bounds {x0, y0, x1, y1} of the pixels that `match`; x1 < x0 when none does.
template <typename Match>
std::array<int, 4> boundsOf(const Picture& p, Match&& match) {
    std::array<int, 4> b{p.width, p.height, -1, -1};
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            if (match(p.at(x, y))) {
                b = {std::min(b[0], x), std::min(b[1], y), std::max(b[2], x), std::max(b[3], y)};
            }
        }
    }
    return b;
}

// The pixels a centred rectangle covers on a canvas, clipped to it: {x0, y0, x1, y1}.
std::array<int, 4> coveredPixels(double cx, double cy, double sx, double sy, int canvasWidth, int canvasHeight);

// Parses JSON text written in a test (a test fixture, not outside input).
rapidjson::Document parseJson(const std::string& text);
std::string toJson(const rapidjson::Value& value);
