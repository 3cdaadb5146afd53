#include "attr/ProcessorPictures.h"

#include <cmath>
#include <utility>
#include <vector>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

#include "attr/CVideoAttribute.h"
#include "attr/UnchangedClip.h"
#include "frame/EffectLayer.h"
#include "frame/FrameNode.h"
#include "gl/color_util.h"

namespace {

// Formats the 8-bit programs read (with the stream's matrix and range) and no tone mapping.
bool readsAsPlainYuv(const AVFrame* frame) {
    const bool format = frame->format == AV_PIX_FMT_YUV420P || frame->format == AV_PIX_FMT_NV12;
    return format && frame->color_range != AVCOL_RANGE_JPEG;
}

// Whether the node's picture covers a canvasWidth x canvasHeight canvas texel for pixel.
bool coversCanvasTexelForPixel(const FrameNode* node, int canvasWidth, int canvasHeight) {
    const AVFrame* picture = node->frame;
    if (picture == nullptr || picture->width != canvasWidth || picture->height != canvasHeight) {
        return false;
    }
    return node->shownInOwnShape();
}

// Whether a side of a mix is drawn from its picture: at the canvas size or enlarged onto it.
bool mixableSidePicture(const FrameNode* node, int canvasWidth, int canvasHeight) {
    if (coversCanvasTexelForPixel(node, canvasWidth, canvasHeight)) {
        return true;
    }
    return node->frame != nullptr && node->shownInOwnShape() &&
           yuvrgba::enlargedOnto(node->frame->width, node->frame->height, canvasWidth, canvasHeight);
}

}  // namespace

bool ScaledPicture::barred() const { return !(placed == yuvrgba::PlacedRect{0, 0, canvasWidth, canvasHeight}); }

MixedPictures ScaledPicture::alone(const std::array<uint8_t, 4>& bars) const {
    MixedPictures mix;
    mix.from = picture;
    mix.fromColour = colour;
    mix.width = canvasWidth;
    mix.height = canvasHeight;
    if (barred()) {
        mix.placed = placed;
        mix.bars = bars;
    }
    return mix;
}

namespace {

// The picture of `node` (found by croppedPlacedClipNode or pixelChangedClipNode, its transformer's
// size in `shown`, its crop's in `crop`) fitted on the canvas as scaledPicture says; with
// `wholeCanvas` also a picture of the canvas's size laid over the whole canvas.
std::optional<ScaledPicture> scaledPictureOfNode(const FrameNode* node, const std::pair<double, double>& shown,
                                             const std::pair<double, double>& crop, int canvasWidth,
                                             int canvasHeight, bool wholeCanvas) {
    if (node == nullptr || !yuvrgba::convertible(node->frame) || !node->shownInOwnShape()) {
        return std::nullopt;
    }
    ScaledPicture scaled;
    scaled.picture = node->frame;
    if (crop.first < 1.0 || crop.second < 1.0) {
        scaled.cropped = yuvrgba::croppedMiddle(node->frame, crop.first, crop.second);
        if (scaled.cropped == nullptr || !yuvrgba::convertible(scaled.cropped.get())) {
            return std::nullopt;
        }
        scaled.picture = scaled.cropped.get();
    }
    std::optional<yuvrgba::PlacedRect> placed = yuvrgba::placedOnto(
        scaled.picture->width, scaled.picture->height, shown.first, shown.second, canvasWidth, canvasHeight);
    const bool covers = scaled.cropped == nullptr && std::abs(shown.first - 1.0) < 1e-9 &&
                        std::abs(shown.second - 1.0) < 1e-9 && scaled.picture->width == canvasWidth &&
                        scaled.picture->height == canvasHeight;
    if (!placed && wholeCanvas && covers) {
        placed = yuvrgba::PlacedRect{0, 0, canvasWidth, canvasHeight};
    }
    if (!placed) {
        return std::nullopt;
    }
    scaled.placed = *placed;
    scaled.canvasWidth = canvasWidth;
    scaled.canvasHeight = canvasHeight;
    scaled.colour = eightBitColour(node->colour, node->frame->format);
    scaled.asItIs = readsAsPlainYuv(node->frame) && readsAsBt709Limited(node->colour, node->frame->format);
    return scaled;
}

}  // namespace

