#include "encoder/DirectFrame.h"

#include <algorithm>
#include <cmath>
#include <vector>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixdesc.h>
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

#include "attr/CSpeedAttribute.h"
#include "attr/UnchangedClip.h"
#include "encoder/EncoderStages.h"
#include "frame/FrameNode.h"
#include "gl/color_util.h"
#include "player/PlayerSource.h"

namespace encoder {

namespace {

// Formats the 8-bit programs read (with the stream's matrix and range) and no tone mapping.
bool isPlainYuv(const AVFrame* frame) {
    const bool format = frame->format == AV_PIX_FMT_YUV420P || frame->format == AV_PIX_FMT_NV12;
    return format && frame->color_range != AVCOL_RANGE_JPEG;
}

}  // namespace

const AVFrame* directPicture(const FrameNode* tree, int canvasWidth, int canvasHeight) {
    const FrameNode* node = unchangedClipNode(tree);
    if (node == nullptr) {
        return nullptr;
    }
    const AVFrame* picture = node->frame;
    // A picture of another matrix or range is converted by the compositor.
    if (!isPlainYuv(picture) || !readsAsBt709Limited(node->colour, picture->format) ||
        picture->width != canvasWidth || picture->height != canvasHeight) {
        return nullptr;
    }
    if (node->displayAspect > 0.0 &&
        std::abs(static_cast<double>(canvasWidth) / canvasHeight - node->displayAspect) >= 1e-6) {
        return nullptr;
    }
    if (const auto* source = dynamic_cast<const MediaSource*>(node->mediaSource); source != nullptr) {
        CSpeedAttribute* speed = source->getSpeedAttribute();
        if (speed != nullptr && (speed->isSpeedChanged() || speed->isVariableSpeed() || speed->isReversePlay())) {
            return nullptr;
        }
    }
    return picture;
}

DirectFrameConverter::~DirectFrameConverter() { sws_freeContext(scaler_); }

AVFrame* DirectFrameConverter::convert(const AVFrame* picture, int format, std::string* error) {
    if (picture->format == format) {
        AVFrame* frame = av_frame_clone(picture);
        if (frame == nullptr) {
            *error = ffmpegErrorText(AVERROR(ENOMEM));
        }
        return frame;
    }
    const auto from = static_cast<AVPixelFormat>(picture->format);
    const auto to = static_cast<AVPixelFormat>(format);
    scaler_ = sws_getCachedContext(scaler_, picture->width, picture->height, from, picture->width, picture->height,
                                   to, SWS_POINT, nullptr, nullptr, nullptr);
    AVFrame* frame = av_frame_alloc();
    int code = scaler_ == nullptr ? AVERROR(EINVAL) : AVERROR(ENOMEM);
    if (frame != nullptr && scaler_ != nullptr) {
        frame->format = format;
        frame->width = picture->width;
        frame->height = picture->height;
        code = av_frame_get_buffer(frame, 0);
        if (code >= 0) {
            const int rows = sws_scale(scaler_, picture->data, picture->linesize, 0, picture->height, frame->data,
                                       frame->linesize);
            code = rows == picture->height ? av_frame_copy_props(frame, picture) : AVERROR(EINVAL);
        }
    }
    if (code < 0) {
        av_frame_free(&frame);
        *error = ffmpegErrorText(code);
    }
    return frame;
}

CompositeFrameConverter::~CompositeFrameConverter() { sws_freeContext(scaler_); }

bool CompositeFrameConverter::converts(int format) {
    const AVPixFmtDescriptor* descriptor = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(format));
    return descriptor != nullptr && (descriptor->flags & (AV_PIX_FMT_FLAG_RGB | AV_PIX_FMT_FLAG_PAL)) == 0 &&
           descriptor->nb_components >= 3;
}

AVFrame* CompositeFrameConverter::convert(const AVFrame* readBack, int format, std::string* error) {
    const int width = readBack->width;
    const int height = readBack->height;
    // The filter's scaler: bicubic, the RGB read as it is, BT.709 limited range out.
    scaler_ = sws_getCachedContext(scaler_, width, height, static_cast<AVPixelFormat>(readBack->format), width,
                                   height, static_cast<AVPixelFormat>(format), SWS_BICUBIC, nullptr, nullptr, nullptr);
    int code = scaler_ == nullptr ? AVERROR(EINVAL) : AVERROR(ENOMEM);
    if (scaler_ != nullptr) {
        code = sws_setColorspaceDetails(scaler_, sws_getCoefficients(SWS_CS_DEFAULT), 1,
                                        sws_getCoefficients(SWS_CS_ITU709), 0, 0, 1 << 16, 1 << 16) < 0
                   ? AVERROR(EINVAL)
                   : AVERROR(ENOMEM);
    }
    AVFrame* frame = code == AVERROR(ENOMEM) ? av_frame_alloc() : nullptr;
    if (frame != nullptr) {
        frame->format = format;
        frame->width = width;
        frame->height = height;
        code = av_frame_get_buffer(frame, 0);
        if (code >= 0) {
            // GL's rows run bottom up: the source is read from its last row with a negative stride.
            const uint8_t* rows[4] = {readBack->data[0] + static_cast<ptrdiff_t>(readBack->linesize[0]) * (height - 1),
                                      nullptr, nullptr, nullptr};
            const int strides[4] = {-readBack->linesize[0], 0, 0, 0};
            const int made = sws_scale(scaler_, rows, strides, 0, height, frame->data, frame->linesize);
            code = made == height ? 0 : AVERROR(EINVAL);
        }
    }
    if (frame == nullptr || code < 0) {
        av_frame_free(&frame);
        *error = ffmpegErrorText(code);
        return nullptr;
    }
    frame->pts = readBack->pts;
    frame->color_range = AVCOL_RANGE_MPEG;
    frame->colorspace = AVCOL_SPC_BT709;
    frame->color_primaries = AVCOL_PRI_BT709;
    frame->color_trc = AVCOL_TRC_BT709;
    return frame;
}

}  // namespace encoder
