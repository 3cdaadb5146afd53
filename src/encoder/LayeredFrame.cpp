#include "encoder/LayeredFrame.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

#include "base/UsableProcessors.h"

#include "encoder/EncoderStages.h"
#include "frame/FrameNode.h"
#include "gl/ProcessorLoops.h"
#include "gl/YuvToRgba.h"

namespace encoder {

namespace {

// The RGBA canvas (bottom row first) to 8-bit 4:2:0 BT.709 limited range, as the read-back's scaler
// makes it (RGB read as full range, bicubic): each luma sample from its pixel; each chroma sample
// from the mean of its two pixels across, then the bicubic kernel (its 0.6 parameter) over the eight
// rows around its centre between two rows, the edge rows repeated. Computed in float and rounded to
// the nearest once: within a level of the scaler's fixed-point steps.
constexpr float kKr = 0.2126f;
constexpr float kKb = 0.0722f;
constexpr float kKg = 1.0f - kKr - kKb;
constexpr float kLumaScale = 219.0f / 255.0f;
constexpr float kChromaScale = 224.0f / 255.0f;

// The bicubic kernel's eight weights for a chroma row between picture rows 2j and 2j + 1 (taps at
// rows 2j - 3 .. 2j + 4), normalised.
std::array<float, 8> chromaRowWeights() {
    auto cubic = [](double x) {
        constexpr double c = 0.6;
        x = std::fabs(x);
        if (x < 1.0) {
            return (2.0 - c) * x * x * x - (3.0 - c) * x * x + 1.0;
        }
        return x < 2.0 ? -c * x * x * x + 5.0 * c * x * x - 8.0 * c * x + 4.0 * c : 0.0;
    };
    std::array<double, 8> weights{};
    double total = 0.0;
    for (int t = 0; t < 8; ++t) {
        weights[static_cast<size_t>(t)] = cubic((t - 3.5) / 2.0);
        total += weights[static_cast<size_t>(t)];
    }
    std::array<float, 8> out{};
    for (size_t t = 0; t < 8; ++t) {
        out[t] = static_cast<float>(weights[t] / total);
    }
    return out;
}

inline __attribute__((always_inline)) void lumaRowBody(const uint8_t* __restrict rgba, int width,
                                                        uint8_t* __restrict out) {
    constexpr float r = kLumaScale * kKr;
    constexpr float g = kLumaScale * kKg;
    constexpr float b = kLumaScale * kKb;
    for (int x = 0; x < width; ++x) {
        const float y = static_cast<float>(rgba[4 * x]) * r + static_cast<float>(rgba[4 * x + 1]) * g +
                        static_cast<float>(rgba[4 * x + 2]) * b + 16.5f;
        out[x] = static_cast<uint8_t>(static_cast<int>(std::min(y, 255.0f)));
    }
}

// One row's chroma before the vertical kernel: Cb and Cr (offset 0) of each pair of pixels' mean.
inline __attribute__((always_inline)) void chromaRowBody(const uint8_t* __restrict rgba, int chromaWidth,
                                                          float* __restrict u, float* __restrict v) {
    constexpr float half = 0.5f * kChromaScale;
    constexpr float ur = -half * kKr / (2.0f * (1.0f - kKb));
    constexpr float ug = -half * kKg / (2.0f * (1.0f - kKb));
    constexpr float ub = half * 0.5f;
    constexpr float vr = half * 0.5f;
    constexpr float vg = -half * kKg / (2.0f * (1.0f - kKr));
    constexpr float vb = -half * kKb / (2.0f * (1.0f - kKr));
    for (int x = 0; x < chromaWidth; ++x) {
        const float r = static_cast<float>(rgba[8 * x] + rgba[8 * x + 4]);
        const float g = static_cast<float>(rgba[8 * x + 1] + rgba[8 * x + 5]);
        const float b = static_cast<float>(rgba[8 * x + 2] + rgba[8 * x + 6]);
        u[x] = r * ur + g * ug + b * ub;
        v[x] = r * vr + g * vg + b * vb;
    }
}

// A chroma row from the eight rows around it, rounded to the nearest level around 128.
inline __attribute__((always_inline)) void chromaSampleBody(const float* const* rowsIn, const float* weightsIn,
                                                             int chromaWidth, uint8_t* __restrict out) {
    const float* __restrict rows[8];
    float w[8];
    for (int t = 0; t < 8; ++t) {
        rows[t] = rowsIn[t];
        w[t] = weightsIn[t];
    }
    for (int x = 0; x < chromaWidth; ++x) {
        float sum = 128.5f;
        for (int t = 0; t < 8; ++t) {
            sum += rows[t][x] * w[t];
        }
        out[x] = static_cast<uint8_t>(static_cast<int>(std::clamp(sum, 0.0f, 255.0f)));
    }
}

FW_LOOP_VECTORIZE void lumaRowPlain(const uint8_t* rgba, int width, uint8_t* out) { lumaRowBody(rgba, width, out); }
FW_LOOP_VECTORIZE void chromaRowPlain(const uint8_t* rgba, int chromaWidth, float* u, float* v) {
    chromaRowBody(rgba, chromaWidth, u, v);
}
FW_LOOP_VECTORIZE void chromaSamplePlain(const float* const* rows, const float* w, int chromaWidth, uint8_t* out) {
    chromaSampleBody(rows, w, chromaWidth, out);
}
#if FW_LOOP_AVX2_PATHS
// Eight pixels' R, G and B levels as floats, from their RGBA bytes.
struct EightPixels {
    __m256i r, g, b;
};

__attribute__((target("avx2"))) inline EightPixels eightPixels(const uint8_t* at) {
    const __m256i pixels = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
    const __m256i byte = _mm256_set1_epi32(0xff);
    return {_mm256_and_si256(pixels, byte), _mm256_and_si256(_mm256_srli_epi32(pixels, 8), byte),
            _mm256_and_si256(_mm256_srli_epi32(pixels, 16), byte)};
}

// The body eight pixels at a time, in its order of operations.
__attribute__((target("avx2"))) void lumaRowAvx2(const uint8_t* rgba, int width, uint8_t* out) {
    const __m256 r = _mm256_set1_ps(kLumaScale * kKr);
    const __m256 g = _mm256_set1_ps(kLumaScale * kKg);
    const __m256 b = _mm256_set1_ps(kLumaScale * kKb);
    const __m256 offset = _mm256_set1_ps(16.5f);
    const __m256 top = _mm256_set1_ps(255.0f);
    int x = 0;
    for (; x + 8 <= width; x += 8) {
        const EightPixels p = eightPixels(rgba + 4 * x);
        const __m256 y = _mm256_add_ps(
            _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(_mm256_cvtepi32_ps(p.r), r), _mm256_mul_ps(_mm256_cvtepi32_ps(p.g), g)),
                          _mm256_mul_ps(_mm256_cvtepi32_ps(p.b), b)),
            offset);
        const __m256i levels = _mm256_cvttps_epi32(_mm256_min_ps(y, top));
        const __m128i words = _mm_packus_epi32(_mm256_castsi256_si128(levels), _mm256_extracti128_si256(levels, 1));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + x), _mm_packus_epi16(words, words));
    }
    lumaRowBody(rgba + 4 * x, width - x, out + x);
}

