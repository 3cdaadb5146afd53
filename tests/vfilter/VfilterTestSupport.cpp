#include "VfilterTestSupport.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cmath>

#include "base/JsonReader.h"
#include "frame/FrameNode.h"
#include "gl/CGLPainter.h"
#include "gl/FrameBufferObject.h"
#include "gl/VideoTexture.h"
#include "vfilter/CBaseTransform.h"
#include "vfilter/CCompositing.h"

TextureHolder::TextureHolder() : texture(std::make_unique<VideoTexture>(false)) {}

TextureHolder::~TextureHolder() {
    texture->releaseGL();
}

void upload(VideoTexture* texture, const Picture& picture) {
    texture->allocateRGBA(picture.width, picture.height);
    glBindTexture(GL_TEXTURE_2D, texture->mainTexture());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, picture.width, picture.height, GL_RGBA, GL_UNSIGNED_BYTE,
                    picture.rgba.data());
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
    if (!current_) {
        return;
    }
    CBaseTransform().createProgram();
    CCompositing().createProgram();
    fbo = std::make_unique<FrameBufferObject>(&painter());
    fbo->setClearColor(0.0f, 0.0f, 0.0f, 0.0f);
}

void FilterGlFixture::TearDown() {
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
            source = destination;
        } else if (filter == &clip.transformer || filter == &clip.compositing) {
            return nullptr;  // a placed, composited clip is what the callers check
        }
    }
    return source;
}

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

rapidjson::Document parseJson(const std::string& text) {
    rapidjson::Document doc;
    const JsonReadResult result = ParseJson(text, doc);
    EXPECT_TRUE(result.ok) << result.error;
    return doc;
}

std::string toJson(const rapidjson::Value& value) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    value.Accept(writer);
    return buffer.GetString();
}
