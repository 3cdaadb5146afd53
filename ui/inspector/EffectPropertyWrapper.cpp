/*
 * Exposes the parameters of a transition or video effect clip to the inspector, along with the
 * switches that say which clips and whether the canvas the effect applies to. init() makes one
 * item per parameter. Items and switches keep a weak link to the wrapper and look up the live
 * parameter, block or link again on each access, so a vanished target reads as empty or off.
 * Parameter writes go straight to the effect and switches go through the timeline; both then
 * update the player. The wrapper also passes batch transition changes to the timeline, with its
 * own block as the reference.
 */
#include "inspector/EffectPropertyWrapper.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "app/CApplication.h"
#include "bridge/LibraryNode.h"
#include "bridge/TimelineWrapper.h"
#include "bridge/VideoEditorAppWrapper.h"
#include "effectapi/IItemVideoEffect.h"
#include "effectapi/IVEProperty.h"
#include "model/BlockResource.h"
#include "model/GraphicItemStatus.h"
#include "model/MainTimeline.h"
#include "model/TrackBase.h"
#include "model/VideoEffectBlock.h"
#include "model/VideoEffectConnectInfo.h"
#include "resource/Resource.h"
#include "timeline/TimelineTrackWrapper.h"
#include "util/Localize.h"

namespace {

constexpr const char* kConnectType = "VIDEO_EFFECT_CONNECT";

// The link of `effect` whose partner is `clip`; null when there is none. `clip` is compared only.
VideoEffectConnectInfo* FindLink(const GraphicItem* effect, const BlockBase* clip) {
    const GraphicItem::ConnectList* links = effect != nullptr ? effect->GetConnects(kConnectType) : nullptr;
    if (links == nullptr || clip == nullptr) {
        return nullptr;
    }
    const auto* target = static_cast<const GraphicItem*>(clip);
    for (ConnectInfoBase* base : *links) {
        // The partner is read from the related pair first: only a match is cast.
        if (base == nullptr) {
            continue;
        }
        const std::vector<GraphicItem*>& related = base->GetRelated();
        // A link counts only if it joins exactly these two items, in either order; being the
        // partner of some other effect is not enough.
        if (related.size() != 2 || (related[0] != target && related[1] != target) ||
            (related[0] != effect && related[1] != effect)) {
            continue;
        }
        if (auto* link = dynamic_cast<VideoEffectConnectInfo*>(base)) {
            return link;
        }
    }
    return nullptr;
}

// A number as an int the way a number object's intValue reads it: truncated toward zero, held to
// the int range (NaN is 0).
int IntValue(double value) {
    // NaN has to be caught first, because clamp lets it through and converting it to int is
    // undefined.
    if (std::isnan(value)) {
        return 0;
    }
    // Converting a double outside the int range is undefined too, so it is held first: 3.9 gives
    // 3, -3.9 gives -3 and 1e12 gives 2147483647.
    const double held = std::clamp(value, static_cast<double>(std::numeric_limits<int>::min()),
                                   static_cast<double>(std::numeric_limits<int>::max()));
    return static_cast<int>(held);
}

}  // namespace

// ---- parameter items ----

EPropertyItem::EPropertyItem(std::weak_ptr<PropertyMgrBaseWrapper> wrapper, int index, IVEProperty* property)
    : wrapper_(std::move(wrapper)),
      index_(index),
      type_(property != nullptr ? property->getPropertyType() : -1) {
    if (property != nullptr) {
        title_ = QString::fromStdString(property->getTitle());
        const char* describe = property->getDescribe();
        desc_ = describe != nullptr ? QString::fromUtf8(describe) : QString();
    }
    // This looks the parameter up through the wrapper, not through the pointer passed in, so the
    // limits are read here only if the wrapper can already be locked.
    updateStatusValue();
}

// Finds the parameter again by its position and checks that its type is still the one seen at
// construction. Null means the wrapper or effect is gone, the list has become too short, or
// another type now sits at this index. The result is borrowed from the effect: use it at once and
// do not store it.
IVEProperty* EPropertyItem::property() const {
    const std::shared_ptr<PropertyMgrBaseWrapper> wrapper = wrapper_.lock();
    auto* effect = dynamic_cast<EffectPropertyWrapper*>(wrapper.get());
    IItemVideoEffect* instance = effect != nullptr ? effect->effectInstance() : nullptr;
    if (instance == nullptr) {
        return nullptr;
    }
    const std::vector<IVEProperty*> properties = instance->getUniversalProperties();
    if (index_ < 0 || index_ >= static_cast<int>(properties.size()) || properties[index_] == nullptr ||
        properties[index_]->getPropertyType() != type_) {
        return nullptr;
    }
    return properties[index_];
}

