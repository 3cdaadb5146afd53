/*
 * Keeps the clips of the main video track packed end to end from time 0 and the transitions at the
 * junctions between them. Clips are children of the track, while transitions stand in a separate
 * list that the track owns, so selection, removal and JSON handle them separately. A drop is
 * routed by what the block is: transitions go through FindJunction and FitTransition, clips
 * through the order of the children. When clips are inserted, removed or moved, their transitions
 * are handed on or shifted with them.
 */
#include "model/VideoTrack.h"

#include <algorithm>
#include <cmath>

#include "attr/MediaAttribute.h"
#include "attr/ObjectAttribute.h"
#include "model/AbleVideoTrackBlock.h"
#include "model/BlockArray.h"
#include "base/CLog.h"
#include "model/GraphicItemHelper.h"
#include "base/JsonMember.h"
#include "model/MainBlockArray.h"
#include "model/MediaFileBlock.h"
#include "model/TimelineBase.h"
#include "model/TransitionBlock.h"
#include "resource/Resource.h"

namespace {
// Times closer than this count as equal, which absorbs the rounding of summed durations.
constexpr double kVideoTrackTimeEpsilonMs = 0.001;

// How far a dragged clip must reach into a target clip to pass it. For a target of 1000 ms
// starting at 2000, a clip moving earlier passes when its start is below 2340, and one moving
// later when its end is beyond 2660.
constexpr double kEarlierPassFraction = 0.34;
constexpr double kLaterPassFraction = 0.66;

bool IsTransitionArray(const BlockBase* item) {
    const auto* array = dynamic_cast<const BlockArray*>(item);
    return array != nullptr && array->GetChildCount() > 0 &&
           array->GetResourceTypeName() == "VideoTransiResource";
}

void EnableAudioAndVideo(GraphicItem* item) {
    auto* block = dynamic_cast<MediaFileBlock*>(item);
    auto* media = block != nullptr ? dynamic_cast<MediaAttribute*>(block->GetAttribute()) : nullptr;
    if (media != nullptr) {
        media->setAudioEnabled(true);
        media->setVideoEnabled(true);
    }
}
}  // namespace

VideoTrack::VideoTrack() {
    SetTypeName("MainVideoTrack");
}

VideoTrack::~VideoTrack() {
    // The list is emptied before the loop, so code run by the deletions finds no entry for a
    // transition that is going. The base destructors run after this body, so the track's children
    // are still in place while each transition detaches from its clips.
    std::vector<TransitionBlock*> transitions;
    transitions.swap(transitions_);
    for (TransitionBlock* transition : transitions) {
        transition->RemoveEventWatchers(nullptr, this);
        transition->SetParent(nullptr);
        delete transition;
    }
}

// Null for a child that is not a block; the loops over the clips skip such children.
BlockBase* VideoTrack::ClipAt(int index) const {
    GraphicItem* child = GetChild(index);
    return child != nullptr ? child->AsBlock() : nullptr;
}

// ---- transitions ----

bool VideoTrack::AddTransition(TransitionBlock* transition) {
    return InsertTransition(-1, transition);
}

int VideoTrack::IndexOfTransition(const TransitionBlock* transition) const {
    const auto it = std::find(transitions_.begin(), transitions_.end(), transition);
    return it == transitions_.end() ? -1 : static_cast<int>(it - transitions_.begin());
}

// A transition already on the list keeps its place, whatever the index, and the call still
// succeeds. An index outside the list, such as -1, appends.
bool VideoTrack::InsertTransition(int index, TransitionBlock* transition) {
    if (transition == nullptr) {
        return false;
    }
    if (std::find(transitions_.begin(), transitions_.end(), transition) != transitions_.end()) {
        return true;
    }
    if (index >= 0 && index < static_cast<int>(transitions_.size())) {
        transitions_.insert(transitions_.begin() + index, transition);
    } else {
        transitions_.push_back(transition);
    }
    transition->SetParent(this);
    NotifyEvent(transition, GIET_CHILD_ADD);
    // Watched only after the add event, so a status change made by that event's handlers does not
    // reach OnTransitionStatus.
    transition->AddEventWatcher(&VideoTrack::OnTransitionStatus, GIET_STATUS_CHANGE, this);
    return true;
}

