/*
 * Grades a clip's colours, either with a fragment shader or with the same steps run on the
 * processor. The state is a table of eleven values and a table of seven HSL ranges by three
 * components. Setters store what they are given, and bounding happens later, when the settings are
 * handed to a program or to the processor steps. Setters and resets also keep the valid flag in
 * line with the two tables. isPlain() decides from the bounded settings whether the short program
 * is enough, and both getProgram() and processorChange() follow its answer. A change to a stage
 * therefore has to be made in render(), in the settings builders and in isPlain() together.
 */
#include "vfilter/CColorEditor.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <type_traits>

#include "base/JsonMember.h"
#include "gl/ShaderCompiler.h"
#include "vfilter/ColourEditorPixels.h"
#include "vfilter/FilterProgramSet.h"
#include "vfilter/HsvGlsl.h"
#include "vfilter/PropertyJson.h"

namespace {

// A value closer to zero than this counts as unset, so a rounding remnant such as 1e-9 does not
// keep the filter valid.
constexpr double kDefaultEpsilon = 1e-6;
constexpr double kPi = 3.14159265358979323846;

// The key tables of the values (by type) and the HSL ranges (by index); constant for the process.
constexpr std::array<const char*, CColorEditor::kValueCount> kValueKeys{
    "COLOR_TEMPERATURE", "COLOR_TINT",     "COLOR_EXPOSURE", "COLOR_BRIGHTNESS", "COLOR_CONTRAST", "COLOR_SATURATION",
    "COLOR_VIBRANCE",    "COLOR_HIGHLIGHTS", "COLOR_SHADOWS", "COLOR_WHITES",   "COLOR_BLACKS"};
// Indexed by type, in the order of ValueType. Each name must match a uniform declared in the
// shader head: OpenGL reports an unknown name as location -1 and ignores writes to it, so a
// misspelling would silently disable the setting.
constexpr std::array<const char*, CColorEditor::kValueCount> kUniforms{
    "temperature", "tint", "exposure", "brightness", "contrast", "saturation",
    "vibrance",    "highlights", "shadows", "whites", "blacks"};
// The order is that of HslRange, of the rows of hsl_ and of the H_MIN and H_MAX windows in the
// shader. Moving an entry here alone would attach saved shifts to another range.
constexpr std::array<const char*, CColorEditor::kRangeCount> kRangeKeys{
    "HSL_RED", "HSL_ORANGE", "HSL_YELLOW", "HSL_GREEN", "HSL_CYAN", "HSL_BLUE", "HSL_PURPLE"};
// Ordered as HslComponent, because the JSON code uses the component number as the index.
constexpr std::array<const char*, 3> kComponentKeys{"HSL_HUE", "HSL_SAT", "HSL_LUM"};

// Guards the array accesses: type comes from callers as a plain int and is used as an index right
// after this test.
bool knownType(int type) {
    return type >= 0 && type < CColorEditor::kValueCount;
}

bool knownHsl(int range, int component) {
    return range >= 0 && range < CColorEditor::kRangeCount && component >= 0 && component < 3;
}

bool isDefaultValue(double value) {
    return std::abs(value) < kDefaultEpsilon;
}

// The precision also selects the kind of uniform. The numerator stays 1, so a denominator of 1
// makes both equal and marks an int uniform, while 100 marks a float one. Minimum and maximum keep
// the struct's -100 and 100.
ColorValue makeRecord(int type) {
    ColorValue record;
    record.type = type;
    record.uniform = kUniforms[static_cast<size_t>(type)];
    // Temperature and tint show hundredths; the others whole numbers.
    record.precision_den = type <= CColorEditor::kTint ? 100 : 1;
    return record;
}

// Values reach the shader bounded by their offered range, so that a hostile project cannot drive
// the white balance into a logarithm of a negative number.
const char* const kColorEditorHead = R"(#version 330
uniform sampler2D TexSrc;
uniform float temperature = 0.0;
uniform float tint = 0.0;
uniform int exposure = 0;
uniform int brightness = 0;
uniform int contrast = 0;
// tan((45 + 44 c) degrees) for c = contrast / 200, worked out once per pass on the processor.
uniform float contrastSlope = 1.0;
uniform int saturation = 0;
uniform int vibrance = 0;
uniform int highlights = 0;
uniform int shadows = 0;
uniform int whites = 0;
uniform int blacks = 0;
uniform int hsl_hue[7];
uniform int hsl_sat[7];
uniform int hsl_lum[7];
in vec2 texuv;
out vec4 out_color;
const float PI = 3.1415926;
)";

