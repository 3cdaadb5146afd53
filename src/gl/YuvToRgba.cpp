#include "gl/YuvToRgba.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <utility>
#include <vector>

#include "base/UsableProcessors.h"
#include "gl/ProcessorLoops.h"
#include "gl/color_util.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/opt.h>
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

namespace yuvrgba {

namespace {

// The linear filter of the software rasteriser's 8-bit sampling: from a towards b by weight/256,
// rounded to the nearest.
inline int lerp8(int a, int b, int weight) {
    return a + (((b - a) * weight + 128) >> 8);
}

struct Coefficients {
    float ry, ru, rv, r0, gy, gu, gv, g0, by, bu, bv, b0;
};

// One row of pixels, each packed R, G, B, 255 in memory order, from its luma and the chroma rows
// around it (already filtered across), filtered between each other by `weight`: plain loops, which
// the compiler turns into vector instructions (AVX2 where the processor has it). The version is
// chosen by a plain test on first use, not by an ifunc resolver: a resolver runs while the program is
// still being relocated, before a sanitizer's runtime is ready.
#if defined(__GNUC__) && !defined(__clang__)
#define FW_VECTORIZE __attribute__((optimize("tree-vectorize")))
#define FW_AVX2 __attribute__((target("avx2"), optimize("tree-vectorize")))
#else
#define FW_VECTORIZE
#define FW_AVX2
#endif

// The two output samples of each chroma sample k in [from, to), between its neighbours (from >= 1,
// to <= the last sample).
template <int Step>
inline __attribute__((always_inline)) void chromaAcrossInside(const uint8_t* samples, int from, int to, int16_t* out) {
    for (int k = from; k < to; ++k) {
        const int before = samples[static_cast<ptrdiff_t>(k - 1) * Step];
        const int here = samples[static_cast<ptrdiff_t>(k) * Step];
        const int after = samples[static_cast<ptrdiff_t>(k + 1) * Step];
        out[2 * k] = static_cast<int16_t>(lerp8(before, here, 192));
        out[2 * k + 1] = static_cast<int16_t>(lerp8(here, after, 64));
    }
}

// One chroma row filtered horizontally at the pixels' centres: pixel 2k sits a quarter sample left of
// sample k (3/4 of the way from k-1 to k), pixel 2k+1 a quarter right of it (1/4 of the way from k to
// k+1); the edges repeat the outermost samples. `Step` is the distance between a plane's samples (2
// where U and V are interleaved); as a constant it lets the loop become vector instructions.
template <int Step>
inline __attribute__((always_inline)) void chromaAcrossBody(const uint8_t* samples, int chromaWidth, int16_t* out) {
    const int last = chromaWidth - 1;
    out[0] = samples[0];
    out[2 * last + 1] = samples[static_cast<ptrdiff_t>(last) * Step];
    if (last == 0) {
        return;
    }
    out[1] = static_cast<int16_t>(lerp8(samples[0], samples[Step], 64));
    chromaAcrossInside<Step>(samples, 1, last, out);
    out[2 * last] = static_cast<int16_t>(
        lerp8(samples[static_cast<ptrdiff_t>(last - 1) * Step], samples[static_cast<ptrdiff_t>(last) * Step], 192));
}

template <int Step>
FW_VECTORIZE void chromaAcrossPlain(const uint8_t* samples, int chromaWidth, int16_t* out) {
    chromaAcrossBody<Step>(samples, chromaWidth, out);
}

#if FW_LOOP_AVX2_PATHS
// Sixteen samples `Step` bytes apart from `at`, as 16-bit values (Step 2 reads 32 bytes).
template <int Step>
__attribute__((target("avx2"))) inline __m256i sixteenSamples(const uint8_t* at) {
    if constexpr (Step == 1) {
        return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)));
    } else {
        return _mm256_and_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(at)), _mm256_set1_epi16(0x00ff));
    }
}

