/*
 * Moves a group of dragged blocks, or one transition, live on the timeline and undoes it all on
 * destruction unless Release was called first. Each record holds the block's original place, for
 * the undo, and a proposed start; a block's target is its proposed start shifted by the distance
 * between the anchor's proposed start and the pointer time. MoveBlocks shifts the group in time
 * while the pointer stays in one row and moves it to another track when the row changes. On the
 * main track the group is packed without gaps; elsewhere it gets its original spacing back. The
 * timeline and the blocks must outlive this object.
 */
#include "model/DragBlocks.h"

#include <algorithm>
#include <cmath>

#include "attr/ObjectAttribute.h"
#include "model/MainTimeline.h"
#include "model/TrackBase.h"
#include "model/TransitionBlock.h"
#include "model/VideoTrack.h"

namespace {
constexpr double kDragBlocksTimeEpsilonMs = 0.001;

bool ByInitialStart(const std::unique_ptr<DragBlocks::Record>& a,
                    const std::unique_ptr<DragBlocks::Record>& b) {
    return a->initialStartMs < b->initialStartMs;
}

// Sets the timeline's layout bit for one pass and clears it afterwards.
class LayoutPass {
public:
    // Clears the bit on early returns too. Passes should not be nested, as the end of the inner
    // one would clear the bit for the outer.
    explicit LayoutPass(MainTimeline* timeline) : timeline_(timeline) {
        timeline_->SetStatusFlag(GIS_LAYOUT);
    }
    ~LayoutPass() { timeline_->ClearStatusFlag(GIS_LAYOUT); }
    LayoutPass(const LayoutPass&) = delete;
    LayoutPass& operator=(const LayoutPass&) = delete;

private:
    MainTimeline* timeline_;
};
}  // namespace

DragBlocks::~DragBlocks() {
    // After Release the lists are empty and the transition is null, so only the track lengths are
    // refreshed. Otherwise kept blocks get their start back, records return to their source track,
    // and the transition follows.
    timeline_->SetStatusFlag(GIS_LAYOUT);
    for (const auto& [block, startMs] : kept_) {
        block->SetStart(startMs);
    }
    for (const auto& record : records_) {
        record->block->ClearStatusFlag(GIS_ARRAY);
        record->block->SetStatusFlag(GIS_SELECTED);
        record->block->MoveToTrackAt(record->sourceTrack, -1, false, record->initialStartMs);
    }
    VideoTrack* mainTrack = timeline_->GetMainVideoTrack();
    if (transition_ != nullptr) {
        transition_->ClearStatusFlag(GIS_ARRAY);
        transition_->SetStatusFlag(GIS_SELECTED);
        // Skips the attribute when the length is unchanged, within a microsecond; the attribute
        // takes seconds.
        if (std::fabs(transition_->GetDuration() - transitionDurationMs_) > kDragBlocksTimeEpsilonMs &&
            transition_->GetAttribute() != nullptr) {
            transition_->GetAttribute()->SetPlayDuration(transitionDurationMs_ / 1000.0);
        }
        if (mainTrack != nullptr) {
            mainTrack->SetBlockStart(transition_, transitionStartMs_);
        }
    }
    // Sorting has to wait until the starts are back, since they decide the order.
    if (!kept_.empty() && mainTrack != nullptr) {
        mainTrack->SortByStart();
    }
    for (int i = 0; i < timeline_->GetChildCount(); ++i) {
        if (auto* track = dynamic_cast<TrackBase*>(timeline_->GetChild(i))) {
            track->UpdateLength(nullptr);
        }
    }
    timeline_->ClearStatusFlag(GIS_LAYOUT);
}

void DragBlocks::AddRecord(TrackBase* sourceTrack, BlockBase* block) {
    auto record = std::make_unique<Record>();
    record->sourceTrack = sourceTrack;
    record->proposedStartMs = block->GetStart();
    // The proposed start is rewritten by the layouts; this one stays as the value to return to.
    record->initialStartMs = block->GetStart();
    record->block = block;
    records_.push_back(std::move(record));
}

void DragBlocks::AddKeptBlock(BlockBase* block) {
    kept_.emplace_back(block, block->GetStart());
}

void DragBlocks::SortRecordsByStart() {
    std::stable_sort(records_.begin(), records_.end(), ByInitialStart);
}

void DragBlocks::SetTransition(TransitionBlock* transition) {
    transition_ = transition;
    transitionStartMs_ = transition->GetStart();
    transitionDurationMs_ = transition->GetDuration();
}

