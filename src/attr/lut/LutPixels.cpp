#include "attr/lut/LutPixels.h"

#include <cmath>
#include <cstring>

#include "gl/ProcessorLoops.h"
#include "gl/YuvToRgba.h"

#if FW_LOOP_AVX2_PATHS
#include <immintrin.h>
#endif

namespace {

// A float in 0..1 (or beyond) to the byte a normalised target stores: clamped, rounded to the nearest.
inline __attribute__((always_inline)) uint32_t lutStoredLevel(float value) {
    const float clamped = value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
    return static_cast<uint32_t>(static_cast<int32_t>(clamped * 255.0f + 0.5f));
}

struct LutPixelTables {
    const float* points;
    const std::array<std::array<int32_t, 256>, 3>* low;
    const std::array<std::array<int32_t, 256>, 3>* high;
    const std::array<std::array<float, 256>, 3>* weight;
};

// One pixel's table colour: the lattice's cell from each channel's level, lerped along blue, then
// green, then red, as the sampler does (a + w (b - a)).
inline __attribute__((always_inline)) void lutSample(const LutPixelTables& t, uint32_t pixel, float out[4]) {
    const uint32_t red = pixel & 0xffu;
    const uint32_t green = (pixel >> 8) & 0xffu;
    const uint32_t blue = (pixel >> 16) & 0xffu;
    const int32_t r[2] = {(*t.low)[0][red], (*t.high)[0][red]};
    const int32_t g[2] = {(*t.low)[1][green], (*t.high)[1][green]};
    const int32_t b[2] = {(*t.low)[2][blue], (*t.high)[2][blue]};
    const float wr = (*t.weight)[0][red];
    const float wg = (*t.weight)[1][green];
    const float wb = (*t.weight)[2][blue];
    float alongGreen[2][4];
    for (int i = 0; i < 2; ++i) {
        float alongBlue[2][4];
        for (int j = 0; j < 2; ++j) {
            const float* a = t.points + r[i] + g[j] + b[0];
            const float* c = t.points + r[i] + g[j] + b[1];
            for (int k = 0; k < 4; ++k) {
                alongBlue[j][k] = a[k] + wb * (c[k] - a[k]);
            }
        }
        for (int k = 0; k < 4; ++k) {
            alongGreen[i][k] = alongBlue[0][k] + wg * (alongBlue[1][k] - alongBlue[0][k]);
        }
    }
    for (int k = 0; k < 4; ++k) {
        out[k] = alongGreen[0][k] + wr * (alongGreen[1][k] - alongGreen[0][k]);
    }
}

FW_LOOP_VECTORIZE void lutApplyFull(const LutPixelTables& t, uint8_t* pixels, int count) {
    for (int i = 0; i < count; ++i) {
        uint32_t pixel = 0;
        std::memcpy(&pixel, pixels + 4 * static_cast<ptrdiff_t>(i), 4);
        float colour[4];
        lutSample(t, pixel, colour);
        pixel = lutStoredLevel(colour[0]) | (lutStoredLevel(colour[1]) << 8) | (lutStoredLevel(colour[2]) << 16) |
                (pixel & 0xff000000u);
        std::memcpy(pixels + 4 * static_cast<ptrdiff_t>(i), &pixel, 4);
    }
}

#if FW_LOOP_AVX2_PATHS
// lutApplyFull with a pixel's four channels in one vector (a lattice point is four floats): each
// lane takes the plain loop's operations in its order (no fused multiply-add: AVX2 alone), so the
// bytes are the same; the fourth lane's result is not used, the pixel's alpha is kept.
FW_LOOP_AVX2 void lutApplyFullAvx2(const LutPixelTables& t, uint8_t* pixels, int count) {
    const __m128 zero = _mm_setzero_ps();
    const __m128 one = _mm_set1_ps(1.0f);
    const __m128 levels = _mm_set1_ps(255.0f);
    const __m128 half = _mm_set1_ps(0.5f);
    for (int i = 0; i < count; ++i) {
        uint32_t pixel = 0;
        std::memcpy(&pixel, pixels + 4 * static_cast<ptrdiff_t>(i), 4);
        const uint32_t red = pixel & 0xffu;
        const uint32_t green = (pixel >> 8) & 0xffu;
        const uint32_t blue = (pixel >> 16) & 0xffu;
        const int32_t r[2] = {(*t.low)[0][red], (*t.high)[0][red]};
        const int32_t g[2] = {(*t.low)[1][green], (*t.high)[1][green]};
        const int32_t b[2] = {(*t.low)[2][blue], (*t.high)[2][blue]};
        const __m128 wr = _mm_set1_ps((*t.weight)[0][red]);
        const __m128 wg = _mm_set1_ps((*t.weight)[1][green]);
        const __m128 wb = _mm_set1_ps((*t.weight)[2][blue]);
        __m128 alongGreen[2];
        for (int x = 0; x < 2; ++x) {
            __m128 alongBlue[2];
            for (int y = 0; y < 2; ++y) {
                const float* base = t.points + r[x] + g[y];
                const __m128 a = _mm_loadu_ps(base + b[0]);
                const __m128 c = _mm_loadu_ps(base + b[1]);
                alongBlue[y] = _mm_add_ps(a, _mm_mul_ps(wb, _mm_sub_ps(c, a)));
            }
            alongGreen[x] = _mm_add_ps(alongBlue[0], _mm_mul_ps(wg, _mm_sub_ps(alongBlue[1], alongBlue[0])));
        }
        __m128 colour = _mm_add_ps(alongGreen[0], _mm_mul_ps(wr, _mm_sub_ps(alongGreen[1], alongGreen[0])));
        // lutStoredLevel: clamped (the lattice's values are finite), scaled, half added, truncated.
        colour = _mm_min_ps(_mm_max_ps(colour, zero), one);
        __m128i stored = _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(colour, levels), half));
        stored = _mm_packs_epi32(stored, stored);
        stored = _mm_packus_epi16(stored, stored);
        pixel = (static_cast<uint32_t>(_mm_cvtsi128_si32(stored)) & 0x00ffffffu) | (pixel & 0xff000000u);
        std::memcpy(pixels + 4 * static_cast<ptrdiff_t>(i), &pixel, 4);
    }
}
#endif

