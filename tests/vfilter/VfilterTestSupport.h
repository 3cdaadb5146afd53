#pragma once
// Shared pieces of the filter tests: a GL fixture with the filters' programs, a frame buffer and the
// painter's quad, small RGBA pictures uploaded from bytes, and JSON helpers.

#include <algorithm>
#include <array>
#include <functional>
#include <cstdint>
#include <memory>
#include <optional>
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

// Runs one pass of `filter` over `input` (with a scratch texture of the chain, and the painter for
// the filters that draw a second pass with it); the result, or nothing when the filter declined.
std::optional<Picture> runPass(CVideoProperty& filter, FrameBufferObject& fbo, GLuint quad, const Picture& input,
                               int ctrlMask = kCtrlMaskFull, CGLPainter* painter = nullptr);

// A colour in 0..1 per channel and its byte form.
struct Color4 {
    double r = 0.0;
    double g = 0.0;
    double b = 0.0;
    double a = 1.0;
};
Color4 toColor(const Rgba& c);
// Largest difference, in 1/255 steps, between the picture's pixel and the reference colour (which
// is clamped to 0..1 as the frame buffer stores it).
double byteDistance(const Rgba& pixel, const Color4& reference);

// A picture of random colours (opaque unless withAlpha), the same for the same seed.
Picture randomPicture(int width, int height, unsigned seed = 1, bool withAlpha = false);
// Compares every pixel of `out` with the reference colour within `tolerance` (1/255 steps); `skip`
// leaves out pixels where float and double may pick different branches. Reports up to five pixels.
void expectMatches(const Picture& out, const Picture& in, const std::function<Color4(int, int)>& ref,
                   double tolerance, const std::function<bool(int, int)>& skip = nullptr);

// Parses JSON text written in a test (a test fixture, not outside input).
rapidjson::Document parseJson(const std::string& text);
std::string toJson(const rapidjson::Value& value);