// The stages run in a fixed order: white balance, tint, tone controls, contrast with exposure,
// brightness, saturation, vibrance, HSL shift. At temperature 0, K is 66, so red and blue are 1
// and green comes to about 1.002, clamped to 1. At -100, K is 16 and the blue logarithm takes 6;
// it would reach zero at -112, which is why the bound matters. Hues below 0.06 are raised by 1 so
// that the red window, 0.77 to 1.16, is one unbroken interval across the wrap.
const char* const kColorEditorBody = R"(
vec3 whiteBalance(float t) {
    float K = (t * 100.0 * 0.5 + 6600.0) * 0.01;
    vec3 f;
    if (K <= 66.0) {
        f.r = 1.0;
        f.g = clamp(0.3900815788 * log(K) - 0.6318414438, 0.0, 1.0);
    } else {
        f.r = clamp(1.2929361861 * pow(K - 60.0, -0.1332047592), 0.0, 1.0);
        f.g = clamp(1.1298908609 * pow(K - 60.0, -0.0755148492), 0.0, 1.0);
    }
    f.b = K >= 66.0 ? 1.0 : clamp(0.5432067891 * log(K - 10.0) - 1.1962540891, 0.0, 1.0);
    return f;
}

float highlightTarget(float l, float c) {
    if (c >= 0.0) {
        float x = max(l, 0.525);
        float t = 0.5 + 0.5 * sin(pow((x - 0.5) / 0.5, 0.9) * PI / 2.0);
        return l < 0.525 ? t / 0.525 * l : t;
    }
    float x = max(l, 0.55);
    float t = pow(x - 0.05, pow(5.0, pow(x - 0.05, 2.5))) + 0.11;
    return l < 0.55 ? t / 0.55 * l : t;
}

float shadowTarget(float l, float c) {
    if (c >= 0.0) {
        float x = min(0.55, l);
        float t = pow(x / 0.55, 1.0 / 7.0) - 0.4;
        return l > 0.55 ? 1.0 - (1.0 - t) / 0.45 * (1.0 - l) : t;
    }
    float m = 1.0 - l;
    float x = max(0.45, m);
    float u = 0.43 + 0.57 * sin(pow((x - 0.43) / 0.57, 0.8) * PI / 2.0);
    return m < 0.45 ? 1.0 - u / 0.45 * m : 1.0 - u;
}

float whiteTarget(float l, float c) {
    if (c > 0.0) {
        return pow(l, 1.0 - sin(pow(l + 0.05, 2.0) * PI / 2.0));
    }
    return pow(l, pow(3.0, l * l * l));
}

float blackTarget(float l, float c) {
    float m = 1.0 - l;
    if (c > 0.0) {
        return 1.0 - pow(m, pow(3.0, m * m * m));
    }
    return 1.0 - pow(m, 1.0 - sin(pow(m + 0.05, 2.0) * PI / 2.0));
}

const float H_MIN[7] = float[7](0.77, -0.04, -0.04, 0.09, 0.33, 0.46, 0.57);
const float H_MAX[7] = float[7](1.16, 0.29, 0.29, 0.53, 0.66, 0.77, 0.97);

bool inWindow(int i, float h) {
    if (i == 0) {
        return h >= 0.77 && h < 1.16;
    }
    if (i == 1) {
        return h > -0.04 && h <= 0.24;
    }
    return h > H_MIN[i] && h <= H_MAX[i];
}

