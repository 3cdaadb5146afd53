#include "vfilter/CSharpen.h"

#include <algorithm>

#include "gl/ShaderCompiler.h"
#include "gl/VideoTexture.h"
#include "vfilter/FilterProgramSet.h"
#include "vfilter/PropertyJson.h"

namespace {

struct ValueInfo {
    int defaultValue;
    int min;
    int max;
    const char* key;
};

constexpr ValueInfo kValues[3] = {{500, 1, 500, "amount"}, {2, 1, 10, "radius"}, {0, 0, 255, "threshold"}};

bool knownType(int type) {
    return type >= 0 && type < 3;
}

// The normalised 2D kernel exp(-(x^2 + y^2) / (2 sigma^2)) is the product of two 1D kernels, so the
// blur is a horizontal pass followed by a vertical one. The radius is bounded here as well.
const char* const kKernel = R"(#version 330
uniform sampler2D TexSrc;
uniform float radius = 2.0;
uniform vec2 iResolution;
in vec2 texuv;
out vec4 out_color;

int kernelRadius() {
    return int(clamp(floor(radius + 0.5), 1.0, 10.0));
}

float kernelSigma(int r) {
    return 0.3 * ((float(r) - 1.0) * 0.5 - 1.0) + 0.8;
}

vec3 blur1d(sampler2D tex, vec2 direction) {
    int r = kernelRadius();
    float sigma = kernelSigma(r);
    vec3 sum = vec3(0.0);
    float weights = 0.0;
    for (int i = -r; i <= r; ++i) {
        float w = exp(-float(i * i) / (2.0 * sigma * sigma));
        sum += texture(tex, texuv + direction * float(i) / iResolution).rgb * w;
        weights += w;
    }
    return sum / weights;
}
)";

const char* const kHorizontal = R"(
void main() {
    out_color = vec4(blur1d(TexSrc, vec2(1.0, 0.0)), 1.0);
}
)";

const char* const kCombine = R"(
uniform sampler2D TexBlur;
uniform float amount = 500.0;
uniform float threshold = 0.0;

void main() {
    vec4 src = texture(TexSrc, texuv);
    vec3 blur = blur1d(TexBlur, vec2(0.0, 1.0));
    vec3 mask = (src.rgb - blur) * amount / 100.0;
    float l = dot(src.rgb, vec3(0.299, 0.587, 0.114)) * src.a * 255.0;
    out_color = vec4(l > threshold ? clamp(src.rgb + mask, 0.0, 1.0) : src.rgb, src.a);
}
)";

enum Program { kCombineProgram = 0, kHorizontalProgram = 1 };

FilterProgramSet& programs() {
    static FilterProgramSet set(2);
    return set;
}

void setFloat(GLuint program, const char* name, float value) {
    const GLint location = glGetUniformLocation(program, name);
    if (location >= 0) {
        glUniform1f(location, value);
    }
}

void setResolution(GLuint program, int width, int height) {
    const GLint location = glGetUniformLocation(program, "iResolution");
    if (location >= 0) {
        glUniform2f(location, static_cast<float>(width), static_cast<float>(height));
    }
}

}  // namespace

double CSharpen::sigmaForRadius(int radius) {
    return 0.3 * ((radius - 1) * 0.5 - 1.0) + 0.8;
}

void CSharpen::createProgram() {
    programs().createOnce([](std::size_t i) {
        const std::string fragment = std::string(kKernel) + (i == kCombineProgram ? kCombine : kHorizontal);
        return ShaderCompiler::instance().createProgram(nullptr, fragment.c_str(),
                                                        i == kCombineProgram ? "Sharpen" : "SharpenBlur");
    });
}

GLuint CSharpen::getProgram() const {
    return programs().get(kCombineProgram);
}

