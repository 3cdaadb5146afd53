/*
 * Plans a paste of the copy buffer on the first run, then replays that plan for redo and undo.
 * Plan settles the time, clones the buffered blocks and sorts the clones into placements_
 * (existing tracks) or newTracks_ (tracks made here that already hold their clones). Execute adds
 * the new tracks, opens a gap on the main track, inserts the placements and then works out the
 * transition at the junction and the effect links. Those results stay in members, so later runs
 * apply or revert them without working them out again. Unexecute takes everything out and closes
 * the gap with the same time and length.
 */
#include "edit/PasteCmd.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>

#include "model/AbleVideoTrackBlock.h"
#include "model/BlockResource.h"
#include "model/GraphicItemHelper.h"
#include "model/MainTimeline.h"
#include "model/OverlayTrack.h"
#include "model/TimelineClipboard.h"
#include "model/TransitionBlock.h"
#include "model/VideoEffectTrack.h"
#include "model/VideoTrack.h"
#include "resource/Resource.h"

namespace {
// Times are doubles in milliseconds that have been through sums and subtractions, so edges are
// compared with this tolerance and not for equality.
constexpr double kPasteCmdTimeEpsilonMs = 0.001;
constexpr const char* kMainTrackType = "MainVideoTrack";
constexpr const char* kOverlayTrackType = "OverlayTrack";

bool IsVideoTrackType(const std::string& typeName) {
    return typeName == kMainTrackType || typeName == kOverlayTrackType;
}
}  // namespace

// DBL_MAX marks lengths and durations as not yet known. Plan replaces the pasted length, and the
// two transition durations stay unset when the paste meets no transition.
PasteCmd::PasteCmd(MainTimeline* timeline, GraphicItem* target, double timeMs)
    : MainTimelineCommand(timeline),
      pastedLengthMs_(DBL_MAX),
      timeMs_(timeMs),
      target_(target),
      previousDurationMs_(DBL_MAX),
      newDurationMs_(DBL_MAX) {}

// After a completed run the copies belong to the timeline and are left alone. Otherwise, whether
// undone or planned but never inserted, the copies and new tracks without a parent are deleted
// here. Something that still has a parent is left to that parent.
PasteCmd::~PasteCmd() {
    if (done_) {
        return;
    }
    for (const Placement& placement : placements_) {
        if (placement.second->GetParent() == nullptr) {
            delete placement.second;
        }
    }
    for (TrackBase* track : newTracks_) {
        if (track->GetParent() == nullptr) {
            delete track;
        }
    }
}

// The main track is by convention the first child. The result is null when that child is no
// VideoTrack, and both Execute and Unexecute then refuse to run.
VideoTrack* PasteCmd::MainTrack() const {
    return timeline_ != nullptr ? dynamic_cast<VideoTrack*>(timeline_->GetChild(0)) : nullptr;
}

// One unsuitable entry rejects the whole target, so a paste is never split between the chosen
// track and others. Main and overlay clips are interchangeable on either kind of video track,
// while other tracks take only entries of their own type name.
bool PasteCmd::IsUsableTarget(const TimelineClipboard& clipboard, TrackBase* target) const {
    // A locked track is never pasted into: the paste then goes by source track.
    if (target == nullptr || target->HasStatusFlag(GIS_LOCKED) || clipboard.Size() == 0) {
        return false;
    }
    const bool videoTarget =
        dynamic_cast<VideoTrack*>(target) != nullptr || dynamic_cast<OverlayTrack*>(target) != nullptr;
    for (size_t i = 0; i < clipboard.Size(); ++i) {
        const std::string& typeName = clipboard.At(i)->trackTypeName;
        if (videoTarget ? !IsVideoTrackType(typeName) : typeName != target->GetTypeName()) {
            return false;
        }
    }
    return true;
}