// Succeeds for a transition that is not listed, since the outcome is the same. The transition is
// not deleted: after this call the track no longer frees it.
bool VideoTrack::RemoveTransition(TransitionBlock* transition) {
    const auto it = std::find(transitions_.begin(), transitions_.end(), transition);
    if (it == transitions_.end()) {
        return true;
    }
    transition->SetParent(nullptr);
    // The watcher is still attached here, so clearing the flag also takes the transition off the
    // timeline's selected blocks. OnTransitionStatus asks the track for the timeline, as the
    // transition's parent is already null.
    transition->ClearStatusFlag(GIS_SELECTED);
    transitions_.erase(it);
    NotifyEvent(transition, GIET_CHILD_REMOVE);
    transition->RemoveEventWatcher(&VideoTrack::OnTransitionStatus, GIET_STATUS_CHANGE, this);
    return true;
}

void VideoTrack::OnTransitionStatus(GraphicItem* item, void* /*data*/, int /*event*/, void* user) {
    auto* track = static_cast<VideoTrack*>(user);
    auto* transition = dynamic_cast<TransitionBlock*>(item);
    TimelineBase* timeline = track->GetTimeline();
    // Other flags change often, GIS_MOVING for one, and must not touch the selection list.
    if (transition == nullptr || timeline == nullptr || (item->GetLastChangedStatus() & GIS_SELECTED) == 0) {
        return;
    }
    if (transition->HasStatusFlag(GIS_SELECTED)) {
        timeline->AddSelectedBlock(transition);
    } else {
        timeline->RemoveSelectedBlock(transition);
    }
}

void VideoTrack::UnselectAll() {
    // Transitions are not children, so the base walk over the clips does not reach them.
    for (TransitionBlock* transition : transitions_) {
        if (transition->SelectsAsOneItem()) {
            transition->ClearStatusFlag(GIS_SELECTED);
        } else {
            transition->UnselectAll();
        }
    }
    MainTrackBase::UnselectAll();
}

void VideoTrack::SelectAll() {
    MainTrackBase::SelectAll();
    // Raised only around the transitions, so handlers of their status changes can tell a Select
    // All from a single selection.
    SetStatusFlag(GIS_SELECT_ALL);
    for (TransitionBlock* transition : transitions_) {
        transition->SetStatusFlag(GIS_SELECTED);
    }
    ClearStatusFlag(GIS_SELECT_ALL);
}

// ---- packing ----

void VideoTrack::PackBlocks() {
    // GIS_LAYOUT marks the timeline while clips are being placed. It is cleared at the end only if
    // this call set it; otherwise a nested call would end the mark of the pass around it.
    TimelineBase* timeline = GetTimeline();
    const bool setLayout = timeline != nullptr && !timeline->HasStatusFlag(GIS_LAYOUT);
    if (setLayout) {
        timeline->SetStatusFlag(GIS_LAYOUT);
    }
    // Each clip starts where the durations before it end: clips of 2000 ms at 0 and 3000 ms at
    // 5000 end up at 0 and 2000. Summing durations instead of starts keeps small rounding
    // differences from adding up.
    double t = 0.0;
    for (int i = 0; i < GetChildCount(); ++i) {
        BlockBase* block = ClipAt(i);
        if (block == nullptr) {
            continue;
        }
        AbleVideoTrackBlock* able = block->AsVideoTrackBlock();
        if (able != nullptr && able->GetOutTransition() != nullptr) {
            TransitionBlock* out = able->GetOutTransition();
            // Must come before the clip moves, as the shift is read from its old start. A clip
            // going from 5000 to 2000 takes its transition from 7500 to 4500. Only the outgoing
            // transition is shifted, so one between two clips moves once, with its from-block.
            out->SetStart(out->GetStart() + (t - block->GetStart()));
        }
        if (std::fabs(block->GetStart() - t) > kVideoTrackTimeEpsilonMs) {
            block->SetStatusFlag(GIS_MOVING);
            block->SetStart(t);
            block->ClearStatusFlag(GIS_MOVING);
        }
        t += block->GetDuration();
    }
    if (setLayout) {
        timeline->ClearStatusFlag(GIS_LAYOUT);
    }
}

