#pragma once
// The library's whole catalogue, installed and built once per test process in the compile context,
// with 64x36 RGBA8 and float targets and a testsrc2 pair made by the ffmpeg tool.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "EffectGlTest.h"
#include "VideoEffectRegistry.h"

class CVideoEffectFilter;

// The size of the test targets (EffectGlTest's).
inline constexpr int kFrameWidth = 64;
inline constexpr int kFrameHeight = 36;

// A 64x36 picture, bottom row first, four floats a pixel.
struct Picture {
    std::vector<float> rgba;
    std::array<float, 4> at(int x, int y) const;
    // Nearest sample at a texture coordinate, clamped to the edge (as the test textures sample).
    std::array<float, 4> sample(double u, double v) const;
};

class CatalogueTest : public EffectGlTest {
protected:
    static_assert(kWidth == kFrameWidth && kHeight == kFrameHeight);

    void SetUp() override;
    void TearDown() override;

    // The installed catalogue (built on first use; the effects live for the process).
    static const FilterMap& catalogue();
    static CVideoEffectFilter* effect(const std::string& rawId);

    // A texture of this picture: nearest sampling, clamped to the edge; float or 8-bit storage.
    GLuint texture(const Picture& picture, bool floating = false);
    // The testsrc2 frame with a full-red stripe on the left (A) and its negative (B), 8 bits a channel, made once by the ffmpeg tool.
    static const Picture& sourceA();
    static const Picture& sourceB();
    // A fresh item of the effect draws into the 8-bit or float target; the picture read back.
    Picture render(CVideoEffectFilter* effect, std::vector<uint32_t> texs, double progress, double durationSec = 2.0,
                   bool floating = false);
    Picture render(IItemVideoEffect& item, std::vector<uint32_t> texs, double progress, double durationSec,
                   bool floating);

    GLuint framebuffer8_ = 0;
    GLuint target8_ = 0;
};

// A picture of one colour.
Picture solidPicture(std::array<float, 4> rgba);
// The largest channel difference between two pictures where keep(x, y) holds, with its place.
struct Difference {
    float value = 0.0f;
    int x = -1;
    int y = -1;
    int channel = -1;
};
template <typename Keep>
Difference largestDifference(const Picture& a, const Picture& b, Keep keep) {
    Difference worst;
    for (int y = 0; y < kFrameHeight; ++y) {
        for (int x = 0; x < kFrameWidth; ++x) {
            if (!keep(x, y)) {
                continue;
            }
            const auto pa = a.at(x, y);
            const auto pb = b.at(x, y);
            for (int c = 0; c < 4; ++c) {
                const float d = pa[c] > pb[c] ? pa[c] - pb[c] : pb[c] - pa[c];
                if (!(d <= worst.value)) {
                    worst = {d, x, y, c};
                }
            }
        }
    }
    return worst;
}
inline Difference largestDifference(const Picture& a, const Picture& b) {
    return largestDifference(a, b, [](int, int) { return true; });
}