// The sums of neighbouring lanes of two vectors (eight pixels each), in the pixels' order, as floats.
__attribute__((target("avx2"))) inline __m256 pairs(__m256i first, __m256i second) {
    return _mm256_cvtepi32_ps(_mm256_permute4x64_epi64(_mm256_hadd_epi32(first, second), 0xD8));
}

// The body eight pairs (sixteen pixels) at a time, in its order of operations.
__attribute__((target("avx2"))) void chromaRowAvx2(const uint8_t* rgba, int chromaWidth, float* u, float* v) {
    constexpr float half = 0.5f * kChromaScale;
    const __m256 ur = _mm256_set1_ps(-half * kKr / (2.0f * (1.0f - kKb)));
    const __m256 ug = _mm256_set1_ps(-half * kKg / (2.0f * (1.0f - kKb)));
    const __m256 ub = _mm256_set1_ps(half * 0.5f);
    const __m256 vr = _mm256_set1_ps(half * 0.5f);
    const __m256 vg = _mm256_set1_ps(-half * kKg / (2.0f * (1.0f - kKr)));
    const __m256 vb = _mm256_set1_ps(-half * kKb / (2.0f * (1.0f - kKr)));
    int x = 0;
    for (; x + 8 <= chromaWidth; x += 8) {
        const EightPixels low = eightPixels(rgba + 8 * x);
        const EightPixels high = eightPixels(rgba + 8 * x + 32);
        const __m256 r = pairs(low.r, high.r);
        const __m256 g = pairs(low.g, high.g);
        const __m256 b = pairs(low.b, high.b);
        _mm256_storeu_ps(u + x, _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(r, ur), _mm256_mul_ps(g, ug)), _mm256_mul_ps(b, ub)));
        _mm256_storeu_ps(v + x, _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(r, vr), _mm256_mul_ps(g, vg)), _mm256_mul_ps(b, vb)));
    }
    chromaRowBody(rgba + 8 * x, chromaWidth - x, u + x, v + x);
}
// The body eight samples at a time, in its order of operations.
__attribute__((target("avx2"))) void chromaSampleAvx2(const float* const* rows, const float* w, int chromaWidth,
                                                      uint8_t* out) {
    __m256 weights[8];
    for (int t = 0; t < 8; ++t) {
        weights[t] = _mm256_set1_ps(w[t]);
    }
    const __m256 zero = _mm256_setzero_ps();
    const __m256 top = _mm256_set1_ps(255.0f);
    int x = 0;
    for (; x + 8 <= chromaWidth; x += 8) {
        __m256 sum = _mm256_set1_ps(128.5f);
        for (int t = 0; t < 8; ++t) {
            sum = _mm256_add_ps(sum, _mm256_mul_ps(_mm256_loadu_ps(rows[t] + x), weights[t]));
        }
        const __m256i levels = _mm256_cvttps_epi32(_mm256_min_ps(_mm256_max_ps(sum, zero), top));
        const __m128i words = _mm_packus_epi32(_mm256_castsi256_si128(levels), _mm256_extracti128_si256(levels, 1));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + x), _mm_packus_epi16(words, words));
    }
    if (x < chromaWidth) {
        const float* rest[8];
        for (int t = 0; t < 8; ++t) {
            rest[t] = rows[t] + x;
        }
        chromaSampleBody(rest, w, chromaWidth - x, out + x);
    }
}
#endif

