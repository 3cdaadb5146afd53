/*
 * Keeps a track's length, its clips' selection watchers and two cached facts about the clips: the
 * largest end and the start order. Adding, moving or removing a clip changes the children first,
 * then the track length, and then passes that length to the parent timeline. Both caches are
 * stamped with ChildrenVersion and are rebuilt on the next query after that number has changed.
 * Watchers on each clip forward selection changes to the timeline and follow the clip when it
 * moves to another track.
 */
#include "model/TrackBase.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "base/CLog.h"
#include "base/JsonMember.h"
#include "model/TimelineBase.h"

namespace {
// Lengths this close count as equal: 1000.0005 against 1000 is no change, 1000.002 is one.
constexpr double kTrackBaseTimeEpsilonMs = 0.001;
}  // namespace

TrackBase::TrackBase() : BlockBase(DBL_MAX) {}

TrackBase::~TrackBase() {
    // Clips deleted with the track must not call back into it through their watchers.
    for (int i = 0; i < GetChildCount(); ++i) {
        GetChild(i)->RemoveEventWatchers(nullptr, this);
    }
}

TimelineBase* TrackBase::GetTimeline() const {
    return dynamic_cast<TimelineBase*>(GetParent());
}

int TrackBase::GetInsertIndex(BlockBase* /*block*/) {
    return -1;
}

int TrackBase::GetInsertIndexAt(double /*startMs*/) {
    return -1;
}

double TrackBase::LargestChildEnd() const {
    if (largestEnd_.has_value() && largestEndVersion_ == ChildrenVersion()) {
        return *largestEnd_;
    }
    // Starting from 0 gives a track without blocks the length 0.
    double end = 0.0;
    for (int i = 0; i < GetChildCount(); ++i) {
        if (const BlockBase* block = GetChild(i)->AsBlock()) {
            end = std::max(end, block->GetEnd());
        }
    }
    largestEnd_ = end;
    largestEndVersion_ = ChildrenVersion();
    return end;
}

const TrackBase::StartOrder& TrackBase::StartOrderNow() const {
    if (startOrder_.known && startOrder_.version == ChildrenVersion()) {
        return startOrder_;
    }
    StartOrder order;
    order.version = ChildrenVersion();
    order.known = true;
    order.sorted = true;
    double previousStart = -DBL_MAX;
    for (int i = 0; i < GetChildCount(); ++i) {
        const BlockBase* block = GetChild(i)->AsBlock();
        // The negated comparison also treats a NaN start as unsorted, which sends AnyBlockAround
        // to the full scan instead of a binary search that could miss clips.
        if (block == nullptr || !(block->GetStart() >= previousStart)) {
            order.sorted = false;
            break;
        }
        previousStart = block->GetStart();
        order.longestMs = std::max(order.longestMs, block->GetEnd() - block->GetStart());
    }
    startOrder_ = order;
    return startOrder_;
}

