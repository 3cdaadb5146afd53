#include "gl/YuvToRgba.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

namespace yuvrgba {

namespace {

// The linear filter of the software rasteriser's 8-bit sampling: from a towards b by weight/256,
// rounded down.
inline int lerp8(int a, int b, int weight) {
    return a + (((b - a) * weight + 128) >> 8);
}

// One chroma row filtered horizontally at the pixels' centres: pixel 2k sits a quarter sample left of
// sample k (between k-1 and k, 3/4 towards k), pixel 2k+1 a quarter right of it; the edges repeat the
// outermost samples.
void chromaAcross(const uint8_t* samples, int step, int chromaWidth, int* out) {
    for (int k = 0; k < chromaWidth; ++k) {
        const int here = samples[static_cast<ptrdiff_t>(k) * step];
        const int left = samples[static_cast<ptrdiff_t>(std::max(k - 1, 0)) * step];
        const int right = samples[static_cast<ptrdiff_t>(std::min(k + 1, chromaWidth - 1)) * step];
        out[2 * k] = lerp8(left, here, 192);
        out[2 * k + 1] = lerp8(here, right, 64);
    }
}

// The row's chroma: the two chroma rows around it filtered across, then between each other by `weight`.
void chromaRow(const uint8_t* upper, const uint8_t* lower, int step, int chromaWidth, int weight, int* upperRow,
               int* lowerRow, float* out) {
    chromaAcross(upper, step, chromaWidth, upperRow);
    chromaAcross(lower, step, chromaWidth, lowerRow);
    for (int x = 0; x < 2 * chromaWidth; ++x) {
        out[x] = static_cast<float>(lerp8(upperRow[x], lowerRow[x], weight));
    }
}

struct Coefficients {
    float ry, ru, rv, r0, gy, gu, gv, g0, by, bu, bv, b0;
};

// One row of pixels, each packed R, G, B, 255 in memory order, from its luma and filtered chroma:
// a plain loop over floats, which the compiler turns into vector instructions (AVX2 where the
// processor has it).
#if defined(__GNUC__) && !defined(__clang__)
__attribute__((target_clones("avx2", "default"), optimize("tree-vectorize")))
#endif
void pixelRow(const uint8_t* luma, const float* u, const float* v, int width, const Coefficients& c, uint8_t* out) {
    for (int x = 0; x < width; ++x) {
        const float l = luma[x];
        const float r = std::min(std::max(c.ry * l + c.ru * u[x] + c.rv * v[x] + c.r0, 0.0f), 255.0f);
        const float g = std::min(std::max(c.gy * l + c.gu * u[x] + c.gv * v[x] + c.g0, 0.0f), 255.0f);
        const float b = std::min(std::max(c.by * l + c.bu * u[x] + c.bv * v[x] + c.b0, 0.0f), 255.0f);
        const uint32_t pixel = static_cast<uint32_t>(r) | (static_cast<uint32_t>(g) << 8) |
                               (static_cast<uint32_t>(b) << 16) | 0xff000000u;
        std::memcpy(out + 4 * static_cast<ptrdiff_t>(x), &pixel, 4);
    }
}

}  // namespace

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

bool convert(const AVFrame* frame, const std::array<float, 16>& matrix, uint8_t* out, int outStride, int firstRow,
             int rowCount) {
    if (!convertible(frame) || out == nullptr || firstRow < 0 || rowCount < 0 ||
        firstRow + rowCount > frame->height || outStride < frame->width * 4) {
        return false;
    }
    const int width = frame->width;
    const int height = frame->height;
    const int chromaWidth = width / 2;
    const int chromaHeight = height / 2;
    const bool nv12 = frame->format == AV_PIX_FMT_NV12;
    const int step = nv12 ? 2 : 1;
    // Samples are normalised (level / 255) before the matrix and the result scaled to levels after it,
    // rounded to the nearest: fold both into the coefficients.
    const Coefficients c{matrix[0],  matrix[4],  matrix[8],  matrix[12] * 255.0f + 0.5f,
                         matrix[1],  matrix[5],  matrix[9],  matrix[13] * 255.0f + 0.5f,
                         matrix[2],  matrix[6],  matrix[10], matrix[14] * 255.0f + 0.5f};
    std::vector<float> chroma(static_cast<size_t>(width) * 2);
    std::vector<int> rows(static_cast<size_t>(width) * 2);
    float* u = chroma.data();
    float* v = u + width;
    int* upperRow = rows.data();
    int* lowerRow = upperRow + width;
    const auto plane = [frame, nv12](int index, int row) {
        const int p = nv12 ? 1 : index;
        return frame->data[p] + static_cast<ptrdiff_t>(row) * frame->linesize[p] + (nv12 && index == 2 ? 1 : 0);
    };
    for (int row = firstRow; row < firstRow + rowCount; ++row) {
        const int y = height - 1 - row;  // the picture's row, top first
        // Row 2j lies 3/4 of the way from chroma row j-1 to row j, row 2j+1 1/4 of the way from row j
        // to row j+1 (the edges repeat the outermost rows).
        const int j = y / 2;
        const int upper = y % 2 == 0 ? std::max(j - 1, 0) : j;
        const int lower = y % 2 == 0 ? j : std::min(j + 1, chromaHeight - 1);
        const int weight = y % 2 == 0 ? 192 : 64;
        chromaRow(plane(1, upper), plane(1, lower), step, chromaWidth, weight, upperRow, lowerRow, u);
        chromaRow(plane(2, upper), plane(2, lower), step, chromaWidth, weight, upperRow, lowerRow, v);
        const uint8_t* luma = frame->data[0] + static_cast<ptrdiff_t>(y) * frame->linesize[0];
        pixelRow(luma, u, v, width, c, out + static_cast<ptrdiff_t>(row - firstRow) * outStride);
    }
    return true;
}

}  // namespace yuvrgba
