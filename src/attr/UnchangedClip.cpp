#include "attr/UnchangedClip.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <string>
#include <vector>

#include "attr/CVideoAttribute.h"
#include "base/CLog.h"
#include "effectapi/IItemVideoEffect.h"
#include "effectapi/IVEProperty.h"
#include "effectapi/VideoEffectTypes.h"
#include "frame/FrameNode.h"
#include "gl/TransitionMix.h"
#include "vfilter/CBaseTransform.h"
#include "vfilter/CVideoCropper.h"
#include "vfilter/CVideoTransformer.h"

namespace {

constexpr double kUnchangedClipExact = 1e-9;
constexpr const char* kSource = "UnchangedClip.cpp";
std::atomic<bool> gDamagedMixLogged{false};
std::atomic<bool> gDamagedChangeLogged{false};

}  // namespace

bool isFullTrackOpacity(const EffectLayer& layer) {
    if (layer.effect == nullptr || !layer.nodes.empty()) {
        return false;
    }
    const std::string id = layer.effect->getEffectId();
    if (id != kTrackOpacityEffectId) {
        return false;
    }
    const std::vector<IVEProperty*> properties = layer.effect->getUniversalProperties();
    double opacity = 0.0;
    return !properties.empty() && properties.front() != nullptr &&
           properties.front()->getDbl(&opacity, nullptr, nullptr, nullptr, nullptr) && opacity >= 1.0;
}

namespace {

bool onlyFullTrackOpacity(const std::vector<EffectLayer>& layers) {
    return std::all_of(layers.begin(), layers.end(), isFullTrackOpacity);
}

}  // namespace

bool attributeIsIdentity(const CVideoAttribute& attribute) {
    return attributeChangeOf(attribute) == AttributeChange::None;
}

namespace {

// Whether the cropper keeps the middle of the picture, the same window at every time: upright,
// centred, without key frames; its size (fractions of the picture) in `size`.
bool keepsTheMiddle(const CVideoCropper& cropper, std::pair<double, double>* size) {
    const CropNode& window = cropper.getStaticNode();
    if (cropper.hasDynamicNodes() || std::abs(window.posX - 0.5) >= kUnchangedClipExact ||
        std::abs(window.posY - 0.5) >= kUnchangedClipExact ||
        std::abs(std::remainder(window.angle, 360.0)) >= kUnchangedClipExact || window.sizeX <= 0.0 ||
        window.sizeY <= 0.0 || window.sizeX > 1.0 || window.sizeY > 1.0) {
        return false;
    }
    *size = {window.sizeX, window.sizeY};
    return true;
}

// attributeChangeOf, the transformer's size given in `shown` and left to the caller when `shown` is
// given, else required to be the whole canvas; with `crop`, a cropper that keeps the middle of the
// picture counts as no change, its window's size given there (1 x 1 without a crop).
AttributeChange changeOf(const CVideoAttribute& attribute, std::pair<double, double>* shown,
                         std::pair<double, double>* crop = nullptr) {
    const CBaseTransform* base = attribute.getBaseTransform();
    const CVideoTransformer* transformer = attribute.getTransformer();
    if (base == nullptr || transformer == nullptr || base->getAngle() != 0 ||
        (base->isValid() && CBaseTransform::getScaleFunctionOverride() != 0)) {
        return AttributeChange::Other;
    }
    const auto [x, y] = transformer->getCenter();
    const auto [width, height] = transformer->getSize();
    const bool wholeCanvas = std::abs(width - 1.0) < kUnchangedClipExact && std::abs(height - 1.0) < kUnchangedClipExact;
    if (transformer->isOverlay() || (shown == nullptr && !wholeCanvas) || width <= 0.0 || height <= 0.0 ||
        std::abs(x - 0.5) >= kUnchangedClipExact || std::abs(y - 0.5) >= kUnchangedClipExact ||
        std::abs(std::remainder(transformer->getAngle(), 360.0)) >= kUnchangedClipExact) {
        return AttributeChange::Other;
    }
    if (shown != nullptr) {
        *shown = {width, height};
    }
    if (crop != nullptr) {
        *crop = {1.0, 1.0};
    }
    bool coloured = false;
    for (const CVideoProperty* filter : attribute.getFilters()) {
        if (filter == base || filter == transformer || !filter->isValid()) {
            continue;
        }
        if (crop != nullptr && filter == attribute.getCropper()) {
            if (!keepsTheMiddle(*attribute.getCropper(), crop)) {
                return AttributeChange::Other;
            }
            continue;
        }
        if (!filter->changesColourPointwise()) {
            return AttributeChange::Other;
        }
        coloured = true;
    }
    return coloured ? AttributeChange::ColourOnly : AttributeChange::None;
}

}  // namespace

AttributeChange attributeChangeOf(const CVideoAttribute& attribute) { return changeOf(attribute, nullptr); }

