// The colour editor's general program on the processor (ColourEditorPixels.h). The steps are written
// once over vectors of pixels (the compiler's vector types: four lanes in the plain build, eight in
// the AVX2 one, the same operations in the same order, so that both write the same bytes), each
// stage that a setting at zero leaves unchanged left out, as x + 0 and x * 1 are x. Branches of the
// program become selections. The program's sine, powers and logarithms are the rasteriser's usual
// forms: the sine reduced to an eighth of a turn and a polynomial there, a power as
// 2^(exponent x log2 base), each with polynomials exact to about a unit in the last place; a
// quotient is the product with the divisor's reciprocal, as the program's compiler makes it.

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "gl/ProcessorLoops.h"
#include "gl/YuvToRgba.h"
#include "vfilter/ColourEditorPixels.h"

namespace {

constexpr float kGeneralColourPi = 3.1415926f;
constexpr int kGeneralColourRanges = 7;
constexpr float kGeneralHueMin[kGeneralColourRanges] = {0.77f, -0.04f, -0.04f, 0.09f, 0.33f, 0.46f, 0.57f};
constexpr float kGeneralHueMax[kGeneralColourRanges] = {1.16f, 0.29f, 0.29f, 0.53f, 0.66f, 0.77f, 0.97f};

// The tone controls' sum of differences, a function of the luma alone, is taken from tables of it:
// every kToneSteps-th of the range (the curves' corners at 0.45, 0.525 and 0.55 fall on steps) and
// every kFineToneSteps-th below kFineToneTop, where the shadows' seventh root rises steepest, and
// read between the two nearest entries. That is within a hundred-thousandth of the curves.
constexpr int kToneSteps = 4000;
constexpr int kFineToneSteps = 4096;
constexpr float kFineToneTop = 1.0f / 64.0f;

}  // namespace

// The settings as the program works them out for each pixel, made once for many rows.
struct GeneralColourTerms {
    float balance[3];
    float tintFactor;
    bool tone;
    // Each tone control's |value x 0.01| (0: left out) and which of its two curves it takes.
    float highlights, shadows, whites, blacks;
    bool highlightsUp, shadowsUp, whitesUp, blacksUp;
    float darkPoint, lightPoint, slope, lift, saturation, vibrance;
    bool hsl;
    int rangeCount;
    int ranges[kGeneralColourRanges];
    float shift[kGeneralColourRanges][3];  // each set range's three shifts x 0.01
    // With `tone`: the tone stage's difference at each fine step of the luma below kFineToneTop
    // (kFineToneSteps + 1 entries), then at each step of the whole range (kToneSteps + 1).
    std::vector<float> toneSteps;
};

