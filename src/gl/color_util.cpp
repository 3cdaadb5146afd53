/*
 * Turns a stream's colour tags into the enums, peak level and matrices that YUV drawing works
 * with. getColorSpaceParams reduces the tags to enums, whose matrix kind and range
 * getYuvToRgbMatrix turns into a conversion matrix, while getColorMappingMatrix takes two sets of
 * primaries and goes through CIE XYZ. The gamut arithmetic runs in row-major doubles and becomes
 * column-major floats as the result is stored. The functions share only constant tables, so they
 * can be called in any order.
 */
#include "gl/color_util.h"

#include <algorithm>
#include <cassert>
#include <cmath>

extern "C" {
#include <libavutil/pixfmt.h>
}

#include "frame/CColorParameter.h"

namespace {

struct Xy {
    double x;
    double y;
};

struct RawPrimaries {
    Xy red;
    Xy green;
    Xy blue;
    Xy white;
};

constexpr Xy kD65{0.31271, 0.32902};
constexpr Xy kC{0.31006, 0.31616};
constexpr Xy kD50{0.34577, 0.35850};
constexpr Xy kE{1.0 / 3.0, 1.0 / 3.0};
constexpr Xy kDci{0.314, 0.351};

// Index = ColorPrimaries code; 0 reads as BT.709.
constexpr RawPrimaries kPrimaries[16] = {
    {{0.640, 0.330}, {0.300, 0.600}, {0.150, 0.060}, kD65},        // 0 (unspecified: BT.709)
    {{0.630, 0.340}, {0.310, 0.595}, {0.155, 0.070}, kD65},        // 1 BT.601 525
    {{0.640, 0.330}, {0.290, 0.600}, {0.150, 0.060}, kD65},        // 2 BT.601 625
    {{0.640, 0.330}, {0.300, 0.600}, {0.150, 0.060}, kD65},        // 3 BT.709
    {{0.670, 0.330}, {0.210, 0.710}, {0.140, 0.080}, kC},          // 4 BT.470 M
    {{0.630, 0.340}, {0.295, 0.605}, {0.155, 0.077}, kD65},        // 5 EBU 3213-E
    {{0.708, 0.292}, {0.170, 0.797}, {0.131, 0.046}, kD65},        // 6 BT.2020
    {{0.625, 0.340}, {0.280, 0.595}, {0.115, 0.070}, kD65},        // 7 Apple RGB
    {{0.640, 0.330}, {0.210, 0.710}, {0.150, 0.060}, kD65},        // 8 Adobe RGB
    {{0.7347, 0.2653}, {0.1596, 0.8404}, {0.0366, 0.0001}, kD50},  // 9 ProPhoto
    {{0.7347, 0.2653}, {0.2738, 0.7174}, {0.1666, 0.0089}, kE},    // 10 CIE 1931
    {{0.680, 0.320}, {0.265, 0.690}, {0.150, 0.060}, kDci},        // 11 DCI-P3
    {{0.680, 0.320}, {0.265, 0.690}, {0.150, 0.060}, kD65},        // 12 Display P3
    {{0.730, 0.280}, {0.165, 0.840}, {0.100, -0.030}, kD65},       // 13 V-Gamut
    {{0.730, 0.280}, {0.140, 0.855}, {0.100, -0.050}, kD65},       // 14 S-Gamut
    {{0.681, 0.319}, {0.243, 0.692}, {0.145, 0.049}, kC},          // 15 Film C
};

using M3 = std::array<double, 9>;  // row-major here; converted at the end
using V3 = std::array<double, 3>;

// Returns a reference into the table, because getColorMappingMatrix compares addresses to detect
// equal gamuts. Code 0 is redirected to the BT.709 row, so 0 and 3 yield the same address. Other
// codes outside 1..15 trip the assert, or read as BT.709 where asserts are disabled.
const RawPrimaries& lookup(int code) {
    assert(code >= 0 && code <= 15);
    if (code <= 0 || code > 15) {
        code = PRIM_BT709;
    }
    return kPrimaries[code];
}

// Scales the chromaticity to luminance Y = 1, so p.y must not be zero. D65 gives about (0.9504, 1,
// 1.0889).
V3 xyToXyz(Xy p) {
    return {p.x / p.y, 1.0, (1.0 - p.x - p.y) / p.y};
}

M3 mul(const M3& a, const M3& b) {
    M3 r{};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            double s = 0.0;
            for (int k = 0; k < 3; ++k) {
                s += a[i * 3 + k] * b[k * 3 + j];
            }
            r[i * 3 + j] = s;
        }
    }
    return r;
}

