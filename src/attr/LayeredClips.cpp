#include "attr/LayeredClips.h"

#include <algorithm>
#include <cmath>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

#include "attr/CVideoAttribute.h"
#include "attr/UnchangedClip.h"
#include "frame/FrameNode.h"
#include "gl/YuvToRgba.h"
#include "gl/color_util.h"
#include "vfilter/CBaseTransform.h"
#include "vfilter/CChromaKey.h"
#include "vfilter/CSharpen.h"
#include "vfilter/CVideoTransformer.h"

namespace {

constexpr double kExact = 1e-9;
// How near a placement must come to whole pixels (and the shown size to the shrunk one) for the
// transformer's linear sampling to read texel for pixel.
constexpr double kWholePixel = 1e-3;

// The media node under groups of one child that change nothing, its own group effects full track
// opacity at most, a convertible picture (with `stills`, also an RGB24 one) shown in its own shape
// and nothing else; else null.
const FrameNode* layerNode(const FrameNode* tree, bool stills = false) {
    const FrameNode* node = tree;
    while (node != nullptr && node->isGroup) {
        if (node->children.size() != 1 || !std::all_of(node->groupEffects.begin(), node->groupEffects.end(),
                                                       isFullTrackOpacity)) {
            return nullptr;
        }
        node = node->children.front();
    }
    if (node == nullptr || node->frame == nullptr || node->skip || node->textSource != nullptr ||
        !node->clipEffects.empty() || !node->children.empty() || node->rotation != 0 ||
        !node->shownInOwnShape() ||
        !(stills ? layered::insetPictureTaken(node->frame) : yuvrgba::convertible(node->frame)) ||
        !std::all_of(node->groupEffects.begin(), node->groupEffects.end(), isFullTrackOpacity)) {
        return nullptr;
    }
    return node;
}

// Whether the attribute's filters are its base transform (upright, its own kernel), its transformer
// and, when `sharpen` is given, its unsharp mask (reported there), when `colour` is given, filters
// that change colour pixel by pixel (reported there), and when `key` is given, its chroma key
// (reported there); nothing else may draw.
bool onlyPlacement(const CVideoAttribute& attribute, bool* sharpen, bool* colour = nullptr, bool* key = nullptr) {
    const CBaseTransform* base = attribute.getBaseTransform();
    const CVideoTransformer* transformer = attribute.getTransformer();
    if (base == nullptr || transformer == nullptr || base->getAngle() != 0 ||
        CBaseTransform::getScaleFunctionOverride() != 0 ||
        std::abs(std::remainder(transformer->getAngle(), 360.0)) >= kExact) {
        return false;
    }
    for (const CVideoProperty* filter : attribute.getFilters()) {
        if (filter == base || filter == transformer || !filter->isValid()) {
            continue;
        }
        if (sharpen != nullptr && filter == attribute.getSharpen()) {
            *sharpen = true;
            continue;
        }
        if (colour != nullptr && filter->changesColourPointwise()) {
            *colour = true;
            continue;
        }
        if (key != nullptr && filter == attribute.getChromaKey()) {
            *key = true;
            continue;
        }
        return false;
    }
    return true;
}

layered::Sharpening sharpeningOf(const CSharpen& filter) {
    layered::Sharpening sharpen;
    const int radius = CSharpen::boundedRadius(filter.getValueRange(CSharpen::kRadius, nullptr, nullptr, nullptr, nullptr, nullptr));
    const auto weights = CSharpen::kernelWeights(radius);
    for (size_t i = 0; i < sharpen.weights.size() && i < weights.size(); ++i) {
        sharpen.weights[i] = static_cast<float>(weights[i]);
    }
    sharpen.taps = radius;
    sharpen.amount = static_cast<float>(filter.getValueRange(CSharpen::kAmount, nullptr, nullptr, nullptr, nullptr, nullptr));
    sharpen.threshold =
        static_cast<float>(filter.getValueRange(CSharpen::kThreshold, nullptr, nullptr, nullptr, nullptr, nullptr));
    return sharpen;
}

// The bottom layer: the canvas's size over the whole canvas, at most sharpened or changed by colour
// filters that all have a processor form.
bool bottomLayer(const FrameNode* node, int canvasWidth, int canvasHeight, layered::Layers* layers) {
    if (node->frame->width != canvasWidth || node->frame->height != canvasHeight) {
        return false;
    }
    layers->picture = node->frame;
    layers->matrix = yuvrgba::matrixFor(eightBitColour(node->colour, node->frame->format));
    if (node->videoAttribute == nullptr) {
        return true;
    }
    const CVideoAttribute& attribute = *node->videoAttribute;
    bool sharpened = false;
    bool coloured = false;
    if (!onlyPlacement(attribute, &sharpened, &coloured) || (sharpened && coloured)) {
        return false;
    }
    const CVideoTransformer& transformer = *attribute.getTransformer();
    const auto [x, y] = transformer.getCenter();
    const auto [width, height] = transformer.getSize();
    if (transformer.isOverlay() || std::abs(width - 1.0) >= kExact || std::abs(height - 1.0) >= kExact ||
        std::abs(x - 0.5) >= kExact || std::abs(y - 0.5) >= kExact) {
        return false;
    }
    if (sharpened) {
        layers->sharpen = sharpeningOf(*attribute.getSharpen());
    }
    if (coloured) {
        layers->colour = attribute.processorColourFilters();
        return static_cast<bool>(layers->colour);
    }
    return true;
}

// Whether `value` lies on a whole number, given in `whole`.
bool onWhole(double value, int* whole) {
    const double rounded = std::round(value);
    *whole = static_cast<int>(rounded);
    return std::abs(value - rounded) < kWholePixel;
}

// The chroma key's program as the processor runs it, when it reads no neighbouring pixels (no edge
// thickness or feather).
std::optional<layered::ChromaKeying> keyingOf(const CChromaKey& filter) {
    if (filter.getParam(CChromaKey::kEdgeThickness, nullptr) > 0 || filter.getParam(CChromaKey::kEdgeFeather, nullptr) > 0) {
        return std::nullopt;
    }
    int red = 0;
    int green = 0;
    int blue = 0;
    filter.getColor(red, green, blue, nullptr);
    layered::ChromaKeying key;
    key.colour = {static_cast<float>(red) / 255.0f, static_cast<float>(green) / 255.0f, static_cast<float>(blue) / 255.0f};
    key.tolerance = static_cast<float>(filter.getParam(CChromaKey::kTolerance, nullptr)) / 100.0f;
    key.smoothness = static_cast<float>(filter.getParam(CChromaKey::kSmoothness, nullptr)) / 100.0f;
    return key;
}

// The inset layer: placed by its transformer as layered::Inset describes; over the whole canvas only
// when `mayCover` (a clip alone, shrunk onto the canvas).
bool insetLayer(const FrameNode* node, int canvasWidth, int canvasHeight, layered::Inset* inset,
                bool mayCover = false) {
    if (node->videoAttribute == nullptr) {
        return false;
    }
    const CVideoAttribute& attribute = *node->videoAttribute;
    const CVideoTransformer& transformer = *attribute.getTransformer();
    bool keyed = false;
    bool coloured = false;
    // Colour filters on a still picture only: a clip's frames change anyway, and so it keeps its paths.
    if (!onlyPlacement(attribute, nullptr, node->still ? &coloured : nullptr, &keyed) ||
        !transformer.isBaseInfoInited() || transformer.sizeX <= 0.0 || transformer.sizeY <= 0.0 ||
        (coloured && keyed)) {
        return false;
    }
    // An RGB picture is shown upright by the chain's flip pass alone (as the player sets it up).
    const bool rgb = node->frame->format == AV_PIX_FMT_RGB24;
    if (rgb && (keyed || !attribute.getBaseTransform()->isVFlip())) {
        return false;
    }
    if (keyed) {
        inset->key = keyingOf(*attribute.getChromaKey());
        if (!inset->key) {
            return false;
        }
    }
    const int width = node->frame->width;
    const int height = node->frame->height;
    // The base transform's choice for this frame, made on a copy as its pass makes it.
    CBaseTransform base(*attribute.getBaseTransform());
    base.updateScale(width, height, &transformer, canvasWidth, canvasHeight, kCtrlMaskFull);
    layered::Shrink shrink = layered::Shrink::None;
    int shownWidth = width;
    int shownHeight = height;
    if (base.getRatio() < 1.0f) {
        if (base.getMode() == CBaseTransform::Linear) {
            shrink = layered::Shrink::Linear;
        } else if (base.getMode() == CBaseTransform::BiCubicTriangular) {
            shrink = layered::Shrink::Triangular;
        } else {
            return false;
        }
        std::tie(shownWidth, shownHeight) = layered::shrunkSize(width, height, base.getRatio());
    }
    if (transformer.scaleProgramIndex(kCtrlMaskFull, shownWidth, shownHeight, canvasWidth, canvasHeight) !=
        CBaseTransform::Linear) {
        return false;
    }
    // A keyed picture larger on the canvas than it is: the transformer's linear sampling enlarges it
    // (the base transform draws nothing at full size).
    const bool enlarged = keyed && shrink == layered::Shrink::None &&
                          (transformer.sizeX * canvasWidth > width + kWholePixel ||
                           transformer.sizeY * canvasHeight > height + kWholePixel);
    const auto [centreX, centreY] = transformer.animatedCenter(node->blockTime);
    int left = 0;
    int bottom = 0;
    int placedWidth = 0;
    int placedHeight = 0;
    if (!onWhole((centreX - transformer.sizeX / 2.0) * canvasWidth, &left) ||
        !onWhole((centreY - transformer.sizeY / 2.0) * canvasHeight, &bottom) ||
        !onWhole(transformer.sizeX * canvasWidth, &placedWidth) ||
        !onWhole(transformer.sizeY * canvasHeight, &placedHeight) ||
        (!enlarged && (placedWidth != shownWidth || placedHeight != shownHeight)) || left < 0 || bottom < 0 ||
        left + placedWidth > canvasWidth || bottom + placedHeight > canvasHeight ||
        (!mayCover && placedWidth == canvasWidth && placedHeight == canvasHeight)) {
        return false;
    }
    // (Placed texel for pixel, as the shrink leaves it: its colour changes as the chain changes it.)
    if (coloured) {
        inset->colour = attribute.processorColourFilters(&inset->colourIdentity);
        if (!inset->colour) {
            return false;
        }
    }
    inset->picture = node->frame;
    inset->still = node->still;
    if (!rgb) {
        inset->matrix = yuvrgba::matrixFor(eightBitColour(node->colour, node->frame->format));
    }
    inset->shrink = enlarged ? layered::Shrink::Linear : shrink;
    inset->width = placedWidth;
    inset->height = placedHeight;
    inset->left = left;
    inset->bottom = bottom;
    return true;
}

}  // namespace

