/*
 * Takes blocks and transitions off the timeline and puts them back from recorded places. AddBlock
 * sorts the blocks into those of the main track and the rest; the first run adds the transitions
 * and effect links that have to go with them, and later runs reuse these lists. Removal unlinks
 * the transitions before the blocks go, and undo works the other way round, with the blocks in
 * first and the transitions linked between them afterwards. The removed_ flag tells the destructor
 * whether the command may hold objects that are off the timeline.
 */
#include "edit/BlockRemoveCmd.h"

#include <algorithm>
#include <functional>

#include "model/AbleVideoTrackBlock.h"
#include "model/MainTimeline.h"
#include "model/OverlayTrack.h"
#include "model/TransitionBlock.h"
#include "model/VideoEffectConnectInfo.h"
#include "model/VideoEffectTrack.h"
#include "model/VideoTrack.h"
#include "resource/Resource.h"

namespace {
// The main track is the timeline's first child. A null timeline, or a first child of another type,
// gives null, and both Execute and Unexecute then stop before changing anything.
VideoTrack* MainTrackOf(MainTimeline* timeline) {
    return timeline != nullptr ? dynamic_cast<VideoTrack*>(timeline->GetChild(0)) : nullptr;
}

void ShowResourceOf(BlockBase* block) {
    auto* resourceBlock = dynamic_cast<BlockResource*>(block);
    if (resourceBlock != nullptr && resourceBlock->GetResource() != nullptr) {
        resourceBlock->GetResource()->ClearStatusFlag(GIS_HIDDEN);
    }
}
}  // namespace

BlockRemoveCmd::BlockRemoveCmd(MainTimeline* timeline) : timeline_(timeline) {}

BlockRemoveCmd::~BlockRemoveCmd() {
    // Dropped while its removal stands, the command alone holds what it took off the timeline.
    // (Dropped undone, everything is back; a later command may have taken some of it off again.)
    // Transitions go first: they were unlinked from their clips when they were taken off.
    if (!removed_) {
        return;
    }
    for (const RemovedTransition& removed : removedTransitions_) {
        // An item that has a parent is held by a track, so it is not the command's to free. The
        // same test guards the blocks below.
        if (removed.transition->GetParent() == nullptr) {
            delete removed.transition;
        }
    }
    for (const auto& entry : mainBlocks_) {
        if (entry.second->GetParent() == nullptr) {
            delete entry.second;
        }
    }
    for (const OtherBlock& other : otherBlocks_) {
        if (other.block->GetParent() == nullptr) {
            delete other.block;
        }
    }
}

void BlockRemoveCmd::AddBlock(BlockBase* block) {
    auto* track = block != nullptr ? dynamic_cast<TrackBase*>(block->GetParent()) : nullptr;
    if (track == nullptr || dynamic_cast<TransitionBlock*>(block) != nullptr) {
        return;
    }
    if (dynamic_cast<VideoTrack*>(track) != nullptr) {
        // The index is taken now, not at the first run, so the main track must keep its order
        // between this call and Execute. Blocks of other tracks get -1 here and their real index
        // when Execute first runs.
        mainBlocks_.emplace_back(track->IndexOfChild(block), block);
    } else {
        otherBlocks_.push_back({track, block, -1});
    }
}

void BlockRemoveCmd::RecordTransition(VideoTrack* main, TransitionBlock* transition) {
    if (transition == nullptr) {
        return;
    }
    // The same transition can turn up several times: when two neighbouring clips are removed, it
    // is the out-transition of one and the in-transition of the other, and it may be selected as
    // well. A second entry would have it removed and reinserted twice.
    const bool known =
        std::any_of(removedTransitions_.begin(), removedTransitions_.end(),
                    [transition](const RemovedTransition& r) { return r.transition == transition; });
    if (!known) {
        // The clips on both sides and the place in the list are read while the transition is still
        // linked, because removal detaches it from them. Either clip can be null.
        removedTransitions_.push_back({transition, transition->GetFromBlock(), transition->GetToBlock(),
                                       transition->GetStart(), transition->GetDuration(),
                                       main->IndexOfTransition(transition)});
    }
}

void BlockRemoveCmd::TakeConnectsOf(BlockBase* block) {
    // Gathers the effect links attached to the block, so that they go with it and Revert can bring
    // them back. Links of other kinds on the same list are passed over.
    if (const GraphicItem::ConnectList* list = block->GetConnects("VIDEO_EFFECT_CONNECT")) {
        for (ConnectInfoBase* link : *list) {
            if (auto* effectLink = dynamic_cast<VideoEffectConnectInfo*>(link)) {
                connects_.Removed().insert(effectLink);
            }
        }
    }
}