void lumaRow(const uint8_t* rgba, int width, uint8_t* out) {
#if FW_LOOP_AVX2_PATHS
    if (yuvrgba::hasAvx2()) {
        lumaRowAvx2(rgba, width, out);
        return;
    }
#endif
    lumaRowPlain(rgba, width, out);
}

void chromaRow(const uint8_t* rgba, int chromaWidth, float* u, float* v) {
#if FW_LOOP_AVX2_PATHS
    if (yuvrgba::hasAvx2()) {
        chromaRowAvx2(rgba, chromaWidth, u, v);
        return;
    }
#endif
    chromaRowPlain(rgba, chromaWidth, u, v);
}

void chromaSample(const float* const* rows, const float* w, int chromaWidth, uint8_t* out) {
#if FW_LOOP_AVX2_PATHS
    if (yuvrgba::hasAvx2()) {
        chromaSampleAvx2(rows, w, chromaWidth, out);
        return;
    }
#endif
    chromaSamplePlain(rows, w, chromaWidth, out);
}

}  // namespace

// Writes the picture of `layers` (width x height, even) into `frame` (YUV420P of that size), its
// chroma rows in slices on `threads` threads. Each slice has the painter draw the rows it reads a band
// at a time, into a buffer of its own: no canvas-sized picture is held.
bool LayeredFrameConverter::toYuv420(const layered::Layers& layers, int width, int height, int threads,
                                     AVFrame* frame) {
    static const std::array<float, 8> weights = chromaRowWeights();
    const int chromaWidth = width / 2;
    const int chromaHeight = height / 2;
    const size_t stride = static_cast<size_t>(width) * 4;
    return ForRowSlices(chromaHeight, threads, 32, [&](int first, int count) {
        // The rows' chroma before the kernel, a ring of the last eight picture rows (kept across the
        // bands: what the next band's first rows read of the last one's is still held).
        std::vector<float> ring(static_cast<size_t>(chromaWidth) * 16);
        std::array<int, 8> held{};
        held.fill(-1);
        std::vector<uint8_t> band = bands_.take();
        bool drawn = true;
        int drawnLowest = -1;  // the lowest picture row the band holds from the band before; -1: none
        for (int from = first; drawn && from < first + count; from += chromaRowsPerBand_) {
            const int to = std::min(first + count, from + chromaRowsPerBand_);
            // Picture rows [top, lowest], counted from the top: every row the band's chroma and luma read.
            const int top = std::max(0, 2 * from - 3);
            const int lowest = std::min(height - 1, 2 * to + 2);
            const int bottomFirst = height - 1 - lowest;
            // The band's rows run bottom first: the rows the band before drew of this one, [top,
            // drawnLowest], are at its start and move to this band's end; only the rows below them are
            // drawn (a band's rows are the same bytes however the picture is cut into bands).
            const int kept = drawnLowest >= top ? drawnLowest - top + 1 : 0;
            band.resize(stride * static_cast<size_t>(lowest - top + 1));
            if (kept > 0) {
                std::memmove(band.data() + stride * static_cast<size_t>(lowest - drawnLowest), band.data(),
                             stride * static_cast<size_t>(kept));
            }
            if (lowest - top + 1 > kept) {
                drawn = painter_.drawRows(layers, bottomFirst, lowest - top + 1 - kept, band.data(),
                                          static_cast<int>(stride), 1);
            }
            drawnLowest = lowest;
            auto pictureRow = [&](int row) {
                return band.data() + static_cast<ptrdiff_t>(height - 1 - row - bottomFirst) * static_cast<ptrdiff_t>(stride);
            };
            auto prepared = [&](int row, bool u) {
                const size_t slot = static_cast<size_t>(row % 8);
                float* at = ring.data() + static_cast<size_t>(chromaWidth) * 2 * slot;
                if (held[slot] != row) {
                    chromaRow(pictureRow(row), chromaWidth, at, at + chromaWidth);
                    held[slot] = row;
                }
                return u ? at : at + chromaWidth;
            };
            for (int j = from; drawn && j < to; ++j) {
                for (int y = 2 * j; y < 2 * j + 2; ++y) {
                    lumaRow(pictureRow(y), width, frame->data[0] + static_cast<ptrdiff_t>(y) * frame->linesize[0]);
                }
                const float* uRows[8];
                const float* vRows[8];
                for (int t = 0; t < 8; ++t) {
                    const int row = std::clamp(2 * j - 3 + t, 0, height - 1);
                    uRows[t] = prepared(row, true);
                    vRows[t] = prepared(row, false);
                }
                chromaSample(uRows, weights.data(), chromaWidth, frame->data[1] + static_cast<ptrdiff_t>(j) * frame->linesize[1]);
                chromaSample(vRows, weights.data(), chromaWidth, frame->data[2] + static_cast<ptrdiff_t>(j) * frame->linesize[2]);
            }
        }
        bands_.give(std::move(band));
        return drawn;
    });
}

