/*
 * Mixes two 4:2:0 pictures by weight in one quad drawn over the current viewport. draw binds the
 * four planes to units 0 to 3 through bindSource, whose answer for each luma plane picks the
 * program build that variant returns. Samplers and programs are made on first use and kept until
 * the destructor, while matrices, weights and the mix colour are sent with each draw.
 */
#include "gl/MixedClipsPass.h"

#include <string>
#include <utility>

#include "gl/GlProgram.h"
#include "gl/color_util.h"

namespace {

// The NV12 program's reading of each side (rows from the top, chroma in .rg), each clamped as an
// 8-bit picture of it would be, then weighed.
// LUMA(side, uv) reads a side's luma: sampled, or fetched texel for pixel when the picture has the
// viewport's size (the cheaper read on a software rasteriser; the same value as nearest sampling).
const char* const kMixFragment = R"(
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
#if EXACT_FROM || EXACT_TO
uniform int ViewHeight;
#endif
#if EXACT_FROM
#define FROM_LUMA texelFetch(FromY, texel, 0).r
#else
#define FROM_LUMA texture(FromY, uv).r
#endif
#if EXACT_TO
#define TO_LUMA texelFetch(ToY, texel, 0).r
#else
#define TO_LUMA texture(ToY, uv).r
#endif
void main() {
    vec2 uv = vec2(texuv.x, 1.0 - texuv.y);
#if EXACT_FROM || EXACT_TO
    ivec2 texel = ivec2(int(gl_FragCoord.x), ViewHeight - 1 - int(gl_FragCoord.y));
#endif
    vec3 a = clamp((FromMatrix * vec4(FROM_LUMA, texture(FromUV, uv).rg, 1.0)).rgb, 0.0, 1.0);
    vec3 b = clamp((ToMatrix * vec4(TO_LUMA, texture(ToUV, uv).rg, 1.0)).rgb, 0.0, 1.0);
    out_color = vec4(a * Weights.x + b * Weights.y + MixColour * Weights.z, 1.0);
}
)";

// Worked out anew for each draw, so a side's colour description may change between draws without a
// new program build.
std::array<float, 16> conversion(const CColorParameter& colour) {
    const ColorSpaceParams params = getColorSpaceParams(colour);
    return getYuvToRgbMatrix(params.matrix, params.range);
}

}  // namespace

MixedClipsPass::~MixedClipsPass() {
    // A pass that never drew holds only zero names and makes no GL call here.
    if (nearest_ != 0) {
        glDeleteSamplers(1, &nearest_);
    }
    if (linear_ != 0) {
        glDeleteSamplers(1, &linear_);
    }
    for (const Variant& v : variants_) {
        if (v.program != 0) {
            glDeleteProgram(v.program);
        }
    }
}

const MixedClipsPass::Variant& MixedClipsPass::variant(bool exactFrom, bool exactTo) {
    // The outgoing side adds 1 and the incoming side 2: only the incoming luma fetched gives index
    // 2, both fetched give 3.
    Variant& v = variants_[(exactFrom ? 1 : 0) + (exactTo ? 2 : 0)];
    if (v.built) {
        return v;
    }
    // Set before the build, so a build that fails is not tried again at every draw; its program
    // stays 0.
    v.built = true;
    // GLSL wants #version first, and the defines must come before the body, whose #if lines read
    // them.
    const std::string source = std::string("#version 330\n#define EXACT_FROM ") + (exactFrom ? "1" : "0") +
                               "\n#define EXACT_TO " + (exactTo ? "1" : "0") + "\n" + kMixFragment;
    v.program = BuildGlProgram(nullptr, source.c_str(), "point mix of two clips");
    if (v.program == 0) {
        return v;
    }
    // glUniform1i writes to the program in use. The units are the ones draw binds, and they stay
    // with the program, so they are set once.
    glUseProgram(v.program);
    glUniform1i(glGetUniformLocation(v.program, "FromY"), 0);
    glUniform1i(glGetUniformLocation(v.program, "FromUV"), 1);
    glUniform1i(glGetUniformLocation(v.program, "ToY"), 2);
    glUniform1i(glGetUniformLocation(v.program, "ToUV"), 3);
    glUseProgram(0);
    v.fromMatrix = glGetUniformLocation(v.program, "FromMatrix");
    v.toMatrix = glGetUniformLocation(v.program, "ToMatrix");
    v.weights = glGetUniformLocation(v.program, "Weights");
    v.colour = glGetUniformLocation(v.program, "MixColour");
    // Stays -1 in the build that samples both lumas, where the uniform is not declared; draw tests
    // for that.
    v.viewHeight = glGetUniformLocation(v.program, "ViewHeight");
    return v;
}

bool MixedClipsPass::bindSource(GLuint unit, GLuint texture, const GLint viewport[4]) {
    // nearest_ stands for both samplers, which are made together.
    if (nearest_ == 0) {
        glGenSamplers(1, &nearest_);
        glGenSamplers(1, &linear_);
        for (const auto& [sampler, filter] : {std::pair{nearest_, GL_NEAREST}, std::pair{linear_, GL_LINEAR}}) {
            // A sampler's default minifying filter reads mipmaps, which would leave a texture
            // without them incomplete.
            glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, filter);
            glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, filter);
            glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        }
    }
    glActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(GL_TEXTURE_2D, texture);
    GLint textureWidth = 0;
    GLint textureHeight = 0;
    // The query reads the texture bound to the active unit, so it has to follow the two calls
    // above. With a 1920 x 1080 viewport, a luma plane of that size is read by nearest, its 960 x
    // 540 chroma linearly.
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &textureWidth);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &textureHeight);
    const bool texelForPixel = textureWidth == viewport[2] && textureHeight == viewport[3];
    glBindSampler(unit, texelForPixel ? nearest_ : linear_);
    return texelForPixel;
}

bool MixedClipsPass::draw(GLuint quadVao, const Side& from, const Side& to, const MixWeights& weights,
                          const std::array<float, 3>& colour) {
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    const bool exactFrom = bindSource(0, from.luma, viewport);
    // The answer is dropped for chroma: the program samples it with texture() in each build, and
    // only the sampler differs.
    bindSource(1, from.chroma, viewport);
    const bool exactTo = bindSource(2, to.luma, viewport);
    bindSource(3, to.chroma, viewport);
    const Variant& v = variant(exactFrom, exactTo);
    // A failed build skips the drawing but still reaches the unbinding below, so the GL state is
    // left alike either way.
    if (v.program != 0) {
        glUseProgram(v.program);
        glUniformMatrix4fv(v.fromMatrix, 1, GL_FALSE, conversion(from.colour).data());
        glUniformMatrix4fv(v.toMatrix, 1, GL_FALSE, conversion(to.colour).data());
        glUniform3f(v.weights, weights.from, weights.to, weights.colour);
        glUniform3f(v.colour, colour[0], colour[1], colour[2]);
        if (v.viewHeight >= 0) {
            glUniform1i(v.viewHeight, viewport[3]);
        }
        glBindVertexArray(quadVao);
        glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
        glBindVertexArray(0);
        glUseProgram(0);
    }
    // Counts from unit 3 down to 0, which leaves unit 0 active.
    for (GLuint unit = 4; unit-- > 0;) {
        glBindSampler(unit, 0);
        glActiveTexture(GL_TEXTURE0 + unit);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    return v.program != 0;
}
