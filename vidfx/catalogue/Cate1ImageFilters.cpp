// The still image filters: tone and colour changes, sketch looks, cut-outs, lenses, tiling and
// borders. None reads the time. Every division is kept off zero and every asin and pow argument in
// its domain, so no property value gives NaN or infinity.

#include "catalogue/Cate1Filters.h"

namespace {

// A smoothstep that also takes equal edges (a step) and edges in falling order.
const char* const kSmoothEdges = FW_GLSL(
float fwSmoothstep(float a, float b, float x) {
    // GLSL leaves smoothstep undefined unless the first edge is the smaller. The gradient filter
    // reaches the equal case when gGradientRadius is 0 and both edges are R.
    if (a == b) return step(a, x);
    return a < b ? smoothstep(a, b, x) : 1.0 - smoothstep(b, a, x);
}
);

// The lightness curve: sRGB to CIE L*a*b* (D65), L remapped, and back; alpha kept.
const char* const kLightness = FW_GLSL(
vec3 fwToLinear(vec3 c) {
    // mix works out both formulas and step picks one per channel, so the max must guard pow even
    // where its result is not picked: a NaN times zero is still NaN.
    return mix(c / 12.92, pow(max((c + 0.055) / 1.055, 0.0), vec3(2.4)), step(vec3(0.04045), c));
}
vec3 fwToSrgb(vec3 c) {
    return mix(c * 12.92, 1.055 * pow(max(c, 0.0), vec3(1.0 / 2.4)) - 0.055, step(vec3(0.0031308), c));
}
vec3 fwLabF(vec3 t) { return mix(7.787 * t + 16.0 / 116.0, pow(max(t, 0.0), vec3(1.0 / 3.0)), step(vec3(0.008856), t)); }
vec3 fwLabFInverse(vec3 t) { vec3 t3 = t * t * t; return mix((t - 16.0 / 116.0) / 7.787, t3, step(vec3(0.008856), t3)); }
vec4 fwLightness(vec4 colour) {
    const vec3 white = vec3(95.047, 100.0, 108.883);
    vec3 l = fwToLinear(colour.rgb) * 100.0;
    vec3 xyz = vec3(dot(l, vec3(0.4124, 0.3576, 0.1805)), dot(l, vec3(0.2126, 0.7152, 0.0722)),
                    dot(l, vec3(0.0193, 0.1192, 0.9505)));
    vec3 f = fwLabF(xyz / white);
    float L = 116.0 * f.y - 16.0;
    float a = 500.0 * (f.x - f.y);
    float b = 200.0 * (f.y - f.z);
    // Darkest tones are crushed to 0 and the range from 15 to 100 is spread over 0 to 100 along a
    // curve that lifts the middle: 57.5 gives 1 - 0.5^1.36, about 61. The max covers an L slightly
    // above 100, where the base of pow would turn negative.
    L = L < 10.0 ? 0.0 : 100.0 * (1.0 - pow(max(1.0 - (L - 15.0) / 85.0, 0.0), 1.36));
    // The way back uses the new L with the old a and b, so the lightness changes and the colour
    // offsets stay.
    float fy = (L + 16.0) / 116.0;
    xyz = fwLabFInverse(vec3(a / 500.0 + fy, fy, fy - b / 200.0)) * white / 100.0;
    vec3 rgb = vec3(dot(xyz, vec3(3.2406, -1.5372, -0.4986)), dot(xyz, vec3(-0.9689, 1.8758, 0.0415)),
                    dot(xyz, vec3(0.0557, -0.2040, 1.0570)));
    return vec4(fwToSrgb(rgb), colour.a);
}
);

const char* const kDenoise = FW_GLSL(
uniform float uSigma;
uniform float uKSigma;
uniform float uThreshold;
uniform bool enable_aibao;
vec4 fwSample(vec2 q) { vec4 v = INPUT(q); return enable_aibao ? fwLightness(v) : v; }
vec4 transition(vec2 uv) {
    const float PI = 3.14159265;
    float sigma = max(uSigma, 0.0001);
    float tau = max(uThreshold, 0.0001);
    // The radius in pixels, rounded: the defaults give 2 * 5 = 10, roughly 314 samples per pixel.
    // The largest settings give 23 and more than five times as many, so raising the ranges is
    // costly.
    int r = max(int(floor(uKSigma * sigma + 0.5)), 0);
    // With enable_aibao on, the lightness curve is applied to each sample, so both the comparison
    // and the mean work on changed colours.
    vec4 c = fwSample(uv);
    vec4 sum = vec4(0.0);
    float total = 0.0;
    for (int x = -r; x <= r; ++x) {
        // Half the height of the disc at this x. It is seldom a whole number, so y often falls
        // between pixel rows.
        float reach = sqrt(max(float(r * r - x * x), 0.0));
        for (float y = -reach; y <= reach; y += 1.0) {
            vec2 d = vec2(float(x), y);
            vec4 v = fwSample(uv + d / iResolution);
            vec4 dv = v - c;
            // A sample counts less the farther away it is and the more its colour, alpha included,
            // differs from the centre. Noise is averaged out while edges stay sharp. Dividing by
            // total cancels the constant factors.
            float w = exp(-dot(d, d) / (2.0 * sigma * sigma)) / (2.0 * PI * sigma * sigma) *
                      exp(-dot(dv, dv) / (2.0 * tau * tau)) / (sqrt(2.0 * PI) * tau);
            sum += w * v;
            total += w;
        }
    }
    return total > 0.0 ? sum / total : c;
}
);

const char* const kGradient = FW_GLSL(
uniform float gRadius;
uniform float gGradientRadius;
vec4 transition(vec2 uv) {
    // In pixels, so the shape is a circle on any frame. On 1920 x 1080 with the defaults R is 540
    // and alpha falls from 1 at 486 to 0 at 540; the colour is not touched.
    float R = 0.5 * min(iResolution.x, iResolution.y) * gRadius;
    float d = length((uv - 0.5) * iResolution);
    return vec4(INPUT(uv).rgb, 1.0 - fwSmoothstep((1.0 - gGradientRadius) * R, R, d));
}
);

const char* const kMask = FW_GLSL(
uniform float radius;
vec4 transition(vec2 uv) {
    float R = 0.5 * min(iResolution.x, iResolution.y) * radius;
    vec2 p = (uv - 0.5) * iResolution;
    // Signed distance to a frame-sized rectangle with corners of radius R, negative inside. Radius
    // 0 keeps the whole frame, and radius 1 rounds the short sides into half circles, or gives a
    // full circle on a square frame.
    float b = length(max(abs(p) - iResolution * 0.5 + R, 0.0)) - R;
    return vec4(INPUT(uv).rgb, b <= 0.0 ? 1.0 : 0.0);
}
);

const char* const kHandDrawing = FW_GLSL(
uniform int mSize;
vec4 transition(vec2 uv) {
    // A hash of the position without the time, so a still picture gives a still drawing.
    vec2 q = fract(uv * vec2(314.159, 314.265));
    q += dot(q, q.yx + 17.17);
    vec2 r = fract(vec2((q.x + q.y) * q.x, 2.0 * q.x * q.y));
    float a = 6.2831853 * r.x;
    // The square root spreads the points evenly over the disc; without it they would crowd at the
    // centre. The reach is mSize pixels.
    vec2 o = vec2(sin(a), cos(a)) * sqrt(r.y);
    vec3 s = INPUT(uv).rgb;
    vec3 top = 1.0 - INPUT(uv + o * float(mSize) / iResolution).rgb;
    vec3 d;
    for (int i = 0; i < 3; ++i) {
        // Divides the inverted neighbour by the inverted pixel. Equal colours give 1, which is
        // white paper; a pixel of 0.5 beside a neighbour of 0.8 gives 0.2 / 0.5 = 0.4, a pencil
        // line. A full channel is taken out first because its divisor is zero.
        d[i] = s[i] >= 1.0 ? 1.0 : min(1.0, top[i] / (1.0 - s[i]));
        d[i] = top[i] < 0.0 ? 0.0 : d[i];
    }
    float g = dot(d, vec3(0.3, 0.59, 0.11));
    // Cubing darkens the lines and leaves white alone: 0.4 becomes 0.064.
    return vec4(vec3(g * g * g), 1.0);
}
);

const char* const kOled = FW_GLSL(
uniform float oled_display_scale;
vec4 transition(vec2 uv) {
    vec2 panel = max(vec2(128.0) * oled_display_scale, vec2(0.0001));
    // All pixels of a cell read the cell's centre, which gives 128 x 128 flat cells at scale 1.
    // The thirds of a cell then show its blue, green and red from left to right.
    vec4 c = INPUT((floor(panel * uv) + 0.5) / panel);
    float f = fract(panel.x * uv.x);
    if (f < 1.0 / 3.0) return vec4(0.0, 0.0, c.b, c.a);
    if (f < 2.0 / 3.0) return vec4(0.0, c.g, 0.0, c.a);
    return vec4(c.r, 0.0, 0.0, c.a);
}
);

// Hue in degrees, saturation and value to RGB by sixths; a sector outside 0 to 4 takes the sixth's rule.
const char* const kRainbow = FW_GLSL(
uniform float zoom_factor;
vec3 fwHsvToRgb(float h, float s, float v) {
    // Without saturation the hue has no effect, so grey is returned directly.
    if (s <= 0.00001) return vec3(v);
    float sector = floor(h / 60.0);
    float f = h / 60.0 - sector;
    float p = v * (1.0 - s);
    float q = v * (1.0 - s * f);
    float t = v * (1.0 - s * (1.0 - f));
    if (sector == 0.0) return vec3(v, t, p);
    if (sector == 1.0) return vec3(q, v, p);
    if (sector == 2.0) return vec3(p, v, t);
    if (sector == 3.0) return vec3(p, q, v);
    if (sector == 4.0) return vec3(t, p, v);
    return vec3(v, p, q);
}
float fwRainbowT(vec2 uv) {
    float z = max(zoom_factor, 0.0001);
    // Scales about the middle row. At zoom 2 the rows from 0.25 to 0.75 cover 0 to 1 and the
    // others fall outside; at 0.1 the whole frame covers just 0.45 to 0.55, so the hue hardly
    // changes.
    return (uv.y - (1.0 - 1.0 / z) / 2.0) * z;
}
);

const char* const kRainbow1 = FW_GLSL(
vec4 transition(vec2 uv) {
    vec4 c = INPUT(uv);
    float v = max(c.r, max(c.g, c.b));
    // Black has no saturation, and the test keeps the division off zero.
    float s = v < 0.00001 ? 0.0 : (v - min(c.r, min(c.g, c.b))) / v;
    // Saturation and value come from the picture and the hue from the row alone, so greys stay
    // grey.
    vec3 rgb = fwHsvToRgb(360.0 * fwRainbowT(uv), s, v);
    // The swizzle swaps red and blue, so hue 0 comes out blue.
    return vec4(rgb.bgr, c.a);
}
);

const char* const kRainbow2 = FW_GLSL(
vec4 transition(vec2 uv) {
    vec4 c = INPUT(uv);
    float v = max(c.r, max(c.g, c.b));
    // Full saturation tints greys too. The hue runs from 120 down to 30 as fwRainbowT goes from 0
    // to 1, before red and blue are swapped.
    vec3 rgb = fwHsvToRgb(30.0 + (1.0 - fwRainbowT(uv)) * 90.0, 1.0, v);
    return vec4(rgb.bgr, c.a);
}
);

const char* const kAibao = FW_GLSL(
vec4 transition(vec2 uv) { return fwLightness(INPUT(uv)); }
);

const char* const kLine1 = FW_GLSL(
vec4 transition(vec2 uv) {
    vec3 c = INPUT(uv).rgb;
    // The pixel's own red and green are the offset, as fractions of the frame: red 0.2 and green
    // 0.1 compare it with points 0.2 across and 0.1 along on both sides. Where both are zero it
    // meets itself, and the strict test gives black.
    bool lit = c.b > 0.03 && c.b > INPUT(uv + c.rg).b && c.b > INPUT(uv - c.rg).b;
    return vec4(vec3(lit ? 1.0 : 0.0), 1.0);
}
);

// Beyond an edge of 2 the line is black anyway; the bound keeps e^32 finite.
const char* const kLine2 = FW_GLSL(
vec4 transition(vec2 uv) {
    float e = min(fwidth(16.0 * INPUT(uv).r), 2.0);
    // The high power acts almost as a switch: e 0.5 stays white, and black is reached at about
    // 0.755, a change in red of some 0.047 between pixels. Alpha gets the same value.
    return vec4(1.0 - 8000.0 * pow(e, 32.0));
}
);

// Even areas give 1, which is white, and changes darken: a step of 0.1 between pixels gives
// exp(-1), about 0.37. Each channel is treated separately, so edges can be coloured.
const char* const kCartoon = FW_GLSL(
vec4 transition(vec2 uv) { return exp(-10.0 * fwidth(INPUT(uv))); }
);

const char* const kNegativeBlue = FW_GLSL(
uniform float strength;
vec4 transition(vec2 uv) {
    vec4 c = INPUT(uv);
    float g = dot(c.rgb, vec3(0.299, 0.587, 0.114));
    // Strength pulls the two curves apart. At 0 both equal g and the result is grey; at 0.8 a g of
    // 0.5 gives red 0.9 and green and blue 0.1.
    float c1 = 0.5 + 0.5 * strength;
    float c2 = 0.5 - 0.5 * strength;
    // Both halves of the curve meet at c2 for g 0.5, and the curve below meets at c1 in the same
    // way, so there is no visible step.
    float x = g <= 0.5 ? 2.0 * c2 * g : c2 + (1.0 - c1) * (g - 0.5) / 0.5;
    float y = g <= 0.5 ? 2.0 * c1 * g : c1 + (1.0 - c1) * (g - 0.5) / 0.5;
    return vec4(y, x, x, c.a);
}
);

const char* const kColorGray = FW_GLSL(
vec4 transition(vec2 uv) {
    vec4 c = INPUT(uv);
    // The change text passed for this filter describes this same rule, so the two must be altered
    // together. The program may read no pixel but its own, because the filter is declared
    // pointwise.
    float g = max(c.r, max(c.g, c.b));
    return vec4(g, g, g, 1.0);
}
);

const char* const kKaleidoscope = FW_GLSL(
float fwAngle(vec2 p, vec2 o) { vec2 d = p - o; return dot(d, d) > 0.0 ? degrees(atan(d.y, d.x)) : 0.0; }
vec2 fwDir(float a) { return vec2(cos(radians(a)), sin(radians(a))); }
vec4 transition(vec2 uv) {
    vec2 P = uv * iResolution;
    float i = P.y;
    // T, L and R are the corners of an equilateral triangle, 0.8 of the frame high. At a height of
    // 1080 it is 864 high and k is about 499.
    vec2 T = vec2(0.5, 0.88333) * iResolution;
    float y0 = 0.08333 * iResolution.y;
    float k = (T.y - y0) * tan(radians(30.0));
    vec2 L = vec2(T.x - k, y0);
    vec2 R = vec2(T.x + k, y0);
    float aT = fwAngle(P, T);
    float aL = fwAngle(P, L);
    float aR = fwAngle(P, R);
    float dT = distance(P, T);
    float dL = distance(P, L);
    float dR = distance(P, R);
    // Pixels inside the triangle meet none of the conditions below and show the picture unchanged.
    vec2 Q = P;
    // The angle ranges overlap, so the first match decides and the order of the branches matters.
    // Most branches measure distance and angle from one corner, turn the angle, and lay the result
    // off from the same or another corner.
    if (i <= T.y && aL > 60.0 && aL <= 120.0) Q = T + dT * fwDir(aT + 60.0);
    else if (i <= T.y && aR > 60.0 && aR <= 120.0) Q = T + dT * fwDir(aT - 60.0);
    else if (aT >= 0.0 && aT < 60.0) Q = T + dT * fwDir(aT - 120.0);
    else if (aT >= 60.0 && aT < 120.0) Q = T + dT * fwDir(aT + 180.0);
    else if (aT >= 120.0 && aT < 180.0) Q = T + dT * fwDir(aT + 120.0);
    else if (aR >= 0.0 && aR < 60.0) Q = R + dR * fwDir(aR + 120.0);
    else if (aR >= -60.0 && aR < 0.0) Q = R + dR * fwDir(120.0 - aR);
    else if (aR >= -120.0 && aR < -60.0) Q = L + dR * fwDir(aR + 120.0);
    else if (aR >= -180.0 && aR < -120.0 && aL >= -60.0 && aL < 0.0) Q = vec2(P.x, y0 - i);
    else if (aL >= -120.0 && aL < -60.0) Q = R + dL * fwDir(aL - 120.0);
    else if (aL > -180.0 && aL < -120.0) Q = L + dL * fwDir(-aL - 120.0);
    else if (aL > 120.0 && aL <= 181.0) Q = L + dL * fwDir(aL - 120.0);
    return INPUT(Q / iResolution);
}
);

const char* const kMagnifier = FW_GLSL(
uniform float center_x;
uniform float center_y;
uniform float magnification;
uniform float lens_radius;
uniform float border_thickness;
uniform float border_alpha;
vec4 transition(vec2 uv) {
    vec2 c = vec2(center_x, center_y);
    // Measured in pixels, so the lens is round on any frame.
    float d = length((uv - c) * iResolution);
    float R = lens_radius * min(iResolution.x, iResolution.y);
    // Reading nearer to the centre enlarges: at magnification 2 a point 0.1 away shows what lies
    // 0.05 away.
    if (d < R) return INPUT(c + (uv - c) / max(magnification, 0.0001));
    // The ring's thickness is in pixels, while the lens radius is a share of the shorter side.
    // border_alpha is the share of the picture in the ring: 0.6 mixes in 40% white, and 1 makes
    // the ring vanish.
    if (d < R + border_thickness) return vec4(mix(vec3(1.0), INPUT(uv).rgb, border_alpha), 1.0);
    return INPUT(uv);
}
);

const char* const kWb3 = FW_GLSL(
vec4 transition(vec2 uv) {
    if (uv.y > 0.7 || uv.y < 0.3) {
        // The upper and lower bands show the middle third of the picture, enlarged three times, as
        // the grey of its largest channel. Alpha takes that grey too, so dark parts become
        // transparent.
        vec4 z = clamp(INPUT((uv - 0.5) / 3.0 + 0.5), 0.0, 1.0);
        return vec4(max(z.r, max(z.g, z.b)));
    }
    vec4 s = INPUT(uv);
    // Alpha is part of the sum, so an opaque mid grey of 0.5 has k 1.5 and is lifted by 0.15 to
    // 0.65.
    float k = 0.3 * s.r + 0.6 * s.g + 0.1 * s.b + s.a;
    return s + (vec4(k, k, k, 1.0) - 0.5) * 0.15;
}
);

const char* const kSplit22 = FW_GLSL(
vec4 transition(vec2 uv) {
    // Each half runs through the whole picture: 0.25 and 0.75 both read 0.5. The middle line
    // belongs to the first half and reads 1.
    return INPUT(vec2(uv.x <= 0.5 ? 2.0 * uv.x : 2.0 * uv.x - 1.0, uv.y <= 0.5 ? 2.0 * uv.y : 2.0 * uv.y - 1.0));
}
);

const char* const kSplit23 = FW_GLSL(
vec4 transition(vec2 uv) {
    float column = float(int(3.0 * uv.x));
    float row = float(int(2.0 * uv.y));
    // A tile is a third of the width by half the height, so it is narrower than the frame. Reading
    // just the middle two thirds, from 1/6 to 5/6, keeps the proportions.
    return INPUT(vec2((3.0 * uv.x - column) * 2.0 / 3.0 + 1.0 / 6.0, 2.0 * uv.y - row));
}
);

// Outside the lens (rho >= m) asin has no value: the frame shows as it is.
const char* const kSpherize = FW_GLSL(
uniform float center_x;
uniform float center_y;
uniform float fRadius;
vec4 transition(vec2 uv) {
    vec2 O = vec2(center_x, center_y) * iResolution;
    float m = max(fRadius * min(iResolution.x, iResolution.y), 0.0001);
    vec2 d = uv * iResolution - O;
    float rho = length(d);
    vec4 s = INPUT(uv);
    if (rho >= m) return vec4(s.rgb, 1.0);
    vec2 direction = rho > 0.0 ? d / rho : vec2(0.0);
    // Maps the share of the radius through asin, scaled so that the rim stays in place. Halfway
    // out asin(0.5) / 1.5708 is 1/3, so the centre looks enlarged.
    vec2 lens = O + asin(rho / m) / 1.5707963 * m * direction;
    // Blends towards the plain picture over the last pixel before the rim, which softens the edge
    // of the lens.
    float t = smoothstep(-1.0, 1.0, rho - m);
    return vec4(mix(INPUT(lens / iResolution), s, t).rgb, 1.0);
}
);

const char* const kBorder = FW_GLSL(
uniform float border_size;
uniform float col_r;
uniform float col_g;
uniform float col_b;
uniform float col_a;
vec4 transition(vec2 uv) {
    // Size counts in 200ths of the shorter side, and the last division makes the border equally
    // thick in pixels all round. Size 5 on 1920 x 1080 gives 27 pixels; 100 covers the whole
    // frame.
    vec2 e = min(iResolution.x, iResolution.y) * border_size / 200.0 / iResolution;
    if (uv.x < e.x || uv.x > 1.0 - e.x || uv.y < e.y || uv.y > 1.0 - e.y) return vec4(col_r, col_g, col_b, col_a);
    return INPUT(uv);
}
);

// The helper text comes first because GLSL needs a function declared before it is called.
const std::string kDenoiseBody = std::string(kLightness) + kDenoise;
const std::string kGradientBody = std::string(kSmoothEdges) + kGradient;
const std::string kRainbow1Body = std::string(kRainbow) + kRainbow1;
const std::string kRainbow2Body = std::string(kRainbow) + kRainbow2;
const std::string kAibaoBody = std::string(kLightness) + kAibao;

constexpr VE_PROPERTY_TYPE kCate1ImageFiltersDbl = VE_PROPERTY_DOUBLE;
constexpr VE_PROPERTY_TYPE kInt = VE_PROPERTY_INT;

}  // namespace

