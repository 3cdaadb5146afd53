/*
 * Sharpens a picture in two draws: a horizontal Gaussian blur into the scratch texture, then a
 * draw that blurs that texture vertically and adds the scaled difference back to the source. The
 * programs sit in one set shared by all instances, a pair for each radius, and createProgram fills
 * it before render can pick a pair through programIndex. Settings are stored as given, and the
 * radius is bounded only where programs and weights are chosen. The settings are also addressed by
 * a number, so the value table and the field arrays in setValue and getValueRange must keep the
 * same order.
 */
#include "vfilter/CSharpen.h"

#include <algorithm>
#include <cmath>
#include <string>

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

// The row number is the ValueType: amount, radius, threshold. The limits are only reported by
// getValueRange; setValue does not clamp to them.
constexpr ValueInfo kValues[3] = {{500, 1, 500, "amount"}, {2, 1, 10, "radius"}, {0, 0, 255, "threshold"}};

// Guards every lookup in kValues and in the field arrays, which have exactly three entries: 2
// passes, -1 and 3 do not.
bool sharpenKnownType(int type) {
    return type >= 0 && type < 3;
}

// The normalised 2D kernel exp(-(x^2 + y^2) / (2 sigma^2)) is the product of two 1D kernels, so the
// blur is a horizontal pass followed by a vertical one. The 1D weights are computed once per draw on
// the processor (kernelWeights): "weights[i]" is the normalised weight of the taps i texels either
// side (weights[0] the centre's). The symmetric taps share their weight. Each radius has its own pair
// of programs, "taps" being a constant there: a software rasteriser runs the unrolled taps at about
// half the cost of a loop over a uniform count.
const char* const kKernel = R"(
uniform sampler2D TexSrc;
uniform float weights[11];
uniform vec2 iResolution;
in vec2 texuv;
out vec4 out_color;

vec3 blur1d(sampler2D tex, vec2 direction) {
    vec2 step = direction / iResolution;
    vec3 sum = texture(tex, texuv).rgb * weights[0];
    for (int i = 1; i <= taps; ++i) {
        vec2 offset = step * float(i);
        sum += (texture(tex, texuv - offset).rgb + texture(tex, texuv + offset).rgb) * weights[i];
    }
    return sum;
}
)";

// Alpha is written as 1.0 because the combining draw takes its alpha from the source and reads
// only rgb from the blur.
const char* const kHorizontal = R"(
void main() {
    out_color = vec4(blur1d(TexSrc, vec2(1.0, 0.0)), 1.0);
}
)";

// An amount of 100 adds the difference once, 500 five times: source 0.6 over blur 0.5 gives a mask
// of 0.5, and the sum 1.1 is clamped to 1.0. Brightness is scaled to 0..255 and by alpha before
// the strict comparison, so at threshold 0 a black or fully transparent pixel keeps its source
// colour.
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

// Program 2 * (radius - 1) combines, 2 * (radius - 1) + 1 blurs horizontally.
enum Program { kCombineProgram = 0, kHorizontalProgram = 1 };

// Built on first use and shared by every instance; twenty slots hold two programs for each radius
// from 1 to 10.
FilterProgramSet& sharpenPrograms() {
    static FilterProgramSet set(2 * CSharpen::kMaxRadius);
    return set;
}

// Radius 2 gives 2 for combining and 3 for the blur; a stored radius of 99 is bounded to 10 and
// gives 18 and 19, so the index stays inside the set.
long long programIndex(int radius, Program program) {
    return 2LL * (CSharpen::boundedRadius(radius) - 1) + program;
}

// Writes to the program in use, so glUseProgram must come first. A uniform that the linker dropped
// has location -1 and is skipped.
void setFloat(GLuint program, const char* name, float value) {
    const GLint location = glGetUniformLocation(program, name);
    if (location >= 0) {
        glUniform1f(location, value);
    }
}

// blur1d divides its direction by this size to step exactly one texel, so it must be the size of
// the pass.
void setResolution(GLuint program, int width, int height) {
    const GLint location = glGetUniformLocation(program, "iResolution");
    if (location >= 0) {
        glUniform2f(location, static_cast<float>(width), static_cast<float>(height));
    }
}

}  // namespace

// Gives 0.5 for radius 1, 0.65 for radius 2 and 1.85 for radius 10: positive for every bounded
// radius, so kernelWeights can divide by it.
double CSharpen::sigmaForRadius(int radius) {
    return 0.3 * ((radius - 1) * 0.5 - 1.0) + 0.8;
}

int CSharpen::boundedRadius(int radius) {
    return std::clamp(radius, 1, kMaxRadius);
}

// For radius 1, sigma is 0.5 and the raw weights are 1 and exp(-2) = 0.135; their sum 1 + 2 *
// 0.135 = 1.271 scales them to 0.787 and 0.106.
std::array<double, CSharpen::kMaxRadius + 1> CSharpen::kernelWeights(int radius) {
    const int r = boundedRadius(radius);
    const double sigma = sigmaForRadius(r);
    std::array<double, kMaxRadius + 1> weights{};
    double sum = 0.0;
    for (int i = 0; i <= r; ++i) {
        weights[static_cast<std::size_t>(i)] = std::exp(-static_cast<double>(i * i) / (2.0 * sigma * sigma));
        // A side weight counts twice because the shader applies it to the tap on either side;
        // otherwise flat areas would change brightness.
        sum += i == 0 ? weights[0] : 2.0 * weights[static_cast<std::size_t>(i)];
    }
    for (double& w : weights) {
        w /= sum;
    }
    return weights;
}

