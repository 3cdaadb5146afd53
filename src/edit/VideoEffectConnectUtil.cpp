/*
 * Works out which links between effect blocks and picture blocks have to go or be made after a
 * block has moved. CollectStaleVideoEffectConnects gathers the links whose two blocks no longer
 * overlap; CollectNewVideoEffectConnects makes links for overlapping pairs that lack one, with one
 * finder supplying the partners and the other spotting existing links. Both judge by the positions
 * at the time of the call, so blocks must be moved first. Neither changes the timeline's registry:
 * the filled sets go to VideoEffectConnectSwap for that.
 */
#include "edit/VideoEffectConnectUtil.h"

#include <algorithm>

#include "model/ImageFileBlock.h"
#include "model/MediaFileBlock.h"
#include "model/OverlayTrack.h"
#include "model/TimelineBase.h"
#include "model/TitleBlock.h"
#include "model/VideoEffectBlock.h"
#include "model/VideoEffectConnectInfo.h"
#include "model/VideoEffectTrack.h"
#include "model/VideoTrack.h"

namespace {

constexpr const char* kVideoEffectConnect = "VIDEO_EFFECT_CONNECT";

bool IsPictureTrack(const GraphicItem* item) {
    return item != nullptr &&
           (item->GetTypeid() == VideoTrack::kTypeId || item->GetTypeid() == OverlayTrack::kTypeId);
}

bool IsEffectTrack(const GraphicItem* item) {
    return item != nullptr && item->GetTypeid() == VideoEffectTrack::kTypeId;
}

// A null list skips nothing.
bool IsSkipped(const GraphicItem* track, const TrackSkipList* skip) {
    return skip != nullptr && std::find(skip->begin(), skip->end(), track) != skip->end();
}

bool IsOnHiddenTrack(const GraphicItem* item) {
    return item->GetParent() != nullptr && item->GetParent()->HasStatusFlag(GIS_HIDDEN);
}

}  // namespace

std::vector<BlockBase*> FindVideoEffectConnectTargets(TimelineBase* timeline, BlockBase* block,
                                                      const TrackSkipList* skip) {
    std::vector<BlockBase*> targets;
    if (timeline == nullptr || block == nullptr) {
        return targets;
    }
    // A block without a parent, or on a track of another kind, gets no targets.
    const GraphicItem* parent = block->GetParent();
    if (!IsPictureTrack(parent) && !IsEffectTrack(parent)) {
        return targets;
    }
    const uint64_t typeId = block->GetTypeid();
    const bool isEffect = typeId == VideoEffectBlock::kTypeId;
    const bool isPicture = typeId == MediaFileBlock::kTypeId || typeId == ImageFileBlock::kTypeId;
    if (!isEffect && !isPicture) {
        return targets;
    }
    for (int i = 0; i < timeline->GetChildCount(); ++i) {
        const GraphicItem* track = timeline->GetChild(i);
        // The search crosses over: an effect looks on picture tracks, a media or image block on
        // effect tracks.
        const bool wanted = isEffect ? IsPictureTrack(track) : IsEffectTrack(track);
        if (!wanted || IsSkipped(track, skip)) {
            continue;
        }
        for (int j = 0; j < track->GetChildCount(); ++j) {
            auto* child = dynamic_cast<BlockBase*>(track->GetChild(j));
            // Title blocks are left out even where they overlap.
            if (child == nullptr || child->GetTypeid() == TitleBlock::kTypeId) {
                continue;
            }
            if (child->OverlapsWith(block)) {
                targets.push_back(child);
            }
        }
    }
    return targets;
}

// The pair may be given in either order. With b null, a link that has a on either side matches.
VideoEffectConnectInfo* FindVideoEffectConnect(const GraphicItem::ConnectList* connects, const GraphicItem* a,
                                               const GraphicItem* b) {
    if (connects == nullptr) {
        return nullptr;
    }
    for (ConnectInfoBase* link : *connects) {
        auto* effectLink = dynamic_cast<VideoEffectConnectInfo*>(link);
        if (effectLink == nullptr) {
            continue;
        }
        const std::vector<GraphicItem*>& related = effectLink->GetRelated();
        if (related.size() != 2) {
            return nullptr;
        }
        const bool matches =
            b != nullptr ? (related[0] == a && related[1] == b) || (related[0] == b && related[1] == a)
                         : related[0] == a || related[1] == a;
        if (matches) {
            return effectLink;
        }
    }
    return nullptr;
}

void CollectStaleVideoEffectConnects(BlockBase* block, VideoEffectConnectSet& connects) {
    if (block == nullptr) {
        return;
    }
    const GraphicItem::ConnectList* list = block->GetConnects(kVideoEffectConnect);
    if (list == nullptr) {
        return;
    }
    for (ConnectInfoBase* link : *list) {
        auto* effectLink = dynamic_cast<VideoEffectConnectInfo*>(link);
        if (effectLink == nullptr) {
            continue;
        }
        auto* partner = dynamic_cast<BlockBase*>(effectLink->GetRelatedItem(block));
        // Without a partner block there is no overlap to test, so such a link is left alone.
        if (partner != nullptr && !block->OverlapsWith(partner)) {
            connects.insert(effectLink);
        }
    }
}

void CollectNewVideoEffectConnects(TimelineBase* timeline, BlockBase* block, VideoEffectConnectSet& connects,
                                   const TrackSkipList* skip) {
    // With a null timeline or block the target list is empty, so block is not read in the loop.
    for (BlockBase* target : FindVideoEffectConnectTargets(timeline, block, skip)) {
        // Looks only at links the block carries; one made by an earlier call and still waiting in
        // connects is not seen here.
        if (FindVideoEffectConnect(block->GetConnects(kVideoEffectConnect), block, target) != nullptr) {
            continue;
        }
        // Either side may be the effect; a pair without one gets no link.
        const BlockBase* effect = block->GetTypeid() == VideoEffectBlock::kTypeId ? block : target;
        if (effect->GetTypeid() != VideoEffectBlock::kTypeId) {
            continue;
        }
        auto* link = new VideoEffectConnectInfo();
        link->SetCheck(!effect->HasStatusFlag(GIS_TICKED));
        link->AddRelated(target);
        link->AddRelated(block);
        // One hidden track, on either side, is enough for the link to start out disabled.
        if (IsOnHiddenTrack(target) || IsOnHiddenTrack(block)) {
            link->Disable();
        }
        // The link is not yet registered or connected; VideoEffectConnectSwap does both when the
        // command applies its set.
        connects.insert(link);
    }
}