std::optional<ScaledPicture> scaledPicture(const FrameNode* tree, int canvasWidth, int canvasHeight) {
    std::pair<double, double> shown{1.0, 1.0};
    std::pair<double, double> crop{1.0, 1.0};
    const FrameNode* node = croppedPlacedClipNode(tree, &shown, &crop);
    return scaledPictureOfNode(node, shown, crop, canvasWidth, canvasHeight, false);
}

std::optional<ChangedPicture> changedPicture(const FrameNode* tree, int canvasWidth, int canvasHeight,
                                             const std::array<uint8_t, 4>& clear) {
    std::pair<double, double> shown{1.0, 1.0};
    std::pair<double, double> crop{1.0, 1.0};
    std::vector<PixelChange> changes;
    const FrameNode* node = pixelChangedClipNode(tree, &shown, &crop, &changes);
    const std::optional<ScaledPicture> scaled =
        scaledPictureOfNode(node, shown, crop, canvasWidth, canvasHeight, true);
    if (!scaled) {
        return std::nullopt;
    }
    // The compositor changes the clip's picture with its bars left transparent, and the change of a
    // transparent black pixel is drawn over the clear colour: the processor's bars are the clear
    // colour changed. Every stated change makes a pixel opaque from its colour alone, so that the
    // two are the same for a black clear colour of any alpha (the export's opaque one, the
    // preview's transparent one).
    if (scaled->barred() && (clear[0] != 0 || clear[1] != 0 || clear[2] != 0)) {
        return std::nullopt;
    }
    ChangedPicture changed;
    changed.cropped = scaled->cropped;
    changed.mix = scaled->alone(clear);
    changed.mix.changes = std::move(changes);
    return changed;
}

const AVFrame* directPicture(const FrameNode* tree, int canvasWidth, int canvasHeight) {
    const FrameNode* node = unchangedClipNode(tree);
    if (node == nullptr) {
        return nullptr;
    }
    const AVFrame* picture = node->frame;
    // A picture of another matrix or range is converted by the compositor.
    if (!readsAsPlainYuv(picture) || !readsAsBt709Limited(node->colour, picture->format) ||
        picture->width != canvasWidth || picture->height != canvasHeight) {
        return nullptr;
    }
    if (!coversCanvasTexelForPixel(node, canvasWidth, canvasHeight)) {
        return nullptr;
    }
    return picture;
}

namespace {

// The crossfade of two clips fitted alike between black bars (see directMix), else none.
std::optional<MixedPictures> placedMixOfTree(const FrameNode* tree, int canvasWidth, int canvasHeight,
                                       const std::array<uint8_t, 4>& clear) {
    if (clear[0] != 0 || clear[1] != 0 || clear[2] != 0) {
        return std::nullopt;
    }
    std::pair<double, double> fromShown{1.0, 1.0};
    std::pair<double, double> toShown{1.0, 1.0};
    const MixedClipNodes found = placedMixedClipNodes(tree, &fromShown, &toShown);
    if (found.from == nullptr || found.to == nullptr || found.mix == nullptr || !found.weights) {
        return std::nullopt;
    }
    std::optional<yuvrgba::PlacedRect> placed;
    for (const auto& [node, shown] : {std::pair{found.from, fromShown}, std::pair{found.to, toShown}}) {
        if (!yuvrgba::convertible(node->frame) || !node->shownInOwnShape()) {
            return std::nullopt;
        }
        const std::optional<yuvrgba::PlacedRect> rect = yuvrgba::placedOnto(
            node->frame->width, node->frame->height, shown.first, shown.second, canvasWidth, canvasHeight);
        if (!rect || (placed && !(*placed == *rect))) {
            return std::nullopt;
        }
        placed = rect;
    }
    MixedPictures mix;
    mix.weights = found.weights->weightsAt(found.mix->progress);
    // Colour mixed into the bars would be blended over the clear colour once more.
    if (mix.weights.colour != 0.0f) {
        return std::nullopt;
    }
    mix.from = found.from->frame;
    mix.to = found.to->frame;
    mix.fromColour = eightBitColour(found.from->colour, mix.from->format);
    mix.toColour = eightBitColour(found.to->colour, mix.to->format);
    mix.colour = found.weights->colour;
    mix.width = canvasWidth;
    mix.height = canvasHeight;
    mix.placed = placed;
    mix.bars = clear;
    return mix;
}

}  // namespace

