/*
 * Drives a drag of library items: repeated Move calls place one array on the track under the
 * pointer, and the destructor takes it off again unless DetachArray handed it over. A track set
 * with SetNewTrack takes precedence over the candidates inherited from BlockOperate. targetTrack_
 * remembers where the array stands, so a call either shifts it in place, adds it for the first
 * time or moves it across tracks.
 */
#include "model/AddResourceBlocks.h"

#include "model/MainBlockArray.h"
#include "model/MainTimeline.h"
#include "model/MainTrackBase.h"
#include "model/VideoTrack.h"

AddResourceBlocks::~AddResourceBlocks() {
    if (array_ != nullptr) {
        if (auto* track = dynamic_cast<TrackBase*>(array_->GetParent())) {
            track->RemoveChild(array_);
            track->UpdateLength(nullptr);
        }
    }
    // A parent means the timeline has taken the track in, so only a parentless one is deleted
    // here.
    if (newTrack_ != nullptr && newTrack_->GetParent() == nullptr) {
        delete newTrack_;
    }
}

bool AddResourceBlocks::Move(double y, double t) {
    if (array_ == nullptr) {
        return false;
    }
    TrackBase* target = newTrack_;
    if (target == nullptr) {
        int chosen = -1;
        if (candidates_.size() == 1) {
            chosen = candidates_.front();
        } else {
            chosen = NearestCandidate(y, timeline_->GetChildCount());
        }
        target = dynamic_cast<TrackBase*>(timeline_->GetChild(chosen));
    }
    if (target == nullptr) {
        return false;
    }
    if (target == targetTrack_) {
        return target->SetBlockStart(array_, t);
    }
    // The first placement goes through AddBlock, because MoveToTrackAt refuses a block that has no
    // parent yet.
    if (targetTrack_ == nullptr) {
        if (!target->AddBlock(array_, t)) {
            return false;
        }
        targetTrack_ = target;
        return true;
    }
    auto* mainTrack = dynamic_cast<VideoTrack*>(target);
    if (mainTrack == nullptr) {
        array_->MoveToTrackAt(target, -1, true, t);
        targetTrack_ = target;
        return true;
    }
    // At or past the track's end the array is appended at that end. Inside the track it snaps to
    // the nearer edge of the clip under t: for a clip from 1000 to 5000, t = 2500 gives 1000 and t
    // = 3000 gives 5000.
    double atMs = mainTrack->GetLength();
    if (t < atMs) {
        const BlockBase* under = nullptr;
        for (int i = 0; i < mainTrack->GetChildCount(); ++i) {
            const auto* block = dynamic_cast<const BlockBase*>(mainTrack->GetChild(i));
            if (block != nullptr && block->GetStart() < t && t < block->GetEnd()) {
                under = block;
                break;
            }
        }
        if (under == nullptr) {
            return false;
        }
        atMs = t - under->GetStart() < under->GetDuration() / 2.0 ? under->GetStart() : under->GetEnd();
        // An edge outside the visible window is refused, and the array stays where it was.
        const auto [visibleStart, visibleEnd] = timeline_->GetVisibleRange();
        if (atMs < visibleStart || atMs > visibleEnd) {
            return false;
        }
    }
    array_->MoveToTrackAt(mainTrack, -1, true, atMs);
    targetTrack_ = mainTrack;
    return true;
}
