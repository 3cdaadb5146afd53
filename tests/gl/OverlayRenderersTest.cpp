// The painter's numbers, drawn into tiny targets and read back at
// probe pixels (rows bottom first).

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "GlTestSupport.h"
#include "base/BuildPlace.h"
#include "gl/CGLPainter.h"
#include "gl/CVideoFilterMgr.h"
#include "support/ScratchDir.h"

namespace {

constexpr int kOverlayRenderersW = 64;
constexpr int kOverlayRenderersH = 36;
const Rgba kBlack{0, 0, 0, 255};

struct OverlayRenderersProbe {
    int x;
    int y;
    bool covered;  // red from the tint, else the black ground
};

void expectProbes(const std::vector<uint8_t>& pixels, const std::vector<OverlayRenderersProbe>& probes, const std::string& what) {
    for (const OverlayRenderersProbe& probe : probes) {
        const Rgba px = pixelAt(pixels, kOverlayRenderersW, probe.x, probe.y);
        EXPECT_EQ(px.r, probe.covered ? 255 : 0) << what << " at (" << probe.x << ", " << probe.y << ")";
        EXPECT_EQ(px.g, 0) << what << " at (" << probe.x << ", " << probe.y << ")";
    }
}

// Digits of distinct sizes, so that a probe tells which picture was drawn where. 5 has no pictures.
const std::vector<DigitPicture> kDigits = {
    {1, false, 4, 6}, {1, true, 8, 12}, {2, false, 6, 8}, {2, true, 12, 16}, {7, false, 8, 10}, {7, true, 16, 20},
};

class PainterNumbers : public GlFixture {
protected:
    void SetUp() override {
        GlFixture::SetUp();
        if (!current_) {
            return;
        }
        ASSERT_TRUE(writeDigitPictures(scratch_.path(), kDigits));
        digits_.loadDigitImages(scratch_.path());
        painter_ = std::make_unique<CGLPainter>();
        painter_->setDigitSource(&digits_);
    }
    void TearDown() override {
        painter_.reset();
        GlFixture::TearDown();
    }

    std::vector<uint8_t> number(int n, double x, double y, double scale) {
        return drawOverlay(*painter_, kOverlayRenderersW, kOverlayRenderersH, scale, kBlack, [&] { painter_->drawNumber(n, x, y, 1, 0, 0); });
    }

    ScratchDir scratch_;
    CVideoFilterMgr digits_;
    std::unique_ptr<CGLPainter> painter_;
};

}  // namespace

TEST_F(PainterNumbers, DigitsArePlacedAtTheirPixelSizeAroundThePoint) {
    struct Case {
        const char* what;
        int n;
        double scale;
        std::vector<OverlayRenderersProbe> probes;
    };
    // The point (0.5, 0.5) is the corner between pixels 31/32 and 17/18. Each picture's top half is
    // opaque, so its covered rows lie at and above row 18.
    const std::vector<Case> cases = {
        // 7: 8x10, columns 28-35, opaque rows 18-22, its clear half below.
        {"7",
         7,
         1.0,
         {{28, 20, true}, {35, 22, true}, {27, 20, false}, {36, 20, false}, {31, 23, false}, {31, 16, false}}},
        // 12: the 4x6 "1" in columns 28-31 (rows 18-20), the 6x8 "2" in columns 32-37 (rows 18-21).
        {"12",
         12,
         1.0,
         {{28, 19, true},
          {31, 20, true},
          {27, 19, false},
          {31, 21, false},
          {32, 21, true},
          {37, 18, true},
          {38, 19, false},
          {32, 16, false}}},
        // At scale 2 the double-size pictures: "1" is 8x12, columns 28-35, opaque rows 18-23.
        {"1 at scale 2", 1, 2.0, {{28, 23, true}, {35, 18, true}, {36, 20, false}, {31, 24, false}}},
        // At scale 1 the same number is the 4x6 picture, columns 30-33.
        {"1 at scale 1", 1, 1.0, {{30, 20, true}, {33, 18, true}, {29, 19, false}, {34, 19, false}}},
    };
    for (const Case& c : cases) {
        expectProbes(number(c.n, 0.5, 0.5, c.scale), c.probes, c.what);
    }
}

TEST_F(PainterNumbers, AMissingPictureOrANumberOutOfRangeDrawsNothing) {
    for (int n : {5, 15, 51, 100, -1}) {
        const std::vector<uint8_t> pixels = number(n, 0.5, 0.5, 1.0);
        for (size_t i = 0; i < pixels.size(); i += 4) {
            ASSERT_EQ(pixels[i], 0) << n << " drew something at byte " << i;
        }
    }
}

TEST_F(PainterNumbers, TheShippedDigitsAreCentredOnThePoint) {
    // The process-wide manager with the pictures the program ships (16x24 and 32x48).
    CVideoFilterMgr::instance().loadDigitImages(FW_TEST_DIGITS_DIR);
    CGLPainter shipped;
    struct Case {
        int n;
        int minX;  // the picture area in pixel columns
        int maxX;
    };
    for (const Case& c : {Case{7, 24, 39}, Case{12, 16, 47}}) {
        const std::vector<uint8_t> pixels =
            drawOverlay(shipped, kOverlayRenderersW, kOverlayRenderersH, 1.0, kBlack, [&] { shipped.drawNumber(c.n, 0.5, 0.5, 1, 1, 1); });
        int left = 0;
        int right = 0;
        for (int y = 0; y < kOverlayRenderersH; ++y) {
            for (int x = 0; x < kOverlayRenderersW; ++x) {
                if (pixelAt(pixels, kOverlayRenderersW, x, y).r < 128) {
                    continue;
                }
                EXPECT_TRUE(x >= c.minX && x <= c.maxX && y >= 6 && y <= 29)
                    << c.n << " drew outside its pictures at (" << x << ", " << y << ")";
                (x < 32 ? left : right)++;
            }
        }
        EXPECT_GT(left, 0) << c.n;
        EXPECT_GT(right, 0) << c.n;
    }
}
