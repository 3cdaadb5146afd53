#include "gl/LayeredPicture.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

#include "base/UsableProcessors.h"
#include "gl/ProcessorLoops.h"
#include "gl/YuvToRgba.h"

namespace layered {

namespace {

// GL's mirrored repeat of a texel index into [0, size).
inline int mirrored(int index, int size) {
    const int period = 2 * size;
    int i = index % period;
    if (i < 0) {
        i += period;
    }
    return i < size ? i : period - 1 - i;
}

// A float in levels to a normalised byte as GL stores it: clamped, rounded to the nearest.
inline uint8_t toByte(float levels) {
    return static_cast<uint8_t>(std::clamp(levels, 0.0f, 255.0f) + 0.5f);
}

// The scalar row kernels (other processors, the ends of rows) and the shrink's row weighing are plain
// loops the compiler vectorises; the blur and the mask have AVX2 versions written out. The version is
// chosen by yuvrgba::hasAvx2(). Nothing is contracted into fused multiply-adds:
// the GL passes round each product, and every version keeps the scalar loop's order of operations.

// sum + the taps 1..Taps either side of `at` (`step` samples apart), weighed, in the pass's order.
template <int... I>
inline __attribute__((always_inline)) float addTaps(float sum, const uint8_t* __restrict at, ptrdiff_t step,
                                                     const float* w, std::integer_sequence<int, I...>) {
    ((sum += (static_cast<float>(at[-(I + 1) * step]) + static_cast<float>(at[(I + 1) * step])) * w[I + 1]), ...);
    return sum;
}

// A level in float to the byte GL stores: clamped, rounded to the nearest.
inline __attribute__((always_inline)) uint8_t storedByte(float levels) {
    const float clamped = levels < 0.0f ? 0.0f : (levels > 255.0f ? 255.0f : levels);
    return static_cast<uint8_t>(static_cast<int>(clamped + 0.5f));
}

// The horizontal blur of the samples [from, to) of a row of RGBA levels whose `Taps` neighbours each
// side all lie inside: the weighted sum, rounded to a byte as the scratch texture holds it.
template <int Taps>
inline __attribute__((always_inline)) void blurInsideBody(const uint8_t* __restrict in, uint8_t* __restrict out,
                                                           int from, int to, const float* __restrict w) {
    for (int k = from; k < to; ++k) {
        const float sum = addTaps(static_cast<float>(in[k]) * w[0], in + k, 4, w, std::make_integer_sequence<int, Taps>{});
        out[k] = storedByte(sum);
    }
}

// sum + the rows 1..Taps either side of rows[centre] at sample k, weighed, in the pass's order.
template <int... I>
inline __attribute__((always_inline)) float addRows(float sum, const uint8_t* __restrict const* rows, int centre, int k,
                                                     const float* w, std::integer_sequence<int, I...>) {
    ((sum += (static_cast<float>(rows[centre - (I + 1)][k]) + static_cast<float>(rows[centre + (I + 1)][k])) * w[I + 1]),
     ...);
    return sum;
}

// Row `row`'s mask from its source row and the blurred rows around it (`rows[Taps + i]` is row
// row + i, mirrored at the picture's edges): the vertical blur in float, the source's difference to it
// scaled and added where the source's weighted brightness exceeds the threshold, clamped, rounded.
template <int Taps>
inline __attribute__((always_inline)) void combineBody(const uint8_t* __restrict src, const uint8_t* const* rowsIn,
                                                        int width, const float* __restrict wIn, float scale,
                                                        float threshold, uint8_t* __restrict out) {
    // Local copies: the loop then knows that neither the row pointers nor the weights change.
    const uint8_t* __restrict rows[2 * Taps + 1];
    for (int i = 0; i <= 2 * Taps; ++i) {
        rows[i] = rowsIn[i];
    }
    float w[Taps + 1];
    for (int i = 0; i <= Taps; ++i) {
        w[i] = wIn[i];
    }
    for (int x = 0; x < width; ++x) {
        const int k = 4 * x;
        float blur[3];
#pragma GCC unroll 3
        for (int c = 0; c < 3; ++c) {
            blur[c] = addRows(static_cast<float>(rows[Taps][k + c]) * w[0], rows, Taps, k + c, w,
                              std::make_integer_sequence<int, Taps>{});
        }
        const float r = src[k];
        const float g = src[k + 1];
        const float b = src[k + 2];
        const float a = src[k + 3];
        const bool bright = (r * 0.299f + g * 0.587f + b * 0.114f) * (a / 255.0f) > threshold;
        const float values[3] = {r, g, b};
#pragma GCC unroll 3
        for (int c = 0; c < 3; ++c) {
            // Computed for every pixel, chosen after: a conversion under a condition keeps the loop scalar.
            const uint8_t masked = storedByte(values[c] + (values[c] - blur[c]) * scale);
            out[k + c] = bright ? masked : src[k + c];
        }
        out[k + 3] = src[k + 3];
    }
}

#if FW_LOOP_AVX2_PATHS
// Eight floats (levels) clamped to [0, 255] and rounded to the nearest, as 32-bit values.
__attribute__((target("avx2"))) inline __m256i roundedLevels(__m256 levels) {
    const __m256 clamped = _mm256_min_ps(_mm256_max_ps(levels, _mm256_setzero_ps()), _mm256_set1_ps(255.0f));
    return _mm256_cvttps_epi32(_mm256_add_ps(clamped, _mm256_set1_ps(0.5f)));
}

// Sixteen samples from `at` as 16-bit values; the low and the high eight of such as floats. Two
// levels are added as 16-bit integers before they become floats: the float sum of two levels is
// exact, so that this is the scalar loop's sum.
__attribute__((target("avx2"))) inline __m256i widened(const uint8_t* at) {
    return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)));
}

__attribute__((target("avx2"))) inline __m256 lowFloats(__m256i words) {
    return _mm256_cvtepi32_ps(_mm256_cvtepi16_epi32(_mm256_castsi256_si128(words)));
}