std::optional<LayeredClipNodes> layeredClipNodes(const FrameNode* tree, int canvasWidth, int canvasHeight) {
    // Groups of one child that change nothing, then either one clip or a group of two drawn straight
    // onto the canvas (no layers of its own).
    const FrameNode* node = tree;
    while (node != nullptr && node->isGroup && node->children.size() == 1 &&
           std::all_of(node->groupEffects.begin(), node->groupEffects.end(), isFullTrackOpacity)) {
        node = node->children.front();
    }
    if (node == nullptr || canvasWidth <= 0 || canvasHeight <= 0) {
        return std::nullopt;
    }
    LayeredClipNodes found;
    const FrameNode* top = nullptr;
    if (node->isGroup) {
        if (node->children.size() != 2 || !node->groupEffects.empty()) {
            return std::nullopt;
        }
        found.bottom = layerNode(node->children[0]);
        top = layerNode(node->children[1]);
        if (top == nullptr) {
            return std::nullopt;
        }
    } else {
        found.bottom = layerNode(node);
    }
    if (found.bottom == nullptr || !bottomLayer(found.bottom, canvasWidth, canvasHeight, &found.layers)) {
        return std::nullopt;
    }
    if (top != nullptr) {
        layered::Inset inset;
        if (!insetLayer(top, canvasWidth, canvasHeight, &inset)) {
            return std::nullopt;
        }
        found.inset = top;
        found.layers.inset = inset;
    } else if (!found.layers.sharpen && !found.layers.colour) {
        return std::nullopt;  // an untouched clip alone
    }
    return found;
}