const uint8_t* LayeredFrameConverter::draw(const layered::Layers& layers) {
    const int width = layers.width();
    const int height = layers.height();
    if (width <= 0 || height <= 0) {
        return nullptr;
    }
    const size_t stride = static_cast<size_t>(width) * 4;
    rgba_.resize(stride * static_cast<size_t>(height));
    return painter_.draw(layers, rgba_.data(), static_cast<int>(stride)) ? rgba_.data() : nullptr;
}

LayeredFrameConverter::~LayeredFrameConverter() { dropStill(); }

AVFrame* LayeredFrameConverter::keptStill(const layered::Layers& layers, int format) const {
    return still_.made != nullptr && format == still_.format && still_.layout.same(layers) ? av_frame_clone(still_.made)
                                                                                            : nullptr;
}

void LayeredFrameConverter::keepStill(const layered::Layers& layers, int format, const AVFrame* made) {
    dropStill();
    if (!still_.layout.keep(layers)) {
        return;
    }
    still_.made = av_frame_clone(made);
    if (still_.made == nullptr) {
        dropStill();
        return;
    }
    still_.format = format;
}

void LayeredFrameConverter::dropStill() {
    still_.layout.drop();
    av_frame_free(&still_.made);
    still_.format = -1;
}

AVFrame* LayeredFrameConverter::convert(const layered::Layers& layers, int format, std::string* error) {
    AVFrame* again = keptStill(layers, format);
    lastWasKeptStill_ = again != nullptr;
    if (again != nullptr) {
        return again;
    }
    AVFrame* made = drawFrame(layers, format, error);
    if (made != nullptr) {
        keepStill(layers, format, made);
    } else {
        dropStill();
    }
    return made;
}