__attribute__((target("avx2"))) inline __m256 highFloats(__m256i words) {
    return _mm256_cvtepi32_ps(_mm256_cvtepi16_epi32(_mm256_extracti128_si256(words, 1)));
}

// Sixteen levels in two vectors of eight 32-bit values (0..255) stored as bytes.
__attribute__((target("avx2"))) inline void storeSixteen(uint8_t* at, __m256i low, __m256i high) {
    const __m256i words = _mm256_permute4x64_epi64(_mm256_packus_epi32(low, high), 0xD8);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(at),
                     _mm_packus_epi16(_mm256_castsi256_si128(words), _mm256_extracti128_si256(words, 1)));
}

// The blur's inside, sixteen samples at a time, each in the scalar loop's order of operations.
template <int Taps>
__attribute__((target("avx2"))) void blurInsideAvx2(const uint8_t* in, uint8_t* out, int from, int to, const float* w) {
    __m256 weights[Taps + 1];
    for (int i = 0; i <= Taps; ++i) {
        weights[i] = _mm256_set1_ps(w[i]);
    }
    int k = from;
    for (; k + 16 <= to; k += 16) {
        const __m256i centre = widened(in + k);
        __m256 low = _mm256_mul_ps(lowFloats(centre), weights[0]);
        __m256 high = _mm256_mul_ps(highFloats(centre), weights[0]);
        for (int i = 1; i <= Taps; ++i) {
            const __m256i pair = _mm256_add_epi16(widened(in + k - 4 * i), widened(in + k + 4 * i));
            low = _mm256_add_ps(low, _mm256_mul_ps(lowFloats(pair), weights[i]));
            high = _mm256_add_ps(high, _mm256_mul_ps(highFloats(pair), weights[i]));
        }
        storeSixteen(out + k, roundedLevels(low), roundedLevels(high));
    }
    blurInsideBody<Taps>(in, out, k, to, w);
}

// The mask of two pixels (eight samples, as 32-bit levels in `levels`) over their vertical blur, in
// the scalar loop's order of operations; `opaque`: their alpha is 255 (whose alpha / 255 is 1).
__attribute__((target("avx2"))) inline __m256i maskedPair(__m256i levels, __m256 blur, __m256 scale, __m256 threshold,
                                                         bool opaque) {
    const __m256 coefficients = _mm256_setr_ps(0.299f, 0.587f, 0.114f, 0.0f, 0.299f, 0.587f, 0.114f, 0.0f);
    const __m256i colourLanes = _mm256_setr_epi32(-1, -1, -1, 0, -1, -1, -1, 0);
    const __m256 values = _mm256_cvtepi32_ps(levels);
    // Each pixel's weighted brightness: (r * 0.299 + g * 0.587) + b * 0.114, times its alpha / 255.
    const __m256 products = _mm256_mul_ps(values, coefficients);
    const __m256 sum =
        _mm256_add_ps(_mm256_add_ps(products, _mm256_permute_ps(products, 0x01)), _mm256_permute_ps(products, 0x02));
    __m256 luma = _mm256_permute_ps(sum, 0x00);
    if (!opaque) {
        luma = _mm256_mul_ps(luma, _mm256_div_ps(_mm256_permute_ps(values, 0xFF), _mm256_set1_ps(255.0f)));
    }
    const __m256i bright =
        _mm256_and_si256(_mm256_castps_si256(_mm256_cmp_ps(luma, threshold, _CMP_GT_OQ)), colourLanes);
    const __m256i masked = roundedLevels(_mm256_add_ps(values, _mm256_mul_ps(_mm256_sub_ps(values, blur), scale)));
    return _mm256_blendv_epi8(levels, masked, bright);
}

// The mask, four pixels (sixteen samples) at a time, each in the scalar loop's order of operations.
template <int Taps>
__attribute__((target("avx2"))) void combineAvx2(const uint8_t* src, const uint8_t* const* rows, int width,
                                                 const float* w, float scale, float threshold, uint8_t* out) {
    __m256 weights[Taps + 1];
    for (int i = 0; i <= Taps; ++i) {
        weights[i] = _mm256_set1_ps(w[i]);
    }
    const __m256 scaleVector = _mm256_set1_ps(scale);
    const __m256 thresholdVector = _mm256_set1_ps(threshold);
    const __m128i alphaLanes = _mm_setr_epi8(0, 0, 0, -1, 0, 0, 0, -1, 0, 0, 0, -1, 0, 0, 0, -1);
    int x = 0;
    for (; x + 4 <= width; x += 4) {
        const int k = 4 * x;
        const __m256i centre = widened(rows[Taps] + k);
        __m256 blurLow = _mm256_mul_ps(lowFloats(centre), weights[0]);
        __m256 blurHigh = _mm256_mul_ps(highFloats(centre), weights[0]);
        for (int i = 1; i <= Taps; ++i) {
            const __m256i pair = _mm256_add_epi16(widened(rows[Taps - i] + k), widened(rows[Taps + i] + k));
            blurLow = _mm256_add_ps(blurLow, _mm256_mul_ps(lowFloats(pair), weights[i]));
            blurHigh = _mm256_add_ps(blurHigh, _mm256_mul_ps(highFloats(pair), weights[i]));
        }
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + k));
        const bool opaque = _mm_test_all_ones(_mm_or_si128(bytes, _mm_xor_si128(alphaLanes, _mm_set1_epi8(-1)))) != 0;
        const __m256i source = _mm256_cvtepu8_epi16(bytes);
        const __m256i low = maskedPair(_mm256_cvtepi16_epi32(_mm256_castsi256_si128(source)), blurLow, scaleVector,
                                       thresholdVector, opaque);
        const __m256i high = maskedPair(_mm256_cvtepi16_epi32(_mm256_extracti128_si256(source, 1)), blurHigh,
                                        scaleVector, thresholdVector, opaque);
        storeSixteen(out + k, low, high);
    }
    if (x < width) {
        const uint8_t* rest[2 * Taps + 1];
        for (int i = 0; i <= 2 * Taps; ++i) {
            rest[i] = rows[i] + 4 * x;
        }
        combineBody<Taps>(src + 4 * x, rest, width - x, w, scale, threshold, out + 4 * x);
    }
}
#endif