namespace {

// One side of a mix placed apart: its picture (or the view of its middle), where it lies, its reading
// and its colour filters; false when the processor may not draw it.
bool apartMixSide(const FrameNode* node, const std::pair<double, double>& shown,
               const std::pair<double, double>& crop, bool coloured, int canvasWidth, int canvasHeight,
               const AVFrame** picture, std::shared_ptr<const AVFrame>* view, yuvrgba::PlacedRect* placed,
               CColorParameter* colour, yuvrgba::RowChange* filters) {
    if (coloured) {
        // Colour filters on a picture of the canvas's size over the whole canvas, as they run in the chain.
        if (node->videoAttribute == nullptr || !yuvrgba::convertible(node->frame) ||
            !coversCanvasTexelForPixel(node, canvasWidth, canvasHeight)) {
            return false;
        }
        *filters = node->videoAttribute->processorColourFilters();
        if (!*filters) {
            return false;
        }
        *picture = node->frame;
        *placed = yuvrgba::PlacedRect{0, 0, canvasWidth, canvasHeight};
        *colour = eightBitColour(node->colour, node->frame->format);
        return true;
    }
    const std::optional<ScaledPicture> scaled =
        scaledPictureOfNode(node, shown, crop, canvasWidth, canvasHeight, true);
    if (!scaled) {
        return false;
    }
    *picture = scaled->picture;
    *view = scaled->cropped;
    *placed = scaled->placed;
    *colour = scaled->colour;
    return true;
}

// The crossfade of two sides placed apart (see directMix), else none.
std::optional<MixedPictures> apartMixOfTree(const FrameNode* tree, int canvasWidth, int canvasHeight,
                                      const std::array<uint8_t, 4>& clear) {
    // Blended over black of any alpha, the mix keeps its colour times its alpha.
    if (clear[0] != 0 || clear[1] != 0 || clear[2] != 0) {
        return std::nullopt;
    }
    const std::optional<FilteredMixNodes> found = filteredMixNodes(tree);
    if (!found || found->nodes.from == nullptr || found->nodes.to == nullptr || !found->nodes.weights) {
        return std::nullopt;
    }
    MixedPictures mix;
    mix.weights = found->nodes.weights->weightsAt(found->nodes.mix->progress);
    // A colour of the mix's own would be drawn into the transparent parts as well.
    if (mix.weights.colour != 0.0f) {
        return std::nullopt;
    }
    if (!apartMixSide(found->nodes.from, found->fromShown, found->fromCrop, found->fromColoured, canvasWidth,
                   canvasHeight, &mix.from, &mix.views[0], &mix.fromPlaced, &mix.fromColour,
                   &mix.fromFilters) ||
        !apartMixSide(found->nodes.to, found->toShown, found->toCrop, found->toColoured, canvasWidth,
                   canvasHeight, &mix.to, &mix.views[1], &mix.toPlaced, &mix.toColour, &mix.toFilters)) {
        return std::nullopt;
    }
    mix.apart = true;
    mix.bars = clear;
    mix.colour = found->nodes.weights->colour;
    mix.width = canvasWidth;
    mix.height = canvasHeight;
    mix.changes = found->changes;
    return mix;
}

}  // namespace

std::optional<MixedPictures> directMix(const FrameNode* tree, int canvasWidth, int canvasHeight,
                                       const std::array<uint8_t, 4>* clear) {
    const MixedClipNodes found = mixedClipNodes(tree);
    if (found.from == nullptr || found.to == nullptr || found.mix == nullptr || !found.weights) {
        if (clear == nullptr) {
            return std::nullopt;
        }
        std::optional<MixedPictures> placed = placedMixOfTree(tree, canvasWidth, canvasHeight, *clear);
        return placed ? placed : apartMixOfTree(tree, canvasWidth, canvasHeight, *clear);
    }
    for (const FrameNode* node : {found.from, found.to}) {
        if (!mixableSidePicture(node, canvasWidth, canvasHeight) || !yuvrgba::convertible(node->frame)) {
            return std::nullopt;
        }
    }
    MixedPictures mix;
    mix.from = found.from->frame;
    mix.to = found.to->frame;
    mix.fromColour = eightBitColour(found.from->colour, mix.from->format);
    mix.toColour = eightBitColour(found.to->colour, mix.to->format);
    mix.weights = found.weights->weightsAt(found.mix->progress);
    mix.colour = found.weights->colour;
    mix.width = canvasWidth;
    mix.height = canvasHeight;
    return mix;
}
