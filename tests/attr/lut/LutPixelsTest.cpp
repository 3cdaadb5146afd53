// The LUT's processor form: its AVX2 loop gives the plain loop's bytes, over lattices of every shape
// the program takes (sizes 2 to 65, a domain, values beyond 0..1 that the store clamps) and pixels
// of every level and of random colours, alpha kept.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "attr/lut/LutPixels.h"
#include "gl/YuvToRgba.h"

namespace {

// Every level on each channel alone and on all three (grey), then random pixels with random alpha;
// an odd count, so that no loop ends on a round block.
std::vector<uint8_t> lutTestPixels(std::mt19937& random) {
    std::vector<uint8_t> pixels;
    for (int level = 0; level < 256; ++level) {
        const auto v = static_cast<uint8_t>(level);
        for (const std::array<uint8_t, 4> pixel : {std::array<uint8_t, 4>{v, 0, 0, 255}, {0, v, 0, 128},
                                                   {0, 0, v, 0}, {v, v, v, 255}}) {
            pixels.insert(pixels.end(), pixel.begin(), pixel.end());
        }
    }
    std::uniform_int_distribution<int> byte(0, 255);
    for (int i = 0; i < 4001 * 4; ++i) {
        pixels.push_back(static_cast<uint8_t>(byte(random)));
    }
    return pixels;
}

TEST(LutPixels, TheAvx2LoopGivesThePlainLoopsBytes) {
    if (!yuvrgba::hasAvx2()) {
        GTEST_SKIP() << "no AVX2 on this processor: the plain loop alone runs";
    }
    struct Case {
        const char* name;
        int edge;
        std::array<float, 3> scale;
        std::array<float, 3> offset;
        float low;  // the lattice's values lie in [low, high)
        float high;
    };
    const Case cases[] = {
        {"the smallest lattice", 2, {1, 1, 1}, {0, 0, 0}, 0.0f, 1.0f},
        {"17 points, values beyond the range", 17, {1, 1, 1}, {0, 0, 0}, -0.3f, 1.3f},
        {"33 points", 33, {1, 1, 1}, {0, 0, 0}, 0.0f, 1.0f},
        {"65 points", 65, {1, 1, 1}, {0, 0, 0}, -0.05f, 1.05f},
        {"a domain of its own on each channel", 9, {0.8f, 1.25f, 0.5f}, {0.1f, -0.1f, 0.25f}, 0.0f, 1.0f},
    };
    std::mt19937 random(7);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::uniform_real_distribution<float> value(c.low, c.high);
        std::vector<float> rgb(static_cast<size_t>(c.edge) * c.edge * c.edge * 3);
        for (float& v : rgb) {
            v = value(random);
        }
        const std::shared_ptr<const LutPixels> lut = LutPixels::lattice(c.edge, rgb, c.scale, c.offset);
        ASSERT_NE(lut, nullptr);
        const std::vector<uint8_t> original = lutTestPixels(random);
        std::vector<uint8_t> vectored = original;
        std::vector<uint8_t> plain = original;
        const int count = static_cast<int>(original.size() / 4);
        lut->apply(vectored.data(), count);
        yuvrgba::setAvx2Allowed(false);
        lut->apply(plain.data(), count);
        yuvrgba::setAvx2Allowed(true);
        ASSERT_NE(plain, original) << "the table changed nothing: the case shows nothing";
        for (int i = 0; i < count; ++i) {
            for (int k = 0; k < 4; ++k) {
                const size_t at = static_cast<size_t>(i) * 4 + static_cast<size_t>(k);
                ASSERT_EQ(static_cast<int>(vectored[at]), static_cast<int>(plain[at]))
                    << "pixel " << i << " channel " << k << " of (" << int(original[4 * i]) << ", "
                    << int(original[4 * i + 1]) << ", " << int(original[4 * i + 2]) << ", " << int(original[4 * i + 3])
                    << ")";
            }
            ASSERT_EQ(plain[static_cast<size_t>(i) * 4 + 3], original[static_cast<size_t>(i) * 4 + 3]) << "alpha kept";
        }
    }
}

}  // namespace