// The body's steps sixteen samples at a time, in 16 bits: lerp8(a, b, 192) is
// a + ((3 (b - a) + 2) >> 2) and lerp8(a, b, 64) is a + ((b - a + 2) >> 2), exactly (the shift being
// arithmetic).
template <int Step>
__attribute__((target("avx2"))) void chromaAcrossAvx2(const uint8_t* samples, int chromaWidth, int16_t* out) {
    const int last = chromaWidth - 1;
    // The loop reads the samples up to k + 16, and Step 2 one byte beyond sample k + 16's.
    if (last < 18) {
        chromaAcrossBody<Step>(samples, chromaWidth, out);
        return;
    }
    out[0] = samples[0];
    out[1] = static_cast<int16_t>(lerp8(samples[0], samples[Step], 64));
    const __m256i two = _mm256_set1_epi16(2);
    int k = 1;
    for (; k + 16 < last; k += 16) {
        const __m256i before = sixteenSamples<Step>(samples + static_cast<ptrdiff_t>(k - 1) * Step);
        const __m256i here = sixteenSamples<Step>(samples + static_cast<ptrdiff_t>(k) * Step);
        const __m256i after = sixteenSamples<Step>(samples + static_cast<ptrdiff_t>(k + 1) * Step);
        const __m256i rise = _mm256_sub_epi16(here, before);
        const __m256i even = _mm256_add_epi16(
            before, _mm256_srai_epi16(_mm256_add_epi16(_mm256_add_epi16(rise, _mm256_add_epi16(rise, rise)), two), 2));
        const __m256i odd = _mm256_add_epi16(here, _mm256_srai_epi16(_mm256_add_epi16(_mm256_sub_epi16(after, here), two), 2));
        const __m256i low = _mm256_unpacklo_epi16(even, odd);
        const __m256i high = _mm256_unpackhi_epi16(even, odd);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 2 * k), _mm256_permute2x128_si256(low, high, 0x20));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 2 * k + 16), _mm256_permute2x128_si256(low, high, 0x31));
    }
    chromaAcrossInside<Step>(samples, k, last, out);
    out[2 * last] = static_cast<int16_t>(
        lerp8(samples[static_cast<ptrdiff_t>(last - 1) * Step], samples[static_cast<ptrdiff_t>(last) * Step], 192));
    out[2 * last + 1] = samples[static_cast<ptrdiff_t>(last) * Step];
}
#endif


template <int Step>
void chromaAcross(const uint8_t* samples, int chromaWidth, int16_t* out) {
#if FW_LOOP_AVX2_PATHS
    if (hasAvx2()) {
        chromaAcrossAvx2<Step>(samples, chromaWidth, out);
        return;
    }
#endif
    chromaAcrossPlain<Step>(samples, chromaWidth, out);
}

inline __attribute__((always_inline)) void pixelRowBody(const uint8_t* luma, const int16_t* upperU,
                                                         const int16_t* lowerU, const int16_t* upperV,
                                                         const int16_t* lowerV, int weight, int width,
                                                         const Coefficients& c, uint8_t* out) {
    for (int x = 0; x < width; ++x) {
        const float l = luma[x];
        const float u = static_cast<float>(upperU[x] + (((lowerU[x] - upperU[x]) * weight + 128) >> 8));
        const float v = static_cast<float>(upperV[x] + (((lowerV[x] - upperV[x]) * weight + 128) >> 8));
        const float r = std::min(std::max(c.ry * l + c.ru * u + c.rv * v + c.r0, 0.0f), 255.0f);
        const float g = std::min(std::max(c.gy * l + c.gu * u + c.gv * v + c.g0, 0.0f), 255.0f);
        const float b = std::min(std::max(c.by * l + c.bu * u + c.bv * v + c.b0, 0.0f), 255.0f);
        const uint32_t pixel = static_cast<uint32_t>(r) | (static_cast<uint32_t>(g) << 8) |
                               (static_cast<uint32_t>(b) << 16) | 0xff000000u;
        std::memcpy(out + 4 * static_cast<ptrdiff_t>(x), &pixel, 4);
    }
}

FW_VECTORIZE void pixelRowPlain(const uint8_t* luma, const int16_t* upperU, const int16_t* lowerU,
                                const int16_t* upperV, const int16_t* lowerV, int weight, int width,
                                const Coefficients& c, uint8_t* out) {
    pixelRowBody(luma, upperU, lowerU, upperV, lowerV, weight, width, c, out);
}

