// The HDR program against a CPU reference of the same pipeline, computed here in double precision.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "GlTestSupport.h"
#include "gl/CGLPainter.h"
#include "gl/FrameBufferObject.h"
#include "gl/VideoTexture.h"
#include "gl/color_util.h"
#include "frame/FrameNode.h"

extern "C" {
#include <libavutil/pixfmt.h>
}

namespace {

using V3 = std::array<double, 3>;

// Turns one non-linear channel into linear light, by the curve that `transfer` selects. Negative
// input, which saturated YUV triples can give, is raised to 0 first, since a fractional power of a
// negative number is NaN.
double linearizeOne(double v, int transfer) {
    v = std::max(v, 0.0);
    switch (transfer) {
        case TRC_PQ: {
            const double m1 = 2610.0 / 4096 / 4, m2 = 2523.0 / 4096 * 128, c1 = 3424.0 / 4096;
            const double c2 = 2413.0 / 4096 * 32, c3 = 2392.0 / 4096 * 32;
            double e = std::pow(v, 1 / m2);
            // A zero signal makes `e - c1` negative, so the floor turns it into exact black. Full
            // signal makes the fraction 1 and returns 10000 / 203, about 49.26, so 1.0 here means
            // 203 nits.
            return std::pow(std::max(e - c1, 0.0) / (c2 - c3 * e), 1 / m1) * 10000 / 203;
        }
        case TRC_HLG: {
            const double a = 0.17883277, b = 0.28466892, c = 0.55991073;
            double l = v <= 0.5 ? 4 * v * v : std::exp((v - c) / a) + b;
            // The divisor puts a signal of 0.75 at 1.0: exp((0.75 - c) / a) + b is about 3.1796.
            // Full signal gives 12 / 3.17955, about 3.77. The result is still scene light;
            // `reference` applies the system gamma afterwards, because that step needs all three
            // channels.
            return l / 3.17955;
        }
        default:
            return std::pow(v, 2.4);
    }
}

double srgbEncode(double v) {
    // Gamut conversion can leave negative channels when no clipping was asked for; they become
    // black here. Linear 0.18, for example, encodes to about 0.461, or level 118.
    v = std::max(v, 0.0);
    return v < 0.0031308 ? 12.92 * v : 1.055 * std::pow(v, 1 / 2.4) - 0.055;
}

// Expected 8-bit RGB of a 10-bit sample triple with that colour description.
V3 reference(int y10, int u10, int v10, const CColorParameter& colour) {
    // The matrices, peak and average come from the helpers in gl/color_util.h; the per-pixel
    // arithmetic that follows is written out here.
    ColorSpaceParams p = getColorSpaceParams(colour);
    auto conv = getYuvToRgbMatrix(p.matrix, p.range);
    // The fourth element is a constant 1, so the matrix's last column acts as the offset for black
    // level and chroma centre.
    const double in[4] = {y10 / 1023.0, u10 / 1023.0, v10 / 1023.0, 1.0};
    V3 rgb{};
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 4; ++col) {
            // The 4x4 matrix is stored column by column, as GL expects, hence `col * 4 + row`.
            // Swapping the two indices would apply the transpose.
            rgb[row] += conv[col * 4 + row] * in[col];
        }
    }
    for (double& c : rgb) {
        c = linearizeOne(c, p.transfer);
    }
    ColorMapping map = getColorMappingMatrix(p.primaries, PRIM_BT709);
    // Scene to display for HLG.
    if (p.light == LIGHT_SCENE_HLG) {
        double g = hlgSystemGamma(p.peak);
        double luma = map.srcLuma[0] * rgb[0] + map.srcLuma[1] * rgb[1] + map.srcLuma[2] * rgb[2];
        // Scaled so that full-signal white lands on the peak: with luma and every channel at 12 /
        // 3.17955, luma^(g - 1) times the channel is that value to the power g, which the division
        // cancels. One factor for all three channels keeps their ratios.
        double k = p.peak / std::pow(12 / 3.17955, g) * std::pow(luma, g - 1);
        for (double& c : rgb) {
            c *= k;
        }
    }
    // The target's primaries, then tone mapping.
    V3 mapped{};
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            mapped[row] += map.matrix[col * 3 + row] * rgb[col];
        }
    }
    rgb = mapped;
    // Index of the largest channel, which steers the tone map below. It is chosen after the
    // primaries conversion, since that can change which channel leads; on a tie the lower index
    // stays.
    int i = 0;
    if (rgb[1] > rgb[i]) {
        i = 1;
    }
    if (rgb[2] > rgb[i]) {
        i = 2;
    }
    double peak = p.peak;
    // The curve's input is capped at the peak, while `orig` keeps the uncapped colour so that the
    // channel ratios used later are the true ones.
    V3 sig{std::min(rgb[0], peak), std::min(rgb[1], peak), std::min(rgb[2], peak)};
    V3 orig = rgb;
    // Pictures with an average above 0.25 are dimmed before the curve: an average of 0.5 gives a
    // slope of 0.5. The peak is scaled by the same factor, so the brightest input still reaches
    // the curve's top.
    double slope = std::min(1.0, 0.25 / p.average);
    for (double& c : sig) {
        c *= slope;
    }
    peak *= slope;
    // With a peak at or below white there is nothing to compress, and the curve's constants divide
    // by `peak - 1`.
    if (peak > 1 + 1e-6) {
        // Levels up to `j` pass unchanged; above it the curve joins with equal value and slope and
        // takes the peak to 1. With a peak of 4, a is about -0.077, b 0.563 and s 1.163, so 0.3
        // stays 0.3, 1.0 becomes about 0.69 and 4.0 becomes 1.0.
        const double j = 0.3;
        double a = -j * j * (peak - 1) / (j * j - 2 * j + peak);
        double b = (j * j - 2 * j * peak + peak) / std::max(1e-6, peak - 1);
        double s = (b * b + 2 * b * j + j * j) / (b - a);
        for (double& c : sig) {
            c = c <= j ? c : s * (c + a) / (c + b);
        }
    }
    V3 lin{};
    for (int c = 0; c < 3; ++c) {
        // Scales the whole colour by what the curve did to its largest channel, which preserves
        // hue. The test for a positive maximum avoids dividing by zero on black.
        lin[c] = orig[i] > 0 ? orig[c] * sig[i] / orig[i] : 0.0;
    }
    // Weight of the per-channel result, which desaturates highlights. It is practically 0 up to a
    // mapped level of 0.18 and about 0.56 at 1.0. The 1e-6 floor keeps the base of the power
    // positive.
    double k = 0.75 * std::pow(std::max(sig[i] - 0.18, 1e-6) / std::max(sig[i], 1.0), 1.5);
    V3 out{};
    for (int c = 0; c < 3; ++c) {
        out[c] = lin[c] + (sig[c] - lin[c]) * k;
    }
    // Overbright colours are divided by their largest channel before negatives are cut to 0, so a
    // highlight keeps its ratios instead of being clipped channel by channel.
    if (map.needClipping) {
        double m = std::max({out[0], out[1], out[2]});
        if (m > 1) {
            for (double& c : out) {
                c /= m;
            }
        }
        for (double& c : out) {
            c = std::max(c, 0.0);
        }
    }
    for (double& c : out) {
        c = std::clamp(srgbEncode(c), 0.0, 1.0) * 255.0;
    }
    return out;
}