template <int Taps>
FW_LOOP_VECTORIZE void blurInsidePlain(const uint8_t* in, uint8_t* out, int from, int to, const float* w) {
    blurInsideBody<Taps>(in, out, from, to, w);
}

template <int Taps>
FW_LOOP_VECTORIZE void combinePlain(const uint8_t* src, const uint8_t* const* rows, int width, const float* w,
                                     float scale, float threshold, uint8_t* out) {
    combineBody<Taps>(src, rows, width, w, scale, threshold, out);
}


template <int Taps>
void blurInside(const uint8_t* in, uint8_t* out, int from, int to, const float* w) {
#if FW_LOOP_AVX2_PATHS
    if (yuvrgba::hasAvx2()) {
        blurInsideAvx2<Taps>(in, out, from, to, w);
        return;
    }
#endif
    blurInsidePlain<Taps>(in, out, from, to, w);
}

template <int Taps>
void combine(const uint8_t* src, const uint8_t* const* rows, int width, const float* w, float scale, float threshold,
             uint8_t* out) {
#if FW_LOOP_AVX2_PATHS
    if (yuvrgba::hasAvx2()) {
        combineAvx2<Taps>(src, rows, width, w, scale, threshold, out);
        return;
    }
#endif
    combinePlain<Taps>(src, rows, width, w, scale, threshold, out);
}

// Calls `run(std::integral_constant<int, taps>)` for taps 1..10.
template <typename Run>
void withTaps(int taps, Run run) {
    switch (taps) {
        case 1: run(std::integral_constant<int, 1>{}); break;
        case 2: run(std::integral_constant<int, 2>{}); break;
        case 3: run(std::integral_constant<int, 3>{}); break;
        case 4: run(std::integral_constant<int, 4>{}); break;
        case 5: run(std::integral_constant<int, 5>{}); break;
        case 6: run(std::integral_constant<int, 6>{}); break;
        case 7: run(std::integral_constant<int, 7>{}); break;
        case 8: run(std::integral_constant<int, 8>{}); break;
        case 9: run(std::integral_constant<int, 9>{}); break;
        default: run(std::integral_constant<int, 10>{}); break;
    }
}

// The horizontal blur of the pixels [from, to) of one row of RGBA levels: each sample the weighted
// sum of its `taps` neighbours either side (mirrored at the edges), rounded to a byte as the scratch
// texture holds it. A pixel's value does not depend on the range it is blurred in.
void blurRow(const uint8_t* in, uint8_t* out, int width, int from, int to, const Sharpening& sharpen) {
    const int taps = sharpen.taps;
    const float* w = sharpen.weights.data();
    auto at = [&](int x, int c) { return static_cast<float>(in[mirrored(x, width) * 4 + c]); };
    auto edge = [&](int x) {
        for (int c = 0; c < 4; ++c) {
            float sum = at(x, c) * w[0];
            for (int i = 1; i <= taps; ++i) {
                sum += (at(x - i, c) + at(x + i, c)) * w[i];
            }
            out[x * 4 + c] = toByte(sum);
        }
    };
    // The pixels whose neighbours all lie inside the row: [taps, width - taps).
    const int insideFrom = std::clamp(taps, from, to);
    const int insideTo = std::clamp(width - taps, insideFrom, to);
    for (int x = from; x < insideFrom; ++x) {
        edge(x);
    }
    if (insideFrom < insideTo) {
        withTaps(taps, [&](auto constant) {
            blurInside<decltype(constant)::value>(in, out, insideFrom * 4, insideTo * 4, w);
        });
    }
    for (int x = insideTo; x < to; ++x) {
        edge(x);
    }
}

// The pixels [from, to) of a row of the sharpened picture from its source row and the blurred rows
// around it (`rows[taps + i]` is the row i above, mirrored at the picture's edges), into `out` (the
// output row).
void combineRow(const uint8_t* source, const uint8_t* const* rows, int from, int to, const Sharpening& sharpen,
                uint8_t* out) {
    if (from >= to) {
        return;
    }
    const int taps = sharpen.taps;
    const size_t offset = static_cast<size_t>(from) * 4;
    const uint8_t* at[2 * 10 + 1] = {};
    for (int i = 0; i <= 2 * taps; ++i) {
        at[i] = rows[i] + offset;
    }
    const float scale = sharpen.amount / 100.0f;
    withTaps(taps, [&](auto constant) {
        combine<decltype(constant)::value>(source + offset, at, to - from, sharpen.weights.data(), scale,
                                           sharpen.threshold, out + offset);
    });
}

// The hue of rgb2hsv (the filters' shared GLSL): the selects of its two mixes, then
// abs(q.z + (q.w - q.y) / (6 d + 1e-10)).
inline float keyHue(float r, float g, float b) {
    float p[4];
    if (g >= b) {
        p[0] = g, p[1] = b, p[2] = 0.0f, p[3] = -1.0f / 3.0f;
    } else {
        p[0] = b, p[1] = g, p[2] = -1.0f, p[3] = 2.0f / 3.0f;
    }
    float q[4];
    if (r >= p[0]) {
        q[0] = r, q[1] = p[1], q[2] = p[2], q[3] = p[0];
    } else {
        q[0] = p[0], q[1] = p[1], q[2] = p[3], q[3] = r;
    }
    const float d = q[0] - std::min(q[3], q[1]);
    return std::fabs(q[2] + (q[3] - q[1]) / (6.0f * d + 1.0e-10f));
}

