#include "attr/UnchangedClip.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "attr/CVideoAttribute.h"
#include "effectapi/IItemVideoEffect.h"
#include "effectapi/IVEProperty.h"
#include "effectapi/VideoEffectTypes.h"
#include "frame/FrameNode.h"
#include "vfilter/CBaseTransform.h"
#include "vfilter/CVideoTransformer.h"

namespace {

constexpr double kExact = 1e-9;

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

const FrameNode* unchangedClipNode(const FrameNode* tree) {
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
    if (node->videoAttribute != nullptr && !attributeIsIdentity(*node->videoAttribute)) {
        return nullptr;
    }
    return node;
}
