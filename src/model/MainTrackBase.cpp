/*
 * Gives a track its opacity and mute values, a running count of media clips, and the link between
 * each clip and its library resource. The insert and remove overrides update the resource's list
 * of users before the base changes the children, while the count follows the track's own child
 * events through OnOwnEvent. On reading, Deserialization takes the track values and CreateSubItem
 * builds one clip, leaving behind a tally and the address of an element whose resource was not
 * found.
 */
#include "model/MainTrackBase.h"

#include "model/BlockResource.h"
#include "base/CLog.h"
#include "model/GraphicItemHelper.h"
#include "base/JsonMember.h"
#include "model/MediaFileBlock.h"
#include "resource/Resource.h"

namespace {
// Null, items that are not resource blocks and blocks without a resource pass through unchanged,
// so callers need not test first.
void UseResource(GraphicItem* item, bool use) {
    auto* block = dynamic_cast<BlockResource*>(item);
    if (block == nullptr || block->GetResource() == nullptr) {
        return;
    }
    if (use) {
        block->GetResource()->AddUsingBlock(block);
    } else {
        block->GetResource()->RemoveUsingBlock(block);
    }
}
}  // namespace

// The factor is shared, so a holder of it sees later changes and may outlive the track. The track
// watches itself and passes itself as the user pointer, which the static handler casts back.
MainTrackBase::MainTrackBase() : opacityFactor_(std::make_shared<double>(1.0)) {
    AddEventWatcher(&MainTrackBase::OnOwnEvent, GIET_CHILD_ADD, this);
    AddEventWatcher(&MainTrackBase::OnOwnEvent, GIET_CHILD_REMOVE, this);
    AddEventWatcher(&MainTrackBase::OnOwnEvent, GIET_STATUS_CHANGE, this);
}

MainTrackBase::~MainTrackBase() {
    RemoveEventWatchers(nullptr, this);
}

void MainTrackBase::DecrementMediaCount() {
    if (mediaFileCount_ == 0) {
        // A broken invariant: report it and keep the count at zero rather than wrap around.
        FW_LOG(LOG_FATAL, "%p: mTrack->_mediaFileCount == 0", static_cast<void*>(this));
        return;
    }
    --mediaFileCount_;
}

// Moves one unit of the count without any child event: counts of 2 and 0 become 1 and 1. A null
// newTrack only lowers this side.
void MainTrackBase::HandOverMediaBlock(MainTrackBase* newTrack) {
    if (mediaFileCount_ == 0) {
        FW_LOG(LOG_FATAL, "%p: oldTrack->_mediaFileCount == 0", static_cast<void*>(this));
    } else {
        --mediaFileCount_;
    }
    if (newTrack != nullptr) {
        ++newTrack->mediaFileCount_;
    }
}

void MainTrackBase::OnOwnEvent(GraphicItem* /*item*/, void* data, int event, void* user) {
    auto* track = static_cast<MainTrackBase*>(user);
    if (event == GIET_STATUS_CHANGE) {
        if ((track->GetLastChangedStatus() & GIS_HIDDEN) != 0) {
            track->RecalcLength();
        }
        return;
    }
    // For the add and remove events data is the child. On removal the cast works only while the
    // clip is still a whole MediaFileBlock, which is why that class leaves its parent in its own
    // destructor.
    if (dynamic_cast<MediaFileBlock*>(static_cast<GraphicItem*>(data)) == nullptr) {
        return;
    }
    if (event == GIET_CHILD_ADD) {
        ++track->mediaFileCount_;
    } else if (event == GIET_CHILD_REMOVE) {
        track->DecrementMediaCount();
    }
}

void MainTrackBase::SetOpacity(uint32_t percent) {
    // The value is written through the pointer instead of replacing it, so earlier holders follow:
    // 50 gives 0.5. No upper bound is applied, so 150 gives 1.5.
    opacityPercent_ = percent;
    *opacityFactor_ = percent / 100.0;
    NotifyEvent(nullptr, GIET_ATTRIBUTE_CHANGE);
}

void MainTrackBase::SetMute(bool mute) {
    mute_ = mute;
    NotifyEvent(nullptr, GIET_ATTRIBUTE_CHANGE);
}

bool MainTrackBase::AddBlock(BlockBase* block, double startMs) {
    UseResource(block, true);
    return TrackBase::AddBlock(block, startMs);
}

