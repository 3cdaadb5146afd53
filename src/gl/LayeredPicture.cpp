#include "gl/LayeredPicture.h"

#include <algorithm>
#include <cmath>
#include <cstring>

extern "C" {
#include <libavutil/frame.h>
}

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

// The horizontal blur of one row of RGBA levels: each sample the weighted sum of its `taps`
// neighbours either side (mirrored at the edges), rounded to a byte as the scratch texture holds it.
void blurRow(const uint8_t* in, uint8_t* out, int width, const Sharpening& sharpen) {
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
    const int inner = std::min(taps, width);
    for (int x = 0; x < inner; ++x) {
        edge(x);
    }
    // The columns whose taps all lie inside: one loop over the samples, which the compiler vectorises.
    const int from = inner * 4;
    const int to = std::max(from, (width - taps) * 4);
    for (int k = from; k < to; ++k) {
        float sum = static_cast<float>(in[k]) * w[0];
        for (int i = 1; i <= taps; ++i) {
            sum += (static_cast<float>(in[k - 4 * i]) + static_cast<float>(in[k + 4 * i])) * w[i];
        }
        out[k] = static_cast<uint8_t>(std::clamp(sum, 0.0f, 255.0f) + 0.5f);
    }
    for (int x = std::max(inner, width - taps); x < width; ++x) {
        edge(x);
    }
}

// Row `row` of the mask: the vertical blur of the blurred rows around it (mirrored at the edges, in
// float), the source's difference to it scaled and added where the source is bright enough.
void combineRow(const uint8_t* source, const uint8_t* blurred, size_t stride, int row, int width, int height,
                const Sharpening& sharpen, uint8_t* out, std::vector<float>& blur) {
    const int taps = sharpen.taps;
    const float* w = sharpen.weights.data();
    const size_t samples = static_cast<size_t>(width) * 4;
    blur.resize(samples);
    const uint8_t* centre = blurred + stride * static_cast<size_t>(row);
    for (size_t k = 0; k < samples; ++k) {
        blur[k] = static_cast<float>(centre[k]) * w[0];
    }
    for (int i = 1; i <= taps; ++i) {
        const uint8_t* below = blurred + stride * static_cast<size_t>(mirrored(row - i, height));
        const uint8_t* above = blurred + stride * static_cast<size_t>(mirrored(row + i, height));
        const float weight = w[i];
        for (size_t k = 0; k < samples; ++k) {
            blur[k] += (static_cast<float>(below[k]) + static_cast<float>(above[k])) * weight;
        }
    }
    const uint8_t* src = source + stride * static_cast<size_t>(row);
    const float scale = sharpen.amount / 100.0f;
    for (int x = 0; x < width; ++x) {
        const uint8_t* s = src + x * 4;
        const float* b = blur.data() + x * 4;
        uint8_t* o = out + x * 4;
        const float luma = static_cast<float>(s[0]) * 0.299f + static_cast<float>(s[1]) * 0.587f +
                           static_cast<float>(s[2]) * 0.114f;
        if (luma * (static_cast<float>(s[3]) / 255.0f) > sharpen.threshold) {
            for (int c = 0; c < 3; ++c) {
                const float v = static_cast<float>(s[c]);
                o[c] = toByte(v + (v - b[c]) * scale);
            }
        } else {
            o[0] = s[0];
            o[1] = s[1];
            o[2] = s[2];
        }
        o[3] = s[3];
    }
}

// A linear sample (GL_LINEAR, mirrored repeat) of an RGBA picture at normalised (u, v), in levels.
std::array<float, 4> linearSample(const uint8_t* picture, int width, int height, float u, float v) {
    const float x = u * static_cast<float>(width) - 0.5f;
    const float y = v * static_cast<float>(height) - 0.5f;
    const float fx = std::floor(x);
    const float fy = std::floor(y);
    const float a = x - fx;
    const float b = y - fy;
    const int x0 = mirrored(static_cast<int>(fx), width);
    const int x1 = mirrored(static_cast<int>(fx) + 1, width);
    const int y0 = mirrored(static_cast<int>(fy), height);
    const int y1 = mirrored(static_cast<int>(fy) + 1, height);
    const size_t stride = static_cast<size_t>(width) * 4;
    const uint8_t* r0 = picture + stride * static_cast<size_t>(y0);
    const uint8_t* r1 = picture + stride * static_cast<size_t>(y1);
    std::array<float, 4> out{};
    for (int c = 0; c < 4; ++c) {
        const float top = static_cast<float>(r0[x0 * 4 + c]) * (1.0f - a) + static_cast<float>(r0[x1 * 4 + c]) * a;
        const float bottom = static_cast<float>(r1[x0 * 4 + c]) * (1.0f - a) + static_cast<float>(r1[x1 * 4 + c]) * a;
        out[static_cast<size_t>(c)] = top * (1.0f - b) + bottom * b;
    }
    return out;
}

