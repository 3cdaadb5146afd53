/*
 * Makes the YUV frames that go to the encoder, by three routes: a decoded picture is referenced,
 * converted or scaled into place; an RGBA read-back is converted to limited-range BT.709; a mix is
 * painted as RGBA and then takes the read-back's route. New frames get their buffers from a
 * WritableFrames pool, and the caller owns the returned frame or gets null with an error text.
 * Scalers, pools and the reused source frame live on between calls, so a call changes state that
 * the next one relies on. plainYuvLayout decides which formats may be filled and placed byte by
 * byte.
 */
#include "encoder/DirectFrame.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

extern "C" {
#include <libavutil/buffer.h>
#include <libavutil/frame.h>
#include <libavutil/pixdesc.h>
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

#include "encoder/EncoderStages.h"
#include "gl/YuvToRgba.h"
#include "gl/color_util.h"

namespace encoder {

namespace {

// The scaler's kernel for enlarging: bilinear, as the compositor's linear sampling (see
// yuvrgba::PictureEnlarger).
constexpr int kEnlarging = SWS_BILINEAR;


// Sets every sample of `frame` (a plainYuvLayout format) to `colour` (Y, Cb, Cr).
void fill(AVFrame* frame, const AVPixFmtDescriptor* layout, const std::array<uint8_t, 3>& colour) {
    // Chroma sizes round up: a 4:2:0 frame 5 samples wide has (5 + 1) >> 1 = 3 chroma columns, so
    // the odd last column is coloured too.
    for (int c = 0; c < 3; ++c) {
        const AVComponentDescriptor& component = layout->comp[c];
        const int columns = c == 0 ? frame->width : AV_CEIL_RSHIFT(frame->width, layout->log2_chroma_w);
        const int rows = c == 0 ? frame->height : AV_CEIL_RSHIFT(frame->height, layout->log2_chroma_h);
        for (int row = 0; row < rows; ++row) {
            uint8_t* at = frame->data[component.plane] +
                          static_cast<ptrdiff_t>(row) * frame->linesize[component.plane] + component.offset;
            // With a step of 1 the component's samples lie side by side and a row is one memset.
            // NV12 keeps Cb and Cr in one plane with step 2 and offsets 0 and 1, so each must
            // write just its own bytes.
            if (component.step == 1) {
                std::memset(at, colour[static_cast<size_t>(c)], static_cast<size_t>(columns));
                continue;
            }
            for (int column = 0; column < columns; ++column) {
                at[static_cast<ptrdiff_t>(column) * component.step] = colour[static_cast<size_t>(c)];
            }
        }
    }
}

// The free function of a buffer reference to memory someone else owns.
void ownsNothing(void*, uint8_t*) {}

// A frame of `format` at width x height on a buffer of `frames`' pool, its samples not set; null
// with the reason in `code`.
AVFrame* frameWithBuffers(WritableFrames& frames, int format, int width, int height, int* code) {
    // Sizes below 1 are turned away before the pool is asked and give EINVAL; a null from the pool
    // itself is reported as ENOMEM.
    AVFrame* frame = width > 0 && height > 0 ? frames.frame(format, width, height) : nullptr;
    *code = frame != nullptr ? 0 : width > 0 && height > 0 ? AVERROR(ENOMEM) : AVERROR(EINVAL);
    return frame;
}

}  // namespace

// The flags turn away RGB, palette, bit-packed and hardware formats. A log2 of 1 means halved
// chroma, so 4:4:4, 4:2:2 and 4:2:0 pass, while 4:1:1 with a log2 width of 2 does not. The
// descriptor belongs to libavutil and is not to be freed.
const AVPixFmtDescriptor* plainYuvLayout(int format) {
    const AVPixFmtDescriptor* descriptor = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(format));
    if (descriptor == nullptr || (descriptor->flags & (AV_PIX_FMT_FLAG_RGB | AV_PIX_FMT_FLAG_PAL |
                                                       AV_PIX_FMT_FLAG_BITSTREAM | AV_PIX_FMT_FLAG_HWACCEL)) != 0 ||
        descriptor->nb_components != 3 || descriptor->log2_chroma_w > 1 || descriptor->log2_chroma_h > 1) {
        return nullptr;
    }
    // fill() and the corner arithmetic count one byte per sample, so ten-bit formats, which take
    // two, must drop out here.
    for (int c = 0; c < 3; ++c) {
        if (descriptor->comp[c].depth != 8) {
            return nullptr;
        }
    }
    return descriptor;
}

DirectFrameConverter::~DirectFrameConverter() = default;

AVFrame* DirectFrameConverter::convert(const AVFrame* picture, int format, std::string* error) {
    return convert(picture, format, picture->width, picture->height, error);
}

AVFrame* DirectFrameConverter::convert(const AVFrame* picture, int format, int width, int height,
                                       std::string* error) {
    const bool sameSize = picture->width == width && picture->height == height;
    // Nothing to change: the clone refers to the same buffers when the picture is reference
    // counted, so the samples are shared with the picture and must not be written through the
    // result.
    if (picture->format == format && sameSize) {
        AVFrame* frame = av_frame_clone(picture);
        if (frame == nullptr) {
            *error = ffmpegErrorText(AVERROR(ENOMEM));
        }
        return frame;
    }
    int code = AVERROR(EINVAL);
    AVFrame* frame = frameWithBuffers(frames_, format, width, height, &code);
    if (frame != nullptr) {
        // At an unchanged size each luma sample maps to one luma sample, so point sampling is
        // enough; bilinear comes in just for a real change of size.
        const bool scaled = scaler_.scale(picture, picture->format, format, width, height,
                                          sameSize ? SWS_POINT : kEnlarging, frame, frame->data);
        code = scaled ? av_frame_copy_props(frame, picture) : AVERROR(EINVAL);
    }
    // av_frame_free accepts null and sets the pointer to null, so one return serves success and
    // both kinds of failure.
    if (code < 0) {
        av_frame_free(&frame);
        *error = ffmpegErrorText(code);
    }
    return frame;
}

// Lays the bars over the whole frame first and then scales the picture over its rectangle. The
// order matters: filling afterwards would wipe the picture.
AVFrame* DirectFrameConverter::convert(const AVFrame* picture, int format, int width, int height,
                                       const yuvrgba::PlacedRect& placed, const std::array<uint8_t, 3>& bars,
                                       std::string* error) {
    const AVPixFmtDescriptor* layout = plainYuvLayout(format);
    const bool inside = placed.x >= 0 && placed.y >= 0 && placed.width > 0 && placed.height > 0 &&
                        placed.x + placed.width <= width && placed.y + placed.height <= height;
    // The corner must fall on a whole chroma sample. In 4:2:0 an x of 3 gives (3 >> 1) << 1 = 2
    // and is refused, while 4 comes back as 4. A format without a plain layout also counts as
    // unaligned, so `layout` is not null past this check.
    const bool aligned = layout != nullptr && (placed.x >> layout->log2_chroma_w) << layout->log2_chroma_w == placed.x &&
                         (placed.y >> layout->log2_chroma_h) << layout->log2_chroma_h == placed.y;
    if (!inside || !aligned) {
        *error = ffmpegErrorText(AVERROR(EINVAL));
        return nullptr;
    }
    int code = AVERROR(EINVAL);
    AVFrame* frame = frameWithBuffers(frames_, format, width, height, &code);
    if (frame != nullptr) {
        fill(frame, layout, bars);
        // The scaler writes the placed part through plane pointers moved to its corner.
        uint8_t* corner[4] = {nullptr, nullptr, nullptr, nullptr};
        for (int c = 0; c < 3; ++c) {
            const AVComponentDescriptor& component = layout->comp[c];
            const int x = c == 0 ? placed.x : placed.x >> layout->log2_chroma_w;
            const int y = c == 0 ? placed.y : placed.y >> layout->log2_chroma_h;
            // Two components can share a plane, so the first one sets its pointer and the second
            // leaves it. For NV12 placed at x 4, y 2, luma starts 2 rows and 4 bytes in; chroma,
            // at x 2 and y 1 with step 2, starts 1 row and 4 bytes in.
            if (corner[component.plane] == nullptr) {
                corner[component.plane] = frame->data[component.plane] +
                                          static_cast<ptrdiff_t>(y) * frame->linesize[component.plane] +
                                          static_cast<ptrdiff_t>(x) * component.step;
            }
        }
        const bool scaled = scaler_.scale(picture, picture->format, format, placed.width, placed.height, kEnlarging,
                                          frame, corner);
        code = scaled ? av_frame_copy_props(frame, picture) : AVERROR(EINVAL);
    }
    if (code < 0) {
        av_frame_free(&frame);
        *error = ffmpegErrorText(code);
    }
    return frame;
}

// Both calls accept null, so a converter that was never used needs no test.
CompositeFrameConverter::~CompositeFrameConverter() {
    sws_freeContext(scaler_);
    av_frame_free(&source_);
}

// Keeps one scaler and hands it out again while size, formats and thread count stay the same. The
// caller must not free it, and it is valid until a call with another key.
SwsContext* CompositeFrameConverter::scalerFor(int width, int height, int from, int to, int* code) {
    const int threads = threads_ > 0 ? threads_ : yuvrgba::scalerThreads(width, height);
    const int key[5] = {width, height, from, to, threads};
    if (scaler_ != nullptr && std::equal(key, key + 5, scalerKey_)) {
        *code = 0;
        return scaler_;
    }
    sws_freeContext(scaler_);
    // The key is wiped before the new scaler is tried and written back only after full success, so
    // a half-made scaler is never taken for a match.
    std::fill(scalerKey_, scalerKey_ + 5, -1);
    // The filter's scaler: bicubic, the RGB read as it is, BT.709 limited range out.
    scaler_ = yuvrgba::threadedScaler(width, height, from, width, height, to, SWS_BICUBIC, threads, code);
    // The 1 marks the source as full range and the first 0 the output as limited. Brightness is 0,
    // and contrast and saturation are 1 << 16, which is 1.0 in 16.16 fixed point.
    if (*code == 0 && sws_setColorspaceDetails(scaler_, sws_getCoefficients(SWS_CS_DEFAULT), 1,
                                               sws_getCoefficients(SWS_CS_ITU709), 0, 0, 1 << 16, 1 << 16) < 0) {
        *code = AVERROR(EINVAL);
    }
    if (*code < 0) {
        sws_freeContext(scaler_);
        scaler_ = nullptr;
        return nullptr;
    }
    std::copy(key, key + 5, scalerKey_);
    return scaler_;
}

// Converts a small block through convert() rather than working out the matrix, so the colour
// agrees with what the same scaler makes of real pictures. The block's size takes over the one
// cached scaler, so the next convert() at another size builds its own again.
std::optional<std::array<uint8_t, 3>> CompositeFrameConverter::solidColour(const std::array<uint8_t, 4>& rgba,
                                                                           int format) {
    const AVPixFmtDescriptor* layout = plainYuvLayout(format);
    if (layout == nullptr) {
        return std::nullopt;
    }
    // A block of the colour, large enough for the scaler's filters to see nothing but it at its middle.
    constexpr int kSide = 16;
    std::vector<uint8_t> block(static_cast<size_t>(kSide) * kSide * 4);
    for (size_t i = 0; i < block.size(); i += 4) {
        std::memcpy(block.data() + i, rgba.data(), 4);
    }
    AVFrame* canvas = av_frame_alloc();
    if (canvas == nullptr) {
        return std::nullopt;
    }
    canvas->format = AV_PIX_FMT_RGBA;
    canvas->width = kSide;
    canvas->height = kSide;
    // The canvas borrows the vector's memory and has no buffer reference, so freeing the canvas
    // leaves the block alone.
    canvas->data[0] = block.data();
    canvas->linesize[0] = kSide * 4;
    std::string error;
    AVFrame* converted = convert(canvas, format, &error);
    av_frame_free(&canvas);
    if (converted == nullptr) {
        return std::nullopt;
    }
    std::array<uint8_t, 3> colour{};
    for (int c = 0; c < 3; ++c) {
        const AVComponentDescriptor& component = layout->comp[c];
        // The middle is column and row 8 for luma and 4 for chroma that is halved. The row flip in
        // convert() does not matter, as every row is alike.
        const int middle = c == 0 ? kSide / 2 : (kSide / 2) >> layout->log2_chroma_w;
        const int row = c == 0 ? kSide / 2 : (kSide / 2) >> layout->log2_chroma_h;
        colour[static_cast<size_t>(c)] =
            converted->data[component.plane][static_cast<ptrdiff_t>(row) * converted->linesize[component.plane] +
                                             component.offset + static_cast<ptrdiff_t>(middle) * component.step];
    }
    av_frame_free(&converted);
    return colour;
}

// Wider than plainYuvLayout: ten-bit YUV and YUV with alpha pass as well, while grey formats fail
// for want of three components.
bool CompositeFrameConverter::converts(int format) {
    const AVPixFmtDescriptor* descriptor = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(format));
    return descriptor != nullptr && (descriptor->flags & (AV_PIX_FMT_FLAG_RGB | AV_PIX_FMT_FLAG_PAL)) == 0 &&
           descriptor->nb_components >= 3;
}