void EPropertyItem::updateStatusValue() {
    IVEProperty* p = property();
    if (p == nullptr) {
        return;
    }
    // Only the two number types have limits. For other types, or when the read fails, min_ and
    // max_ keep the values they had.
    if (type_ == VE_PROPERTY_DOUBLE) {
        double value = 0.0;
        double min = 0.0;
        double max = 0.0;
        if (p->getDbl(&value, nullptr, &min, &max, nullptr)) {
            min_ = min;
            max_ = max;
        }
    } else if (type_ == VE_PROPERTY_INT) {
        int value = 0;
        int min = 0;
        int max = 0;
        if (p->getInt(&value, nullptr, &min, &max)) {
            min_ = min;
            max_ = max;
        }
    }
}

// All types share one double, with a bool as 1.0 or 0.0. An empty result means the value could not
// be read, which callers must tell apart from a real 0.
std::optional<double> EPropertyItem::propertyItemValue() const {
    IVEProperty* p = property();
    if (p == nullptr) {
        return std::nullopt;
    }
    switch (type_) {
        case VE_PROPERTY_BOOL: {
            bool value = false;
            return p->getBool(&value, nullptr) ? std::optional<double>(value ? 1.0 : 0.0) : std::nullopt;
        }
        case VE_PROPERTY_INT: {
            int value = 0;
            return p->getInt(&value, nullptr, nullptr, nullptr) ? std::optional<double>(value) : std::nullopt;
        }
        case VE_PROPERTY_DOUBLE: {
            double value = 0.0;
            return p->getDbl(&value, nullptr, nullptr, nullptr, nullptr) ? std::optional<double>(value)
                                                                         : std::nullopt;
        }
        case VE_PROPERTY_TRANSI_TYPE: {
            TRANSI_TYPE value = TRANSI_TYPE_DEFAULT;
            return p->getTransiType(&value, nullptr) ? std::optional<double>(static_cast<uint32_t>(value))
                                                     : std::nullopt;
        }
        default:
            return std::nullopt;
    }
}

void EPropertyItem::setPropertyItemValue(double value) {
    // A missing parameter skips the write but not the player update at the end.
    IVEProperty* p = property();
    bool full = false;
    if (p != nullptr) {
        switch (type_) {
            case VE_PROPERTY_BOOL:
                // NaN compares unequal to 0, so without the second test it would switch the
                // parameter on.
                p->setBool(value != 0.0 && !std::isnan(value), nullptr);
                break;
            case VE_PROPERTY_INT:
                p->setInt(IntValue(value), nullptr);
                break;
            case VE_PROPERTY_DOUBLE:
                // NaN has no usable meaning for a number parameter, so the old value stays.
                if (!std::isnan(value)) {
                    p->setDbl(value, nullptr);
                }
                break;
            case VE_PROPERTY_TRANSI_TYPE:
                p->setTranType(static_cast<TRANSI_TYPE>(IntValue(value)), nullptr);
                // Changing the transition type asks for a full update, while the other types pass
                // false.
                full = true;
                break;
            default:
                break;
        }
    }
    updatePlayer(full);
}

// True only when the read succeeds and the effect reports the default. A missing parameter or an
// unknown type therefore gives false, the same answer as a changed value.
bool EPropertyItem::isDefaultValue() const {
    IVEProperty* p = property();
    if (p == nullptr) {
        return false;
    }
    bool isDefault = false;
    switch (type_) {
        case VE_PROPERTY_BOOL: {
            bool value = false;
            return p->getBool(&value, &isDefault) && isDefault;
        }
        case VE_PROPERTY_INT: {
            int value = 0;
            return p->getInt(&value, &isDefault, nullptr, nullptr) && isDefault;
        }
        case VE_PROPERTY_DOUBLE: {
            double value = 0.0;
            return p->getDbl(&value, &isDefault, nullptr, nullptr, nullptr) && isDefault;
        }
        case VE_PROPERTY_TRANSI_TYPE: {
            TRANSI_TYPE value = TRANSI_TYPE_DEFAULT;
            return p->getTransiType(&value, &isDefault) && isDefault;
        }
        default:
            return false;
    }
}

void EPropertyItem::reset() {
    if (IVEProperty* p = property()) {
        p->reset();
    }
    // Asks for a full update whatever the type, unlike setPropertyItemValue, which does so just
    // for the transition type.
    updatePlayer(true);
}

void EPropertyItem::updatePlayer(bool full) const {
    if (const std::shared_ptr<PropertyMgrBaseWrapper> wrapper = wrapper_.lock()) {
        wrapper->updatePlayer(full);
    }
}

