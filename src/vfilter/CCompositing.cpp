/*
 * Draws a clip over its background with one of a numbered list of blend modes, at an opacity that
 * can ramp up and down at the ends of the block. The mode number selects a row of the mode table
 * and the program built from it. The setters store their value, refresh the valid flag and report
 * whether it is the default; changes to durations also call the registered callback. render()
 * turns the time within the block into an opacity, then draws one quad with both textures bound.
 * Programs are shared by all instances, so drawing runs under a lock.
 */
#include "vfilter/CCompositing.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "frame/FrameNode.h"
#include "gl/FrameBufferObject.h"
#include "gl/ShaderCompiler.h"
#include "gl/VideoTexture.h"
#include "vfilter/FilterProgramSet.h"
#include "vfilter/PropertyJson.h"

namespace {

// Absorbs rounding in durations given in seconds and in the opacity, so that values meant to be
// equal compare as equal.
constexpr double kEpsilon = 1e-6;

bool near(double a, double b) {
    return std::abs(a - b) <= kEpsilon;
}

// The inputs of every blend program. No mode may write NaN: divisions are guarded by EPS.
const char* const kBlendInputs = R"(#version 330
uniform sampler2D BaseTex;
uniform sampler2D BlendTex;
uniform float opacity = 1.0;
in vec2 texuv;
out vec4 out_color;
const float EPS = 1e-5;
)";

// The modes with a target colour T: the output is mix(B, T, clip alpha x opacity).
const char* const kBlendHead = R"(
float lum(vec3 c) {
    return dot(c, vec3(0.2125, 0.7154, 0.0721));
}

// T1 below luminance 0.45, T2 above 0.55, a linear mix between.
vec3 pick(vec3 t1, vec3 t2, float l) {
    if (l <= 0.45) {
        return t1;
    }
    if (l > 0.55) {
        return t2;
    }
    return mix(t1, t2, (l - 0.45) * 10.0);
}

vec3 rgb2hsv(vec3 c) {
    vec4 K = vec4(0.0, -1.0 / 3.0, 2.0 / 3.0, -1.0);
    vec4 p = mix(vec4(c.bg, K.wz), vec4(c.gb, K.xy), step(c.b, c.g));
    vec4 q = mix(vec4(p.xyw, c.r), vec4(c.r, p.yzx), step(p.x, c.r));
    float d = q.x - min(q.w, q.y);
    float e = 1.0e-10;
    return vec3(abs(q.z + (q.w - q.y) / (6.0 * d + e)), d / (q.x + e), q.x);
}

vec3 hsv2rgb(vec3 c) {
    vec4 K = vec4(1.0, 2.0 / 3.0, 1.0 / 3.0, 3.0);
    vec3 p = abs(fract(c.xxx + K.xyz) * 6.0 - K.www);
    return c.z * mix(K.xxx, clamp(p - K.xxx, 0.0, 1.0), c.y);
}

vec4 Target(vec4 B, vec4 S);

void main() {
    vec4 B = texture(BaseTex, texuv);
    vec4 S = texture(BlendTex, texuv);
    out_color = mix(B, Target(B, S), S.a * opacity);
}
)";

// Normal blending has no target: the clip's alpha composited over the background's.
const char* const kNormal = R"(
void main() {
    vec4 B = texture(BaseTex, texuv);
    vec4 S = texture(BlendTex, texuv);
    float a2 = S.a * opacity;
    float A = B.a + a2 - B.a * a2;
    if (A < EPS) {
        out_color = vec4(0.0);
        return;
    }
    out_color = vec4((B.rgb * B.a * (1.0 - a2) + S.rgb * a2) / A, A);
}
)";

// One row of the mode table: the label names the program, and the target is GLSL text pasted into
// a function body, so it must end in a return statement.
struct BlendMode {
    const char* label;
    const char* target;  // body of Target(B, S); null for the normal mode
};

