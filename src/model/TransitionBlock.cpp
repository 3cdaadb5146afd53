/*
 * Keeps a transition linked to the clips on its two sides and works out how far it can be trimmed
 * there. The links exist on both sides, so replacing a clip or destroying the transition also
 * clears the clip's own link, provided it still names this transition. The trim limits come from
 * GetFreeRoom, which measures what the neighbours' other transitions leave uncovered.
 */
#include "model/TransitionBlock.h"

#include <algorithm>
#include <cfloat>

#include "model/AbleVideoTrackBlock.h"

namespace {
// The part of a neighbour that one of its transitions covers.
double ShareOf(const TransitionBlock* transition, bool halved) {
    // A missing transition covers nothing; a centred one covers half its length on each side, so
    // 1000 ms takes 500 ms from each clip.
    if (transition == nullptr) {
        return 0.0;
    }
    return halved ? transition->GetDuration() / 2.0 : transition->GetDuration();
}
}  // namespace

TransitionBlock::TransitionBlock(Resource* resource)
    : BlockCanTrime(resource), savedDurationMs_(DBL_MAX), savedStartMs_(DBL_MAX) {
    SetTypeName("TransitionBlock");
}

TransitionBlock::TransitionBlock(const TransitionBlock& other)
    : BlockCanTrime(other), savedDurationMs_(other.savedDurationMs_), savedStartMs_(DBL_MAX) {}

TransitionBlock::~TransitionBlock() {
    // A clip that already names another transition is left alone; without this test its newer link
    // would be cut.
    if (fromBlock_ != nullptr && fromBlock_->GetOutTransition() == this) {
        fromBlock_->DetachOutTransition();
    }
    if (toBlock_ != nullptr && toBlock_->GetInTransition() == this) {
        toBlock_->DetachInTransition();
    }
}

void TransitionBlock::SetFromBlock(AbleVideoTrackBlock* block) {
    AbleVideoTrackBlock* previous = fromBlock_;
    // The new link is stored before the old clip detaches, so fromBlock_ already names the new
    // clip while that call runs.
    fromBlock_ = block;
    if (previous != nullptr && previous != block && previous->GetOutTransition() == this) {
        previous->DetachOutTransition();
    }
}

void TransitionBlock::SetToBlock(AbleVideoTrackBlock* block) {
    AbleVideoTrackBlock* previous = toBlock_;
    toBlock_ = block;
    if (previous != nullptr && previous != block && previous->GetInTransition() == this) {
        previous->DetachInTransition();
    }
}

BlockResource* TransitionBlock::Clone() const {
    return new TransitionBlock(*this);
}

void TransitionBlock::SaveRange() {
    savedStartMs_ = GetStart();
    savedDurationMs_ = GetDuration();
}

void TransitionBlock::SetDropTargets(AbleVideoTrackBlock* from, AbleVideoTrackBlock* to) {
    dropFrom_ = from;
    dropTo_ = to;
}

double TransitionBlock::GetFreeRoom() const {
    double roomFrom = 0.0;
    double roomTo = 0.0;
    if (fromBlock_ != nullptr) {
        const TransitionBlock* in = fromBlock_->GetInTransition();
        // A from-block of 5000 ms whose centred incoming transition lasts 1000 ms, with this one
        // centred and 2000 ms long, leaves 5000 - 500 - 1000 = 3500 ms.
        roomFrom = fromBlock_->GetOwner()->GetDuration() -
                   ShareOf(in, in != nullptr && in->GetFromBlock() != nullptr) -
                   ShareOf(this, toBlock_ != nullptr);
    }
    if (toBlock_ != nullptr) {
        const TransitionBlock* out = toBlock_->GetOutTransition();
        roomTo = toBlock_->GetOwner()->GetDuration() -
                 ShareOf(out, out != nullptr && out->GetToBlock() != nullptr) -
                 ShareOf(this, fromBlock_ != nullptr);
    }
    // A centred transition needs room on both sides, so the smaller one counts. With neither link
    // the result is 0.
    if (fromBlock_ != nullptr && toBlock_ != nullptr) {
        return std::min(roomFrom, roomTo);
    }
    return fromBlock_ != nullptr ? roomFrom : roomTo;
}

void TransitionBlock::GetStartTrimLimits(double& minMs, double& maxMs) {
    minMs = 0.0;
    maxMs = 0.0;
    if (fromBlock_ != nullptr) {
        // Negative moves the start earlier and lengthens the transition into the from-block;
        // without a from-block both limits stay 0 and the start is fixed.
        minMs = -GetFreeRoom();
        maxMs = toBlock_ != nullptr ? GetDuration() / 2.0 : GetDuration();
    }
}

void TransitionBlock::GetEndTrimLimits(double& minMs, double& maxMs) {
    minMs = 0.0;
    maxMs = 0.0;
    if (toBlock_ != nullptr) {
        minMs = fromBlock_ != nullptr ? -GetDuration() / 2.0 : -GetDuration();
        maxMs = GetFreeRoom();
    }
}

bool TransitionBlock::Trim(double startDeltaMs, double endDeltaMs) {
    if (!BlockCanTrime::Trim(startDeltaMs, endDeltaMs)) {
        return false;
    }
    // Runs after the base trim has succeeded, so the from-block works from the new range; a
    // refused trim leaves its offset alone.
    if (fromBlock_ != nullptr) {
        fromBlock_->UpdateOutTransitionOffset();
    }
    return true;
}
