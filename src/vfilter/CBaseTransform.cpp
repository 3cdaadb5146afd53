/*
 * Shrinks a picture to the size it will be shown at. Each frame needs updateScale before render:
 * it turns the cropped size and the canvas into ratio and mode, and render uses them to pick a
 * program, draw a smaller quad and report the new width and height. The seven programs share one
 * vertex shader and one fragment head, joined with a sampling body and, for the bicubic ones, a
 * weight function. Rotation and flip are kept and saved here, but render does not apply them.
 */
#include "vfilter/CBaseTransform.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <string>

#include "geometry/NormalizedRect.h"
#include "gl/ShaderCompiler.h"
#include "vfilter/CVideoCropper.h"
#include "vfilter/FilterProgramSet.h"
#include "vfilter/PropertyJson.h"

std::atomic<int> CBaseTransform::scaleOverride{0};

namespace {

const char* const kScaleVertex = R"(#version 330
layout(location = 0) in vec4 vertexIn;
layout(location = 1) in vec2 textureIn;
uniform mat4 projection;
uniform mat4 view;
uniform mat4 model;
out vec2 texuv;
void main() {
    gl_Position = projection * view * model * vertexIn;
    texuv = textureIn;
}
)";

// The body appended behind this head defines GetColor. iResolution is the source size in pixels.
const char* const kScaleFragmentHead = R"(#version 330
uniform sampler2D TexSrc;
uniform vec2 iResolution;
uniform float oRatio = 1.0;
in vec2 texuv;
out vec4 out_color;
vec4 GetColor(sampler2D tex, vec2 uv);
void main() {
    out_color = GetColor(TexSrc, texuv);
}
)";

const char* const kLinear = R"(
vec4 GetColor(sampler2D tex, vec2 uv) {
    return texture(tex, uv);
}
)";

// Box average of n x n texels, n from the ratio (2 to 10).
const char* const kLinearEx = R"(
vec4 GetColor(sampler2D tex, vec2 uv) {
    int n = int(min(10.0, max(2.0, floor(1.0 / oRatio) + 1.0)));
    vec2 texel = 1.0 / iResolution;
    vec4 sum = vec4(0.0);
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < n; ++i) {
            sum += texture(tex, uv + vec2(float(i) * texel.x, float(j) * texel.y));
        }
    }
    return sum / float(n * n);
}
)";

const char* const kBiLinear = R"(
vec4 GetColor(sampler2D tex, vec2 uv) {
    vec2 texel = 1.0 / iResolution;
    float a = fract(uv.x * iResolution.x);
    float b = fract(uv.y * iResolution.y);
    vec4 c00 = texture(tex, uv);
    vec4 c10 = texture(tex, uv + vec2(texel.x, 0.0));
    vec4 c01 = texture(tex, uv + vec2(0.0, texel.y));
    vec4 c11 = texture(tex, uv + texel);
    return mix(mix(c00, c10, a), mix(c01, c11, a), b);
}
)";

// 4 x 4 taps at offsets -1..2 texels from the fragment's own coordinate, weighted K(m - a) K(b - n).
const char* const kBiCubic = R"(
float K(float x);
vec4 GetColor(sampler2D tex, vec2 uv) {
    vec2 texel = 1.0 / iResolution;
    float a = fract(uv.x * iResolution.x);
    float b = fract(uv.y * iResolution.y);
    vec4 sum = vec4(0.0);
    float weights = 0.0;
    for (int m = -1; m <= 2; ++m) {
        for (int n = -1; n <= 2; ++n) {
            float w = K(float(m) - a) * K(b - float(n));
            sum += texture(tex, uv + vec2(float(m) * texel.x, float(n) * texel.y)) * w;
            weights += w;
        }
    }
    return abs(weights) > 1e-6 ? sum / weights : texture(tex, uv);
}
)";

// Offsets reach at most 2 in size (m - a with m from -1 to 2 and a below 1), where this weight
// falls to 0, so it never turns negative. K(1) is 0.5.
const char* const kTriangular = R"(
float K(float x) {
    return 1.0 - abs(x) / 2.0;
}
)";

// The factor 0.75 maps the offset range -2 to 2 onto the bell's own support of -1.5 to 1.5: K(0)
// is 0.75, K(2) is 0.
const char* const kBell = R"(
float K(float x) {
    float f = 0.75 * x;
    if (f > -1.5 && f < -0.5) {
        return 0.5 * (f + 1.5) * (f + 1.5);
    }
    if (f > -0.5 && f < 0.5) {
        return 0.75 - f * f;
    }
    if (f > 0.5 && f < 1.5) {
        return 0.5 * (f - 1.5) * (f - 1.5);
    }
    return 0.0;
}
)";