// Whether hue h lies in the spill range of a key of hue kh (the program's spill()).
inline bool keySpills(float kh, float h) {
    if (kh > 0.15f && kh <= 0.49f) {
        return h > 0.19f && h < 0.43f;
    }
    if (kh > 0.49f && kh <= 0.77f) {
        return h > 0.56f && h <= 0.67f;
    }
    return (h > 0.02f && h <= 0.06f) || (h >= 0.87f && h < 0.98f);
}

// The two chroma components the key compares (the program's chroma()).
inline std::pair<float, float> keyChroma(float r, float g, float b) {
    return {r * -0.100644f + g * -0.338572f + b * 0.439216f + 0.501961f,
            r * 0.439216f + g * -0.398942f + b * -0.040274f + 0.501961f};
}

// x y / 255 rounded to the nearest, as the blending of normalised bytes multiplies.
inline uint32_t blendProduct(uint32_t x, uint32_t y) {
    const uint32_t t = x * y + 128u;
    return (t + (t >> 8)) >> 8;
}

// `count` keyed RGBA pixels laid over the canvas's as the compositor's blending lays them
// (GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA on every channel, alpha too).
void blendOver(const uint8_t* source, uint8_t* canvas, int count) {
    for (int i = 0; i < count; ++i) {
        const uint8_t* s = source + 4 * static_cast<ptrdiff_t>(i);
        uint8_t* d = canvas + 4 * static_cast<ptrdiff_t>(i);
        const uint32_t a = s[3];
        for (int c = 0; c < 4; ++c) {
            d[c] = static_cast<uint8_t>(std::min(255u, blendProduct(s[c], a) + blendProduct(d[c], 255u - a)));
        }
    }
}

// The rows of a picture converted as they are asked for into a ring of kRows rows: the shrink asks
// for rows in increasing order, each within a few rows of the last (a row asked for again after the
// ring moved on is converted again).
// Row `index` (counted from the bottom) of an RGB24 picture as the flip pass copies it into RGBA:
// the picture's row counted from the top, opaque.
void flippedRgbRow(const AVFrame* picture, int index, uint8_t* out) {
    const uint8_t* in =
        picture->data[0] + static_cast<ptrdiff_t>(picture->height - 1 - index) * picture->linesize[0];
    for (int x = 0; x < picture->width; ++x) {
        out[4 * x] = in[3 * x];
        out[4 * x + 1] = in[3 * x + 1];
        out[4 * x + 2] = in[3 * x + 2];
        out[4 * x + 3] = 255;
    }
}

class RingRows {
public:
    static constexpr int kRows = 8;
    // With `key`, each row is keyed as it is converted.
    RingRows(const AVFrame* picture, const std::array<float, 16>& matrix, uint8_t* ring,
             const ChromaKeying* key = nullptr)
        : picture_(picture), key_(key), ring_(ring), width_(picture->width) {
        if (picture->format != AV_PIX_FMT_RGB24) {
            converter_.emplace(picture, matrix);
        }
        held_.fill(-1);
    }
    const uint8_t* row(int index) {
        const size_t slot = static_cast<size_t>(index % kRows);
        uint8_t* at = ring_ + static_cast<size_t>(width_) * 4 * slot;
        if (held_[slot] != index) {
            if (converter_) {
                converter_->row(index, at, 0, width_);
            } else {
                flippedRgbRow(picture_, index, at);
            }
            if (key_ != nullptr) {
                applyChromaKey(*key_, at, width_);
            }
            held_[slot] = index;
        }
        return at;
    }

private:
    const AVFrame* picture_;
    std::optional<yuvrgba::RowConverter> converter_;  // none for RGB24
    const ChromaKeying* key_;
    uint8_t* ring_;
    int width_;
    std::array<int, kRows> held_{};
};

// out[k] = the four rows' samples k weighed and summed, in the pass's order.
inline __attribute__((always_inline)) void weighRowsBody(const uint8_t* const* rows, const float* weights,
                                                          size_t count, float* __restrict out) {
    const uint8_t* __restrict in[4] = {rows[0], rows[1], rows[2], rows[3]};
    const float w[4] = {weights[0], weights[1], weights[2], weights[3]};
    for (size_t k = 0; k < count; ++k) {
        float sum = static_cast<float>(in[0][k]) * w[0];
        sum += static_cast<float>(in[1][k]) * w[1];
        sum += static_cast<float>(in[2][k]) * w[2];
        sum += static_cast<float>(in[3][k]) * w[3];
        out[k] = sum;
    }
}

FW_LOOP_VECTORIZE void weighRowsPlain(const uint8_t* const* in, const float* w, size_t count, float* out) {
    weighRowsBody(in, w, count, out);
}

#if FW_LOOP_AVX2_PATHS
FW_LOOP_AVX2 void weighRowsAvx2(const uint8_t* const* in, const float* w, size_t count, float* out) {
    weighRowsBody(in, w, count, out);
}
#endif

void weighRows(const uint8_t* const* in, const float* w, size_t count, float* out) {
#if FW_LOOP_AVX2_PATHS
    if (yuvrgba::hasAvx2()) {
        weighRowsAvx2(in, w, count, out);
        return;
    }
#endif
    weighRowsPlain(in, w, count, out);
}

// The base transform's triangular kernel: 1 - |x| / 2.
inline float triangular(float x) { return 1.0f - std::abs(x) / 2.0f; }

