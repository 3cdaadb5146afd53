/*
 * Replays a drag in both directions from records of each block's track and start before and after.
 * The Add and Set methods must fill these records before the first Execute, which finishes the
 * placement, relinks and refits the main track's transitions, and collects the effect links that
 * changed. That run also stores the transition timings, the child orders and the transition order,
 * and redo writes these back instead of computing them again. Unexecute returns the blocks to
 * their recorded starts and places the transitions by their recorded durations. Whether the move
 * currently stands decides if the destructor may free detached transitions.
 */
#include "edit/MoveBlockCmd.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "model/AbleVideoTrackBlock.h"
#include "model/MainTimeline.h"
#include "model/TransitionBlock.h"
#include "model/VideoEffectBlock.h"
#include "model/VideoEffectTrack.h"
#include "model/VideoTrack.h"

namespace {
constexpr double kTimeEpsilonMs = 0.001;
constexpr uint64_t kDragged = GIS_ARRAY;  // 0x10: taking part in a drag

// Orders the clips by start; a moved clip goes before a clip that starts at the same time (the
// track packed the others up to its place while it was away).
void SortByStart(VideoTrack* track, const std::set<const GraphicItem*>& moved) {
    track->SortChildren([&moved](const GraphicItem* a, const GraphicItem* b) {
        const double startA = static_cast<const BlockBase*>(a)->GetStart();
        const double startB = static_cast<const BlockBase*>(b)->GetStart();
        if (std::fabs(startA - startB) > kTimeEpsilonMs) {
            return startA < startB;
        }
        // Starts of 2000 and 2000.0005 count as equal, so a moved clip sorts ahead of an unmoved
        // one there. Two moved or two unmoved clips compare as equivalent.
        return moved.count(a) != 0 && moved.count(b) == 0;
    });
}

AbleVideoTrackBlock* AbleOf(BlockBase* block) {
    return dynamic_cast<AbleVideoTrackBlock*>(block);
}
}  // namespace

MoveBlockCmd::MoveBlockCmd(MainTimeline* timeline, bool notYetMoved)
    : MainTimelineCommand(timeline), notYetMoved_(notYetMoved) {}

MoveBlockCmd::~MoveBlockCmd() {
    // While the drop stands, a transition it displaced and the out-transitions that clips took off
    // the main video track are on no track: the command is the only one that still knows them.
    // Undone, they stand on the track again (or another move has taken them since) and are not ours.
    if (!executed_) {
        return;
    }
    // A set is used because two records may name the same transition, which must be deleted only
    // once.
    std::set<TransitionBlock*> orphans;
    if (transitionMove_ != nullptr && transitionMove_->displaced != nullptr) {
        orphans.insert(transitionMove_->displaced);
    }
    for (const BlockMove& move : moves_) {
        if (move.outTransition != nullptr) {
            orphans.insert(move.outTransition);
        }
    }
    for (TransitionBlock* transition : orphans) {
        // A transition that has a track or a clip again is in use elsewhere, so only one with
        // neither is freed.
        if (transition->GetParent() == nullptr && transition->GetFromBlock() == nullptr &&
            transition->GetToBlock() == nullptr) {
            delete transition;
        }
    }
}

std::set<const GraphicItem*> MoveBlockCmd::MovedBlocks() const {
    std::set<const GraphicItem*> moved;
    for (const BlockMove& move : moves_) {
        moved.insert(move.block);
    }
    return moved;
}

VideoTrack* MoveBlockCmd::MainTrack() const {
    return timeline_ != nullptr ? dynamic_cast<VideoTrack*>(timeline_->GetChild(0)) : nullptr;
}

