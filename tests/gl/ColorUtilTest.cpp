/*
 * Checks how a frame's colour tags become renderer parameters, and the matrices built from them.
 * getColorSpaceParams turns numeric tags and light levels into enum kinds plus a peak and an
 * average relative to a 203 nit reference white. Those kinds then select the YUV to RGB matrix and
 * the gamut mapping. Both matrix forms are stored column by column, so a row is read with a stride
 * of 4 or 3. The tests compute on the CPU and need no GL context.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "gl/color_util.h"
#include "frame/CColorParameter.h"

namespace {

// The arguments are the numeric codes video streams carry, such as transfer 16 for PQ and 18 for
// HLG, or range 2 for full. Light levels keep their defaults.
CColorParameter colour(int primaries, int transfer, int matrix, int range) {
    CColorParameter c;
    c.primaries = primaries;
    c.transfer = transfer;
    c.matrix = matrix;
    c.range = range;
    return c;
}

// Multiplies as a shader would. The fourth input is 1, so the last column adds the matrix's
// offsets.
std::array<float, 4> apply(const std::array<float, 16>& m, float y, float cb, float cr) {
    std::array<float, 4> out{};
    const float in[4] = {y, cb, cr, 1.0f};
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 4; ++col) {
            out[row] += m[col * 4 + row] * in[col];
        }
    }
    return out;
}

}  // namespace

TEST(ColorUtil, PeakAndAverageFromLightLevels) {
    struct Case {
        int transfer;
        uint32_t maxCLL;
        uint32_t maxFALL;
        // Says whether the luminance fraction num / den is present; 4000 / 4 means 1000 nits.
        bool mastering;
        int num;
        int den;
        float peak;
        float average;
    } cases[] = {
        {16, 0, 0, false, 0, 1, 49.261086f, 0.25f},             // PQ without metadata
        {16, 1000, 0, false, 0, 1, 1000.0f / 203.0f, 0.25f},    // MaxCLL
        {16, 30000, 0, false, 0, 1, 49.261086f, 0.25f},         // implausible peak
        {16, 0, 0, true, 4000, 4, 1000.0f / 203.0f, 0.25f},     // mastering luminance
        {16, 0, 0, true, 4000, 0, 49.261086f, 0.25f},           // den 0 reads as 0
        {18, 0, 0, false, 0, 1, 10.0f, 0.25f},                  // HLG nominal
        {1, 0, 0, false, 0, 1, 1.0f, 0.25f},                    // SDR
        {16, 1000, 300, false, 0, 1, 1000.0f / 203.0f, 0.25f},  // MaxFALL above reference white
        {16, 1000, 100, false, 0, 1, 1000.0f / 203.0f, 100.0f / 203.0f},
    };
    // Peaks are nits over 203: 1000 gives 4.93, and the PQ fallback of 10000 gives 49.26. A
    // MaxFALL of 300 would give an average above 1, so 0.25 is kept, while 100 gives 0.49.
    for (const Case& c : cases) {
        CColorParameter p = colour(9, c.transfer, 9, 1);
        p.maxCLL = c.maxCLL;
        p.maxFALL = c.maxFALL;
        p.hasLuminance = c.mastering;
        p.maxLuminance = {c.num, c.den};
        ColorSpaceParams params = getColorSpaceParams(p);
        EXPECT_NEAR(params.peak, c.peak, 1e-4) << c.transfer << " " << c.maxCLL;
        EXPECT_NEAR(params.average, c.average, 1e-6) << c.maxFALL;
        EXPECT_FLOAT_EQ(params.scale, 1.0f);
    }
}

TEST(ColorUtil, Classification) {
    // An untagged frame must still get a complete set of kinds, the usual ones for HD video.
    ColorSpaceParams d = getColorSpaceParams(CColorParameter());
    EXPECT_EQ(d.matrix, MATRIX_BT709);
    EXPECT_EQ(d.range, RANGE_LIMITED);
    EXPECT_EQ(d.transfer, TRC_BT1886);
    EXPECT_EQ(d.primaries, PRIM_BT709);
    EXPECT_EQ(d.light, LIGHT_DISPLAY);

    ColorSpaceParams hlg = getColorSpaceParams(colour(9, 18, 9, 2));
    EXPECT_EQ(hlg.transfer, TRC_HLG);
    EXPECT_EQ(hlg.light, LIGHT_SCENE_HLG);
    EXPECT_EQ(hlg.matrix, MATRIX_BT2020);
    EXPECT_EQ(hlg.primaries, PRIM_BT2020);
    EXPECT_EQ(hlg.range, RANGE_FULL);
    // A peak of 10 is 2030 nits, or 2.03 times the 1000 nit nominal display, which gives the gamma
    // 1.329.
    EXPECT_NEAR(hlgSystemGamma(hlg.peak), 1.2 + 0.42 * std::log10(2.03), 1e-5);
    EXPECT_NEAR(hlgSystemGamma(hlg.peak), 1.329, 1e-3);
    // 0.5 is 101.5 nits, for which the formula gives about 0.78; the result is held at 1.
    EXPECT_FLOAT_EQ(hlgSystemGamma(0.5f), 1.0f);

    struct Code {
        int code;
        int expected;
    };
    // The expected numbers are the enums' own values, so renumbering an enum breaks these tables.
    // Code 0 takes the same matrix as 7.
    for (Code c : {Code{5, 1}, Code{6, 1}, Code{9, 3}, Code{10, 3}, Code{14, 3}, Code{7, 2}, Code{0, 2}}) {
        EXPECT_EQ(getColorSpaceParams(colour(1, 1, c.code, 1)).matrix, c.expected) << c.code;
    }
    // Codes 1 and 14 share one curve.
    for (Code c : {Code{4, 5}, Code{5, 6}, Code{8, 3}, Code{13, 2}, Code{16, 8}, Code{1, 1}, Code{14, 1}}) {
        EXPECT_EQ(getColorSpaceParams(colour(1, c.code, 1, 1)).transfer, c.expected) << c.code;
    }
    // Codes 0, 13 and 23 end at the same primaries as code 1, so an unknown code still gives a
    // usable gamut.
    for (Code c :
         {Code{1, 3}, Code{4, 4}, Code{5, 2}, Code{6, 1}, Code{7, 1}, Code{8, 15}, Code{9, 6}, Code{10, 10},
          Code{11, 11}, Code{12, 12}, Code{13, 3}, Code{22, 5}, Code{23, 3}, Code{0, 3}}) {
        EXPECT_EQ(getColorSpaceParams(colour(c.code, 1, 1, 1)).primaries, c.expected) << c.code;
    }
}

TEST(ColorUtil, YuvMatrixRanges) {
    // Full range BT.709: Y = 1 with neutral chroma gives white.
    auto full = getYuvToRgbMatrix(MATRIX_BT709, RANGE_FULL);
    // Neutral chroma is the 8-bit code 128, which is 0.50196 and not 0.5. Using 0.5 here would
    // shift red by about 0.003, far beyond the tolerance.
    auto white = apply(full, 1.0f, 128.0f / 255.0f, 128.0f / 255.0f);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(white[i], 1.0f, 1e-5);
    }
    EXPECT_FLOAT_EQ(white[3], 1.0f);
    // Limited range: 16 and 235 become 0 and 1 for every matrix.
    for (MatrixKind kind : {MATRIX_BT601, MATRIX_BT709, MATRIX_BT2020}) {
        auto limited = getYuvToRgbMatrix(kind, RANGE_LIMITED);
        auto black = apply(limited, 16.0f / 255.0f, 128.0f / 255.0f, 128.0f / 255.0f);
        auto top = apply(limited, 235.0f / 255.0f, 128.0f / 255.0f, 128.0f / 255.0f);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(black[i], 0.0f, 1e-5);
            EXPECT_NEAR(top[i], 1.0f, 1e-5);
        }
    }
    // BT.601 red from Cr: R = Y + 1.402 (Cr - 0.5) at full range.
    auto m601 = getYuvToRgbMatrix(MATRIX_BT601, RANGE_FULL);
    auto red = apply(m601, 0.5f, 128.0f / 255.0f, 1.0f);
    // The value is about 1.198: the matrix does not clip, so results above 1 reach the caller.
    EXPECT_NEAR(red[0], 0.5f + 1.402f * (1.0f - 128.0f / 255.0f), 1e-5);
}

TEST(ColorUtil, GamutMapping) {
    ColorMapping same = getColorMappingMatrix(PRIM_BT709, PRIM_BT709);
    const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    for (int i = 0; i < 9; ++i) {
        EXPECT_FLOAT_EQ(same.matrix[i], identity[i]);
    }
    // Equal primaries leave no colour outside the target, so no clipping is asked for.
    EXPECT_FALSE(same.needClipping);
    // These are the BT.709 luminance weights, here a result of the primaries and the white point.
    EXPECT_NEAR(same.dstLuma[0], 0.2126, 1e-4);
    EXPECT_NEAR(same.dstLuma[1], 0.7152, 1e-4);
    EXPECT_NEAR(same.dstLuma[2], 0.0722, 1e-4);

    ColorMapping wide = getColorMappingMatrix(PRIM_BT2020, PRIM_BT709);
    // BT.2020 holds colours outside BT.709, which come out negative or above 1.
    EXPECT_TRUE(wide.needClipping);
    EXPECT_NEAR(wide.srcLuma[0], 0.2627, 1e-3);
    // Known BT.2020 to BT.709 matrix (column-major), first row 1.6605, -0.5876, -0.0728.
    EXPECT_NEAR(wide.matrix[0], 1.6605, 2e-3);
    // Indices 0, 3 and 6 walk along the first row, because each column holds three values.
    EXPECT_NEAR(wide.matrix[3], -0.5876, 2e-3);
    EXPECT_NEAR(wide.matrix[6], -0.0728, 2e-3);
    // White stays white: every row sums to 1.
    for (int row = 0; row < 3; ++row) {
        EXPECT_NEAR(wide.matrix[row] + wide.matrix[3 + row] + wide.matrix[6 + row], 1.0, 1e-4);
    }

    // DCI-P3 has its own white and is adapted to D65; Display P3 (D65) is not, so they differ.
    ColorMapping dci = getColorMappingMatrix(PRIM_DCI_P3, PRIM_BT709);
    ColorMapping display = getColorMappingMatrix(PRIM_DISPLAY_P3, PRIM_BT709);
    // Both sets share the same red, green and blue points, so a difference on the diagonal comes
    // from the white point alone.
    EXPECT_GT(std::fabs(dci.matrix[0] - display.matrix[0]) + std::fabs(dci.matrix[4] - display.matrix[4]),
              1e-3);
    for (int row = 0; row < 3; ++row) {
        EXPECT_NEAR(display.matrix[row] + display.matrix[3 + row] + display.matrix[6 + row], 1.0, 1e-4);
        EXPECT_NEAR(dci.matrix[row] + dci.matrix[3 + row] + dci.matrix[6 + row], 1.0, 1e-4)
            << "adapted white";
    }

    EXPECT_TRUE(isPrimariesSuperset(PRIM_BT2020, PRIM_BT709));
    // The order matters: the first argument has to contain the second.
    EXPECT_FALSE(isPrimariesSuperset(PRIM_BT709, PRIM_BT2020));
    EXPECT_TRUE(isPrimariesSuperset(PRIM_BT709, PRIM_BT709));  // on the edge counts as inside
}