bool CSharpen::render(CGLPainter* /*painter*/, int ctrlMask, FrameBufferObject* fbo, GLuint quadVao,
                      VideoTexture* destination, VideoTexture* source, VideoTexture* /*background*/,
                      VideoTexture* scratch, FrameNode* /*node*/, int /*canvasWidth*/, int /*canvasHeight*/,
                      int& width, int& height) {
    const GLuint combine = programs().get(kCombineProgram);
    const GLuint horizontal = programs().get(kHorizontalProgram);
    if ((ctrlMask & kCtrlMaskPixelFilters) == 0 || !valid || combine == 0 || horizontal == 0 || scratch == nullptr ||
        scratch == source || scratch == destination) {
        return false;
    }
    const auto lock = lockSharedPrograms();
    glUseProgram(horizontal);
    setResolution(horizontal, width, height);
    setFloat(horizontal, "radius", static_cast<float>(radius_));
    if (!drawQuad(fbo, quadVao, horizontal, width, height, source, scratch, true, false)) {
        return false;
    }
    glUseProgram(combine);
    setResolution(combine, width, height);
    setFloat(combine, "amount", static_cast<float>(amount_));
    setFloat(combine, "radius", static_cast<float>(radius_));
    setFloat(combine, "threshold", static_cast<float>(threshold_));
    glUniform1i(glGetUniformLocation(combine, "TexBlur"), 1);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, scratch->getTexture());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_MIRRORED_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_MIRRORED_REPEAT);
    // drawQuad (re)allocates the destination on the active unit: keep that unit 0.
    glActiveTexture(GL_TEXTURE0);
    const bool drawn = drawQuad(fbo, quadVao, combine, width, height, source, destination, true, false);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
    return drawn;
}

void CSharpen::reset() {
    amount_ = kValues[kAmount].defaultValue;
    radius_ = kValues[kRadius].defaultValue;
    threshold_ = kValues[kThreshold].defaultValue;
    valid = false;
}

rapidjson::Value CSharpen::writeJson(rapidjson::Document::AllocatorType& allocator) const {
    rapidjson::Value object = writeEnvelope(allocator);
    object.AddMember("amount", amount_, allocator);
    object.AddMember("radius", radius_, allocator);
    object.AddMember("threshold", threshold_, allocator);
    return object;
}

int CSharpen::readJson(const rapidjson::Value& value) {
    if (!value.IsObject()) {
        return -1;
    }
    using namespace property_json;
    int amount = amount_;
    int radius = radius_;
    int threshold = threshold_;
    if (!readOptionalInt(value, "amount", amount) || !readOptionalInt(value, "radius", radius) ||
        !readOptionalInt(value, "threshold", threshold) || readEnvelope(value) != 0) {
        return -1;
    }
    amount_ = amount;
    radius_ = radius;
    threshold_ = threshold;
    return 0;
}

void CSharpen::setValue(int type, int value, bool* isDefault) {
    int* fields[3] = {&amount_, &radius_, &threshold_};
    if (!knownType(type)) {
        return;
    }
    *fields[type] = value;
    reportDefault(isDefault, value == kValues[type].defaultValue);
}

int CSharpen::getValueRange(int type, bool* isDefault, int* min, int* max, int* precisionNum,
                            int* precisionDen) const {
    const int fields[3] = {amount_, radius_, threshold_};
    const ValueInfo info = knownType(type) ? kValues[type] : ValueInfo{0, 0, 0, ""};
    const int value = knownType(type) ? fields[type] : 0;
    reportDefault(isDefault, knownType(type) && value == info.defaultValue);
    if (min != nullptr) {
        *min = info.min;
    }
    if (max != nullptr) {
        *max = info.max;
    }
    if (precisionNum != nullptr) {
        *precisionNum = 1;
    }
    if (precisionDen != nullptr) {
        *precisionDen = 1;
    }
    return value;
}

void CSharpen::resetValue(int type) {
    if (knownType(type)) {
        setValue(type, kValues[type].defaultValue, nullptr);
    }
}
