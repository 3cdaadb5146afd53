/*
 * Turns the inked rectangle of a text picture into a weight and a value per Y, Cb and Cr sample,
 * then applies them to frames with integer arithmetic. prepare() does the costly floating-point
 * work and keeps its result until the picture's revision or the format changes; blendOnto() only
 * reads that result, so one preparation serves many frames. prepare() has to succeed before
 * blendOnto() does anything, and release() undoes it.
 */
#include "encoder/TitleBlend.h"

#include <cmath>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixdesc.h>
}

#include "encoder/DirectFrame.h"
#include "gl/TitlePicture.h"

namespace encoder {

namespace {

// Weights and values are fixed-point numbers with 16 fraction bits.
constexpr double kOne = 65536.0;

// A pixel's Y, Cb and Cr in BT.709 limited range, as the export converts its RGB.
void toYuv(const uint8_t* rgb, double yuv[3]) {
    const double r = rgb[0];
    const double g = rgb[1];
    const double b = rgb[2];
    // White gives y = 255 and so 16 + 219 = 235 with both chroma at 128; pure blue gives y = 18.4
    // and Cb = 128 + 112 = 240.
    const double y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
    yuv[0] = 16.0 + y * 219.0 / 255.0;
    yuv[1] = 128.0 + (b - y) / 1.8556 * 224.0 / 255.0;
    yuv[2] = 128.0 + (r - y) / 1.5748 * 224.0 / 255.0;
}

}  // namespace

bool TitleBlend::prepare(const TitlePicture& picture, int format) {
    // The picture's size and ink are not compared, so a changed picture is noticed by its revision
    // alone.
    if (prepared_ && format == format_ && picture.revision() == revision_) {
        return true;
    }
    // Looked up before release(), so an unsupported format leaves the earlier preparation usable.
    const AVPixFmtDescriptor* layout = plainYuvLayout(format);
    if (layout == nullptr) {
        return false;
    }
    release();
    format_ = format;
    width_ = picture.width();
    height_ = picture.height();
    revision_ = picture.revision();
    const yuvrgba::PlacedRect& ink = picture.ink();
    const size_t inkStride = static_cast<size_t>(ink.width) * 4;
    for (int c = 0; c < 3; ++c) {
        const int sx = c == 0 ? 0 : layout->log2_chroma_w;
        const int sy = c == 0 ? 0 : layout->log2_chroma_h;
        Plane& plane = planes_[c];
        // The ink lies on even pixels: its chroma samples cover it exactly.
        plane.x = ink.x >> sx;
        plane.y = ink.y >> sy;
        // Rounded up: ink 5 pixels wide has 3 chroma samples at half width, the last covering one
        // pixel.
        plane.width = AV_CEIL_RSHIFT(ink.width, sx);
        plane.height = AV_CEIL_RSHIFT(ink.height, sy);
        const size_t count = static_cast<size_t>(plane.width) * static_cast<size_t>(plane.height);
        // Full weight and no value leave a sample as it is.
        plane.weight.assign(count, static_cast<uint32_t>(kOne));
        plane.value.assign(count, 0);
        for (int row = 0; row < plane.height; ++row) {
            for (int column = 0; column < plane.width; ++column) {
                double coverage = 0.0;
                double share = 0.0;
                int pixels = 0;
                for (int dy = 0; dy <= (sy > 0 ? 1 : 0); ++dy) {
                    for (int dx = 0; dx <= (sx > 0 ? 1 : 0); ++dx) {
                        const int x = (column << sx) + dx;
                        const int y = (row << sy) + dy;
                        // At an odd edge the missing pixels are left out of the mean instead of
                        // counting as transparent.
                        if (x >= ink.width || y >= ink.height) {
                            continue;
                        }
                        const uint8_t* pixel = picture.inkRows() + inkStride * static_cast<size_t>(y) +
                                               static_cast<size_t>(x) * 4;
                        const double alpha = pixel[3] / 255.0;
                        double yuv[3];
                        toYuv(pixel, yuv);
                        coverage += alpha;
                        share += alpha * yuv[c];
                        ++pixels;
                    }
                }
                if (pixels == 0) {
                    continue;
                }
                const size_t at =
                    static_cast<size_t>(row) * static_cast<size_t>(plane.width) + static_cast<size_t>(column);
                // With 2 of 4 pixels opaque and their Cb at 240, the weight is 32768 and the value
                // 120 << 16; over a Cb of 128 that gives 120 + 64 = 184.
                plane.weight[at] = static_cast<uint32_t>(std::lround((1.0 - coverage / pixels) * kOne));
                plane.value[at] = static_cast<uint32_t>(std::lround(share / pixels * kOne));
            }
        }
    }
    prepared_ = true;
    return true;
}

bool TitleBlend::blendOnto(AVFrame* frame) const {
    // All checks come before the first write. A frame whose buffer is shared is refused, as
    // blending would change the picture for its other holders too.
    if (!prepared_ || frame == nullptr || frame->format != format_ || frame->width != width_ ||
        frame->height != height_ || !av_frame_is_writable(frame)) {
        return false;
    }
    const AVPixFmtDescriptor* layout = plainYuvLayout(format_);
    if (layout == nullptr) {
        return false;
    }
    for (int c = 0; c < 3; ++c) {
        const Plane& plane = planes_[c];
        const AVComponentDescriptor& component = layout->comp[c];
        for (int row = 0; row < plane.height; ++row) {
            // Offset and step come from the format's description, so samples that share a plane
            // are reached as well as those with a plane of their own.
            uint8_t* at = frame->data[component.plane] +
                          static_cast<ptrdiff_t>(plane.y + row) * frame->linesize[component.plane] +
                          component.offset + static_cast<ptrdiff_t>(plane.x) * component.step;
            const size_t from = static_cast<size_t>(row) * static_cast<size_t>(plane.width);
            const uint32_t* weight = plane.weight.data() + from;
            const uint32_t* value = plane.value.data() + from;
            // Adding 32768, half a level, rounds instead of cutting off. The sum stays near 255 <<
            // 16 at most, well within 32 bits.
            for (int column = 0; column < plane.width; ++column, at += component.step) {
                *at = static_cast<uint8_t>((value[column] + weight[column] * *at + 32768u) >> 16);
            }
        }
    }
    return true;
}

void TitleBlend::release() {
    for (Plane& plane : planes_) {
        // Assigning a new Plane gives the vectors' memory back, which clear() would not, and makes
        // holdsMemory() false.
        plane = Plane{};
    }
    prepared_ = false;
}

}  // namespace encoder
