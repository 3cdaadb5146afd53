/*
 * Links a block to the transitions at its start and end and keeps them in step as the block moves,
 * is trimmed or changes parent. The constructor registers watchers and trim hooks on the owner,
 * and these drive most of the work later. Links run both ways: this object points at the
 * transition and the transition points back, so attaching and detaching update both sides.
 */
#include "model/AbleVideoTrackBlock.h"

#include "attr/MediaAttribute.h"
#include "model/AudioTrack.h"
#include "model/BlockCanTrime.h"
#include "base/CLog.h"
#include "model/MediaFileBlock.h"
#include "model/OverlayTrack.h"
#include "model/TransitionBlock.h"
#include "model/VideoTrack.h"

// Without an owner nothing is registered. The watchers carry this object as their user pointer, by
// which the callbacks find it again and the destructor unregisters them.
AbleVideoTrackBlock::AbleVideoTrackBlock(BlockBase* owner) : owner_(owner) {
    if (owner_ == nullptr) {
        return;
    }
    owner_->AddEventWatcher(&AbleVideoTrackBlock::OnOwnerParentChanged, GIET_PARENT_CHANGE, this);
    owner_->AddEventWatcher(&AbleVideoTrackBlock::OnOwnerMoved, GIET_MOVE, this);
    if (auto* trimmable = dynamic_cast<BlockCanTrime*>(owner_)) {
        // Keeps the time taken by transitions out of reach of a start trim. With a share of 500, a
        // limit of 2000 becomes 1500 and a limit of 300 becomes 0.
        trimmable->SetStartTrimHook([this](BlockBase*, double& /*minMs*/, double& maxMs) {
            const double share = GetTransitionShare();
            maxMs = share < maxMs ? maxMs - share : 0.0;
        });
        // The end limit is negative, so the share moves it towards zero: -2000 with a share of 500
        // becomes -1500, and -300 becomes 0.
        trimmable->SetEndTrimHook([this](BlockBase*, double& minMs, double& /*maxMs*/) {
            const double share = GetTransitionShare();
            minMs = minMs < -share ? minMs + share : 0.0;
        });
    }
}

AbleVideoTrackBlock::~AbleVideoTrackBlock() {
    if (owner_ != nullptr) {
        owner_->RemoveEventWatchers(nullptr, this);
    }
    // Copied first, because detaching clears the members. Only transitions still parented to the
    // owner are deleted here.
    TransitionBlock* in = inTransition_;
    TransitionBlock* out = outTransition_;
    DetachInTransition();
    DetachOutTransition();
    if (in != nullptr && in->GetParent() == owner_) {
        delete in;
    }
    // Comparing with in before calling GetParent matters: if both ends held the same transition,
    // it may already have been deleted above.
    if (out != nullptr && out != in && out->GetParent() == owner_) {
        delete out;
    }
}

rapidjson::Value AbleVideoTrackBlock::Serialization(rapidjson::Document& /*doc*/) {
    return rapidjson::Value(rapidjson::kObjectType);
}

int AbleVideoTrackBlock::Deserialization(const rapidjson::Value& /*value*/) {
    return 0;
}

// Null is refused and leaves the current link alone; DetachInTransition is the way to clear it. A
// different transition already held is unlinked first, so that it does not keep pointing at this
// block.
bool AbleVideoTrackBlock::SetInTransition(TransitionBlock* transition) {
    if (transition == nullptr) {
        return false;
    }
    if (inTransition_ != nullptr && inTransition_ != transition) {
        DetachInTransition();
    }
    inTransition_ = transition;
    transition->SetToBlock(this);
    return true;
}

bool AbleVideoTrackBlock::SetOutTransition(TransitionBlock* transition) {
    // Setting the same transition again changes nothing, not even the stored offset.
    if (transition != nullptr && transition == outTransition_) {
        return true;
    }
    if (transition == nullptr) {
        return false;
    }
    if (outTransition_ != nullptr && outTransition_ != transition) {
        DetachOutTransition();
    }
    outTransition_ = transition;
    transition->SetFromBlock(this);
    UpdateOutTransitionOffset();
    return true;
}

void AbleVideoTrackBlock::DetachInTransition() {
    if (inTransition_ != nullptr) {
        // The transition may bridge a newer junction by now: only cut its link to this block.
        if (inTransition_->GetToBlock() == this) {
            inTransition_->SetToBlock(nullptr);
        }
        inTransition_ = nullptr;
    }
}

void AbleVideoTrackBlock::DetachOutTransition() {
    if (outTransition_ != nullptr) {
        if (outTransition_->GetFromBlock() == this) {
            outTransition_->SetFromBlock(nullptr);
        }
        outTransition_ = nullptr;
    }
}

