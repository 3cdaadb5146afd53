/*
 * Keys a colour out of a picture: the closer a pixel's chroma lies to the key colour, the lower
 * its alpha, and hues near the key lose their saturation. The settings are a colour and four
 * integer parameters. The kParams table gives each parameter its default, JSON key and shader
 * uniform, and the loops over it keep drawing, saving, loading and resetting in step. Setting a
 * colour or parameter does not touch valid, while reset clears it.
 */
#include "vfilter/CChromaKey.h"

#include <array>

#include "gl/ShaderCompiler.h"
#include "vfilter/FilterProgramSet.h"
#include "vfilter/HsvGlsl.h"
#include "vfilter/PropertyJson.h"

namespace {

struct ParamInfo {
    int defaultValue;
    const char* key;
    const char* uniform;
};

// A parameter's kind is its index here, so the order must stay. Render divides the values by 100:
// with the defaults a key distance up to 0.26 turns a pixel transparent, 0.49 and more keeps it,
// and 0.375, halfway, leaves only 0.5 to the power 7, about 0.008, of its alpha.
constexpr std::array<ParamInfo, CChromaKey::kParamCount> kParams{{
    {26, "CHROMAKEY_TOLERANCE", "tolerance"},
    {23, "CHROMAKEY_SMOOTHNESS", "smoothness"},
    {0, "CHROMAKEY_EDGE_THICKNESS", "edge_thickness"},
    {0, "CHROMAKEY_EDGE_FEATHER", "edge_feather"},
}};

bool knownKind(int kind) {
    return kind >= 0 && kind < static_cast<int>(kParams.size());
}

// The mask is the key distance mapped through tolerance and smoothness (a step at the tolerance when
// the smoothness is not positive). Edge thickness chokes the kept area by up to 10 pixels (the
// smallest mask of the 8 neighbours at that distance); edge feather averages the mask over a 3x3
// neighbourhood spread up to 10 pixels. Spill removal takes the saturation out of the key's hues.
const char* const kHead = R"(#version 330
uniform sampler2D TexSrc;
uniform vec3 chroma_color = vec3(0.0, 1.0, 0.0);
uniform float tolerance = 0.0;
uniform float smoothness = 0.0;
uniform float edge_thickness = 0.0;
uniform float edge_feather = 0.0;
uniform vec2 pixel_size;
in vec2 texuv;
out vec4 out_color;

vec2 chroma(vec3 c) {
    return vec2(dot(c, vec3(-0.100644, -0.338572, 0.439216)) + 0.501961,
                dot(c, vec3(0.439216, -0.398942, -0.040274)) + 0.501961);
}

float keyMask(vec2 uv) {
    float d = distance(chroma(texture(TexSrc, uv).rgb), chroma(chroma_color));
    if (smoothness <= 0.0) {
        return d > tolerance ? 1.0 : 0.0;
    }
    return pow(clamp((d - tolerance) / smoothness, 0.0, 1.0), 7.0);
}
)";

// Both edge steps take a minimum, so they lower the mask and never raise it. At a parameter of 50
// the neighbours lie 5 pixels away. Feather averages the raw key mask, not the choked one. The
// spill test compares hues on a 0 to 1 scale: a green key, hue 1/3, greys pixels with hues between
// 0.19 and 0.43.
const char* const kBody = R"(
bool spill(float kh, float h) {
    if (kh > 0.15 && kh <= 0.49) {
        return h > 0.19 && h < 0.43;
    }
    if (kh > 0.49 && kh <= 0.77) {
        return h > 0.56 && h <= 0.67;
    }
    return (h > 0.02 && h <= 0.06) || (h >= 0.87 && h < 0.98);
}

void main() {
    vec4 src = texture(TexSrc, texuv);
    float mask = keyMask(texuv);
    float thickness = clamp(edge_thickness, 0.0, 1.0) * 10.0;
    float feather = clamp(edge_feather, 0.0, 1.0) * 10.0;
    if (thickness > 0.0) {
        for (int i = -1; i <= 1; ++i) {
            for (int j = -1; j <= 1; ++j) {
                mask = min(mask, keyMask(texuv + vec2(i, j) * thickness * pixel_size));
            }
        }
    }
    if (feather > 0.0) {
        float sum = 0.0;
        for (int i = -1; i <= 1; ++i) {
            for (int j = -1; j <= 1; ++j) {
                sum += keyMask(texuv + vec2(i, j) * feather * pixel_size);
            }
        }
        mask = min(mask, sum / 9.0);
    }
    vec3 rgb = src.rgb;
    vec3 hsv = rgb2hsv(rgb);
    if (spill(rgb2hsv(chroma_color).x, hsv.x)) {
        rgb = hsv2rgb(vec3(hsv.x, 0.0, hsv.z));
    }
    out_color = vec4(rgb, src.a * mask);
}
)";

FilterProgramSet& programs() {
    static FilterProgramSet set(1);
    return set;
}

}  // namespace

CChromaKey::CChromaKey() {
    CChromaKey::reset();
}

void CChromaKey::createProgram() {
    programs().createOnce([](std::size_t) {
        // Head first for its #version line, then the HSV functions the body calls.
        const std::string fragment = std::string(kHead) + kHsvGlsl + kBody;
        return ShaderCompiler::instance().createProgram(nullptr, fragment.c_str(), "ChromaKey");
    });
}