// Sets timeMs_ and index_ together, so that the insertion position in the child list matches the
// snapped time. It has to run before the layout, which places the copies relative to timeMs_.
void PasteCmd::SnapToMainTrack(VideoTrack* main) {
    packMain_ = true;
    if (std::fabs(timeMs_) < kPasteCmdTimeEpsilonMs) {
        timeMs_ = 0.0;
        index_ = 0;
        return;
    }
    for (int i = 0; i < main->GetChildCount(); ++i) {
        auto* block = dynamic_cast<BlockBase*>(main->GetChild(i));
        if (block == nullptr) {
            continue;
        }
        const double startMs = block->GetStart();
        const double endMs = block->GetEnd();
        // The end is tested before the inside of a clip, so a time on the border of two clips
        // resolves to the position after the left one.
        if (std::fabs(endMs - timeMs_) <= kPasteCmdTimeEpsilonMs) {
            timeMs_ = endMs;
            index_ = i + 1;
            return;
        }
        if (timeMs_ > endMs || startMs > timeMs_) {
            continue;
        }
        // Inside the clip: the nearer edge, the start on a tie.
        if (endMs - timeMs_ >= timeMs_ - startMs) {
            timeMs_ = startMs;
            index_ = i;
        } else {
            timeMs_ = endMs;
            index_ = i + 1;
        }
        return;
    }
    // No clip contains the time, or the track is empty, so the paste is appended at the end.
    timeMs_ = main->GetLength();
    index_ = main->GetChildCount();
}

// Puts every copy on the one target track. Take blocks at 2000 and 3500, each 800 long, pasted at
// 10000. Sequential layout gives 10000 and 10800, dropping the gap, and the other layout gives
// 10000 and 11500, keeping it. The reference is the earliest start over all entries, so that block
// lands exactly on the paste time.
void PasteCmd::LayOutByTarget(const TimelineClipboard& clipboard, TrackBase* target, bool sequential) {
    double referenceMs = DBL_MAX;
    for (size_t i = 0; i < clipboard.Size(); ++i) {
        for (const BlockResource* block : clipboard.At(i)->blocks) {
            referenceMs = std::min(referenceMs, block->GetStart());
        }
    }
    double runningMs = timeMs_;
    for (size_t i = 0; i < clipboard.Size(); ++i) {
        for (const BlockResource* block : clipboard.At(i)->blocks) {
            BlockResource* clone = block->Clone();
            if (clone == nullptr) {
                continue;
            }
            clone->InitAttribute();
            if (sequential) {
                clone->SetStart(runningMs);
                runningMs += block->GetDuration();
            } else {
                clone->SetStart(timeMs_ + (block->GetStart() - referenceMs));
            }
            placements_.emplace_back(target, clone);
        }
    }
}

// Takes charge of the clone: it ends up in placements_, in a new track, or deleted when no track
// can be made for it. The order of the searches sets the preference. Clips from the main track
// fall back to overlay tracks, since a second main track is never created.
void PasteCmd::PlaceBySource(const std::string& typeName, TrackBase* source, BlockResource* clone) {
    const bool fromMain = typeName == kMainTrackType;
    const std::string destinationType = fromMain ? kOverlayTrackType : typeName;
    // The source track only while it is still one of the timeline's tracks (compared, never read).
    for (int i = 0; i < timeline_->GetChildCount(); ++i) {
        if (timeline_->GetChild(i) == source && !source->HasStatusFlag(GIS_LOCKED)) {
            placements_.emplace_back(source, clone);
            return;
        }
    }
    for (int i = 0; i < timeline_->GetChildCount(); ++i) {
        auto* track = dynamic_cast<TrackBase*>(timeline_->GetChild(i));
        if (track != nullptr && !track->HasStatusFlag(GIS_LOCKED) &&
            (track->GetTypeName() == typeName || (fromMain && track->GetTypeName() == kOverlayTrackType))) {
            placements_.emplace_back(track, clone);
            return;
        }
    }
    // A clone for a new track becomes its child at once and is not listed in placements_. It then
    // enters and leaves the timeline with its track, and later clones of the same kind join it
    // there.
    for (TrackBase* track : newTracks_) {
        if (track->GetTypeName() == destinationType) {
            track->AddChild(clone);
            return;
        }
    }
    auto* track = dynamic_cast<TrackBase*>(GraphicItemHelper::Instance().Create(destinationType, nullptr));
    if (track == nullptr || !track->AddChild(clone)) {
        delete track;
        delete clone;
        return;
    }
    newTracks_.push_back(track);
}

