/*
 * Holds the GLSL text of the painter's programs and pairs vertex with fragment shaders in one
 * table. Most fragment shaders are complete strings; the HDR one is joined from pieces, each of
 * which uses macros or functions of the pieces before it. Its pixels pass from samples through the
 * YUV matrix, linearize, ootf and tone_map to delinearize. The table carries the generic HDR
 * build, steered by uniforms, while hdrFragmentSource writes a frame's choices in as constants and
 * HdrVariant::key packs those choices into an integer.
 */
#include "gl/GLPainterShaders.h"

#include <string>

#include "gl/GlProgram.h"

namespace {

const char* kTransformedVertex = R"(#version 330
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

// Has no texuv output, so it fits fragment shaders that read no texture coordinate, such as the
// solid one, which works from gl_FragCoord.
const char* kUntexturedVertex = R"(#version 330
layout(location = 0) in vec4 vertexIn;
uniform mat4 projection;
uniform mat4 view;
uniform mat4 model;
void main() {
    gl_Position = projection * view * model * vertexIn;
}
)";

// Derives texuv from the transformed position, so it runs across the whole output and not across
// the shape: x = 0.5 in clip space gives 0.75. There is no division by w, so the matrices must
// leave w at 1.
const char* kScreenVertex = R"(#version 330
layout(location = 0) in vec4 vertexIn;
uniform mat4 projection;
uniform mat4 view;
uniform mat4 model;
out vec2 texuv;
void main() {
    gl_Position = projection * view * model * vertexIn;
    texuv = gl_Position.xy / 2.0 + vec2(0.5, 0.5);
}
)";

const char* kPassthroughFragment = R"(#version 330
in vec2 texuv;
out vec4 out_color;
uniform sampler2D TexSrc;
void main() {
    out_color = texture(TexSrc, texuv);
}
)";

// Until the uniform is set, the fill is fully transparent black.
const char* kColorFragment = R"(#version 330
out vec4 out_color;
uniform vec4 color = vec4(0.0);
void main() {
    out_color = color;
}
)";

// 8-bit YUV: the planes are uploaded top row first, so v is inverted to draw upright.
const char* kYuv420pFragment = R"(#version 330
in vec2 texuv;
out vec4 out_color;
uniform sampler2D TexSrc_Y;
uniform sampler2D TexSrc_U;
uniform sampler2D TexSrc_V;
uniform mat4 ConvMatrix;
void main() {
    vec2 uv = vec2(texuv.x, 1.0 - texuv.y);
    vec4 yuv = vec4(texture(TexSrc_Y, uv).r, texture(TexSrc_U, uv).r, texture(TexSrc_V, uv).r, 1.0);
    out_color = vec4((ConvMatrix * yuv).rgb, 1.0);
}
)";

// Both chroma values come from one two-channel texture, U in red and V in green. The fourth
// component of 1 lets the last column of ConvMatrix add the offsets. As in the YUV420P program, v
// is inverted and the output is opaque.
const char* kNv12Fragment = R"(#version 330
in vec2 texuv;
out vec4 out_color;
uniform sampler2D TexSrc_Y;
uniform sampler2D TexSrc_UV;
uniform mat4 ConvMatrix;
void main() {
    vec2 uv = vec2(texuv.x, 1.0 - texuv.y);
    vec2 chroma = texture(TexSrc_UV, uv).rg;
    vec4 yuv = vec4(texture(TexSrc_Y, uv).r, chroma, 1.0);
    out_color = vec4((ConvMatrix * yuv).rgb, 1.0);
}
)";

// The HDR program reads every per-frame choice through a macro. Built as it stands (program 5) the
// macros read the uniforms; a variant defines them as constants (see HdrVariant), so that the
// compiler drops every branch the frame does not take. A software rasteriser otherwise runs every
// side of a branch for each block of pixels: all transfer functions, both layouts, the highlight curve
// and the clipping, whichever the frame needs.
const char* kHdrHeader = R"(
in vec2 texuv;
out vec4 out_color;
uniform sampler2D TexSrc_Y;
uniform sampler2D TexSrc_U;
uniform sampler2D TexSrc_V;
uniform bool isP010LE = false;
uniform mat4 ConvMatrix;
uniform int src_color_transfer = 0;
uniform int src_light = 0;
uniform float src_sig_peak = 1.0;
uniform float src_sig_avg = 0.25;
uniform float src_sig_scale = 1.0;
uniform mat3 colorMappingMatrix;
uniform vec3 src_luma_coeff;
uniform vec3 dst_luma_coeff;
uniform bool needClipping = false;
uniform float src_hlg_gamma = 1.0;
const float PL_COLOR_SDR_WHITE = 203.0;
const float PL_COLOR_SDR_WHITE_HLG = 3.17955;
const float DST_SIG_AVG = 0.25;
const float DST_SIG_SCALE = 1.0;
#ifndef HDR_VARIANT
#define P010_LAYOUT isP010LE
#define TRANSFER src_color_transfer
#define LIGHT src_light
#define MAY_COMPRESS true
#define WHITE_PEAK false
#define MAPS_GAMUT true
#define CLIPPING needClipping
#endif
)";