// Both pieces meet at 1/6 for an offset of 1. At a = 0 the four taps along an axis weigh 1/6, 2/3,
// 1/6 and 0, a sum of 1.
const char* const kBSpline = R"(
float K(float x) {
    float f = abs(x);
    if (f <= 1.0) {
        return 2.0 / 3.0 + f * f * f / 2.0 - f * f;
    }
    if (f <= 2.0) {
        return (2.0 - f) * (2.0 - f) * (2.0 - f) / 6.0;
    }
    return 0.0;
}
)";

// Mitchell-Netravali with B = 0, C = 0.5.
const char* const kCatMullRom = R"(
float K(float x) {
    const float B = 0.0;
    const float C = 0.5;
    float f = abs(x);
    if (f < 1.0) {
        return ((12.0 - 9.0 * B - 6.0 * C) * f * f * f + (-18.0 + 12.0 * B + 6.0 * C) * f * f + (6.0 - 2.0 * B)) / 6.0;
    }
    if (f < 2.0) {
        return ((-B - 6.0 * C) * f * f * f + (6.0 * B + 30.0 * C) * f * f + (-12.0 * B - 48.0 * C) * f + 8.0 * B + 24.0 * C) / 6.0;
    }
    return 0.0;
}
)";

struct ScaleProgramSource {
    const char* name;
    const char* body;
    const char* kernel;
};

// Entry i is scale function i + 1, so the order must follow the ScaleFunction values.
const ScaleProgramSource kScalePrograms[CBaseTransform::kScaleFunctionCount] = {
    {"BaseTransform_Linear", kLinear, ""},
    {"BaseTransform_LinearEx", kLinearEx, ""},
    {"BaseTransform_BiLinear", kBiLinear, ""},
    {"BaseTransform_BiCubic_Triangular", kBiCubic, kTriangular},
    {"BaseTransform_BiCubic_Bell", kBiCubic, kBell},
    {"BaseTransform_BiCubic_BSpline", kBiCubic, kBSpline},
    {"BaseTransform_BiCubic_CatMullRom", kBiCubic, kCatMullRom},
};

FilterProgramSet& scalePrograms() {
    static FilterProgramSet programs(CBaseTransform::kScaleFunctionCount);
    return programs;
}

}  // namespace

void CBaseTransform::createProgram() {
    scalePrograms().createOnce([](std::size_t i) {
        const ScaleProgramSource& source = kScalePrograms[i];
        // The head comes first since GLSL wants #version at the top. The linear bodies call no K
        // and have an empty kernel.
        const std::string fragment = std::string(kScaleFragmentHead) + source.kernel + source.body;
        return ShaderCompiler::instance().createProgram(kScaleVertex, fragment.c_str(), source.name);
    });
}

GLuint CBaseTransform::getProgramForMode(int n) {
    // Widening before the subtraction keeps the smallest int from overflowing. Function 1 becomes
    // index 0, and 0 becomes -1.
    return scalePrograms().get(static_cast<long long>(n) - 1);
}

GLuint CBaseTransform::getProgram() const {
    const int forced = getScaleFunctionOverride();
    return getProgramForMode(forced != 0 ? forced : mode);
}

void CBaseTransform::setMatrices() {
    // With a 90 degree view from distance 1, a vertex at z = 0 keeps its x and y: (1, 1, 0) lands
    // on the viewport corner.
    projection = glm::perspective(glm::radians(90.0f), 1.0f, 1.0f, 100.0f);
    view = glm::lookAt(glm::vec3(0.0f, 0.0f, 1.0f), glm::vec3(0.0f), glm::vec3(0.0f, 1.0f, 0.0f));
    model = glm::mat4(1.0f);
}

void CBaseTransform::setBaseInfo(int /*width*/, int /*height*/, int angleDeg, bool flip) {
    angle = angleDeg;
    vFlip = flip;
    if (angle != 0 || vFlip) {
        valid = true;
    }
    setMatrices();
}

void CBaseTransform::reset() {
    angle = 0;
    vFlip = false;
    valid = false;
}

int CBaseTransform::linearExTaps(float r) {
    // Must give the same count as the LinearEx shader. A ratio of 0.3 gives floor(3.33) + 1 = 4
    // taps; 0.06 would give 17 and is cut to 10.
    return static_cast<int>(std::min(10.0f, std::max(2.0f, std::floor(1.0f / r) + 1.0f)));
}

