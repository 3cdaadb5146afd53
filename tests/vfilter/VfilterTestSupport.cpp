#include "VfilterTestSupport.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "base/JsonReader.h"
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