void VideoTrack::UpdateLength(BlockBase* /*block*/) {
    // During a batch the packing is left out, so the clips are not all laid out again for each
    // item.
    const TimelineBase* timeline = GetTimeline();
    if (timeline == nullptr || !timeline->HasStatusFlag(GIS_BATCH_INSERT | GIS_BATCH_REMOVE)) {
        PackBlocks();
    }
    // Null makes the base take the largest end of the clips, so the length can shrink as well as
    // grow after packing.
    TrackBase::UpdateLength(nullptr);
}

int VideoTrack::GetInsertIndex(BlockBase* block) {
    return block != nullptr ? GetInsertIndexAt(block->GetStart()) : GetChildCount();
}

int VideoTrack::GetInsertIndexAt(double startMs) {
    for (int i = 0; i < GetChildCount(); ++i) {
        const BlockBase* block = ClipAt(i);
        if (block != nullptr && std::fabs(block->GetStart() - startMs) <= kVideoTrackTimeEpsilonMs) {
            return i;
        }
    }
    return GetChildCount();
}

bool VideoTrack::FindJunction(double startMs, double durationMs, AbleVideoTrackBlock*& from,
                              AbleVideoTrackBlock*& to) const {
    from = nullptr;
    to = nullptr;
    const int count = GetChildCount();
    if (count == 0) {
        return false;
    }
    const auto able = [this](int index) { return dynamic_cast<AbleVideoTrackBlock*>(GetChild(index)); };
    // The centre of the transition picks the clip, and the half it falls in picks the junction.
    // With clips at 0 to 4000 and 4000 to 6000, a start of 3500 and a duration of 1000 give a
    // centre of 4000. That is the second half of the first clip, so the junction is the one
    // between the two. A start of 500 gives 1000, the first half, so from stays null and to is the
    // first clip.
    const double centre = startMs + durationMs / 2.0;
    for (int k = 0; k < count; ++k) {
        const BlockBase* block = ClipAt(k);
        if (block == nullptr || centre < block->GetStart() || centre > block->GetEnd()) {
            continue;
        }
        if (centre - block->GetStart() <= block->GetDuration() / 2.0) {
            // A neighbour that is not an AbleVideoTrackBlock, such as a placeholder array, gives
            // null. The result can thus be true with both sides null, which FitTransition refuses.
            from = k > 0 ? able(k - 1) : nullptr;
            to = able(k);
        } else {
            from = able(k);
            to = k + 1 < count ? able(k + 1) : nullptr;
        }
        return true;
    }
    // A centre outside all clips, usually past the end, means the end of the last clip.
    from = able(count - 1);
    return true;
}

// ---- clips ----

bool VideoTrack::AddBlock(BlockBase* block, double startMs) {
    // A transition keeps its own start; startMs is not used for it.
    if (auto* transition = dynamic_cast<TransitionBlock*>(block)) {
        return AddTransition(transition);
    }
    if (auto* array = dynamic_cast<BlockArray*>(block)) {
        if (array->GetChildCount() == 0) {
            return false;
        }
        // Tested before the placeholder case, because a transition preview is a MainBlockArray too
        // and would otherwise be put among the clips.
        if (IsTransitionArray(array)) {
            return ShowTransitionPreview(array, startMs);
        }
        if (dynamic_cast<MainBlockArray*>(array) == nullptr) {
            return false;
        }
        return AddPlaceholder(array, startMs);
    }
    EnableAudioAndVideo(block);
    return MainTrackBase::AddBlock(block, startMs);
}

bool VideoTrack::InVisibleRange(double timeMs) const {
    const TimelineBase* timeline = GetTimeline();
    // Without a timeline nothing counts as visible, so the placeholder and preview checks refuse.
    if (timeline == nullptr) {
        return false;
    }
    const auto [visibleStart, visibleEnd] = timeline->GetVisibleRange();
    return timeMs >= visibleStart && timeMs <= visibleEnd;
}

