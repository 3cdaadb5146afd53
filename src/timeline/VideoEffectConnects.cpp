/*
 * Finds which effect blocks and clips overlap, and turns the difference from the existing links
 * into two sets, stale links and new ones. Collecting changes nothing on the timeline;
 * EffectConnectSets::Swap then exchanges the two sets, in one direction for a run and in the other
 * for an undo. A new link is a heap object that becomes known to its blocks in Swap. From the
 * first Swap on, the undone flag tells which set the destructor has to delete.
 */
#include "timeline/VideoEffectConnects.h"

#include <algorithm>

#include "core/ImageFileBlock.h"
#include "core/MediaFileBlock.h"
#include "core/OverlayTrack.h"
#include "core/TimelineBase.h"
#include "core/TitleBlock.h"
#include "core/VideoEffectBlock.h"
#include "core/VideoEffectConnectInfo.h"
#include "core/VideoEffectTrack.h"
#include "core/VideoTrack.h"

namespace {
constexpr const char* kConnectType = "VIDEO_EFFECT_CONNECT";

bool Skipped(const TrackSkipList* skip, const GraphicItem* track) {
    return skip != nullptr && std::find(skip->begin(), skip->end(), track) != skip->end();
}

bool IsPictureTrack(const GraphicItem* item) {
    return dynamic_cast<const VideoTrack*>(item) != nullptr || dynamic_cast<const OverlayTrack*>(item) != nullptr;
}

// True while the link is attached to its first item (a link the registry refused is not).
bool IsAttached(VideoEffectConnectInfo* link) {
    // Attachment is read from the item's own list, since the link's related items are filled
    // before it is registered and so prove nothing.
    if (link->GetRelated().empty()) {
        return false;
    }
    const GraphicItem::ConnectList* list = link->GetRelated().front()->GetConnects(kConnectType);
    return list != nullptr && std::find(list->begin(), list->end(), link) != list->end();
}
}  // namespace

std::vector<BlockBase*> FindVideoEffectConnectTargets(TimelineBase* timeline, BlockBase* block,
                                                      const TrackSkipList* skip) {
    std::vector<BlockBase*> targets;
    if (timeline == nullptr || block == nullptr) {
        return targets;
    }
    GraphicItem* parent = block->GetParent();
    if (!IsPictureTrack(parent) && dynamic_cast<VideoEffectTrack*>(parent) == nullptr) {
        return targets;
    }
    const uint64_t type = block->GetTypeid();
    const bool effect = type == VideoEffectBlock::kTypeId;
    if (!effect && type != MediaFileBlock::kTypeId && type != ImageFileBlock::kTypeId) {
        return targets;
    }
    for (int i = 0; i < timeline->GetChildCount(); ++i) {
        GraphicItem* track = timeline->GetChild(i);
        // An effect looks on picture tracks, an accepted clip on effect tracks.
        const bool wanted = effect ? IsPictureTrack(track) : dynamic_cast<VideoEffectTrack*>(track) != nullptr;
        if (!wanted || Skipped(skip, track)) {
            continue;
        }
        for (int j = 0; j < track->GetChildCount(); ++j) {
            auto* child = dynamic_cast<BlockBase*>(track->GetChild(j));
            if (child == nullptr || child == block || child->GetTypeid() == TitleBlock::kTypeId) {
                continue;
            }
            if (child->OverlapsWith(block)) {
                targets.push_back(child);
            }
        }
    }
    return targets;
}

VideoEffectConnectInfo* FindVideoEffectConnect(const GraphicItem::ConnectList* list, const GraphicItem* a,
                                               const GraphicItem* b) {
    if (list == nullptr) {
        return nullptr;
    }
    for (ConnectInfoBase* entry : *list) {
        auto* link = dynamic_cast<VideoEffectConnectInfo*>(entry);
        if (link == nullptr) {
            continue;
        }
        if (link->GetRelated().size() != 2) {
            return nullptr;
        }
        const bool hasA = link->Contains(a);
        if ((b == nullptr && hasA) || (b != nullptr && hasA && link->Contains(b))) {
            return link;
        }
    }
    return nullptr;
}