class HdrToneMap : public GlFixture {};

}  // namespace

TEST_F(HdrToneMap, PqAndHlgFramesMatchTheCpuReference) {
    // `transfer` holds the stream's numeric code, 16 for PQ and 18 for HLG; a `maxCLL` of 0 stands
    // for absent light level metadata. The y, u and v values are 10-bit codes, drawn in both pixel
    // layouts against the same expectation.
    struct Case {
        const char* what;
        int transfer;
        uint32_t maxCLL;
        int y, u, v;
    } cases[] = {
        {"PQ white 1000 nits", 16, 1000, 769, 512, 512},
        {"PQ saturated red", 16, 1000, 400, 420, 800},
        {"PQ mid grey, no metadata", 16, 0, 500, 512, 512},
        {"PQ bright cyan", 16, 0, 700, 620, 300},
        {"PQ black", 16, 0, 64, 512, 512},
        {"HLG white", 18, 0, 940, 512, 512},
        {"HLG skin", 18, 0, 560, 460, 590},
        {"HLG green", 18, 0, 500, 300, 350},
    };
    for (const Case& c : cases) {
        for (int format : {AV_PIX_FMT_YUV420P10LE, AV_PIX_FMT_P010LE}) {
            CColorParameter colour;
            colour.primaries = 9;
            colour.matrix = 9;
            colour.transfer = c.transfer;
            colour.range = 1;
            colour.maxCLL = c.maxCLL;
            AVFrame* frame = makeFrame(format, 16, 8);
            ASSERT_NE(frame, nullptr);
            fillYuv10(frame, c.y, c.u, c.v);
            FrameNode node;
            node.frame = frame;
            VideoTexture source(true);
            source.upload(&node);
            source.finishPboUpload();
            VideoTexture target(false);
            target.allocateRGBA(16, 8);
            FrameBufferObject fbo(&painter());
            ASSERT_TRUE(fbo.bind(&target, true, false, 0, 0, 0, 1));
            // P010 interleaves U and V in its second plane, so a single chroma texture is passed;
            // the planar format needs three.
            if (format == AV_PIX_FMT_P010LE) {
                painter().drawP010(source.yTexture(), source.uTexture(), colour);
            } else {
                painter().drawYuv420p10(source.yTexture(), source.uTexture(), source.vTexture(), colour);
            }
            fbo.unbind(true);
            std::vector<uint8_t> pixels = readTexture(&target);
            source.releaseGL();
            target.releaseGL();
            V3 expected = reference(c.y, c.u, c.v, colour);
            Rgba got = pixelAt(pixels, 16, 8, 4);
            EXPECT_NEAR(got.r, expected[0], 2.0)
                << c.what << (format == AV_PIX_FMT_P010LE ? " P010" : " planar");
            EXPECT_NEAR(got.g, expected[1], 2.0) << c.what;
            EXPECT_NEAR(got.b, expected[2], 2.0) << c.what;
            EXPECT_EQ(got.a, 255);
            // Black gets a tighter bound than the general tolerance of 2, which would let a faint
            // lift through.
            if (std::string(c.what) == "PQ black") {
                EXPECT_LE(std::max({got.r, got.g, got.b}), 1) << "black stays black";
            }
        }
    }
}