void main() {
    vec4 src = texture(TexSrc, texuv);
#ifdef COLOR_PLAIN
    vec3 rgb = src.rgb;
#else
    vec3 rgb = src.rgb * whiteBalance(temperature);
#endif
    rgb.g = clamp(rgb.g * (tint * 0.01 + 1.0), 0.0, 1.0);

#ifndef COLOR_PLAIN
    float l = dot(rgb, vec3(0.299, 0.587, 0.114));
    float hi = float(highlights);
    float sh = float(shadows);
    float wh = float(whites);
    float bl = float(blacks);
    float delta = (highlightTarget(l, hi) - l) * abs(hi * 0.01) + (shadowTarget(l, sh) - l) * abs(sh * 0.01) +
                  (whiteTarget(l, wh) - l) * abs(wh * 0.01) + (blackTarget(l, bl) - l) * abs(bl * 0.01);
    rgb = clamp(rgb + delta, 0.0, 1.0);
#endif

    float E = float(exposure) * 0.01 * 0.3;
    rgb = (rgb - 0.5 * (1.0 - E)) * contrastSlope + 0.5 * (1.0 + E);
    // Brightness lifts all channels by up to a quarter.
    rgb += float(brightness) * 0.01 * 0.25;

    float y = dot(rgb, vec3(0.2125, 0.7154, 0.0721));
    rgb = y + (rgb - y) * float(saturation + 100) * 0.01;
    // Vibrance saturates the dull colours more than the vivid ones.
    float chromaSpan = max(rgb.r, max(rgb.g, rgb.b)) - min(rgb.r, min(rgb.g, rgb.b));
    rgb = y + (rgb - y) * (1.0 + float(vibrance) * 0.01 * (1.0 - clamp(chromaSpan, 0.0, 1.0)));

#ifdef COLOR_PLAIN
    // Without a hue range to shift, the way through HSV and back (saturation and value clamped into
    // [0, 1]) keeps the hue and scales each component's distance below the largest: the same levels
    // worked out directly.
    float top = max(rgb.r, max(rgb.g, rgb.b));
    float span = top - min(rgb.r, min(rgb.g, rgb.b));
    float s = clamp(span / (top + 1.0e-10), 0.0, 1.0);
    out_color = vec4(clamp(top, 0.0, 1.0) * (1.0 - (top - rgb) * (s / (span + 1.0e-10))), src.a);
#else
    vec3 hsv = rgb2hsv(rgb);
    float h = hsv.x < 0.06 ? hsv.x + 1.0 : hsv.x;
    float ws = hsv.y > 0.17 ? 1.0 : sin(hsv.y / 0.34 * PI);
    vec3 shift = vec3(0.0);
    for (int i = 0; i < 7; ++i) {
        if (inWindow(i, h)) {
            float weight = sin((h - H_MIN[i]) / (H_MAX[i] - H_MIN[i]) * PI) * ws;
            shift += vec3(float(hsl_hue[i]), float(hsl_sat[i]), float(hsl_lum[i])) * 0.01 * weight;
        }
    }
    hsv += shift;
    hsv.yz = clamp(hsv.yz, 0.0, 1.0);
    out_color = vec4(hsv2rgb(hsv), src.a);
#endif
}
)";

// Program 0 reads every setting; program 1 (COLOR_PLAIN) leaves out the stages whose settings are all
// at zero, where they change nothing: the white balance at temperature 0 (each factor is 1), the
// highlights, shadows, whites and blacks (their sum adds 0 to pixels already within range) and the HSL
// ranges (no shift). A software rasteriser otherwise runs all of them, every branch, for each pixel.
constexpr std::size_t kGeneral = 0;
// Both indices must stay below the slot count given to the set in colorEditorPrograms().
constexpr std::size_t kPlain = 1;

// A function-local static, built on first use and shared by every instance: the programs depend on
// no setting, since settings arrive as uniforms.
FilterProgramSet& colorEditorPrograms() {
    static FilterProgramSet set(2);
    return set;
}

int boundedInt(double value, int lo, int hi) {
    return static_cast<int>(std::lround(std::clamp(value, static_cast<double>(lo), static_cast<double>(hi))));
}