bool MoveBlockCmd::AddBlockMove(TrackBase* track, BlockBase* block, double timeMs) {
    auto* parent = block != nullptr ? dynamic_cast<TrackBase*>(block->GetParent()) : nullptr;
    if (parent == nullptr) {
        return false;
    }
    BlockMove move;
    move.trackBefore = track;
    move.trackAfter = parent;
    move.block = block;
    // The meaning of timeMs depends on the mode. With timeMs 1000 and the block standing at 4000,
    // a finished drop records 1000 before and 4000 after, while a block not yet moved records 4000
    // before and 1000 after.
    move.startBeforeMs = notYetMoved_ ? block->GetStart() : timeMs;
    move.startAfterMs = notYetMoved_ ? timeMs : block->GetStart();
    if (track != parent && dynamic_cast<VideoTrack*>(track) != nullptr) {
        if (AbleVideoTrackBlock* able = AbleOf(block)) {
            move.outTransition = able->GetOutTransition();
            TransitionBlock* in = able->GetInTransition();
            // An in-transition with a from-clip is found again through that clip's out-transition
            // when the track is relinked. One without a from-clip has no such route, so it is
            // recorded here.
            if (in != nullptr && in->GetFromBlock() == nullptr) {
                move.leadingTransition = in;
            }
        }
    }
    // The record is kept even when the answer below is false because nothing changed. That
    // comparison is exact, without the tolerance used for shifted blocks.
    moves_.push_back(move);
    return timeMs != block->GetStart() || parent != track;
}

bool MoveBlockCmd::SetMainTrackMove(TransitionBlock* displaced, TransitionBlock* dragged) {
    if (dragged == nullptr || dragged == displaced) {
        return false;
    }
    auto record = std::make_unique<TransitionMove>();
    record->displaced = displaced;
    VideoTrack* main = MainTrack();
    // The place must be read while the displaced transition is still in the track's list, because
    // undo inserts it there again. It stays -1 if nothing was displaced.
    record->displacedPlace =
        main != nullptr && displaced != nullptr ? main->IndexOfTransition(displaced) : -1;
    record->dragged = dragged;
    std::tie(record->savedStartMs, record->savedDurationMs) = dragged->GetSavedRange();
    record->from = dragged->GetFromBlock();
    record->to = dragged->GetToBlock();
    // The current range is the result of the drop and is needed for redo; the saved range and the
    // present from and to clips describe the state that undo returns to.
    record->droppedStartMs = dragged->GetStart();
    record->droppedDurationMs = dragged->GetDuration();
    std::tie(record->dropFrom, record->dropTo) = dragged->GetDropTargets();
    transitionMove_ = std::move(record);
    return true;
}

void MoveBlockCmd::AddShiftedBlock(BlockBase* block, double startBeforeMs) {
    if (block != nullptr && std::fabs(block->GetStart() - startBeforeMs) > kTimeEpsilonMs) {
        // The map holds one pair per block, so a second call for the same block replaces the
        // earlier pair.
        shiftedBlocks_[block] = {startBeforeMs, block->GetStart()};
    }
}

void MoveBlockCmd::ApplyTransitionMove(VideoTrack* main, bool first) {
    TransitionMove& move = *transitionMove_;
    main->RemoveTransition(move.displaced);
    // The old clips let go before the drop targets take the transition. If a clip is in both
    // pairs, detaching later would cut the link just made.
    if (move.from != nullptr) {
        move.from->DetachOutTransition();
    }
    if (move.to != nullptr) {
        move.to->DetachInTransition();
    }
    // On the first run the drag has already given the transition its dropped range. On redo it
    // still has the range undo gave it, so duration and start are written again.
    if (!first) {
        move.dragged->SetStatusFlag(GIS_MOVING);
        move.dragged->SyncAttributeDuration(move.droppedDurationMs);
        main->SetBlockStart(move.dragged, move.droppedStartMs);
        move.dragged->ClearStatusFlag(GIS_MOVING);
    }
    if (move.dropFrom != nullptr) {
        move.dropFrom->SetOutTransition(move.dragged);
    }
    if (move.dropTo != nullptr) {
        move.dropTo->SetInTransition(move.dragged);
    }
    move.dragged->SetStatusFlag(GIS_SELECTED);
    move.dragged->ClearStatusFlag(kDragged);
}