// Linear light is scaled so that 1.0 is SDR white. Code 8 is the PQ curve, where a full signal
// gives 10000 / 203, about 49.3; code 9 is HLG, where it gives 12 / 3.17955, about 3.77. Codes
// without a branch pass through unchanged. Negative input is cut to 0 first, as pow is undefined
// for it. With a bool vector, mix takes its second argument where the flag is true, so low
// channels get the low segment. delinearize applies the sRGB curve.
const char* kHdrTransfer = R"(
vec3 linearize(vec3 rgb) {
    rgb = max(rgb, vec3(0.0));
    if (TRANSFER == 2) {
        bvec3 low = lessThanEqual(rgb, vec3(0.04045));
        rgb = mix(pow((rgb + vec3(0.055)) / 1.055, vec3(2.4)), rgb / 12.92, low);
    } else if (TRANSFER == 1) {
        rgb = pow(rgb, vec3(2.4));
    } else if (TRANSFER == 5) {
        rgb = pow(rgb, vec3(2.2));
    } else if (TRANSFER == 6) {
        rgb = pow(rgb, vec3(2.8));
    } else if (TRANSFER == 8) {
        const float m1 = 2610.0 / 4096.0 / 4.0;
        const float m2 = 2523.0 / 4096.0 * 128.0;
        const float c1 = 3424.0 / 4096.0;
        const float c2 = 2413.0 / 4096.0 * 32.0;
        const float c3 = 2392.0 / 4096.0 * 32.0;
        vec3 e = pow(rgb, vec3(1.0 / m2));
        rgb = pow(max(e - vec3(c1), vec3(0.0)) / (vec3(c2) - c3 * e), vec3(1.0 / m1));
        rgb *= 10000.0 / PL_COLOR_SDR_WHITE;
    } else if (TRANSFER == 9) {
        const float a = 0.17883277;
        const float b = 0.28466892;
        const float c = 0.55991073;
        bvec3 low = lessThanEqual(rgb, vec3(0.5));
        rgb = mix(exp((rgb - vec3(c)) / a) + vec3(b), 4.0 * rgb * rgb, low);
        rgb /= PL_COLOR_SDR_WHITE_HLG;
    }
    return rgb;
}

vec3 delinearize(vec3 rgb) {
    rgb = max(rgb, vec3(0.0));
    bvec3 low = lessThan(rgb, vec3(0.0031308));
    return mix(1.055 * pow(rgb, vec3(1.0 / 2.4)) - vec3(0.055), 12.92 * rgb, low);
}
)";

// The luma step runs only for light type 2, and its divisor cancels the HLG peak that linearize
// yields. For white at 12 / 3.17955, with a scale of 1 and coefficients that sum to 1, the powers
// g and g - 1 leave exactly src_sig_peak. A change to the scaling in linearize therefore has to be
// made here too.
const char* kHdrOotf = R"(
vec3 ootf(vec3 rgb) {
    rgb *= src_sig_scale;
    if (LIGHT == 2) {
        rgb = max(rgb, vec3(0.0));
        float g = src_hlg_gamma;
        float luma = dot(src_luma_coeff, rgb);
        rgb *= src_sig_peak / pow(12.0 / PL_COLOR_SDR_WHITE_HLG, g) * pow(luma, g - 1.0);
    }
    return rgb;
}
)";

// moebius keeps values up to j and bends the rest so that the peak lands on 1. With peak 4 and j
// 0.3, a is about -0.077, b 0.563 and s 1.163: 0.3 stays 0.3 and 4 becomes 1. Before that, a
// source whose average exceeds 0.25 is darkened: an average of 0.5 gives slope 0.5, so peak 4
// enters the curve as 2. The weight k is almost 0 up to sigMax 0.18 and about 0.56 at 1, so dark
// colours keep their channel ratios.
const char* kHdrToneMap = R"(
float moebius(float x, float j, float a, float b, float s) {
    return x <= j ? x : s * (x + a) / (x + b);
}