// The bool row fills minimum, maximum and step with zeros just to complete the row; cate1Item does
// not read them.
FW_CATE1(denoise_filter, "denoise", kDenoiseBody.c_str(),
         {kCate1ImageFiltersDbl, "Deviation:", "uSigma", 5.0, 3.5, 6.5, 0.1}, {kCate1ImageFiltersDbl, "Coefficient:", "uKSigma", 2.0, 0.5, 3.5, 0.1},
         {kCate1ImageFiltersDbl, "Threshold:", "uThreshold", 0.3, 0.01, 2.0, 0.1},
         {VE_PROPERTY_BOOL, "Auto Levels:", "enable_aibao", 0.0, 0.0, 0.0, 0.0})
FW_CATE1(gradient_filter, "gradient", kGradientBody.c_str(), {kCate1ImageFiltersDbl, "Radius:", "gRadius", 1.0, 0.0, 1.0, 0.1},
         {kCate1ImageFiltersDbl, "Gradient:", "gGradientRadius", 0.1, 0.0, 1.0, 0.1})
FW_CATE1(mask_filter, "mask", kMask, {kCate1ImageFiltersDbl, "Radius:", "radius", 1.0, 0.0, 1.0, 0.1})
FW_CATE1(hand_drawing_filter, "hand_drawing", kHandDrawing, {kInt, "Size:", "mSize", 9, 1, 100, 1})
FW_CATE1(oled_filter, "oled", kOled, {kCate1ImageFiltersDbl, "Display Size:", "oled_display_scale", 1.0, 0.1, 5.0, 1.0})
FW_CATE1(rainbow1_filter, "rainbow1", kRainbow1Body.c_str(),
         {kCate1ImageFiltersDbl, "Zoom Factor:", "zoom_factor", 1.0, 0.1, 10.0, 0.1})