void MoveBlockCmd::RevertTransitionMove(VideoTrack* main) {
    TransitionMove& move = *transitionMove_;
    // The drop targets are settled first: they take the displaced transition back, or end up with
    // none if there was none. The original clips take the dragged one only at the end, so their
    // link wins if a clip is in both pairs.
    if (move.displaced != nullptr) {
        main->InsertTransition(move.displacedPlace, move.displaced);
        if (move.dropFrom != nullptr) {
            move.dropFrom->SetOutTransition(move.displaced);
        }
        if (move.dropTo != nullptr) {
            move.dropTo->SetInTransition(move.displaced);
        }
    } else {
        if (move.dropFrom != nullptr) {
            move.dropFrom->DetachOutTransition();
        }
        if (move.dropTo != nullptr) {
            move.dropTo->DetachInTransition();
        }
    }
    move.dragged->SetStatusFlag(GIS_MOVING);
    move.dragged->SyncAttributeDuration(move.savedDurationMs);
    main->SetBlockStart(move.dragged, move.savedStartMs);
    move.dragged->ClearStatusFlag(GIS_MOVING);
    move.dragged->SetStatusFlag(GIS_SELECTED);
    if (move.from != nullptr) {
        move.from->SetOutTransition(move.dragged);
    }
    if (move.to != nullptr) {
        move.to->SetInTransition(move.dragged);
    }
}

// Uses the main-track clip that landed earliest as the reference for the blocks dragged with it.
// Nothing is adjusted if a block changed track or if no moved block is on a main video track,
// since no single displacement would then fit.
void MoveBlockCmd::FollowMainTrackMove() {
    const BlockMove* lead = nullptr;
    for (const BlockMove& move : moves_) {
        if (move.trackBefore != move.trackAfter) {
            return;
        }
        if (dynamic_cast<VideoTrack*>(move.trackAfter) != nullptr &&
            (lead == nullptr || move.startAfterMs < lead->startAfterMs)) {
            lead = &move;
        }
    }
    if (lead == nullptr) {
        return;
    }
    // Blocks dragged along with main-track clips follow the clip's real displacement.
    const double deltaMs = lead->startAfterMs - lead->startBeforeMs;
    for (BlockMove& move : moves_) {
        if (dynamic_cast<VideoTrack*>(move.trackAfter) == nullptr) {
            // If the lead clip went from 5000 to 3000, a block recorded at 5200 lands at 3200,
            // wherever the drop had left it. The corrected value is stored in the record, so redo
            // repeats it.
            move.startAfterMs = move.startBeforeMs + deltaMs;
            move.block->SetStatusFlag(GIS_MOVING);
            move.block->SetStart(move.startAfterMs);
            move.block->ClearStatusFlag(GIS_MOVING);
        }
    }
}