namespace {

void generalColourTermsInto(const GeneralColourSettings& s, GeneralColourTerms& t) {
    for (int c = 0; c < 3; ++c) {
        t.balance[c] = s.balance[c];
    }
    t.tintFactor = s.plain.tint * 0.01f + 1.0f;
    const auto weight = [](int control) { return std::fabs(static_cast<float>(control) * 0.01f); };
    t.highlights = weight(s.highlights);
    t.shadows = weight(s.shadows);
    t.whites = weight(s.whites);
    t.blacks = weight(s.blacks);
    t.highlightsUp = s.highlights >= 0;
    t.shadowsUp = s.shadows >= 0;
    t.whitesUp = s.whites > 0;
    t.blacksUp = s.blacks > 0;
    t.tone = s.highlights != 0 || s.shadows != 0 || s.whites != 0 || s.blacks != 0;
    const float exposure = static_cast<float>(s.plain.exposure) * 0.01f * 0.3f;
    t.darkPoint = 0.5f * (1.0f - exposure);
    t.lightPoint = 0.5f * (1.0f + exposure);
    t.slope = s.plain.contrastSlope;
    t.lift = static_cast<float>(s.plain.brightness) * 0.01f * 0.25f;
    t.saturation = static_cast<float>(s.plain.saturation + 100) * 0.01f;
    t.vibrance = static_cast<float>(s.plain.vibrance) * 0.01f;
    for (int range = 0; range < kGeneralColourRanges; ++range) {
        const int* shift = s.hsl[range];
        if (shift[0] == 0 && shift[1] == 0 && shift[2] == 0) {
            continue;
        }
        for (int c = 0; c < 3; ++c) {
            t.shift[t.rangeCount][c] = static_cast<float>(shift[c]) * 0.01f;
        }
        t.ranges[t.rangeCount++] = range;
    }
    t.hsl = t.rangeCount > 0;
}

#define FW_GC_INLINE inline __attribute__((always_inline))

// The vector operations the steps use, over a float vector F and its int vector I of as many lanes.
// Every function is inlined (no lambdas either): a vector of eight lanes must never be handed across
// a call between the AVX2 loop and code built without AVX, whose calling conventions differ.
template <typename F, typename I>
struct GeneralColourOps {
    static FW_GC_INLINE F all(float v) { return F{} + v; }
    static FW_GC_INLINE F min(F a, F b) { return a < b ? a : b; }
    static FW_GC_INLINE F max(F a, F b) { return a > b ? a : b; }
    static FW_GC_INLINE F clamp01(F v) { return min(max(v, all(0.0f)), all(1.0f)); }
    static FW_GC_INLINE I bits(F v) {
        I out;
        std::memcpy(&out, &v, sizeof out);
        return out;
    }
    static FW_GC_INLINE F floats(I v) {
        F out;
        std::memcpy(&out, &v, sizeof out);
        return out;
    }
    // Whether any lane of a comparison's mask is set.
    static FW_GC_INLINE bool any(I mask) {
        constexpr int lanes = static_cast<int>(sizeof(I) / sizeof(int32_t));
        int32_t set = 0;
        for (int lane = 0; lane < lanes; ++lane) {
            set |= mask[lane];
        }
        return set != 0;
    }
    static FW_GC_INLINE F abs(F v) { return floats(bits(v) & 0x7fffffff); }
    static FW_GC_INLINE F floor(F v) {
        const F truncated = __builtin_convertvector(__builtin_convertvector(v, I), F);
        return truncated > v ? truncated - 1.0f : truncated;
    }
    static FW_GC_INLINE F fract(F v) { return v - floor(v); }

    // sin(x): x reduced to within an eighth of a turn of a multiple of a quarter turn (in three
    // parts of pi / 4 for precision), then the sine's or the cosine's polynomial there.
    static FW_GC_INLINE F sin(F x) {
        I sign = bits(x) & static_cast<int32_t>(0x80000000u);
        x = abs(x);
        I octant = __builtin_convertvector(x * 1.27323954473516f, I);
        octant = (octant + 1) & ~1;
        const F y = __builtin_convertvector(octant, F);
        sign ^= (octant & 4) << 29;
        const I sinePolynomial = (octant & 2) == 0;
        x = ((x + y * -0.78515625f) + y * -2.4187564849853515625e-4f) + y * -3.77489497744594108e-8f;
        const F z = x * x;
        F cosine = ((2.443315711809948e-5f * z + -1.388731625493765e-3f) * z + 4.166664568298827e-2f) * z * z;
        cosine = cosine - z * 0.5f + 1.0f;
        const F sine = ((-1.9515295891e-4f * z + 8.3321608736e-3f) * z + -1.6666654611e-1f) * z * x + x;
        return floats(bits(sinePolynomial ? sine : cosine) ^ sign);
    }

    // log2(x) for x >= 0 (-inf at 0): the exponent plus ln of the mantissa in [sqrt(1/2), sqrt(2))
    // by its polynomial, in base 2.
    static FW_GC_INLINE F log2(F x) {
        const I b = bits(x);
        I exponent = ((b >> 23) & 0xff) - 127;
        F m = floats((b & 0x007fffff) | 0x3f800000);
        const I high = m > 1.41421356f;
        m = high ? m * 0.5f : m;
        exponent = exponent - high;  // high is -1 where set
        const F f = m - 1.0f;
        const F z = f * f;
        F p = 7.0376836292e-2f * f + -1.1514610310e-1f;
        p = p * f + 1.1676998740e-1f;
        p = p * f + -1.2420140846e-1f;
        p = p * f + 1.4249322787e-1f;
        p = p * f + -1.6668057665e-1f;
        p = p * f + 2.0000714765e-1f;
        p = p * f + -2.4999993993e-1f;
        p = p * f + 3.3333331174e-1f;
        const F ln = f + (p * f * z - z * 0.5f);
        const F out = __builtin_convertvector(exponent, F) + ln * 1.44269504088896341f;
        return x > 0.0f ? out : all(-INFINITY);
    }

