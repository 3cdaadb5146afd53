#include "gl/MixedClipsPass.h"

#include "gl/GlProgram.h"
#include "gl/color_util.h"

namespace {

// The NV12 program's reading of each side (rows from the top, chroma in .rg), each clamped as an
// 8-bit picture of it would be, then weighed.
const char* const kMixFragment = R"(#version 330
in vec2 texuv;
out vec4 out_color;
uniform sampler2D FromY;
uniform sampler2D FromUV;
uniform sampler2D ToY;
uniform sampler2D ToUV;
uniform mat4 FromMatrix;
uniform mat4 ToMatrix;
uniform vec3 Weights;
uniform vec3 MixColour;
void main() {
    vec2 uv = vec2(texuv.x, 1.0 - texuv.y);
    vec3 a = clamp((FromMatrix * vec4(texture(FromY, uv).r, texture(FromUV, uv).rg, 1.0)).rgb, 0.0, 1.0);
    vec3 b = clamp((ToMatrix * vec4(texture(ToY, uv).r, texture(ToUV, uv).rg, 1.0)).rgb, 0.0, 1.0);
    out_color = vec4(a * Weights.x + b * Weights.y + MixColour * Weights.z, 1.0);
}
)";

std::array<float, 16> conversion(const CColorParameter& colour) {
    const ColorSpaceParams params = getColorSpaceParams(colour);
    return getYuvToRgbMatrix(params.matrix, params.range);
}

}  // namespace

MixedClipsPass::MixedClipsPass() {
    program_ = BuildGlProgram(nullptr, kMixFragment, "point mix of two clips");
    if (program_ == 0) {
        return;
    }
    fromLuma_ = glGetUniformLocation(program_, "FromY");
    fromChroma_ = glGetUniformLocation(program_, "FromUV");
    toLuma_ = glGetUniformLocation(program_, "ToY");
    toChroma_ = glGetUniformLocation(program_, "ToUV");
    fromMatrix_ = glGetUniformLocation(program_, "FromMatrix");
    toMatrix_ = glGetUniformLocation(program_, "ToMatrix");
    weights_ = glGetUniformLocation(program_, "Weights");
    colour_ = glGetUniformLocation(program_, "MixColour");
    glGenSamplers(1, &nearest_);
    glGenSamplers(1, &linear_);
    for (const auto& [sampler, filter] : {std::pair{nearest_, GL_NEAREST}, std::pair{linear_, GL_LINEAR}}) {
        glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, filter);
        glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, filter);
        glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
}

MixedClipsPass::~MixedClipsPass() {
    if (nearest_ != 0) {
        glDeleteSamplers(1, &nearest_);
    }
    if (linear_ != 0) {
        glDeleteSamplers(1, &linear_);
    }
    if (program_ != 0) {
        glDeleteProgram(program_);
    }
}

void MixedClipsPass::bindSource(GLuint unit, GLuint texture, const GLint viewport[4]) {
    glActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(GL_TEXTURE_2D, texture);
    GLint textureWidth = 0;
    GLint textureHeight = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &textureWidth);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &textureHeight);
    const bool texelForPixel = textureWidth == viewport[2] && textureHeight == viewport[3];
    glBindSampler(unit, texelForPixel ? nearest_ : linear_);
}

void MixedClipsPass::draw(GLuint quadVao, const Side& from, const Side& to, const MixWeights& weights,
                          const std::array<float, 3>& colour) {
    if (program_ == 0) {
        return;
    }
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    glUseProgram(program_);
    glUniform1i(fromLuma_, 0);
    glUniform1i(fromChroma_, 1);
    glUniform1i(toLuma_, 2);
    glUniform1i(toChroma_, 3);
    glUniformMatrix4fv(fromMatrix_, 1, GL_FALSE, conversion(from.colour).data());
    glUniformMatrix4fv(toMatrix_, 1, GL_FALSE, conversion(to.colour).data());
    glUniform3f(weights_, weights.from, weights.to, weights.colour);
    glUniform3f(colour_, colour[0], colour[1], colour[2]);
    bindSource(0, from.luma, viewport);
    bindSource(1, from.chroma, viewport);
    bindSource(2, to.luma, viewport);
    bindSource(3, to.chroma, viewport);
    glBindVertexArray(quadVao);
    glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
    glBindVertexArray(0);
    glUseProgram(0);
    for (GLuint unit = 4; unit-- > 0;) {
        glBindSampler(unit, 0);
        glActiveTexture(GL_TEXTURE0 + unit);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
}