bool BlockRemoveCmd::Execute(bool first) {
    VideoTrack* main = MainTrackOf(timeline_);
    if (main == nullptr) {
        return false;
    }
    if (first) {
        // Ascending order lets undo insert each block straight at its recorded index. With clips A
        // B C D and B and D removed, B goes in at 1 to give A B C, and then D fits at 3.
        std::sort(mainBlocks_.begin(), mainBlocks_.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
        // Put back in ascending list place on undo, so the list comes out as it was.
        const auto byPlace = [](const RemovedTransition& a, const RemovedTransition& b) {
            return a.place < b.place;
        };
        // Transitions selected on their own are removed too, so the command can have work to do
        // without a single block added.
        for (TransitionBlock* transition : main->GetTransitions()) {
            if (transition->HasStatusFlag(GIS_SELECTED)) {
                RecordTransition(main, transition);
            }
        }
        for (const auto& [index, block] : mainBlocks_) {
            if (auto* able = dynamic_cast<AbleVideoTrackBlock*>(block)) {
                RecordTransition(main, able->GetInTransition());
                RecordTransition(main, able->GetOutTransition());
            }
            TakeConnectsOf(block);
        }
        for (OtherBlock& other : otherBlocks_) {
            // All indexes are read before the first removal, so they refer to the full track and
            // not to one already missing some blocks.
            other.index = other.track->IndexOfChild(other.block);
            if (dynamic_cast<OverlayTrack*>(other.track) != nullptr ||
                dynamic_cast<VideoEffectTrack*>(other.track) != nullptr) {
                TakeConnectsOf(other.block);
            }
        }
        std::stable_sort(removedTransitions_.begin(), removedTransitions_.end(), byPlace);
        // Nothing on the timeline has been touched up to here, so returning false leaves it as it
        // was.
        if (mainBlocks_.empty() && otherBlocks_.empty() && removedTransitions_.empty()) {
            return false;
        }
    }
    // Both neighbours let go of the transition before it leaves the track, so a clip that stays
    // does not keep pointing to it.
    for (const RemovedTransition& removed : removedTransitions_) {
        if (removed.from != nullptr) {
            removed.from->DetachOutTransition();
        }
        if (removed.to != nullptr) {
            removed.to->DetachInTransition();
        }
        removed.transition->ClearStatusFlag(GIS_SELECTED);
        main->RemoveTransition(removed.transition);
    }
    timeline_->SetStatusFlag(GIS_BATCH_REMOVE);
    if (!mainBlocks_.empty()) {
        main->SetLengthDirty(true);
        for (const auto& [index, block] : mainBlocks_) {
            block->ClearStatusFlag(GIS_SELECTED);
            if (!first) {
                block->SetStatusFlag(GIS_MOVING);
            }
            main->RemoveChild(block);
            if (!first) {
                block->ClearStatusFlag(GIS_MOVING);
            }
        }
        // Packed once after the loop, when all gaps are there, and not after each removal.
        main->PackBlocks();
    }
    for (auto it = otherBlocks_.begin(); it != otherBlocks_.end(); ++it) {
        it->block->ClearStatusFlag(GIS_SELECTED);
        it->track->SetLengthDirty(true);
        if (!first) {
            it->block->SetStatusFlag(GIS_MOVING);
        }
        it->track->RemoveChild(it->block);
        if (!first) {
            it->block->ClearStatusFlag(GIS_MOVING);
        }
    }
    timeline_->ClearStatusFlag(GIS_BATCH_REMOVE);
    // Closing up the main track can move any clip left on it, so the links of all of them are
    // derived again. This needs the packed positions and therefore comes after PackBlocks. A redo
    // uses the sets collected here.
    if (first && !mainBlocks_.empty()) {
        for (int i = 0; i < main->GetChildCount(); ++i) {
            if (auto* block = dynamic_cast<BlockBase*>(main->GetChild(i))) {
                CollectStaleVideoEffectConnects(block, connects_.Removed());
                CollectNewVideoEffectConnects(timeline_, block, connects_.Added());
            }
        }
    }
    connects_.Apply(timeline_);
    removed_ = true;
    return true;
}

bool BlockRemoveCmd::Unexecute() {
    VideoTrack* main = MainTrackOf(timeline_);
    if (main == nullptr) {
        return false;
    }
    timeline_->UnselectAll();
    timeline_->SetStatusFlag(GIS_BATCH_INSERT);
    if (!mainBlocks_.empty()) {
        main->SetLengthDirty(true);
        // Runs in the ascending order set up by the first run, which the recorded indexes rely on.
        for (const auto& [index, block] : mainBlocks_) {
            ShowResourceOf(block);
            block->SetStatusFlag(GIS_MOVING);
            main->InsertChild(index, block);
            block->ClearStatusFlag(GIS_MOVING);
            block->SetStatusFlag(GIS_SELECTED);
        }
        main->PackBlocks();
    }
    // Put back in ascending place within each track, so every block returns to its layer.
    std::vector<const OtherBlock*> order;
    // Sorts pointers, so otherBlocks_ itself keeps the order in which blocks were added. The
    // pointers stay valid because the vector does not change in the meantime.
    for (const OtherBlock& other : otherBlocks_) {
        order.push_back(&other);
    }
    std::stable_sort(order.begin(), order.end(), [](const OtherBlock* a, const OtherBlock* b) {
        if (a->track != b->track) {
            // std::less gives a consistent order even for pointers to unrelated objects, which a
            // plain < does not promise. Which track comes first does not matter; the blocks of one
            // track only have to stand together.
            return std::less<const TrackBase*>()(a->track, b->track);
        }
        return a->index < b->index;
    });
    for (const OtherBlock* other : order) {
        ShowResourceOf(other->block);
        other->track->SetLengthDirty(true);
        other->track->InsertChild(other->index, other->block);
        other->block->SetStatusFlag(GIS_SELECTED);
    }
    // Comes after the clips are back, so each transition is linked between clips that are on the
    // track again. The list is in ascending place, so every insertion index fits.
    for (const RemovedTransition& removed : removedTransitions_) {
        if (removed.from != nullptr) {
            removed.from->SetOutTransition(removed.transition);
        }
        if (removed.to != nullptr) {
            removed.to->SetInTransition(removed.transition);
        }
        main->InsertTransition(removed.place, removed.transition);
        removed.transition->SetStatusFlag(GIS_SELECTED);
    }
    timeline_->ClearStatusFlag(GIS_BATCH_INSERT);
    connects_.Revert(timeline_);
    removed_ = false;
    return true;
}