    // 2^y: a whole power of two times 2^f by its polynomial, f within a half of zero; 0 below 2^-126.
    static FW_GC_INLINE F exp2(F y) {
        const I small = y < -126.0f;
        y = min(max(y, all(-126.0f)), all(127.0f));
        const F whole = floor(y + 0.5f);
        const F f = y - whole;
        F p = 1.535336188319500e-4f * f + 1.339887440266574e-3f;
        p = p * f + 9.618437357674640e-3f;
        p = p * f + 5.550332471162809e-2f;
        p = p * f + 2.402264791363012e-1f;
        p = p * f + 6.931472028550421e-1f;
        const F fraction = p * f + 1.0f;
        const F scale = floats((__builtin_convertvector(whole, I) + 127) << 23);
        return small ? all(0.0f) : fraction * scale;
    }

    static FW_GC_INLINE F pow(F base, float exponent) { return exp2(log2(base) * exponent); }
    static FW_GC_INLINE F pow(F base, F exponent) { return exp2(log2(base) * exponent); }

    static FW_GC_INLINE F highlightTarget(F l, bool up) {
        constexpr float pi = kGeneralColourPi;
        if (up) {
            const F x = max(l, all(0.525f));
            const F t = 0.5f + 0.5f * sin(pow((x - 0.5f) * 2.0f, 0.9f) * pi * 0.5f);
            return l < 0.525f ? t * (1.0f / 0.525f) * l : t;
        }
        const F x = max(l, all(0.55f)) - 0.05f;
        const F t = pow(x, exp2(pow(x, 2.5f) * 2.32192809488736235f)) + 0.11f;
        return l < 0.55f ? t * (1.0f / 0.55f) * l : t;
    }

    static FW_GC_INLINE F shadowTarget(F l, bool up) {
        constexpr float pi = kGeneralColourPi;
        if (up) {
            const F x = min(all(0.55f), l);
            const F t = pow(x * (1.0f / 0.55f), 1.0f / 7.0f) - 0.4f;
            return l > 0.55f ? 1.0f - (1.0f - t) * (1.0f / 0.45f) * (1.0f - l) : t;
        }
        const F m = 1.0f - l;
        const F x = max(all(0.45f), m);
        const F u = 0.43f + 0.57f * sin(pow((x - 0.43f) * (1.0f / 0.57f), 0.8f) * pi * 0.5f);
        return m < 0.45f ? 1.0f - u * (1.0f / 0.45f) * m : 1.0f - u;
    }

    static FW_GC_INLINE F whiteTarget(F l, bool up) {
        constexpr float pi = kGeneralColourPi;
        if (up) {
            const F near = l + 0.05f;
            return pow(l, 1.0f - sin(near * near * pi * 0.5f));
        }
        return pow(l, exp2(l * l * l * 1.58496250072115618f));
    }

    static FW_GC_INLINE F blackTarget(F l, bool up) {
        constexpr float pi = kGeneralColourPi;
        const F m = 1.0f - l;
        if (up) {
            return 1.0f - pow(m, exp2(m * m * m * 1.58496250072115618f));
        }
        const F near = m + 0.05f;
        return 1.0f - pow(m, 1.0f - sin(near * near * pi * 0.5f));
    }

    // hsv2rgb's channel at `offset` on the hue circle: its distance there, mixed with white by the
    // saturation.
    static FW_GC_INLINE F hsvChannel(F hue, F saturation, F value, float offset) {
        const F p = abs(fract(hue + offset) * 6.0f - 3.0f);
        const F c = clamp01(p - 1.0f);
        return value * (1.0f + saturation * (c - 1.0f));
    }

    static FW_GC_INLINE I level(F v) {
        return __builtin_convertvector(clamp01(v) * 255.0f + 0.5f, I);
    }

    // A run of pixels the steps go through together, kVectors vectors of them: each step is a loop
    // over the run's vectors, whose turns do not wait for each other, so that the processor works
    // on several at once (one vector through the whole program would wait on each result in turn).
    static constexpr int kVectors = 8;
    struct Run {
        I pixel[kVectors];
        F r[kVectors], g[kVectors], b[kVectors];
    };