void MainTrackBase::InsertChild(int index, GraphicItem* item) {
    UseResource(item, true);
    TrackBase::InsertChild(index, item);
}

GraphicItem* MainTrackBase::RemoveChild(GraphicItem* item) {
    // An item that is not on this track keeps its registration. The test must precede the base
    // call, after which the item is no longer found here.
    if (IndexOfChild(item) >= 0) {
        UseResource(item, false);
    }
    return TrackBase::RemoveChild(item);
}

GraphicItem* MainTrackBase::RemoveChildAt(int index) {
    // The child is fetched before the removal, while the index still names it.
    UseResource(GetChild(index), false);
    return TrackBase::RemoveChildAt(index);
}

int MainTrackBase::TakeDroppedClips() {
    const int dropped = droppedClips_;
    droppedClips_ = 0;
    return dropped;
}

bool MainTrackBase::SkipsSubItem(const rapidjson::Value& element) const {
    // Compares addresses, not contents, so it answers only for the element CreateSubItem dropped
    // last, and only while that JSON value stays in place.
    return unresolvedElement_ == &element;
}

GraphicItem* MainTrackBase::CreateSubItem(const rapidjson::Value& element) {
    // Reset first, so that a failure of another kind, such as a missing title or start, is not
    // taken for an unresolved resource.
    unresolvedElement_ = nullptr;
    const rapidjson::Value* restype = FindJsonMember(element, "restype");
    const rapidjson::Value* resid = FindJsonMember(element, "resid");
    const rapidjson::Value* title = FindJsonMember(element, "title");
    if (restype == nullptr || !restype->IsString() || resid == nullptr || !resid->IsString() ||
        title == nullptr || !title->IsString()) {
        FW_LOG(LOG_ERROR, "Deserialization Error. Invalid data");
        return nullptr;
    }
    // Without a resolver this stays null, and the clip is dropped as unresolved.
    Resource* resource = nullptr;
    if (GetResourceResolver() != nullptr) {
        resource = GetResourceResolver()(restype->GetString(), resid->GetString(), GetResolverApplication());
    }
    if (resource == nullptr) {
        FW_LOG(LOG_ERROR, "Deserialization Error. Invalid file %s(%s): the clip is dropped", title->GetString(),
               resid->GetString());
        unresolvedElement_ = &element;
        ++droppedClips_;
        return nullptr;
    }
    const rapidjson::Value* start = FindJsonMember(element, "tstart");
    if (start == nullptr || !start->IsNumber()) {
        FW_LOG(LOG_ERROR, "Deserialization tstart Error");
        return nullptr;
    }
    // The creator key joins both type names, so one resource can become a different block on each
    // kind of track. Renaming a track type changes the keys looked up here.
    GraphicItem* item =
        GraphicItemHelper::Instance().Create(GetTypeName() + resource->GetTypeName(), resource);
    if (auto* block = dynamic_cast<BlockResource*>(item)) {
        block->SetStart(start->GetDouble());
        block->InitAttribute();
    }
    return item;
}

rapidjson::Value MainTrackBase::Serialization(rapidjson::Document& doc) {
    auto& allocator = doc.GetAllocator();
    rapidjson::Value object = TrackBase::Serialization(doc);
    object.AddMember("opacity", rapidjson::Value(opacityPercent_), allocator);
    object.AddMember("mute", rapidjson::Value(mute_), allocator);
    return object;
}

int MainTrackBase::Deserialization(const rapidjson::Value& value) {
    // A missing or wrongly typed value keeps the present one and reading goes on, so only the base
    // decides the result. IsUint refuses negative and fractional numbers such as -5 or 50.5.
    if (const rapidjson::Value* opacity = FindJsonMember(value, "opacity")) {
        if (opacity->IsUint()) {
            opacityPercent_ = opacity->GetUint();
            *opacityFactor_ = opacityPercent_ / 100.0;
        } else {
            FW_LOG(LOG_ERROR, "Deserialization Error. Invalid opacity data");
        }
    }
    if (const rapidjson::Value* mute = FindJsonMember(value, "mute")) {
        if (mute->IsBool()) {
            mute_ = mute->GetBool();
        } else {
            FW_LOG(LOG_ERROR, "Deserialization Error. Invalid mute data");
        }
    }
    return TrackBase::Deserialization(value);
}
