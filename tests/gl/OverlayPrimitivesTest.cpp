// The painter's overlay primitives, drawn into a 64x36 target and read back (rows bottom first).

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "GlTestSupport.h"
#include "gl/CGLPainter.h"
#include "gl/FrameBufferObject.h"
#include "gl/VideoTexture.h"
#include "geometry/NormalizedRect.h"

namespace {

constexpr int kOverlayPrimitivesW = 64;
constexpr int kOverlayPrimitivesH = 36;

// Normalised coordinate of the centre of pixel column or row `i`.
double cx(double i) {
    return (i + 0.5) / kOverlayPrimitivesW;
}
double cy(double i) {
    return (i + 0.5) / kOverlayPrimitivesH;
}

enum class Cover { None, Partial, Full };

Cover coverOf(int value) {
    if (value >= 235) {
        return Cover::Full;
    }
    if (value <= 20) {
        return Cover::None;
    }
    return Cover::Partial;
}

const char* name(Cover c) {
    return c == Cover::Full ? "full" : (c == Cover::None ? "none" : "partial");
}

struct Probe {
    int x;
    int y;
    Cover expected;
};

class OverlayPrimitives : public GlFixture {
protected:
    // Clears a 64x36 target to `bg`, draws with blending (source alpha over) when asked and reads back.
    std::vector<uint8_t> render(const std::function<void(CGLPainter&)>& draw, bool blend,
                                Rgba bg = Rgba{0, 0, 0, 0}) {
        CGLPainter& p = painter();
        VideoTexture target(false);
        target.allocateRGBA(kOverlayPrimitivesW, kOverlayPrimitivesH);
        FrameBufferObject fbo(&p);
        EXPECT_TRUE(
            fbo.bind(&target, true, false, bg.r / 255.0f, bg.g / 255.0f, bg.b / 255.0f, bg.a / 255.0f));
        p.setViewport(kOverlayPrimitivesW, kOverlayPrimitivesH, 1.0);
        if (blend) {
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        }
        draw(p);
        glDisable(GL_BLEND);
        fbo.unbind(true);
        std::vector<uint8_t> pixels = readTexture(&target);
        target.releaseGL();
        return pixels;
    }

    // Checks one channel (0 red .. 3 alpha) at every probe.
    static void expectCover(const std::vector<uint8_t>& pixels, const std::vector<Probe>& probes, int channel,
                            const std::string& what) {
        for (const Probe& probe : probes) {
            Rgba px = pixelAt(pixels, kOverlayPrimitivesW, probe.x, probe.y);
            int value = channel == 0 ? px.r : (channel == 1 ? px.g : (channel == 2 ? px.b : px.a));
            EXPECT_EQ(coverOf(value), probe.expected)
                << what << " at (" << probe.x << ", " << probe.y << "): value " << value << ", expected "
                << name(probe.expected);
        }
    }
};

GLuint makeTexture(int width, int height, const std::vector<uint8_t>& rgba) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    return texture;
}

NormalizedRect centredRect(double sizeX, double sizeY) {
    NormalizedRect rect;
    rect.centerPosX = 0.5;
    rect.centerPosY = 0.5;
    rect.sizeX = sizeX;
    rect.sizeY = sizeY;
    rect.updateDragAreas();
    return rect;
}

}  // namespace