void CSharpen::createProgram() {
    sharpenPrograms().createOnce([](std::size_t i) {
        // Inverse of programIndex: slot 3 is odd, so it blurs horizontally, and 3 / 2 + 1 gives 2
        // taps.
        const bool combining = i % 2 == kCombineProgram;
        // The version directive has to open the source, and "taps" must be declared ahead of the
        // kernel code that loops up to it.
        const std::string fragment = "#version 330\nconst int taps = " + std::to_string(i / 2 + 1) + ";\n" +
                                     kKernel + (combining ? kCombine : kHorizontal);
        return ShaderCompiler::instance().createProgram(nullptr, fragment.c_str(),
                                                        combining ? "Sharpen" : "SharpenBlur");
    });
}

GLuint CSharpen::getProgram() const {
    return sharpenPrograms().get(programIndex(radius_, kCombineProgram));
}

bool CSharpen::render(CGLPainter* /*painter*/, int ctrlMask, FrameBufferObject* fbo, GLuint quadVao,
                      VideoTexture* destination, VideoTexture* source, VideoTexture* /*background*/,
                      VideoTexture* scratch, FrameNode* /*node*/, int /*canvasWidth*/, int /*canvasHeight*/,
                      int& width, int& height) {
    const GLuint combine = sharpenPrograms().get(programIndex(radius_, kCombineProgram));
    const GLuint horizontal = sharpenPrograms().get(programIndex(radius_, kHorizontalProgram));
    // The scratch texture is written while the source is read, then read while the destination is
    // written, so it may be neither of them. A program index of 0 means that there is nothing to
    // draw with.
    if ((ctrlMask & kCtrlMaskPixelFilters) == 0 || !valid || combine == 0 || horizontal == 0 || scratch == nullptr ||
        scratch == source || scratch == destination) {
        return false;
    }
    const int taps = boundedRadius(radius_);
    const auto kernel = kernelWeights(taps);
    GLfloat weights[kMaxRadius + 1] = {};
    for (int i = 0; i <= kMaxRadius; ++i) {
        weights[i] = static_cast<GLfloat>(kernel[static_cast<std::size_t>(i)]);
    }
    const auto setKernel = [&](GLuint program) {
        setResolution(program, width, height);
        // The whole array is uploaded for each radius: OpenGL ignores elements past those the
        // program uses.
        glUniform1fv(glGetUniformLocation(program, "weights"), kMaxRadius + 1, weights);
    };
    // Uniform values belong to the shared program objects, so the lock spans both draws and keeps
    // another thread from replacing them between upload and draw.
    const auto lock = lockSharedPrograms();
    glUseProgram(horizontal);
    setKernel(horizontal);
    // Every tap of a source of the pass's own size lies on a texel centre, where nearest sampling reads
    // what linear filtering reads at a fraction of the cost; the scratch texture always has that size.
    if (!drawQuad(fbo, quadVao, horizontal, width, height, source, scratch,
                  !samplesTexelForPixel(source, width, height), false)) {
        return false;
    }
    glUseProgram(combine);
    setKernel(combine);
    setFloat(combine, "amount", static_cast<float>(amount_));
    setFloat(combine, "threshold", static_cast<float>(threshold_));
    glUniform1i(glGetUniformLocation(combine, "TexBlur"), 1);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, scratch->getTexture());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    // Vertical taps beyond the top or bottom edge fold back into the picture.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_MIRRORED_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_MIRRORED_REPEAT);
    // drawQuad (re)allocates the destination on the active unit: keep that unit 0.
    glActiveTexture(GL_TEXTURE0);
    // The result is kept, not returned at once, so that the texture state below is restored after
    // a failed draw too.
    const bool drawn = drawQuad(fbo, quadVao, combine, width, height, source, destination,
                                !samplesTexelForPixel(source, width, height), false);
    glActiveTexture(GL_TEXTURE1);
    // The scratch texture's filtering is its own state: leave it linear, as every other pass does.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
    return drawn;
}

void CSharpen::reset() {
    amount_ = kValues[kAmount].defaultValue;
    radius_ = kValues[kRadius].defaultValue;
    threshold_ = kValues[kThreshold].defaultValue;
    // A reset also switches the filter off, unlike resetValue, which touches one setting.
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
    // Members are read into copies that start from the current settings: an absent one keeps its
    // value, and a mistyped one leaves all three unchanged. The envelope is read last, only once
    // the three have passed.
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
    // For an unknown type isDefault is left unwritten, whereas getValueRange reports such a type
    // as not default.
    if (!sharpenKnownType(type)) {
        return;
    }
    *fields[type] = value;
    reportDefault(isDefault, value == kValues[type].defaultValue);
}

int CSharpen::getValueRange(int type, bool* isDefault, int* min, int* max, int* precisionNum,
                            int* precisionDen) const {
    const int fields[3] = {amount_, radius_, threshold_};
    // An unknown type yields value 0 and the range 0..0 instead of an error.
    const ValueInfo info = sharpenKnownType(type) ? kValues[type] : ValueInfo{0, 0, 0, ""};
    const int value = sharpenKnownType(type) ? fields[type] : 0;
    reportDefault(isDefault, sharpenKnownType(type) && value == info.defaultValue);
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
    if (sharpenKnownType(type)) {
        setValue(type, kValues[type].defaultValue, nullptr);
    }
}