void DragBlocks::Release() {
    // Accepts the drag: with nothing left to restore, the destructor leaves the blocks where they
    // are.
    records_.clear();
    kept_.clear();
    transition_ = nullptr;
}

DragBlocks::Record* DragBlocks::FindRecord(const BlockBase* block) const {
    for (const auto& record : records_) {
        if (record->block == block) {
            return record.get();
        }
    }
    return nullptr;
}

double DragBlocks::RaiseTime(double anchorStartMs, double t) const {
    for (const auto& record : records_) {
        // Keeps the whole group at or after zero. With proposed starts of 1000 and 4000 and the
        // later block as anchor, t is at least 3000, which puts the earlier block at 0.
        t = std::max(t, anchorStartMs - record->proposedStartMs);
    }
    return t;
}

void DragBlocks::LayOutMainTrackRecords(const Record* anchor) {
    VideoTrack* mainTrack = timeline_->GetMainVideoTrack();
    std::vector<Record*> onMain;
    for (const auto& record : records_) {
        if (record->sourceTrack == mainTrack) {
            onMain.push_back(record.get());
        }
    }
    if (onMain.size() < 2) {
        return;
    }
    std::stable_sort(onMain.begin(), onMain.end(),
                     [](const Record* a, const Record* b) { return a->initialStartMs < b->initialStartMs; });
    // Closes the gaps around the anchor, or around the earliest block when the anchor is on
    // another track. Starts 0, 5000, 9000 with lengths 2000, 3000, 1000 and the middle one as
    // anchor become 3000, 5000, 8000. Only the proposals change here.
    size_t pivot = 0;
    for (size_t k = 0; k < onMain.size(); ++k) {
        if (onMain[k] == anchor) {
            pivot = k;
        }
    }
    onMain[pivot]->proposedStartMs = onMain[pivot]->initialStartMs;
    for (size_t k = pivot; k-- > 0;) {
        onMain[k]->proposedStartMs = onMain[k + 1]->proposedStartMs - onMain[k]->block->GetDuration();
    }
    for (size_t k = pivot + 1; k < onMain.size(); ++k) {
        onMain[k]->proposedStartMs = onMain[k - 1]->proposedStartMs + onMain[k - 1]->block->GetDuration();
    }
}

bool DragBlocks::LayOutForMainTrack(Record* anchor, double& anchorStartMs) {
    // Computed once per drag, so the group has the same packing each time it returns to the main
    // track. anchorStartMs is written only on that first run, which is why the caller reads the
    // anchor's proposal again.
    if (!layoutDone_) {
        std::stable_sort(records_.begin(), records_.end(), ByInitialStart);
        size_t pivot = 0;
        for (size_t k = 0; k < records_.size(); ++k) {
            if (records_[k].get() == anchor) {
                pivot = k;
            }
        }
        records_[pivot]->layoutStartMs = records_[pivot]->initialStartMs;
        for (size_t k = pivot; k-- > 0;) {
            records_[k]->layoutStartMs = records_[k + 1]->layoutStartMs - records_[k]->block->GetDuration();
        }
        for (size_t k = pivot + 1; k < records_.size(); ++k) {
            records_[k]->layoutStartMs =
                records_[k - 1]->layoutStartMs + records_[k - 1]->block->GetDuration();
        }
        const double firstMs = records_.front()->layoutStartMs;
        // Packing can run below zero when blocks from several tracks overlap: an anchor at 1000
        // after a block of 3000 ms puts that block at -2000, so both shift by 2000, to 0 and 3000.
        if (firstMs < 0.0) {
            for (const auto& record : records_) {
                record->layoutStartMs -= firstMs;
            }
        }
        anchorStartMs = anchor->layoutStartMs;
        layoutDone_ = true;
    }
    LayoutPass pass(timeline_);
    for (const auto& record : records_) {
        record->proposedStartMs = record->layoutStartMs;
        record->block->SetStart(record->layoutStartMs);
    }
    return true;
}