// Works out the fitted ranges in the map only; the transitions themselves are changed later by the
// relinking code. The links must already follow the new clip order, because both passes read them.
// The third value of each entry stays the duration before fitting, which undo needs.
void MoveBlockCmd::ComputeTimings(VideoTrack* track) {
    timings_.clear();
    for (TransitionBlock* t : track->GetTransitions()) {
        timings_[t] = {t->GetStart(), t->GetEnd(), t->GetDuration()};
    }
    // Pass A: no transition reaches past the end of the clip it runs into.
    for (int i = 0; i < track->GetChildCount(); ++i) {
        auto* block = dynamic_cast<BlockBase*>(track->GetChild(i));
        AbleVideoTrackBlock* able = AbleOf(block);
        if (able == nullptr) {
            continue;
        }
        const double startMs = block->GetStart();
        const double endMs = block->GetEnd();
        if (TransitionBlock* in = able->GetInTransition(); in != nullptr && timings_.count(in) != 0) {
            auto& [s, e, d] = timings_[in];
            double overhangMs = 0.0;
            // Cutting the same amount from both ends keeps the transition centred on the cut. For
            // a clip from 4100 to 5000 and a transition from 3000 to 5200, the overhang is 200 and
            // the result is 3200 to 5000.
            if (in->GetEnd() > endMs - kTimeEpsilonMs) {
                overhangMs = in->GetEnd() - endMs;
            } else if (startMs + kTimeEpsilonMs >= in->GetEnd()) {
                e += in->GetDuration();
                overhangMs = std::max(e - endMs, 0.0);
            }
            // A transition without a from-clip has nothing before it to give way, so its start
            // stays and only its end is cut.
            if (in->GetFromBlock() != nullptr) {
                s += overhangMs;
            }
            e -= overhangMs;
        }
        // With no clip to run into, the out-transition has to stop at its clip's end. One from
        // 3500 to 4500 on a clip ending at 4000 becomes 3500 to 4000.
        if (TransitionBlock* out = able->GetOutTransition();
            out != nullptr && out->GetToBlock() == nullptr && timings_.count(out) != 0) {
            std::get<1>(timings_[out]) = endMs;
        }
    }
    // Pass B: a clip's two transitions do not overlap.
    for (int i = 0; i < track->GetChildCount(); ++i) {
        auto* block = dynamic_cast<BlockBase*>(track->GetChild(i));
        AbleVideoTrackBlock* able = AbleOf(block);
        TransitionBlock* in = able != nullptr ? able->GetInTransition() : nullptr;
        TransitionBlock* out = able != nullptr ? able->GetOutTransition() : nullptr;
        if (in == nullptr || out == nullptr || timings_.count(in) == 0 || timings_.count(out) == 0) {
            continue;
        }
        // These are references into the map, so this pass starts from the ranges the first pass
        // corrected and writes its own corrections in place.
        auto& [s1, e1, d1] = timings_[in];
        auto& [s2, e2, d2] = timings_[out];
        if (e1 <= s2) {
            continue;
        }
        const double endMs = block->GetEnd();
        // The in-transition leaves room before the clip's end, so only the out-transition shrinks,
        // evenly around that end. With the clip ending at 5000, an in-transition ending at 4600
        // and an out-transition from 4400 to 5600, the latter becomes 4600 to 5400.
        if (endMs > e1) {
            s2 = e1;
            if (out->GetToBlock() != nullptr) {
                e2 = 2.0 * endMs - e1;
            }
        } else {
            // The in-transition fills the clip to its end, so both give up half of the stretch
            // after the out-transition's start. With the clip and in-transition ending at 5000 and
            // an out-transition from 4400 to 5600, the half is 300: they meet at 4700 and the
            // out-transition ends at 5300.
            const double halfMs = (endMs - s2) * 0.5;
            // An in-transition that starts at 0 keeps that start and is shortened only at its end.
            if (s1 > 0.0) {
                s1 += halfMs;
            }
            e1 -= halfMs;
            s2 += halfMs;
            if (out->GetToBlock() != nullptr) {
                e2 -= halfMs;
            }
        }
    }
}

