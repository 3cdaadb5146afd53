/*
 * Carries 8-bit pictures into textures, draws filters over them and reads the results back for
 * comparison with references computed in double precision. The fixture first builds the filters'
 * programs and a framebuffer, which the drawing helpers then borrow. A single filter goes through
 * runPass, while renderClip chains three, handing each one's output to the next. Both report a
 * filter that declines to draw by an empty result instead of failing the test themselves.
 * Comparison is per pixel, by the worst channel in levels of 255.
 */
#include "VfilterTestSupport.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cmath>
#include <random>

#include "base/JsonReader.h"
#include "frame/FrameNode.h"
#include "gl/CGLPainter.h"
#include "gl/FrameBufferObject.h"
#include "gl/VideoTexture.h"
#include "vfilter/CBaseTransform.h"
#include "vfilter/CCompositing.h"
#include "vfilter/CChromaKey.h"
#include "vfilter/CColorEditor.h"
#include "vfilter/CLensCorrection.h"
#include "vfilter/CSharpen.h"
#include "vfilter/CVignetteEditor.h"
#include "vfilter/Denoise.h"

TextureHolder::TextureHolder() : texture(std::make_unique<VideoTexture>(false)) {}

TextureHolder::~TextureHolder() {
    texture->releaseGL();
}

void upload(VideoTexture* texture, const Picture& picture) {
    // Storage has to exist first: glTexSubImage2D only fills a texture that is already allocated.
    texture->allocateRGBA(picture.width, picture.height);
    glBindTexture(GL_TEXTURE_2D, texture->mainTexture());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, picture.width, picture.height, GL_RGBA, GL_UNSIGNED_BYTE,
                    picture.rgba.data());
    // With nearest sampling a texel is read as its exact bytes, without blending in its
    // neighbours.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);
    texture->setFilled();
}

Picture download(VideoTexture* texture) {
    return Picture{texture->getWidth(), texture->getHeight(), readTexture(texture)};
}

void FilterGlFixture::SetUp() {
    GlFixture::SetUp();
    // Without a context nothing is built and fbo stays null, so a test must check for the context
    // before it draws.
    if (!current_) {
        return;
    }
    // Each temporary is gone at the end of its statement, so what it builds has to be held outside
    // the instance for the filters made later in a test.
    CBaseTransform().createProgram();
    CCompositing().createProgram();
    CChromaKey().createProgram();
    CColorEditor().createProgram();
    CSharpen().createProgram();
    CVignetteEditor().createProgram();
    CLensCorrection().createProgram();
    Denoise().createProgram();
    fbo = std::make_unique<FrameBufferObject>(&painter());
    fbo->setClearColor(0.0f, 0.0f, 0.0f, 0.0f);
}

void FilterGlFixture::TearDown() {
    // The framebuffer was made with the fixture's painter, so it goes before the base class tears
    // down.
    fbo.reset();
    GlFixture::TearDown();
}

GLuint FilterGlFixture::quad() {
    return painter().quadVertexArray();
}

VideoTexture* renderClip(CGLPainter& painter, FrameBufferObject& fbo, GLuint quad, ClipChain& clip,
                         VideoTexture* picture, int width, int height, VideoTexture* background,
                         const std::array<VideoTexture*, 3>& pool, double clipTime, int canvasWidth,
                         int canvasHeight) {
    FrameNode node;
    node.blockTime = clipTime;
    VideoTexture* source = picture;
    // Picks the first pool texture that is neither being read nor the background, since drawing
    // into a texture while sampling it is undefined in GL. If all three filters draw and the
    // picture and background are outside the pool, the outputs are pool[0], pool[1], then pool[0]
    // again. Null if none is free.
    auto spare = [&] {
        for (VideoTexture* t : pool) {
            if (t != source && t != background) {
                return t;
            }
        }
        return static_cast<VideoTexture*>(nullptr);
    };
    CVideoProperty* chain[] = {&clip.base, &clip.transformer, &clip.compositing};
    for (CVideoProperty* filter : chain) {
        VideoTexture* destination = spare();
        if (filter->render(&painter, kCtrlMaskFull, &fbo, quad, destination, source, background, nullptr, &node,
                           canvasWidth, canvasHeight, width, height)) {
            // Only a filter that drew moves the chain on. If the base declines, the transformer
            // reads the original picture.
            source = destination;
        } else if (filter == &clip.transformer || filter == &clip.compositing) {
            return nullptr;  // a placed, composited clip is what the callers check
        }
    }
    return source;
}