// A setting as the program receives it: an int uniform, or a float one.
int boundedSetting(const ColorValue& record) {
    return boundedInt(record.value, record.min, record.max);
}

// Bounds without rounding, so that the hundredths of temperature and tint survive.
float boundedFloat(const ColorValue& record) {
    return static_cast<float>(std::clamp(record.value, static_cast<double>(record.min), static_cast<double>(record.max)));
}

}  // namespace

// Sets up the invariant that values_[i].type equals i. The JSON loops use record.type to index the
// key table, while other methods index values_ directly by ValueType, and both must reach the same
// setting.
CColorEditor::CColorEditor() {
    for (int type = 0; type < kValueCount; ++type) {
        values_[static_cast<size_t>(type)] = makeRecord(type);
    }
}

CColorEditor& CColorEditor::operator=(const CColorEditor& other) {
    if (this != &other) {
        values_ = other.values_;
        hsl_ = other.hsl_;
    }
    // Recomputed from the tables instead of copied from other, and also run on self-assignment.
    updateValid();
    return *this;
}

// Both programs come from one source text; only the COLOR_PLAIN define tells them apart, so an
// edit to a common stage reaches both.
void CColorEditor::createProgram() {
    colorEditorPrograms().createOnce([](std::size_t index) {
        std::string head = kColorEditorHead;
        if (index == kPlain) {
            // GLSL requires #version to come before everything but comments and white space, so
            // the define goes in at the start of the second line, just after the first line break.
            head.insert(head.find('\n') + 1, "#define COLOR_PLAIN 1\n");
        }
        // The HSV helpers sit between head and body because the body calls rgb2hsv and hsv2rgb,
        // and GLSL needs a function declared before its use.
        const std::string fragment = head + kHsvGlsl + kColorEditorBody;
        return ShaderCompiler::instance().createProgram(nullptr, fragment.c_str(),
                                                        index == kPlain ? "ColorEditorPlain" : "ColorEditor");
    });
}

// Bounding first makes the answer match what would be drawn: highlights at 0.4 round to 0 and
// still allow the plain program, while temperature at 0.4 is sent as a float and does not.
bool CColorEditor::isPlain() const {
    // Judged on the values as the program receives them (bounded, whole numbers where it reads ints).
    for (const ColorValue& record : values_) {
        // Tint, exposure, brightness, contrast, saturation and vibrance are not tested, since the
        // plain program still carries out those stages.
        const bool plainStage = record.type == kTemperature || record.type == kHighlights ||
                                record.type == kShadows || record.type == kWhites || record.type == kBlacks;
        if (!plainStage) {
            continue;
        }
        // The same test on the precision as in render() picks the rounded or the float form. If
        // the two differed, a setting could be judged zero here and yet be sent as something else.
        const bool zero = record.precision_num == record.precision_den
                              ? boundedInt(record.value, record.min, record.max) == 0
                              : static_cast<float>(std::clamp(record.value, static_cast<double>(record.min),
                                                              static_cast<double>(record.max))) == 0.0f;
        if (!zero) {
            return false;
        }
    }
    for (int range = 0; range < kRangeCount; ++range) {
        for (int component = 0; component < 3; ++component) {
            // One component that is not zero after bounding is enough to need the general program,
            // even if its range holds no pixel of the picture.
            if (boundedInt(hsl_[range][component], -100, 100) != 0) {
                return false;
            }
        }
    }
    return true;
}

// Falls back to the general program when the plain one has no handle. That program draws the same
// picture at these settings and only does more work.
GLuint CColorEditor::getProgram() const {
    const GLuint plain = isPlain() ? colorEditorPrograms().get(kPlain) : 0;
    return plain != 0 ? plain : colorEditorPrograms().get(kGeneral);
}