bool DragBlocks::MoveBlocks(BlockBase* anchor, double y, double t) {
    Record* anchorRecord = FindRecord(anchor);
    if (anchorRecord == nullptr) {
        return false;
    }
    double anchorStartMs = anchorRecord->proposedStartMs;
    if (anchorStartMs < 0.0) {
        return false;
    }
    t = RaiseTime(anchorStartMs, t);
    VideoTrack* mainTrack = timeline_->GetMainVideoTrack();
    // First call of the drag: the row starts as the anchor's own track and the time as t, so
    // staying in that row moves nothing yet.
    if (targetIndex_ == -1) {
        const auto* track = dynamic_cast<const TrackBase*>(anchor->GetParent());
        targetIndex_ = track != nullptr ? timeline_->IndexOfTrack(track) : -1;
        LayOutMainTrackRecords(anchorRecord->sourceTrack == mainTrack ? anchorRecord : nullptr);
        anchorStartMs = anchorRecord->proposedStartMs;
        lastTimeMs_ = t;
    }
    const int k = static_cast<int>(std::floor(y));
    bool result = true;

    if (k == targetIndex_ || candidates_.empty()) {
        if (std::fabs(t - lastTimeMs_) > kDragBlocksTimeEpsilonMs) {
            LayoutPass pass(timeline_);
            const bool earlier = t < lastTimeMs_;
            const size_t count = records_.size();
            for (size_t n = 0; n < count; ++n) {
                // Going earlier starts with the first record and going later with the last, so
                // each block moves into room its neighbour has just left. This needs the records
                // in start order.
                const Record& record = *records_[earlier ? n : count - 1 - n];
                auto* track = dynamic_cast<TrackBase*>(record.block->GetParent());
                if (track == nullptr ||
                    !track->SetBlockStart(record.block, record.proposedStartMs - anchorStartMs + t)) {
                    result = false;
                }
            }
            lastTimeMs_ = t;
        }
        return result;
    }

    const int chosen = NearestCandidate(y, timeline_->GetChildCount());
    auto* target = dynamic_cast<TrackBase*>(timeline_->GetChild(chosen));
    if (chosen < 0 || target == nullptr) {
        LayoutPass pass(timeline_);
        for (const auto& record : records_) {
            record->sourceTrack->SetBlockStart(record->block, record->proposedStartMs - anchorStartMs + t);
        }
    } else {
        if (target != mainTrack) {
            LayoutPass pass(timeline_);
            for (const auto& record : records_) {
                // Drops the main track's packing, so the group lands with its original gaps.
                record->proposedStartMs = record->initialStartMs;
                record->block->SetStart(record->initialStartMs);
            }
            anchorStartMs = anchorRecord->proposedStartMs;
        } else {
            // Snaps to a junction between clips, or to the end of the track when t is over none.
            // In a clip at 2000-6000, a t of 3500 gives 2000, while 4000, exactly the middle,
            // gives 6000.
            double snappedMs = mainTrack->GetLength();
            for (int i = 0; i < mainTrack->GetChildCount(); ++i) {
                const auto* block = dynamic_cast<const BlockBase*>(mainTrack->GetChild(i));
                if (block != nullptr && block->GetStart() <= t && t < block->GetEnd()) {
                    snappedMs = t - block->GetStart() < block->GetDuration() / 2.0 ? block->GetStart()
                                                                                   : block->GetEnd();
                    break;
                }
            }
            const auto [visibleStart, visibleEnd] = timeline_->GetVisibleRange();
            // Leaves before any block moves and with targetIndex_ unchanged, so the next call
            // tries the row again.
            if (snappedMs < visibleStart || snappedMs > visibleEnd) {
                return false;
            }
            LayOutForMainTrack(anchorRecord, anchorStartMs);
            anchorStartMs = anchorRecord->proposedStartMs;
            t = snappedMs;
        }
        // The layout may have changed the offsets from the anchor, so the lower bound is worked
        // out again.
        t = RaiseTime(anchorStartMs, t);
        LayoutPass pass(timeline_);
        int index = -1;
        if (target == mainTrack) {
            // The group goes in at the junction the pointer chose, whichever dragged clip it holds.
            index = target->GetInsertIndexAt(t);
        }
        for (const auto& record : records_) {
            if (!record->block->MoveToTrackAt(target, index, true,
                                              record->proposedStartMs - anchorStartMs + t)) {
                result = false;
            }
            // Successive records take successive places, such as 2, 3, 4; off the main track the
            // index stays -1.
            if (index >= 0) {
                ++index;
            }
        }
    }
    // Stores the row under the pointer, not the chosen track, so further calls in that row only
    // shift the group in time, even when the nearest candidate was elsewhere.
    targetIndex_ = k;
    return result;
}

bool DragBlocks::MoveTransition(double y, double t) {
    VideoTrack* mainTrack = timeline_->GetMainVideoTrack();
    // A transition moves only along the main track, and only while the pointer is above position
    // 1.0.
    if (y >= 1.0 || mainTrack == nullptr || transition_ == nullptr) {
        return false;
    }
    return mainTrack->SetBlockStart(transition_, t);
}