#if FW_LOOP_AVX2_PATHS
FW_AVX2 void pixelRowVectorised(const uint8_t* luma, const int16_t* upperU, const int16_t* lowerU,
                                const int16_t* upperV, const int16_t* lowerV, int weight, int width,
                                const Coefficients& c, uint8_t* out) {
    pixelRowBody(luma, upperU, lowerU, upperV, lowerV, weight, width, c, out);
}

// Eight pixels' chroma between two rows filtered across, as the body computes it, in 16 bits: with
// weight = 4 q, ((d * weight + 128) >> 8) == ((d * q + 32) >> 6), and |d * q| <= 255 * 63 fits.
__attribute__((target("avx2"))) inline __m256 chromaBetween(const int16_t* upper, const int16_t* lower, __m128i quarter) {
    const __m128i up = _mm_loadu_si128(reinterpret_cast<const __m128i*>(upper));
    const __m128i down = _mm_loadu_si128(reinterpret_cast<const __m128i*>(lower));
    const __m128i step =
        _mm_srai_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_sub_epi16(down, up), quarter), _mm_set1_epi16(32)), 6);
    return _mm256_cvtepi32_ps(_mm256_cvtepi16_epi32(_mm_add_epi16(up, step)));
}

// Levels clamped to [0, 255] and truncated, as the body's conversion to unsigned does.
__attribute__((target("avx2"))) inline __m256i clampedLevel(__m256 value, __m256 zero, __m256 top) {
    return _mm256_cvttps_epi32(_mm256_min_ps(_mm256_max_ps(value, zero), top));
}

// The body eight pixels at a time in its order of operations. `Usual`: the matrices' shape (one luma
// coefficient for R, G and B, no Cb in R, no Cr in B), whose luma product is then made once and
// whose zero products are left out: adding a zero product to a product of a level changes no bit
// that the clamp and the conversion keep.
template <bool Usual>
__attribute__((target("avx2"))) void pixelRowAvx2(const uint8_t* luma, const int16_t* upperU, const int16_t* lowerU,
                                                  const int16_t* upperV, const int16_t* lowerV, int weight, int width,
                                                  const Coefficients& c, uint8_t* out) {
    const __m128i quarter = _mm_set1_epi16(static_cast<int16_t>(weight / 4));
    const __m256 ry = _mm256_set1_ps(c.ry), ru = _mm256_set1_ps(c.ru), rv = _mm256_set1_ps(c.rv);
    const __m256 gy = _mm256_set1_ps(c.gy), gu = _mm256_set1_ps(c.gu), gv = _mm256_set1_ps(c.gv);
    const __m256 by = _mm256_set1_ps(c.by), bu = _mm256_set1_ps(c.bu), bv = _mm256_set1_ps(c.bv);
    const __m256 r0 = _mm256_set1_ps(c.r0), g0 = _mm256_set1_ps(c.g0), b0 = _mm256_set1_ps(c.b0);
    const __m256 zero = _mm256_setzero_ps();
    const __m256 top = _mm256_set1_ps(255.0f);
    const __m256i opaque = _mm256_set1_epi32(static_cast<int>(0xff000000u));
    int x = 0;
    for (; x + 8 <= width; x += 8) {
        const __m256 l =
            _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(luma + x))));
        const __m256 u = chromaBetween(upperU + x, lowerU + x, quarter);
        const __m256 v = chromaBetween(upperV + x, lowerV + x, quarter);
        __m256 r;
        __m256 g;
        __m256 b;
        if constexpr (Usual) {
            const __m256 y = _mm256_mul_ps(ry, l);
            r = _mm256_add_ps(_mm256_add_ps(y, _mm256_mul_ps(rv, v)), r0);
            g = _mm256_add_ps(_mm256_add_ps(_mm256_add_ps(y, _mm256_mul_ps(gu, u)), _mm256_mul_ps(gv, v)), g0);
            b = _mm256_add_ps(_mm256_add_ps(y, _mm256_mul_ps(bu, u)), b0);
        } else {
            r = _mm256_add_ps(
                _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(ry, l), _mm256_mul_ps(ru, u)), _mm256_mul_ps(rv, v)), r0);
            g = _mm256_add_ps(
                _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(gy, l), _mm256_mul_ps(gu, u)), _mm256_mul_ps(gv, v)), g0);
            b = _mm256_add_ps(
                _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(by, l), _mm256_mul_ps(bu, u)), _mm256_mul_ps(bv, v)), b0);
        }
        const __m256i pixels = _mm256_or_si256(
            _mm256_or_si256(clampedLevel(r, zero, top), _mm256_slli_epi32(clampedLevel(g, zero, top), 8)),
            _mm256_or_si256(_mm256_slli_epi32(clampedLevel(b, zero, top), 16), opaque));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 4 * static_cast<ptrdiff_t>(x)), pixels);
    }
    if (x < width) {
        pixelRowVectorised(luma + x, upperU + x, lowerU + x, upperV + x, lowerV + x, weight, width - x, c,
                           out + 4 * static_cast<ptrdiff_t>(x));
    }
}
#endif