bool VideoTrack::AddPlaceholder(BlockBase* array, double startMs) {
    const double lengthMs = GetLength();
    // Past the end the array is appended without the visibility check that the other places need.
    if (startMs >= lengthMs) {
        return MainTrackBase::AddBlock(array, lengthMs);
    }
    int index = -1;
    double pointMs = lengthMs;
    for (int k = 0; k < GetChildCount(); ++k) {
        const BlockBase* block = ClipAt(k);
        if (block == nullptr || startMs < block->GetStart() || startMs > block->GetEnd()) {
            continue;
        }
        // The half of the clip under startMs chooses the side. In a clip from 2000 to 6000, 3500
        // is at 0.375 and goes before it, at 2000; 4500 is at 0.625 and goes after it, at 6000.
        // The duration test avoids dividing by zero.
        const bool firstHalf =
            block->GetDuration() <= 0.0 || (startMs - block->GetStart()) / block->GetDuration() < 0.5;
        index = firstHalf ? k : k + 1;
        pointMs = firstHalf ? block->GetStart() : block->GetEnd();
        break;
    }
    // The second half of the last clip, or a time that hits no clip, leads to an append.
    if (index < 0 || index >= GetChildCount()) {
        if (!InVisibleRange(pointMs)) {
            return false;
        }
        return MainTrackBase::AddBlock(array, pointMs);
    }
    if (!InVisibleRange(pointMs)) {
        return false;
    }
    array->SetStart(pointMs);
    // The base insert is called directly, so the neighbours' transition links stay as they are
    // while the array stands between them.
    MainTrackBase::InsertChild(index, array);
    LayOut(index, GetChildCount() - 1, pointMs);
    // LayOut has already placed the clips, so the base version is enough; the override would pack
    // the whole track again.
    TrackBase::UpdateLength(nullptr);
    return true;
}

bool VideoTrack::ShowTransitionPreview(BlockBase* item, double startMs) {
    // Everything that can refuse comes before the first change, so a refused preview leaves the
    // array as it was.
    auto* array = dynamic_cast<MainBlockArray*>(item);
    if (array == nullptr || array->GetChildCount() != 1) {
        return false;
    }
    AbleVideoTrackBlock* from = nullptr;
    AbleVideoTrackBlock* to = nullptr;
    double fitStartMs = 0.0;
    double fitDurationMs = 0.0;
    if (!FindJunction(startMs, array->GetDuration(), from, to) ||
        !FitTransition(array, from, to, fitStartMs, fitDurationMs)) {
        return false;
    }
    if (!InVisibleRange(fitStartMs + fitDurationMs / 2.0)) {
        return false;
    }
    // The array gets this track as parent but joins neither the children nor transitions_;
    // RemoveChild recognises it by that parent.
    array->SetParent(this);
    array->SetJunction(from, to);
    array->SetStart(fitStartMs);
    array->SetDuration(fitDurationMs);
    NotifyEvent(array, GIET_CHILD_ADD);
    return true;
}

// A transition looks for a junction and keeps the start that fits there, while a clip uses startMs
// only to choose its place in the order.
bool VideoTrack::SetBlockStart(BlockBase* block, double startMs) {
    if (block == nullptr) {
        return false;
    }
    if (auto* array = dynamic_cast<BlockArray*>(block); array != nullptr && array->GetChildCount() == 0) {
        return false;
    }
    if (dynamic_cast<TransitionBlock*>(block) != nullptr || IsTransitionArray(block)) {
        return ReplaceTransition(block, startMs);
    }
    return Reorder(block, startMs);
}

// Places the clips first to last back to back from fromMs and leaves the rest untouched, so the
// caller must pass a range whose total length is unchanged or that reaches the last clip. Unlike
// PackBlocks it sets each start even when it is already right.
void VideoTrack::LayOut(int first, int last, double fromMs) {
    TimelineBase* timeline = GetTimeline();
    const bool setLayout = timeline != nullptr && !timeline->HasStatusFlag(GIS_LAYOUT);
    if (setLayout) {
        timeline->SetStatusFlag(GIS_LAYOUT);
    }
    double t = fromMs;
    for (int k = first; k <= last && k < GetChildCount(); ++k) {
        BlockBase* block = ClipAt(k);
        if (block == nullptr) {
            continue;
        }
        AbleVideoTrackBlock* able = block->AsVideoTrackBlock();
        TransitionBlock* out = able != nullptr ? able->GetOutTransition() : nullptr;
        // Measured before the clip moves. A transition at 6500 on a clip at 4000 has an offset of
        // 2500, so when the clip goes to 1000 it lands at 3500.
        const double outOffsetMs = out != nullptr ? out->GetStart() - block->GetStart() : 0.0;
        block->SetStatusFlag(GIS_MOVING);
        block->SetStart(t);
        block->ClearStatusFlag(GIS_MOVING);
        if (out != nullptr) {
            out->SetStart(t + outOffsetMs);
        }
        t += block->GetDuration();
    }
    if (setLayout) {
        timeline->ClearStatusFlag(GIS_LAYOUT);
    }
}