namespace {

// A media node that shows its decoded picture over the whole canvas, changed by its attribute as far
// as `allowed` says, its group effects left to the caller.
// With `shown`, the transformer may place it at a size of its own, given there.
bool untouchedMedia(const FrameNode* node, AttributeChange allowed = AttributeChange::None,
                    std::pair<double, double>* shown = nullptr, std::pair<double, double>* crop = nullptr) {
    if (node == nullptr || node->isGroup || node->frame == nullptr || node->skip || node->textSource != nullptr ||
        !node->clipEffects.empty() || !node->children.empty() || node->rotation != 0) {
        return false;
    }
    if (shown != nullptr) {
        *shown = {1.0, 1.0};
    }
    if (crop != nullptr) {
        *crop = {1.0, 1.0};
    }
    const AttributeChange change =
        node->videoAttribute == nullptr ? AttributeChange::None : changeOf(*node->videoAttribute, shown, crop);
    return change == allowed;
}

// The first node under `tree` that is no group of one child whose layers change nothing (such a
// group draws that child straight onto the canvas); null when a group on the way is otherwise.
const FrameNode* belowPlainGroups(const FrameNode* tree) {
    const FrameNode* node = tree;
    while (node != nullptr && node->isGroup) {
        if (node->children.size() != 1 || !onlyFullTrackOpacity(node->groupEffects)) {
            return nullptr;
        }
        node = node->children.front();
    }
    return node;
}

// The media node under groups of one child whose layers change nothing, with its own group effects
// full track opacity at most; null when the tree is not so.
const FrameNode* soleMediaNode(const FrameNode* tree) {
    const FrameNode* node = belowPlainGroups(tree);
    if (node == nullptr || !onlyFullTrackOpacity(node->groupEffects)) {
        return nullptr;
    }
    return node;
}

}  // namespace

const FrameNode* unchangedClipNode(const FrameNode* tree) {
    const FrameNode* node = soleMediaNode(tree);
    return untouchedMedia(node) ? node : nullptr;
}

const FrameNode* placedClipNode(const FrameNode* tree, std::pair<double, double>* shown) {
    const FrameNode* node = soleMediaNode(tree);
    return untouchedMedia(node, AttributeChange::None, shown) ? node : nullptr;
}

const FrameNode* croppedPlacedClipNode(const FrameNode* tree, std::pair<double, double>* shown,
                                       std::pair<double, double>* crop) {
    const FrameNode* node = soleMediaNode(tree);
    return untouchedMedia(node, AttributeChange::None, shown, crop) ? node : nullptr;
}

const FrameNode* colourFilteredClipNode(const FrameNode* tree) {
    const FrameNode* node = soleMediaNode(tree);
    return untouchedMedia(node, AttributeChange::ColourOnly) ? node : nullptr;
}

const FrameNode* pixelChangedClipNode(const FrameNode* tree, std::pair<double, double>* shown,
                                      std::pair<double, double>* crop, std::vector<PixelChange>* changes) {
    const FrameNode* node = belowPlainGroups(tree);
    if (node == nullptr || changes == nullptr) {
        return nullptr;
    }
    std::vector<PixelChange> found;
    for (const EffectLayer& layer : node->groupEffects) {
        if (isFullTrackOpacity(layer)) {
            continue;
        }
        std::optional<PixelChange> change;
        if (layer.effect == nullptr || !layer.nodes.empty() || !(change = PixelChangeOf(*layer.effect))) {
            return nullptr;
        }
        found.push_back(*change);
    }
    if (found.empty() || !untouchedMedia(node, AttributeChange::None, shown, crop)) {
        return nullptr;
    }
    *changes = std::move(found);
    return node;
}

TitledClipNodes titledClipNodes(const FrameNode* tree) {
    const FrameNode* group = tree;
    // Groups of one child that change nothing lead to the group of the two tracks.
    while (group != nullptr && group->isGroup && group->children.size() == 1 &&
           onlyFullTrackOpacity(group->groupEffects)) {
        group = group->children.front();
    }
    if (group == nullptr || !group->isGroup || group->children.size() != 2 ||
        !onlyFullTrackOpacity(group->groupEffects) || group->children.front() == nullptr) {
        return {};
    }
    const FrameNode* text = belowPlainGroups(group->children.back());
    if (text == nullptr || text->textSource == nullptr || text->frame != nullptr || text->skip ||
        !text->children.empty() || !text->clipEffects.empty() || !onlyFullTrackOpacity(text->groupEffects)) {
        return {};
    }
    return {group->children.front(), text};
}

