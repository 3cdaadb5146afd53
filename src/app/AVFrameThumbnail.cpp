/*
 * Turns a decoded frame into an RGBA picture in up to two passes: swscale resizes and converts it,
 * then a pixel copy rotates it if asked. result_ is the one owned frame behind all the getters,
 * and null means no picture, which they report as 0 or null. MakeFromFrame drops the old picture
 * first and sets result_ only once the new one is complete, so a failure at any step leaves the
 * object empty.
 */
#include "app/AVFrameThumbnail.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

#include <cstring>

#include "base/CLog.h"

namespace {

// Returns a frame the caller must free, or null. Format and size have to be set before
// av_frame_get_buffer, which works out the buffer from them.
AVFrame* AllocRgbaFrame(int width, int height) {
    AVFrame* frame = av_frame_alloc();
    if (frame == nullptr) {
        return nullptr;
    }
    frame->format = AV_PIX_FMT_RGBA;
    frame->width = width;
    frame->height = height;
    // Alignment 1 leaves no padding after a row: 10 pixels take a linesize of 40 bytes.
    if (av_frame_get_buffer(frame, 1) < 0) {
        av_frame_free(&frame);
        return nullptr;
    }
    return frame;
}

// Copies every pixel of `source` into `target`, turned clockwise by `rotationDeg` (90, 180, 270).
void RotatePixels(const AVFrame* source, AVFrame* target, int rotationDeg) {
    const int width = source->width;
    const int height = source->height;
    for (int y = 0; y < height; ++y) {
        const uint8_t* sourceRow = source->data[0] + static_cast<ptrdiff_t>(y) * source->linesize[0];
        for (int x = 0; x < width; ++x) {
            int targetX = 0;
            int targetY = 0;
            // In a 3x2 source the top left pixel (0,0) goes to (1,0) for 90, the top right of a
            // 2x3 target; to (2,1) for 180; and to (0,2) for 270, the bottom left.
            if (rotationDeg == 90) {
                targetX = height - 1 - y;
                targetY = x;
            } else if (rotationDeg == 180) {
                targetX = width - 1 - x;
                targetY = height - 1 - y;
            } else {
                targetX = y;
                targetY = width - 1 - x;
            }
            uint8_t* targetPixel =
                target->data[0] + static_cast<ptrdiff_t>(targetY) * target->linesize[0] + targetX * 4;
            std::memcpy(targetPixel, sourceRow + x * 4, 4);
        }
    }
}

}  // namespace

AVFrameThumbnail::AVFrameThumbnail(const AVFrame* frame) {
    if (frame != nullptr) {
        // A failed clone gives null, which reads as no picture.
        result_ = av_frame_clone(frame);
    }
}

AVFrameThumbnail::~AVFrameThumbnail() {
    Release();
}

void AVFrameThumbnail::Release() {
    // av_frame_free also sets result_ to null and accepts a null frame, so repeated calls do no
    // harm.
    av_frame_free(&result_);
}

int AVFrameThumbnail::GetHeight() const {
    return result_ != nullptr ? result_->height : 0;
}

int AVFrameThumbnail::GetWidth() const {
    return result_ != nullptr ? result_->width : 0;
}

int AVFrameThumbnail::GetLineSize() const {
    // Bytes per row, not pixels; a frame cloned by the constructor keeps its own stride, which may
    // include padding.
    return result_ != nullptr ? result_->linesize[0] : 0;
}

const uint8_t* AVFrameThumbnail::GetData() const {
    return result_ != nullptr ? result_->data[0] : nullptr;
}

bool AVFrameThumbnail::MakeFromFrame(const AVFrame* frame, int boxWidth, int boxHeight, int rotationDeg) {
    Release();
    if (frame == nullptr || frame->width <= 0 || frame->height <= 0 || boxWidth <= 0 || boxHeight <= 0) {
        FW_LOG(LOG_WARN, "no thumbnail: empty frame or box");
        return false;
    }
    if (rotationDeg != 0 && rotationDeg != 90 && rotationDeg != 180 && rotationDeg != 270) {
        return false;
    }

    // "Cover": fill the box in one dimension and exceed it in the other.
    const double frameAspect = static_cast<double>(frame->width) / frame->height;
    const double boxAspect = static_cast<double>(boxWidth) / boxHeight;
    int width = boxWidth;
    int height = boxHeight;
    // For a 100x100 box, a 1920x1080 frame (aspect 1.78) becomes 177x100 and a 1080x1920 one
    // (0.56) becomes 100x177; the fraction is cut off. Equal aspects keep the box size.
    if (frameAspect > boxAspect) {
        width = static_cast<int>(frameAspect * boxHeight);
    } else if (frameAspect < boxAspect) {
        height = static_cast<int>(boxWidth / frameAspect);
    }
    if (width <= 0 || height <= 0) {
        FW_LOG(LOG_WARN, "no thumbnail: frame %dx%d cannot cover the box", frame->width, frame->height);
        return false;
    }

    // The scaler asserts on formats it does not know, so ask first.
    const auto format = static_cast<AVPixelFormat>(frame->format);
    SwsContext* scaler = sws_isSupportedInput(format) > 0
                             ? sws_getContext(frame->width, frame->height, format, width, height,
                                              AV_PIX_FMT_RGBA, SWS_BICUBIC, nullptr, nullptr, nullptr)
                             : nullptr;
    if (scaler == nullptr) {
        FW_LOG(LOG_WARN, "Impossible to create scale context for the conversion");
        return false;
    }
    AVFrame* scaled = AllocRgbaFrame(width, height);
    if (scaled == nullptr) {
        sws_freeContext(scaler);
        FW_LOG(LOG_WARN, "could not allocate video frame");
        return false;
    }
    const int rows =
        sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, scaled->data, scaled->linesize);
    // Freed before the result is checked, so both outcomes release it.
    sws_freeContext(scaler);
    if (rows <= 0) {
        av_frame_free(&scaled);
        FW_LOG(LOG_WARN, "no thumbnail: scaling the frame failed");
        return false;
    }

    if (rotationDeg == 0) {
        // Ownership of the scaled frame passes to result_, so it is not freed here.
        result_ = scaled;
        return true;
    }
    const bool quarterTurn = rotationDeg == 90 || rotationDeg == 270;
    // A quarter turn swaps the sides, so a 177x100 picture needs a 100x177 target; a half turn
    // keeps them.
    AVFrame* turned = AllocRgbaFrame(quarterTurn ? height : width, quarterTurn ? width : height);
    if (turned == nullptr) {
        av_frame_free(&scaled);
        FW_LOG(LOG_WARN, "could not allocate video frame");
        return false;
    }
    RotatePixels(scaled, turned, rotationDeg);
    av_frame_free(&scaled);
    result_ = turned;
    return true;
}