void CBaseTransform::updateScale(double croppedWidth, double croppedHeight, const NormalizedRect* transformer,
                                 int canvasWidth, int canvasHeight, int ctrlMask) {
    const double cw = std::max(croppedWidth, 1.0);
    const double ch = std::max(croppedHeight, 1.0);
    float r = 1.0f;
    if (ctrlMask == kCtrlMaskFull && transformer != nullptr) {
        const auto [sx, sy] = transformer->getSize();
        const float rx = static_cast<float>(std::max(std::abs(sx) * canvasWidth, 1.0) / cw);
        const float ry = static_cast<float>(std::max(std::abs(sy) * canvasHeight, 1.0) / ch);
        // The smaller axis ratio serves both axes, so the aspect stays. A 1920 x 1080 frame shown
        // at 0.5 x 0.25 of a 1920 x 1080 canvas gets 0.25.
        r = std::min(rx, ry);
    } else if (canvasWidth > 0 && canvasHeight > 0) {
        const double canvasAspect = static_cast<double>(canvasWidth) / canvasHeight;
        // Fitting is bound by the tighter side: 4000 x 2000 is wider in shape than a 1000 x 1000
        // canvas, so the ratio is 1000 / 4000 = 0.25 rather than 0.5.
        r = static_cast<float>(cw / ch > canvasAspect ? canvasWidth / cw : canvasHeight / ch);
    }
    // Never enlarges: a picture shown larger than it is keeps ratio 1.
    ratio = std::min(r, 1.0f);
    // The stronger the reduction, the more source texels fall on one output pixel: 0.3 takes
    // LinearEx, 0.4 the bicubic, 0.5 and up plain linear sampling.
    if (ratio < 1.0f / 3.0f) {
        mode = LinearEx;
    } else if (ratio < 0.5f) {
        mode = BiCubicTriangular;
    } else {
        mode = Linear;
    }
}

void CBaseTransform::updateScale(const CVideoCropper* cropper, const NormalizedRect* transformer, int frameWidth,
                                 int frameHeight, int canvasWidth, int canvasHeight, int ctrlMask) {
    const auto [cw, ch] = cropper != nullptr ? cropper->getCroppedFrameSize(frameWidth, frameHeight)
                                             : std::pair<double, double>(frameWidth, frameHeight);
    updateScale(cw, ch, transformer, canvasWidth, canvasHeight, ctrlMask);
}

bool CBaseTransform::render(CGLPainter* /*painter*/, int /*ctrlMask*/, FrameBufferObject* fbo, GLuint quadVao,
                            VideoTexture* destination, VideoTexture* source, VideoTexture* /*background*/,
                            VideoTexture* /*scratch*/, FrameNode* /*node*/, int /*canvasWidth*/,
                            int /*canvasHeight*/, int& width, int& height) {
    // At full size the chosen (linear) program draws every texel onto itself: the picture goes on as it
    // is, without a pass over the whole frame. A forced kernel still draws its pass.
    if (ratio >= 1.0f && (!valid || getScaleFunctionOverride() == 0)) {
        return false;
    }
    // Uniforms are state of the shared program, so the lock has to span from setting them to the
    // draw.
    const auto lock = lockSharedPrograms();
    if (!useProgram()) {
        return false;
    }
    const GLuint program = getProgram();
    setMatrixUniform(program, "projection", projection);
    setMatrixUniform(program, "view", view);
    setMatrixUniform(program, "model", model);
    // Needs the source size, so it is set before width and height change.
    glUniform2f(glGetUniformLocation(program, "iResolution"), static_cast<float>(width),
                static_cast<float>(height));
    glUniform1f(glGetUniformLocation(program, "oRatio"), ratio);
    // Rounds to the nearest pixel and keeps at least one: 1921 x 0.25 = 480.25 gives 480, and 1 x
    // 0.25 gives 1.
    const int newWidth = std::max(1, static_cast<int>(static_cast<float>(width) * ratio + 0.5));
    const int newHeight = std::max(1, static_cast<int>(static_cast<float>(height) * ratio + 0.5));
    if (!drawQuad(fbo, quadVao, program, newWidth, newHeight, source, destination, mode == Linear, false)) {
        return false;
    }
    // Changed only after the draw succeeded, so a caller seeing false keeps the old size.
    width = newWidth;
    height = newHeight;
    return true;
}

rapidjson::Value CBaseTransform::writeJson(rapidjson::Document::AllocatorType& allocator) const {
    rapidjson::Value object = writeEnvelope(allocator);
    object.AddMember("angle", angle, allocator);
    object.AddMember("vFlip", vFlip, allocator);
    return object;
}

int CBaseTransform::readJson(const rapidjson::Value& value) {
    if (!value.IsObject()) {
        return -1;
    }
    // Read into locals, so input refused at any point leaves the old angle and flip.
    int angleRead = 0;
    bool flipRead = false;
    if (!property_json::readOptionalInt(value, "angle", angleRead) ||
        !property_json::readOptionalBool(value, "vFlip", flipRead)) {
        return -1;
    }
    if (readEnvelope(value) != 0) {
        return -1;
    }
    angle = angleRead;
    vFlip = flipRead;
    if (angle != 0 || vFlip) {
        valid = true;
    }
    setMatrices();
    return 0;
}
