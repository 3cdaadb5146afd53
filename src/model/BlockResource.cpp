/*
 * Ties a block to a shared resource and to its own attribute, which sets the block's length.
 * InitAttribute obtains the attribute and registers the block as listener; from then on a change
 * arrives through OnAttributeChanged, which updates duration, track length and media bookmarks
 * before it sends events. Attribute times are in seconds and block times in milliseconds, so
 * values are scaled by 1000 on the way between them. The two time mappings are process-wide and
 * shared between blocks. Loading keeps attribute data that no attribute can take, so that saving
 * can write it back.
 */
#include "model/BlockResource.h"

#include <atomic>
#include <cmath>

#include "attr/CMediaAttribute.h"
#include "attr/CSpeedAttribute.h"
#include "attr/ObjectAttribute.h"
#include "base/CLog.h"
#include "base/JsonMember.h"
#include "model/TMResourceBookmark.h"
#include "model/TrackBase.h"
#include "resource/MediaFileResource.h"
#include "resource/Resource.h"

namespace {

// The block's speed attribute (its media attribute's), or null.
CSpeedAttribute* SpeedOf(BlockResource* block) {
    auto* media = block != nullptr ? dynamic_cast<CMediaAttribute*>(block->GetAttribute()) : nullptr;
    return media != nullptr ? dynamic_cast<CSpeedAttribute*>(media->getSpeedAttribute()) : nullptr;
}

// Through the block's own cut, speed and direction; -1 without a speed attribute.
double BlockTimeToFileTime(BlockResource* block, double blockTimeSec) {
    CSpeedAttribute* speed = SpeedOf(block);
    return speed != nullptr ? speed->clipTimeToFileTime(blockTimeSec, true) : -1.0;
}

double FileTimeToBlockTime(BlockResource* block, double fileTimeSec) {
    CSpeedAttribute* speed = SpeedOf(block);
    if (speed == nullptr || fileTimeSec < 0.0) {
        return -1.0;
    }
    const double blockTimeSec = speed->fileTimeToClipTime(fileTimeSec, true);
    // A moment exactly one second before the cut maps to a genuine -1.0. Moving it to the next
    // double toward zero keeps it apart from the sentinel, so its bookmark still moves, to about
    // -1000 ms.
    return blockTimeSec == -1.0 ? std::nextafter(-1.0, 0.0) : blockTimeSec;  // -1 means no mapping
}

// Both start at the defaults and the setters swap null for the default, so a loaded pointer is
// never null. Being atomic, they can be replaced while another thread reads them.
std::atomic<BlockResource::FileTimeMapping> g_fileTimeMapping{&FileTimeToBlockTime};
std::atomic<BlockResource::TimelineTimeMapping> g_timelineTimeMapping{&BlockTimeToFileTime};

}  // namespace

void BlockResource::SetTimelineTimeMapping(TimelineTimeMapping mapping) {
    g_timelineTimeMapping.store(mapping != nullptr ? mapping : &BlockTimeToFileTime);
}

BlockResource::TimelineTimeMapping BlockResource::GetTimelineTimeMapping() {
    return g_timelineTimeMapping.load();
}

void BlockResource::SetFileTimeMapping(FileTimeMapping mapping) {
    g_fileTimeMapping.store(mapping != nullptr ? mapping : &FileTimeToBlockTime);
}

BlockResource::FileTimeMapping BlockResource::GetFileTimeMapping() {
    return g_fileTimeMapping.load();
}

BlockResource::BlockResource(Resource* resource)
    : BlockBase(resource != nullptr ? resource->GetDuration() * 1000.0 : 0.0), resource_(resource) {
    // This reference is given back in the destructor, or in ChangeResource when the block moves to
    // another resource.
    if (resource_ != nullptr) {
        SetTitle(resource_->GetTitle());
        resource_->AddReference(this);
    }
}

BlockResource::BlockResource(const BlockResource& other)
    : BlockBase(other), resource_(other.resource_), storedAttribute_(other.storedAttribute_) {
    if (resource_ != nullptr) {
        resource_->AddReference(this);
    }
    // The clone belongs to this block alone, but its changes don't reach the block until
    // InitAttribute registers the listener.
    if (other.attribute_ != nullptr) {
        attribute_ = other.attribute_->Clone();
        if (attribute_ != nullptr) {
            attribute_->ClearListeners();
        }
    }
}