// Rows [first, first + count) of the shrunk picture (width x height) of `source` (sourceWidth x
// sourceHeight, its rows from `source.row(index)`, asked for in increasing order), written `outStride`
// bytes apart from `out`.
void shrinkRows(RingRows& source, int sourceWidth, int sourceHeight, Shrink shrink, int width, int height,
                int first, int count, uint8_t* out, size_t outStride) {
    const size_t sourceStride = static_cast<size_t>(sourceWidth) * 4;
    if (shrink == Shrink::Linear) {
        // Each pixel a linear sample (GL_LINEAR, mirrored repeat) at its centre, between the rows below
        // and above it; the columns and weights across, the same for every row, worked out once.
        std::vector<int> left(static_cast<size_t>(width));
        std::vector<int> right(static_cast<size_t>(width));
        std::vector<float> across(static_cast<size_t>(width));
        for (int i = 0; i < width; ++i) {
            const float u = (static_cast<float>(i) + 0.5f) / static_cast<float>(width);
            const float x = u * static_cast<float>(sourceWidth) - 0.5f;
            const float fx = std::floor(x);
            across[static_cast<size_t>(i)] = x - fx;
            left[static_cast<size_t>(i)] = 4 * mirrored(static_cast<int>(fx), sourceWidth);
            right[static_cast<size_t>(i)] = 4 * mirrored(static_cast<int>(fx) + 1, sourceWidth);
        }
        for (int j = first; j < first + count; ++j) {
            uint8_t* row = out + outStride * static_cast<size_t>(j - first);
            const float v = (static_cast<float>(j) + 0.5f) / static_cast<float>(height);
            const float y = v * static_cast<float>(sourceHeight) - 0.5f;
            const float fy = std::floor(y);
            const float b = y - fy;
            const uint8_t* r0 = source.row(mirrored(static_cast<int>(fy), sourceHeight));
            const uint8_t* r1 = source.row(mirrored(static_cast<int>(fy) + 1, sourceHeight));
            for (int i = 0; i < width; ++i) {
                const float a = across[static_cast<size_t>(i)];
                const uint8_t* top0 = r0 + left[static_cast<size_t>(i)];
                const uint8_t* top1 = r0 + right[static_cast<size_t>(i)];
                const uint8_t* bottom0 = r1 + left[static_cast<size_t>(i)];
                const uint8_t* bottom1 = r1 + right[static_cast<size_t>(i)];
                for (int k = 0; k < 4; ++k) {
                    const float top = static_cast<float>(top0[k]) * (1.0f - a) + static_cast<float>(top1[k]) * a;
                    const float bottom =
                        static_cast<float>(bottom0[k]) * (1.0f - a) + static_cast<float>(bottom1[k]) * a;
                    row[i * 4 + k] = toByte(top * (1.0f - b) + bottom * b);
                }
            }
        }
        return;
    }
    // Triangular: 4 x 4 nearest taps at -1..2 texels from the texel under the pixel's centre, weighed
    // K(m - a) K(n - b) and normalised; the weights being a product, rows first, then columns.
    std::vector<float> column(sourceStride);
    // Per output column: its four source columns (mirrored, as sample offsets) and weights, and the
    // weights' sum.
    std::vector<std::array<int, 4>> tapsX(static_cast<size_t>(width));
    std::vector<std::array<float, 4>> weightX(static_cast<size_t>(width));
    std::vector<float> sumX(static_cast<size_t>(width));
    for (int i = 0; i < width; ++i) {
        const float position = (static_cast<float>(i) + 0.5f) / static_cast<float>(width) * static_cast<float>(sourceWidth);
        const float base = std::floor(position);
        const float a = position - base;
        std::array<float, 4>& wx = weightX[static_cast<size_t>(i)];
        for (int m = -1; m <= 2; ++m) {
            wx[static_cast<size_t>(m + 1)] = triangular(static_cast<float>(m) - a);
            tapsX[static_cast<size_t>(i)][static_cast<size_t>(m + 1)] = 4 * mirrored(static_cast<int>(base) + m, sourceWidth);
        }
        sumX[static_cast<size_t>(i)] = wx[0] + wx[1] + wx[2] + wx[3];
    }
    for (int j = first; j < first + count; ++j) {
        const float position = (static_cast<float>(j) + 0.5f) / static_cast<float>(height) * static_cast<float>(sourceHeight);
        const float base = std::floor(position);
        const float b = position - base;
        float rowWeights = 0.0f;
        const uint8_t* in[4] = {};
        float weights[4] = {};
        for (int n = -1; n <= 2; ++n) {
            weights[n + 1] = triangular(b - static_cast<float>(n));
            rowWeights += weights[n + 1];
            in[n + 1] = source.row(mirrored(static_cast<int>(base) + n, sourceHeight));
        }
        weighRows(in, weights, sourceStride, column.data());
        uint8_t* row = out + outStride * static_cast<size_t>(j - first);
        for (int i = 0; i < width; ++i) {
            const std::array<float, 4>& wx = weightX[static_cast<size_t>(i)];
            const std::array<int, 4>& taps = tapsX[static_cast<size_t>(i)];
            const float total = sumX[static_cast<size_t>(i)] * rowWeights;
#if defined(__x86_64__)
            // The pixel's four samples at once, in the scalar order of operations.
            __m128 sum = _mm_mul_ps(_mm_loadu_ps(column.data() + taps[0]), _mm_set1_ps(wx[0]));
            sum = _mm_add_ps(sum, _mm_mul_ps(_mm_loadu_ps(column.data() + taps[1]), _mm_set1_ps(wx[1])));
            sum = _mm_add_ps(sum, _mm_mul_ps(_mm_loadu_ps(column.data() + taps[2]), _mm_set1_ps(wx[2])));
            sum = _mm_add_ps(sum, _mm_mul_ps(_mm_loadu_ps(column.data() + taps[3]), _mm_set1_ps(wx[3])));
            const __m128 levels = _mm_div_ps(sum, _mm_set1_ps(total));
            const __m128 clamped = _mm_min_ps(_mm_max_ps(levels, _mm_setzero_ps()), _mm_set1_ps(255.0f));
            const __m128i values = _mm_cvttps_epi32(_mm_add_ps(clamped, _mm_set1_ps(0.5f)));
            const __m128i words = _mm_packs_epi32(values, values);
            const int bytes = _mm_cvtsi128_si32(_mm_packus_epi16(words, words));
            std::memcpy(row + i * 4, &bytes, 4);
#else
            float sum[4] = {0.0f, 0.0f, 0.0f, 0.0f};
            for (int m = 0; m < 4; ++m) {
                for (int k = 0; k < 4; ++k) {
                    sum[k] += column[static_cast<size_t>(taps[static_cast<size_t>(m)] + k)] * wx[static_cast<size_t>(m)];
                }
            }
            for (int k = 0; k < 4; ++k) {
                row[i * 4 + k] = toByte(sum[k] / total);
            }
#endif
        }
    }
}

}  // namespace

