#pragma once
// A GL test of effects: the compile context current, a 64x36 float target in a framebuffer, the
// host painter's quad and solid input textures. Float targets let test shaders write uniforms as
// colours.

#include <array>
#include <cstdint>
#include <vector>

#include "GlTestSupport.h"

class IItemVideoEffect;

class EffectGlTest : public GlFixture {
protected:
    static constexpr int kWidth = 64;
    static constexpr int kHeight = 36;

    void SetUp() override;
    void TearDown() override;

    // A kWidth x kHeight texture of one colour (kept until the test ends).
    GLuint solidTexture(float r, float g, float b, float a = 1.0f);
    // Clears the target to the sentinel (-1, -1, -1, -1) and lets the item draw into it.
    void draw(IItemVideoEffect& item, std::vector<uint32_t> texs, double progress = 0.5, double durationSec = 2.0);
    std::array<float, 4> pixel(int x = kWidth / 2, int y = kHeight / 2);

    GLuint framebuffer_ = 0;
    GLuint target_ = 0;
    GLuint vertexArray_ = 0;
    std::vector<GLuint> textures_;
};

// The pixel is the clear sentinel: nothing was drawn.
bool untouched(const std::array<float, 4>& pixel);