void pixelRow(const uint8_t* luma, const int16_t* upperU, const int16_t* lowerU, const int16_t* upperV,
              const int16_t* lowerV, int weight, int width, const Coefficients& c, uint8_t* out) {
#if FW_LOOP_AVX2_PATHS
    if (hasAvx2()) {
        if (weight % 4 != 0 || weight < 0 || weight > 252) {
            pixelRowVectorised(luma, upperU, lowerU, upperV, lowerV, weight, width, c, out);
        } else if (c.ry == c.gy && c.ry == c.by && c.ru == 0.0f && c.bv == 0.0f) {
            pixelRowAvx2<true>(luma, upperU, lowerU, upperV, lowerV, weight, width, c, out);
        } else {
            pixelRowAvx2<false>(luma, upperU, lowerU, upperV, lowerV, weight, width, c, out);
        }
        return;
    }
#endif
    pixelRowPlain(luma, upperU, lowerU, upperV, lowerV, weight, width, c, out);
}

// Per channel: out * from + in * to + constant, clamped and truncated; alpha has weights 0 and
// constant 255. One expression for all four channels lets the loop become vector instructions.
struct LaneWeights {
    float from[4];
    float to[4];
    float constant[4];
};

inline __attribute__((always_inline)) uint8_t mixLevel(uint8_t out, uint8_t in, float from, float to, float constant) {
    const float v = static_cast<float>(out) * from + static_cast<float>(in) * to + constant;
    return static_cast<uint8_t>(v <= 0.0f ? 0.0f : v >= 255.0f ? 255.0f : v);
}

inline __attribute__((always_inline)) void mixBody(uint8_t* out, const uint8_t* in, size_t bytes,
                                                    const LaneWeights w) {
    const float f0 = w.from[0], f1 = w.from[1], f2 = w.from[2], f3 = w.from[3];
    const float t0 = w.to[0], t1 = w.to[1], t2 = w.to[2], t3 = w.to[3];
    const float k0 = w.constant[0], k1 = w.constant[1], k2 = w.constant[2], k3 = w.constant[3];
    for (size_t i = 0; i < bytes; i += 4) {
        out[i] = mixLevel(out[i], in[i], f0, t0, k0);
        out[i + 1] = mixLevel(out[i + 1], in[i + 1], f1, t1, k1);
        out[i + 2] = mixLevel(out[i + 2], in[i + 2], f2, t2, k2);
        out[i + 3] = mixLevel(out[i + 3], in[i + 3], f3, t3, k3);
    }
}

FW_VECTORIZE void mixPlain(uint8_t* out, const uint8_t* in, size_t bytes, const LaneWeights w) {
    mixBody(out, in, bytes, w);
}

#if FW_LOOP_AVX2_PATHS
FW_AVX2 void mixAvx2(uint8_t* out, const uint8_t* in, size_t bytes, const LaneWeights w) {
    mixBody(out, in, bytes, w);
}
#endif

void mixRows(uint8_t* out, const uint8_t* in, size_t bytes, const LaneWeights& w) {
#if FW_LOOP_AVX2_PATHS
    if (hasAvx2()) {
        mixAvx2(out, in, bytes, w);
        return;
    }
#endif
    mixPlain(out, in, bytes, w);
}