// The position in this table is the mode number that is stored and saved, so new modes belong at
// the end. Darken, multiply and lighten work on alpha as well; the other targets return alpha 1.
// As an example, colour burn with B = 0.8 and S = 0.5 gives (0.8 + 0.5 - 1) / 0.5 = 0.6, and hard
// mix gives floor(1.3) = 1.
const BlendMode kModes[CCompositing::kModeCount] = {
    {"BLEND_NORMAL", nullptr},
    {"BLEND_DARKEN", "return min(B, S);"},
    {"BLEND_MULTIPLY", "return B * S;"},
    {"BLEND_COLOR_BURN", "return vec4(clamp((B.rgb + S.rgb - 1.0) / max(S.rgb, EPS), 0.0, 1.0), 1.0);"},
    {"BLEND_LINEAR_BURN", "return vec4(clamp(B.rgb + S.rgb - 1.0, 0.0, 1.0), 1.0);"},
    {"BLEND_LIGHTEN", "return max(B, S);"},
    {"BLEND_SCREEN", "return vec4(clamp(1.0 - (1.0 - B.rgb) * (1.0 - S.rgb), 0.0, 1.0), 1.0);"},
    {"BLEND_COLOR_DODGE", "return vec4(clamp(B.rgb / max(1.0 - S.rgb, EPS), 0.0, 1.0), 1.0);"},
    {"BLEND_LINEAR_DODGE", "return vec4(clamp(B.rgb + S.rgb, 0.0, 1.0), 1.0);"},
    {"BLEND_OVERLAY",
     "vec3 t1 = clamp(2.0 * B.rgb * S.rgb, 0.0, 1.0);"
     "vec3 t2 = clamp(1.0 - 2.0 * (1.0 - B.rgb) * (1.0 - S.rgb), 0.0, 1.0);"
     "return vec4(pick(t1, t2, lum(B.rgb)), 1.0);"},
    {"BLEND_SOFT_LIGHT",
     "vec3 t1 = clamp(B.rgb + (2.0 * S.rgb - 1.0) * (B.rgb - B.rgb * B.rgb), 0.0, 1.0);"
     "vec3 t2 = clamp(B.rgb + (2.0 * S.rgb - 1.0) * (sqrt(B.rgb) - B.rgb), 0.0, 1.0);"
     "return vec4(pick(t1, t2, lum(S.rgb)), 1.0);"},
    {"BLEND_HARD_LIGHT",
     "vec3 t1 = clamp(2.0 * B.rgb * S.rgb, 0.0, 1.0);"
     "vec3 t2 = clamp(1.0 - 2.0 * (1.0 - B.rgb) * (1.0 - S.rgb), 0.0, 1.0);"
     "return vec4(pick(t1, t2, lum(S.rgb)), 1.0);"},
    {"BLEND_VIVID_LIGHT",
     "vec3 t1 = clamp(1.0 - (1.0 - B.rgb) / max(2.0 * S.rgb, EPS), 0.0, 1.0);"
     "vec3 t2 = clamp(B.rgb / max(2.0 * (1.0 - S.rgb), EPS), 0.0, 1.0);"
     "return vec4(pick(t1, t2, lum(S.rgb)), 1.0);"},
    {"BLEND_LINEAR_LIGHT", "return vec4(clamp(2.0 * S.rgb + B.rgb - 1.0, 0.0, 1.0), 1.0);"},
    {"BLEND_PIN_LIGHT",
     "return vec4(min(max(B.rgb, clamp(2.0 * S.rgb - 1.0, 0.0, 1.0)), clamp(2.0 * S.rgb, 0.0, 1.0)), 1.0);"},
    {"BLEND_HARD_MIX", "return vec4(floor(B.rgb + S.rgb), 1.0);"},
    {"BLEND_DIFFERENCE", "return vec4(abs(S.rgb - B.rgb), 1.0);"},
    {"BLEND_EXCLUSION", "return vec4(clamp(B.rgb + S.rgb - 2.0 * B.rgb * S.rgb, 0.0, 1.0), 1.0);"},
    {"BLEND_SUBTRACT", "return vec4(clamp(B.rgb - S.rgb, 0.0, 1.0), 1.0);"},
    {"BLEND_DIVIDE", "return vec4(clamp(B.rgb / max(S.rgb, EPS), 0.0, 1.0), 1.0);"},
    {"BLEND_HUE",
     "vec3 b = rgb2hsv(B.rgb); vec3 s = rgb2hsv(S.rgb);"
     "return vec4(clamp(hsv2rgb(vec3(s.x, b.y, b.z)), 0.0, 1.0), 1.0);"},
    {"BLEND_COLOR",
     "vec3 b = rgb2hsv(B.rgb); vec3 s = rgb2hsv(S.rgb);"
     "return vec4(clamp(hsv2rgb(vec3(s.x, s.y, b.z)), 0.0, 1.0), 1.0);"},
    {"BLEND_LUMINOSITY",
     "vec3 b = rgb2hsv(B.rgb); vec3 s = rgb2hsv(S.rgb);"
     "return vec4(clamp(hsv2rgb(vec3(b.x, b.y, s.z)), 0.0, 1.0), 1.0);"},
};