// Lays out each entry for its own source track. A main track entry supplies the reference time
// even when other entries start earlier, so the main clips begin at the paste time and the rest
// keep their distance to them. With a main clip at 1000, an overlay clip at 1200 and a paste at
// 5000, the copies start at 5000 and 5200. An overlay clip at 800 would start at 4800, before the
// paste time.
void PasteCmd::LayOutBySource(const TimelineClipboard& clipboard) {
    VideoTrack* main = MainTrack();
    double referenceMs = DBL_MAX;
    for (size_t i = 0; i < clipboard.Size(); ++i) {
        const TimelineClipboard::Entry* entry = clipboard.At(i);
        double entryEarliestMs = DBL_MAX;
        for (const BlockResource* block : entry->blocks) {
            entryEarliestMs = std::min(entryEarliestMs, block->GetStart());
        }
        if (entry->trackTypeName == kMainTrackType) {
            referenceMs = entryEarliestMs;
            break;
        }
        referenceMs = std::min(referenceMs, entryEarliestMs);
    }
    const bool mainFree = main != nullptr && !main->HasStatusFlag(GIS_LOCKED);
    double runningMs = DBL_MAX;
    for (size_t i = 0; i < clipboard.Size(); ++i) {
        const TimelineClipboard::Entry* entry = clipboard.At(i);
        const bool endToEnd = entry->trackTypeName == kMainTrackType && mainFree;
        for (const BlockResource* block : entry->blocks) {
            BlockResource* clone = block->Clone();
            if (clone == nullptr) {
                continue;
            }
            clone->InitAttribute();
            if (endToEnd) {
                // The first main clip starts the running offset, and each later one begins where
                // the one before it ends. Main clips at 1000 (500 long) and 3000 get offsets 0 and
                // 500, so the gap between them is gone.
                if (runningMs == DBL_MAX) {
                    runningMs = block->GetStart() - referenceMs;
                }
                clone->SetStart(timeMs_ + runningMs);
                runningMs += block->GetDuration();
            } else {
                clone->SetStart(timeMs_ + (block->GetStart() - referenceMs));
            }
            PlaceBySource(entry->trackTypeName, entry->track, clone);
        }
    }
}

// Runs once, from the first Execute. Snapping comes before the layout because both layouts read
// timeMs_. It applies when the main track is the usable target, or when there is no usable target
// and the buffer's main clips came from the present main track, and only while that track is not
// locked.
void PasteCmd::Plan() {
    const TimelineClipboard& clipboard = timeline_->GetClipboard();
    if (timeMs_ == DBL_MAX) {
        timeMs_ = timeline_->GetPlayHeadMs();
    }
    VideoTrack* mainTrack = MainTrack();
    auto* target = dynamic_cast<TrackBase*>(target_);
    const bool usable = IsUsableTarget(clipboard, target);
    VideoTrack* main = nullptr;
    if (usable) {
        main = target == mainTrack ? mainTrack : nullptr;
    } else if (mainTrack != nullptr && clipboard.FindByTrackType(kMainTrackType) == mainTrack) {
        main = mainTrack;
    }
    if (main != nullptr && !main->HasStatusFlag(GIS_LOCKED)) {
        SnapToMainTrack(main);
    }
    if (usable) {
        LayOutByTarget(clipboard, target, main != nullptr);
    } else {
        LayOutBySource(clipboard);
    }
    // Only copies bound for the main track count, because this is the distance by which the later
    // main clips move on execute and move back on undo.
    pastedLengthMs_ = 0.0;
    for (const Placement& placement : placements_) {
        if (placement.first == mainTrack) {
            pastedLengthMs_ += placement.second->GetDuration();
        }
    }
}

// Moves the main clips that start at or after fromMs by the difference between the two times. For
// a paste of length 1500 at 4000, execute calls it with 4000 and 5500, and undo with 5500 and
// 4000. The tolerance keeps a clip from being left behind when its start is a rounding error below
// fromMs.
bool PasteCmd::ShiftMainBlocks(VideoTrack* main, double fromMs, double toMs) {
    const double deltaMs = toMs - fromMs;
    if (std::fabs(deltaMs) <= kPasteCmdTimeEpsilonMs) {
        return false;
    }
    // From the last clip backwards, so that no clip passes over one still to move.
    for (int i = main->GetChildCount() - 1; i >= 0; --i) {
        auto* block = dynamic_cast<BlockBase*>(main->GetChild(i));
        if (block != nullptr && block->GetStart() >= fromMs - kPasteCmdTimeEpsilonMs) {
            block->SetStatusFlag(GIS_MOVING);
            block->SetStart(block->GetStart() + deltaMs);
            block->ClearStatusFlag(GIS_MOVING);
        }
    }
    return true;
}

