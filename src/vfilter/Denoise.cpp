/*
 * Draws up to two effects over a frame, an automatic lightness curve and an edge-keeping blur, and
 * keeps, reports and stores their settings. The two shader programs are shared by all instances
 * and have to be created before render can draw; a program that is 0 counts as switched off. When
 * both effects run, the lightness curve goes first into the scratch texture and the blur reads
 * from there. Setters store numbers as given, and limits are applied only when the values go to
 * the shaders.
 */
#include "vfilter/Denoise.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "gl/ShaderCompiler.h"
#include "vfilter/FilterProgramSet.h"
#include "vfilter/PropertyJson.h"

namespace {

// Two values closer than this count as equal when a setting is compared with its default.
constexpr double kDenoiseEpsilon = 1e-6;
// Below these the Gaussians would divide by zero.
constexpr double kMinSigma = 0.01;
constexpr double kMinThreshold = 0.001;

struct DenoiseParamInfo {
    double defaultValue;
    double min;
    double max;
};

// Indexed by parameter number: 0 deviation, 1 coefficient, 2 edge threshold. The field arrays in
// setParam and getParam must keep this order. The ranges are only reported to callers; setParam
// does not enforce them.
constexpr std::array<DenoiseParamInfo, 3> kDenoiseParams{{{5.0, 3.5, 6.5}, {2.0, 0.5, 3.5}, {0.3, 0.01, 2.0}}};

bool knownParam(int number) {
    return number >= 0 && number < 3;
}

// A bilateral filter: each neighbour in a disc counts by its distance (uSigma) and by how far its
// colour, alpha included, differs from the centre's (uThreshold), so flat areas blur while edges
// stay. The default sigma 5 and factor 2 give a radius of 10. The columns start at the disc's
// edge, so y is often fractional. The constant divisors cancel out in sum / weights. At radius 0
// only the centre is read.
const char* const kDenoise = R"(#version 330
uniform sampler2D TexSrc;
uniform vec2 iResolution;
uniform float uSigma;
uniform float uKSigma;
uniform float uThreshold;
in vec2 texuv;
out vec4 out_color;
const float PI = 3.1415926;

void main() {
    vec4 c0 = texture(TexSrc, texuv);
    float radius = floor(uKSigma * uSigma + 0.5);
    vec4 sum = vec4(0.0);
    float weights = 0.0;
    for (float x = -radius; x <= radius; x += 1.0) {
        float p = sqrt(radius * radius - x * x);
        for (float y = -p; y <= p; y += 1.0) {
            float g = exp(-(x * x + y * y) / (2.0 * uSigma * uSigma)) / (2.0 * PI * uSigma * uSigma);
            vec4 c = texture(TexSrc, texuv + vec2(x, y) / iResolution);
            vec4 diff = c - c0;
            float w = exp(-dot(diff, diff) / (2.0 * uThreshold * uThreshold)) / (sqrt(2.0 * PI) * uThreshold) * g;
            weights += w;
            sum += w * c;
        }
    }
    out_color = weights > 0.0 ? sum / weights : c0;
}
)";

// Goes through Lab so that only lightness changes and a and b stay. Lightness below 10 becomes
// black; above, a curve maps 50 to about 51.4 and 100 to 100 before the strength is applied. k1
// from 0 to 1 scales the result by 0.9 to 1.1, with 0.5 neutral. The final min cuts what the
// scaling pushes past white.
const char* const kAutoLevel = R"(#version 330
uniform sampler2D TexSrc;
uniform float k1 = 1.0;
in vec2 texuv;
out vec4 out_color;