GLuint CChromaKey::getProgram() const {
    return programs().get(0);
}

bool CChromaKey::render(CGLPainter* /*painter*/, int ctrlMask, FrameBufferObject* fbo, GLuint quadVao,
                        VideoTexture* destination, VideoTexture* source, VideoTexture* /*background*/,
                        VideoTexture* /*scratch*/, FrameNode* /*node*/, int /*canvasWidth*/,
                        int /*canvasHeight*/, int& width, int& height) {
    return renderPixelPass(ctrlMask, fbo, quadVao, destination, source, width, height, [&](GLuint program) {
        glUniform3f(glGetUniformLocation(program, "chroma_color"), static_cast<float>(red_) / 255.0f,
                    static_cast<float>(green_) / 255.0f, static_cast<float>(blue_) / 255.0f);
        // One pixel in texture coordinates, so edge offsets keep their length in pixels at
        // whatever frame size: 1 / 1920 across at a width of 1920.
        glUniform2f(glGetUniformLocation(program, "pixel_size"), 1.0f / static_cast<float>(width),
                    1.0f / static_cast<float>(height));
        // All four are set on every pass, because the program is shared by all instances and keeps
        // the uniforms of the last one.
        for (size_t kind = 0; kind < kParams.size(); ++kind) {
            glUniform1f(glGetUniformLocation(program, kParams[kind].uniform),
                        static_cast<float>(parameters_[kind]) / 100.0f);
        }
    });
}

void CChromaKey::reset() {
    for (size_t kind = 0; kind < kParams.size(); ++kind) {
        parameters_[kind] = kParams[kind].defaultValue;
    }
    resetColor();
    valid = false;
}

rapidjson::Value CChromaKey::writeJson(rapidjson::Document::AllocatorType& allocator) const {
    rapidjson::Value object = writeEnvelope(allocator);
    object.AddMember("red", red_, allocator);
    object.AddMember("green", green_, allocator);
    object.AddMember("blue", blue_, allocator);
    for (int kind = 0; kind < static_cast<int>(kParams.size()); ++kind) {
        // StringRef does not copy the key; the table's string literals outlive the document.
        object.AddMember(rapidjson::StringRef(kParams[kind].key), getParam(kind, nullptr), allocator);
    }
    return object;
}

int CChromaKey::readJson(const rapidjson::Value& value) {
    if (!value.IsObject()) {
        return -1;
    }
    using namespace property_json;
    int red = 0;
    int green = 0;
    int blue = 0;
    // Values go into locals first and are stored after the envelope is accepted, so one failed
    // read rejects the whole object and never leaves half a setting.
    std::array<int, kParams.size()> params{};
    if (!readInt(value, "red", red) || !readInt(value, "green", green) || !readInt(value, "blue", blue)) {
        return -1;
    }
    for (size_t i = 0; i < kParams.size(); ++i) {
        if (!readInt(value, kParams[i].key, params[i])) {
            return -1;
        }
    }
    if (readEnvelope(value) != 0) {
        return -1;
    }
    red_ = red;
    green_ = green;
    blue_ = blue;
    parameters_ = params;
    return 0;
}

void CChromaKey::setColor(int red, int green, int blue, bool* isDefault) {
    red_ = red;
    green_ = green;
    blue_ = blue;
    // The colour is stored without clamping; the flag tells whether it is now pure green, the
    // default.
    reportDefault(isDefault, isDefaultColor(red, green, blue));
}

void CChromaKey::getColor(int& red, int& green, int& blue, bool* isDefault) const {
    red = red_;
    green = green_;
    blue = blue_;
    reportDefault(isDefault, isDefaultColor(red, green, blue));
}

bool CChromaKey::isDefaultColor(int red, int green, int blue) {
    return red == 0 && green == 255 && blue == 0;
}

void CChromaKey::resetColor() {
    red_ = 0;
    green_ = 255;
    blue_ = 0;
}

void CChromaKey::setParam(int kind, int value, bool* isDefault) {
    // An unknown kind returns early and leaves isDefault unwritten, unlike getParam.
    if (!knownKind(kind)) {
        return;
    }
    parameters_[static_cast<size_t>(kind)] = value;
    reportDefault(isDefault, isDefaultParam(kind, value));
}

int CChromaKey::getParam(int kind, bool* isDefault) const {
    // An unknown kind reads as 0 and counts as not default, even though 0 is the default of two
    // kinds.
    const int value = knownKind(kind) ? parameters_[static_cast<size_t>(kind)] : 0;
    reportDefault(isDefault, isDefaultParam(kind, value));
    return value;
}

bool CChromaKey::isDefaultParam(int kind, int value) {
    return knownKind(kind) && kParams[kind].defaultValue == value;
}

void CChromaKey::resetParam(int kind) {
    if (knownKind(kind)) {
        parameters_[static_cast<size_t>(kind)] = kParams[kind].defaultValue;
    }
}

std::string CChromaKey::getParamUniform(int kind) {
    // An unknown kind gives an empty name.
    return knownKind(kind) ? kParams[kind].uniform : "";
}