// Both bounds are strict, so a clip that merely starts or ends at timeMs is not around it. The
// test runs only on clips that pass this check, and the first one it accepts ends the search.
bool TrackBase::AnyBlockAround(double timeMs, const std::function<bool(BlockBase*)>& test) const {
    blocksAsked_ = 0;
    const auto around = [&](GraphicItem* child) {
        BlockBase* block = child->AsBlock();
        ++blocksAsked_;
        return block != nullptr && block->GetStart() < timeMs && timeMs < block->GetEnd() && test(block);
    };
    const StartOrder& order = StartOrderNow();
    if (!order.sorted) {
        for (int i = 0; i < GetChildCount(); ++i) {
            if (around(GetChild(i))) {
                return true;
            }
        }
        return false;
    }
    // The first child starting at or after timeMs; the clips before it that may still reach past
    // timeMs start within the longest clip's length of it.
    int low = 0;
    int high = GetChildCount();
    while (low < high) {
        const int middle = low + (high - low) / 2;
        if (GetChild(middle)->AsBlock()->GetStart() < timeMs) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    // Walks back from the last clip starting before timeMs. With clips 0-50, 100-250 and 200-230,
    // the longest is 150; for time 220 the clips at 200 and 100 are asked, then 0 + 150 <= 220
    // stops the walk. Earlier clips start no later, so none of them can reach the time either.
    for (int i = low - 1; i >= 0; --i) {
        GraphicItem* child = GetChild(i);
        if (child->AsBlock()->GetStart() + order.longestMs <= timeMs) {
            break;
        }
        if (around(child)) {
            return true;
        }
    }
    return false;
}

// Returns whether the length really changed and notifies only the track's own watchers; telling
// the timeline is left to the caller.
bool TrackBase::StoreLength(double lengthMs) {
    if (std::fabs(lengthMs - lengthMs_) <= kTrackBaseTimeEpsilonMs) {
        return false;
    }
    lengthMs_ = lengthMs;
    NotifyEvent(nullptr, GIET_LENGTH_CHANGE);
    return true;
}

// Takes the saved value only when it agrees with the current length within the tolerance, which
// removes a rounding difference. With a current length of 5000, a saved 5000.0004 is stored
// exactly, while 5200 is ignored.
void TrackBase::RestoreSavedLength(double lengthMs) {
    if (std::fabs(lengthMs - lengthMs_) <= kTrackBaseTimeEpsilonMs) {
        lengthMs_ = lengthMs;
        UpdateTimelineLength();
    }
}

void TrackBase::UpdateTimelineLength() {
    if (TimelineBase* timeline = GetTimeline()) {
        timeline->UpdateLength(lengthMs_);
    }
}

void TrackBase::UpdateLength(BlockBase* block) {
    // A block reaching past the current length sets the new length without a scan. Otherwise it
    // may have been the last clip and become shorter, so the largest end of all clips is needed.
    const double newLength =
        (block != nullptr && block->GetEnd() > lengthMs_) ? block->GetEnd() : LargestChildEnd();
    if (StoreLength(newLength)) {
        UpdateTimelineLength();
    }
}

void TrackBase::RecalcLength() {
    // A hidden track counts as length 0. The timeline is updated even when the track's length
    // stays the same.
    StoreLength(HasStatusFlag(GIS_HIDDEN) ? 0.0 : LargestChildEnd());
    UpdateTimelineLength();
}

void TrackBase::SetIndex(int index) {
    if (index != index_) {
        index_ = index;
        NotifyEvent(nullptr, GIET_MOVE);
    }
}

void TrackBase::SetResourceResolver(ResourceResolver resolver, void* application) {
    resolver_ = resolver;
    resolverApplication_ = application;
}

// ---- placing clips ----

void TrackBase::WatchBlock(BlockBase* block) {
    block->AddEventWatcher(&TrackBase::OnBlockStatusChanged, GIET_STATUS_CHANGE, this);
    // Registered with a null user because the handler works from the old and new parent, so the
    // same watcher serves the clip on whichever track it stands.
    block->AddEventWatcher(&TrackBase::OnBlockParentChanged, GIET_PARENT_CHANGE, nullptr);
}

void TrackBase::ClipToVisibleRange(BlockBase* block) {
    const auto [trackStart, trackEnd] = GetVisibleRange();
    const double visibleStart = std::max(trackStart, block->GetStart());
    const double visibleEnd = std::min(trackEnd, block->GetEnd());
    // Skips clips that do not overlap the range. For a track showing 0 to 1000, a clip from 900 to
    // 1500 gets 900 to 1000, and one starting at 1000 gets no update.
    if (visibleStart < visibleEnd) {
        block->UpdateVisibleRange(false, visibleStart, visibleEnd);
    }
}

bool TrackBase::AddBlock(BlockBase* block, double startMs) {
    if (block == nullptr) {
        return false;
    }
    block->SetStart(startMs);
    WatchBlock(block);
    if (!GraphicItem::AddChild(block)) {
        return false;
    }
    const double end = startMs + block->GetDuration();
    // An added clip can only lengthen the track, so no scan of the other clips is needed.
    if (lengthMs_ < end) {
        lengthMs_ = end;
        NotifyEvent(nullptr, GIET_LENGTH_CHANGE);
    }
    if (TimelineBase* timeline = GetTimeline()) {
        if (block->HasStatusFlag(GIS_SELECTED)) {
            timeline->AddSelectedBlock(block);
        }
        ClipToVisibleRange(block);
        if (!timeline->HasStatusFlag(GIS_BATCH_INSERT)) {
            timeline->UpdateLength(lengthMs_);
        }
    }
    return true;
}

bool TrackBase::AddChild(GraphicItem* item) {
    auto* block = dynamic_cast<BlockBase*>(item);
    if (block == nullptr) {
        return false;
    }
    return AddBlock(block, block->GetStart());
}

void TrackBase::InsertChild(int index, GraphicItem* item) {
    auto* block = dynamic_cast<BlockBase*>(item);
    if (block == nullptr) {
        return;
    }
    GraphicItem::InsertChild(index, block);
    TimelineBase* timeline = GetTimeline();
    if (timeline == nullptr) {
        return;
    }
    WatchBlock(block);
    if (block->HasStatusFlag(GIS_SELECTED)) {
        timeline->AddSelectedBlock(block);
    }
    ClipToVisibleRange(block);
    // Unlike AddBlock, this leaves the track's own length untouched during a batch insert too, so
    // it stays at its old value until something such as RecalcLength runs.
    if (!timeline->HasStatusFlag(GIS_BATCH_INSERT)) {
        if (block->GetEnd() > lengthMs_) {
            lengthMs_ = block->GetEnd();
            NotifyEvent(nullptr, GIET_LENGTH_CHANGE);
        }
        timeline->UpdateLength(lengthMs_);
    }
}

bool TrackBase::SetBlockStart(BlockBase* block, double startMs) {
    if (block == nullptr) {
        return false;
    }
    // When only this block moved and it did not reach the others' largest end, that end stands
    // and the new largest is the greater of it and the block's new end (a ripple of many clips
    // moves each without going over all of them again). Whatever else changed on the way (a
    // watcher of the move) leaves the largest end to be worked out anew.
    const uint64_t versionBefore = ChildrenVersion();
    const double startBefore = block->GetStart();
    // Say the clips end at 300 and 500. Moving the first to end at 450 keeps 500, and moving it to
    // end at 700 gives 700. The clip ending at 500 does not qualify, since without it the largest
    // end is unknown.
    const bool othersReachLargest = block->GetParent() == this && largestEnd_.has_value() &&
                                    largestEndVersion_ == versionBefore && block->GetEnd() < *largestEnd_;
    const double largestBefore = largestEnd_.value_or(0.0);
    block->SetStart(startMs);
    // A real change of start accounts for one step of ChildrenVersion; a larger difference means
    // something else changed too, and the cached end is then not renewed.
    const uint64_t ownChanges = block->GetStart() != startBefore ? 1 : 0;
    if (othersReachLargest && ChildrenVersion() == versionBefore + ownChanges) {
        largestEnd_ = std::max(largestBefore, block->GetEnd());
        largestEndVersion_ = ChildrenVersion();
    }
    const double end = startMs + block->GetDuration();
    const double newLength = end > lengthMs_ ? end : LargestChildEnd();
    if (StoreLength(newLength)) {
        UpdateTimelineLength();
    }
    return true;
}

GraphicItem* TrackBase::RemoveChildAt(int index) {
    // By identity: a child under destruction is no longer a block by its dynamic type, and a
    // child the track kept would dangle.
    if (GetChild(index) == nullptr) {
        return nullptr;
    }
    GraphicItem* removed = BlockBase::RemoveChildAt(index);
    const TimelineBase* timeline = GetTimeline();
    // During a batch removal the length is not worked out per clip, which would scan the remaining
    // clips each time. A track without a timeline always recomputes.
    if (timeline == nullptr || !timeline->HasStatusFlag(GIS_BATCH_REMOVE)) {
        RecalcLength();
    }
    return removed;
}

GraphicItem* TrackBase::RemoveChild(GraphicItem* item) {
    const int index = IndexOfChild(item);
    if (index < 0) {
        return nullptr;
    }
    // Not the virtual one: subclasses route their RemoveChildAt through RemoveChild.
    return TrackBase::RemoveChildAt(index);
}

void TrackBase::OnBlockStatusChanged(GraphicItem* item, void* /*data*/, int /*event*/, void* user) {
    // The watcher fires for every status flag, so changes that leave the selection alone are
    // dropped here.
    if ((item->GetLastChangedStatus() & GIS_SELECTED) == 0) {
        return;
    }
    auto* track = static_cast<TrackBase*>(user);
    BlockBase* block = item->AsBlock();
    TimelineBase* timeline = track->GetTimeline();
    if (block == nullptr || timeline == nullptr) {
        return;
    }
    if (block->HasStatusFlag(GIS_SELECTED)) {
        timeline->AddSelectedBlock(block);
    } else {
        timeline->RemoveSelectedBlock(block);
    }
}

void TrackBase::OnBlockParentChanged(GraphicItem* item, void* data, int /*event*/, void* /*user*/) {
    auto* oldParent = static_cast<GraphicItem*>(data);
    GraphicItem* newParent = item->GetParent();
    // Only a direct move from one parent to another is handled; a plain add or removal has a null
    // on one side and leaves the watchers as they are.
    if (oldParent == nullptr || newParent == nullptr) {
        return;
    }
    // The status watcher carries its track as user data, so it has to be exchanged; otherwise the
    // clip's selection would still be reported through the old track.
    item->RemoveEventWatcher(&TrackBase::OnBlockStatusChanged, GIET_STATUS_CHANGE, oldParent);
    if (dynamic_cast<TrackBase*>(newParent) != nullptr) {
        item->AddEventWatcher(&TrackBase::OnBlockStatusChanged, GIET_STATUS_CHANGE, newParent);
    }
}

// ---- JSON ----

rapidjson::Value TrackBase::Serialization(rapidjson::Document& doc) {
    rapidjson::Value object = BlockBase::Serialization(doc);
    // Despite its name, "context" holds the track length as a plain number.
    object.AddMember("context", rapidjson::Value(lengthMs_), doc.GetAllocator());
    return object;
}

int TrackBase::Deserialization(const rapidjson::Value& value) {
    const int result = BlockBase::Deserialization(value);
    if (result != 0) {
        return result;
    }
    const rapidjson::Value* context = FindJsonMember(value, "context");
    if (context == nullptr || !context->IsNumber()) {
        FW_LOG(LOG_ERROR, "Deserialization Error. Invalid context data");
        return -1;
    }
    // Stored directly, with no length event and no timeline update. A missing or non-numeric
    // "context" has already returned -1, leaving the length to what the block part produced.
    lengthMs_ = context->GetDouble();
    return 0;
}