TEST_F(OverlayPrimitives, LinesCoverTheirPixelsAndSmoothEdgesBlend) {
    struct Case {
        const char* what;
        bool smooth;
        double x1, y1, x2, y2;
        float width;
        std::vector<Probe> probes;
    };
    const std::vector<Case> cases = {
        // A 3-pixel line centred on row 9 covers rows 8 to 10 and nothing beyond.
        {"thick horizontal",
         false,
         0.1,
         cy(9),
         0.9,
         cy(9),
         3.0f,
         {{32, 8, Cover::Full},
          {32, 9, Cover::Full},
          {32, 10, Cover::Full},
          {32, 7, Cover::None},
          {32, 11, Cover::None},
          {2, 9, Cover::None}}},
        // The same across the aspect ratio: columns 19 to 21.
        {"thick vertical",
         false,
         cx(20),
         0.1,
         cx(20),
         0.9,
         3.0f,
         {{19, 18, Cover::Full},
          {20, 18, Cover::Full},
          {21, 18, Cover::Full},
          {18, 18, Cover::None},
          {22, 18, Cover::None}}},
        {"thin horizontal",
         false,
         0.1,
         cy(20),
         0.9,
         cy(20),
         1.0f,
         {{32, 20, Cover::Full}, {32, 19, Cover::None}, {32, 21, Cover::None}}},
        // Diagonal: the pixels on the segment are covered, those 4 pixels off it are not.
        {"thick diagonal",
         false,
         cx(4),
         cy(4),
         cx(30),
         cy(30),
         3.0f,
         {{10, 10, Cover::Full},
          {17, 17, Cover::Full},
          {25, 25, Cover::Full},
          {17, 13, Cover::None},
          {13, 17, Cover::None},
          {33, 33, Cover::None}}},
        // Smooth, 2 pixels: the centre row is solid and the rows either side are half covered.
        {"smooth horizontal",
         true,
         0.1,
         cy(9),
         0.9,
         cy(9),
         2.0f,
         {{32, 9, Cover::Full},
          {32, 8, Cover::Partial},
          {32, 10, Cover::Partial},
          {32, 7, Cover::None},
          {32, 11, Cover::None}}},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> pixels =
            render([&](CGLPainter& p) { p.drawLine(c.smooth, c.x1, c.y1, c.x2, c.y2, 1, 0, 0, 1, c.width); },
                   true, Rgba{0, 0, 0, 255});
        expectCover(pixels, c.probes, 0, c.what);
    }
    // Half covered means blended with what was there: the edge row is half red over the blue ground.
    std::vector<uint8_t> pixels =
        render([&](CGLPainter& p) { p.drawLine(true, 0.1, cy(9), 0.9, cy(9), 1, 0, 0, 1, 2.0f); }, true,
               Rgba{0, 0, 255, 255});
    Rgba edge = pixelAt(pixels, kOverlayPrimitivesW, 32, 10);
    EXPECT_NEAR(edge.r, 128, 20);
    EXPECT_NEAR(edge.b, 128, 20);
    EXPECT_NEAR(edge.r + edge.b, 255, 2) << "red and blue share the pixel";
}

TEST_F(OverlayPrimitives, ADegenerateLineDrawsNothing) {
    std::vector<uint8_t> pixels =
        render([](CGLPainter& p) { p.drawLine(true, 0.5, 0.5, 0.5, 0.5, 1, 1, 1, 1, 4.0f); }, true,
               Rgba{0, 0, 0, 255});
    expectCover(pixels, {{32, 18, Cover::None}, {31, 17, Cover::None}}, 0, "zero length");
}

TEST_F(OverlayPrimitives, DotsAndRingsHaveSoftEdges) {
    // Centred on pixel (32, 18); alpha is read straight (no blending).
    std::vector<uint8_t> dot = render([](CGLPainter& p) { p.drawDot(cx(32), cy(18), 8.0, 0, 1, 0); }, false);
    // The edge fades over the last 1.4 pixels inside the radius.
    expectCover(dot,
                {{32, 18, Cover::Full},
                 {37, 18, Cover::Full},
                 {32, 24, Cover::Full},
                 {39, 18, Cover::Partial},
                 {32, 11, Cover::Partial},
                 {41, 18, Cover::None},
                 {38, 24, Cover::None}},
                3, "dot");
    EXPECT_EQ(pixelAt(dot, kOverlayPrimitivesW, 32, 18).g, 255);

    // A ring of radius 10: opaque 1.15 pixels inside the radius, fading to nothing at the radius and
    // 2.3 pixels inside it; the middle stays clear.
    std::vector<uint8_t> ring =
        render([](CGLPainter& p) { p.drawRing(cx(32), cy(18), 10.0, 1, 1, 1); }, false);
    expectCover(ring,
                {{32, 18, Cover::None},
                 {37, 18, Cover::None},
                 {32 + 9, 18, Cover::Full},
                 {32, 18 - 9, Cover::Full},
                 {32 + 8, 18, Cover::Partial},
                 {32 + 11, 18, Cover::None}},
                3, "ring");
}