// Rebuilds the in-links from the clip order: a clip keeps its out-transition, and the next clip
// receives it as its in-transition. The first run passes compute to fit new ranges, undo passes
// restore to return to the recorded durations, and redo passes neither and writes the stored
// ranges again.
void MoveBlockCmd::RelinkMainTrackTransitions(VideoTrack* track, bool compute, bool restore) {
    // No clip has this transition as its out-transition, so walking the clips would not find it;
    // it has to be looked up in the track's list.
    TransitionBlock* leading = nullptr;
    for (TransitionBlock* t : track->GetTransitions()) {
        if (t->GetFromBlock() == nullptr) {
            leading = t;
            break;
        }
    }
    // The in-links are cleared beforehand because the loop below sets one only where a transition
    // is carried over. A clip whose new predecessor has no out-transition would otherwise keep the
    // link to its former neighbour.
    for (int i = 0; i < track->GetChildCount(); ++i) {
        if (AbleVideoTrackBlock* able = AbleOf(dynamic_cast<BlockBase*>(track->GetChild(i)))) {
            able->DetachInTransition();
        }
    }
    TransitionBlock* carried = leading;
    for (int i = 0; i < track->GetChildCount(); ++i) {
        AbleVideoTrackBlock* able = AbleOf(dynamic_cast<BlockBase*>(track->GetChild(i)));
        if (able == nullptr) {
            continue;
        }
        if (carried != nullptr) {
            able->SetInTransition(carried);
        }
        carried = able->GetOutTransition();
    }
    // What is still carried after the last clip runs into nothing, so its old to-clip must be
    // cleared; the fitting and the undo placement both test for that.
    if (carried != nullptr) {
        carried->SetToBlock(nullptr);
    }
    if (compute && !track->GetTransitions().empty()) {
        ComputeTimings(track);
    }
    for (auto& [t, timing] : timings_) {
        const auto [s, e, d] = timing;
        AbleVideoTrackBlock* from = t->GetFromBlock();
        if (!restore) {
            t->SetStart(s);
            t->SyncAttributeDuration(e - s);
        } else {
            t->SyncAttributeDuration(d);
            if (from != nullptr) {
                const double fromEndMs = from->GetOwner()->GetEnd();
                // With a from-clip ending at 4000 and a duration of 1000, the transition starts at
                // 3500 if another clip follows, centred on the cut, and at 3000 if none does,
                // ending with its clip.
                t->SetStart(t->GetToBlock() != nullptr ? fromEndMs - d * 0.5 : fromEndMs - d);
            } else {
                t->SetStart(0.0);
            }
        }
        // This comes after start and duration have been written, so the clip's offset is taken
        // from the final range.
        if (from != nullptr) {
            from->UpdateOutTransitionOffset();
        }
    }
}

// Runs once, when the blocks stand at their final places. Redo and undo then switch the two
// collected sets without examining the layout again.
void MoveBlockCmd::CollectConnects() {
    for (int i = 0; i < timeline_->GetChildCount(); ++i) {
        auto* track = dynamic_cast<VideoEffectTrack*>(timeline_->GetChild(i));
        for (int j = 0; track != nullptr && j < track->GetChildCount(); ++j) {
            if (auto* effect = dynamic_cast<VideoEffectBlock*>(track->GetChild(j))) {
                CollectStaleVideoEffectConnects(effect, connects_.Removed());
                CollectNewVideoEffectConnects(timeline_, effect, connects_.Added());
            }
        }
    }
}

void MoveBlockCmd::RecordOrders(VideoTrack* main) {
    childOrders_.clear();
    std::set<TrackBase*> seen;
    for (const BlockMove& move : moves_) {
        for (TrackBase* track : {move.trackBefore, move.trackAfter}) {
            // Several moves may share a track, and a move within one track names it twice; the set
            // lets each track be recorded once.
            if (track == nullptr || !seen.insert(track).second) {
                continue;
            }
            std::vector<GraphicItem*> order;
            order.reserve(static_cast<size_t>(track->GetChildCount()));
            for (int i = 0; i < track->GetChildCount(); ++i) {
                order.push_back(track->GetChild(i));
            }
            childOrders_.emplace_back(track, std::move(order));
        }
    }
    transitionOrder_.clear();
    if (main != nullptr) {
        transitionOrder_ = main->GetTransitions();
    }
}

void MoveBlockCmd::DropStaleTransitionLinks(BlockBase* block) const {
    AbleVideoTrackBlock* able = AbleOf(block);
    if (able == nullptr) {
        return;
    }
    const auto recorded = [this](const TransitionBlock* transition) {
        return std::find(transitionOrder_.begin(), transitionOrder_.end(), transition) !=
               transitionOrder_.end();
    };
    // Entering the main track brings a block's transitions onto it: only those the first run left
    // there may come along.
    if (able->GetOutTransition() != nullptr && !recorded(able->GetOutTransition())) {
        able->DetachOutTransition();
    }
    if (able->GetInTransition() != nullptr && !recorded(able->GetInTransition())) {
        able->DetachInTransition();
    }
}

