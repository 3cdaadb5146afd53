/*
 * Trims the start and end of a block by two signed deltas and carries its out-transition, the
 * track's times and the video-effect links along. The first Execute checks the limits and records
 * the times before and after, together with the link changes; redo trims again and reuses those
 * records. Undo puts a media clip back from its attribute copy and trims other blocks by the
 * negated deltas, then restores the saved times and links.
 */
#include "edit/MainBlockTrimeCmd.h"

#include "attr/ObjectAttribute.h"
#include "model/AbleVideoTrackBlock.h"
#include "model/BlockCanTrime.h"
#include "model/ImageFileBlock.h"
#include "model/MainTimeline.h"
#include "model/MediaFileBlock.h"
#include "model/TransitionBlock.h"
#include "model/VideoEffectBlock.h"
#include "model/VideoTrack.h"

namespace {
// Limits are compared with this slack so that a trim to exactly a limit passes.
constexpr double kLimitSlackMs = 0.001;
}  // namespace

MainBlockTrimeCmd::MainBlockTrimeCmd(MainTimeline* timeline, BlockCanTrime* block, double startDeltaMs,
                                     double endDeltaMs)
    : block_(block), startDeltaMs_(startDeltaMs), endDeltaMs_(endDeltaMs), timeline_(timeline) {
    if (auto* transition = dynamic_cast<TransitionBlock*>(block_)) {
        if (transition->GetFromBlock() != nullptr && transition->GetToBlock() != nullptr) {
            // With a block on both sides the transition grows or shrinks evenly about its middle:
            // an end delta of 100 with no start delta gives a start delta of -100. This happens
            // before the limit check, so both sides get checked.
            if (startDeltaMs_ == 0.0) {
                startDeltaMs_ = -endDeltaMs_;
            } else if (endDeltaMs_ == 0.0) {
                endDeltaMs_ = -startDeltaMs_;
            }
        }
    }
    // A trim may shorten a clip's fades to fit; the copy gives them back on undo.
    if (dynamic_cast<MediaFileBlock*>(block_) != nullptr || dynamic_cast<ImageFileBlock*>(block_) != nullptr) {
        if (block_->GetAttribute() != nullptr) {
            attributeClone_ = block_->GetAttribute()->Clone();
        }
    }
}

MainBlockTrimeCmd::~MainBlockTrimeCmd() {
    delete attributeClone_;
}

bool MainBlockTrimeCmd::WithinLimits() {
    double minMs = 0.0;
    double maxMs = 0.0;
    // A side with a zero delta is not moving, so its limits are not asked for.
    if (startDeltaMs_ != 0.0) {
        block_->GetStartTrimLimits(minMs, maxMs);
        // With a maximum of 500, a delta of 500.0005 passes and 500.01 is refused.
        if (startDeltaMs_ < minMs - kLimitSlackMs || startDeltaMs_ > maxMs + kLimitSlackMs) {
            return false;
        }
    }
    if (endDeltaMs_ != 0.0) {
        block_->GetEndTrimLimits(minMs, maxMs);
        if (endDeltaMs_ < minMs - kLimitSlackMs || endDeltaMs_ > maxMs + kLimitSlackMs) {
            return false;
        }
    }
    return true;
}

// Moves the out-transition by the difference between the two deltas. For a start delta of 200 and
// an end delta of -300, the trim has already carried it by 200; the shift of -500 brings the total
// to -300, the same as the clip's end. Undo passes the opposite difference. Blocks without an
// out-transition are left alone.
void MainBlockTrimeCmd::ShiftOutTransition(double deltaMs, bool flagMoving) {
    auto* able = dynamic_cast<AbleVideoTrackBlock*>(block_);
    TransitionBlock* out = able != nullptr ? able->GetOutTransition() : nullptr;
    if (out == nullptr) {
        return;
    }
    if (flagMoving) {
        out->SetStatusFlag(GIS_MOVING);
    }
    out->SetStart(out->GetStart() + deltaMs);
    if (flagMoving) {
        out->ClearStatusFlag(GIS_MOVING);
    }
    able->UpdateOutTransitionOffset();
}