// True does not mean that the order changed: it is also returned when the clip is already in the
// right place or has not passed its target far enough. False means refused, and nothing has moved.
bool VideoTrack::Reorder(BlockBase* block, double startMs) {
    if (GetTimeline() == nullptr) {
        return false;
    }
    if (GetChildCount() == 1 && IndexOfChild(block) == 0) {
        return true;
    }
    // When one clip fills the whole view, as last found by UpdateVisibleRange, a start inside the
    // view gives no move.
    if (!rangeBeyondOneBlock_ && InVisibleRange(startMs)) {
        return false;
    }
    const int i = IndexOfChild(block);
    if (i < 0) {
        return false;
    }
    const int count = GetChildCount();
    const double oldStartMs = block->GetStart();
    const auto selected = [this](int k) {
        const BlockBase* b = ClipAt(k);
        return b != nullptr && b->HasStatusFlag(GIS_SELECTED);
    };
    int j = -1;
    // Moving earlier goes by the clip's start. With A, B and C of 1000 ms each from 0, moving C to
    // 1200 is 0.2 into B, so C takes index 1 and the order becomes A, C, B. Moving it to 1500 is
    // 0.5 into B, so the index goes back to 2 and C stays.
    if (startMs < oldStartMs) {
        for (int k = 0; k < count; ++k) {
            const BlockBase* candidate = ClipAt(k);
            if (candidate != nullptr && candidate->GetEnd() > startMs) {
                j = k;
                break;
            }
        }
        if (j < 0) {
            return false;
        }
        const BlockBase* target = ClipAt(j);
        if (target->GetDuration() > 0.0 &&
            (startMs - target->GetStart()) / target->GetDuration() >= kEarlierPassFraction) {
            ++j;
        }
        // A selected clip is not passed, so clips dragged together keep their order.
        if (j >= i || selected(j)) {
            return true;
        }
        // Read before the move, after which index j holds the dragged clip. Only j to i change,
        // and their total length stays the same, so later clips need no shift.
        const double fromMs = ClipAt(j)->GetStart();
        MoveChildToIndex(block, j);
        LayOut(j, i, fromMs);
        return true;
    }
    // Moving later goes by the clip's end. In the same row, A moved to 1700 ends at 2700, which is
    // 0.7 into C, so the order becomes B, C, A. An end of 2500 is only 0.5 into C, so A stops at
    // index 1.
    const double endMs = startMs + block->GetDuration();
    // An end past all clips aims at the last one.
    j = count - 1;
    for (int k = 0; k < count; ++k) {
        const BlockBase* candidate = ClipAt(k);
        if (candidate != nullptr && candidate->GetEnd() >= endMs) {
            j = k;
            break;
        }
    }
    // Steps back over selected clips at the target, which would otherwise be passed by a clip of
    // their own selection.
    while (j > i && selected(j)) {
        --j;
    }
    if (j <= i) {
        return true;
    }
    const BlockBase* target = ClipAt(j);
    if (j > 0 && target->GetDuration() > 0.0 &&
        (endMs - target->GetStart()) / target->GetDuration() <= kLaterPassFraction) {
        --j;
    }
    // If all the clips to be passed are selected, the move would only change the order inside the
    // selection, so it is dropped.
    bool allSelected = true;
    for (int k = i + 1; k <= j; ++k) {
        allSelected = allSelected && selected(k);
    }
    if (j <= i || allSelected) {
        return true;
    }
    MoveChildToIndex(block, j);
    // The clip that moves up into place i starts where the dragged clip used to start.
    LayOut(i, j, oldStartMs);
    return true;
}

