#include "encoder/DirectFrame.h"

#include <algorithm>
#include <cmath>
#include <vector>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

#include "attr/CSpeedAttribute.h"
#include "effectapi/IItemVideoEffect.h"
#include "attr/CVideoAttribute.h"
#include "effectapi/IVEProperty.h"
#include "encoder/EncoderStages.h"
#include "frame/FrameNode.h"
#include "gl/color_util.h"
#include "player/DataTransformer.h"
#include "player/PlayerSource.h"
#include "vfilter/CBaseTransform.h"
#include "vfilter/CVideoTransformer.h"

namespace encoder {

namespace {

constexpr double kExact = 1e-9;

// Formats the 8-bit programs read (with the stream's matrix and range) and no tone mapping.
bool isPlainYuv(const AVFrame* frame) {
    const bool format = frame->format == AV_PIX_FMT_YUV420P || frame->format == AV_PIX_FMT_NV12;
    return format && frame->color_range != AVCOL_RANGE_JPEG;
}

// The clip's attribute leaves a canvas-sized YUV picture as it is: no filter passes, the transformer
// places it upright over the whole canvas and no overlay animation moves it. (The base transform's
// vertical flip applies to RGB pictures only.)
bool attributeIsIdentity(const CVideoAttribute& attribute) {
    const CBaseTransform* base = attribute.getBaseTransform();
    const CVideoTransformer* transformer = attribute.getTransformer();
    if (base == nullptr || transformer == nullptr || base->getAngle() != 0 ||
        (base->isValid() && CBaseTransform::getScaleFunctionOverride() != 0)) {
        return false;
    }
    for (const CVideoProperty* filter : attribute.getFilters()) {
        if (filter != base && filter != transformer && filter->isValid()) {
            return false;
        }
    }
    const auto [x, y] = transformer->getCenter();
    const auto [width, height] = transformer->getSize();
    return !transformer->isOverlay() && std::abs(width - 1.0) < kExact && std::abs(height - 1.0) < kExact &&
           std::abs(x - 0.5) < kExact && std::abs(y - 0.5) < kExact &&
           std::abs(std::remainder(transformer->getAngle(), 360.0)) < kExact;
}

// A track's opacity layer at full opacity draws an opaque picture as it is; any other layer changes
// or adds to it.
bool isFullTrackOpacity(const EffectLayer& layer) {
    if (layer.effect == nullptr || !layer.nodes.empty() || layer.effect->getEffectId() != DataTransformer::kTrackOpacityEffect) {
        return false;
    }
    const std::vector<IVEProperty*> properties = layer.effect->getUniversalProperties();
    double opacity = 0.0;
    return !properties.empty() && properties.front() != nullptr &&
           properties.front()->getDbl(&opacity, nullptr, nullptr, nullptr, nullptr) && opacity >= 1.0;
}

bool onlyFullTrackOpacity(const std::vector<EffectLayer>& layers) {
    return std::all_of(layers.begin(), layers.end(), isFullTrackOpacity);
}

}  // namespace

const AVFrame* directPicture(const FrameNode* tree, int canvasWidth, int canvasHeight) {
    const FrameNode* node = tree;
    // A group of one child whose layers change nothing draws that child straight onto the canvas.
    while (node != nullptr && node->isGroup) {
        if (node->children.size() != 1 || !onlyFullTrackOpacity(node->groupEffects)) {
            return nullptr;
        }
        node = node->children.front();
    }
    if (node == nullptr || node->frame == nullptr || node->skip || node->textSource != nullptr ||
        !node->clipEffects.empty() || !onlyFullTrackOpacity(node->groupEffects) || !node->children.empty() ||
        node->rotation != 0) {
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
    if (node->videoAttribute != nullptr && !attributeIsIdentity(*node->videoAttribute)) {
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

}  // namespace encoder