// The target's primaries first, in linear light, so that the curve works on the colour as it is
// shown. Then the per-channel curve values sig are mixed into the colour scaled by its largest
// channel, by weight k. origMax is the largest channel (the first of equals); the curve rises
// monotonically, so sigMax, computed from origMax by the same operations, is the curve value of that
// channel. What still lies outside the target is brought in channel by channel: scaled down by its
// largest channel above white, its negative channels set to 0. A mix towards grey would move the
// hue (a wide-gamut green lands on blue-green), and keeping the hue is what the eye asks of it.
vec3 tone_map(vec3 rgb) {
    if (MAPS_GAMUT) {
        rgb = colorMappingMatrix * rgb;
    }
    float origMax = max(max(rgb.r, rgb.g), rgb.b);
    if (WHITE_PEAK) {
        // Peak and slope exactly 1, so sig = min(rgb, 1): a pixel within white keeps its colour (lin
        // and sig both equal it); above white sigMax is 1 and k is the constant below.
        const float K = 0.75 * pow(max(1.0 - 0.18, 1e-6) / 1.0, 1.5);
        rgb = origMax > 1.0 ? mix(rgb / origMax, min(rgb, vec3(1.0)), K) : rgb;
    } else {
        float peak = src_sig_peak * src_sig_scale;
        float avg = src_sig_avg * src_sig_scale;
        vec3 sig = min(rgb, vec3(peak));
        float sigMax = min(origMax, peak);
        vec3 orig = rgb;
        float slope = min(1.0, DST_SIG_AVG * DST_SIG_SCALE / avg);
        sig *= slope;
        sigMax *= slope;
        peak *= slope;
        if (MAY_COMPRESS && peak > 1.0 + 1e-6) {
            const float j = 0.3;
            float a = -j * j * (peak - 1.0) / (j * j - 2.0 * j + peak);
            float b = (j * j - 2.0 * j * peak + peak) / max(1e-6, peak - 1.0);
            float s = (b * b + 2.0 * b * j + j * j) / (b - a);
            sig = vec3(moebius(sig.r, j, a, b, s), moebius(sig.g, j, a, b, s), moebius(sig.b, j, a, b, s));
            sigMax = moebius(sigMax, j, a, b, s);
        }
        vec3 lin = origMax > 0.0 ? orig * (sigMax / origMax) : vec3(0.0);
        float x = max(sigMax - 0.18, 1e-6) / max(sigMax, 1.0);
        float k = 0.75 * x * sqrt(x);  // x to the power 1.5
        rgb = mix(lin, sig, k);
    }
    if (CLIPPING) {
        float m = max(max(rgb.r, rgb.g), rgb.b);
        if (m > 1.0) {
            rgb /= m;
        }
        rgb = max(rgb, vec3(0.0));
    }
    return rgb;
}
)";

// Each 16-bit sample arrives as two normalised bytes, low byte first, and sample16 restores the
// integer. Planar 10-bit data sits in the low bits: 940 is the bytes 172 and 3, and 172 + 768 =
// 940. P010 keeps it in the high bits: the same sample is stored as 60160, bytes 0 and 235, and
// the division by 64 gives 940 again. P010 also packs U and V into one texture, so TexSrc_V is not
// read then.
const char* kHdrMain = R"(
float sample16(vec2 lowHigh) {
    return (lowHigh.x + 256.0 * lowHigh.y) * 255.0;
}

void main() {
    vec2 uv = vec2(texuv.x, 1.0 - texuv.y);
    float y = sample16(texture(TexSrc_Y, uv).rg);
    float u = 0.0;
    float v = 0.0;
    if (P010_LAYOUT) {
        vec4 chroma = texture(TexSrc_U, uv);
        u = sample16(chroma.rg);
        v = sample16(chroma.ba);
        y /= 64.0;
        u /= 64.0;
        v /= 64.0;
    } else {
        u = sample16(texture(TexSrc_U, uv).rg);
        v = sample16(texture(TexSrc_V, uv).rg);
    }
    vec4 c = ConvMatrix * vec4(vec3(y, u, v) / 1023.0, 1.0);
    vec3 rgb = linearize(c.rgb);
    rgb = ootf(rgb);
    rgb = tone_map(rgb);
    out_color = vec4(delinearize(rgb), 1.0);
}
)";

