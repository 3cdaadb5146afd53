/*
 * Supplies the GLSL programs, constructors and item factories of several one-image filters and one
 * two-image blend. A constructor passes its class's kShader to the base, and createItemVideoEffect
 * builds the item on which addValue registers the adjustable values. The last argument of addValue
 * spells a uniform of that program; the compiler cannot check the match, so rename both together.
 * Programs are assembled at compile time by joining string literals, which is why the macros stay
 * defined until the last program that expands them.
 */
#include "catalogue/StandaloneFilters.h"

#include "CUniversalItemVideoEffect.h"

// GLSL allows only white space and comments ahead of #version, so this head has to be the first
// literal of a program. Programs append their own uniforms and main after it and rely on the names
// TexSrc, texuv and out_color.
#define FW_FILTER_HEAD   \
    "#version 330\n"     \
    "uniform sampler2D TexSrc;\n" \
    "in vec2 texuv;\n"   \
    "out vec4 out_color;\n"

// The constructor of a filter whose identifier is its class name.
#define FW_FILTER_CONSTRUCTOR(Name, type) \
    Name::Name() : CVideoEffectFilter(type, #Name, "", kShader, nullptr) {}

// A timed filter whose items carry no property.
#define FW_FILTER_WITHOUT_PROPERTIES(Name)  \
    FW_FILTER_CONSTRUCTOR(Name, VE_TYPE_FILTER) \
    IItemVideoEffect* Name::createItemVideoEffect() { return new CUniversalItemVideoEffect(this); }

namespace {

// Shared by the two three-band filters, whose program declares the uniform strength. Returning the
// item lets their factories create, fill and return it in one expression.
CUniversalItemVideoEffect* addStrength(CUniversalItemVideoEffect* item) {
    item->addValue(VE_PROPERTY_DOUBLE, "Strength:", "", 0.4, 0.0, 0.0, 1.0, 0.1, "strength");
    return item;
}

}  // namespace

// Walks 100 steps from the pixel towards the centre, each scaling the offset by 0.992, so the last
// sample lies at about 0.44 of the starting distance. Light gathers in p.z, which starts at 0.9 -
// 0.5 - 0.5 = -0.1. Only samples whose colour length is below 0.5 add to it, and the max keeps the
// base of pow from going negative, where GLSL leaves the result undefined. The weight exp(-0.05 *
// i) falls from 1 to about 0.007, so near samples dominate.
const char* const radial_flare_filter::kShader = FW_FILTER_HEAD R"(
const float radialLength = 0.95;
const float imageBrightness = 9.0;
const float flareBrightness = 4.5;
void main() {
    vec3 p = vec3(texuv - 0.5, max(0.0, imageBrightness / 10.0 - 0.5) - 0.5);
    p.xy *= 0.992;
    vec3 o = texture(TexSrc, 0.5 + p.xy).rgb;
    for (int i = 0; i < 100; i++) {
        p.xy *= 0.992;
        vec3 s = texture(TexSrc, 0.5 + p.xy).rgb;
        p.z += pow(max(0.0, 0.5 - length(s)), 10.0 / flareBrightness) * exp(-float(i) * (1.0 - radialLength));
    }
    out_color = vec4(o * o + p.z * vec3(0.7, 0.9, 1.0), 1.0);
}
)";

FW_FILTER_WITHOUT_PROPERTIES(radial_flare_filter)

const char* const pixel_filter::kShader = FW_FILTER_HEAD R"(
uniform vec2 iResolution;
uniform float pixel_size;
uniform float x;
uniform float y;
uniform float w;
uniform float h;
void main() {
    vec2 uv = texuv;
    if (uv.x < x || uv.x > x + w || uv.y < y || uv.y > y + h) {
        out_color = texture(TexSrc, uv);
        return;
    }
    vec2 cell = vec2(pixel_size) / iResolution;
    out_color = texture(TexSrc, floor(uv / cell) * cell);
}
)";

// Every pixel of a cell reads the texture at the cell's lower corner. With a width of 1920 and
// pixel_size 10 a cell is 1/192 wide, so x = 0.503 lies in cell 96 and reads at 0.5. The grid
// starts at the frame's origin, not at the rectangle's corner, so moving the rectangle does not
// shift the cells. A pixel_size of zero would divide by zero.
FW_FILTER_CONSTRUCTOR(pixel_filter, VE_TYPE_FILTER)