void MoveBlockCmd::RestoreOrders(VideoTrack* main) {
    for (const auto& [track, order] : childOrders_) {
        int place = 0;
        for (GraphicItem* item : order) {
            // Only items still on the track (compared by address) take their recorded place.
            if (track->IndexOfChild(item) >= 0) {
                // The place advances only for items that are still there, so gaps close up: with
                // A, B and C recorded and B gone, A takes 0 and C takes 1.
                track->MoveChildToIndex(item, place++);
            }
        }
    }
    if (main == nullptr) {
        return;
    }
    int place = 0;
    for (TransitionBlock* transition : transitionOrder_) {
        const int index = main->IndexOfTransition(transition);
        if (index < 0) {
            continue;
        }
        if (index != place) {
            // The selection is noted before the transition is taken out and set again after the
            // insertion, so reordering does not lose it.
            const bool selected = transition->HasStatusFlag(GIS_SELECTED);
            main->RemoveTransition(transition);
            main->InsertTransition(place, transition);
            if (selected) {
                transition->SetStatusFlag(GIS_SELECTED);
            }
        }
        ++place;
    }
}

bool MoveBlockCmd::Execute(bool first) {
    if (timeline_ == nullptr || (moves_.empty() && transitionMove_ == nullptr)) {
        return false;
    }
    // The main track is looked up before a flag is set or the selection is cleared, so a failure
    // here leaves the timeline as it was.
    VideoTrack* main = nullptr;
    if (transitionMove_ != nullptr) {
        main = MainTrack();
        if (main == nullptr) {
            return false;
        }
    }
    timeline_->UnselectAll();
    timeline_->SetStatusFlag(GIS_LAYOUT);
    timeline_->SetStatusFlag(GIS_SELECT_ALL);
    if (transitionMove_ != nullptr) {
        ApplyTransitionMove(main, first);
    }
    // This must precede the recording of effect links and lengths, as it may still change where
    // the dragged blocks stand.
    if (first) {
        FollowMainTrackMove();
    }
    // The first video track met is kept. If there is none, main stays null and the sorting and
    // relinking below are skipped.
    const auto noteMain = [&main](TrackBase* track) {
        if (main == nullptr) {
            main = dynamic_cast<VideoTrack*>(track);
        }
    };
    // After a drop the blocks already stand on their new tracks, so only their flags need
    // settling. Redo and the not-yet-moved mode take the other branch, which really moves them.
    if (first && !notYetMoved_) {
        for (const BlockMove& move : moves_) {
            move.block->SetStatusFlag(GIS_SELECTED);
            move.block->ClearStatusFlag(kDragged | GIS_HIDDEN);
            noteMain(move.trackAfter);
            noteMain(move.trackBefore);
        }
    } else {
        for (const auto& [block, starts] : shiftedBlocks_) {
            block->SetStart(starts.second);
        }
        std::set<TrackBase*> tracks;
        for (const BlockMove& move : moves_) {
            const bool stays = move.trackBefore == move.trackAfter;
            if (stays) {
                move.block->SetStatusFlag(GIS_MOVING);
            }
            move.block->ClearStatusFlag(GIS_HIDDEN);
            if (!first && !stays && dynamic_cast<VideoTrack*>(move.trackAfter) != nullptr) {
                DropStaleTransitionLinks(move.block);
            }
            move.block->MoveToTrack(move.trackAfter, move.startAfterMs);
            move.block->ClearStatusFlag(GIS_MOVING);
            move.block->SetStatusFlag(GIS_SELECTED);
            move.block->ClearStatusFlag(kDragged);
            tracks.insert(move.trackBefore);
            tracks.insert(move.trackAfter);
            noteMain(move.trackAfter);
            noteMain(move.trackBefore);
        }
        if (main != nullptr) {
            SortByStart(main, MovedBlocks());
        }
        // Sorting by start covers only the main track and cannot settle the order of clips with
        // equal starts, so redo puts the recorded orders on top of it.
        if (!first) {
            RestoreOrders(main);
        }
        // Lengths are updated after the last block has moved, once per track, so a track is not
        // measured while blocks are still on their way.
        for (TrackBase* track : tracks) {
            track->UpdateLength(nullptr);
        }
    }
    timeline_->ClearStatusFlag(GIS_LAYOUT);
    timeline_->ClearStatusFlag(GIS_SELECT_ALL);
    // The relinking below walks only clips still on the main track, so a clip that left it must
    // drop its links here or it would keep pointing at transitions of its old neighbours.
    for (const BlockMove& move : moves_) {
        if (dynamic_cast<VideoTrack*>(move.trackBefore) != nullptr && move.trackAfter != move.trackBefore) {
            if (AbleVideoTrackBlock* able = AbleOf(move.block)) {
                able->DetachInTransition();
                if (move.outTransition != nullptr) {
                    able->DetachOutTransition();
                }
            }
        }
    }
    if (main != nullptr) {
        RelinkMainTrackTransitions(main, first, false);
    }
    if (first) {
        // The orders are recorded after sorting and relinking, so redo reproduces the final
        // arrangement and not an intermediate one.
        RecordOrders(main);
        CollectConnects();
    }
    connects_.Apply(timeline_);
    executed_ = true;
    return true;
}