const char* kDotFragment = R"(#version 330
in vec2 texuv;
out vec4 out_color;
uniform vec3 color;
uniform float antialias = 0.2;
void main() {
    float len = distance(texuv, vec2(0.5));
    out_color = vec4(color, 1.0 - smoothstep(0.5 - antialias, 0.5, len));
}
)";

const char* kRingFragment = R"(#version 330
in vec2 texuv;
out vec4 out_color;
uniform vec3 in_color;
uniform float antialias = 0.2;
void main() {
    float len = distance(texuv, vec2(0.5));
    float e = antialias;
    float t = smoothstep(0.5 - e, 0.5, len);
    float u = smoothstep(0.5 - e, 0.5 - 2.0 * e, len);
    out_color = vec4(in_color, len < 0.5 - e ? 1.0 - u : 1.0 - t);
}
)";

// A border component between 0.1 and 0.9 means that this axis follows the band, while any other
// value is used as the fixed coordinate. A border of (0, 0.5) thus samples column 0 at height 1 -
// texuv.x, which stretches the picture's left edge outwards. Alpha fades along texuv.y, or the
// other way when outter is negative, and towards both ends once the distance from the middle
// exceeds len.
const char* kEdgeBandFragment = R"(#version 330
in vec2 texuv;
out vec4 out_color;
uniform sampler2D TexSrc;
uniform vec2 border;
uniform float len;
uniform float outter = 1.0;
void main() {
    float w = max(outter < 0.0 ? 1.0 - texuv.y : texuv.y, 0.0);
    float t = smoothstep(0.0, 1.0, w);
    float s = smoothstep(len, 0.5, abs(texuv.x - 0.5));
    t = max(t, s);
    vec2 pos = vec2(border.x > 0.1 && border.x < 0.9 ? texuv.x : border.x,
                    border.y > 0.1 && border.y < 0.9 ? 1.0 - texuv.x : border.y);
    vec4 c = texture(TexSrc, pos);
    out_color = vec4(c.rgb, (1.0 - t) * c.a);
}
)";

// A constant colour. Thick and smooth lines are quads (the core profile has neither wide nor smooth
// lines): with `smooth_half_width` above 0 the alpha falls off with the distance of the pixel from the
// segment `smooth_from` to `smooth_to` (window pixels), over the last pixel of the half width.
const char* kSolidFragment = R"(#version 330
out vec4 out_color;
uniform vec4 in_color;
uniform float smooth_half_width = 0.0;
uniform vec2 smooth_from;
uniform vec2 smooth_to;
void main() {
    float alpha = in_color.a;
    if (smooth_half_width > 0.0) {
        vec2 d = smooth_to - smooth_from;
        float len = length(d);
        vec2 dir = len > 0.0 ? d / len : vec2(1.0, 0.0);
        vec2 rel = gl_FragCoord.xy - smooth_from;
        float across = abs(dot(rel, vec2(-dir.y, dir.x)));
        alpha *= clamp(smooth_half_width + 0.5 - across, 0.0, 1.0);
    }
    out_color = vec4(in_color.rgb, alpha);
}
)";

// The matrices move the fragment's position and not the quad, which comes from the plain vertex
// shader. A position that lands outside the square from -1 to 1 gets in_color, the rest stays
// transparent. If the product scales by 2, x = 0.6 lands on 1.2 and is masked, so only the middle
// half of each axis stays clear.
const char* kOutsideMaskFragment = R"(#version 330
in vec2 texuv;
out vec4 out_color;
uniform vec4 in_color;
uniform mat4 projection;
uniform mat4 view;
uniform mat4 model;
void main() {
    vec2 p = texuv * 2.0 - vec2(1.0);
    vec4 q = projection * view * model * vec4(p, 0.0, 1.0);
    bool outside = q.x < -1.0 || q.x > 1.0 || q.y < -1.0 || q.y > 1.0;
    out_color = outside ? in_color : vec4(0.0);
}
)";

// Takes only the alpha of the texture, so its own colours do not matter and one image can be drawn
// in different tints.
const char* kTintedFragment = R"(#version 330
in vec2 texuv;
out vec4 out_color;
uniform sampler2D TexSrc;
uniform vec3 incolor;
void main() {
    out_color = vec4(incolor, texture(TexSrc, texuv).a);
}
)";

