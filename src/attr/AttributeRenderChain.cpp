/*
 * Draws clip nodes through their video attributes and tells the renderer whether a frame tree has
 * a special shape, such as an unchanged, cropped, titled or mixed clip. For one node, prepare
 * settles the size and, where the node has no attribute of its own, sets up the shared canvas
 * attribute that render then uses, so the two calls belong together in that order. The const
 * queries hand the tree to search functions and turn the nodes they find into the interface's
 * result types, an empty result meaning that the shape was not found.
 */
#include "attr/AttributeRenderChain.h"

#include <cmath>
#include <utility>

#include "attr/CVideoAttribute.h"
#include "attr/LayeredClips.h"
#include "attr/ProcessorPictures.h"
#include "attr/UnchangedClip.h"
#include "frame/FrameNode.h"
#include "vfilter/CBaseTransform.h"
#include "vfilter/CVideoTransformer.h"

AttributeRenderChain::AttributeRenderChain() : canvas_(std::make_unique<CVideoAttribute>(nullptr, 0)) {}

// Defined here, where CVideoAttribute is a complete type: the header only forward-declares it, and
// a unique_ptr cannot delete an incomplete type.
AttributeRenderChain::~AttributeRenderChain() = default;

std::unique_ptr<IClipRenderChain> AttributeRenderChain::make() { return std::make_unique<AttributeRenderChain>(); }

// Nodes without an attribute share canvas_, so its state describes one such node at a time.
// Preparing a second one before the first is rendered would replace the first one's geometry.
CVideoAttribute* AttributeRenderChain::attributeOf(FrameNode* node) const {
    return node->videoAttribute != nullptr ? node->videoAttribute : canvas_.get();
}

void AttributeRenderChain::prepare(FrameNode* node, int canvasWidth, int canvasHeight, int& width, int& height) {
    const bool decoded = node->frame != nullptr;
    if (decoded) {
        const double aspect = node->displayAspect;
        // The width is kept and the height follows the display aspect: 1440x1080 shown at 16:9
        // becomes 1440x810. The check on height avoids a division by zero, and sizes already
        // matching within 1e-6 are not rounded again.
        if (aspect > 0.0 && height > 0 && std::abs(static_cast<double>(width) / height - aspect) >= 1e-6) {
            height = static_cast<int>(width / aspect + 0.5);
        }
    }
    // A clip's own attribute carries the user's settings and the geometry the player gave it; only
    // the shared canvas attribute is set up afresh for every node.
    if (node->videoAttribute != nullptr) {
        // The corrected height still reaches the caller for these nodes, since it was written
        // before this return.
        return;
    }
    CVideoAttribute* attribute = canvas_.get();
    attribute->resetAll();
    const int rotation = decoded ? node->rotation : 0;
    attribute->getBaseTransform()->setBaseInfo(width, height, rotation, decoded);
    // A quarter turn swaps the sides for the transformer: 1920x1080 at 90 degrees gives 90 % 180 =
    // 90, so it is told 1080x1920. The base transform gets the unswapped size together with the
    // rotation.
    const bool upright = rotation % 180 == 0;
    attribute->getTransformer()->setBaseInfo(false, upright ? width : height, upright ? height : width,
                                             {canvasWidth, canvasHeight}, true);
}

VideoTexture* AttributeRenderChain::render(FrameNode* node, const ClipRenderTargets& targets, int& width,
                                           int& height) {
    if (targets.source == nullptr) {
        return nullptr;
    }
    return attributeOf(node)->render(targets.painter, targets.ctrlMask, targets.fbo, targets.quadVao,
                                     targets.workA, targets.workB, targets.workC, targets.source,
                                     targets.target, node, targets.viewportWidth, targets.viewportHeight,
                                     width, height);
}

bool AttributeRenderChain::layerChangesNothing(const EffectLayer& layer) const {
    return isFullTrackOpacity(layer);
}

FrameNode* AttributeRenderChain::unchangedClip(FrameNode* tree) const {
    // The node is one of the tree's own, handed back as writable as the tree came in.
    return const_cast<FrameNode*>(unchangedClipNode(tree));
}

IClipRenderChain::TitledClip AttributeRenderChain::titledClip(FrameNode* tree) const {
    const TitledClipNodes found = titledClipNodes(tree);
    // The clip below the title must itself pass the unchanged test; if it does not, the text node
    // is dropped too and the result is empty.
    const FrameNode* clip = found.clip != nullptr ? unchangedClipNode(found.clip) : nullptr;
    if (clip == nullptr) {
        return {};
    }
    // Nodes of the tree's own, handed back as writable as the tree came in.
    return {const_cast<FrameNode*>(clip), const_cast<FrameNode*>(found.text)};
}