TEST_F(OverlayPrimitives, DashedLinesStartWithTheFoilColour) {
    // From (0.2, 0.5) to (0.8, 0.5): x from 12.8 to 51.2 pixels, dashes of 10 pixels, foil first.
    std::vector<uint8_t> pixels = render(
        [](CGLPainter& p) {
            p.drawDashedLine(true, 0.2, 0.5, 0.8, 0.5, 1, 1, 1, 1, 0, 0, 0, 1);
            p.drawDashedLine(false, 0.2, cy(8), 0.8, cy(8), 1, 1, 1, 1, 0, 0, 0, 1);
        },
        true, Rgba{255, 0, 0, 255});
    struct Expect {
        int x;
        int y;
        Rgba colour;
    };
    const Rgba red{255, 0, 0, 255};
    const Rgba black{0, 0, 0, 255};
    const Rgba white{255, 255, 255, 255};
    const Expect expects[] = {
        // Bold: 2 pixels, rows 17 and 18.
        {13, 17, black},
        {21, 18, black},
        {24, 17, white},
        {31, 18, white},
        {35, 17, black},
        {45, 18, white},
        {8, 17, red},   // before the start
        {56, 17, red},  // after the end
        {30, 16, red},
        {30, 19, red},
        // Thin: one pixel, row 8.
        {14, 8, black},
        {27, 8, white},
        {30, 7, red},
        {30, 9, red},
    };
    for (const Expect& e : expects) {
        Rgba px = pixelAt(pixels, kOverlayPrimitivesW, e.x, e.y);
        EXPECT_EQ(px.r, e.colour.r) << "at (" << e.x << ", " << e.y << ")";
        EXPECT_EQ(px.g, e.colour.g) << "at (" << e.x << ", " << e.y << ")";
        EXPECT_EQ(px.b, e.colour.b) << "at (" << e.x << ", " << e.y << ")";
    }
}

TEST_F(OverlayPrimitives, CrossIsTwoBarsOfTheGivenSize) {
    // At the corner between pixels 31/32 and 17/18; arms of 8 pixels, 2 pixels thick.
    std::vector<uint8_t> pixels =
        render([](CGLPainter& p) { p.drawCross(0.5, 0.5, 8.0, 1, 1, 1, 1, 2.0f); }, true, Rgba{0, 0, 0, 255});
    expectCover(pixels,
                {{31, 10, Cover::Full},
                 {32, 25, Cover::Full},
                 {30, 12, Cover::None},
                 {33, 12, Cover::None},
                 {32, 9, Cover::None},
                 {32, 26, Cover::None},
                 {24, 17, Cover::Full},
                 {39, 18, Cover::Full},
                 {23, 18, Cover::None},
                 {40, 17, Cover::None},
                 {26, 16, Cover::None},
                 {26, 19, Cover::None}},
                0, "cross");
}

TEST_F(OverlayPrimitives, RectangleOutlinesFollowTheRectangle) {
    // Centre (0.5, 0.5), half the view: edges at x 16 and 48, y 9 and 27.
    NormalizedRect rect = centredRect(0.5, 0.5);
    rect.updateMatrices(kOverlayPrimitivesW, kOverlayPrimitivesH, false);
    std::vector<uint8_t> wide =
        render([&](CGLPainter& p) { p.drawRectOutline(rect, 1, 1, 1, 1, 3.0f); }, true, Rgba{0, 0, 0, 255});
    expectCover(wide,
                {{32, 8, Cover::Full},
                 {32, 9, Cover::Full},
                 {32, 10, Cover::Partial},
                 {32, 26, Cover::Full},
                 {32, 27, Cover::Full},
                 {15, 18, Cover::Full},
                 {16, 18, Cover::Full},
                 {47, 18, Cover::Full},
                 {48, 18, Cover::Full},
                 {15, 8, Cover::Full},  // the corners are filled
                 {48, 27, Cover::Full},
                 {32, 18, Cover::None},
                 {32, 3, Cover::None},
                 {5, 18, Cover::None}},
                0, "wide outline");

    // One pixel: a line loop along the edges; the inside stays empty.
    std::vector<uint8_t> thin =
        render([&](CGLPainter& p) { p.drawRectOutline(rect, 1, 1, 1, 1, 1.0f); }, true, Rgba{0, 0, 0, 255});
    EXPECT_TRUE(coverOf(pixelAt(thin, kOverlayPrimitivesW, 32, 8).r) == Cover::Full ||
                coverOf(pixelAt(thin, kOverlayPrimitivesW, 32, 9).r) == Cover::Full);
    EXPECT_TRUE(coverOf(pixelAt(thin, kOverlayPrimitivesW, 15, 18).r) == Cover::Full ||
                coverOf(pixelAt(thin, kOverlayPrimitivesW, 16, 18).r) == Cover::Full);
    expectCover(thin, {{32, 18, Cover::None}, {32, 12, Cover::None}, {32, 4, Cover::None}}, 0,
                "thin outline");
}

