/*
 * Keeps the main video clips end to end and carries the transitions between them. Clips are
 * children of the track, while transitions sit in transitions_, which owns them; each is tied to
 * the clips on its two sides through their in and out links. InsertChild and RemoveChild adjust
 * those links as clips come and go, and UpdateLength repacks the clips. The JSON methods handle
 * the transitions after the clips, and loading finds their neighbours again by time.
 */
#include "core/VideoTrack.h"

#include <algorithm>
#include <cmath>

#include "attr/MediaAttribute.h"
#include "core/AbleVideoTrackBlock.h"
#include "core/BlockArray.h"
#include "core/CLog.h"
#include "core/GraphicItemHelper.h"
#include "core/JsonMember.h"
#include "core/MediaFileBlock.h"
#include "core/TimelineBase.h"
#include "core/TransitionBlock.h"
#include "timeline/Resource.h"

namespace {
constexpr double kTimeEpsilonMs = 0.001;

// Items that are no media file or have no media attribute pass through unchanged, and so does
// null, since dynamic_cast of null gives null.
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
    std::vector<TransitionBlock*> transitions;
    // The list is emptied before anything is deleted, and the watchers go before the parent is
    // cleared, so OnTransitionStatus is not called for a track that is going away.
    transitions.swap(transitions_);
    for (TransitionBlock* transition : transitions) {
        transition->RemoveEventWatchers(nullptr, this);
        transition->SetParent(nullptr);
        delete transition;
    }
}

BlockBase* VideoTrack::ClipAt(int index) const {
    return dynamic_cast<BlockBase*>(GetChild(index));
}

// ---- transitions ----

bool VideoTrack::AddTransition(TransitionBlock* transition) {
    return InsertTransition(-1, transition);
}

int VideoTrack::IndexOfTransition(const TransitionBlock* transition) const {
    const auto it = std::find(transitions_.begin(), transitions_.end(), transition);
    return it == transitions_.end() ? -1 : static_cast<int>(it - transitions_.begin());
}

// Returns true for a transition already in the list, without a second event or watcher. An index
// outside the list, such as the -1 from AddTransition, appends. Once inserted, the transition is
// deleted by the track's destructor.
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
    transition->AddEventWatcher(&VideoTrack::OnTransitionStatus, GIET_STATUS_CHANGE, this);
    return true;
}

bool VideoTrack::RemoveTransition(TransitionBlock* transition) {
    const auto it = std::find(transitions_.begin(), transitions_.end(), transition);
    if (it == transitions_.end()) {
        return true;
    }
    // The watcher comes off last, so clearing the selected flag can still reach OnTransitionStatus
    // and take the transition out of the timeline's selection. Nothing is deleted here: once off
    // the list, the transition is the caller's to free or insert again.
    transition->SetParent(nullptr);
    transition->ClearStatusFlag(GIS_SELECTED);
    transitions_.erase(it);
    NotifyEvent(transition, GIET_CHILD_REMOVE);
    transition->RemoveEventWatcher(&VideoTrack::OnTransitionStatus, GIET_STATUS_CHANGE, this);
    return true;
}

// Callback registered by InsertTransition with the track as user pointer. It mirrors a
// transition's selected flag into the timeline's selection and ignores status changes that left
// that flag alone.
void VideoTrack::OnTransitionStatus(GraphicItem* item, void* /*data*/, int /*event*/, void* user) {
    auto* track = static_cast<VideoTrack*>(user);
    auto* transition = dynamic_cast<TransitionBlock*>(item);
    TimelineBase* timeline = track->GetTimeline();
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
    for (TransitionBlock* transition : transitions_) {
        transition->UnselectAll();
    }
    MainTrackBase::UnselectAll();
}

void VideoTrack::SelectAll() {
    MainTrackBase::SelectAll();
    SetStatusFlag(GIS_SELECT_ALL);
    for (TransitionBlock* transition : transitions_) {
        transition->SetStatusFlag(GIS_SELECTED);
    }
    ClearStatusFlag(GIS_SELECT_ALL);
}

// ---- packing ----