vec3 rgb2lab(vec3 c) {
    vec3 lin = mix(c / 12.92, pow((c + 0.055) / 1.055, vec3(2.4)), step(vec3(0.04045), c)) * 100.0;
    vec3 xyz = vec3(dot(lin, vec3(0.4124564, 0.3575761, 0.1804375)),
                    dot(lin, vec3(0.2126729, 0.7151522, 0.0721750)),
                    dot(lin, vec3(0.0193339, 0.1191920, 0.9503041))) / vec3(95.047, 100.0, 108.883);
    vec3 f = mix(7.787 * xyz + 16.0 / 116.0, pow(xyz, vec3(1.0 / 3.0)), step(vec3(0.0088561), xyz));
    return vec3(116.0 * f.y - 16.0, 500.0 * (f.x - f.y), 200.0 * (f.y - f.z));
}

float labInverse(float t) {
    float cube = t * t * t;
    return cube > 0.008856 ? cube : (t - 16.0 / 116.0) / 7.787;
}

vec3 lab2rgb(vec3 lab) {
    float fy = (lab.x + 16.0) / 116.0;
    float fx = lab.y / 500.0 + fy;
    float fz = fy - lab.z / 200.0;
    vec3 xyz = vec3(labInverse(fx), labInverse(fy), labInverse(fz)) * vec3(95.047, 100.0, 108.883) / 100.0;
    vec3 lin = vec3(dot(xyz, vec3(3.2404542, -1.5371385, -0.4985314)),
                    dot(xyz, vec3(-0.9692660, 1.8760108, 0.0415560)),
                    dot(xyz, vec3(0.0556434, -0.2040259, 1.0572252)));
    vec3 high = 1.055 * pow(max(lin, vec3(0.0031308)), vec3(1.0 / 2.4)) - 0.055;
    return mix(12.92 * lin, high, step(vec3(0.0031309), lin));
}

void main() {
    vec4 src = texture(TexSrc, texuv);
    vec3 lab = rgb2lab(src.rgb);
    if (lab.x < 10.0) {
        lab.x = 0.0;
    } else {
        float t = (lab.x - 15.0) / 85.0;
        lab.x = (1.0 - pow(1.0 - t, 1.36)) * 100.0 * ((k1 - 0.5) / 0.5 * 0.1 + 1.0);
    }
    out_color = min(vec4(lab2rgb(lab), src.a), vec4(1.0));
}
)";

// Positions in the shared program set, whose size of 2 must match.
enum DenoiseProgram { kDenoiseProgram = 0, kAutoLevelProgram = 1 };

// Made on first use, which C++ guarantees happens once even when several threads arrive together.
FilterProgramSet& denoisePrograms() {
    static FilterProgramSet set(2);
    return set;
}

}  // namespace

void Denoise::createProgram() {
    denoisePrograms().createOnce([](std::size_t i) {
        return i == kDenoiseProgram ? ShaderCompiler::instance().createProgram(nullptr, kDenoise, "Denoise")
                                    : ShaderCompiler::instance().createProgram(nullptr, kAutoLevel, "AutoLevel");
    });
}

// Gives the blur program only; render fetches the lightness program from the set itself.
GLuint Denoise::getProgram() const {
    return denoisePrograms().get(kDenoiseProgram);
}

// Makes stored values, which may be anything, fit for the shader. The factor's upper limit depends
// on sigma, so sigma is settled first. At the limit, factor x sigma is kMaxRadius + 0.49, and
// adding 0.5 still floors to kMaxRadius; this bounds the shader's loops.
Denoise::ShaderParams Denoise::shaderParams() const {
    const double sigma = std::max(deviation_, kMinSigma);
    // radius = floor(kSigma x sigma + 0.5) stays within 0..kMaxRadius.
    const double kSigma = std::clamp(coefficient_, 0.0, (kMaxRadius + 0.49) / sigma);
    return {static_cast<float>(sigma), static_cast<float>(kSigma),
            static_cast<float>(std::max(edgeThreshold_, kMinThreshold))};
}