// The chroma rows filtered across, the last two asked for kept (each output row pair shares them).
class FilteredRows {
public:
    FilteredRows(const AVFrame* frame, int width) : frame_(frame), width_(width) {
        for (Slot& slot : slots_) {
            slot.u.resize(static_cast<size_t>(width));
            slot.v.resize(static_cast<size_t>(width));
        }
    }
    // The row's filtered U and V; valid until the next call asks for a row not kept (the row returned
    // last is never the one replaced).
    std::pair<const int16_t*, const int16_t*> row(int index) {
        for (int i = 0; i < 2; ++i) {
            if (slots_[i].index == index) {
                last_ = i;
                return {slots_[i].u.data(), slots_[i].v.data()};
            }
        }
        last_ = 1 - last_;
        Slot& slot = slots_[last_];
        const bool nv12 = frame_->format == AV_PIX_FMT_NV12;
        const uint8_t* u = frame_->data[1] + static_cast<ptrdiff_t>(index) * frame_->linesize[1];
        const uint8_t* v = nv12 ? u + 1 : frame_->data[2] + static_cast<ptrdiff_t>(index) * frame_->linesize[2];
        if (nv12) {
            chromaAcross<2>(u, width_ / 2, slot.u.data());
            chromaAcross<2>(v, width_ / 2, slot.v.data());
        } else {
            chromaAcross<1>(u, width_ / 2, slot.u.data());
            chromaAcross<1>(v, width_ / 2, slot.v.data());
        }
        slot.index = index;
        return {slot.u.data(), slot.v.data()};
    }

private:
    struct Slot {
        int index = -1;
        std::vector<int16_t> u;
        std::vector<int16_t> v;
    };
    const AVFrame* frame_;
    int width_;
    Slot slots_[2];
    int last_ = 0;
};

}  // namespace

namespace {
std::atomic<bool> gAvx2Allowed{true};
}  // namespace

bool hasAvx2() {
#if FW_LOOP_AVX2_PATHS
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2 && gAvx2Allowed.load(std::memory_order_relaxed);
#else
    return false;
#endif
}

void setAvx2Allowed(bool allowed) { gAvx2Allowed.store(allowed, std::memory_order_relaxed); }

std::array<float, 16> matrixFor(const CColorParameter& colour) {
    const ColorSpaceParams params = getColorSpaceParams(colour);
    return getYuvToRgbMatrix(params.matrix, params.range);
}

bool inSlices(int height, const std::function<bool(int first, int count)>& rows) {
    constexpr int kRowsPerSlice = 64;
    return ForRowSlices(height, RowSliceParts(), kRowsPerSlice, rows);
}

bool convertible(const AVFrame* frame) {
    if (frame == nullptr || frame->width <= 0 || frame->height <= 0 || frame->width % 2 != 0 ||
        frame->height % 2 != 0 || frame->data[0] == nullptr || frame->data[1] == nullptr) {
        return false;
    }
    switch (frame->format) {
        case AV_PIX_FMT_YUV420P:
        case AV_PIX_FMT_YUVJ420P:
            return frame->data[2] != nullptr;
        case AV_PIX_FMT_NV12:
            return true;
        default:
            return false;
    }
}

namespace {

// Samples are normalised (level / 255) before the matrix and the result scaled to levels after it,
// rounded to the nearest: both folded into the coefficients.
Coefficients coefficientsOf(const std::array<float, 16>& matrix) {
    return Coefficients{matrix[0],  matrix[4],  matrix[8],  matrix[12] * 255.0f + 0.5f,
                        matrix[1],  matrix[5],  matrix[9],  matrix[13] * 255.0f + 0.5f,
                        matrix[2],  matrix[6],  matrix[10], matrix[14] * 255.0f + 0.5f};
}

// The pixels [from, to) of output row `row` into `out` (pixel `from`).
void convertRow(const AVFrame* frame, const Coefficients& c, FilteredRows& filtered, int row, uint8_t* out, int from,
                int to) {
    const int height = frame->height;
    const int chromaHeight = height / 2;
    const int y = height - 1 - row;  // the picture's row, top first
    // Row 2j lies 3/4 of the way from chroma row j-1 to row j, row 2j+1 1/4 of the way from row j
    // to row j+1 (the edges repeat the outermost rows).
    const int j = y / 2;
    const int upper = y % 2 == 0 ? std::max(j - 1, 0) : j;
    const int lower = y % 2 == 0 ? j : std::min(j + 1, chromaHeight - 1);
    const auto [upperU, upperV] = filtered.row(upper);
    const auto [lowerU, lowerV] = filtered.row(lower);
    const uint8_t* luma = frame->data[0] + static_cast<ptrdiff_t>(y) * frame->linesize[0];
    pixelRow(luma + from, upperU + from, lowerU + from, upperV + from, lowerV + from, y % 2 == 0 ? 192 : 64,
             to - from, c, out);
}

}  // namespace