std::optional<LayeredClipNodes> placedClipLayer(const FrameNode* tree, int canvasWidth, int canvasHeight) {
    const FrameNode* node = layerNode(tree, true);
    if (node == nullptr || canvasWidth <= 0 || canvasHeight <= 0) {
        return std::nullopt;
    }
    LayeredClipNodes found;
    layered::Inset inset;
    // A YUV picture of the canvas's size over the whole canvas is no placed one (it goes on as decoded).
    // (A keyed clip alone keeps the compositor.)
    if (!insetLayer(node, canvasWidth, canvasHeight, &inset, true) || inset.key ||
        (node->frame->format != AV_PIX_FMT_RGB24 && inset.shrink == layered::Shrink::None &&
         inset.width == canvasWidth && inset.height == canvasHeight)) {
        return std::nullopt;
    }
    found.inset = node;
    found.layers.inset = inset;
    found.layers.canvasWidth = canvasWidth;
    found.layers.canvasHeight = canvasHeight;
    return found;
}

std::optional<layered::Layers> directLayers(const FrameNode* tree, int canvasWidth, int canvasHeight,
                                            const std::array<uint8_t, 4>* clear) {
    std::optional<LayeredClipNodes> found = layeredClipNodes(tree, canvasWidth, canvasHeight);
    if (!found && clear != nullptr) {
        found = placedClipLayer(tree, canvasWidth, canvasHeight);
        if (found) {
            found->layers.clear = *clear;
        }
    }
    if (!found) {
        return std::nullopt;
    }
    return found->layers;
}