BlockResource::~BlockResource() {
    // Leaves its track while still a resource block, so the track also drops its use of the resource.
    if (GetParent() != nullptr) {
        GetParent()->RemoveChild(this);
    }
    if (resource_ != nullptr) {
        resource_->RemoveReference(this);
    }
    DeleteAttribute();
}

void BlockResource::DeleteAttribute() {
    // An attribute that is kept or held by the player outlives the block's use of it: the object
    // is not deleted here, yet the pointer is dropped in either case.
    if (attribute_ != nullptr && !attribute_->IsKept() && !attribute_->IsHeldByPlayer()) {
        delete attribute_;
    }
    attribute_ = nullptr;
}

void BlockResource::Clear() {
    // Leaves resource_ set, so a later InitAttribute can ask it for a new attribute.
    DeleteAttribute();
    BlockBase::Clear();
}

void BlockResource::AttributeListenerCallback(void* user, uint64_t flags) {
    static_cast<BlockResource*>(user)->OnAttributeChanged(flags);
}

bool BlockResource::InitAttribute() {
    // An attribute that is already there, from loading or cloning, is reused; the resource is
    // asked only when there is none.
    if (attribute_ == nullptr && resource_ != nullptr) {
        attribute_ = resource_->GetAttribute();
    }
    if (attribute_ == nullptr) {
        FW_LOG(LOG_ERROR, "create %s attribute error", GetTypeName().c_str());
        return false;
    }
    attribute_->ClearListeners();
    attribute_->AddListener(&BlockResource::AttributeListenerCallback, this);
    attribute_->SetOwner(this);
    return true;
}

bool BlockResource::CanAdjustSpeed() const {
    return attribute_ != nullptr && attribute_->CanAdjustSpeed();
}

void BlockResource::UpdateTrackLength() {
    if (auto* track = dynamic_cast<TrackBase*>(GetParent())) {
        track->UpdateLength(this);
    }
}

void BlockResource::OnAttributeChanged(uint64_t flags) {
    if (attribute_ == nullptr) {
        return;
    }
    // State comes first and events last, so that a handler reading the block sees the new
    // duration, track length and bookmark times.
    SetDuration(attribute_->GetDuration() * 1000.0);
    UpdateTrackLength();
    FollowBookmarkFileTimes();
    if ((flags & ATTRIBUTE_CHANGE_TIMING) != 0) {
        NotifyEvent(nullptr, GIET_TIMETABLE_CHANGE);
    }
    if ((flags & ATTRIBUTE_CHANGE_STREAMS) != 0) {
        NotifyEvent(nullptr, GIET_STREAM_CHANGE);
    }
    // An equality test, unlike the two bit tests above: timing and stream events can both go out
    // for one change, but this one is sent only when no other flag is set.
    if (flags == ATTRIBUTE_CHANGE_OTHER) {
        NotifyEvent(nullptr, GIET_ATTRIBUTE_CHANGE);
    }
}

void BlockResource::FollowBookmarkFileTimes() {
    const FileTimeMapping mapping = GetFileTimeMapping();
    if (mapping == nullptr) {
        return;
    }
    for (TMBookmark* bookmark : GetBookmarks("")) {
        auto* resourceBookmark = dynamic_cast<TMResourceBookmark*>(bookmark);
        if (resourceBookmark == nullptr || resourceBookmark->GetFileTime() < 0.0) {
            continue;  // a marker without its media moment keeps its time
        }
        const double fileTimeMs = resourceBookmark->GetFileTime();
        // A bookmark at file time 8000 ms asks for 8.0 s; if the block shows that moment at 3.0 s,
        // it moves to 3000 ms. Negative results other than -1 are applied too.
        const double mappedSec = mapping(this, fileTimeMs / 1000.0);
        if (mappedSec == -1.0) {
            continue;  // no media mapping for this block: the bookmark keeps its time
        }
        const double timeMs = mappedSec * 1000.0;
        FW_LOG(LOG_DEBUG, "file time: %0.3f   new timeline time: %0.3f", fileTimeMs, timeMs);
        resourceBookmark->SetStartTime(timeMs);
    }
}