namespace {

// A 16x8 10-bit frame whose pixels cover the branches of the program: black, values below the sRGB
// knee, mid tones, white, levels above white and saturated colours at the chroma extremes.
AVFrame* makeVariedFrame(int format) {
    AVFrame* frame = makeFrame(format, 16, 8);
    if (frame == nullptr) {
        return nullptr;
    }
    const bool p010 = format == AV_PIX_FMT_P010LE;
    // P010 keeps its 10 bits at the top of each 16-bit word. The largest luma code, 1019, becomes
    // 65216 and still fits.
    const int shift = p010 ? 6 : 0;
    const int luma[8] = {0, 64, 90, 300, 512, 800, 940, 1019};
    const int chroma[4] = {64, 300, 724, 960};
    for (int row = 0; row < 8; ++row) {
        auto* line = reinterpret_cast<uint16_t*>(frame->data[0] + row * frame->linesize[0]);
        for (int x = 0; x < 16; ++x) {
            line[x] = static_cast<uint16_t>(luma[(x + row) % 8] << shift);
        }
    }
    for (int row = 0; row < 4; ++row) {
        auto* l1 = reinterpret_cast<uint16_t*>(frame->data[1] + row * frame->linesize[1]);
        for (int x = 0; x < 8; ++x) {
            const auto u = static_cast<uint16_t>(chroma[(x + row) % 4] << shift);
            // V steps through the table twice as fast as U, with an offset that follows the row.
            // Over the four rows this produces all 16 pairings of the four chroma codes, each one
            // twice.
            const auto v = static_cast<uint16_t>(chroma[(2 * x + row + 1) % 4] << shift);
            if (p010) {
                l1[2 * x] = u;
                l1[2 * x + 1] = v;
            } else {
                l1[x] = u;
                reinterpret_cast<uint16_t*>(frame->data[2] + row * frame->linesize[2])[x] = v;
            }
        }
    }
    return frame;
}

}  // namespace