bool MainBlockTrimeCmd::Execute(bool first) {
    if (block_ == nullptr || timeline_ == nullptr) {
        return false;
    }
    // Checked before anything moves: a refused trim leaves the timeline as it was.
    if (first && !WithinLimits()) {
        return false;
    }
    if (first) {
        // Saved before Trim changes anything, because undo restores the track from it.
        timesBefore_.Save(block_->GetParent());
        block_->SetStatusFlag(GIS_MOVING);
    }
    // Only the first run raises the moving flag, so only that run has to lower it when the trim is
    // refused.
    if (!block_->Trim(startDeltaMs_, endDeltaMs_)) {
        if (first) {
            block_->ClearStatusFlag(GIS_MOVING);
        }
        return false;
    }
    // The trim's move event carried the out-transition along with the start; it follows the end.
    ShiftOutTransition(endDeltaMs_ - startDeltaMs_, first);
    if (first) {
        block_->ClearStatusFlag(GIS_MOVING);
    }
    auto* track = dynamic_cast<TrackBase*>(block_->GetParent());
    if (track != nullptr) {
        track->UpdateLength(block_);
    }
    // Recorded after UpdateLength has settled the track. A redo puts these times back instead of
    // relying on its own recalculation.
    if (first) {
        timesAfter_.Save(track);
    } else {
        timesAfter_.Restore(track);
    }
    if (first) {
        const uint64_t type = block_->GetTypeid();
        if (type == MediaFileBlock::kTypeId || type == ImageFileBlock::kTypeId ||
            type == VideoEffectBlock::kTypeId) {
            // On a VideoTrack the blocks from the trimmed one onwards are examined, as a trim can
            // shift those behind it. With starts at 0, 1000 and 2000 and the middle block trimmed,
            // those at 1000 and 2000 are looked at. On other tracks the trimmed block alone is
            // enough.
            if (auto* main = dynamic_cast<VideoTrack*>(track)) {
                for (int i = 0; i < main->GetChildCount(); ++i) {
                    auto* block = dynamic_cast<BlockBase*>(main->GetChild(i));
                    if (block != nullptr && block->GetStart() >= block_->GetStart()) {
                        CollectNewVideoEffectConnects(timeline_, block, connects_.Added());
                        CollectStaleVideoEffectConnects(block, connects_.Removed());
                    }
                }
            } else {
                CollectNewVideoEffectConnects(timeline_, block_, connects_.Added());
                CollectStaleVideoEffectConnects(block_, connects_.Removed());
            }
        }
    }
    // Runs on redo too, with the links gathered the first time.
    connects_.Apply(timeline_);
    return true;
}

bool MainBlockTrimeCmd::Unexecute() {
    if (block_ == nullptr || timeline_ == nullptr) {
        return false;
    }
    auto* track = dynamic_cast<TrackBase*>(block_->GetParent());
    auto* media = dynamic_cast<MediaFileBlock*>(block_);
    if (media != nullptr && attributeClone_ != nullptr) {
        // The out-transition goes back with the clip's end; the copy gives back the cut.
        ShiftOutTransition(startDeltaMs_ - endDeltaMs_, true);
        block_->CopyAttributeFrom(attributeClone_);
        // Copying the attribute does not stand in for the start: a start delta of 200 that took
        // the clip from 1000 to 1200 is subtracted here. On a VideoTrack this step is left out and
        // the saved times are restored below.
        if (dynamic_cast<VideoTrack*>(track) == nullptr) {
            block_->SetStart(block_->GetStart() - startDeltaMs_);
        }
    } else {
        // Deltas of 200 and -300 are undone as -200 and 300, under the same moving flag as in the
        // first run.
        block_->SetStatusFlag(GIS_MOVING);
        block_->Trim(-startDeltaMs_, -endDeltaMs_);
        ShiftOutTransition(startDeltaMs_ - endDeltaMs_, true);
        block_->ClearStatusFlag(GIS_MOVING);
    }
    if (track != nullptr) {
        track->UpdateLength(block_);
    }
    if (media == nullptr && attributeClone_ != nullptr) {
        // A picture goes back by trimming (its bookmarks follow the start); its fades come from the copy.
        block_->CopyAttributeFrom(attributeClone_);
    }
    // Comes after UpdateLength, so that the saved times have the last word over recalculated ones.
    timesBefore_.Restore(track);
    connects_.Revert(timeline_);
    return true;
}