// Only prepares the drop: the transition gets its start, occupant and drop targets, and an array
// its junction, while the clips' links stay unchanged here.
bool VideoTrack::ReplaceTransition(BlockBase* item, double startMs) {
    AbleVideoTrackBlock* from = nullptr;
    AbleVideoTrackBlock* to = nullptr;
    if (!FindJunction(startMs, item->GetDuration(), from, to)) {
        return false;
    }
    // The transition already at the junction, if there is one. The to-block is asked only when
    // there is no from-block. It can be the moved transition itself when it stays at its junction.
    TransitionBlock* occupant = nullptr;
    if (from != nullptr) {
        occupant = from->GetOutTransition();
    } else if (to != nullptr) {
        occupant = to->GetInTransition();
    }
    double fitStartMs = 0.0;
    double fitDurationMs = 0.0;
    if (!FitTransition(item, from, to, fitStartMs, fitDurationMs)) {
        return false;
    }
    if (auto* array = dynamic_cast<MainBlockArray*>(item)) {
        if (array->GetChildCount() != 1) {
            return false;
        }
        array->SetJunction(from, to);
        array->SetStart(fitStartMs);
        array->SetDuration(fitDurationMs);
        return true;
    }
    auto* transition = dynamic_cast<TransitionBlock*>(item);
    if (transition == nullptr) {
        return false;
    }
    transition->SetOccupant(occupant);
    transition->SetDropTargets(from, to);
    transition->SetStart(fitStartMs);
    // The length is changed through the attribute, which takes seconds: 1500 ms is passed as 1.5.
    // Without an attribute the duration stays as it is.
    if (std::fabs(transition->GetDuration() - fitDurationMs) > kVideoTrackTimeEpsilonMs &&
        transition->GetAttribute() != nullptr) {
        transition->GetAttribute()->SetPlayDuration(fitDurationMs / 1000.0);
    }
    return true;
}

// Works out the largest range up to the wanted length that does not reach into the clips' other
// transitions. With a from-block of 0 to 4000 that has no incoming transition, and a to-block from
// 4000 whose outgoing one starts at 4800, the rooms are 4000 and 800. A wanted 2000 becomes 2 *
// 800 = 1600, starting at 4000 - 800 = 3200. The outputs are set only when it returns true.
bool VideoTrack::FitTransition(BlockBase* item, AbleVideoTrackBlock* from, AbleVideoTrackBlock* to,
                               double& startMs, double& durationMs) const {
    if (item == nullptr || (from == nullptr && to == nullptr)) {
        return false;
    }
    double roomBeforeMs = 0.0;
    double roomAfterMs = 0.0;
    if (from != nullptr) {
        const BlockBase* owner = from->GetOwner();
        const TransitionBlock* in = from->GetInTransition();
        // The item itself is no obstacle, since it gives up its old range when it moves.
        roomBeforeMs = (in == nullptr || in == item) ? owner->GetDuration() : owner->GetEnd() - in->GetEnd();
        if (roomBeforeMs <= 0.0) {
            return false;
        }
    }
    if (to != nullptr) {
        const BlockBase* owner = to->GetOwner();
        const TransitionBlock* out = to->GetOutTransition();
        roomAfterMs =
            (out == nullptr || out == item) ? owner->GetDuration() : out->GetStart() - owner->GetStart();
        if (roomAfterMs <= 0.0) {
            return false;
        }
    }
    double wantedMs = item->GetDuration();
    if (const auto* array = dynamic_cast<const MainBlockArray*>(item)) {
        wantedMs = std::min(array->GetTransitionDuration(), array->GetDuration());
    }
    // A side without a clip has room 0, as a clip without room was refused above. The transition
    // then lies wholly in the other clip and may use all its room instead of twice the smaller
    // one.
    if (std::fabs(roomBeforeMs) <= kVideoTrackTimeEpsilonMs) {
        durationMs = std::min(wantedMs, roomAfterMs);
        // A transition that has only a to-block starts at the beginning of the track.
        startMs = 0.0;
    } else if (std::fabs(roomAfterMs) <= kVideoTrackTimeEpsilonMs) {
        durationMs = std::min(wantedMs, roomBeforeMs);
        // There is a from-block here, as its room is above the tolerance.
        startMs = from->GetOwner()->GetEnd() - durationMs;
    } else {
        durationMs = std::min(wantedMs, 2.0 * std::min(roomBeforeMs, roomAfterMs));
        startMs = from->GetOwner()->GetEnd() - durationMs / 2.0;
    }
    return true;
}