V3 mul(const M3& a, const V3& v) {
    return {a[0] * v[0] + a[1] * v[1] + a[2] * v[2], a[3] * v[0] + a[4] * v[1] + a[5] * v[2],
            a[6] * v[0] + a[7] * v[1] + a[8] * v[2]};
}

// Divides the adjugate by the determinant, which must not be zero. For a matrix of primaries that
// means the three points may not lie on one line.
M3 invert(const M3& m) {
    double a = m[0], b = m[1], c = m[2], d = m[3], e = m[4], f = m[5], g = m[6], h = m[7], i = m[8];
    double A = e * i - f * h, B = -(d * i - f * g), C = d * h - e * g;
    double det = a * A + b * B + c * C;
    M3 r{A, -(b * i - c * h), b * f - c * e, B, a * i - c * g, -(a * f - c * d),
         C, -(a * h - b * g), a * e - b * d};
    for (double& v : r) {
        v /= det;
    }
    return r;
}

// The columns of P are the primaries at Y = 1. Solving P * s = white and scaling the columns by s
// makes RGB (1, 1, 1) land on the white point. The middle row then holds the luma weights, about
// 0.2126, 0.7152 and 0.0722 for BT.709.
M3 rgbToXyz(const RawPrimaries& p) {
    V3 r = xyToXyz(p.red);
    V3 g = xyToXyz(p.green);
    V3 b = xyToXyz(p.blue);
    M3 P{r[0], g[0], b[0], r[1], g[1], b[1], r[2], g[2], b[2]};
    V3 s = mul(invert(P), xyToXyz(p.white));
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            P[row * 3 + col] *= s[col];
        }
    }
    return P;
}

// Moves XYZ colours from one white point to another: ma leads into a cone-like space, each channel
// is scaled there by the ratio of the two whites, and the inverse leads back. The source white
// therefore maps onto the destination white.
M3 chromaticAdaptation(Xy src, Xy dst) {
    M3 identity{1, 0, 0, 0, 1, 0, 0, 0, 1};
    if (std::fabs(src.x - dst.x) < 1e-6 && std::fabs(src.y - dst.y) < 1e-6) {
        return identity;
    }
    const M3 ma{0.8562, 0.3372, -0.1934, -0.8360, 1.8327, 0.0033, 0.0357, -0.0469, 1.0112};
    V3 s = mul(ma, xyToXyz(src));
    V3 d = mul(ma, xyToXyz(dst));
    M3 scale{d[0] / s[0], 0, 0, 0, d[1] / s[1], 0, 0, 0, d[2] / s[2]};
    return mul(invert(ma), mul(scale, ma));
}

double cross(Xy u, Xy v) {
    return u.x * v.y - u.y * v.x;
}
Xy sub(Xy a, Xy b) {
    return {a.x - b.x, a.y - b.y};
}

// The three cross products tell on which side of each edge p lies. Mixed signs mean outside,
// whichever way round the triangle is wound. A zero sets neither flag, which is why a point on an
// edge counts as inside.
bool isOutside(const RawPrimaries& a, Xy p) {
    double e[3] = {cross(sub(p, a.red), sub(a.blue, a.red)), cross(sub(p, a.blue), sub(a.green, a.blue)),
                   cross(sub(p, a.green), sub(a.red, a.green))};
    bool negative = false;
    bool positive = false;
    for (double v : e) {
        negative = negative || v < 0.0;
        positive = positive || v > 0.0;
    }
    return negative && positive;
}

}  // namespace

CColorParameter eightBitColour(const CColorParameter& colour, int pixelFormat) {
    CColorParameter read = colour;
    switch (pixelFormat) {
        case AV_PIX_FMT_YUVJ420P:
        case AV_PIX_FMT_YUVJ422P:
        case AV_PIX_FMT_YUVJ444P:
        case AV_PIX_FMT_YUVJ440P:
        case AV_PIX_FMT_YUVJ411P:
            // This is the value 2 that getColorSpaceParams tests for full range.
            read.range = AVCOL_RANGE_JPEG;
            break;
        default:
            break;
    }
    return read;
}