bool MoveBlockCmd::Unexecute() {
    if (timeline_ == nullptr) {
        return false;
    }
    VideoTrack* main = nullptr;
    if (transitionMove_ != nullptr) {
        main = MainTrack();
        if (main == nullptr) {
            return false;
        }
    }
    timeline_->UnselectAll();
    timeline_->SetStatusFlag(GIS_LAYOUT);
    timeline_->SetStatusFlag(GIS_SELECT_ALL);
    if (transitionMove_ != nullptr) {
        RevertTransitionMove(main);
    }
    for (const auto& [block, starts] : shiftedBlocks_) {
        block->SetStart(starts.first);
    }
    std::set<TrackBase*> tracks;
    for (const BlockMove& move : moves_) {
        const bool stays = move.trackBefore == move.trackAfter;
        AbleVideoTrackBlock* able = AbleOf(move.block);
        // The clip gets its recorded transitions back before it moves, because entering the main
        // track brings a block's transitions along with it.
        if (able != nullptr && !stays && dynamic_cast<VideoTrack*>(move.trackBefore) != nullptr) {
            if (move.outTransition != nullptr) {
                able->SetOutTransition(move.outTransition);
            }
            if (move.leadingTransition != nullptr) {
                able->SetInTransition(move.leadingTransition);
            }
        }
        if (stays) {
            move.block->SetStatusFlag(GIS_MOVING);
        }
        move.block->MoveToTrackAt(move.trackBefore, -1, false, move.startBeforeMs);
        move.block->ClearStatusFlag(GIS_MOVING | kDragged | GIS_HIDDEN);
        move.block->SetStatusFlag(GIS_SELECTED);
        tracks.insert(move.trackBefore);
        tracks.insert(move.trackAfter);
        if (main == nullptr) {
            main = dynamic_cast<VideoTrack*>(move.trackAfter);
        }
        if (main == nullptr) {
            main = dynamic_cast<VideoTrack*>(move.trackBefore);
        }
    }
    // The relinking further down pairs neighbouring clips, so the clips have to stand in time
    // order first.
    if (main != nullptr) {
        SortByStart(main, MovedBlocks());
    }
    for (TrackBase* track : tracks) {
        track->UpdateLength(nullptr);
    }
    timeline_->ClearStatusFlag(GIS_LAYOUT);
    timeline_->ClearStatusFlag(GIS_SELECT_ALL);
    if (main != nullptr) {
        RelinkMainTrackTransitions(main, false, true);
    }
    connects_.Revert(timeline_);
    // From here on the destructor leaves the recorded transitions alone, since they no longer
    // belong to the command.
    executed_ = false;
    return true;
}