// Holds one slot per mode, in table order, so a mode number is also a slot index.
FilterProgramSet& blendPrograms() {
    static FilterProgramSet programs(CCompositing::kModeCount);
    return programs;
}

}  // namespace

void CCompositing::createProgram() {
    blendPrograms().createOnce([](std::size_t i) {
        const BlendMode& blend = kModes[i];
        // The normal shader is the starting point and is replaced when the row has a target. Over
        // an opaque background with a clip alpha times opacity of 0.25, it yields alpha 1 and the
        // colour 0.75 B + 0.25 S.
        std::string fragment = std::string(kBlendInputs) + kNormal;
        if (blend.target != nullptr) {
            // The head declares Target before main() calls it, so its definition can simply be
            // added at the end.
            fragment = std::string(kBlendInputs) + kBlendHead + "vec4 Target(vec4 B, vec4 S) {\n    " + blend.target +
                       "\n}\n";
        }
        return ShaderCompiler::instance().createProgram(nullptr, fragment.c_str(), blend.label);
    });
}

GLuint CCompositing::getProgramForMode(int blendMode) {
    return blendPrograms().get(blendMode);
}

// Without overlay the stored mode is kept but not used, and normal blending is drawn.
GLuint CCompositing::getProgram() const {
    return getProgramForMode(overlay ? mode : 0);
}

// ---- parameters ------------------------------------------------------------------------------------

void CCompositing::updateValid() {
    // A fade that is switched on but has no length counts as off, because it would not alter the
    // opacity over any stretch of time.
    const bool fadeInOff = !fadeInEnabled || fadeInDuration <= kEpsilon;
    const bool fadeOutOff = !fadeOutEnabled || fadeOutDuration <= kEpsilon;
    // The filter is invalid only when mode, opacity and both fades are all neutral; render() then
    // declines to draw.
    valid = !(mode == 0 && near(opacity, 1.0) && fadeInOff && fadeOutOff);
}

void CCompositing::setMode(int value, bool* isDefault) {
    mode = value;
    reportDefault(isDefault, mode == 0);
    updateValid();
}

int CCompositing::getMode(bool* isDefault) const {
    reportDefault(isDefault, mode == 0);
    return mode;
}

void CCompositing::setOpacity(double value, bool* isDefault) {
    opacity = value;
    reportDefault(isDefault, opacity == 1.0);
    updateValid();
}

double CCompositing::getOpacity(bool* isDefault) const {
    reportDefault(isDefault, near(opacity, 1.0));
    return opacity;
}

// The conditional expression selects the member itself, so the assignment goes straight into the
// chosen flag.
void CCompositing::setFadeEnabled(bool fadeIn, bool enabled, bool* isDefault) {
    (fadeIn ? fadeInEnabled : fadeOutEnabled) = enabled;
    reportDefault(isDefault, !enabled);
    updateValid();
}

bool CCompositing::isFadeEnabled(bool fadeIn, bool* isDefault) const {
    const bool enabled = fadeIn ? fadeInEnabled : fadeOutEnabled;
    reportDefault(isDefault, !enabled);
    return enabled;
}

// One second, or half of a block shorter than two seconds, so that two default fades just meet in
// the middle: a block of 1.4 gives 0.7 each, a block of 5 gives 1.
double CCompositing::defaultFadeDuration() const {
    return blockDuration <= 1.999999 ? blockDuration / 2.0 : 1.0;
}

// A single fade may fill the whole block, up to the general limit.
double CCompositing::maxFadeDuration() const {
    return std::min(kMaxFadeSeconds, blockDuration);
}

// The fade being set wins and the other gives way. In a block of 3 seconds with a fade-in of 2, a
// fade-out stored as 1.5 would make 3.5 in total, so the fade-in is cut to 1.5.
void CCompositing::setFadeDuration(bool fadeIn, bool* isDefault, double seconds) {
    // The outer maximum turns a negative request into 0, and the result is what gets compared with
    // the default, not the number asked for.
    const double value = std::max(0.0, std::min(seconds, maxFadeDuration()));
    reportDefault(isDefault, near(value, defaultFadeDuration()));
    double& mine = fadeIn ? fadeInDuration : fadeOutDuration;
    double& other = fadeIn ? fadeOutDuration : fadeInDuration;
    mine = value;
    if (value + other > blockDuration + kEpsilon) {
        other = std::max(0.0, blockDuration - value);
    }
    // The callback comes last, when both durations and the valid flag agree with each other.
    updateValid();
    notifyChanged();
}