// Only matrix and range decide; transfer and primaries have no influence. A J format is forced to
// full range first and so gives false even when its tags say limited.
bool readsAsBt709Limited(const CColorParameter& colour, int pixelFormat) {
    const ColorSpaceParams read = getColorSpaceParams(eightBitColour(colour, pixelFormat));
    return read.matrix == MATRIX_BT709 && read.range == RANGE_LIMITED;
}

ColorSpaceParams getColorSpaceParams(const CColorParameter& colour) {
    ColorSpaceParams p;
    // Unspecified range (0) falls on the limited side, as does any value other than 2.
    p.range = colour.range == 2 ? RANGE_FULL : RANGE_LIMITED;

    switch (colour.matrix) {
        case 5:
        case 6:
            p.matrix = MATRIX_BT601;
            break;
        case 9:
        case 10:
        case 14:
            p.matrix = MATRIX_BT2020;
            break;
        // Takes in BT.709 (1) and unspecified (2) as well as codes not listed above.
        default:
            p.matrix = MATRIX_BT709;
            break;
    }

    p.light = LIGHT_DISPLAY;
    switch (colour.transfer) {
        case 4:
            p.transfer = TRC_GAMMA22;
            break;
        case 5:
            p.transfer = TRC_GAMMA28;
            break;
        case 8:
            p.transfer = TRC_LINEAR;
            break;
        case 13:
            p.transfer = TRC_SRGB;
            break;
        case 16:
            p.transfer = TRC_PQ;
            break;
        case 18:
            p.transfer = TRC_HLG;
            p.light = LIGHT_SCENE_HLG;
            break;
        default:
            p.transfer = TRC_BT1886;
            break;
    }

    switch (colour.primaries) {
        case 4:
            p.primaries = PRIM_BT470M;
            break;
        case 5:
            p.primaries = PRIM_BT601_625;
            break;
        case 6:
        case 7:
            p.primaries = PRIM_BT601_525;
            break;
        case 8:
            p.primaries = PRIM_FILM_C;
            break;
        case 9:
            p.primaries = PRIM_BT2020;
            break;
        case 10:
            p.primaries = PRIM_CIE1931;
            break;
        case 11:
            p.primaries = PRIM_DCI_P3;
            break;
        case 12:
            p.primaries = PRIM_DISPLAY_P3;
            break;
        case 22:
            p.primaries = PRIM_EBU3213;
            break;
        default:
            p.primaries = PRIM_BT709;
            break;
    }

    p.scale = 1.0f;
    float peak = -1.0f;  // unset
    // A non-zero MaxCLL takes precedence over the mastering display's luminance. 1000 cd/m²
    // becomes 1000 / 203, about 4.93.
    if (colour.maxCLL != 0) {
        peak = static_cast<float>(colour.maxCLL) / kSdrWhite;
    }
    if (peak < 0.0f && colour.hasLuminance) {
        const CColorParameter::Rational& l = colour.maxLuminance;
        // A zero denominator gives 0 nits, which the validity check below replaces with the
        // transfer's default.
        double nits = l.den != 0 ? static_cast<double>(l.num) / l.den : 0.0;
        peak = static_cast<float>(nits / kSdrWhite);
    }
    float average = colour.maxFALL != 0 ? static_cast<float>(colour.maxFALL) / kSdrWhite : 0.25f;

    // A peak at or below reference white, or above 100 times it, is treated as bad metadata. A PQ
    // stream with MaxCLL 100 gives 0.49, is rejected and gets 10000 / 203, about 49.3; HLG falls
    // back to 10 and the other transfers to 1.
    bool peakValid = peak > 1.0f && peak <= 100.0f;
    // An average above reference white is dropped too: MaxFALL 400 gives 1.97 and ends up as 0.25.
    bool averageValid = average >= 0.0f && average <= 1.0f;
    if (!peakValid) {
        if (p.transfer == TRC_HLG) {
            peak = 10.0f;
        } else if (p.transfer == TRC_PQ) {
            peak = 10000.0f / kSdrWhite;
        } else {
            peak = 1.0f;
        }
    }
    if (!averageValid) {
        average = 0.25f / p.scale;
    }
    p.peak = peak;
    p.average = average;
    return p;
}

