#include "encoder/LayeredFrame.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

#include "attr/CSpeedAttribute.h"
#include "attr/LayeredClips.h"
#include "encoder/EncoderStages.h"
#include "frame/FrameNode.h"
#include "player/PlayerSource.h"

namespace encoder {

namespace {

// Whether the clip plays at another speed than its own: such pictures go through the compositor.
bool speedChanged(const FrameNode* node) {
    if (const auto* source = dynamic_cast<const MediaSource*>(node->mediaSource); source != nullptr) {
        CSpeedAttribute* speed = source->getSpeedAttribute();
        return speed != nullptr && (speed->isSpeedChanged() || speed->isVariableSpeed() || speed->isReversePlay());
    }
    return false;
}

}  // namespace

std::optional<layered::Layers> directLayers(const FrameNode* tree, int canvasWidth, int canvasHeight) {
    std::optional<LayeredClipNodes> found = layeredClipNodes(tree, canvasWidth, canvasHeight);
    if (!found || speedChanged(found->bottom) || (found->inset != nullptr && speedChanged(found->inset))) {
        return std::nullopt;
    }
    return found->layers;
}

const uint8_t* LayeredFrameConverter::draw(const layered::Layers& layers) {
    if (layers.picture == nullptr) {
        return nullptr;
    }
    const int width = layers.picture->width;
    const int height = layers.picture->height;
    const size_t stride = static_cast<size_t>(width) * 4;
    rgba_.resize(stride * static_cast<size_t>(height));
    return painter_.draw(layers, rgba_.data(), static_cast<int>(stride)) ? rgba_.data() : nullptr;
}

AVFrame* LayeredFrameConverter::convert(const layered::Layers& layers, int format, std::string* error) {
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
    canvas->width = layers.picture->width;
    canvas->height = layers.picture->height;
    canvas->data[0] = const_cast<uint8_t*>(picture);
    canvas->linesize[0] = canvas->width * 4;
    canvas->pts = 0;
    AVFrame* frame = composite_.convert(canvas, format, error);
    av_frame_free(&canvas);
    return frame;
}

void LayeredFrameConverter::release() {
    std::vector<uint8_t>().swap(rgba_);
    painter_.release();
}

}  // namespace encoder