// The maximum is optional; pass null when it is not wanted.
double CCompositing::getFadeDuration(bool fadeIn, bool* isDefault, double* maximum) const {
    const double value = fadeIn ? fadeInDuration : fadeOutDuration;
    reportDefault(isDefault, near(value, defaultFadeDuration()));
    if (maximum != nullptr) {
        *maximum = maxFadeDuration();
    }
    return value;
}

// When the fades no longer fit, both shrink by the same factor and keep their proportion: 3 and 1
// seconds in a new block of 2 become 1.5 and 0.5.
void CCompositing::setBlockDuration(double seconds) {
    const double sum = fadeInDuration + fadeOutDuration;
    // The test for a positive sum keeps the division below from dividing by zero.
    if (sum > seconds && sum > 0.0) {
        fadeInDuration *= seconds / sum;
        fadeOutDuration *= seconds / sum;
    }
    blockDuration = seconds;
    // The limit is applied after the scaling, so it also holds when the block grows and nothing
    // was scaled.
    fadeInDuration = std::min(fadeInDuration, kMaxFadeSeconds);
    fadeOutDuration = std::min(fadeOutDuration, kMaxFadeSeconds);
    notifyChanged();
}

// Trimming the clip eats into its fades: a positive startCut shortens the fade-in and a negative
// endCut shortens the fade-out. With a fade-in of 1.5, a startCut of 0.5 leaves 1.0; with a
// fade-out of 1.0, an endCut of -0.4 leaves 0.6.
void CCompositing::setBaseInfo(double cuttedStart, double cuttedDuration, double totalDuration, double startCut,
                               double endCut, double block) {
    // Two disabled fades of one second each are taken as untouched defaults and refitted to a
    // short block: a block of 1.2 seconds gives 0.6 each.
    if (near(fadeInDuration, 1.0) && near(fadeOutDuration, 1.0) && !fadeInEnabled && !fadeOutEnabled &&
        block < 2.0 - kEpsilon) {
        fadeInDuration = block / 2.0;
        fadeOutDuration = block / 2.0;
    }
    const double maximum = std::min(kMaxFadeSeconds, block);
    if (startCut > kEpsilon) {
        fadeInDuration -= startCut;
        if (fadeInDuration < -kEpsilon) {
            fadeInDuration = 0.0;
        }
        // The fade at the other end was not trimmed, but it must still fit into the new block.
        if (fadeOutDuration > maximum + kEpsilon) {
            fadeOutDuration = maximum;
        }
    }
    if (endCut < -kEpsilon) {
        fadeOutDuration += endCut;
        if (fadeOutDuration < -kEpsilon) {
            fadeOutDuration = 0.0;
        }
        if (fadeInDuration > maximum + kEpsilon) {
            fadeInDuration = maximum;
        }
    }
    // The base class is updated before the callback runs, so a listener that reads the object sees
    // the new timing along with the new fades.
    CVideoProperty::setBaseInfo(cuttedStart, cuttedDuration, totalDuration, startCut, endCut, block);
    notifyChanged();
}

void CCompositing::reset() {
    mode = 0;
    opacity = 1.0;
    valid = false;
}

// The pointer is stored as it is and handed back on each call, so it has to stay usable for as
// long as the callback is set. An empty callback turns notification off.
void CCompositing::setCallback(void* userPointer, ChangeCallback callback) {
    user = userPointer;
    changeCallback = std::move(callback);
}

void CCompositing::notifyChanged() {
    if (changeCallback) {
        changeCallback(user);
    }
}

// ---- render ----------------------------------------------------------------------------------------

double CCompositing::effectiveOpacity(double t) const {
    // Here t is in seconds from the start of the block. Without overlay the plain opacity is
    // returned and the fades are ignored.
    double o = opacity;
    if (!overlay) {
        return o;
    }
    // Rises linearly from 0: with opacity 0.8 and a fade-in of 2 seconds, t = 0.5 gives 0.8 * 0.5
    // / 2 = 0.2. A negative t counts as 0.
    if (fadeInEnabled && t < fadeInDuration - kEpsilon) {
        o = fadeInDuration > kEpsilon ? opacity * std::max(0.0, t) / fadeInDuration : 0.0;
    }
    // Starts again from the full opacity and replaces the fade-in's result, so where the two
    // overlap the fade-out decides and they are not multiplied. In a block of 5 seconds with a
    // fade-out of 2 and opacity 1, t = 4 gives 0.5.
    if (fadeOutEnabled && t > blockDuration - fadeOutDuration + kEpsilon) {
        o = fadeOutDuration > kEpsilon ? opacity * std::max(0.0, blockDuration - t) / fadeOutDuration : 0.0;
    }
    return o;
}