void applyChromaKey(const ChromaKeying& key, uint8_t* pixels, int count) {
    constexpr float kInverseLevels = 1.0f / 255.0f;
    const auto [keyU, keyV] = keyChroma(key.colour[0], key.colour[1], key.colour[2]);
    const float keyHueValue = keyHue(key.colour[0], key.colour[1], key.colour[2]);
    for (int i = 0; i < count; ++i) {
        uint8_t* p = pixels + 4 * static_cast<ptrdiff_t>(i);
        const float r = static_cast<float>(p[0]) * kInverseLevels;
        const float g = static_cast<float>(p[1]) * kInverseLevels;
        const float b = static_cast<float>(p[2]) * kInverseLevels;
        const auto [u, v] = keyChroma(r, g, b);
        const float d = std::sqrt((u - keyU) * (u - keyU) + (v - keyV) * (v - keyV));
        float mask = 0.0f;
        if (key.smoothness <= 0.0f) {
            mask = d > key.tolerance ? 1.0f : 0.0f;
        } else {
            const float t = std::clamp((d - key.tolerance) / key.smoothness, 0.0f, 1.0f);
            const float t2 = t * t;
            mask = t2 * t2 * t2 * t;
        }
        if (keySpills(keyHueValue, keyHue(r, g, b))) {
            const uint8_t grey = std::max(p[0], std::max(p[1], p[2]));
            p[0] = p[1] = p[2] = grey;
        }
        p[3] = toByte(static_cast<float>(p[3]) * kInverseLevels * mask * 255.0f);
    }
}

std::pair<int, int> shrunkSize(int width, int height, float ratio) {
    return {std::max(1, static_cast<int>(static_cast<float>(width) * ratio + 0.5)),
            std::max(1, static_cast<int>(static_cast<float>(height) * ratio + 0.5))};
}

namespace {

// Whether `inset` lies inside a canvasWidth x canvasHeight canvas and fits its picture (drawInset's
// checks).
bool insetFits(const Inset& inset, int canvasWidth, int canvasHeight) {
    const AVFrame* picture = inset.picture;
    return insetPictureTaken(picture) && inset.width > 0 && inset.height > 0 && inset.left >= 0 &&
           inset.bottom >= 0 && inset.left + inset.width <= canvasWidth &&
           inset.bottom + inset.height <= canvasHeight &&
           (inset.shrink != Shrink::None ||
            (inset.width == picture->width && inset.height == picture->height));
}

// The pixel ranges of output row `row` that the bottom layer shows: the whole row, or beside the
// opaque inset where it covers the row. Returns how many (1 or 2) were written to `ranges`.
int shownRanges(const std::optional<Inset>& covering, int row, int width, std::array<std::pair<int, int>, 2>& ranges) {
    if (covering && row >= covering->bottom && row < covering->bottom + covering->height) {
        ranges[0] = {0, covering->left};
        ranges[1] = {covering->left + covering->width, width};
        return 2;
    }
    ranges[0] = {0, width};
    return 1;
}

}  // namespace

int LayerPainter::threads() const {
    return threads_ > 0 ? threads_ : RowSliceParts();
}

bool LayerPainter::inSlices(const Band& band, int first, int count,
                            const std::function<bool(int first, int count)>& rows) const {
    constexpr int kRowsPerSlice = 64;
    return ForRowSlices(count, band.threads, kRowsPerSlice, [&](int from, int slice) { return rows(first + from, slice); });
}

bool insetPictureTaken(const AVFrame* frame) {
    return yuvrgba::convertible(frame) ||
           (frame != nullptr && frame->format == AV_PIX_FMT_RGB24 && frame->width > 0 && frame->height > 0 &&
            frame->data[0] != nullptr && frame->linesize[0] >= frame->width * 3);
}

int Layers::width() const {
    return picture != nullptr ? picture->width : canvasWidth;
}

int Layers::height() const {
    return picture != nullptr ? picture->height : canvasHeight;
}

bool LayerPainter::drawOverClear(const Layers& layers, const Band& band) {
    const int width = layers.canvasWidth;
    const int height = layers.canvasHeight;
    if (!layers.inset || layers.sharpen || width <= 0 || height <= 0 || band.out == nullptr ||
        band.stride < width * 4 || !insetFits(*layers.inset, width, height)) {
        return false;
    }
    // The clear colour wherever an opaque inset leaves the canvas uncovered (everywhere under a keyed
    // one, which is blended over it).
    std::optional<Inset> covering;
    if (!layers.inset->key) {
        covering = layers.inset;
    }
    uint32_t colour = 0;
    std::memcpy(&colour, layers.clear.data(), 4);
    const bool cleared = inSlices(band, band.first, band.count, [&](int first, int rows) {
        std::array<std::pair<int, int>, 2> ranges;
        for (int row = first; row < first + rows; ++row) {
            uint8_t* line = band.line(row);
            const int count = shownRanges(covering, row, width, ranges);
            for (int i = 0; i < count; ++i) {
                for (int x = ranges[i].first; x < ranges[i].second; ++x) {
                    std::memcpy(line + static_cast<ptrdiff_t>(x) * 4, &colour, 4);
                }
            }
        }
        return true;
    });
    return cleared && drawInset(*layers.inset, band, width, height);
}