    // The tone stage's difference for luma `l`, worked out.
    static FW_GC_INLINE F toneDifference(const GeneralColourTerms& t, F l) {
        F delta = all(0.0f);
        if (t.highlights != 0.0f) {
            delta = delta + (highlightTarget(l, t.highlightsUp) - l) * t.highlights;
        }
        if (t.shadows != 0.0f) {
            delta = delta + (shadowTarget(l, t.shadowsUp) - l) * t.shadows;
        }
        if (t.whites != 0.0f) {
            delta = delta + (whiteTarget(l, t.whitesUp) - l) * t.whites;
        }
        if (t.blacks != 0.0f) {
            delta = delta + (blackTarget(l, t.blacksUp) - l) * t.blacks;
        }
        return delta;
    }

    // The tone stage's difference for luma `l` from the tables, read between the two nearest entries.
    static FW_GC_INLINE F tabledToneDifference(const GeneralColourTerms& t, F l) {
        constexpr float fineScale = kFineToneSteps / kFineToneTop;
        const I fine = l < kFineToneTop;
        const F at = fine ? max(l * fineScale, all(0.0f))
                          : min(l * static_cast<float>(kToneSteps), all(static_cast<float>(kToneSteps)));
        I below = __builtin_convertvector(at, I);
        below = below < kToneSteps ? below : below - 1;
        const F part = at - __builtin_convertvector(below, F);
        // The fine entries first, then the others.
        below = fine ? below : below + (kFineToneSteps + 1);
        F low;
        F high;
        constexpr int lanes = static_cast<int>(sizeof(I) / sizeof(int32_t));
        const float* table = t.toneSteps.data();
        for (int lane = 0; lane < lanes; ++lane) {
            low[lane] = table[below[lane]];
            high[lane] = table[below[lane] + 1];
        }
        return low + (high - low) * part;
    }

    static FW_GC_INLINE void tone(const GeneralColourTerms& t, Run& run) {
        for (int v = 0; v < kVectors; ++v) {
            const F l = run.r[v] * 0.299f + run.g[v] * 0.587f + run.b[v] * 0.114f;
            const F delta = tabledToneDifference(t, l);
            run.r[v] = clamp01(run.r[v] + delta);
            run.g[v] = clamp01(run.g[v] + delta);
            run.b[v] = clamp01(run.b[v] + delta);
        }
    }

    // `count` + 1 entries of the tone stage's difference at luma 0, top / count, ... top, added to
    // `table`.
    static void toneTable(const GeneralColourTerms& t, int count, float top, std::vector<float>& table) {
        constexpr int lanes = static_cast<int>(sizeof(I) / sizeof(int32_t));
        for (int first = 0; first <= count; first += lanes) {
            F l;
            for (int lane = 0; lane < lanes; ++lane) {
                l[lane] = std::fmin(static_cast<float>(first + lane) / static_cast<float>(count), 1.0f) * top;
            }
            const F delta = toneDifference(t, l);
            for (int lane = 0; lane < lanes && first + lane <= count; ++lane) {
                table.push_back(delta[lane]);
            }
        }
    }

    // Back into the colour solid as the plain program has it (no HSL range set).
    static FW_GC_INLINE void intoSolid(F& r, F& g, F& b) {
        const F top = max(r, max(g, b));
        const F span = top - min(r, min(g, b));
        const F s = clamp01(span / (top + 1.0e-10f));
        const F scale = s / (span + 1.0e-10f);
        const F value = clamp01(top);
        r = value * (1.0f - (top - r) * scale);
        g = value * (1.0f - (top - g) * scale);
        b = value * (1.0f - (top - b) * scale);
    }

    // rgb2hsv as the filters' GLSL has it, its mixes by 0 or 1 as selections.
    static FW_GC_INLINE void toHsv(F r, F g, F b, F& hue, F& saturation, F& value) {
        const I blueBelow = g >= b;
        const F px = blueBelow ? g : b;
        const F py = blueBelow ? b : g;
        const F pz = blueBelow ? all(0.0f) : all(-1.0f);
        const F pw = blueBelow ? all(-1.0f / 3.0f) : all(2.0f / 3.0f);
        const I redAbove = r >= px;
        const F qx = redAbove ? r : px;
        const F qy = py;
        const F qz = redAbove ? pz : pw;
        const F qw = redAbove ? px : r;
        const F d = qx - min(qw, qy);
        hue = abs(qz + (qw - qy) * (1.0f / (6.0f * d + 1.0e-10f)));
        saturation = d * (1.0f / (qx + 1.0e-10f));
        value = qx;
    }