// The callback fills in the uniforms for whichever program it is handed. It sets all of them
// without asking which one it is.
bool CColorEditor::render(CGLPainter* /*painter*/, int ctrlMask, FrameBufferObject* fbo, GLuint quadVao,
                          VideoTexture* destination, VideoTexture* source, VideoTexture* /*background*/,
                          VideoTexture* /*scratch*/, FrameNode* /*node*/, int /*canvasWidth*/,
                          int /*canvasHeight*/, int& width, int& height) {
    return renderPixelPass(ctrlMask, fbo, quadVao, destination, source, width, height, [&](GLuint program) {
        for (const ColorValue& record : values_) {
            // The location may be -1 in the plain program, where stages such as the highlights are
            // compiled out. OpenGL ignores a write to location -1, so no separate case is needed.
            const GLint location = glGetUniformLocation(program, record.uniform.c_str());
            // The call has to match the declared type: glUniform1i on a float uniform raises an
            // error and leaves the old value in place.
            if (record.precision_num == record.precision_den) {
                glUniform1i(location, boundedInt(record.value, record.min, record.max));
            } else {
                glUniform1f(location, static_cast<float>(std::clamp(record.value, static_cast<double>(record.min),
                                                                    static_cast<double>(record.max))));
            }
        }
        // Turns the table around: hsl_ is stored by range and then component, but the shader has
        // one array per component, indexed by range. The green saturation in hsl_[3][1] goes to
        // arrays[1][3], which is hsl_sat[3].
        std::array<std::array<GLint, kRangeCount>, 3> arrays{};
        for (int range = 0; range < kRangeCount; ++range) {
            for (int component = 0; component < 3; ++component) {
                arrays[component][range] = boundedInt(hsl_[range][component], -100, 100);
            }
        }
        glUniform1iv(glGetUniformLocation(program, "hsl_hue"), kRangeCount, arrays[kHue].data());
        glUniform1iv(glGetUniformLocation(program, "hsl_sat"), kRangeCount, arrays[kSat].data());
        glUniform1iv(glGetUniformLocation(program, "hsl_lum"), kRangeCount, arrays[kLum].data());
        // Rounded exactly like the contrast uniform, so the slope belongs to the whole number that
        // was sent.
        const double contrast = boundedInt(values_[kContrast].value, values_[kContrast].min, values_[kContrast].max);
        // Contrast 0 gives tan(45 degrees) = 1, which changes nothing. Contrast 100 gives tan(67
        // degrees), about 2.36, and -100 gives tan(23 degrees), about 0.42. Over the bounded range
        // the angle stays far from 90 degrees, where the tangent has its pole.
        glUniform1f(glGetUniformLocation(program, "contrastSlope"),
                    static_cast<float>(std::tan((45.0 + 44.0 * contrast * 0.005) / 180.0 * kPi)));
    });
}

// Holds only the stages both programs share, so generalSettings() starts from it as well. Contrast
// is passed on as its slope alone.
PlainColourSettings CColorEditor::plainSettings() const {
    // The uniforms as render() hands them to the program.
    PlainColourSettings settings;
    settings.tint = boundedFloat(values_[kTint]);
    settings.exposure = boundedSetting(values_[kExposure]);
    settings.brightness = boundedSetting(values_[kBrightness]);
    settings.saturation = boundedSetting(values_[kSaturation]);
    settings.vibrance = boundedSetting(values_[kVibrance]);
    // The same formula as in render(). The two must change together, or the processor and the
    // graphics card would draw different contrast.
    settings.contrastSlope = static_cast<float>(
        std::tan((45.0 + 44.0 * static_cast<double>(boundedSetting(values_[kContrast])) * 0.005) / 180.0 * kPi));
    return settings;
}

// Adds the stages the plain program leaves out. The temperature is turned into balance factors
// once here, so it need not be worked out again for each pixel.
GeneralColourSettings CColorEditor::generalSettings() const {
    GeneralColourSettings general;
    general.plain = plainSettings();
    whiteBalanceFactors(boundedFloat(values_[kTemperature]), general.balance);
    general.highlights = boundedSetting(values_[kHighlights]);
    general.shadows = boundedSetting(values_[kShadows]);
    general.whites = boundedSetting(values_[kWhites]);
    general.blacks = boundedSetting(values_[kBlacks]);
    for (int range = 0; range < kRangeCount; ++range) {
        for (int component = 0; component < 3; ++component) {
            // Kept by range and then component, unlike the uniform arrays in render(), which are
            // turned around.
            general.hsl[range][component] = boundedInt(hsl_[range][component], -100, 100);
        }
    }
    return general;
}