IItemVideoEffect* pixel_filter::createItemVideoEffect() {
    auto* item = new CUniversalItemVideoEffect(this);
    item->addValue(VE_PROPERTY_INT, "Pixel Size:", "", 10, 0.0, 3, 50, 1, "pixel_size");
    // The rectangle is in texture coordinates, with w and h as extents: x = 0.25 and w = 0.5
    // affect 0.25 to 0.75. Pixels outside it pass through unchanged, and a sum above 1 simply
    // reaches the frame's edge.
    item->addValue(VE_PROPERTY_DOUBLE, "X:", "", 0.0, 0.0, 0.0, 1.0, 0.1, "x");
    item->addValue(VE_PROPERTY_DOUBLE, "Y:", "", 0.0, 0.0, 0.0, 1.0, 0.1, "y");
    item->addValue(VE_PROPERTY_DOUBLE, "W:", "", 1.0, 0.0, 0.0, 1.0, 0.1, "w");
    item->addValue(VE_PROPERTY_DOUBLE, "H:", "", 1.0, 0.0, 0.0, 1.0, 0.1, "h");
    return item;
}

// noise adds eight octaves weighted 1/2 to 1/256, so it stays below 1 and subtracting 0.5 roughly
// centres the sideways shifts. The band where uv.y is below 0.03 is also displaced vertically and
// has its channels rotated. phase is clamped to 0.01 before the factor 10, so it darkens by at
// most a tenth. The fringe loop adds seven samples of 0.1 to the base colour, and 0.6 brings the
// total of 1.7 back to 1.02; a change to the loop's range needs a new factor.
const char* const TapeWave::kShader = FW_FILTER_HEAD R"(
uniform float global_time;
const float PI = 3.14159265;
float hash(vec2 v) { return fract(sin(dot(v, vec2(89.44, 19.36))) * 22189.22); }
float iHash(vec2 v, float r) {
    vec2 f = v * r;
    vec4 h = vec4(hash(floor(f) / r), hash(floor(f + vec2(0.0, 1.0)) / r), hash(floor(f + vec2(1.0, 0.0)) / r),
                  hash(floor(f + vec2(1.0, 1.0)) / r));
    vec2 ip = smoothstep(vec2(0.0), vec2(1.0), mod(f, 1.0));
    return mix(mix(h.x, h.y, ip.y), mix(h.z, h.w, ip.y), ip.x);
}
float noise(vec2 v) {
    float sum = 0.0;
    for (int i = 1; i < 9; i++) {
        float scale = pow(2.0, float(i));
        sum += iHash(v + vec2(float(i)), 2.0 * scale) / scale;
    }
    return sum;
}
vec4 tape(vec2 q) { return abs(q.x - 0.5) > 0.5 ? vec4(0.1) : texture(TexSrc, q); }
void main() {
    vec2 uv = texuv;
    float t = global_time;
    float a = noise(vec2(uv.y, t));
    float b = noise(vec2(100.0 * uv.y, 10.0 * t));
    float phase = clamp((sin(8.0 * uv.y - 1.2 * PI * t) - 0.92) * noise(vec2(t, t)), 0.0, 0.01) * 10.0;
    float s = 1.0 - smoothstep(0.0, 0.03, uv.y);
    vec2 q = vec2(uv.x + (a - 0.5) * 0.005 + (b - 0.5) * 0.01 - max(b - 0.5, 0.0) * phase + s * (b - 0.5) * 0.2,
                  uv.y + 0.3 * s);
    vec3 col = tape(q).rgb * (1.0 - phase);
    col = mix(col, col.gbr, s);
    for (int i = -4; i <= 2; i++) {
        float x = float(i);
        col += 0.1 * vec3(tape(q + vec2(x * 0.007, 0.0)).r, tape(q + vec2((x - 2.0) * 0.007, 0.0)).g,
                          tape(q + vec2((x - 4.0) * 0.007, 0.0)).b);
    }
    col *= 0.6;
    col *= 1.0 + clamp(noise(vec2(0.0, uv.y + 0.2 * t)) * 0.6 - 0.25, 0.0, 0.1);
    out_color = vec4(col, 1.0);
}
)";

FW_FILTER_WITHOUT_PROPERTIES(TapeWave)

const char* const chromatic_aberration_filter::kShader = FW_FILTER_HEAD R"(
void main() {
    vec2 offset = vec2(0.015);
    out_color = vec4(texture(TexSrc, texuv - offset).r, texture(TexSrc, texuv).g, texture(TexSrc, texuv + offset).b,
                     1.0);
}
)";

