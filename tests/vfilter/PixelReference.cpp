/*
 * Evaluates a set of image filters one pixel at a time on the CPU in double precision. Point
 * filters (key, white balance, colour edit, vignette, auto level) map one colour to another, while
 * sharpen, denoise and lens read a Picture around a position. Those reads go through one texel
 * fetch that mirrors coordinates at the borders, either directly or by way of sampleLinear. The
 * hue-based filters convert to HSV, change it and convert back, with hue counted in turns rather
 * than degrees. No state is kept between calls, so pixels can be evaluated in any order.
 */
#include "PixelReference.h"

#include <algorithm>
#include <cmath>

namespace reference {

namespace {

constexpr double kPi = 3.1415926;

double pixelReferenceClamp01(double x) {
    return std::clamp(x, 0.0, 1.0);
}

// Wraps negatives upward, so -0.2 gives 0.8; hsv2rgb relies on this to accept hues outside 0..1.
double fract(double x) {
    return x - std::floor(x);
}

// The two edges must differ, since their distance is the divisor.
double smoothstep(double e0, double e1, double x) {
    const double t = pixelReferenceClamp01((x - e0) / (e1 - e0));
    return t * t * (3.0 - 2.0 * t);
}

// Reflects an index with the edge texel repeated: for n = 4, -1 gives 0 and 4 gives 3. The second
// modulo is needed because % keeps the sign of a negative index. n must be positive.
int pixelReferenceMirror(int i, int n) {
    const int period = 2 * n;
    int m = ((i % period) + period) % period;
    return m < n ? m : period - 1 - m;
}

Color4 pixelReferenceTexel(const Picture& picture, int x, int y) {
    return toColor(picture.at(pixelReferenceMirror(x, picture.width), pixelReferenceMirror(y, picture.height)));
}

}  // namespace

// Sorts the channels with two comparisons instead of branching per sector: q[0] ends up as the
// maximum, and q[2] carries the hue offset of the sector. Pure blue gives p = {1, 0, -1, 2/3}, q =
// {1, 0, 2/3, 0} and hue 2/3.
Hsv rgb2hsv(double r, double g, double b) {
    const double kx = 0.0, ky = -1.0 / 3.0, kz = 2.0 / 3.0, kw = -1.0;
    std::array<double, 4> p = g >= b ? std::array<double, 4>{g, b, kx, ky} : std::array<double, 4>{b, g, kw, kz};
    std::array<double, 4> q = r >= p[0] ? std::array<double, 4>{r, p[1], p[2], p[0]}
                                        : std::array<double, 4>{p[0], p[1], p[3], r};
    const double d = q[0] - std::min(q[3], q[1]);
    // Keeps both divisions finite for grey (d = 0) and black (q[0] = 0); an exact grey comes out
    // with hue 0 and saturation 0.
    const double e = 1.0e-10;
    // Some sectors carry a negative offset, and abs folds it back: (1, 0, 0.5) gives -1 + 0.5/6,
    // so hue 0.917.
    return Hsv{std::abs(q[2] + (q[3] - q[1]) / (6.0 * d + e)), d / (q[0] + e), q[0]};
}

// Each channel is a clamped triangle wave over hue, shifted by a third of a turn. Saturation
// blends it towards v, so s = 0 returns v in all three channels.
std::array<double, 3> hsv2rgb(const Hsv& hsv) {
    const double k[3] = {1.0, 2.0 / 3.0, 1.0 / 3.0};
    std::array<double, 3> out{};
    for (int i = 0; i < 3; ++i) {
        const double p = std::abs(fract(hsv.h + k[i]) * 6.0 - 3.0);
        out[i] = hsv.v * (1.0 + (pixelReferenceClamp01(p - 1.0) - 1.0) * hsv.s);
    }
    return out;
}

// Alpha depends on the distance between pixel and key in a two-component chroma plane, which
// leaves brightness mostly out of the match. Spill removal is a separate test on hue and applies
// whatever the mask says.
Color4 chromaKey(const Color4& c, int keyR, int keyG, int keyB, double tolerance, double smoothness) {
    auto chroma = [](double r, double g, double b) {
        return std::array<double, 2>{-0.100644 * r - 0.338572 * g + 0.439216 * b + 0.501961,
                                     0.439216 * r - 0.398942 * g - 0.040274 * b + 0.501961};
    };
    const double kr = keyR / 255.0, kg = keyG / 255.0, kb = keyB / 255.0;
    const auto a = chroma(c.r, c.g, c.b);
    const auto k = chroma(kr, kg, kb);
    const double d = std::hypot(a[0] - k[0], a[1] - k[1]);
    // A smoothness of zero or less takes the hard cut, which also avoids dividing by zero. The
    // seventh power holds the soft edge low: halfway through the ramp the mask is 0.5^7, about
    // 0.008.
    const double mask = smoothness <= 0.0 ? (d > tolerance ? 1.0 : 0.0)
                                          : std::pow(pixelReferenceClamp01((d - tolerance) / smoothness), 7.0);
    const double kh = rgb2hsv(kr, kg, kb).h;
    Hsv hsv = rgb2hsv(c.r, c.g, c.b);
    const double h = hsv.h;
    bool spill = false;
    // The key's hue picks which band of pixel hues counts as spill; a green key (1/3) selects 0.19
    // to 0.43. Keys outside the first two ranges, greys included, use the last branch, whose band
    // lies on both sides of the hue wrap. Exact grey pixels have hue 0 and match no band.
    if (kh > 0.15 && kh <= 0.49) {
        spill = h > 0.19 && h < 0.43;
    } else if (kh > 0.49 && kh <= 0.77) {
        spill = h > 0.56 && h <= 0.67;
    } else {
        spill = (h > 0.02 && h <= 0.06) || (h >= 0.87 && h < 0.98);
    }
    Color4 out = c;
    if (spill) {
        // Dropping saturation while keeping v turns the pixel into a grey at its brightest
        // channel's level.
        hsv.s = 0.0;
        const auto rgb = hsv2rgb(hsv);
        out = Color4{rgb[0], rgb[1], rgb[2], c.a};
    }
    out.a = c.a * mask;
    return out;
}

// Returns per-channel gains. Temperature 0 gives K = 66, where all three gains are 1 (green
// computes to 1.002 and is clamped). Positive values lower red and green, negative ones lower
// green and blue. Temperature must not fall below -112, where K - 10 turns negative inside the
// logarithm.
std::array<double, 3> whiteBalance(double temperature) {
    const double K = (temperature * 100.0 * 0.5 + 6600.0) * 0.01;
    std::array<double, 3> f{};
    if (K <= 66.0) {
        f[0] = 1.0;
        f[1] = pixelReferenceClamp01(0.3900815788 * std::log(K) - 0.6318414438);
    } else {
        f[0] = pixelReferenceClamp01(1.2929361861 * std::pow(K - 60.0, -0.1332047592));
        f[1] = pixelReferenceClamp01(1.1298908609 * std::pow(K - 60.0, -0.0755148492));
    }
    f[2] = K >= 66.0 ? 1.0 : pixelReferenceClamp01(0.5432067891 * std::log(K - 10.0) - 1.1962540891);
    return f;
}

namespace {

// Returns one offset to add to all channels, not a new luma. Each slider's sign selects a curve
// and its size weights the curve's distance from l. With whites = 50 and l = 0.5 the curve gives
// about 0.687, adding about 0.093.
double toneTargets(double l, const ColorSettings& s) {
    auto highlight = [](double l, double c) {
        if (c >= 0) {
            const double x = std::max(l, 0.525);
            const double t = 0.5 + 0.5 * std::sin(std::pow((x - 0.5) / 0.5, 0.9) * kPi / 2);
            // Below the knee a straight line through zero replaces the curve and meets it at
            // 0.525, so there is no step. The other highlight and shadow curves join a line to
            // their knee in the same way.
            return l < 0.525 ? t / 0.525 * l : t;
        }
        const double x = std::max(l, 0.55);
        const double t = std::pow(x - 0.05, std::pow(5.0, std::pow(x - 0.05, 2.5))) + 0.11;
        return l < 0.55 ? t / 0.55 * l : t;
    };
    auto shadow = [](double l, double c) {
        if (c >= 0) {
            const double x = std::min(0.55, l);
            const double t = std::pow(x / 0.55, 1.0 / 7.0) - 0.4;
            return l > 0.55 ? 1 - (1 - t) / 0.45 * (1 - l) : t;
        }
        const double m = 1 - l;
        const double x = std::max(0.45, m);
        const double u = 0.43 + 0.57 * std::sin(std::pow((x - 0.43) / 0.57, 0.8) * kPi / 2);
        return m < 0.45 ? 1 - u / 0.45 * m : 1 - u;
    };
    auto white = [](double l, double c) {
        return c > 0 ? std::pow(l, 1 - std::sin(std::pow(l + 0.05, 2) * kPi / 2)) : std::pow(l, std::pow(3.0, l * l * l));
    };
    // Mirror image of white: it works on 1 - l with the two sign cases swapped.
    auto black = [](double l, double c) {
        const double m = 1 - l;
        return c > 0 ? 1 - std::pow(m, std::pow(3.0, m * m * m)) : 1 - std::pow(m, 1 - std::sin(std::pow(m + 0.05, 2) * kPi / 2));
    };
    return (highlight(l, s.highlights) - l) * std::abs(s.highlights * 0.01) +
           (shadow(l, s.shadows) - l) * std::abs(s.shadows * 0.01) + (white(l, s.whites) - l) * std::abs(s.whites * 0.01) +
           (black(l, s.blacks) - l) * std::abs(s.blacks * 0.01);
}

constexpr double kHMin[7] = {0.77, -0.04, -0.04, 0.09, 0.33, 0.46, 0.57};
constexpr double kHMax[7] = {1.16, 0.29, 0.29, 0.53, 0.66, 0.77, 0.97};
// Upper limits for membership, while kHMax sets the width of the weight curve. They differ only at
// index 1, which stops at 0.24 although its sine would reach zero at 0.29.
constexpr double kWindowHi[7] = {1.16, 0.24, 0.29, 0.53, 0.66, 0.77, 0.97};

// Expects the lifted hue used by the callers, roughly 0.06 to 1.06. Windows overlap, so one hue
// can fall in several.
bool inWindow(int i, double h) {
    if (i == 0) {
        return h >= 0.77 && h < 1.16;
    }
    return h > kHMin[i] && h <= kWindowHi[i];
}

// Everything that precedes the per-hue adjustment, shared so that colorEditor and
// nearHslWindowEdge judge the same hue. The result is not clamped and may leave 0..1.
std::array<double, 3> beforeHsl(const Color4& c, const ColorSettings& s) {
    const auto f = whiteBalance(s.temperature);
    std::array<double, 3> rgb{c.r * f[0], c.g * f[1], c.b * f[2]};
    rgb[1] = pixelReferenceClamp01(rgb[1] * (s.tint * 0.01 + 1));
    const double l = 0.299 * rgb[0] + 0.587 * rgb[1] + 0.114 * rgb[2];
    const double delta = toneTargets(l, s);
    const double E = s.exposure * 0.01 * 0.3;
    // Contrast is the slope of a line given as an angle: 0 gives 45 degrees and slope 1, 100 gives
    // 67 degrees and slope about 2.36.
    const double k = std::tan((45 + 44 * (s.contrast * 0.01 * 0.5)) / 180 * kPi);
    for (double& x : rgb) {
        x = pixelReferenceClamp01(x + delta);
        // Exposure moves the input and output pivots in opposite directions. At slope 1 this adds
        // E, so exposure 100 adds 0.3.
        x = (x - 0.5 * (1 - E)) * k + 0.5 * (1 + E);
    }
    const double y = 0.2125 * rgb[0] + 0.7154 * rgb[1] + 0.0721 * rgb[2];
    for (double& x : rgb) {
        x = y + (x - y) * (s.saturation + 100) * 0.01;
    }
    return rgb;
}

}  // namespace

Color4 colorEditor(const Color4& c, const ColorSettings& s) {
    const auto rgb = beforeHsl(c, s);
    Hsv hsv = rgb2hsv(rgb[0], rgb[1], rgb[2]);
    // Lifts hues just past red by a full turn so that window 0, which spans the wrap, is one
    // continuous interval.
    const double h = hsv.h < 0.06 ? hsv.h + 1 : hsv.h;
    // Fades the adjustment out towards grey, where hue means little. The sine reaches 1 at
    // saturation 0.17, so the two cases meet without a step.
    const double ws = hsv.s > 0.17 ? 1.0 : std::sin(hsv.s / 0.34 * kPi);
    Hsv shift;
    for (int i = 0; i < 7; ++i) {
        if (inWindow(i, h)) {
            const double w = std::sin((h - kHMin[i]) / (kHMax[i] - kHMin[i]) * kPi) * ws;
            shift.h += s.hsl[i][0] * 0.01 * w;
            shift.s += s.hsl[i][1] * 0.01 * w;
            shift.v += s.hsl[i][2] * 0.01 * w;
        }
    }
    // Hue needs no clamp because hsv2rgb wraps it.
    hsv = Hsv{hsv.h + shift.h, pixelReferenceClamp01(hsv.s + shift.s), pixelReferenceClamp01(hsv.v + shift.v)};
    const auto out = hsv2rgb(hsv);
    return Color4{out[0], out[1], out[2], c.a};
}

// Tells whether a pixel lies within margin of a place where colorEditor switches cases, so that a
// tiny numeric difference could select another window or formula. The edges tested must stay in
// step with inWindow, the 0.06 lift and the 0.17 saturation limit.
bool nearHslWindowEdge(const Color4& c, const ColorSettings& s, double margin) {
    const auto rgb = beforeHsl(c, s);
    const Hsv hsv = rgb2hsv(rgb[0], rgb[1], rgb[2]);
    const double h = hsv.h < 0.06 ? hsv.h + 1 : hsv.h;
    if (std::abs(hsv.h - 0.06) < margin || std::abs(hsv.s - 0.17) < margin) {
        return true;
    }
    for (int i = 0; i < 7; ++i) {
        if (std::abs(h - kHMin[i]) < margin || std::abs(h - kWindowHi[i]) < margin) {
            return true;
        }
    }
    return false;
}

// Unsharp mask: adds amount percent of the difference between the pixel and its Gaussian blur. (x,
// y) must lie inside the picture; only neighbours are mirrored.
Color4 sharpen(const Picture& picture, int x, int y, int radius, int amount, int threshold) {
    const double sigma = 0.3 * ((radius - 1) * 0.5 - 1) + 0.8;
    double sum[3] = {0, 0, 0};
    double weights = 0;
    for (int dy = -radius; dy <= radius; ++dy) {
        for (int dx = -radius; dx <= radius; ++dx) {
            const double w = std::exp(-(dx * dx + dy * dy) / (2 * sigma * sigma)) / (2 * sigma * sigma * kPi);
            const Color4 s = pixelReferenceTexel(picture, x + dx, y + dy);
            sum[0] += s.r * w;
            sum[1] += s.g * w;
            sum[2] += s.b * w;
            weights += w;
        }
    }
    Color4 c = toColor(picture.at(x, y));
    const double l = (0.299 * c.r + 0.587 * c.g + 0.114 * c.b) * c.a * 255;
    // The threshold is compared with the pixel's own alpha-scaled luma on a 0..255 scale, not with
    // its difference from the blur.
    if (l > threshold) {
        c.r = pixelReferenceClamp01(c.r + (c.r - sum[0] / weights) * amount / 100.0);
        c.g = pixelReferenceClamp01(c.g + (c.g - sum[1] / weights) * amount / 100.0);
        c.b = pixelReferenceClamp01(c.b + (c.b - sum[2] / weights) * amount / 100.0);
    }
    return c;
}

Color4 vignette(const Color4& c, double u, double v, int width, int height, const VignetteSettings& s) {
    const double light = std::pow(2.0, s.innerLight * 0.005);
    const Color4 lit{c.r * light, c.g * light, c.b * light, c.a};
    const double whRatio = static_cast<double>(width) / height;
    const double q = whRatio * 1080.0 / 1920.0;
    // Roundness 100 makes ratio equal the true aspect, giving circles; 0 scales it by 0.5625, so a
    // 1920x1080 frame gets ratio 1 and an ellipse shaped like the frame.
    const double ratio = whRatio * (1 - 1080.0 / 1920.0) * s.roundness / 100.0 + q;
    const double len = std::hypot(u * ratio - 0.5 * ratio, v - 0.5);
    const double radius = 0.1 + 0.4 * s.size / 100.0;
    const double border = 10.0 / height;
    // border is ten pixels as a fraction of the height. It keeps the smoothstep edges apart at
    // feather 0, avoiding a zero divisor.
    double f = smoothstep(radius, radius + border + (0.3 - border) * s.feather / 100.0, len) * 0.93;
    f = smoothstep(0, 100, std::abs(s.amount)) * f;
    // Fully transparent pixels must stay so, because the blend below also raises alpha.
    if (c.a == 0.0) {
        f = 0.0;
    }
    const double target = s.amount >= 0 ? 1.0 : 0.0;
    return Color4{lit.r + (target - lit.r) * f, lit.g + (target - lit.g) * f, lit.b + (target - lit.b) * f,
                  lit.a + (1.0 - lit.a) * f};
}

namespace {

constexpr double kPixelReferenceWhite[3] = {95.047, 100.0, 108.883};

std::array<double, 3> toLab(const Color4& c) {
    double lin[3] = {c.r, c.g, c.b};
    for (double& x : lin) {
        x = (x > 0.04045 ? std::pow((x + 0.055) / 1.055, 2.4) : x / 12.92) * 100.0;
    }
    double xyz[3] = {0.4124564 * lin[0] + 0.3575761 * lin[1] + 0.1804375 * lin[2],
                     0.2126729 * lin[0] + 0.7151522 * lin[1] + 0.0721750 * lin[2],
                     0.0193339 * lin[0] + 0.1191920 * lin[1] + 0.9503041 * lin[2]};
    for (int i = 0; i < 3; ++i) {
        const double t = xyz[i] / kPixelReferenceWhite[i];
        // The linear piece near black must match the inverse in autoLevel, which tests the cube
        // against the same limit.
        xyz[i] = t > 0.008856 ? std::cbrt(t) : 7.787 * t + 16.0 / 116.0;
    }
    return {116.0 * xyz[1] - 16.0, 500.0 * (xyz[0] - xyz[1]), 200.0 * (xyz[1] - xyz[2])};
}

}  // namespace

double lightness(const Color4& c) {
    return toLab(c)[0];
}

Color4 autoLevel(const Color4& c, double k1) {
    auto lab = toLab(c);
    if (lab[0] < 10) {
        lab[0] = 0;
    } else {
        // Bends lightness upward in the middle: with k1 = 0.5, L = 57.5 gives t = 0.5 and about
        // 61. k1 then scales the result from 0.9 at 0 to 1.1 at 1.
        const double t = (lab[0] - 15) / 85;
        lab[0] = (1 - std::pow(1 - t, 1.36)) * 100 * ((k1 - 0.5) / 0.5 * 0.1 + 1);
    }
    const double fy = (lab[0] + 16) / 116;
    const double f[3] = {lab[1] / 500 + fy, fy, fy - lab[2] / 200};
    double xyz[3];
    for (int i = 0; i < 3; ++i) {
        const double cube = f[i] * f[i] * f[i];
        xyz[i] = (cube > 0.008856 ? cube : (f[i] - 16.0 / 116.0) / 7.787) * kPixelReferenceWhite[i] / 100.0;
    }
    double rgb[3] = {3.2404542 * xyz[0] - 1.5371385 * xyz[1] - 0.4985314 * xyz[2],
                     -0.9692660 * xyz[0] + 1.8760108 * xyz[1] + 0.0415560 * xyz[2],
                     0.0556434 * xyz[0] - 0.2040259 * xyz[1] + 1.0572252 * xyz[2]};
    for (double& x : rgb) {
        x = std::min(x > 0.0031308 ? 1.055 * std::pow(x, 1 / 2.4) - 0.055 : 12.92 * x, 1.0);
    }
    return Color4{rgb[0], rgb[1], rgb[2], std::min(c.a, 1.0)};
}

// Bilateral filter over a disc: weights fall with distance and with RGBA difference from the
// centre, so strong edges are kept. sigma and threshold must be non-zero.
Color4 denoise(const Picture& picture, int x, int y, double sigma, double kSigma, double threshold) {
    const Color4 c0 = toColor(picture.at(x, y));
    const double radius = std::floor(kSigma * sigma + 0.5);
    double sum[4] = {0, 0, 0, 0};
    double weights = 0;
    for (double dx = -radius; dx <= radius; dx += 1) {
        // Half the disc's height at this column, often fractional. For radius 3 and dx = 1 it is
        // 2.828, so dy runs from -2.828 to 2.172 in whole steps.
        const double p = std::sqrt(radius * radius - dx * dx);
        for (double dy = -p; dy <= p; dy += 1) {
            // Offsets that are not whole pixels sample between texels.
            const double g = std::exp(-(dx * dx + dy * dy) / (2 * sigma * sigma)) / (2 * kPi * sigma * sigma);
            const Color4 c = sampleLinear(picture, (x + 0.5 + dx) / picture.width, (y + 0.5 + dy) / picture.height);
            const double d2 = (c.r - c0.r) * (c.r - c0.r) + (c.g - c0.g) * (c.g - c0.g) + (c.b - c0.b) * (c.b - c0.b) +
                              (c.a - c0.a) * (c.a - c0.a);
            const double w = std::exp(-d2 / (2 * threshold * threshold)) / (std::sqrt(2 * kPi) * threshold) * g;
            weights += w;
            sum[0] += w * c.r;
            sum[1] += w * c.g;
            sum[2] += w * c.b;
            sum[3] += w * c.a;
        }
    }
    return Color4{sum[0] / weights, sum[1] / weights, sum[2] / weights, sum[3] / weights};
}

Color4 sampleLinear(const Picture& picture, double u, double v) {
    // Texel centres sit at (i + 0.5) / size, so a centre coordinate gives zero fractions and
    // returns that texel, up to rounding.
    const double px = u * picture.width - 0.5;
    const double py = v * picture.height - 0.5;
    const int x0 = static_cast<int>(std::floor(px));
    const int y0 = static_cast<int>(std::floor(py));
    const double fx = px - x0;
    const double fy = py - y0;
    auto lerp = [](const Color4& a, const Color4& b, double t) {
        return Color4{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
    };
    return lerp(lerp(pixelReferenceTexel(picture, x0, y0), pixelReferenceTexel(picture, x0 + 1, y0), fx),
                lerp(pixelReferenceTexel(picture, x0, y0 + 1), pixelReferenceTexel(picture, x0 + 1, y0 + 1), fx), fy);
}

// Maps an output pixel to its source position by scaling its distance from the centre. r2 is 1 at
// the corners, where the factor is 1 + k1 + k2; positive coefficients sample further out, and
// positions past the border are mirrored.
Color4 lens(const Picture& picture, int x, int y, double k1, double k2) {
    const double W = picture.width;
    const double H = picture.height;
    const double dx = (x + 0.5) / W * W - 0.5 * W;
    const double dy = (y + 0.5) / H * H - 0.5 * H;
    const double rt = std::hypot(dx, dy);
    const double r0 = std::hypot(W, H) / 2;
    const double r2 = (rt / r0) * (rt / r0);
    const double rs = rt * (1 + k1 * r2 + k2 * r2 * r2);
    const double angle = std::atan2(dy, dx);
    return sampleLinear(picture, 0.5 + rs * std::cos(angle) / W, 0.5 + rs * std::sin(angle) / H);
}

}  // namespace reference