bool LayerPainter::draw(const Layers& layers, uint8_t* out, int outStride) {
    return drawRows(layers, 0, layers.height(), out, outStride);
}

bool LayerPainter::drawRows(const Layers& layers, int first, int count, uint8_t* out, int outStride, int threads) {
    if (first < 0 || count <= 0 || first + count > layers.height()) {
        return false;
    }
    const Band band{first, count, threads > 0 ? threads : this->threads(), out, outStride};
    const AVFrame* picture = layers.picture;
    if (picture == nullptr) {
        return drawOverClear(layers, band);
    }
    if (!yuvrgba::convertible(picture) || out == nullptr || outStride < picture->width * 4) {
        return false;
    }
    // An opaque inset inside the canvas hides the bottom layer under it: that is never drawn.
    std::optional<Inset> covering;
    if (layers.inset && !layers.inset->key && insetFits(*layers.inset, picture->width, picture->height)) {
        covering = layers.inset;
    }
    bool drawn = false;
    if (layers.sharpen && layers.colour) {
        return false;
    }
    if (layers.sharpen) {
        drawn = drawSharpened(layers, covering, band);
    } else {
        drawn = inSlices(band, band.first, band.count, [&](int from, int rows) {
            yuvrgba::RowConverter converter(picture, layers.matrix);
            std::array<std::pair<int, int>, 2> ranges;
            for (int row = from; row < from + rows; ++row) {
                uint8_t* line = band.line(row);
                const int shown = shownRanges(covering, row, picture->width, ranges);
                for (int i = 0; i < shown; ++i) {
                    uint8_t* at = line + static_cast<ptrdiff_t>(ranges[i].first) * 4;
                    converter.row(row, at, ranges[i].first, ranges[i].second);
                    if (layers.colour && ranges[i].second > ranges[i].first) {
                        layers.colour(at, ranges[i].second - ranges[i].first);
                    }
                }
            }
            return true;
        });
    }
    return drawn && (!layers.inset || drawInset(*layers.inset, band, picture->width, picture->height));
}

bool LayerPainter::drawSharpened(const Layers& layers, const std::optional<Inset>& covering, const Band& band) {
    const AVFrame* picture = layers.picture;
    const Sharpening& sharpen = *layers.sharpen;
    const int width = picture->width;
    const int height = picture->height;
    const int taps = sharpen.taps;
    if (taps < 1 || taps >= static_cast<int>(sharpen.weights.size()) || taps >= width || taps >= height) {
        return false;
    }
    const size_t stride = static_cast<size_t>(width) * 4;
    // Each slice converts and blurs its rows and the taps' rows beyond them in order, into a ring of
    // the last 2 taps + 1 rows (every row a mask reads, mirrored or not, lies within taps of it), and
    // makes each row's mask as soon as the row taps above it is blurred: the picture goes through
    // memory once.
    const int ringRows = 2 * taps + 1;
    // Rows whose every neighbour within the taps lies beside the inset need their conversion and blur
    // beside it only (and the conversion the taps into it); [innerBottom, innerTop) are those rows.
    int innerBottom = 0;
    int innerTop = 0;
    if (covering && covering->width > 2 * taps) {
        innerBottom = covering->bottom + taps;
        innerTop = covering->bottom + covering->height - taps;
    }
    return inSlices(band, band.first, band.count, [&](int first, int rows) {
        std::vector<uint8_t> ring = rings_.take();
        ring.resize(2 * stride * static_cast<size_t>(ringRows));
        uint8_t* sources = ring.data();
        uint8_t* blurs = sources + stride * static_cast<size_t>(ringRows);
        auto slot = [&](uint8_t* base, int row) { return base + stride * static_cast<size_t>(row % ringRows); };
        yuvrgba::RowConverter converter(picture, layers.matrix);
        const int last = first + rows;
        int next = std::max(0, first - taps);  // the next row to convert and blur
        const uint8_t* around[2 * 10 + 1] = {};
        std::array<std::pair<int, int>, 2> ranges;
        for (int row = first; row < last; ++row) {
            for (const int ready = std::min(height - 1, row + taps); next <= ready; ++next) {
                uint8_t* source = slot(sources, next);
                uint8_t* blurred = slot(blurs, next);
                if (next >= innerBottom && next < innerTop) {
                    const int left = covering->left;
                    const int right = covering->left + covering->width;
                    converter.row(next, source, 0, left + taps);
                    converter.row(next, source + static_cast<size_t>(right - taps) * 4, right - taps, width);
                    blurRow(source, blurred, width, 0, left, sharpen);
                    blurRow(source, blurred, width, right, width, sharpen);
                } else {
                    converter.row(next, source, 0, width);
                    blurRow(source, blurred, width, 0, width, sharpen);
                }
            }
            for (int i = -taps; i <= taps; ++i) {
                around[taps + i] = slot(blurs, mirrored(row + i, height));
            }
            uint8_t* line = band.line(row);
            const int count = shownRanges(covering, row, width, ranges);
            for (int i = 0; i < count; ++i) {
                combineRow(slot(sources, row), around, ranges[i].first, ranges[i].second, sharpen, line);
            }
        }
        rings_.give(std::move(ring));
        return true;
    });
}