// ---- scope switches ----

EffectPropertyWrapper* EScopeItem::effectWrapper() const {
    // The locked pointer ends with this statement, so the result does not keep the wrapper alive;
    // some other owner must hold it while the caller uses it.
    return dynamic_cast<EffectPropertyWrapper*>(wrapper_.lock().get());
}

// The overrides below change the timeline first and call this last, so the player update sees the
// new state.
void EScopeItem::setState(bool state) {
    state_ = state;
    if (const std::shared_ptr<PropertyMgrBaseWrapper> wrapper = wrapper_.lock()) {
        wrapper->updatePlayer(true);
    }
}

EScopeNewItem::EScopeNewItem(BlockBase* scope) : scope_(scope) {
    if (scope != nullptr) {
        setTitle(QString::fromStdString(scope->GetTitle()));
        // Start and end are copied once; an item does not follow a scope block that is moved
        // later.
        start_ = scope->GetStart();
        end_ = scope->GetEnd();
    }
}

VideoEffectCanvasItem::VideoEffectCanvasItem(VideoEffectBlock* effectBlock) : EScopeNewItem(effectBlock) {}

VideoEffectBlock* VideoEffectCanvasItem::effectBlock() const {
    EffectPropertyWrapper* wrapper = effectWrapper();
    return wrapper != nullptr ? dynamic_cast<VideoEffectBlock*>(wrapper->effectBlock()) : nullptr;
}

bool VideoEffectCanvasItem::state() const {
    const VideoEffectBlock* block = effectBlock();
    // The answer comes from the block's own flag and not from the state stored by setState, so a
    // change made elsewhere shows up as well.
    return block != nullptr && block->HasStatusFlag(GIS_TICKED);
}

void VideoEffectCanvasItem::setState(bool state) {
    EffectPropertyWrapper* wrapper = effectWrapper();
    VideoEffectBlock* block = effectBlock();
    MainTimeline* timeline = wrapper != nullptr ? wrapper->modelTimeline() : nullptr;
    // Leaving here skips the base call too, so neither the stored state nor the player changes
    // when there was nothing to tick.
    if (block == nullptr || timeline == nullptr) {
        return;
    }
    timeline->TickVideoEffect(block, state);
    EScopeItem::setState(state);
}

std::shared_ptr<VideoEffectScopeItem> VideoEffectScopeItem::make(VideoEffectConnectInfo* link,
                                                                 BlockBase* clip) {
    if (link == nullptr) {
        return nullptr;
    }
    VideoEffectBlock* effect = nullptr;
    BlockResource* target = nullptr;
    // The pair may come in either order. The first effect block found is the effect, and the first
    // resource block that is not an effect is the target. A link between two effect blocks
    // therefore has no target and yields no item.
    for (GraphicItem* item : link->GetRelated()) {
        if (effect == nullptr) {
            if (auto* found = dynamic_cast<VideoEffectBlock*>(item)) {
                effect = found;
                continue;
            }
        }
        if (target == nullptr && dynamic_cast<VideoEffectBlock*>(item) == nullptr) {
            target = dynamic_cast<BlockResource*>(item);
        }
    }
    if (effect == nullptr || target == nullptr) {
        return nullptr;
    }
    auto item = std::make_shared<VideoEffectScopeItem>(clip);
    // With an empty target title the item keeps the one its constructor took from the clip.
    if (!target->GetTitle().empty()) {
        item->setTitle(QString::fromStdString(target->GetTitle()));
    }
    return item;
}

VideoEffectConnectInfo* VideoEffectScopeItem::videoEffectConnectInfo() const {
    EffectPropertyWrapper* wrapper = effectWrapper();
    // The item stores the clip and not the link, so once the link is gone this gives null, and
    // both state() and enabled() answer false.
    return wrapper != nullptr ? FindLink(wrapper->effectBlock(), c_scope()) : nullptr;
}

bool VideoEffectScopeItem::state() const {
    const VideoEffectConnectInfo* link = videoEffectConnectInfo();
    return link != nullptr && link->IsChecked();
}

bool VideoEffectScopeItem::enabled() const {
    const VideoEffectConnectInfo* link = videoEffectConnectInfo();
    return link != nullptr && !link->IsDisabled();
}

void VideoEffectScopeItem::setState(bool state) {
    EffectPropertyWrapper* wrapper = effectWrapper();
    VideoEffectConnectInfo* link = videoEffectConnectInfo();
    MainTimeline* timeline = wrapper != nullptr ? wrapper->modelTimeline() : nullptr;
    if (link == nullptr || timeline == nullptr) {
        return;
    }
    timeline->TickVideoEffect(link, state);
    EScopeItem::setState(state);
}