// Returns true only when a pass into the destination succeeded. False means that nothing was to be
// done, or that a draw failed.
bool Denoise::render(CGLPainter* /*painter*/, int /*ctrlMask*/, FrameBufferObject* fbo, GLuint quadVao,
                     VideoTexture* destination, VideoTexture* source, VideoTexture* /*background*/,
                     VideoTexture* scratch, FrameNode* /*node*/, int /*canvasWidth*/, int /*canvasHeight*/,
                     int& width, int& height) {
    if (!valid) {
        return false;
    }
    // Held until the return: uniforms belong to the shared program, so another instance setting
    // its own between these calls and the draw would change this picture.
    const auto lock = lockSharedPrograms();
    const GLuint denoise = denoisePrograms().get(kDenoiseProgram);
    const GLuint autoLevel = denoisePrograms().get(kAutoLevelProgram);
    const bool runDenoise = enableDenoise_ && denoise != 0;
    VideoTexture* input = source;
    if (enableAutoLevel_ && autoLevel != 0) {
        // glUniform acts on the program in use, so this has to come before the uniforms are set.
        glUseProgram(autoLevel);
        // The strength reaches the shader within its offered range 0..1 (a file may hold anything).
        glUniform1f(glGetUniformLocation(autoLevel, "k1"), std::clamp(autoLevelK1_, 0.0f, 1.0f));
        // The lightness pass is the last one here and draws straight into the destination. Without
        // a scratch texture the blur is left out even if it is on, as there is nowhere to keep the
        // intermediate picture.
        if (!runDenoise || scratch == nullptr) {
            return drawQuad(fbo, quadVao, autoLevel, width, height, source, destination, true, false);
        }
        if (!drawQuad(fbo, quadVao, autoLevel, width, height, source, scratch, true, false)) {
            return false;
        }
        input = scratch;
    }
    // Reached with the blur off only if the lightness pass did not run either.
    if (!runDenoise) {
        return false;
    }
    const ShaderParams params = shaderParams();
    glUseProgram(denoise);
    // Turns the shader's offsets in pixels into texture coordinates.
    glUniform2f(glGetUniformLocation(denoise, "iResolution"), static_cast<float>(width), static_cast<float>(height));
    glUniform1f(glGetUniformLocation(denoise, "uSigma"), params.sigma);
    glUniform1f(glGetUniformLocation(denoise, "uKSigma"), params.kSigma);
    glUniform1f(glGetUniformLocation(denoise, "uThreshold"), params.threshold);
    return drawQuad(fbo, quadVao, denoise, width, height, input, destination, true, false);
}

void Denoise::reset() {
    enableDenoise_ = false;
    enableAutoLevel_ = false;
    deviation_ = kDefaultDeviation;
    coefficient_ = kDefaultCoefficient;
    edgeThreshold_ = kDefaultEdgeThreshold;
    valid = false;
}

rapidjson::Value Denoise::writeJson(rapidjson::Document::AllocatorType& allocator) const {
    rapidjson::Value object = writeEnvelope(allocator);
    object.AddMember("enableDenoise", enableDenoise_, allocator);
    object.AddMember("deviation", deviation_, allocator);
    object.AddMember("coefficient", coefficient_, allocator);
    object.AddMember("edgeThreshold", edgeThreshold_, allocator);
    object.AddMember("enableAutoLevel", enableAutoLevel_, allocator);
    object.AddMember("autoLevelK1", static_cast<double>(autoLevelK1_), allocator);
    return object;
}

// Reads into a copy and assigns it only at the end, so input that fails part of the way leaves the
// current settings as they were. Returns 0 on success and -1 on failure.
int Denoise::readJson(const rapidjson::Value& value) {
    if (!value.IsObject()) {
        return -1;
    }
    using namespace property_json;
    Denoise read(*this);
    // A double, because the reader fills doubles while the field is a float.
    double k1 = autoLevelK1_;
    if (!readOptionalBool(value, "enableDenoise", read.enableDenoise_) ||
        !readOptionalDouble(value, "deviation", read.deviation_) ||
        !readOptionalDouble(value, "coefficient", read.coefficient_) ||
        !readOptionalDouble(value, "edgeThreshold", read.edgeThreshold_) ||
        !readOptionalBool(value, "enableAutoLevel", read.enableAutoLevel_) ||
        !readOptionalDouble(value, "autoLevelK1", k1) || read.readEnvelope(value) != 0) {
        return -1;
    }
    // Stored as a float: a value beyond float range is kept at the range's end.
    const double floatMax = static_cast<double>(std::numeric_limits<float>::max());
    // The clamp has to precede the cast, as converting a double outside float range is undefined.
    read.autoLevelK1_ = static_cast<float>(std::clamp(k1, -floatMax, floatMax));
    // The switches may have changed, so valid is worked out again before the copy is taken over.
    read.updateValid();
    *this = read;
    return 0;
}