// False means that the two times are the same and nothing was done. True is returned even when no
// clip starts at oldMs. Clips at 0, 2000 and 5000 shifted from 2000 to 2500 end at 0, 2500 and
// 5500.
bool VideoTrack::ShiftBlocksFrom(double oldMs, double newMs) {
    if (std::fabs(newMs - oldMs) <= kVideoTrackTimeEpsilonMs) {
        return false;
    }
    const double deltaMs = newMs - oldMs;
    int first = -1;
    for (int k = 0; k < GetChildCount(); ++k) {
        const BlockBase* block = ClipAt(k);
        if (block != nullptr && std::fabs(block->GetStart() - oldMs) <= kVideoTrackTimeEpsilonMs) {
            first = k;
            break;
        }
    }
    if (first < 0) {
        return true;
    }
    // From the back when moving later, so that no clip passes over a neighbour on the way.
    const int count = GetChildCount();
    for (int n = 0; n < count - first; ++n) {
        const int k = deltaMs > 0.0 ? count - 1 - n : first + n;
        if (BlockBase* block = ClipAt(k)) {
            block->SetStart(block->GetStart() + deltaMs);
        }
    }
    return true;
}

void VideoTrack::SortByStart() {
    // Takes the starts as they are and changes only the order of the children; PackBlocks does the
    // reverse.
    SortChildren([](const GraphicItem* a, const GraphicItem* b) {
        const BlockBase* left = a->AsBlock();
        const BlockBase* right = b->AsBlock();
        if (left == nullptr || right == nullptr) {
            return false;
        }
        return left->GetStart() < right->GetStart();
    });
}

void VideoTrack::UpdateVisibleRange(bool force, double visibleStartMs, double visibleEndMs) {
    MainTrackBase::UpdateVisibleRange(force, visibleStartMs, visibleEndMs);
    rangeBeyondOneBlock_ = false;
    if (GetTimeline() == nullptr) {
        return;
    }
    // Reorder needs to know whether more than one clip may be in view. A range that starts at 0 or
    // ends past the content counts as such at once; otherwise a clip must start strictly inside
    // it. For one clip of 0 to 10000 and a view of 3000 to 5000 the answer is false.
    if (std::fabs(visibleStartMs) <= kVideoTrackTimeEpsilonMs || visibleEndMs > GetLength()) {
        rangeBeyondOneBlock_ = true;
        return;
    }
    for (int k = 0; k < GetChildCount(); ++k) {
        const BlockBase* block = ClipAt(k);
        if (block != nullptr && block->GetStart() > visibleStartMs && block->GetStart() < visibleEndMs) {
            rangeBeyondOneBlock_ = true;
            return;
        }
    }
}

void VideoTrack::InsertChild(int index, GraphicItem* item) {
    EnableAudioAndVideo(item);
    if (auto* inserted = dynamic_cast<AbleVideoTrackBlock*>(item)) {
        // The neighbours are looked up before the insertion, while index still names the clip that
        // will follow.
        const int count = GetChildCount();
        if (index >= 0 && index < count) {
            if (auto* successor = dynamic_cast<AbleVideoTrackBlock*>(GetChild(index))) {
                // An outgoing transition brought along now leads into the successor. Otherwise the
                // transition into the successor goes to the new clip: with A and C joined by a
                // transition, inserting B puts it between A and B.
                if (TransitionBlock* out = inserted->GetOutTransition()) {
                    successor->SetInTransition(out);
                } else if (TransitionBlock* in = successor->GetInTransition()) {
                    // Detached first, so that two clips do not name the same incoming transition.
                    successor->DetachInTransition();
                    inserted->SetInTransition(in);
                }
            }
        } else if (count > 0) {
            auto* last = dynamic_cast<AbleVideoTrackBlock*>(GetChild(count - 1));
            if (last != nullptr && last->GetOutTransition() != nullptr) {
                inserted->SetInTransition(last->GetOutTransition());
            }
        }
    }
    MainTrackBase::InsertChild(index, item);
}