FW_CATE1(rainbow2_filter, "rainbow2", kRainbow2Body.c_str(),
         {kCate1ImageFiltersDbl, "Zoom Factor:", "zoom_factor", 1.0, 0.1, 10.0, 0.1})
FW_CATE1(aibao_filter, "aibao", kAibaoBody.c_str())
FW_CATE1(line1_filter, "line1", kLine1)
FW_CATE1(line2_filter, "line2", kLine2)
FW_CATE1(cartoon_filter, "cartoon", kCartoon)
FW_CATE1(negative_blue_filter, "negative_blue", kNegativeBlue, {kCate1ImageFiltersDbl, "Strength:", "strength", 0.8, 0.0, 1.0, 0.1})
FW_CATE1_PIXEL_CHANGE(color_gray_filter, "color_gray", kColorGray, R"({"change": "grey-of-largest"})")
FW_CATE1(kaleidoscope_filter, "kaleidoscope_filter", kKaleidoscope)
FW_CATE1(magnifier_filter, "magnifier", kMagnifier, {kCate1ImageFiltersDbl, "X", "center_x", 0.5, 0.0, 1.0, 0.1},
         {kCate1ImageFiltersDbl, "Y", "center_y", 0.5, 0.0, 1.0, 0.1}, {kCate1ImageFiltersDbl, "Zoom", "magnification", 2.0, 1.0, 10.0, 0.1},
         {kCate1ImageFiltersDbl, "Radius", "lens_radius", 0.3, 0.1, 1.0, 0.1}, {kCate1ImageFiltersDbl, "Thickness", "border_thickness", 3.0, 0.0, 20.0, 0.1},
         {kCate1ImageFiltersDbl, "Alpha", "border_alpha", 0.6, 0.0, 1.0, 0.1})
FW_CATE1(wb3grid_filter, "wb3", kWb3)
FW_CATE1(split2_2_filter, "2_2", kSplit22)
FW_CATE1(split2_3_filter, "2_3", kSplit23)
FW_CATE1(spherize_filter, "spherize", kSpherize, {kCate1ImageFiltersDbl, "X", "center_x", 0.5, 0.0, 1.0, 0.1},
         {kCate1ImageFiltersDbl, "Y", "center_y", 0.5, 0.0, 1.0, 0.1}, {kCate1ImageFiltersDbl, "Radius", "fRadius", 0.3, 0.1, 1.0, 0.1})
FW_CATE1(border_filter, "border", kBorder, {kCate1ImageFiltersDbl, "Size", "border_size", 5.0, 0.0, 100.0, 1.0},
         {kCate1ImageFiltersDbl, "R", "col_r", 1.0, 0.0, 1.0, 0.1}, {kCate1ImageFiltersDbl, "G", "col_g", 1.0, 0.0, 1.0, 0.1},
         {kCate1ImageFiltersDbl, "B", "col_b", 1.0, 0.0, 1.0, 0.1}, {kCate1ImageFiltersDbl, "Alpha", "col_a", 1.0, 0.0, 1.0, 0.1})