void VideoTrack::PackBlocks() {
    TimelineBase* timeline = GetTimeline();
    // Only the call that raised the layout flag lowers it, so a call made during a running layout
    // leaves the outer flag standing.
    const bool setLayout = timeline != nullptr && !timeline->HasStatusFlag(GIS_LAYOUT);
    if (setLayout) {
        timeline->SetStatusFlag(GIS_LAYOUT);
    }
    double t = 0.0;
    for (int i = 0; i < GetChildCount(); ++i) {
        BlockBase* block = ClipAt(i);
        if (block == nullptr) {
            continue;
        }
        auto* able = dynamic_cast<AbleVideoTrackBlock*>(block);
        if (able != nullptr && able->GetOutTransition() != nullptr) {
            TransitionBlock* out = able->GetOutTransition();
            // The out transition moves by the same distance as its clip, and must do so before
            // SetStart, while the old start is still readable. For clips of 3000 and 2000 starting
            // at 0 and 3500, the second goes to 3000 and its out transition moves by -500.
            out->SetStart(out->GetStart() + (t - block->GetStart()));
        }
        if (std::fabs(block->GetStart() - t) > kTimeEpsilonMs) {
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

// The block is ignored because packing can move other clips as well, so the length is measured
// over the whole track. Packing is held back while the timeline reports its batch flags.
void VideoTrack::UpdateLength(BlockBase* /*block*/) {
    const TimelineBase* timeline = GetTimeline();
    if (timeline == nullptr || !timeline->HasStatusFlag(GIS_BATCH_INSERT | GIS_BATCH_REMOVE)) {
        PackBlocks();
    }
    TrackBase::UpdateLength(nullptr);
}

int VideoTrack::GetInsertIndex(BlockBase* block) {
    return block != nullptr ? GetInsertIndexAt(block->GetStart()) : GetChildCount();
}

// Only a start within 0.001 ms of a clip's start inserts before that clip: with clips at 0, 3000
// and 5000, a start of 3000 gives 1, while 3200 gives 3, the end.
int VideoTrack::GetInsertIndexAt(double startMs) {
    for (int i = 0; i < GetChildCount(); ++i) {
        const BlockBase* block = ClipAt(i);
        if (block != nullptr && std::fabs(block->GetStart() - startMs) <= kTimeEpsilonMs) {
            return i;
        }
    }
    return GetChildCount();
}

// Takes the clip that holds the transition's centre and picks the cut at its nearer end. With
// clips at 0-4000 and 4000-7000, a start of 3500 and a duration of 1000 put the centre at 4000, in
// the second half of the first clip, so from is the first clip and to the second. A centre of 500
// gives a null from and the first clip as to.
bool VideoTrack::FindJunction(double startMs, double durationMs, AbleVideoTrackBlock*& from,
                              AbleVideoTrackBlock*& to) const {
    from = nullptr;
    to = nullptr;
    const int count = GetChildCount();
    if (count == 0) {
        return false;
    }
    const auto able = [this](int index) { return dynamic_cast<AbleVideoTrackBlock*>(GetChild(index)); };
    const double centre = startMs + durationMs / 2.0;
    for (int k = 0; k < count; ++k) {
        const BlockBase* block = ClipAt(k);
        if (block == nullptr || centre < block->GetStart() || centre > block->GetEnd()) {
            continue;
        }
        if (centre - block->GetStart() <= block->GetDuration() / 2.0) {
            from = k > 0 ? able(k - 1) : nullptr;
            to = able(k);
        } else {
            from = able(k);
            to = k + 1 < count ? able(k + 1) : nullptr;
        }
        return true;
    }
    // No clip holds the centre, so the last clip becomes from and to stays null.
    from = able(count - 1);
    return true;
}

// ---- clips ----

bool VideoTrack::AddBlock(BlockBase* block, double startMs) {
    if (auto* transition = dynamic_cast<TransitionBlock*>(block)) {
        return AddTransition(transition);
    }
    if (dynamic_cast<BlockArray*>(block) != nullptr) {
        return false;  // library drags are placed by the drag operations
    }
    EnableAudioAndVideo(block);
    return MainTrackBase::AddBlock(block, startMs);
}

void VideoTrack::InsertChild(int index, GraphicItem* item) {
    EnableAudioAndVideo(item);
    if (auto* inserted = dynamic_cast<AbleVideoTrackBlock*>(item)) {
        // The links are changed before the base insert, while GetChild(index) is still the clip
        // that will follow.
        const int count = GetChildCount();
        if (index >= 0 && index < count) {
            if (auto* successor = dynamic_cast<AbleVideoTrackBlock*>(GetChild(index))) {
                // A clip that brings its own out transition passes it to the successor. Otherwise
                // the transition that led into the successor now leads into the inserted clip:
                // A-t-C with B put before C becomes A-t-B, C.
                if (TransitionBlock* out = inserted->GetOutTransition()) {
                    successor->SetInTransition(out);
                } else if (TransitionBlock* in = successor->GetInTransition()) {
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

// Returns null for an item that is not a child. The transition leading into the removed clip is
// passed to the next one, so A-t-B, C becomes A-t-C; without a next clip it loses its to block,
// but this method leaves it in transitions_.
GraphicItem* VideoTrack::RemoveChild(GraphicItem* item) {
    if (item == nullptr || IndexOfChild(item) < 0) {
        return nullptr;
    }
    item->ClearStatusFlag(GIS_HIDDEN);
    if (auto* removed = dynamic_cast<AbleVideoTrackBlock*>(item)) {
        if (TransitionBlock* in = removed->GetInTransition()) {
            auto* next = dynamic_cast<AbleVideoTrackBlock*>(GetChild(IndexOfChild(item) + 1));
            if (next != nullptr) {
                next->SetInTransition(in);
            } else {
                in->SetToBlock(nullptr);
            }
        }
    }
    return MainTrackBase::RemoveChild(item);
}

GraphicItem* VideoTrack::RemoveChildAt(int index) {
    return RemoveChild(GetChild(index));
}

// ---- JSON ----

rapidjson::Value VideoTrack::Serialization(rapidjson::Document& doc) {
    rapidjson::Value object = MainTrackBase::Serialization(doc);
    // The member is written only when there are transitions; Deserialization takes its absence as
    // a track without any.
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
    // The clips must be loaded first, because FindJunction ties each transition to them by time.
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
        // An unresolved resource costs only its own transition; the loop goes on with the others.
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
        // Until this call the transition belongs to the loop, which is why each failure above
        // deletes it.
        AddTransition(transition);
    }
    return result;
}