// Returns false when nothing was drawn; the refusals in the first test leave the destination
// untouched. A missing source or background is allowed and is bound as texture 0.
bool CCompositing::render(CGLPainter* /*painter*/, int ctrlMask, FrameBufferObject* fbo, GLuint quadVao,
                          VideoTexture* destination, VideoTexture* source, VideoTexture* background,
                          VideoTexture* /*scratch*/, FrameNode* node, int /*canvasWidth*/, int /*canvasHeight*/,
                          int& width, int& height) {
    if (ctrlMask != kCtrlMaskFull || !valid || fbo == nullptr || destination == nullptr) {
        return false;
    }
    // Without a node the time is taken as 0, which is fully transparent if a fade-in is active.
    const float o = static_cast<float>(effectiveOpacity(node != nullptr ? node->blockTime : 0.0));
    // Held until the function returns. Uniform values belong to the program object, so another
    // instance setting its own opacity between these calls and the draw would change this picture.
    const auto lock = lockSharedPrograms();
    if (!useProgram()) {
        return false;
    }
    const GLuint program = getProgram();
    // The storage has to exist at the right size before the texture is attached to the framebuffer
    // as its target.
    destination->allocateRGBA(width, height);
    if (!fbo->bind(destination, true, false, -1.0f, -1.0f, -1.0f, -1.0f)) {
        return false;
    }
    glUseProgram(program);
    // The samplers take texture unit numbers, not texture names: the clip is on unit 0 and the
    // background on unit 1, matching the bindings below.
    glUniform1i(glGetUniformLocation(program, "BlendTex"), 0);
    glUniform1i(glGetUniformLocation(program, "BaseTex"), 1);
    glUniform1f(glGetUniformLocation(program, "opacity"), o);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, source != nullptr ? source->getTexture() : 0);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, background != nullptr ? background->getTexture() : 0);
    drawBoundQuad(quadVao);
    // Unit 1 is still the active one here, so it is cleared first. Ending on unit 0 restores the
    // unit that OpenGL code commonly expects to be active.
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, 0);
    fbo->unbind(true);
    return true;
}

// ---- JSON ------------------------------------------------------------------------------------------

rapidjson::Value CCompositing::writeJson(rapidjson::Document::AllocatorType& allocator) const {
    rapidjson::Value object = writeEnvelope(allocator);
    object.AddMember("mode", mode, allocator);
    object.AddMember("opacity", opacity, allocator);
    object.AddMember("fadeInDuration", fadeInDuration, allocator);
    object.AddMember("fadeOutDuration", fadeOutDuration, allocator);
    // readJson() looks for exactly this spelling; changing it on one side would make reading fail,
    // as the member is required.
    object.AddMember("fadeInEnabeld", fadeInEnabled, allocator);  // the key files carry
    object.AddMember("fadeOutEnabled", fadeOutEnabled, allocator);
    return object;
}

// All six members are required. They are read into locals first, so a missing or mistyped one
// returns -1 with the present settings unchanged.
int CCompositing::readJson(const rapidjson::Value& value) {
    if (!value.IsObject()) {
        return -1;
    }
    using namespace property_json;
    int modeRead = 0;
    double opacityRead = 1.0;
    double fadeIn = 0.0;
    double fadeOut = 0.0;
    bool fadeInOn = false;
    bool fadeOutOn = false;
    if (!readInt(value, "mode", modeRead) || !readDouble(value, "opacity", opacityRead) ||
        !readDouble(value, "fadeInDuration", fadeIn) || !readDouble(value, "fadeOutDuration", fadeOut) ||
        !readBool(value, "fadeInEnabeld", fadeInOn) || !readBool(value, "fadeOutEnabled", fadeOutOn)) {
        return -1;
    }
    // Comes after the members have been read and before they are assigned, so a failure here also
    // keeps the old mode, opacity and fades.
    if (readEnvelope(value) != 0) {
        return -1;
    }
    mode = modeRead;
    opacity = opacityRead;
    fadeInDuration = fadeIn;
    fadeOutDuration = fadeOut;
    fadeInEnabled = fadeInOn;
    fadeOutEnabled = fadeOutOn;
    return 0;
}
