/*
 * Measures the track once, on the first Execute, and keeps the result as absolute before and after
 * starts, so undo and redo replay the list instead of measuring again. A command built with a
 * block plans through PlanBlock, one built with a time through PlanGap, and both fill shifts_
 * through ShiftFrom. The block leaves the track before the others move, and the effect links are
 * swapped last, when the blocks have their new places.
 */
#include "edit/RippleDeleteCmd.h"

#include <algorithm>
#include <cfloat>

#include "model/MainTimeline.h"
#include "model/TrackBase.h"
#include "model/VideoEffectConnectInfo.h"

RippleDeleteCmd::RippleDeleteCmd(MainTimeline* timeline, BlockBase* block)
    : timeline_(timeline),
      track_(block != nullptr ? dynamic_cast<TrackBase*>(block->GetParent()) : nullptr),
      block_(block) {}

RippleDeleteCmd::RippleDeleteCmd(MainTimeline* timeline, TrackBase* track, double timeMs)
    : timeline_(timeline), track_(track), timeMs_(timeMs) {}

// Only records the moves, which Execute makes later, so the starts read here are the ones undo
// needs.
void RippleDeleteCmd::ShiftFrom(double fromMs, double byMs, const BlockBase* except) {
    for (int i = 0; i < track_->GetChildCount(); ++i) {
        auto* block = dynamic_cast<BlockBase*>(track_->GetChild(i));
        if (block != nullptr && block != except && block->GetStart() >= fromMs) {
            shifts_.push_back({block, block->GetStart(), block->GetStart() - byMs});
        }
    }
}

bool RippleDeleteCmd::PlanBlock() {
    const double v = block_->GetStart();
    double w = DBL_MAX;
    for (int i = 0; i < track_->GetChildCount(); ++i) {
        auto* block = dynamic_cast<BlockBase*>(track_->GetChild(i));
        if (block != nullptr && block != block_ && block->GetStart() >= v) {
            w = std::min(w, block->GetStart());
        }
    }
    // Example: deleting a block at 1000 to 3000 with the next one at 5000 gives a shift of 4000,
    // so that one lands on 1000 and one at 8000 lands on 4000. With no later block nothing shifts,
    // yet the delete still goes ahead.
    if (w < DBL_MAX) {
        ShiftFrom(v, w - v, block_);
    }
    if (const GraphicItem::ConnectList* list = block_->GetConnects("VIDEO_EFFECT_CONNECT")) {
        for (ConnectInfoBase* link : *list) {
            if (auto* effectLink = dynamic_cast<VideoEffectConnectInfo*>(link)) {
                connects_.Removed().insert(effectLink);
            }
        }
    }
    // Taken while the block is still a child, because undo inserts it again at this index.
    blockIndex_ = track_->IndexOfChild(block_);
    return true;
}

bool RippleDeleteCmd::PlanGap() {
    if (timeMs_ < 0.0) {
        return false;
    }
    // v becomes the latest end before the time, or stays 0 when no block lies before it, and w the
    // earliest start after it. Blocks at 0 to 1000 and 4000 to 6000 with the time 2500 give 1000
    // and 4000, so the later blocks move left by 3000.
    double v = 0.0;
    double w = DBL_MAX;
    for (int i = 0; i < track_->GetChildCount(); ++i) {
        auto* block = dynamic_cast<BlockBase*>(track_->GetChild(i));
        if (block == nullptr) {
            continue;
        }
        if (block->GetStart() > timeMs_) {
            w = std::min(w, block->GetStart());
        } else if (timeMs_ <= block->GetEnd()) {
            return false;  // inside a block, edges included
        } else {
            v = std::max(v, block->GetEnd());
        }
    }
    if (w < DBL_MAX) {
        ShiftFrom(v, w - v, nullptr);
    }
    // Nothing after the gap: there is nothing to close.
    return !shifts_.empty();
}

RippleDeleteCmd::~RippleDeleteCmd() {
    // A block that has a parent again is not this command's to free.
    if (deleted_ && block_ != nullptr && block_->GetParent() == nullptr) {
        delete block_;
    }
}

bool RippleDeleteCmd::Execute(bool first) {
    if (timeline_ == nullptr || track_ == nullptr) {
        return false;
    }
    if (first && !(block_ != nullptr ? PlanBlock() : PlanGap())) {
        return false;
    }
    if (block_ != nullptr) {
        block_->ClearStatusFlag(GIS_SELECTED);
        track_->RemoveChild(block_);
    }
    timeline_->SetStatusFlag(GIS_LAYOUT);
    for (const Shift& shift : shifts_) {
        shift.block->SetStatusFlag(GIS_MOVING);
        track_->SetBlockStart(shift.block, shift.startAfterMs);
        shift.block->ClearStatusFlag(GIS_MOVING);
    }
    timeline_->ClearStatusFlag(GIS_LAYOUT);
    // Both collectors judge by current positions, so they run after the moves. On redo the sets
    // are already filled.
    if (first) {
        for (const Shift& shift : shifts_) {
            CollectNewVideoEffectConnects(timeline_, shift.block, connects_.Added());
            CollectStaleVideoEffectConnects(shift.block, connects_.Removed());
        }
    }
    connects_.Apply(timeline_);
    deleted_ = true;
    return true;
}

bool RippleDeleteCmd::Unexecute() {
    if (timeline_ == nullptr || track_ == nullptr || (shifts_.empty() && block_ == nullptr)) {
        return false;
    }
    if (block_ != nullptr) {
        track_->InsertChild(blockIndex_, block_);
    }
    timeline_->SetStatusFlag(GIS_LAYOUT);
    for (const Shift& shift : shifts_) {
        shift.block->SetStatusFlag(GIS_MOVING);
        track_->SetBlockStart(shift.block, shift.startBeforeMs);
        shift.block->ClearStatusFlag(GIS_MOVING);
    }
    timeline_->ClearStatusFlag(GIS_LAYOUT);
    track_->RecalcLength();
    connects_.Revert(timeline_);
    deleted_ = false;
    return true;
}