std::array<float, 16> getYuvToRgbMatrix(MatrixKind kind, ColorRange range) {
    // Rows R, G, B over columns Y, Cb, Cr.
    double c[3][3] = {{1, 0, 1.5748}, {1, -0.1873243, -0.4681243}, {1, 1.8556, 0}};
    if (kind == MATRIX_BT601) {
        double m[3][3] = {{1, 0, 1.402}, {1, -0.3441363, -0.7141363}, {1, 1.772, 0}};
        std::copy(&m[0][0], &m[0][0] + 9, &c[0][0]);
    } else if (kind == MATRIX_BT2020) {
        double m[3][3] = {{1, 0, 1.4746}, {1, -0.1645531, -0.5713531}, {1, 1.8814, 0}};
        std::copy(&m[0][0], &m[0][0] + 9, &c[0][0]);
    }
    // Normalised samples are scaled by ls and cs, then shifted by lo and co. In limited range luma
    // spans 16..235 and chroma 16..240: Y = 16 gives 16/219 - 16/219 = 0, Y = 235 gives 1, and a
    // chroma sample of 128 gives 0 in either range.
    double ls = 1.0, lo = 0.0, cs = 1.0, co = -128.0 / 255.0;
    if (range != RANGE_FULL) {
        ls = 255.0 / 219.0;
        lo = -16.0 / 219.0;
        cs = 255.0 / 224.0;
        co = -128.0 / 224.0;
    }
    std::array<float, 16> m{};
    for (int row = 0; row < 3; ++row) {
        m[0 * 4 + row] = static_cast<float>(ls * c[row][0]);
        m[1 * 4 + row] = static_cast<float>(cs * c[row][1]);
        m[2 * 4 + row] = static_cast<float>(cs * c[row][2]);
        // The offsets are folded into the fourth column, which the constant 1 of the input vector
        // multiplies. For red in limited BT.709 this is -16/219 - 1.5748 * 128/224, about -0.973.
        m[3 * 4 + row] = static_cast<float>(c[row][0] * lo + c[row][1] * co + c[row][2] * co);
    }
    m[15] = 1.0f;
    return m;
}

// The matrix is meant for linear light, since XYZ is linear in the RGB components. needClipping is
// set when some source primary lies outside the destination, as from BT.2020 to BT.709 but not the
// other way.
ColorMapping getColorMappingMatrix(ColorPrimaries src, ColorPrimaries dst) {
    const RawPrimaries& s = lookup(src);
    const RawPrimaries& d = lookup(dst);
    ColorMapping out;
    out.needClipping = !isPrimariesSuperset(dst, src);
    M3 srcToXyz = rgbToXyz(s);
    M3 dstToXyz = rgbToXyz(d);
    for (int i = 0; i < 3; ++i) {
        out.srcLuma[i] = static_cast<float>(srcToXyz[3 + i]);
        out.dstLuma[i] = static_cast<float>(dstToXyz[3 + i]);
    }
    M3 m{1, 0, 0, 0, 1, 0, 0, 0, 1};
    // For the same table row the identity is kept exact, free of the rounding that an inversion
    // and two products would bring.
    if (&s != &d) {
        m = mul(invert(dstToXyz), mul(chromaticAdaptation(s.white, d.white), srcToXyz));
    }
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            out.matrix[col * 3 + row] = static_cast<float>(m[row * 3 + col]);
        }
    }
    return out;
}

// Triangles are convex, so testing the three corners of b is enough. The white points play no
// part.
bool isPrimariesSuperset(ColorPrimaries a, ColorPrimaries b) {
    const RawPrimaries& pa = lookup(a);
    const RawPrimaries& pb = lookup(b);
    return !isOutside(pa, pb.red) && !isOutside(pa, pb.green) && !isOutside(pa, pb.blue);
}

// At 1000 cd/m² the logarithm is 0 and the gamma 1.2; the default peak of 10 gives about 1.33. The
// floor takes over below roughly 334 cd/m², and fmax also returns 1 for a zero or negative peak.
float hlgSystemGamma(float peak) {
    return std::fmax(1.0f, 1.2f + 0.42f * std::log10(peak * kSdrWhite / 1000.0f));
}

std::array<uint8_t, 4> storedColourBytes(const std::array<float, 4>& colour) {
    std::array<uint8_t, 4> bytes{};
    for (size_t i = 0; i < bytes.size(); ++i) {
        // Clamping comes before the cast so that values outside 0..1 cannot wrap. Halves round up:
        // 0.5 becomes 127.5 and is stored as 128.
        bytes[i] = static_cast<uint8_t>(std::lround(std::clamp(colour[i], 0.0f, 1.0f) * 255.0f));
    }
    return bytes;
}