    static FW_GC_INLINE void shiftRanges(const GeneralColourTerms& t, Run& run) {
        constexpr float pi = kGeneralColourPi;
        F hue[kVectors], saturation[kVectors], value[kVectors], h[kVectors], ws[kVectors];
        F shiftHue[kVectors], shiftSaturation[kVectors], shiftValue[kVectors];
        for (int v = 0; v < kVectors; ++v) {
            toHsv(run.r[v], run.g[v], run.b[v], hue[v], saturation[v], value[v]);
            h[v] = hue[v] < 0.06f ? hue[v] + 1.0f : hue[v];
            shiftHue[v] = all(0.0f);
            shiftSaturation[v] = all(0.0f);
            shiftValue[v] = all(0.0f);
        }
        // A sine only for vectors that need it: lanes a selection drops take none.
        for (int v = 0; v < kVectors; ++v) {
            const I pale = saturation[v] <= 0.17f;
            ws[v] = any(pale) ? (pale ? sin(saturation[v] * (1.0f / 0.34f) * pi) : all(1.0f)) : all(1.0f);
        }
        for (int k = 0; k < t.rangeCount; ++k) {
            const int i = t.ranges[k];
            const float lo = kGeneralHueMin[i];
            const float hi = kGeneralHueMax[i];
            for (int v = 0; v < kVectors; ++v) {
                const I inside = i == 0 ? ((h[v] >= 0.77f) & (h[v] < 1.16f))
                                 : i == 1 ? ((h[v] > -0.04f) & (h[v] <= 0.24f))
                                          : ((h[v] > lo) & (h[v] <= hi));
                if (!any(inside)) {
                    continue;
                }
                const F weight = sin((h[v] - lo) * (1.0f / (hi - lo)) * pi) * ws[v];
                shiftHue[v] = inside ? shiftHue[v] + t.shift[k][0] * weight : shiftHue[v];
                shiftSaturation[v] = inside ? shiftSaturation[v] + t.shift[k][1] * weight : shiftSaturation[v];
                shiftValue[v] = inside ? shiftValue[v] + t.shift[k][2] * weight : shiftValue[v];
            }
        }
        for (int v = 0; v < kVectors; ++v) {
            const F shifted = hue[v] + shiftHue[v];
            const F s = clamp01(saturation[v] + shiftSaturation[v]);
            const F x = clamp01(value[v] + shiftValue[v]);
            run.r[v] = hsvChannel(shifted, s, x, 1.0f);
            run.g[v] = hsvChannel(shifted, s, x, 2.0f / 3.0f);
            run.b[v] = hsvChannel(shifted, s, x, 1.0f / 3.0f);
        }
    }

    // The program over a run's pixels (RGBA, one pixel a lane).
    static FW_GC_INLINE void program(const GeneralColourTerms& t, Run& run) {
        constexpr float inverseLevels = 1.0f / 255.0f;
        for (int v = 0; v < kVectors; ++v) {
            const I pixel = run.pixel[v];
            run.r[v] = __builtin_convertvector(pixel & 0xff, F) * inverseLevels * t.balance[0];
            run.g[v] = clamp01(__builtin_convertvector((pixel >> 8) & 0xff, F) * inverseLevels * t.balance[1] *
                               t.tintFactor);
            run.b[v] = __builtin_convertvector((pixel >> 16) & 0xff, F) * inverseLevels * t.balance[2];
        }
        if (t.tone) {
            tone(t, run);
        }
        for (int v = 0; v < kVectors; ++v) {
            F r = (run.r[v] - t.darkPoint) * t.slope + t.lightPoint + t.lift;
            F g = (run.g[v] - t.darkPoint) * t.slope + t.lightPoint + t.lift;
            F b = (run.b[v] - t.darkPoint) * t.slope + t.lightPoint + t.lift;
            const F y = r * 0.2125f + g * 0.7154f + b * 0.0721f;
            r = y + (r - y) * t.saturation;
            g = y + (g - y) * t.saturation;
            b = y + (b - y) * t.saturation;
            const F chroma = max(r, max(g, b)) - min(r, min(g, b));
            const F vivid = 1.0f + t.vibrance * (1.0f - clamp01(chroma));
            run.r[v] = y + (r - y) * vivid;
            run.g[v] = y + (g - y) * vivid;
            run.b[v] = y + (b - y) * vivid;
        }
        if (t.hsl) {
            shiftRanges(t, run);
        } else {
            for (int v = 0; v < kVectors; ++v) {
                intoSolid(run.r[v], run.g[v], run.b[v]);
            }
        }
        for (int v = 0; v < kVectors; ++v) {
            run.pixel[v] = level(run.r[v]) | (level(run.g[v]) << 8) | (level(run.b[v]) << 16) |
                           (run.pixel[v] & static_cast<int32_t>(0xff000000u));
        }
    }