GraphicItem* VideoTrack::RemoveChild(GraphicItem* item) {
    if (item == nullptr) {
        return nullptr;
    }
    if (IndexOfChild(item) < 0) {
        // A transition preview stands on the track without being one of its clips.
        if (dynamic_cast<BlockArray*>(item) != nullptr && item->GetParent() == this) {
            item->ClearStatusFlag(GIS_HIDDEN);
            item->SetParent(nullptr);
            NotifyEvent(item, GIET_CHILD_REMOVE);
            return item;
        }
        return nullptr;
    }
    item->ClearStatusFlag(GIS_HIDDEN);
    if (auto* removed = dynamic_cast<AbleVideoTrackBlock*>(item)) {
        // Must run while the item is still a child, since its index finds the successor. Removing
        // B from A, B, C hands the transition between A and B to C, so it then joins A and C. With
        // no clip to follow, it becomes the ending of A.
        if (TransitionBlock* in = removed->GetInTransition()) {
            auto* next = dynamic_cast<AbleVideoTrackBlock*>(GetChild(IndexOfChild(item) + 1));
            if (next != nullptr) {
                next->SetInTransition(in);
            } else {
                in->SetToBlock(nullptr);
            }
            // A transition that stays on the track (handed on, or still ending its from-block) is
            // no longer the removed block's: keeping the link would let the block hide it from the
            // track when it leaves, and touch it after it is gone. A leading transition of the last
            // block goes along with it.
            if (next != nullptr || in->GetFromBlock() != nullptr) {
                removed->DetachInTransition();
            }
        }
    }
    return MainTrackBase::RemoveChild(item);
}

GraphicItem* VideoTrack::RemoveChildAt(int index) {
    // Goes through RemoveChild, so a removal by index hands the transition on as well.
    return RemoveChild(GetChild(index));
}

// ---- JSON ----

rapidjson::Value VideoTrack::Serialization(rapidjson::Document& doc) {
    rapidjson::Value object = MainTrackBase::Serialization(doc);
    // The member is left out when there are no transitions, and Deserialization accepts its
    // absence.
    if (!transitions_.empty()) {
        rapidjson::Value list(rapidjson::kArrayType);
        for (TransitionBlock* transition : transitions_) {
            list.PushBack(transition->Serialization(doc), doc.GetAllocator());
        }
        object.AddMember("transitions", list, doc.GetAllocator());
    }
    return object;
}

int VideoTrack::Deserialization(const rapidjson::Value& value) {
    // The clips must be read first, because each transition finds its clips by position among
    // them.
    const int result = MainTrackBase::Deserialization(value);
    const rapidjson::Value* list = FindJsonMember(value, "transitions");
    if (list == nullptr) {
        return result;
    }
    if (!list->IsArray()) {
        FW_LOG(LOG_ERROR, "Deserialization Error. Invalid transition data");
        return -1;
    }
    for (const rapidjson::Value& element : list->GetArray()) {
        const rapidjson::Value* restype = FindJsonMember(element, "restype");
        const rapidjson::Value* resid = FindJsonMember(element, "resid");
        if (restype == nullptr || !restype->IsString() || resid == nullptr || !resid->IsString()) {
            FW_LOG(LOG_ERROR, "Deserialization Error. Invalid transition data");
            return -1;
        }
        Resource* resource =
            GetResourceResolver() != nullptr
                ? GetResourceResolver()(restype->GetString(), resid->GetString(), GetResolverApplication())
                : nullptr;
        // An unknown resource costs only this transition and reading goes on. The other errors end
        // with -1, and transitions added before them stay on the track.
        if (resource == nullptr) {
            FW_LOG(LOG_WARN, "Deserialization Error. Not find transition (%s:%s)", restype->GetString(),
                   resid->GetString());
            continue;
        }
        GraphicItem* item =
            GraphicItemHelper::Instance().Create("MainVideoTrack" + resource->GetTypeName(), resource);
        auto* transition = dynamic_cast<TransitionBlock*>(item);
        if (transition == nullptr) {
            delete item;
            FW_LOG(LOG_ERROR, "Deserialization Error. Create transition (%s:%s)", restype->GetString(),
                   resid->GetString());
            return -1;
        }
        if (transition->InitAttribute() && transition->Deserialization(element) != 0) {
            delete transition;
            return -1;
        }
        AbleVideoTrackBlock* from = nullptr;
        AbleVideoTrackBlock* to = nullptr;
        // The links are rebuilt from the stored start and duration. This fails only on a track
        // without children, so transitions without clips are an error.
        if (!FindJunction(transition->GetStart(), transition->GetDuration(), from, to)) {
            delete transition;
            return -1;
        }
        if (from != nullptr && from->GetOutTransition() != transition) {
            from->SetOutTransition(transition);
        }
        if (to != nullptr) {
            to->SetInTransition(transition);
        }
        // The track takes ownership only here, which is why the failures above delete the
        // transition themselves.
        AddTransition(transition);
    }
    return result;
}