struct RowConverter::Rows {
    Rows(const AVFrame* picture, const std::array<float, 16>& matrix)
        : frame(picture), c(coefficientsOf(matrix)), filtered(picture, picture->width) {}
    const AVFrame* frame;
    Coefficients c;
    FilteredRows filtered;
};

RowConverter::RowConverter(const AVFrame* frame, const std::array<float, 16>& matrix)
    : rows_(std::make_unique<Rows>(frame, matrix)) {}

RowConverter::~RowConverter() = default;

void RowConverter::row(int row, uint8_t* out, int from, int to) {
    if (from < to) {
        convertRow(rows_->frame, rows_->c, rows_->filtered, row, out, from, to);
    }
}

bool convert(const AVFrame* frame, const std::array<float, 16>& matrix, uint8_t* out, int outStride, int firstRow,
             int rowCount) {
    if (!convertible(frame) || out == nullptr || firstRow < 0 || rowCount < 0 ||
        firstRow + rowCount > frame->height || outStride < frame->width * 4) {
        return false;
    }
    const Coefficients c = coefficientsOf(matrix);
    FilteredRows filtered(frame, frame->width);
    for (int row = firstRow; row < firstRow + rowCount; ++row) {
        convertRow(frame, c, filtered, row, out + static_cast<ptrdiff_t>(row - firstRow) * outStride, 0, frame->width);
    }
    return true;
}

bool convertMixed(const AVFrame* from, const std::array<float, 16>& fromMatrix, const AVFrame* to,
                  const std::array<float, 16>& toMatrix, const PointMix& mix, uint8_t* out, int outStride,
                  int firstRow, int rowCount) {
    if (!convertible(from) || !convertible(to) || from->width != to->width || from->height != to->height) {
        return false;
    }
    const LaneWeights w{{mix.weights[0], mix.weights[0], mix.weights[0], 0.0f},
                        {mix.weights[1], mix.weights[1], mix.weights[1], 0.0f},
                        {mix.colour[0] * mix.weights[2] * 255.0f + 0.5f, mix.colour[1] * mix.weights[2] * 255.0f + 0.5f,
                         mix.colour[2] * mix.weights[2] * 255.0f + 0.5f, 255.0f}};
    // The incoming picture a few rows at a time, so that its rows are mixed while still in the cache.
    constexpr int kRowsAtOnce = 16;
    const size_t rowBytes = static_cast<size_t>(from->width) * 4;
    std::vector<uint8_t> incoming(rowBytes * kRowsAtOnce);
    for (int first = firstRow; first < firstRow + rowCount; first += kRowsAtOnce) {
        const int rows = std::min(kRowsAtOnce, firstRow + rowCount - first);
        uint8_t* target = out + static_cast<ptrdiff_t>(first - firstRow) * outStride;
        if (!convert(from, fromMatrix, target, outStride, first, rows) ||
            !convert(to, toMatrix, incoming.data(), static_cast<int>(rowBytes), first, rows)) {
            return false;
        }
        for (int row = 0; row < rows; ++row) {
            mixRows(target + static_cast<ptrdiff_t>(row) * outStride, incoming.data() + rowBytes * row, rowBytes, w);
        }
    }
    return true;
}

bool enlargedOnto(int width, int height, int canvasWidth, int canvasHeight) {
    if (width <= 0 || height <= 0 || width > canvasWidth || height > canvasHeight ||
        (width == canvasWidth && height == canvasHeight)) {
        return false;
    }
    const bool sameShape = static_cast<int64_t>(width) * canvasHeight == static_cast<int64_t>(height) * canvasWidth;
    return sameShape && 2 * static_cast<int64_t>(width) >= canvasWidth &&
           2 * static_cast<int64_t>(height) >= canvasHeight;
}

