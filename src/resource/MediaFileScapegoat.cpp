/*
 * Forwards media questions to one linked resource while keeping its own identity, title and place
 * in the library. Blocks are registered on both sides, so the linked resource knows the users of
 * all its entries and each entry its own. MoveToList carries an entry to another list and uses the
 * parent's ScapegoatMap, keyed by the linked resource, to find a twin there to merge. The link is
 * set at construction and not owned, and nearly every method follows it, so it must be valid
 * throughout the entry's life.
 */
#include "resource/MediaFileScapegoat.h"

#include <cassert>

#include "base/CLog.h"
#include "base/JsonMember.h"
#include "resource/ResourceListBase.h"
#include "resource/ScapegoatMap.h"

MediaFileScapegoat::MediaFileScapegoat(MediaFileResource* linked)
    : MediaFileResource(linked != nullptr ? linked->GetApplication() : nullptr, nullptr), linked_(linked) {
    assert(linked != nullptr);
    if (linked != nullptr) {
        SetTitle(linked->GetTitle());
    }
}

MediaFileResource* MediaFileScapegoat::Linked() const {
    assert(linked_ != nullptr);
    return linked_;
}

rapidjson::Value MediaFileScapegoat::Serialization(rapidjson::Document& doc) {
    auto& allocator = doc.GetAllocator();
    rapidjson::Value object(rapidjson::kObjectType);
    // The base Serialization isn't called, so title, path and duration are not repeated here; they
    // belong to the linked resource.
    object.AddMember("type", "link", allocator);
    object.AddMember("resid", rapidjson::Value(Linked()->GetUuid().c_str(), allocator), allocator);
    object.AddMember("uuid", rapidjson::Value(GetUuid().c_str(), allocator), allocator);
    return object;
}

int MediaFileScapegoat::Deserialization(const rapidjson::Value& value) {
    if (!value.IsObject()) {
        return -1;
    }
    const rapidjson::Value* resid = FindJsonMember(value, "resid");
    const rapidjson::Value* uuid = FindJsonMember(value, "uuid");
    // Both members are checked before anything changes. The resid is only required to be present:
    // the link itself comes from the constructor, so the caller must have found the resource by
    // that id already.
    if (resid == nullptr || uuid == nullptr || !resid->IsString() || !uuid->IsString()) {
        return -1;
    }
    SetUuidFromCString(uuid->GetString());
    return 0;
}

void MediaFileScapegoat::ClearStatusFlag(uint64_t bits) {
    // Only the hidden bit goes up to the parent; other bits, such as selection, are cleared on
    // this entry alone.
    if ((bits & GIS_HIDDEN) != 0 && GetParent() != nullptr) {
        GetParent()->ClearStatusFlag(GIS_HIDDEN);
    }
    MediaFileResource::ClearStatusFlag(bits);
}

uint64_t MediaFileScapegoat::GetTypeid() const {
    return Linked()->GetTypeid();
}
double MediaFileScapegoat::GetDuration() {
    return Linked()->GetDuration();
}
ObjectAttribute* MediaFileScapegoat::GetAttribute() {
    return Linked()->GetAttribute();
}

// Must stay paired with RemoveReference, which undoes both registrations; changing one side alone
// would leave the linked resource and the entry with different users.
void MediaFileScapegoat::AddReference(BlockResource* block) {
    Linked()->AddReference(block);
    MediaFileResource::AddReference(block);
}

void MediaFileScapegoat::RemoveReference(BlockResource* block) {
    Linked()->RemoveReference(block);
    MediaFileResource::RemoveReference(block);
}

bool MediaFileScapegoat::GetInfo(const char* /*path*/) {
    // Stops a debug build; with asserts off the call just reports failure and changes nothing.
    assert(false && "a library entry never probes a file");
    return false;
}

void MediaFileScapegoat::setMediaType(int32_t /*flags*/) {
    assert(false && "a library entry keeps its media kind");
}