// Centre and size are fractions of the canvas; the result is left, top, right, bottom, both ends
// included. A negative size, as for a mirrored clip, covers the same pixels. Centre 0.5 and size
// 0.5 over 8 pixels span 2 to 6, which gives pixels 2 to 5. A span wholly off the canvas gives a
// last pixel below the first.
std::array<int, 4> coveredPixels(double cx, double cy, double sx, double sy, int canvasWidth, int canvasHeight) {
    auto span = [](double centre, double size, int pixels) {
        const double lo = (centre - std::abs(size) / 2.0) * pixels;
        const double hi = (centre + std::abs(size) / 2.0) * pixels;
        // Pixel i is covered when its centre i + 0.5 lies inside.
        const int first = std::max(0, static_cast<int>(std::ceil(lo - 0.5)));
        const int last = std::min(pixels - 1, static_cast<int>(std::floor(hi - 0.5)));
        return std::pair<int, int>{first, last};
    };
    const auto [x0, x1] = span(cx, sx, canvasWidth);
    const auto [y0, y1] = span(cy, sy, canvasHeight);
    return {x0, y0, x1, y1};
}

std::optional<Picture> runPass(CVideoProperty& filter, FrameBufferObject& fbo, GLuint quad, const Picture& input,
                               int ctrlMask, CGLPainter* painter) {
    TextureHolder source;
    TextureHolder destination;
    TextureHolder scratch;
    upload(source.get(), input);
    FrameNode node;
    int width = input.width;
    int height = input.height;
    if (painter != nullptr) {
        painter->setViewport(width, height, 1.0);
    }
    if (!filter.render(painter, ctrlMask, &fbo, quad, destination.get(), source.get(), nullptr, scratch.get(), &node,
                       width, height, width, height)) {
        // The filter declined, which callers must tell apart from a picture that was drawn wrong.
        return std::nullopt;
    }
    return download(destination.get());
}

Color4 toColor(const Rgba& c) {
    return Color4{c.r / 255.0, c.g / 255.0, c.b / 255.0, c.a / 255.0};
}

double byteDistance(const Rgba& pixel, const Color4& reference) {
    // The reference is clamped because an 8-bit target can't hold more: 1.2 compares as 255. It
    // isn't rounded, so even a perfect result can be up to half a level away; 0.25 is 63.75 and a
    // stored 64 differs by 0.25.
    auto one = [](int value, double ref) { return std::abs(value - std::clamp(ref, 0.0, 1.0) * 255.0); };
    return std::max({one(pixel.r, reference.r), one(pixel.g, reference.g), one(pixel.b, reference.b),
                     one(pixel.a, reference.a)});
}

Picture randomPicture(int width, int height, unsigned seed, bool withAlpha) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> byte(0, 255);
    return makePicture(width, height, [&](int, int) {
        // Braces evaluate left to right, so the channels draw from the generator in a fixed order.
        // An opaque picture draws no alpha byte, so the same seed gives other colours with and
        // without alpha.
        return Rgba{byte(random), byte(random), byte(random), withAlpha ? byte(random) : 255};
    });
}

void expectMatches(const Picture& out, const Picture& in, const std::function<Color4(int, int)>& ref,
                   double tolerance, const std::function<bool(int, int)>& skip) {
    // A fatal assertion leaves only this function; the calling test carries on.
    ASSERT_EQ(out.width, in.width);
    ASSERT_EQ(out.height, in.height);
    int failures = 0;
    for (int y = 0; y < in.height; ++y) {
        for (int x = 0; x < in.width; ++x) {
            if (skip && skip(x, y)) {
                continue;
            }
            const double distance = byteDistance(out.at(x, y), ref(x, y));
            // Every bad pixel is counted but only the first five are described: twelve give five
            // messages, and the check at the end reports 12.
            if (distance > tolerance && ++failures <= 5) {
                const Rgba i = in.at(x, y);
                const Rgba o = out.at(x, y);
                const Color4 r = ref(x, y);
                ADD_FAILURE() << "pixel " << x << "," << y << " in " << i.r << " " << i.g << " " << i.b << " " << i.a
                              << " out " << o.r << " " << o.g << " " << o.b << " " << o.a << " reference "
                              << r.r * 255 << " " << r.g * 255 << " " << r.b * 255 << " " << r.a * 255;
            }
        }
    }
    EXPECT_EQ(failures, 0);
}

rapidjson::Document parseJson(const std::string& text) {
    rapidjson::Document doc;
    const JsonReadResult result = ParseJson(text, doc);
    // A parse error is recorded without stopping, and the document is returned all the same.
    EXPECT_TRUE(result.ok) << result.error;
    return doc;
}

std::string toJson(const rapidjson::Value& value) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    value.Accept(writer);
    // The text is copied into the returned string before the buffer that owns it is destroyed.
    return buffer.GetString();
}