// The base transform's triangular kernel: 1 - |x| / 2.
inline float triangular(float x) { return 1.0f - std::abs(x) / 2.0f; }

// Rows [first, first + count) of the shrunk picture (width x height) of `source` (sourceWidth x
// sourceHeight), written `outStride` bytes apart from `out`.
void shrinkRows(const uint8_t* source, int sourceWidth, int sourceHeight, Shrink shrink, int width, int height,
                int first, int count, uint8_t* out, size_t outStride) {
    const size_t sourceStride = static_cast<size_t>(sourceWidth) * 4;
    if (shrink == Shrink::Linear) {
        for (int j = first; j < first + count; ++j) {
            uint8_t* row = out + outStride * static_cast<size_t>(j - first);
            const float v = (static_cast<float>(j) + 0.5f) / static_cast<float>(height);
            for (int i = 0; i < width; ++i) {
                const float u = (static_cast<float>(i) + 0.5f) / static_cast<float>(width);
                const std::array<float, 4> c = linearSample(source, sourceWidth, sourceHeight, u, v);
                for (int k = 0; k < 4; ++k) {
                    row[i * 4 + k] = toByte(c[static_cast<size_t>(k)]);
                }
            }
        }
        return;
    }
    // Triangular: 4 x 4 nearest taps at -1..2 texels from the texel under the pixel's centre, weighed
    // K(m - a) K(n - b) and normalised; the weights being a product, rows first, then columns.
    std::vector<float> column(sourceStride);
    std::vector<int> baseX(static_cast<size_t>(width));
    std::vector<std::array<float, 4>> weightX(static_cast<size_t>(width));
    for (int i = 0; i < width; ++i) {
        const float position = (static_cast<float>(i) + 0.5f) / static_cast<float>(width) * static_cast<float>(sourceWidth);
        const float base = std::floor(position);
        const float a = position - base;
        baseX[static_cast<size_t>(i)] = static_cast<int>(base);
        for (int m = -1; m <= 2; ++m) {
            weightX[static_cast<size_t>(i)][static_cast<size_t>(m + 1)] = triangular(static_cast<float>(m) - a);
        }
    }
    for (int j = first; j < first + count; ++j) {
        const float position = (static_cast<float>(j) + 0.5f) / static_cast<float>(height) * static_cast<float>(sourceHeight);
        const float base = std::floor(position);
        const float b = position - base;
        std::fill(column.begin(), column.end(), 0.0f);
        float rowWeights = 0.0f;
        for (int n = -1; n <= 2; ++n) {
            const float weight = triangular(b - static_cast<float>(n));
            rowWeights += weight;
            const uint8_t* in = source + sourceStride * static_cast<size_t>(mirrored(static_cast<int>(base) + n, sourceHeight));
            for (size_t k = 0; k < sourceStride; ++k) {
                column[k] += static_cast<float>(in[k]) * weight;
            }
        }
        uint8_t* row = out + outStride * static_cast<size_t>(j - first);
        for (int i = 0; i < width; ++i) {
            const std::array<float, 4>& wx = weightX[static_cast<size_t>(i)];
            const float total = (wx[0] + wx[1] + wx[2] + wx[3]) * rowWeights;
            float sum[4] = {0.0f, 0.0f, 0.0f, 0.0f};
            for (int m = 0; m < 4; ++m) {
                const int x = mirrored(baseX[static_cast<size_t>(i)] + m - 1, sourceWidth);
                for (int k = 0; k < 4; ++k) {
                    sum[k] += column[static_cast<size_t>(x) * 4 + static_cast<size_t>(k)] * wx[static_cast<size_t>(m)];
                }
            }
            for (int k = 0; k < 4; ++k) {
                row[i * 4 + k] = toByte(sum[k] / total);
            }
        }
    }
}

}  // namespace

std::pair<int, int> shrunkSize(int width, int height, float ratio) {
    return {std::max(1, static_cast<int>(static_cast<float>(width) * ratio + 0.5)),
            std::max(1, static_cast<int>(static_cast<float>(height) * ratio + 0.5))};
}