bool LayerPainter::drawInset(const Inset& inset, const Band& band, int canvasWidth, int canvasHeight) {
    const AVFrame* picture = inset.picture;
    if (!insetFits(inset, canvasWidth, canvasHeight)) {
        return false;
    }
    // The inset's rows [from, to) that lie in the band.
    const int from = std::max(0, band.first - inset.bottom);
    const int to = std::min(inset.height, band.first + band.count - inset.bottom);
    if (to <= from) {
        return true;
    }
    if (inset.key) {
        return picture->format != AV_PIX_FMT_RGB24 && !inset.colour && drawKeyedInset(inset, band, from, to - from);
    }
    // The placed rows [first, first + rows) as the colour filters change them.
    const auto changeColour = [&](int first, int rows) {
        if (inset.colour) {
            for (int row = first; row < first + rows; ++row) {
                inset.colour(band.insetLine(inset, row), inset.width);
            }
        }
    };
    // The placed picture is opaque: it replaces the canvas inside its rectangle.
    if (inset.shrink == Shrink::None && picture->format == AV_PIX_FMT_RGB24) {
        return inSlices(band, from, to - from, [&](int first, int rows) {
            for (int row = first; row < first + rows; ++row) {
                flippedRgbRow(picture, row, band.insetLine(inset, row));
            }
            changeColour(first, rows);
            return true;
        });
    }
    if (inset.shrink == Shrink::None) {
        return inSlices(band, from, to - from, [&](int first, int rows) {
            const bool converted =
                yuvrgba::convert(picture, inset.matrix, band.insetLine(inset, first), band.stride, first, rows);
            changeColour(first, rows);
            return converted;
        });
    }
    // Each slice converts the rows of the picture its rows sample, as they come.
    const int sourceWidth = picture->width;
    const int sourceHeight = picture->height;
    const size_t sourceStride = static_cast<size_t>(sourceWidth) * 4;
    return inSlices(band, from, to - from, [&](int first, int rows) {
        std::vector<uint8_t> ring = rings_.take();
        ring.resize(sourceStride * RingRows::kRows);
        RingRows source(picture, inset.matrix, ring.data());
        shrinkRows(source, sourceWidth, sourceHeight, inset.shrink, inset.width, inset.height, first, rows,
                   band.insetLine(inset, first), static_cast<size_t>(band.stride));
        rings_.give(std::move(ring));
        changeColour(first, rows);
        return true;
    });
}

bool LayerPainter::drawKeyedInset(const Inset& inset, const Band& band, int from, int count) {
    const AVFrame* picture = inset.picture;
    const ChromaKeying& key = *inset.key;
    const int sourceWidth = picture->width;
    const int sourceHeight = picture->height;
    const size_t sourceStride = static_cast<size_t>(sourceWidth) * 4;
    const size_t placedStride = static_cast<size_t>(inset.width) * 4;
    // Enlarged by the transformer: keyed at its own size, as converted; shrunk by the base transform:
    // keyed after the shrink.
    const bool keyFirst = inset.shrink == Shrink::None || inset.width > sourceWidth;
    return inSlices(band, from, count, [&](int first, int rows) {
        std::vector<uint8_t> ring = rings_.take();
        ring.resize(sourceStride * RingRows::kRows + placedStride * static_cast<size_t>(rows));
        uint8_t* placed = ring.data() + sourceStride * RingRows::kRows;
        if (inset.shrink == Shrink::None) {
            if (!yuvrgba::convert(picture, inset.matrix, placed, static_cast<int>(placedStride), first, rows)) {
                rings_.give(std::move(ring));
                return false;
            }
        } else {
            RingRows source(picture, inset.matrix, ring.data(), keyFirst ? &key : nullptr);
            shrinkRows(source, sourceWidth, sourceHeight, inset.shrink, inset.width, inset.height, first, rows, placed,
                       placedStride);
        }
        for (int j = 0; j < rows; ++j) {
            uint8_t* row = placed + placedStride * static_cast<size_t>(j);
            if (inset.shrink == Shrink::None || !keyFirst) {
                applyChromaKey(key, row, inset.width);
            }
            blendOver(row, band.insetLine(inset, first + j), inset.width);
        }
        rings_.give(std::move(ring));
        return true;
    });
}

bool LayerPainter::holdsMemory() const {
    return rings_.holdsMemory();
}

void LayerPainter::release() {
    rings_.release();
}

StillLayout::~StillLayout() { drop(); }

bool StillLayout::keepable(const Layers& layers) {
    return layers.picture == nullptr && !layers.sharpen && !layers.colour && layers.inset && layers.inset->still &&
           layers.inset->picture != nullptr && !layers.inset->key &&
           (!layers.inset->colour || !layers.inset->colourIdentity.empty());
}

bool StillLayout::same(const Layers& layers) const {
    if (picture_ == nullptr || !keepable(layers)) {
        return false;
    }
    const Inset& inset = *layers.inset;
    const AVFrame* picture = inset.picture;
    bool same = picture->format == picture_->format && picture->width == picture_->width &&
                picture->height == picture_->height && inset.matrix == inset_.matrix;
    for (int plane = 0; same && plane < AV_NUM_DATA_POINTERS; ++plane) {
        same = picture->data[plane] == picture_->data[plane] && picture->linesize[plane] == picture_->linesize[plane];
    }
    return same && inset.shrink == inset_.shrink && inset.width == inset_.width && inset.height == inset_.height &&
           inset.left == inset_.left && inset.bottom == inset_.bottom && layers.canvasWidth == canvasWidth_ &&
           layers.canvasHeight == canvasHeight_ && layers.clear == clear_ &&
           static_cast<bool>(inset.colour) == static_cast<bool>(inset_.colour) &&
           inset.colourIdentity == inset_.colourIdentity;
}

bool StillLayout::keep(const Layers& layers) {
    drop();
    if (!keepable(layers)) {
        return false;
    }
    picture_ = av_frame_clone(layers.inset->picture);
    if (picture_ == nullptr || picture_->buf[0] == nullptr) {
        // A picture without buffers of its own may be written again under the same address.
        drop();
        return false;
    }
    inset_ = *layers.inset;
    inset_.picture = nullptr;
    canvasWidth_ = layers.canvasWidth;
    canvasHeight_ = layers.canvasHeight;
    clear_ = layers.clear;
    return true;
}

void StillLayout::drop() {
    av_frame_free(&picture_);
    inset_ = Inset{};
    canvasWidth_ = 0;
    canvasHeight_ = 0;
    clear_ = {};
}

}  // namespace layered