namespace {

// The side of a picture's middle that a crop keeps (`fraction` of `side` pixels), when it lies on
// whole even pixels at both ends; else 0.
int croppedMiddleSide(int side, double fraction) {
    const double kept = side * fraction;
    const int whole = static_cast<int>(std::lround(kept));
    if (std::abs(kept - whole) > 1e-6 || whole <= 0 || whole > side || (side - whole) % 4 != 0) {
        return 0;
    }
    return whole;
}

void freeCroppedMiddle(const AVFrame* frame) {
    AVFrame* owned = const_cast<AVFrame*>(frame);
    av_frame_free(&owned);
}

}  // namespace

std::shared_ptr<const AVFrame> croppedMiddle(const AVFrame* picture, double widthFraction, double heightFraction) {
    if (picture == nullptr) {
        return nullptr;
    }
    const int width = croppedMiddleSide(picture->width, widthFraction);
    const int height = croppedMiddleSide(picture->height, heightFraction);
    if (width <= 0 || height <= 0) {
        return nullptr;
    }
    AVFrame* view = av_frame_alloc();
    if (view == nullptr || av_frame_ref(view, picture) < 0) {
        av_frame_free(&view);
        return nullptr;
    }
    view->crop_left = static_cast<size_t>((picture->width - width) / 2);
    view->crop_right = static_cast<size_t>(picture->width - width) - view->crop_left;
    view->crop_top = static_cast<size_t>((picture->height - height) / 2);
    view->crop_bottom = static_cast<size_t>(picture->height - height) - view->crop_top;
    if (av_frame_apply_cropping(view, AV_FRAME_CROP_UNALIGNED) < 0 || view->width != width ||
        view->height != height) {
        av_frame_free(&view);
        return nullptr;
    }
    return std::shared_ptr<const AVFrame>(view, freeCroppedMiddle);
}

std::optional<PlacedRect> placedOnto(int width, int height, double shownWidth, double shownHeight, int canvasWidth,
                                     int canvasHeight) {
    if (width <= 0 || height <= 0 || canvasWidth <= 0 || canvasHeight <= 0) {
        return std::nullopt;
    }
    if (std::abs(shownWidth - 1.0) < 1e-9 && std::abs(shownHeight - 1.0) < 1e-9) {
        if (!enlargedOnto(width, height, canvasWidth, canvasHeight)) {
            return std::nullopt;
        }
        return PlacedRect{0, 0, canvasWidth, canvasHeight};
    }
    // The shown size in whole pixels (the fit of a whole-numbered shape comes within rounding of them).
    const double pixelsAcross = shownWidth * canvasWidth;
    const double pixelsDown = shownHeight * canvasHeight;
    const long across = std::lround(pixelsAcross);
    const long down = std::lround(pixelsDown);
    if (std::abs(pixelsAcross - static_cast<double>(across)) > 1e-6 ||
        std::abs(pixelsDown - static_cast<double>(down)) > 1e-6 || across <= 0 || down <= 0 || across > canvasWidth ||
        down > canvasHeight) {
        return std::nullopt;
    }
    PlacedRect placed;
    placed.width = static_cast<int>(across);
    placed.height = static_cast<int>(down);
    placed.x = (canvasWidth - placed.width) / 2;
    placed.y = (canvasHeight - placed.height) / 2;
    const bool ownShape = static_cast<int64_t>(width) * placed.height == static_cast<int64_t>(height) * placed.width;
    const bool centred = placed.x * 2 + placed.width == canvasWidth && placed.y * 2 + placed.height == canvasHeight;
    const bool even = placed.x % 2 == 0 && placed.y % 2 == 0 && placed.width % 2 == 0 && placed.height % 2 == 0;
    // Never shrunk (the base transform's own kernel) nor enlarged more than twice (the clip chain's
    // cubic kernel).
    const bool linear = placed.width >= width && placed.height >= height &&
                        placed.width <= 2 * static_cast<int64_t>(width) &&
                        placed.height <= 2 * static_cast<int64_t>(height);
    if (!ownShape || !centred || !even || !linear) {
        return std::nullopt;
    }
    return placed;
}

int scalerThreads(int width, int height) { return width * height < 640 * 360 ? 1 : RowSliceParts(); }