// ---- the wrapper ----

std::shared_ptr<EffectPropertyWrapper> EffectPropertyWrapper::create(
    std::shared_ptr<MediaPlayerWrapper> player, TimelineClipMirror* clip) {
    // Only transitions and video effects are accepted; for a null clip or another kind the caller
    // must cope with a null result.
    if (clip == nullptr ||
        (clip->clipKind() != CLIP_KIND_TRANS && clip->clipKind() != CLIP_KIND_VIDEO_EFFECT)) {
        return nullptr;
    }
    return makeWrapper<EffectPropertyWrapper>(std::move(player), clip);
}

void EffectPropertyWrapper::registerWithFactory() {
    SetExternalPropertyWrapperMaker(
        ExternalPropertyWrapper::Effect,
        [](std::shared_ptr<MediaPlayerWrapper> player, TimelineClipMirror* clip) {
            // The maker has to return the base pointer type, hence the conversion; a null from
            // create() stays null.
            return std::shared_ptr<PropertyMgrBaseWrapper>(create(std::move(player), clip));
        });
}

bool EffectPropertyWrapper::init() {
    IItemVideoEffect* instance = effectInstance();
    if (instance == nullptr) {
        return true;  // a clip without an effect instance: no parameters
    }
    const std::vector<IVEProperty*> properties = instance->getUniversalProperties();
    for (size_t i = 0; i < properties.size(); ++i) {
        items_.push_back(
            std::make_shared<EPropertyItem>(weak_from_this(), static_cast<int>(i), properties[i]));
    }
    return true;
}

IItemVideoEffect* EffectPropertyWrapper::effectInstance() const {
    // Gives null both for a clip without an attribute and for an attribute that is not an effect;
    // init() treats either as having no parameters.
    return dynamic_cast<IItemVideoEffect*>(attribute());
}

MainTimeline* EffectPropertyWrapper::modelTimeline() const {
    TimelineWrapper* tl = timeline();
    return tl != nullptr ? tl->c_timeline() : nullptr;
}

bool EffectPropertyWrapper::testChanges(unsigned /*kind*/) {
    // Answers false for every kind, so this wrapper never reports a change.
    return false;
}

bool EffectPropertyWrapper::hasScopeTracks() const {
    const BlockResource* b = block();
    const GraphicItem::ConnectList* links = b != nullptr ? b->GetConnects(kConnectType) : nullptr;
    return links != nullptr && !links->empty() && dynamic_cast<const VideoEffectBlock*>(b) != nullptr;
}

// Builds one entry for each track that holds a linked clip, then a canvas entry at the end. With
// no effect block, links or timeline the list is empty and has no canvas entry either.
std::vector<EffectScopeEntry> EffectPropertyWrapper::scopeTracks() {
    std::vector<EffectScopeEntry> list;
    auto* effect = dynamic_cast<VideoEffectBlock*>(block());
    const GraphicItem::ConnectList* links = effect != nullptr ? effect->GetConnects(kConnectType) : nullptr;
    TimelineWrapper* tl = timeline();
    if (links == nullptr || links->empty() || tl == nullptr) {
        return list;
    }
    const std::vector<std::shared_ptr<TimelineTrackMirror>> tracks = tl->tracks();
    const std::weak_ptr<PropertyMgrBaseWrapper> self = weak_from_this();
    // Walks the tracks from last to first, so the entry of the highest index comes first in the
    // list.
    for (auto track = tracks.rbegin(); track != tracks.rend(); ++track) {
        if (*track == nullptr) {
            continue;
        }
        std::vector<std::shared_ptr<VideoEffectScopeItem>> found;
        for (ConnectInfoBase* base : *links) {
            auto* link = dynamic_cast<VideoEffectConnectInfo*>(base);
            GraphicItem* partner = link != nullptr ? link->GetRelatedItem(effect) : nullptr;
            auto* clip = dynamic_cast<BlockBase*>(partner);
            // Keeps only partners whose parent is this track, which sorts the links into tracks; a
            // clip lying elsewhere is picked up when its own track comes round.
            if (clip == nullptr || clip->GetParent() != static_cast<GraphicItem*>((*track)->c_track())) {
                continue;
            }
            if (std::shared_ptr<VideoEffectScopeItem> item = VideoEffectScopeItem::make(link, clip)) {
                item->setPropertyWrapper(self);
                found.push_back(std::move(item));
            }
        }
        if (found.empty()) {
            continue;
        }
        // Later clips come first, and equal starts keep their link order: starts 0, 500, 900 are
        // listed as 900, 500, 0.
        std::stable_sort(found.begin(), found.end(),
                         [](const auto& a, const auto& b) { return a->scopeStart() > b->scopeStart(); });
        EffectScopeEntry entry;
        auto* named = dynamic_cast<TimelineTrackWrapper*>(track->get());
        const TrackBase* model = (*track)->c_track();
        // A named track wrapper gives its name; otherwise the model's title is used, or an empty
        // key if there is no model.
        entry.key = named != nullptr
                        ? named->name()
                        : (model != nullptr ? QString::fromStdString(model->GetTitle()) : QString());
        entry.items.assign(found.begin(), found.end());
        list.push_back(std::move(entry));
    }
    auto canvas = std::make_shared<VideoEffectCanvasItem>(effect);
    canvas->setPropertyWrapper(self);
    EffectScopeEntry entry;
    entry.key = LocalizedString(QString::fromLatin1(kApplyToCanvas));
    entry.canvas = true;
    entry.items.push_back(std::move(canvas));
    list.push_back(std::move(entry));
    return list;
}