AVFrame* LayeredFrameConverter::drawFrame(const layered::Layers& layers, int format, std::string* error) {
    const int width = layers.width();
    const int height = layers.height();
    if (width <= 0 || height <= 0) {
        *error = "Drawing frame failed!";
        return nullptr;
    }
    if (format == AV_PIX_FMT_YUV420P && width % 2 == 0 && height % 2 == 0) {
        AVFrame* frame = frames_.frame(format, width, height);
        if (frame == nullptr) {
            *error = ffmpegErrorText(AVERROR(ENOMEM));
            return nullptr;
        }
        if (!toYuv420(layers, width, height, RowSliceParts(), frame)) {
            av_frame_free(&frame);
            *error = "Drawing frame failed!";
            return nullptr;
        }
        frame->pts = 0;
        frame->color_range = AVCOL_RANGE_MPEG;
        frame->colorspace = AVCOL_SPC_BT709;
        frame->color_primaries = AVCOL_PRI_BT709;
        frame->color_trc = AVCOL_TRC_BT709;
        return frame;
    }
    const uint8_t* picture = draw(layers);
    if (picture == nullptr) {
        *error = "Drawing frame failed!";
        return nullptr;
    }
    // A frame over the canvas, without buffers of its own: the converter only reads it.
    AVFrame* canvas = av_frame_alloc();
    if (canvas == nullptr) {
        *error = ffmpegErrorText(AVERROR(ENOMEM));
        return nullptr;
    }
    canvas->format = AV_PIX_FMT_RGBA;
    canvas->width = width;
    canvas->height = height;
    canvas->data[0] = const_cast<uint8_t*>(picture);
    canvas->linesize[0] = canvas->width * 4;
    canvas->pts = 0;
    AVFrame* frame = composite_.convert(canvas, format, error);
    av_frame_free(&canvas);
    return frame;
}

void LayeredFrameConverter::release() {
    dropStill();
    std::vector<uint8_t>().swap(rgba_);
    bands_.release();
    painter_.release();
}

bool LayeredFrameConverter::holdsMemory() const {
    return !rgba_.empty() || bands_.holdsMemory() || painter_.holdsMemory() || still_.made != nullptr;
}

}  // namespace encoder