void Denoise::setDenoiseEnabled(bool on, bool* isDefault) {
    enableDenoise_ = on;
    updateValid();
    reportDefault(isDefault, !on);
}

bool Denoise::isDenoiseEnabled(bool* isDefault) const {
    reportDefault(isDefault, !enableDenoise_);
    return enableDenoise_;
}

// An unknown number changes nothing and reports "not default". A known one is stored unclamped:
// setting number 0 to 5.0 reports default, 5.1 does not.
void Denoise::setParam(int number, double value, bool* isDefault) {
    double* fields[3] = {&deviation_, &coefficient_, &edgeThreshold_};
    if (!knownParam(number)) {
        reportDefault(isDefault, false);
        return;
    }
    *fields[number] = value;
    reportDefault(isDefault, std::abs(value - kDenoiseParams[number].defaultValue) <= kDenoiseEpsilon);
}

// min and max may be null when the caller does not want the range.
double Denoise::getParam(int number, bool* isDefault, double* min, double* max) const {
    const double fields[3] = {deviation_, coefficient_, edgeThreshold_};
    // Another number reads 0 with an empty range.
    const DenoiseParamInfo info = knownParam(number) ? kDenoiseParams[number] : DenoiseParamInfo{0.0, 0.0, 0.0};
    const double value = knownParam(number) ? fields[number] : 0.0;
    reportDefault(isDefault, knownParam(number) && std::abs(value - info.defaultValue) <= kDenoiseEpsilon);
    if (min != nullptr) {
        *min = info.min;
    }
    if (max != nullptr) {
        *max = info.max;
    }
    return value;
}

void Denoise::resetParam(int number) {
    if (knownParam(number)) {
        setParam(number, kDenoiseParams[number].defaultValue, nullptr);
    }
}

// Restores the three numbers and switches the blur off; the lightness settings are untouched.
void Denoise::resetDenoise() {
    for (int number = 0; number < 3; ++number) {
        resetParam(number);
    }
    enableDenoise_ = false;
    updateValid();
}

void Denoise::setAutoLevelEnabled(bool on, bool* isDefault) {
    enableAutoLevel_ = on;
    updateValid();
    reportDefault(isDefault, !on);
}

bool Denoise::isAutoLevelEnabled(bool* isDefault) const {
    reportDefault(isDefault, !enableAutoLevel_);
    return enableAutoLevel_;
}

// Keeps the value as given, even outside 0..1; render clamps it on the way to the shader.
void Denoise::setAutoLevelK1(float value, bool* isDefault) {
    autoLevelK1_ = value;
    reportDefault(isDefault, std::abs(value - kDefaultAutoLevelK1) <= kDenoiseEpsilon);
}

float Denoise::getAutoLevelK1(bool* isDefault) const {
    reportDefault(isDefault, std::abs(autoLevelK1_ - kDefaultAutoLevelK1) <= kDenoiseEpsilon);
    return autoLevelK1_;
}

// Resets the strength only and leaves the effect switched on or off as it was.
void Denoise::resetAutoLevelK1() {
    autoLevelK1_ = kDefaultAutoLevelK1;
    updateValid();
}

void Denoise::resetAutoLevel() {
    enableAutoLevel_ = false;
    autoLevelK1_ = kDefaultAutoLevelK1;
    updateValid();
}
