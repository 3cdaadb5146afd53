/*
 * Blends the picture towards black or white by distance from its centre in one fragment shader
 * pass driven by five integer parameters. One table gives each parameter its default, range, JSON
 * key and uniform name, and the render, reset and JSON loops all walk it. Parameters are kept as
 * given and bounded only when a pass uploads them. Setters and resets also keep the valid flag in
 * step with the defaults, while the program is shared by all instances and has to be created
 * before a pass can draw with it.
 */
#include "vfilter/CVignetteEditor.h"

#include <algorithm>
#include <array>

#include "gl/ShaderCompiler.h"
#include "vfilter/FilterProgramSet.h"
#include "vfilter/PropertyJson.h"

namespace {

struct KindInfo {
    int defaultValue;
    int min;
    int max;
    const char* key;
    const char* uniform;
};

// Indexed by Kind, so the rows must stay in the enum's order; the last column must match the
// shader's uniform names, since GL silently ignores a value sent to an unknown name.
constexpr std::array<KindInfo, CVignetteEditor::kKindCount> kKinds{{
    {0, -100, 100, "VIGNETTE_AMOUNT", "amount"},
    {100, 0, 100, "VIGNETTE_SIZE", "size"},
    {0, 0, 100, "VIGNETTE_ROUNDNESS", "roundness"},
    {50, 0, 100, "VIGNETTE_FEATHER", "feather"},
    {0, 0, 100, "VIGNETTE_INNER_LIGHT", "innerlight"},
}};

bool vignetteEditorKnownKind(int kind) {
    return kind >= 0 && kind < CVignetteEditor::kKindCount;
}

// Size moves the inner radius from 0.1 to 0.5, and feather widens the transition beyond it. On a
// 16:9 picture ratio is 1 at roundness 0, giving an ellipse in the frame's proportions, and 16/9
// at roundness 100, giving a circle. Amount eases in through smoothstep: 25 gives about 0.16 of
// full strength, 0 gives none, and the 0.93 factor keeps the border from being fully covered.
// Wholly transparent pixels skip the blend, which would otherwise give them alpha.
const char* const kVignetteEditorFragment = R"(#version 330
uniform sampler2D TexSrc;
uniform int amount = -100;
uniform int size = 100;
uniform int roundness = 0;
uniform int feather = 0;
uniform int innerlight = 0;
uniform float screenWhRatio = 1.0;
uniform int screenHeight = 1080;
in vec2 texuv;
out vec4 out_color;

void main() {
    vec4 src = texture(TexSrc, texuv);
    vec4 color = vec4(src.rgb * pow(2.0, float(innerlight) * 0.005), src.a);
    float q = screenWhRatio * 1080.0 / 1920.0;
    float ratio = screenWhRatio * (1.0 - 1080.0 / 1920.0) * float(roundness) / 100.0 + q;
    float len = distance(vec2(texuv.x * ratio, texuv.y), vec2(0.5 * ratio, 0.5));
    float radius = 0.1 + 0.4 * float(size) / 100.0;
    float border = 10.0 / float(screenHeight);
    float f = smoothstep(radius, radius + border + (0.3 - border) * float(feather) / 100.0, len) * 0.93;
    vec4 vignette = amount >= 0 ? vec4(1.0) : vec4(0.0, 0.0, 0.0, 1.0);
    f = smoothstep(0.0, 100.0, abs(float(amount))) * f;
    if (src.a == 0.0) {
        f = 0.0;
    }
    out_color = mix(color, vignette, f);
}
)";

FilterProgramSet& vignetteEditorPrograms() {
    static FilterProgramSet set(1);
    return set;
}

}  // namespace

CVignetteEditor::CVignetteEditor() {
    // Needed because the zero-initialised array is not the default state: size starts at 100 and
    // feather at 50.
    CVignetteEditor::reset();
}

void CVignetteEditor::createProgram() {
    vignetteEditorPrograms().createOnce(
        [](std::size_t) { return ShaderCompiler::instance().createProgram(nullptr, kVignetteEditorFragment, "Vignette"); });
}

GLuint CVignetteEditor::getProgram() const {
    return vignetteEditorPrograms().get(0);
}