namespace {

// mixedClipNodes, each side's transformer size given in `fromShown` and `toShown` and left to the
// caller when they are given, else required to be the whole canvas.
MixedClipNodes mixedNodes(const FrameNode* tree, std::pair<double, double>* fromShown,
                          std::pair<double, double>* toShown) {
    // The outgoing clip's track may sit in groups of one child that change nothing.
    const FrameNode* node = belowPlainGroups(tree);
    if (!untouchedMedia(node, AttributeChange::None, fromShown)) {
        return {};
    }
    const EffectLayer* mix = nullptr;
    std::optional<TransitionMix> weights;
    for (const EffectLayer& layer : node->groupEffects) {
        if (isFullTrackOpacity(layer)) {
            continue;
        }
        if (mix != nullptr || layer.effect == nullptr || layer.nodes.size() != 1 ||
            !(weights = TransitionMixOf(*layer.effect))) {
            return {};
        }
        mix = &layer;
    }
    if (mix == nullptr) {
        return {};
    }
    const FrameNode* incoming = toShown != nullptr ? placedClipNode(mix->nodes.front(), toShown)
                                                   : unchangedClipNode(mix->nodes.front());
    if (incoming == nullptr) {
        return {};
    }
    return {node, incoming, mix, weights};
}

}  // namespace

MixedClipNodes mixedClipNodes(const FrameNode* tree) { return mixedNodes(tree, nullptr, nullptr); }

namespace {

// A media node as untouchedMedia judges it (with its size and crop), left as it is or changed by
// colour filters alone (said in `coloured`); colour filters only on a picture neither placed
// elsewhere nor cropped.
bool untouchedOrColoured(const FrameNode* node, std::pair<double, double>* shown,
                         std::pair<double, double>* crop, bool* coloured) {
    *coloured = false;
    if (untouchedMedia(node, AttributeChange::None, shown, crop)) {
        return true;
    }
    if (!untouchedMedia(node, AttributeChange::ColourOnly, shown, crop)) {
        return false;
    }
    *coloured = true;
    return std::abs(shown->first - 1.0) < kUnchangedClipExact &&
           std::abs(shown->second - 1.0) < kUnchangedClipExact && crop->first >= 1.0 && crop->second >= 1.0;
}

}  // namespace

std::optional<FilteredMixNodes> filteredMixNodes(const FrameNode* tree) {
    FilteredMixNodes found;
    const FrameNode* node = belowPlainGroups(tree);
    if (!untouchedOrColoured(node, &found.fromShown, &found.fromCrop, &found.fromColoured)) {
        return std::nullopt;
    }
    MixedClipNodes& nodes = found.nodes;
    for (const EffectLayer& layer : node->groupEffects) {
        if (isFullTrackOpacity(layer)) {
            continue;
        }
        if (layer.effect == nullptr) {
            return std::nullopt;
        }
        // The mix first, then the changes made to what it drew.
        if (nodes.mix == nullptr) {
            if (layer.nodes.size() != 1 || !(nodes.weights = TransitionMixOf(*layer.effect))) {
                return std::nullopt;
            }
            nodes.mix = &layer;
            continue;
        }
        std::optional<PixelChange> change;
        if (!layer.nodes.empty() || !(change = PixelChangeOf(*layer.effect))) {
            return std::nullopt;
        }
        found.changes.push_back(*change);
    }
    if (nodes.mix == nullptr) {
        return std::nullopt;
    }
    const FrameNode* incoming = soleMediaNode(nodes.mix->nodes.front());
    if (!untouchedOrColoured(incoming, &found.toShown, &found.toCrop, &found.toColoured)) {
        return std::nullopt;
    }
    nodes.from = node;
    nodes.to = incoming;
    return found;
}

MixedClipNodes placedMixedClipNodes(const FrameNode* tree, std::pair<double, double>* fromShown,
                                    std::pair<double, double>* toShown) {
    if (fromShown == nullptr || toShown == nullptr) {
        return {};
    }
    return mixedNodes(tree, fromShown, toShown);
}

std::optional<TransitionMix> TransitionMixOf(IItemVideoEffect& effect) {
    if (effect.getType() != VE_TYPE_TRANSITION) {
        return std::nullopt;
    }
    const std::string description = effect.getMixDescription();
    if (description.empty()) {
        return std::nullopt;
    }
    std::string why;
    std::optional<TransitionMix> mix = ReadTransitionMix(description, &why);
    if (!mix && !gDamagedMixLogged.exchange(true)) {
        CLogLog1(LOG_ERROR, kSource, __LINE__, "%s: %s; drawn by the effect itself", effect.getEffectId().c_str(),
                 why.c_str());
    }
    return mix;
}

std::optional<PixelChange> PixelChangeOf(IItemVideoEffect& effect) {
    // Transitions and effects that read the background draw from more than the picture.
    const int32_t type = effect.getType();
    if (type == VE_TYPE_TRANSITION || (type & kVideoEffectBackgroundBit) != 0) {
        return std::nullopt;
    }
    const std::string description = effect.getMixDescription();
    if (description.empty()) {
        return std::nullopt;
    }
    std::string why;
    std::optional<PixelChange> change = ReadPixelChange(description, &why);
    if (!change && !gDamagedChangeLogged.exchange(true)) {
        CLogLog1(LOG_ERROR, kSource, __LINE__, "%s: %s; drawn by the effect itself",
                 effect.getEffectId().c_str(), why.c_str());
    }
    return change;
}