// Shortens a transition at the paste position that is too long for the first pasted clip, and
// records it with its old and new durations for undo and redo. It needs the pasted blocks in place
// and packed, since it finds the clip by index_ and reads its start.
void PasteCmd::FitJunctionTransition(VideoTrack* main) {
    const int index = static_cast<int>(index_);
    auto* first = dynamic_cast<BlockBase*>(main->GetChild(index));
    if (first == nullptr) {
        return;
    }
    if (index > 0) {
        auto* previous = dynamic_cast<AbleVideoTrackBlock*>(main->GetChild(index - 1));
        if (previous == nullptr) {
            return;
        }
        if (TransitionBlock* transition = previous->GetOutTransition()) {
            junction_ = transition;
            previousDurationMs_ = transition->GetDuration();
            // The transition is centred on the cut, so only half of it lies over the pasted clip,
            // and it may last twice as long as the clip. A transition of 2000 before a clip of 600
            // is cut to 1200 and starts 600 before the clip.
            newDurationMs_ = std::min(previousDurationMs_, 2.0 * first->GetDuration());
            transition->SetStart(first->GetStart() - newDurationMs_ / 2.0);
            transition->SyncAttributeDuration(newDurationMs_);
        }
        previous->UpdateOutTransitionOffset();
        return;
    }
    auto* able = dynamic_cast<AbleVideoTrackBlock*>(first);
    if (able == nullptr) {
        return;
    }
    if (TransitionBlock* transition = able->GetInTransition()) {
        junction_ = transition;
        previousDurationMs_ = transition->GetDuration();
        // At the head of the track the transition has no clip before it and lies wholly within the
        // first one, so the limit is the clip's full duration.
        newDurationMs_ = std::min(previousDurationMs_, first->GetDuration());
        transition->SyncAttributeDuration(newDurationMs_);
    }
    able->UpdateOutTransitionOffset();
}

// Replays the recorded transition with the duration for the new state: the fitted one on execute,
// the old one on undo. It reads the current end of the clip before it, so the main clips must
// already be in their final places. With that end at 5000 and a duration of 1200, the start is
// 4400 when a clip follows and 3800 when none does.
void PasteCmd::PlaceJunctionTransition(double durationMs) {
    if (junction_ == nullptr) {
        return;
    }
    AbleVideoTrackBlock* from = junction_->GetFromBlock();
    if (from != nullptr) {
        const double fromEndMs = from->GetOwner()->GetEnd();
        junction_->SetStart(junction_->GetToBlock() != nullptr ? fromEndMs - durationMs / 2.0
                                                               : fromEndMs - durationMs);
    }
    junction_->SyncAttributeDuration(durationMs);
    if (from != nullptr) {
        from->UpdateOutTransitionOffset();
    }
}

// Fills connects_ on the first run, once all blocks have their final times. On a packed main track
// it begins at index_, the first pasted clip, and covers the clips pushed along behind it, whose
// old links may no longer fit.
void PasteCmd::CollectConnects(VideoTrack* main) {
    if (packMain_ && main != nullptr) {
        for (int i = static_cast<int>(index_); i < main->GetChildCount(); ++i) {
            if (auto* block = dynamic_cast<BlockBase*>(main->GetChild(i))) {
                CollectStaleVideoEffectConnects(block, connects_.Removed());
                CollectNewVideoEffectConnects(timeline_, block, connects_.Added());
            }
        }
    }
    // Each pair of new blocks is looked at from one side only.
    const TrackSkipList skipNew(newTracks_.begin(), newTracks_.end());
    for (TrackBase* track : newTracks_) {
        const bool overlay = dynamic_cast<OverlayTrack*>(track) != nullptr;
        const bool effects = dynamic_cast<VideoEffectTrack*>(track) != nullptr;
        for (int i = 0; (overlay || effects) && i < track->GetChildCount(); ++i) {
            if (auto* block = dynamic_cast<BlockBase*>(track->GetChild(i))) {
                CollectNewVideoEffectConnects(timeline_, block, connects_.Added(),
                                              overlay ? nullptr : &skipNew);
            }
        }
    }
    for (const Placement& placement : placements_) {
        if (dynamic_cast<OverlayTrack*>(placement.first) != nullptr) {
            CollectNewVideoEffectConnects(timeline_, placement.second, connects_.Added(), &skipNew);
        } else if (dynamic_cast<VideoEffectTrack*>(placement.first) != nullptr) {
            CollectNewVideoEffectConnects(timeline_, placement.second, connects_.Added());
        }
    }
}