void CollectStaleVideoEffectConnects(BlockBase* block, VideoEffectConnectSet& out) {
    const GraphicItem::ConnectList* list = block != nullptr ? block->GetConnects(kConnectType) : nullptr;
    if (list == nullptr) {
        return;
    }
    // Nothing is detached here, so the list stays intact while it is walked. As out is a set, a
    // link reached from both of its blocks is held, and later deleted, once.
    for (ConnectInfoBase* entry : *list) {
        auto* link = dynamic_cast<VideoEffectConnectInfo*>(entry);
        const auto* partner = link != nullptr ? dynamic_cast<const BlockBase*>(link->GetRelatedItem(block)) : nullptr;
        if (partner != nullptr && !block->OverlapsWith(partner)) {
            out.insert(link);
        }
    }
}

void CollectNewVideoEffectConnects(TimelineBase* timeline, BlockBase* block, VideoEffectConnectSet& out,
                                   const TrackSkipList* skip) {
    for (BlockBase* target : FindVideoEffectConnectTargets(timeline, block, skip)) {
        if (FindVideoEffectConnect(block->GetConnects(kConnectType), block, target) != nullptr) {
            continue;
        }
        // One end has to be an effect block; a target of another type on an effect track gets no
        // link.
        const BlockBase* effect = block->GetTypeid() == VideoEffectBlock::kTypeId ? block : target;
        if (effect->GetTypeid() != VideoEffectBlock::kTypeId) {
            continue;
        }
        auto* link = new VideoEffectConnectInfo();
        link->SetCheck(!effect->HasStatusFlag(GIS_TICKED));
        link->AddRelated(target);
        link->AddRelated(block);
        // One hidden track at either end is enough to start the link disabled, the same rule the
        // track hide command applies to existing links.
        for (const GraphicItem* item : {static_cast<const GraphicItem*>(target), static_cast<const GraphicItem*>(block)}) {
            if (item->GetParent() != nullptr && item->GetParent()->HasStatusFlag(GIS_HIDDEN)) {
                link->Disable();
                break;
            }
        }
        // The link is not in any block's list yet, so collecting for both ends of one new pair
        // yields two equal links; Swap drops the one the registry refuses.
        out.insert(link);
    }
}

EffectConnectSets::~EffectConnectSets() {
    // After a Swap the other set's links are in use on the timeline, so deleting them here would
    // leave dangling pointers.
    if (undone) {
        for (VideoEffectConnectInfo* link : added) {
            delete link;
        }
        return;
    }
    for (VideoEffectConnectInfo* link : removed) {
        delete link;
    }
}

void EffectConnectSets::Swap(TimelineBase* timeline, bool run) {
    // The return comes before undone changes, so ownership stays as it was when nothing moved.
    if (timeline == nullptr) {
        return;
    }
    timeline->SetStatusFlag(GIS_CONNECT_BATCH);
    // Leaving links go first: the registry refuses a link equal to one it holds, so an entering
    // link could be turned down because of one about to go.
    for (VideoEffectConnectInfo* link : run ? removed : added) {
        timeline->UnregisterConnect(link);
        link->Disconnect();
    }
    for (VideoEffectConnectInfo* link : run ? added : removed) {
        if (timeline->RegisterConnect(link)) {
            link->Connect();
        }
    }
    if (run) {
        // A made link that the registry refused as equal to one it holds was never attached and
        // nothing refers to it: drop it rather than carry it through the history.
        for (auto it = added.begin(); it != added.end();) {
            if (!IsAttached(*it)) {
                delete *it;
                it = added.erase(it);
            } else {
                ++it;
            }
        }
    }
    timeline->ClearStatusFlag(GIS_CONNECT_BATCH);
    undone = !run;
}