// Red and blue are read 0.015 of the frame to either side along both axes, about 29 by 16 pixels
// at 1920 by 1080, while green stays in place. Alpha is written as 1, whatever the source holds.
FW_FILTER_WITHOUT_PROPERTIES(chromatic_aberration_filter)

const char* const old_photo_filter::kShader = FW_FILTER_HEAD R"(
void main() {
    vec4 c = texture(TexSrc, texuv);
    float g = (c.r + c.g + c.b) / 3.0;
    out_color = vec4(1.2 * g, g, 0.8 * g, c.a);
}
)";

// The grey is the plain mean of the channels, not a luminance: (0.9, 0.3, 0.3) gives 0.5 and comes
// out as (0.6, 0.5, 0.4). Alpha is kept.
FW_FILTER_WITHOUT_PROPERTIES(old_photo_filter)

const char* const VideoOpacity::kShader = FW_FILTER_HEAD R"(
uniform sampler2D TexBg;
uniform float opacity;
void main() {
    vec4 bg = texture(TexBg, texuv);
    vec4 fg = texture(TexSrc, texuv);
    float a1 = bg.a;
    float a2 = fg.a * opacity;
    float a = a1 + a2 - a1 * a2;
    // Nothing covers a fully transparent pixel: transparent black rather than a division by zero.
    out_color = a > 0.0 ? vec4((bg.rgb * a1 * (1.0 - a2) + fg.rgb * a2) / a, a) : vec4(0.0);
}
)";

// Pointwise holds because the program reads both textures at texuv alone; an offset read would
// break that promise. The blend works on colours not multiplied by alpha, hence the division by
// the combined alpha. With both alphas at 0.5 the result has alpha 0.75 and takes one third of the
// background and two thirds of the foreground.
VideoOpacity::VideoOpacity() : CBlend("VideoOpacity", "", kShader, nullptr) { setPointwise(true); }

IItemVideoEffect* VideoOpacity::createItemVideoEffect() {
    auto* item = new CUniversalItemVideoEffect(this);
    item->addValue(VE_PROPERTY_DOUBLE, "Opacity", "", 1.0, 0.0, 0.0, 1.0, 0.01, "opacity");
    return item;
}

// coordinate must be a string literal holding a GLSL expression, since it is joined into the
// source. Limits belong to the lower band, so u = 1/3 still tints red. At u = 0.5 a strength of
// 0.4 turns (0.2, 0.3, 0.1) into (0.2, 0.7, 0.1). Fully transparent pixels are left untouched.
#define FW_THREE_BANDS(coordinate) \
    FW_FILTER_HEAD \
    "\n" \
    "uniform float strength;\n" \
    "void main() {\n" \
    "    vec4 c = texture(TexSrc, texuv);\n" \
    "    if (c.a != 0.0) {\n" \
    "        float u = " \
    coordinate \
    ";\n" \
    "        if (u <= 1.0 / 3.0) {\n" \
    "            c.r += strength;\n" \
    "        } else if (u <= 2.0 / 3.0) {\n" \
    "            c.g += strength;\n" \
    "        } else {\n" \
    "            c.b += strength;\n" \
    "        }\n" \
    "    }\n" \
    "    out_color = c;\n" \
    "}\n"

// Splitting along y stacks the three bands, so each one runs horizontally.
const char* const hor_color_filter::kShader = FW_THREE_BANDS("texuv.y");

FW_FILTER_CONSTRUCTOR(hor_color_filter, VE_TYPE_UNTIMED_FILTER)

IItemVideoEffect* hor_color_filter::createItemVideoEffect() { return addStrength(new CUniversalItemVideoEffect(this)); }

// Splitting along x sets the bands side by side as vertical stripes.
const char* const ver_color_filter::kShader = FW_THREE_BANDS("texuv.x");

FW_FILTER_CONSTRUCTOR(ver_color_filter, VE_TYPE_UNTIMED_FILTER)

IItemVideoEffect* ver_color_filter::createItemVideoEffect() { return addStrength(new CUniversalItemVideoEffect(this)); }

#undef FW_FILTER_HEAD
#undef FW_FILTER_CONSTRUCTOR
#undef FW_FILTER_WITHOUT_PROPERTIES
#undef FW_THREE_BANDS