bool PasteCmd::Execute(bool first) {
    VideoTrack* main = MainTrack();
    if (timeline_ == nullptr || main == nullptr) {
        return false;
    }
    if (first) {
        Plan();
    }
    // Nothing was planned, so the command fails before it changes the selection or the timeline.
    if (newTracks_.empty() && placements_.empty()) {
        return false;
    }
    timeline_->UnselectAll();
    timeline_->SetStatusFlag(GIS_BATCH_INSERT);
    timeline_->SetStatusFlag(GIS_LAYOUT);
    timeline_->SetStatusFlag(GIS_SELECT_ALL);
    for (TrackBase* track : newTracks_) {
        track->SelectAll();
        if (!first) {
            track->SetStatusFlag(GIS_MOVING);
        }
        timeline_->AddChild(track);
        if (!first) {
            track->ClearStatusFlag(GIS_MOVING);
        }
    }
    if (!newTracks_.empty()) {
        timeline_->RenumberTracks();
    }
    bool toMain = false;
    for (const Placement& placement : placements_) {
        if (placement.second->GetResource() != nullptr) {
            placement.second->GetResource()->ClearStatusFlag(GIS_HIDDEN);
        }
        toMain = toMain || placement.first == main;
    }
    // The gap must be opened before the copies go in. They start at or after timeMs_ themselves
    // and would otherwise be moved along with the old clips.
    if (toMain) {
        ShiftMainBlocks(main, timeMs_, timeMs_ + pastedLengthMs_);
    }
    int mainCount = 0;
    for (const Placement& placement : placements_) {
        placement.second->SetStatusFlag(GIS_SELECTED);
        placement.first->SetLengthDirty(true);
        if (placement.first == main) {
            // Counting up from index_ keeps the copies in planned order: with index_ 2, three
            // copies land at 2, 3 and 4.
            main->InsertChild(static_cast<int>(index_) + mainCount, placement.second);
            ++mainCount;
        } else {
            placement.first->AddBlock(placement.second, placement.second->GetStart());
        }
    }
    // Packing and the two steps below that depend on it belong to the first run. A redo relies on
    // the starts the blocks already carry and on the recorded transition and links.
    if (first && packMain_) {
        main->PackBlocks();
    }
    timeline_->ClearStatusFlag(GIS_BATCH_INSERT);
    timeline_->ClearStatusFlag(GIS_LAYOUT);
    timeline_->ClearStatusFlag(GIS_SELECT_ALL);
    timeline_->UpdateLength(0.0);
    if (first) {
        if (packMain_) {
            FitJunctionTransition(main);
        }
        CollectConnects(main);
    }
    PlaceJunctionTransition(newDurationMs_);
    connects_.Apply(timeline_);
    done_ = true;
    return true;
}

bool PasteCmd::Unexecute() {
    VideoTrack* main = MainTrack();
    if (timeline_ == nullptr || main == nullptr) {
        return false;
    }
    timeline_->SetStatusFlag(GIS_BATCH_REMOVE);
    for (TrackBase* track : newTracks_) {
        timeline_->RemoveChild(track);
    }
    if (!newTracks_.empty()) {
        timeline_->RenumberTracks();
    }
    bool fromMain = false;
    for (const Placement& placement : placements_) {
        placement.first->RemoveChild(placement.second);
        placement.first->SetLengthDirty(true);
        fromMain = fromMain || placement.first == main;
    }
    // The gap is closed once for the whole paste, after all copies are out, by the same length
    // that opened it.
    if (fromMain) {
        ShiftMainBlocks(main, timeMs_ + pastedLengthMs_, timeMs_);
    }
    PlaceJunctionTransition(previousDurationMs_);
    timeline_->ClearStatusFlag(GIS_BATCH_REMOVE);
    timeline_->UpdateLength(0.0);
    connects_.Revert(timeline_);
    done_ = false;
    return true;
}