// Records how far into the block the outgoing transition starts, for OnOwnerMoved to restore. It
// has to run again when the transition is shifted within the block, or the next move puts it back
// at the old offset.
void AbleVideoTrackBlock::UpdateOutTransitionOffset() {
    if (outTransition_ != nullptr && owner_ != nullptr) {
        outTransitionOffsetMs_ = outTransition_->GetStart() - owner_->GetStart();
    }
}

// A transition with a block on its other side counts half, one without counts in full. An incoming
// 1000 between two blocks and an outgoing 600 with nothing after it give 500 + 600 = 1100.
double AbleVideoTrackBlock::GetTransitionShare() const {
    double share = 0.0;
    if (inTransition_ != nullptr) {
        share += inTransition_->GetFromBlock() != nullptr ? inTransition_->GetDuration() / 2.0
                                                          : inTransition_->GetDuration();
    }
    if (outTransition_ != nullptr) {
        share += outTransition_->GetToBlock() != nullptr ? outTransition_->GetDuration() / 2.0
                                                         : outTransition_->GetDuration();
    }
    return share;
}

// With a stored offset of 3500, a block moved to 2000 puts its outgoing transition at 5500. The
// incoming one is not touched here.
void AbleVideoTrackBlock::OnOwnerMoved(GraphicItem* /*item*/, void* /*data*/, int /*event*/, void* user) {
    auto* self = static_cast<AbleVideoTrackBlock*>(user);
    if (self->outTransition_ != nullptr) {
        self->outTransition_->SetStart(self->owner_->GetStart() + self->outTransitionOffsetMs_);
    }
}

// The event's data is read as the previous parent; it must be a GraphicItem pointer, since a void
// pointer cannot be checked.
void AbleVideoTrackBlock::OnOwnerParentChanged(GraphicItem* /*item*/, void* data, int /*event*/, void* user) {
    static_cast<AbleVideoTrackBlock*>(user)->HandleParentChange(static_cast<GraphicItem*>(data));
}

// Runs after the change, so the owner already reports its new parent and the old one has to be
// passed in.
void AbleVideoTrackBlock::HandleParentChange(GraphicItem* oldParent) {
    GraphicItem* newParent = owner_->GetParent();
    auto* oldTrack = dynamic_cast<MainTrackBase*>(oldParent);
    auto* newTrack = dynamic_cast<MainTrackBase*>(newParent);
    if (dynamic_cast<MediaFileBlock*>(owner_) != nullptr && oldTrack != nullptr && newTrack != nullptr) {
        oldTrack->HandOverMediaBlock(newTrack);
    }
    if (auto* oldVideoTrack = dynamic_cast<VideoTrack*>(oldParent)) {
        oldVideoTrack->PackBlocks();
        if (outTransition_ != nullptr) {
            oldVideoTrack->RemoveTransition(outTransition_);
            outTransition_->SetStatusFlag(GIS_HIDDEN);
        }
        // An incoming transition that still has a block before it stays on the track; only one
        // that belongs to this block alone leaves with it.
        if (inTransition_ != nullptr && inTransition_->GetFromBlock() == nullptr) {
            oldVideoTrack->RemoveTransition(inTransition_);
            inTransition_->SetStatusFlag(GIS_HIDDEN);
        }
    } else if (auto* newVideoTrack = dynamic_cast<VideoTrack*>(newParent)) {
        for (TransitionBlock* transition : {outTransition_, inTransition_}) {
            if (transition != nullptr) {
                newVideoTrack->AddTransition(transition);
                transition->ClearStatusFlag(GIS_HIDDEN);
            }
        }
    }
    auto* resourceBlock = dynamic_cast<BlockResource*>(owner_);
    auto* media =
        resourceBlock != nullptr ? dynamic_cast<MediaAttribute*>(resourceBlock->GetAttribute()) : nullptr;
    // Blocks without media, and blocks just taken off their parent, keep their flags as they are.
    if (media == nullptr || newParent == nullptr) {
        return;
    }
    // The kind of track decides which streams play: both on a video track, picture only on an
    // overlay track, sound only on an audio track. Any other parent returns early and leaves the
    // hidden flag untouched.
    if (dynamic_cast<VideoTrack*>(newParent) != nullptr) {
        media->setAudioEnabled(true);
        media->setVideoEnabled(true);
    } else if (dynamic_cast<OverlayTrack*>(newParent) != nullptr) {
        media->setAudioEnabled(false);
        media->setVideoEnabled(true);
    } else if (dynamic_cast<AudioTrack*>(newParent) != nullptr) {
        media->setAudioEnabled(true);
        media->setVideoEnabled(false);
    } else {
        return;
    }
    owner_->ClearStatusFlag(GIS_HIDDEN);
}