double ScopeListHeight(const std::vector<int>& itemCounts) {
    double height = 0.0;
    for (int n : itemCounts) {
        // Each entry takes 49 plus 22 for each item, counting four items at most. Counts of 1 and
        // 6 give 71 + 137 = 208, and an empty list gives 0.
        height += 22.0 * std::min(std::max(n, 0), 4) + 49.0;
    }
    return height;
}

double EffectPropertyWrapper::propertyWrapperItemHeight() {
    std::vector<int> counts;
    // Builds the whole scope list anew for its counts, so the height matches the links at the time
    // of the call.
    for (const EffectScopeEntry& entry : scopeTracks()) {
        counts.push_back(static_cast<int>(entry.items.size()));
    }
    return ScopeListHeight(counts);
}

VideoEditorAppWrapper* EffectPropertyWrapper::appWrapper() const {
    TimelineWrapper* tl = timeline();
    return tl != nullptr ? tl->app() : nullptr;
}

// Collects the transitions a random batch change may draw from: the application's list as the
// pool, and the resources in the first library group as favourites. Either part stays empty if its
// source is missing, and nodes without a Resource are passed over. The pointers are borrowed, so
// the result is meant for immediate use.
BatchTransitionCandidates EffectPropertyWrapper::transitionCandidates() const {
    BatchTransitionCandidates candidates;
    TimelineWrapper* tl = timeline();
    if (tl == nullptr) {
        return candidates;
    }
    if (CApplication* app = tl->c_app()) {
        candidates.pool = app->GetTransitionList(false);
    }
    VideoEditorAppWrapper* appWrapper = tl->app();
    if (appWrapper != nullptr && !appWrapper->videoTransition().isEmpty()) {
        auto group = std::dynamic_pointer_cast<ILibraryGroup>(appWrapper->videoTransition().front());
        if (group != nullptr) {
            for (const std::shared_ptr<ILibraryNode>& node : group->medias()) {
                if (auto* resource =
                        node != nullptr ? dynamic_cast<Resource*>(node->c_resource()) : nullptr) {
                    candidates.favourites.push_back(resource);
                }
            }
        }
    }
    return candidates;
}

void EffectPropertyWrapper::batchChangeTransition(int mode, bool random) {
    // Without random choice both lists are passed empty, leaving the timeline just the reference
    // block and the mode to work from.
    batchChangeTransition(mode, random ? transitionCandidates() : BatchTransitionCandidates{});
}

void EffectPropertyWrapper::batchChangeTransition(int mode, const BatchTransitionCandidates& candidates) {
    MainTimeline* timeline = modelTimeline();
    BlockResource* reference = block();
    if (timeline == nullptr || reference == nullptr) {
        return;
    }
    // The clip's own block is the reference, so the batch change needs both a timeline and a
    // block; without them the player is not updated either.
    timeline->BatchTransition(candidates.pool, candidates.favourites, mode, reference);
    updatePlayer(true);
}

bool EffectPropertyWrapper::applyBatchTransitionSettings(const BatchTransitionCandidates& candidates,
                                                         double transitionMs, double pictureMs, bool remove) {
    MainTimeline* timeline = modelTimeline();
    BlockResource* reference = block();
    if (timeline == nullptr || reference == nullptr) {
        return false;
    }
    const bool changed = timeline->BatchTransitionSettings(candidates.pool, candidates.favourites, reference,
                                                           transitionMs, pictureMs, remove);
    // The player is updated even when the timeline reports no change. The returned false can thus
    // mean either no change or, from the check above, that nothing was tried.
    updatePlayer(true);
    return changed;
}