SwsContext* threadedScaler(int srcWidth, int srcHeight, int srcFormat, int dstWidth, int dstHeight, int dstFormat,
                           int flags, int threads, int* code) {
    // The options sws_getContext sets, and the threads.
    SwsContext* scaler = sws_alloc_context();
    *code = scaler == nullptr ? AVERROR(ENOMEM) : 0;
    const std::pair<const char*, int64_t> options[] = {
        {"srcw", srcWidth}, {"srch", srcHeight}, {"src_format", srcFormat}, {"dstw", dstWidth},
        {"dsth", dstHeight}, {"dst_format", dstFormat}, {"sws_flags", flags}, {"threads", threads}};
    for (const auto& [name, value] : options) {
        if (*code == 0) {
            *code = av_opt_set_int(scaler, name, value, 0);
        }
    }
    if (*code == 0) {
        *code = sws_init_context(scaler, nullptr, nullptr);
    }
    if (*code < 0) {
        sws_freeContext(scaler);
        return nullptr;
    }
    return scaler;
}

SlicedScaler::~SlicedScaler() { release(); }

void SlicedScaler::release() {
    sws_freeContext(context_);
    context_ = nullptr;
}

bool SlicedScaler::scale(const AVFrame* picture, int pictureFormat, int format, int width, int height, int flags,
                         AVFrame* target, uint8_t* const planes[4]) {
    const int threads = scalerThreads(width, height);
    const std::array<int, 8> key{picture->width, picture->height, pictureFormat, width, height, format, flags,
                                 threads};
    if (context_ == nullptr || key != key_) {
        release();
        int code = 0;
        context_ = threadedScaler(picture->width, picture->height, pictureFormat, width, height, format, flags,
                                  threads, &code);
        if (context_ == nullptr) {
            return false;
        }
        key_ = key;
    }
    if (threads == 1) {
        return sws_scale(context_, picture->data, picture->linesize, 0, picture->height, planes, target->linesize) ==
               height;
    }
    // The threaded scaler takes frames: a view of the planes over the target's buffers (so that it
    // allocates none of its own).
    AVFrame* view = av_frame_alloc();
    bool ok = view != nullptr && target->buf[0] != nullptr;
    for (int i = 0; ok && i < AV_NUM_DATA_POINTERS && target->buf[i] != nullptr; ++i) {
        view->buf[i] = av_buffer_ref(target->buf[i]);
        ok = view->buf[i] != nullptr;
    }
    if (ok) {
        view->format = format;
        view->width = width;
        view->height = height;
        for (int i = 0; i < 4; ++i) {
            view->data[i] = planes[i];
            view->linesize[i] = target->linesize[i];
        }
        ok = sws_scale_frame(context_, view, picture) >= 0;
    }
    av_frame_free(&view);
    return ok;
}

PictureEnlarger::~PictureEnlarger() { release(); }

void PictureEnlarger::release() {
    av_frame_free(&scaled_);
    scaler_.release();
}

const AVFrame* PictureEnlarger::atSize(const AVFrame* picture, int width, int height) {
    if (!convertible(picture)) {
        return nullptr;
    }
    if (picture->width == width && picture->height == height) {
        return picture;
    }
    if (!enlargedOnto(picture->width, picture->height, width, height)) {
        return nullptr;
    }
    // A full-range planar picture is scaled as plain planar: its range is in its colour reading, and
    // the scaler then leaves the levels as they are.
    const AVPixelFormat format =
        picture->format == AV_PIX_FMT_YUVJ420P ? AV_PIX_FMT_YUV420P : static_cast<AVPixelFormat>(picture->format);
    if (scaled_ == nullptr || scaled_->width != width || scaled_->height != height || scaled_->format != format) {
        av_frame_free(&scaled_);
        scaled_ = av_frame_alloc();
        if (scaled_ == nullptr) {
            return nullptr;
        }
        scaled_->format = format;
        scaled_->width = width;
        scaled_->height = height;
        if (av_frame_get_buffer(scaled_, 0) < 0) {
            av_frame_free(&scaled_);
            return nullptr;
        }
    }
    // Bilinear, the compositor's linear sampling (nearest, fast bilinear or bicubic part from it by
    // several levels on average).
    const bool scaled = scaler_.scale(picture, format, format, width, height, SWS_BILINEAR, scaled_, scaled_->data);
    return scaled && convertible(scaled_) ? scaled_ : nullptr;
}

}  // namespace yuvrgba

#undef FW_VECTORIZE
#undef FW_AVX2