IClipRenderChain::CroppedClip AttributeRenderChain::croppedClip(FrameNode* tree) const {
    std::pair<double, double> shown{1.0, 1.0};
    std::pair<double, double> crop{1.0, 1.0};
    const FrameNode* clip = croppedPlacedClipNode(tree, &shown, &crop);
    // The placement has to fill the canvas in both directions, and the crop has to remove
    // something in at least one. A crop of 0.5 by 1.0 is accepted; 1.0 by 1.0 is not a cropped
    // clip and gives an empty result.
    const bool wholeCanvas = std::abs(shown.first - 1.0) < 1e-9 && std::abs(shown.second - 1.0) < 1e-9;
    if (clip == nullptr || !wholeCanvas || (crop.first >= 1.0 && crop.second >= 1.0)) {
        return {};
    }
    return {const_cast<FrameNode*>(clip), crop.first, crop.second};
}

FrameNode* AttributeRenderChain::colourFilteredClip(FrameNode* tree) const {
    return const_cast<FrameNode*>(colourFilteredClipNode(tree));
}

bool AttributeRenderChain::renderColourFilters(FrameNode* clip, const ClipRenderTargets& targets,
                                               VideoTexture* picture, VideoTexture* destination, int width,
                                               int height) {
    if (clip == nullptr || clip->videoAttribute == nullptr) {
        return false;
    }
    // The picture is one work texture; the passes between use the other two in turn, the scratch of
    // a pass that needs one being whichever is left.
    VideoTexture* const work[3] = {targets.workA, targets.workB, targets.workC};
    // Gathers the work textures that are neither read from nor written to by this call. With workA
    // as the picture and a destination outside the three, workB and workC remain; if the
    // destination is workB, one is left and the call returns false before drawing anything.
    VideoTexture* free[3] = {};
    int count = 0;
    for (VideoTexture* texture : work) {
        if (texture != nullptr && texture != picture && texture != destination) {
            free[count++] = texture;
        }
    }
    if (count < 2) {
        return false;
    }
    return clip->videoAttribute->renderColourFilters(targets.painter, targets.fbo, targets.quadVao, picture,
                                                     picture, free[0], free[1], destination, clip, width, height);
}

std::function<void(uint8_t* pixels, int count)> AttributeRenderChain::processorColourFilters(FrameNode* clip) const {
    // Without an attribute the returned function is empty, and calling an empty std::function
    // throws, so callers test it first.
    if (clip == nullptr || clip->videoAttribute == nullptr) {
        return {};
    }
    return clip->videoAttribute->processorColourFilters();
}

IClipRenderChain::MixedClips AttributeRenderChain::mixedClips(FrameNode* tree) const {
    const MixedClipNodes found = mixedClipNodes(tree);
    return {const_cast<FrameNode*>(found.from), const_cast<FrameNode*>(found.to), found.mix, found.weights};
}

std::optional<layered::Layers> AttributeRenderChain::layeredClips(const FrameNode* tree, int canvasWidth,
                                                                  int canvasHeight) const {
    // Of the search result just the layers are passed on; nullopt means that the tree does not
    // have this shape.
    std::optional<LayeredClipNodes> found = layeredClipNodes(tree, canvasWidth, canvasHeight);
    if (!found) {
        return std::nullopt;
    }
    return found->layers;
}

IClipRenderChain::ProcessorFrame AttributeRenderChain::processorFrame(const FrameNode* tree, int canvasWidth,
                                                                      int canvasHeight,
                                                                      const std::array<uint8_t, 4>& clear) const {
    // In the export's order of judging.
    ProcessorFrame frame;
    // The first match wins, so the order of these tests decides how a tree that fits several of
    // them is described. A scaled picture ends the search whatever its mix turns out to hold,
    // while the next two tests return only when they yield a value. A tree that matches none gets
    // a frame with nothing set.
    if (std::optional<ScaledPicture> scaled = scaledPicture(tree, canvasWidth, canvasHeight)) {
        // Copied rather than moved, because scaled is still used by the call on the next line.
        frame.cropped = scaled->cropped;
        frame.mix = scaled->alone(clear);
        return frame;
    }
    frame.mix = directMix(tree, canvasWidth, canvasHeight, &clear);
    if (frame.mix) {
        return frame;
    }
    frame.layers = directLayers(tree, canvasWidth, canvasHeight, &clear);
    if (frame.layers) {
        return frame;
    }
    if (std::optional<ChangedPicture> changed = changedPicture(tree, canvasWidth, canvasHeight, clear)) {
        frame.cropped = std::move(changed->cropped);
        frame.mix = std::move(changed->mix);
    }
    return frame;
}