// The returned function owns a copy of the settings, so it can outlive this object and does not
// see later edits. An invalid filter yields an empty function, which the caller must test before
// calling, and an empty identity.
std::function<void(uint8_t* pixels, int count)> CColorEditor::processorChange(std::string* identity) const {
    if (identity != nullptr) {
        identity->clear();
    }
    if (!valid) {
        return {};
    }
    // Adds the raw bytes of one value, so two identities are equal when the bounded settings have
    // the same bytes. Values go in one at a time because a whole struct could bring padding bytes
    // of undefined content. The result is binary and may contain zero bytes, so compare it by
    // length and not as a C string.
    const auto append = [identity](const auto& value) {
        static_assert(std::is_trivially_copyable_v<std::decay_t<decltype(value)>>);
        if (identity != nullptr) {
            identity->append(reinterpret_cast<const char*>(&value), sizeof value);
        }
    };
    // Used for both kinds of identity. A field newly added to PlainColourSettings must be appended
    // here too, or two different settings would share an identity.
    const auto appendPlain = [&append](const PlainColourSettings& plain) {
        append(plain.tint);
        append(plain.exposure);
        append(plain.brightness);
        append(plain.saturation);
        append(plain.vibrance);
        append(plain.contrastSlope);
    };
    // The two kinds begin with different words, so a plain identity can never equal a general one.
    if (isPlain()) {
        const PlainColourSettings settings = plainSettings();
        if (identity != nullptr) {
            *identity = "plain ";
        }
        appendPlain(settings);
        return [settings](uint8_t* pixels, int count) { applyPlainColour(settings, pixels, count); };
    }
    const GeneralColourSettings general = generalSettings();
    if (identity != nullptr) {
        *identity = "general ";
    }
    appendPlain(general.plain);
    // The balance factors stand in for the temperature, which is not appended itself.
    append(general.balance);
    append(general.highlights);
    append(general.shadows);
    append(general.whites);
    append(general.blacks);
    append(general.hsl);
    // std::function must be copyable, and its copies share this one constant object instead of
    // each preparing the steps again.
    const auto change = std::make_shared<const GeneralColour>(general);
    return [change](uint8_t* pixels, int count) { change->apply(pixels, count); };
}

void CColorEditor::reset() {
    resetColorValues();
    resetAllHSL();
    valid = false;
}

// Writes the stored values, not the bounded ones: a brightness of 250 is saved as 250, although
// the shader receives 100.
rapidjson::Value CColorEditor::writeJson(rapidjson::Document::AllocatorType& allocator) const {
    rapidjson::Value object = writeEnvelope(allocator);
    for (const ColorValue& record : values_) {
        // StringRef keeps only a pointer to the key. That works because the keys are string
        // literals, which outlive every document.
        object.AddMember(rapidjson::StringRef(kValueKeys[static_cast<size_t>(record.type)]), record.value, allocator);
    }
    for (int range = 0; range < kRangeCount; ++range) {
        rapidjson::Value hsl(rapidjson::kObjectType);
        for (int component = 0; component < 3; ++component) {
            hsl.AddMember(rapidjson::StringRef(kComponentKeys[component]), hsl_[range][component], allocator);
        }
        // RapidJSON moves the value in and leaves hsl null, so a fresh object is built for each
        // range.
        object.AddMember(rapidjson::StringRef(kRangeKeys[range]), hsl, allocator);
    }
    return object;
}