std::string MediaFileScapegoat::OpenWith() {
    return Linked()->OpenWith();
}
int32_t MediaFileScapegoat::GetMediaType() const {
    return Linked()->GetMediaType();
}
const char* MediaFileScapegoat::GetPath() const {
    return Linked()->GetPath();
}
const char* MediaFileScapegoat::GetRelativePath() const {
    return Linked()->GetRelativePath();
}
// Changes the linked resource, so every entry of the same media sees the new path.
void MediaFileScapegoat::ResetPaht(const char* path) {
    Linked()->ResetPaht(path);
}
int64_t MediaFileScapegoat::GetBitrate() {
    return Linked()->GetBitrate();
}
void MediaFileScapegoat::SetRelativePath(const char* projectFolder) {
    Linked()->SetRelativePath(projectFolder);
}
// The inherited IsTimeBased calls this virtual method, so it too answers for the linked resource
// without an override.
bool MediaFileScapegoat::IsImage() const {
    return Linked()->IsImage();
}
Thumbnail* MediaFileScapegoat::GetThumbnail() {
    return Linked()->GetThumbnail();
}
void MediaFileScapegoat::GetMetadataKey(std::vector<std::string>& keys) {
    Linked()->GetMetadataKey(keys);
}
const char* MediaFileScapegoat::GetMetadata(const char* key) {
    return Linked()->GetMetadata(key);
}
size_t MediaFileScapegoat::GetTrackCount() {
    return Linked()->GetTrackCount();
}
CTrack* MediaFileScapegoat::GetTrack(size_t index) {
    return Linked()->GetTrack(index);
}
CVideoTrack* MediaFileScapegoat::GetBastVideoTrack() {
    return Linked()->GetBastVideoTrack();
}
CAudioTrack* MediaFileScapegoat::GetBastAudioTrack() {
    return Linked()->GetBastAudioTrack();
}
bool MediaFileScapegoat::IsProjectResource() {
    return Linked()->IsProjectResource();
}

bool MediaFileScapegoat::MoveToList(ResourceListBase* target) {
    return MoveToList(target, nullptr, nullptr);
}

bool MediaFileScapegoat::MoveToList(ResourceListBase* target, MediaFileScapegoat** mergedEntry,
                                    GraphicItem** removedFolder) {
    // Both results are cleared first, so an early return can't leave a caller's old pointer in
    // them.
    if (mergedEntry != nullptr) {
        *mergedEntry = nullptr;
    }
    if (removedFolder != nullptr) {
        *removedFolder = nullptr;
    }
    // Kept in a local because GetParent() answers with the new list once the move is done, while
    // the old one is still needed at the end.
    auto* parent = dynamic_cast<ResourceListBase*>(GetParent());
    if (parent == nullptr || target == nullptr || target == parent) {
        return false;
    }
    ScapegoatMap* map = parent->GetScapegoatMap();
    if (map == nullptr) {
        return true;
    }
    // Yields the set of all entries that stand for the same media, in whichever list they sit.
    auto entry = map->Entries().find(Linked());
    if (entry == map->Entries().end()) {
        FW_LOG(LOG_WARN, "unable to move resource (%s)", GetTitle().c_str());
        return false;
    }
    for (MediaFileScapegoat* other : entry->second) {
        if (other != this && other->GetParent() == target) {
            target->RemoveChild(other);
            entry->second.erase(other);
            // The blocks must change hands before the delete, while the other entry still exists.
            TakeOverBlocks(other);
            delete other;
            // The object is already deleted: the caller may use the address to drop its own
            // records of it, but must not dereference it. The same holds for removedFolder.
            if (mergedEntry != nullptr) {
                *mergedEntry = other;
            }
            // Needed, not just quicker: the erase above invalidated the loop's position in the
            // set.
            break;
        }
    }
    ClearStatusFlag(GIS_SELECTED);
    // The old list stops watching the title before the move and the new one starts after it, so
    // only the list that holds the entry follows its title.
    parent->UnwatchChildTitle(this);
    MoveTo(target, -1);
    target->WatchChildTitle(this);
    // Only a folder goes with its last entry; a catalogue stays with its owner.
    if (parent->GetChildCount() == 0 && parent->GetParent() != nullptr) {
        delete parent;
        if (removedFolder != nullptr) {
            *removedFolder = parent;
        }
    }
    return true;
}