AVFrame* CompositeFrameConverter::convert(const AVFrame* readBack, int format, std::string* error) {
    const int width = readBack->width;
    const int height = readBack->height;
    int code = 0;
    SwsContext* scaler = scalerFor(width, height, readBack->format, format, &code);
    if (scaler != nullptr && source_ == nullptr) {
        source_ = av_frame_alloc();
        code = source_ == nullptr ? AVERROR(ENOMEM) : 0;
    }
    AVFrame* frame = code == 0 ? frameWithBuffers(frames_, format, width, height, &code) : nullptr;
    if (frame != nullptr) {
        // GL's rows run bottom up: the source is read from its last row with a negative stride.
        source_->width = width;
        source_->height = height;
        source_->format = readBack->format;
        // For 1920 x 1080 RGBA with rows of 7680 bytes, reading starts at byte 7680 * 1079 and
        // steps back 7680 each row, so the picture is flipped without a copy.
        source_->data[0] = readBack->data[0] + static_cast<ptrdiff_t>(readBack->linesize[0]) * (height - 1);
        source_->linesize[0] = -readBack->linesize[0];
        // A reference that owns nothing: a source without one the scaler would copy whole first.
        source_->buf[0] = av_buffer_create(readBack->data[0], static_cast<size_t>(readBack->linesize[0]) * height,
                                           ownsNothing, nullptr, AV_BUFFER_FLAG_READONLY);
        code = source_->buf[0] == nullptr ? AVERROR(ENOMEM) : sws_scale_frame(scaler, frame, source_);
        // The reference and the pointer go after each call, failed or not: the read-back is the
        // caller's, and `source_` must not keep pointing at it.
        av_buffer_unref(&source_->buf[0]);
        source_->data[0] = nullptr;
        code = code < 0 ? code : 0;
    }
    if (frame == nullptr || code < 0) {
        av_frame_free(&frame);
        *error = ffmpegErrorText(code);
        return nullptr;
    }
    // Of the read-back's properties just the time is carried over. The colour tags are set by hand
    // to say what scalerFor() made the scaler produce.
    frame->pts = readBack->pts;
    frame->color_range = AVCOL_RANGE_MPEG;
    frame->colorspace = AVCOL_SPC_BT709;
    frame->color_primaries = AVCOL_PRI_BT709;
    frame->color_trc = AVCOL_TRC_BT709;
    return frame;
}

// Paints the mix and passes the painter's canvas on as if it were a read-back, which works because
// both are RGBA with the bottom row first.
AVFrame* MixedFrameConverter::convert(const MixedPictures& mix, int format, std::string* error) {
    const uint8_t* picture = draw(mix);
    if (picture == nullptr) {
        *error = "Mixing frame failed!";
        return nullptr;
    }
    const int width = mix.canvasWidth();
    const int height = mix.canvasHeight();
    const size_t stride = static_cast<size_t>(width) * 4;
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
    canvas->linesize[0] = static_cast<int>(stride);
    // The converter copies this time to its result, so a mixed frame leaves here with time 0.
    canvas->pts = 0;
    AVFrame* frame = composite_.convert(canvas, format, error);
    // Frees the AVFrame alone: the pixels stay with the painter until its next draw or release.
    av_frame_free(&canvas);
    return frame;
}

}  // namespace encoder