    // Whole runs of pixels, then the rest in one run padded with black.
    static FW_GC_INLINE void apply(const GeneralColourTerms& t, uint8_t* pixels, int count) {
        constexpr int perRun = kVectors * static_cast<int>(sizeof(I) / sizeof(int32_t));
        Run run;
        int i = 0;
        for (; i + perRun <= count; i += perRun) {
            std::memcpy(run.pixel, pixels + 4 * static_cast<ptrdiff_t>(i), sizeof run.pixel);
            program(t, run);
            std::memcpy(pixels + 4 * static_cast<ptrdiff_t>(i), run.pixel, sizeof run.pixel);
        }
        if (i < count) {
            const size_t rest = 4 * static_cast<size_t>(count - i);
            std::memset(run.pixel, 0, sizeof run.pixel);
            std::memcpy(run.pixel, pixels + 4 * static_cast<ptrdiff_t>(i), rest);
            program(t, run);
            std::memcpy(pixels + 4 * static_cast<ptrdiff_t>(i), run.pixel, rest);
        }
    }
};

typedef float GeneralColourF4 __attribute__((vector_size(16)));
typedef int32_t GeneralColourI4 __attribute__((vector_size(16)));

void generalColourPlain(const GeneralColourTerms& t, uint8_t* pixels, int count) {
    GeneralColourOps<GeneralColourF4, GeneralColourI4>::apply(t, pixels, count);
}

#if FW_LOOP_AVX2_PATHS
typedef float GeneralColourF8 __attribute__((vector_size(32)));
typedef int32_t GeneralColourI8 __attribute__((vector_size(32)));

__attribute__((target("avx2"))) void generalColourAvx2(const GeneralColourTerms& t, uint8_t* pixels, int count) {
    GeneralColourOps<GeneralColourF8, GeneralColourI8>::apply(t, pixels, count);
}
#endif

#undef FW_GC_INLINE

}  // namespace

void whiteBalanceFactors(float temperature, float factors[3]) {
    // As the program has it, in float.
    const float k = (temperature * 100.0f * 0.5f + 6600.0f) * 0.01f;
    const auto clamp = [](float v) { return std::fmin(std::fmax(v, 0.0f), 1.0f); };
    if (k <= 66.0f) {
        factors[0] = 1.0f;
        factors[1] = clamp(0.3900815788f * std::log(k) - 0.6318414438f);
    } else {
        factors[0] = clamp(1.2929361861f * std::pow(k - 60.0f, -0.1332047592f));
        factors[1] = clamp(1.1298908609f * std::pow(k - 60.0f, -0.0755148492f));
    }
    factors[2] = k >= 66.0f ? 1.0f : clamp(0.5432067891f * std::log(k - 10.0f) - 1.1962540891f);
}

GeneralColour::GeneralColour(const GeneralColourSettings& settings) {
    auto terms = std::make_shared<GeneralColourTerms>();
    generalColourTermsInto(settings, *terms);
    if (terms->tone) {
        // The same operations as the loops of either kind make them, lane by lane.
        using Ops = GeneralColourOps<GeneralColourF4, GeneralColourI4>;
        terms->toneSteps.reserve(kFineToneSteps + kToneSteps + 2);
        Ops::toneTable(*terms, kFineToneSteps, kFineToneTop, terms->toneSteps);
        Ops::toneTable(*terms, kToneSteps, 1.0f, terms->toneSteps);
    }
    terms_ = std::move(terms);
}

void GeneralColour::apply(uint8_t* pixels, int count) const {
#if FW_LOOP_AVX2_PATHS
    if (yuvrgba::hasAvx2()) {
        generalColourAvx2(*terms_, pixels, count);
        return;
    }
#endif
    generalColourPlain(*terms_, pixels, count);
}