// Parses into copies and assigns them only when everything has been read, so a bad member late in
// the object leaves both tables as they were. The copies start from the present settings, so an
// absent member keeps its current value and does not fall back to zero.
int CColorEditor::readJson(const rapidjson::Value& value) {
    if (!value.IsObject()) {
        return -1;
    }
    using namespace property_json;
    std::array<ColorValue, kValueCount> values = values_;
    std::array<std::array<int, 3>, kRangeCount> hsl = hsl_;
    for (ColorValue& record : values) {
        if (!readOptionalDouble(value, kValueKeys[static_cast<size_t>(record.type)], record.value)) {
            return -1;
        }
    }
    for (int range = 0; range < kRangeCount; ++range) {
        const rapidjson::Value* object = FindJsonMember(value, kRangeKeys[range]);
        if (object == nullptr) {
            continue;
        }
        if (!object->IsObject()) {
            return -1;
        }
        for (int component = 0; component < 3; ++component) {
            if (!readInt(*object, kComponentKeys[component], hsl[range][component])) {
                return -1;
            }
        }
    }
    // The last step that can fail, placed before the two tables are replaced.
    if (readEnvelope(value) != 0) {
        return -1;
    }
    values_ = values;
    hsl_ = hsl;
    return 0;
}

// A value away from zero proves the filter valid without a scan. A value at zero proves nothing,
// as another setting may still be active: with tint at 20, putting exposure back to 0 must leave
// valid true. For an unknown type, isDefault is not written.
void CColorEditor::setColorValue(int type, bool* isDefault, double value) {
    if (!knownType(type)) {
        return;
    }
    values_[static_cast<size_t>(type)].value = value;
    const bool atDefault = isDefaultValue(value);
    reportDefault(isDefault, atDefault);
    if (atDefault) {
        updateValid();
    } else {
        valid = true;
    }
}

// Returns a copy, so changing the record does not change the filter. An unknown type reports
// itself as being at its default.
ColorValue CColorEditor::getColorValue(int type, bool* isDefault) const {
    if (!knownType(type)) {
        reportDefault(isDefault, true);
        return ColorValue{};
    }
    const ColorValue& record = values_[static_cast<size_t>(type)];
    reportDefault(isDefault, isDefaultValue(record.value));
    return record;
}

void CColorEditor::resetColorValue(int type) {
    if (knownType(type)) {
        values_[static_cast<size_t>(type)].value = 0.0;
    }
    updateValid();
}

void CColorEditor::resetColorValues() {
    for (ColorValue& record : values_) {
        record.value = 0.0;
    }
    updateValid();
}

// Follows the same scheme as setColorValue(). The value is stored as given and is limited to
// -100..100 only when the settings are handed on.
void CColorEditor::setHSL(int range, int component, int value, bool* isDefault) {
    if (!knownHsl(range, component)) {
        return;
    }
    hsl_[range][component] = value;
    reportDefault(isDefault, value == 0);
    if (value == 0) {
        updateValid();
    } else {
        valid = true;
    }
}

// An unknown range or component reads as 0 and reports the default, so callers see it as unset.
int CColorEditor::getHSL(int range, int component, bool* isDefault) const {
    const int value = knownHsl(range, component) ? hsl_[range][component] : 0;
    reportDefault(isDefault, value == 0);
    return value;
}

void CColorEditor::resetHSLComponent(int range, int component) {
    if (knownHsl(range, component)) {
        hsl_[range][component] = 0;
    }
    updateValid();
}

// Needs no check of its own: resetHSLComponent() ignores an unknown range.
void CColorEditor::resetHSL(int range) {
    for (int component = 0; component < 3; ++component) {
        resetHSLComponent(range, component);
    }
}

void CColorEditor::resetAllHSL() {
    for (auto& range : hsl_) {
        range = {0, 0, 0};
    }
    updateValid();
}

// Judges the stored numbers, not the rounded ones: brightness at 0.3 makes the filter valid even
// though the shader receives 0.
void CColorEditor::updateValid() {
    valid = std::any_of(values_.begin(), values_.end(), [](const ColorValue& r) { return !isDefaultValue(r.value); }) ||
            std::any_of(hsl_.begin(), hsl_.end(), [](const std::array<int, 3>& r) {
                return r[0] != 0 || r[1] != 0 || r[2] != 0;
            });
}