// The table's levels (as the pass's target stores them) mixed with the pixel's own by the mix
// pass's weight, the table colour's alpha (the pixel's) times the strength: x + a (y - x).
FW_LOOP_VECTORIZE void lutApplyMixed(const LutPixelTables& t, float strength, uint8_t* pixels, int count) {
    constexpr float kInverseLevels = 1.0f / 255.0f;
    for (int i = 0; i < count; ++i) {
        uint32_t pixel = 0;
        std::memcpy(&pixel, pixels + 4 * static_cast<ptrdiff_t>(i), 4);
        float colour[4];
        lutSample(t, pixel, colour);
        const float weight = static_cast<float>(pixel >> 24) * kInverseLevels * strength;
        uint32_t mixed = pixel & 0xff000000u;
        for (int k = 0; k < 3; ++k) {
            const float own = static_cast<float>((pixel >> (8 * k)) & 0xffu) * kInverseLevels;
            const float table = static_cast<float>(lutStoredLevel(colour[k])) * kInverseLevels;
            mixed |= lutStoredLevel(own + weight * (table - own)) << (8 * k);
        }
        std::memcpy(pixels + 4 * static_cast<ptrdiff_t>(i), &mixed, 4);
    }
}

}  // namespace

std::shared_ptr<const LutPixels> LutPixels::lattice(int edge, const std::vector<float>& rgb,
                                                    const std::array<float, 3>& scale,
                                                    const std::array<float, 3>& offset) {
    constexpr int kLargestEdge = 256;
    if (edge < 2 || edge > kLargestEdge || rgb.size() != static_cast<size_t>(edge) * edge * edge * 3) {
        return nullptr;
    }
    for (const float value : rgb) {
        if (!std::isfinite(value)) {
            return nullptr;
        }
    }
    for (size_t c = 0; c < 3; ++c) {
        if (!std::isfinite(scale[c]) || !std::isfinite(offset[c])) {
            return nullptr;
        }
    }
    std::shared_ptr<LutPixels> lut(new LutPixels());
    lut->edge_ = edge;
    const size_t count = static_cast<size_t>(edge) * edge * edge;
    lut->points_.assign(count * 4, 0.0f);
    for (size_t i = 0; i < count; ++i) {
        std::memcpy(&lut->points_[4 * i], &rgb[3 * i], 3 * sizeof(float));
    }
    // The program's coordinate of each level, its texture sampler's clamp to the edge and cell:
    // u = min(s N, N) - 0.5 kept at 0 or above, the cell floor(u) and the next point (the last
    // one at the far edge), weighed by u's fraction.
    const float size = static_cast<float>(edge);
    const float last = static_cast<float>(edge - 1);
    const int32_t strides[3] = {edge * edge * 4, edge * 4, 4};  // red, green, blue axes, in floats
    for (size_t c = 0; c < 3; ++c) {
        for (int level = 0; level < 256; ++level) {
            float x = static_cast<float>(level) / 255.0f;
            x = scale[c] * x;
            x = offset[c] + x;
            const float s = (x * last + 0.5f) / size;
            float u = std::min(s * size, size) - 0.5f;
            u = std::max(u, 0.0f);
            if (!std::isfinite(u)) {
                u = 0.0f;
            }
            const float low = std::floor(u);
            const int cell = std::min(static_cast<int>(low), edge - 1);
            const int next = std::min(cell + 1, edge - 1);
            lut->cell_[c][static_cast<size_t>(level)] = cell * strides[c];
            lut->next_[c][static_cast<size_t>(level)] = next * strides[c];
            lut->weight_[c][static_cast<size_t>(level)] = u - low;
        }
    }
    return lut;
}

std::shared_ptr<const LutPixels> LutPixels::identity() {
    return std::shared_ptr<const LutPixels>(new LutPixels());
}

void LutPixels::apply(uint8_t* pixels, int count, float strength) const {
    if (edge_ == 0 || pixels == nullptr || count <= 0) {
        return;
    }
    const LutPixelTables tables{points_.data(), &cell_, &next_, &weight_};
    if (strength >= 1.0f) {
#if FW_LOOP_AVX2_PATHS
        if (yuvrgba::hasAvx2()) {
            lutApplyFullAvx2(tables, pixels, count);
            return;
        }
#endif
        lutApplyFull(tables, pixels, count);
    } else {
        lutApplyMixed(tables, strength < 0.0f ? 0.0f : strength, pixels, count);
    }
}