bool LayerPainter::draw(const Layers& layers, uint8_t* out, int outStride) {
    const AVFrame* picture = layers.picture;
    if (!yuvrgba::convertible(picture) || out == nullptr || outStride < picture->width * 4) {
        return false;
    }
    const bool drawn = layers.sharpen ? drawSharpened(layers, out, outStride)
                                      : yuvrgba::inSlices(picture->height, [&](int first, int rows) {
                                            return yuvrgba::convert(picture, layers.matrix,
                                                                    out + static_cast<ptrdiff_t>(first) * outStride,
                                                                    outStride, first, rows);
                                        });
    return drawn && (!layers.inset || drawInset(*layers.inset, out, outStride, picture->width, picture->height));
}

bool LayerPainter::drawSharpened(const Layers& layers, uint8_t* out, int outStride) {
    const AVFrame* picture = layers.picture;
    const Sharpening& sharpen = *layers.sharpen;
    const int width = picture->width;
    const int height = picture->height;
    if (sharpen.taps < 1 || sharpen.taps >= static_cast<int>(sharpen.weights.size()) || sharpen.taps >= width ||
        sharpen.taps >= height) {
        return false;
    }
    const size_t stride = static_cast<size_t>(width) * 4;
    const size_t length = stride * static_cast<size_t>(height);
    source_.resize(length);
    blurred_.resize(length);
    // The conversion and the horizontal blur of each slice's rows, then (every blurred row being
    // there) the vertical blur and the mask.
    const bool converted = yuvrgba::inSlices(height, [&](int first, int rows) {
        uint8_t* at = source_.data() + stride * static_cast<size_t>(first);
        if (!yuvrgba::convert(picture, layers.matrix, at, static_cast<int>(stride), first, rows)) {
            return false;
        }
        for (int row = first; row < first + rows; ++row) {
            blurRow(source_.data() + stride * static_cast<size_t>(row), blurred_.data() + stride * static_cast<size_t>(row),
                    width, sharpen);
        }
        return true;
    });
    if (!converted) {
        return false;
    }
    return yuvrgba::inSlices(height, [&](int first, int rows) {
        std::vector<float> blur;
        for (int row = first; row < first + rows; ++row) {
            combineRow(source_.data(), blurred_.data(), stride, row, width, height, sharpen,
                       out + static_cast<ptrdiff_t>(row) * outStride, blur);
        }
        return true;
    });
}

bool LayerPainter::drawInset(const Inset& inset, uint8_t* out, int outStride, int canvasWidth, int canvasHeight) {
    const AVFrame* picture = inset.picture;
    if (!yuvrgba::convertible(picture) || inset.width <= 0 || inset.height <= 0 || inset.left < 0 ||
        inset.bottom < 0 || inset.left + inset.width > canvasWidth || inset.bottom + inset.height > canvasHeight ||
        (inset.shrink == Shrink::None && (inset.width != picture->width || inset.height != picture->height))) {
        return false;
    }
    // The placed picture is opaque: it replaces the canvas inside its rectangle.
    uint8_t* corner = out + static_cast<ptrdiff_t>(inset.bottom) * outStride + static_cast<ptrdiff_t>(inset.left) * 4;
    if (inset.shrink == Shrink::None) {
        return yuvrgba::inSlices(inset.height, [&](int first, int rows) {
            return yuvrgba::convert(picture, inset.matrix, corner + static_cast<ptrdiff_t>(first) * outStride, outStride,
                                    first, rows);
        });
    }
    const int sourceWidth = picture->width;
    const int sourceHeight = picture->height;
    const size_t sourceStride = static_cast<size_t>(sourceWidth) * 4;
    insetSource_.resize(sourceStride * static_cast<size_t>(sourceHeight));
    if (!yuvrgba::inSlices(sourceHeight, [&](int first, int rows) {
            return yuvrgba::convert(picture, inset.matrix, insetSource_.data() + sourceStride * static_cast<size_t>(first),
                                    static_cast<int>(sourceStride), first, rows);
        })) {
        return false;
    }
    return yuvrgba::inSlices(inset.height, [&](int first, int rows) {
        shrinkRows(insetSource_.data(), sourceWidth, sourceHeight, inset.shrink, inset.width, inset.height, first, rows,
                   corner + static_cast<ptrdiff_t>(first) * outStride, static_cast<size_t>(outStride));
        return true;
    });
}

void LayerPainter::release() {
    std::vector<uint8_t>().swap(source_);
    std::vector<uint8_t>().swap(blurred_);
    std::vector<uint8_t>().swap(insetSource_);
}

}  // namespace layered