TEST_F(OverlayPrimitives, OutsideMaskCoversOnlyTheOutside) {
    NormalizedRect rect = centredRect(0.5, 0.5);
    rect.updateMatrices(kOverlayPrimitivesW, kOverlayPrimitivesH, true);
    std::vector<uint8_t> pixels =
        render([&](CGLPainter& p) { p.drawOutsideMask(rect, 0, 0, 0, 0.5f); }, false, Rgba{0, 0, 0, 0});
    for (const Probe& probe : std::vector<Probe>{{2, 2, Cover::Partial},
                                                 {10, 18, Cover::Partial},
                                                 {32, 32, Cover::Partial},
                                                 {60, 18, Cover::Partial},
                                                 {32, 18, Cover::None},
                                                 {18, 11, Cover::None},
                                                 {46, 25, Cover::None}}) {
        EXPECT_EQ(coverOf(pixelAt(pixels, kOverlayPrimitivesW, probe.x, probe.y).a), probe.expected)
            << "at (" << probe.x << ", " << probe.y << ")";
    }
    EXPECT_NEAR(pixelAt(pixels, kOverlayPrimitivesW, 2, 2).a, 128, 1);
}

TEST_F(OverlayPrimitives, TintedKeepsTheTextureAlpha) {
    // A 4x2 stencil: the left half opaque, the right half clear; its own colour is ignored.
    std::vector<uint8_t> stencil(4 * 2 * 4, 0);
    for (int row = 0; row < 2; ++row) {
        for (int x = 0; x < 2; ++x) {
            uint8_t* px = &stencil[(row * 4 + x) * 4];
            px[0] = 10;
            px[3] = 255;
        }
    }
    GLuint texture = makeTexture(4, 2, stencil);
    NormalizedRect rect = centredRect(1.0, 1.0);
    rect.updateMatrices(kOverlayPrimitivesW, kOverlayPrimitivesH, false);
    std::vector<uint8_t> pixels =
        render([&](CGLPainter& p) { p.drawTinted(rect, texture, 0, 1, 0); }, false, Rgba{0, 0, 0, 0});
    glDeleteTextures(1, &texture);
    Rgba left = pixelAt(pixels, kOverlayPrimitivesW, 8, 18);
    EXPECT_EQ(left.r, 0);
    EXPECT_EQ(left.g, 255);
    EXPECT_EQ(left.a, 255);
    EXPECT_EQ(pixelAt(pixels, kOverlayPrimitivesW, 56, 18).a, 0);
}

TEST_F(OverlayPrimitives, EdgeBandsAreOpaqueOnTheInnerSide) {
    std::vector<uint8_t> red(2 * 2 * 4, 0);
    for (size_t i = 0; i < red.size(); i += 4) {
        red[i] = 255;
        red[i + 3] = 255;
    }
    GLuint texture = makeTexture(2, 2, red);
    // Edges at x 16 and 48, y 9 and 27; a mirrored rectangle must look the same.
    for (double sizeX : {0.5, -0.5}) {
        NormalizedRect rect = centredRect(sizeX, 0.5);
        std::vector<uint8_t> pixels =
            render([&](CGLPainter& p) { p.drawRectEdges(rect, texture); }, false, Rgba{0, 0, 0, 0});
        struct Pair {
            const char* edge;
            int innerX, innerY, outerX, outerY;
        } pairs[] = {{"bottom", 32, 9, 32, 8},
                     {"top", 32, 26, 32, 27},
                     {"left", 16, 18, 15, 18},
                     {"right", 47, 18, 48, 18}};
        for (const Pair& pair : pairs) {
            Rgba inner = pixelAt(pixels, kOverlayPrimitivesW, pair.innerX, pair.innerY);
            Rgba outer = pixelAt(pixels, kOverlayPrimitivesW, pair.outerX, pair.outerY);
            // Half a pixel either side of the edge the 3-pixel ramp gives 1 - smoothstep(1/3) and
            // 1 - smoothstep(2/3) of alpha: 189 inside, 66 outside.
            EXPECT_NEAR(inner.a, 189, 8) << pair.edge << " edge, sizeX " << sizeX;
            EXPECT_NEAR(outer.a, 66, 8) << pair.edge << " edge, sizeX " << sizeX;
            EXPECT_EQ(inner.r, 255) << pair.edge << " edge samples the picture";
        }
        // The bands lie on the edges only.
        EXPECT_EQ(pixelAt(pixels, kOverlayPrimitivesW, 32, 18).a, 0);
        EXPECT_EQ(pixelAt(pixels, kOverlayPrimitivesW, 32, 3).a, 0);
    }
    glDeleteTextures(1, &texture);
}
