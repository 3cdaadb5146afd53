// The reference-line renderer, drawn into a tiny target and read back at probe pixels (rows bottom
// first).

#include <gtest/gtest.h>

#include <vector>

#include "GlTestSupport.h"
#include "preview/CRefLinesRenderer.h"
#include "preview/RefLine.h"

namespace {

const Rgba kBlack{0, 0, 0, 255};

}  // namespace

TEST_F(GlFixture, ReferenceLinesRunAcrossTheViewInTheirColour) {
    // 62x34: a horizontal line at 0.25 lies on the centres of row 8, a vertical one at 0.75 on column 46.
    constexpr int w = 62;
    constexpr int h = 34;
    CRefLinesRenderer renderer;
    const std::vector<RefLine> lines = {{true, 0.25, 255, 128, 0}, {false, 0.75, 0, 0, 255}};
    const std::vector<uint8_t> pixels = drawOverlay(renderer, w, h, 1.0, kBlack, [&] { renderer.draw(lines); });
    struct Expect {
        int x;
        int y;
        Rgba colour;
    };
    const Rgba orange{255, 128, 0, 255};
    const Rgba blue{0, 0, 255, 255};
    for (const Expect& e : {Expect{0, 8, orange}, Expect{30, 8, orange}, Expect{61, 8, orange},
                            Expect{30, 7, kBlack}, Expect{30, 9, kBlack}, Expect{46, 0, blue}, Expect{46, 20, blue},
                            Expect{46, 33, blue}, Expect{45, 20, kBlack}, Expect{47, 20, kBlack}}) {
        const Rgba px = pixelAt(pixels, w, e.x, e.y);
        EXPECT_EQ(px.r, e.colour.r) << "at (" << e.x << ", " << e.y << ")";
        EXPECT_EQ(px.g, e.colour.g) << "at (" << e.x << ", " << e.y << ")";
        EXPECT_EQ(px.b, e.colour.b) << "at (" << e.x << ", " << e.y << ")";
    }
}
