#include "encoder/WritableFrames.h"

#include <cstdint>

extern "C" {
#include <libavutil/buffer.h>
#include <libavutil/frame.h>
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
}

namespace encoder {
namespace {

// Row and buffer alignment of the copies, as FFmpeg's own frame buffers have for its SIMD code.
constexpr int kAlign = 64;

size_t AlignUp(size_t value) { return (value + kAlign - 1) / kAlign * kAlign; }

// The rows and plane sizes of a copy of a `format` picture; false for a format the pool does not
// hold (palettes, hardware and bit-stream formats) or a size FFmpeg refuses.
bool Layout(int format, int width, int height, int linesizes[4], size_t planeSizes[4], size_t* total) {
    const AVPixFmtDescriptor* descriptor = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(format));
    if (descriptor == nullptr || width <= 0 || height <= 0 ||
        (descriptor->flags & (AV_PIX_FMT_FLAG_PAL | AV_PIX_FMT_FLAG_HWACCEL | AV_PIX_FMT_FLAG_BITSTREAM)) != 0) {
        return false;
    }
    if (av_image_fill_linesizes(linesizes, static_cast<AVPixelFormat>(format), width) < 0) {
        return false;
    }
    ptrdiff_t strides[4] = {0, 0, 0, 0};
    for (int i = 0; i < 4; ++i) {
        linesizes[i] = static_cast<int>(AlignUp(static_cast<size_t>(linesizes[i])));
        strides[i] = linesizes[i];
    }
    if (av_image_fill_plane_sizes(planeSizes, static_cast<AVPixelFormat>(format), height, strides) < 0) {
        return false;
    }
    *total = 0;
    for (int i = 0; i < 4; ++i) {
        *total += AlignUp(planeSizes[i]);
    }
    // Room for SIMD reads past the last row, as FFmpeg's buffers have.
    *total += kAlign;
    return true;
}

}  // namespace

WritableFrames::~WritableFrames() { av_buffer_pool_uninit(&pool_); }

bool WritableFrames::makeWritable(AVFrame* frame) {
    if (frame == nullptr) {
        return false;
    }
    if (frame->buf[0] != nullptr && av_frame_is_writable(frame) != 0) {
        return true;
    }
    int linesizes[4] = {0, 0, 0, 0};
    size_t planeSizes[4] = {0, 0, 0, 0};
    size_t total = 0;
    if (!Layout(frame->format, frame->width, frame->height, linesizes, planeSizes, &total)) {
        // Not a picture the pool holds: FFmpeg's own copy.
        return av_frame_make_writable(frame) >= 0;
    }
    AVFrame* copy = pooledFrame(frame->format, frame->width, frame->height, linesizes, planeSizes, total);
    if (copy == nullptr) {
        return false;
    }
    if (av_frame_copy(copy, frame) < 0 || av_frame_copy_props(copy, frame) < 0) {
        av_frame_free(&copy);
        return false;
    }
    av_frame_unref(frame);
    av_frame_move_ref(frame, copy);
    av_frame_free(&copy);
    return true;
}

AVFrame* WritableFrames::frame(int format, int width, int height) {
    int linesizes[4] = {0, 0, 0, 0};
    size_t planeSizes[4] = {0, 0, 0, 0};
    size_t total = 0;
    if (!Layout(format, width, height, linesizes, planeSizes, &total)) {
        AVFrame* own = av_frame_alloc();
        if (own == nullptr) {
            return nullptr;
        }
        own->format = format;
        own->width = width;
        own->height = height;
        if (av_frame_get_buffer(own, 0) < 0) {
            av_frame_free(&own);
        }
        return own;
    }
    return pooledFrame(format, width, height, linesizes, planeSizes, total);
}

AVFrame* WritableFrames::pooledFrame(int format, int width, int height, const int linesizes[4],
                                     const size_t planeSizes[4], size_t total) {
    if (pool_ == nullptr || total != bufferSize_) {
        // Another picture size: buffers of the old one go when their frames are freed.
        av_buffer_pool_uninit(&pool_);
        bufferSize_ = 0;
        pool_ = av_buffer_pool_init(total, av_buffer_alloc);
        if (pool_ == nullptr) {
            return nullptr;
        }
        bufferSize_ = total;
    }
    AVFrame* frame = av_frame_alloc();
    if (frame == nullptr) {
        return nullptr;
    }
    frame->buf[0] = av_buffer_pool_get(pool_);
    if (frame->buf[0] == nullptr) {
        av_frame_free(&frame);
        return nullptr;
    }
    frame->format = format;
    frame->width = width;
    frame->height = height;
    uint8_t* at = frame->buf[0]->data;
    for (int i = 0; i < 4 && planeSizes[i] != 0; ++i) {
        frame->data[i] = at;
        frame->linesize[i] = linesizes[i];
        at += AlignUp(planeSizes[i]);
    }
    return frame;
}

}  // namespace encoder