const char* kDashedFragment = R"(#version 330
in vec2 texuv;
out vec4 out_color;
uniform vec4 base_color;
uniform vec4 foil_color;
uniform vec2 in_start_pos;
uniform float dot_dist;
uniform float outputWhRatio;
void main() {
    vec2 d = vec2(outputWhRatio * (texuv.x - in_start_pos.x), texuv.y - in_start_pos.y);
    float m = mod(length(d), dot_dist);
    out_color = m < dot_dist / 2.0 ? foil_color : base_color;
}
)";

// Mixes all four channels, alpha included. With a target alpha of 0.5 and strength 0.5, a quarter
// of the target is laid over three quarters of the source.
const char* kBlendFragment = R"(#version 330
in vec2 texuv;
out vec4 out_color;
uniform sampler2D TexSrc;
uniform sampler2D TexTar;
uniform float strength = 1.0;
void main() {
    vec4 src = texture(TexSrc, texuv);
    vec4 tar = texture(TexTar, texuv);
    out_color = mix(src, tar, tar.a * strength);
}
)";

// GLSL wants the #version line first, and the defines must precede the header, whose #ifndef looks
// for HDR_VARIANT.
std::string hdrFragment(const std::string& defines) {
    return std::string("#version 330\n") + defines + kHdrHeader + kHdrTransfer + kHdrOotf + kHdrToneMap +
           kHdrMain;
}

// The static string keeps its buffer for the whole run, which the table relies on because it takes
// the c_str() pointer.
const std::string& genericHdrFragment() {
    static const std::string text = hdrFragment("");
    return text;
}

std::string flag(bool on) {
    return on ? "true" : "false";
}

}  // namespace

// HDR_VARIANT switches off the header's whole fallback block, so each macro defined there needs a
// value here as well. A choice added to the shader has to be added in both places and in key(), or
// two different sources would share one key.
std::string hdrFragmentSource(const HdrVariant& variant) {
    std::string defines = "#define HDR_VARIANT\n";
    defines += "#define P010_LAYOUT " + flag(variant.p010) + "\n";
    defines += "#define TRANSFER " + std::to_string(variant.transfer) + "\n";
    defines += "#define LIGHT " + std::to_string(variant.light) + "\n";
    defines += "#define MAY_COMPRESS " + flag(variant.peakAboveWhite) + "\n";
    defines += "#define WHITE_PEAK " + flag(variant.whitePeak) + "\n";
    defines += "#define MAPS_GAMUT " + flag(variant.mapsGamut) + "\n";
    defines += "#define CLIPPING " + flag(variant.needClipping) + "\n";
    return hdrFragment(defines);
}

// Bits 0 to 3 hold four flags, 4 to 7 the light type, 8 to 15 the transfer and 16 the gamut flag.
// Transfer 8 with light 1, p010, peakAboveWhite and mapsGamut gives 0x10813. Values too large for
// their field are cut, so a transfer of 256 would collide with 0.
int HdrVariant::key() const {
    return ((transfer & 0xff) << 8) | ((light & 0xf) << 4) | (p010 ? 1 : 0) | (peakAboveWhite ? 2 : 0) |
           (needClipping ? 4 : 0) | (whitePeak ? 8 : 0) | (mapsGamut ? 0x10000 : 0);
}

// The position in the table is the program's identity, counted from 1: the HDR entry at index 4 is
// program 5. New programs therefore belong at the end, together with a larger
// kPainterProgramCount. The table is built on the first call and the same one is returned
// afterwards.
const std::array<GLProgramSource, kPainterProgramCount>& painterProgramSources() {
    static const std::array<GLProgramSource, kPainterProgramCount> sources = {{
        {kPlainVertexShader, kPassthroughFragment, "passthrough"},
        {kPlainVertexShader, kColorFragment, "colour fill"},
        {kTransformedVertex, kPassthroughFragment, "transformed texture"},
        {kPlainVertexShader, kYuv420pFragment, "YUV420P"},
        {kPlainVertexShader, genericHdrFragment().c_str(), "HDR YUV"},
        {kPlainVertexShader, kNv12Fragment, "NV12"},
        {kTransformedVertex, kDotFragment, "dot"},
        {kTransformedVertex, kRingFragment, "ring"},
        {kTransformedVertex, kEdgeBandFragment, "edge band"},
        {kUntexturedVertex, kSolidFragment, "solid"},
        {kPlainVertexShader, kOutsideMaskFragment, "outside mask"},
        {kTransformedVertex, kTintedFragment, "tinted"},
        {kScreenVertex, kDashedFragment, "dashed"},
        {kPlainVertexShader, kBlendFragment, "blend"},
    }};
    return sources;
}
