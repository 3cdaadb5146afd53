/*
 * Gives each effect test a float framebuffer to draw into and read back. SetUp builds the target
 * and fetches the quad, draw fills the target with -1 and runs the effect, and pixel and untouched
 * then inspect the result. Input textures from solidTexture collect in textures_ until TearDown
 * deletes them.
 */
#include "EffectGlTest.h"

#include "effectapi/IItemVideoEffect.h"
#include "gl/CGLPainter.h"

void EffectGlTest::SetUp() {
    GlFixture::SetUp();
    if (!current_) {
        // Returns from SetUp, so no GL call below runs without a context; TearDown still runs and
        // therefore tests current_ again.
        GTEST_FAIL() << "effect tests need an EGL context";
    }
    glGenTextures(1, &target_);
    glBindTexture(GL_TEXTURE_2D, target_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, kWidth, kHeight, 0, GL_RGBA, GL_FLOAT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glGenFramebuffers(1, &framebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target_, 0);
    ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    glBindFramebuffer(GL_FRAMEBUFFER, 0);

    vertexArray_ = painter().quadVertexArray();  // the host's quad
}

void EffectGlTest::TearDown() {
    if (current_) {
        glDeleteTextures(static_cast<GLsizei>(textures_.size()), textures_.data());
        glDeleteTextures(1, &target_);
        glDeleteFramebuffers(1, &framebuffer_);
    }
    GlFixture::TearDown();
}

GLuint EffectGlTest::solidTexture(float r, float g, float b, float a) {
    // Four floats per texel: 64 * 36 * 4 = 9216.
    std::vector<float> texels(static_cast<size_t>(kWidth) * kHeight * 4);
    for (size_t i = 0; i < texels.size(); i += 4) {
        texels[i] = r;
        texels[i + 1] = g;
        texels[i + 2] = b;
        texels[i + 3] = a;
    }
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, kWidth, kHeight, 0, GL_RGBA, GL_FLOAT, texels.data());
    // Only level 0 exists, so the default mipmapped minifying filter would leave the texture
    // incomplete for sampling.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);
    textures_.push_back(texture);
    return texture;
}

void EffectGlTest::draw(IItemVideoEffect& item, std::vector<uint32_t> texs, double progress, double durationSec) {
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer_);
    glViewport(0, 0, kWidth, kHeight);
    // Shader colours from 0 to 1 can't be mistaken for -1, so a skipped draw stays visible.
    const float sentinel[] = {-1.0f, -1.0f, -1.0f, -1.0f};  // never clamped on a float target
    glClearBufferfv(GL_COLOR, 0, sentinel);
    item.handleEffect(framebuffer_, vertexArray_, std::move(texs), progress, durationSec, kWidth, kHeight);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
}

std::array<float, 4> EffectGlTest::pixel(int x, int y) {
    std::array<float, 4> rgba{};
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_FLOAT, rgba.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    return rgba;
}

bool untouched(const std::array<float, 4>& pixel) {
    // Exact comparison works because -1 has an exact float form; one changed channel makes this
    // false.
    return pixel[0] == -1.0f && pixel[1] == -1.0f && pixel[2] == -1.0f && pixel[3] == -1.0f;
}