bool CVignetteEditor::render(CGLPainter* /*painter*/, int ctrlMask, FrameBufferObject* fbo, GLuint quadVao,
                             VideoTexture* destination, VideoTexture* source, VideoTexture* /*background*/,
                             VideoTexture* /*scratch*/, FrameNode* /*node*/, int /*canvasWidth*/,
                             int /*canvasHeight*/, int& width, int& height) {
    return renderPixelPass(ctrlMask, fbo, quadVao, destination, source, width, height, [&](GLuint program) {
        for (int kind = 0; kind < kKindCount; ++kind) {
            const KindInfo& info = kKinds[kind];
            // A stored size of 150 is drawn as 100, yet getParam and the JSON still give 150.
            glUniform1i(glGetUniformLocation(program, info.uniform),
                        std::clamp(getParam(kind, nullptr, nullptr, nullptr), info.min, info.max));
        }
        glUniform1f(glGetUniformLocation(program, "screenWhRatio"),
                    static_cast<float>(width) / static_cast<float>(std::max(height, 1)));
        glUniform1i(glGetUniformLocation(program, "screenHeight"), std::max(height, 1));
    });
}

void CVignetteEditor::reset() {
    for (int kind = 0; kind < kKindCount; ++kind) {
        parameters_[kind] = kKinds[kind].defaultValue;
    }
    valid = false;
}

rapidjson::Value CVignetteEditor::writeJson(rapidjson::Document::AllocatorType& allocator) const {
    rapidjson::Value object = writeEnvelope(allocator);
    for (int kind = 0; kind < kKindCount; ++kind) {
        // StringRef does not copy the key, which is fine for the table's string literals as they
        // outlive any document.
        object.AddMember(rapidjson::StringRef(kKinds[kind].key), getParam(kind, nullptr, nullptr, nullptr),
                         allocator);
    }
    return object;
}

int CVignetteEditor::readJson(const rapidjson::Value& value) {
    if (!value.IsObject()) {
        return -1;
    }
    // Values are collected here first, so a missing key cannot leave the parameters half replaced.
    std::array<int, kKindCount> read{};
    for (int kind = 0; kind < kKindCount; ++kind) {
        if (!property_json::readInt(value, kKinds[kind].key, read[kind])) {
            return -1;
        }
    }
    if (readEnvelope(value) != 0) {
        return -1;
    }
    parameters_ = read;
    return 0;
}

bool CVignetteEditor::setParam(int kind, int value, bool* isDefault) {
    // An unknown kind returns before isDefault is written.
    if (!vignetteEditorKnownKind(kind)) {
        return false;
    }
    parameters_[kind] = value;
    const bool nonDefault = isNonDefault(kind, value);
    reportDefault(isDefault, !nonDefault);
    if (nonDefault) {
        valid = true;
    } else {
        // Back at its default, this parameter no longer decides validity, so the others have to be
        // checked.
        updateValid();
    }
    return nonDefault;
}

int CVignetteEditor::getParam(int kind, bool* isDefault, int* min, int* max) const {
    // An unknown kind reads as 0 and is reported as default.
    const int value = vignetteEditorKnownKind(kind) ? parameters_[static_cast<size_t>(kind)] : 0;
    reportDefault(isDefault, !isNonDefault(kind, value));
    if (min != nullptr) {
        *min = kind == kAmount ? -100 : 0;
    }
    if (max != nullptr) {
        *max = 100;
    }
    return value;
}

bool CVignetteEditor::isNonDefault(int kind, int value) {
    return vignetteEditorKnownKind(kind) && kKinds[kind].defaultValue != value;
}

void CVignetteEditor::resetParam(int kind) {
    if (vignetteEditorKnownKind(kind)) {
        parameters_[kind] = kKinds[kind].defaultValue;
    }
    updateValid();
}

void CVignetteEditor::updateValid() {
    valid = false;
    for (int kind = 0; kind < kKindCount; ++kind) {
        valid = valid || isNonDefault(kind, parameters_[kind]);
    }
}

std::string CVignetteEditor::getParamUniform(int kind) {
    return vignetteEditorKnownKind(kind) ? kKinds[kind].uniform : "";
}