void BlockResource::ChangeResource(Resource* resource, ObjectAttribute* attribute) {
    // With the same resource nothing happens: the attribute passed in is not taken over and stays
    // with the caller.
    if (resource == resource_) {
        return;
    }
    // Sent before the switch, while GetResource() still returns the old resource and the event
    // carries the new one.
    NotifyEvent(resource, GIET_RESOURCE_CHANGE);
    if (resource_ != nullptr) {
        resource_->RemoveUsingBlock(this);
        resource_->RemoveReference(this);
    }
    if (resource != nullptr) {
        resource->AddUsingBlock(this);
        resource->AddReference(this);
    }
    resource_ = resource;
    attribute_ = attribute;
    // When the attribute passed in was null, this asks the new resource for one.
    InitAttribute();
    // A live attribute replaces the stored data; without one, the data is kept for the next save.
    if (attribute_ != nullptr) {
        storedAttribute_.reset();
    }
    if (attribute_ != nullptr) {
        SetDuration(attribute_->GetDuration() * 1000.0);
    }
    UpdateTrackLength();
    NotifyEvent(resource, GIET_TIMETABLE_CHANGE);
    NotifyEvent(nullptr, GIET_ATTRIBUTE_CHANGE);
}

void BlockResource::CopyAttributeFrom(const ObjectAttribute* attribute) {
    if (attribute != nullptr && attribute_ != nullptr) {
        attribute_->CopyFrom(attribute);
        SetDuration(attribute_->GetDuration() * 1000.0);
        UpdateTrackLength();
        FollowBookmarkFileTimes();
    }
    // Sent even when there was nothing to copy from or to.
    NotifyEvent(nullptr, GIET_ATTRIBUTE_CHANGE);
}

void BlockResource::SyncAttributeDuration(double durationMs) {
    // Compares with the block's length but writes only to the attribute; the block's own duration
    // is not set here.
    if (attribute_ != nullptr && GetDuration() != durationMs) {
        attribute_->SetPlayDuration(durationMs / 1000.0);
    }
}

rapidjson::Value BlockResource::Serialization(rapidjson::Document& doc) {
    auto& allocator = doc.GetAllocator();
    rapidjson::Value object = BlockBase::Serialization(doc);
    if (resource_ != nullptr) {
        object.AddMember("restype", rapidjson::Value(resource_->GetTypeName().c_str(), allocator), allocator);
        object.AddMember("resid", rapidjson::Value(resource_->GetUuid().c_str(), allocator), allocator);
    }
    if (attribute_ != nullptr) {
        // The live attribute takes precedence; the stored data is written only when there is none.
        object.AddMember("attribute", attribute_->Serialization(doc), allocator);
    } else if (storedAttribute_ != nullptr) {
        object.AddMember("attribute", rapidjson::Value(*storedAttribute_, allocator), allocator);
    }
    return object;
}

int BlockResource::Deserialization(const rapidjson::Value& value) {
    if (const rapidjson::Value* data = FindJsonMember(value, "attribute")) {
        // Created here so the data has somewhere to go, but not yet listened to: InitAttribute
        // does that.
        if (attribute_ == nullptr && resource_ != nullptr) {
            attribute_ = resource_->GetAttribute();
        }
        if (attribute_ != nullptr && attribute_->Deserialization(*data) < 0) {
            FW_LOG(LOG_ERROR, "Deserialization Error. load %s:%s attribute data", GetTypeName().c_str(),
                   GetTitle().c_str());
            return -1;
        }
        if (attribute_ == nullptr) {
            // The deep copy has its own allocator, because the incoming value lives only as long
            // as the document being read.
            auto stored = std::make_shared<rapidjson::Document>();
            stored->CopyFrom(*data, stored->GetAllocator());
            storedAttribute_ = std::move(stored);
        }
    }
    if (BlockBase::Deserialization(value) < 0) {
        return -1;
    }
    // A media clip lasts what its media gives at its speed and cut, whatever length was stored.
    if (attribute_ != nullptr && dynamic_cast<MediaFileResource*>(resource_) != nullptr) {
        BoundStoredDuration(attribute_->GetDuration() * 1000.0);
    }
    return 0;
}