// The painter draws 10-bit frames with a build of the HDR program made for the frame's colour
// description; it must give the picture of the general program (program 5, every choice a uniform).
TEST_F(HdrToneMap, FrameBuildsDrawTheGeneralProgramsPicture) {
    struct Case {
        const char* what;
        int transfer;
        int primaries;
        uint32_t maxCLL;
        uint32_t maxFALL;
        int range;
    } cases[] = {
        {"no description", 2, 2, 0, 0, 0},
        {"BT.1886 full range", 1, 1, 0, 0, 2},
        {"sRGB", 13, 1, 0, 0, 1},
        {"gamma 2.2 BT.601", 4, 6, 0, 0, 1},
        {"gamma 2.8 EBU", 5, 22, 0, 0, 1},
        {"linear", 8, 1, 0, 0, 1},
        {"SDR with a bright average", 1, 1, 0, 100, 1},
        {"SDR with a peak above white", 1, 1, 400, 0, 1},
        {"PQ BT.2020 1000 nits", 16, 9, 1000, 0, 1},
        {"PQ DCI-P3 nominal peak", 16, 11, 0, 0, 1},
        {"PQ display P3 with average", 16, 12, 4000, 400, 1},
        {"HLG BT.2020", 18, 9, 0, 0, 1},
        {"HLG BT.709 full range", 18, 1, 0, 0, 2},
    };
    painter();  // the first painter builds the program set
    const GLuint general = CGLPainter::program(CGLPainter::PROG_HDR);
    ASSERT_NE(general, 0u);
    for (const Case& c : cases) {
        for (int format : {AV_PIX_FMT_YUV420P10LE, AV_PIX_FMT_P010LE}) {
            const bool p010 = format == AV_PIX_FMT_P010LE;
            const std::string label = std::string(c.what) + (p010 ? " P010" : " planar");
            CColorParameter colour;
            colour.transfer = c.transfer;
            colour.primaries = c.primaries;
            // BT.2020 primaries get the BT.2020 matrix and every other case the BT.709 one, the
            // BT.601 and P3 rows included.
            colour.matrix = c.primaries == 9 ? 9 : 1;
            colour.range = c.range;
            colour.maxCLL = c.maxCLL;
            colour.maxFALL = c.maxFALL;
            FrameNode node;
            node.frame = makeVariedFrame(format);
            ASSERT_NE(node.frame, nullptr);
            VideoTexture source(true);
            source.upload(&node);
            source.finishPboUpload();
            const GLuint built = CGLPainter::hdrProgram(CGLPainter::hdrVariant(colour, p010));
            ASSERT_NE(built, 0u) << label;
            // Were the build the general program itself, the two passes below would compare a
            // program with itself and prove nothing.
            ASSERT_NE(built, general) << label;

            std::vector<uint8_t> pictures[2];
            // Pass 0 draws through the painter's normal entry points, pass 1 through the general
            // program. Both read the same source textures, and each has a fresh target.
            for (int pass = 0; pass < 2; ++pass) {
                VideoTexture target(false);
                target.allocateRGBA(16, 8);
                FrameBufferObject fbo(&painter());
                ASSERT_TRUE(fbo.bind(&target, true, false, 0, 0, 0, 1));
                if (pass == 0) {
                    if (p010) {
                        painter().drawP010(source.yTexture(), source.uTexture(), colour);
                    } else {
                        painter().drawYuv420p10(source.yTexture(), source.uTexture(), source.vTexture(), colour);
                    }
                } else {
                    // Program 5 as it stands, its units and layout set by hand, then the colour uniforms.
                    glUseProgram(general);
                    glUniform1i(glGetUniformLocation(general, "isP010LE"), p010 ? 1 : 0);
                    glUniform1i(glGetUniformLocation(general, "TexSrc_Y"), 0);
                    glUniform1i(glGetUniformLocation(general, "TexSrc_U"), 1);
                    glUniform1i(glGetUniformLocation(general, "TexSrc_V"), 2);
                    for (int unit = 0; unit < 3; ++unit) {
                        const GLuint planes[3] = {source.yTexture(), source.uTexture(), source.vTexture()};
                        glActiveTexture(GL_TEXTURE0 + unit);
                        // P010 has no third plane, so unit 2 is left without a texture.
                        glBindTexture(GL_TEXTURE_2D, p010 && unit == 2 ? 0 : planes[unit]);
                    }
                    painter().drawHdr(colour);
                    // Counting down unbinds all three units and leaves unit 0 active for the code
                    // that follows.
                    for (int unit = 2; unit >= 0; --unit) {
                        glActiveTexture(GL_TEXTURE0 + unit);
                        glBindTexture(GL_TEXTURE_2D, 0);
                    }
                }
                fbo.unbind(true);
                pictures[pass] = readTexture(&target);
                target.releaseGL();
            }
            source.releaseGL();
            // The loop below indexes both pictures by the first one's size, so the sizes are
            // asserted before it.
            ASSERT_EQ(pictures[0].size(), 16u * 8u * 4u) << label;
            ASSERT_EQ(pictures[1].size(), pictures[0].size()) << label;
            int worst = 0;
            int brightest = 0;
            for (size_t i = 0; i < pictures[0].size(); ++i) {
                // The bytes are promoted to int before subtracting, so a negative difference does
                // not wrap. Alpha is compared along with the colours.
                worst = std::max(worst, std::abs(pictures[0][i] - pictures[1][i]));
                brightest = std::max(brightest, static_cast<int>(pictures[1][i]));
            }
            EXPECT_LE(worst, 1) << label;
            EXPECT_GT(brightest, 128) << label << ": the picture is not blank";
        }
    }
}
