/*
 * Keeps the children of a catalogue list in step with the map from media to proxies. Adding media
 * wraps it in a proxy and records that in the map; removing a proxy takes it out of its entry
 * again. A sub-list added to a list that has a map switches to that map, so both work on the same
 * entries. On reading, CreateSubItem turns links back into proxies through the media index, so the
 * map and the index must be set before children are read.
 */
#include "resource/ResourceListBase.h"

#include <vector>

#include "base/CLog.h"
#include "base/JsonMember.h"
#include "model/TempBlock.h"
#include "resource/MediaFileScapegoat.h"
#include "resource/ResourceList.h"
#include "resource/ResourceLists.h"
#include "resource/ScapegoatMap.h"

namespace {

constexpr uint64_t kNewcome = 0x1000;
constexpr int kMaxListNameNumber = 998;

bool IsList(const GraphicItem* item) {
    return item != nullptr &&
           (item->GetTypeid() == ResourceList::kTypeId || item->GetTypeid() == ResourceLists::kTypeId);
}

}  // namespace

ResourceListBase::~ResourceListBase() {
    if (ownsMap_) {
        delete map_;
    }
}

void ResourceListBase::SetScapegoatMap(ScapegoatMap* map) {
    // Handing in the map already owned does not delete it; the list goes on using it but no longer
    // owns it.
    if (ownsMap_ && map_ != map) {
        delete map_;
    }
    if (map != nullptr) {
        map_ = map;
        ownsMap_ = false;
    } else {
        map_ = new ScapegoatMap(this);
        ownsMap_ = true;
    }
}

void ResourceListBase::AdoptScapegoatMap(ScapegoatMap* map) {
    if (map == nullptr || map == map_) {
        return;
    }
    ScapegoatMap* old = map_;
    // Sub-lists that share the old map switch first, while the pointer can still be compared and
    // before the map is deleted. A sub-list with a different map keeps it.
    for (int i = 0; i < GetChildCount(); ++i) {
        auto* child = dynamic_cast<ResourceListBase*>(GetChild(i));
        if (child != nullptr && child->map_ == old) {
            child->AdoptScapegoatMap(map);
        }
    }
    if (ownsMap_ && old != nullptr) {
        // The folder's media now belong to the catalogue's map.
        for (auto& [resource, proxies] : old->Entries()) {
            // Merges rather than replaces: if the old map lists a media file with one proxy and
            // the new map lists the same file with another, the entry ends up with both.
            map->Entries()[resource].insert(proxies.begin(), proxies.end());
        }
        old->Entries().clear();
        delete old;
    }
    map_ = map;
    ownsMap_ = false;
}

void ResourceListBase::OnChildTitleChanged(GraphicItem* /*item*/, void* /*data*/, int /*event*/, void* user) {
    static_cast<ResourceListBase*>(user)->ReportModified();
}

void ResourceListBase::ReportModified() {
    if (GetModifiedCallback()) {
        GetModifiedCallback()(false, GetApplication());
    }
}

void ResourceListBase::WatchChildTitle(GraphicItem* child) {
    child->AddEventWatcher(&ResourceListBase::OnChildTitleChanged, GIET_TITLE_CHANGE, this);
}

void ResourceListBase::UnwatchChildTitle(GraphicItem* child) {
    child->RemoveEventWatcher(&ResourceListBase::OnChildTitleChanged, GIET_TITLE_CHANGE, this);
}

bool ResourceListBase::AddChild(GraphicItem* item) {
    const bool added = AddChildToList(item);
    if (added && item != nullptr) {
        ReportModified();
    }
    return added;
}

bool ResourceListBase::AddChildToList(GraphicItem* item) {
    // The proxy test comes first, so an item that is already a proxy is not wrapped in another
    // one.
    auto* proxy = dynamic_cast<MediaFileScapegoat*>(item);
    auto* media = proxy == nullptr ? dynamic_cast<MediaFileResource*>(item) : nullptr;
    if (media != nullptr && map_ != nullptr) {
        auto entry = map_->Entries().find(media);
        if (entry != map_->Entries().end()) {
            // Adding media that this list already holds makes no second proxy: the existing one is
            // shown again if hidden, marked and brought to the front.
            for (MediaFileScapegoat* existing : entry->second) {
                if (existing->GetParent() == this) {
                    existing->ClearStatusFlag(GIS_HIDDEN);
                    existing->SetStatusFlag(kNewcome);
                    BringChildToFront(existing);
                    return true;
                }
            }
        }
        auto* created = new MediaFileScapegoat(media);
        // Media new to the map is marked; a further proxy for media known from another folder is
        // not.
        if (entry == map_->Entries().end()) {
            created->SetStatusFlag(kNewcome);
            entry = map_->Entries().emplace(media, ScapegoatMap::ProxySet{}).first;
        }
        entry->second.insert(created);
        WatchChildTitle(created);
        return GraphicItem::AddChild(created);
    }
    if (item == nullptr) {
        return false;
    }
    if (IndexOfChild(item) >= 0) {
        return true;
    }
    // Switch the sub-list to this map before it is attached; with no map here it keeps its own.
    if (auto* list = dynamic_cast<ResourceListBase*>(item)) {
        list->AdoptScapegoatMap(map_);
    }
    // Leaving the old list drops the item from its map entry, so join ours afterwards.
    if (!GraphicItem::AddChild(item)) {
        return false;
    }
    if (proxy != nullptr && map_ != nullptr) {
        map_->Entries()[proxy->GetLinked()].insert(proxy);
    }
    WatchChildTitle(item);
    return true;
}

// Detaches the item without deleting it, so the caller has to take care of it; returns null for an
// item that is not a child.
GraphicItem* ResourceListBase::RemoveChild(GraphicItem* item) {
    const int index = IndexOfChild(item);
    if (index < 0) {
        return nullptr;
    }
    if (auto* proxy = dynamic_cast<MediaFileScapegoat*>(item); proxy != nullptr && map_ != nullptr) {
        auto entry = map_->Entries().find(proxy->GetLinked());
        if (entry != map_->Entries().end()) {
            entry->second.erase(proxy);
        }
    }
    // The watch holds a plain pointer to this list, so it must go before the item can outlive the
    // list.
    UnwatchChildTitle(item);
    // Call the base version by name: the override here leads back into RemoveChild and would
    // recurse without end.
    GraphicItem* removed = GraphicItem::RemoveChildAt(index);
    ReportModified();
    return removed;
}

GraphicItem* ResourceListBase::RemoveChildAt(int index) {
    return RemoveChild(GetChild(index));
}

void ResourceListBase::Clear() {
    // Iterate over a copy, since each deletion changes the child list and would shift the indexes.
    std::vector<GraphicItem*> children;
    for (int i = 0; i < GetChildCount(); ++i) {
        children.push_back(GetChild(i));
    }
    for (GraphicItem* child : children) {
        if (auto* list = dynamic_cast<ResourceListBase*>(child)) {
            list->Clear();
            delete list;  // its destructor takes it out of this list
        } else {
            delete RemoveChild(child);
        }
    }
    GraphicItem::Clear();
}

// Sub-lists answer for their own children through the same virtual call, so the whole tree is
// checked; an empty list counts as unused.
bool ResourceListBase::IsUnused() {
    for (int i = 0; i < GetChildCount(); ++i) {
        if (!GetChild(i)->IsUnused()) {
            return false;
        }
    }
    return true;
}

bool ResourceListBase::IsOffTimeline() {
    for (int i = 0; i < GetChildCount(); ++i) {
        if (!GetChild(i)->IsOffTimeline()) {
            return false;
        }
    }
    return true;
}

bool ResourceListBase::SkipSubItemOnSave(const GraphicItem* child) {
    return child != nullptr && child->HasStatusFlag(GIS_HIDDEN);
}

void ResourceListBase::WriteScapegoat(rapidjson::Value& object, rapidjson::Document& doc) {
    // A list that borrows its map writes nothing, so media shared by several folders is saved
    // once, by the owner.
    if (!ownsMap_ || map_ == nullptr) {
        return;
    }
    rapidjson::Value media(rapidjson::kArrayType);
    for (auto& [resource, proxies] : map_->Entries()) {
        bool visible = false;
        for (const MediaFileScapegoat* proxy : proxies) {
            visible = visible || !proxy->HasStatusFlag(GIS_HIDDEN);
        }
        // Media with one hidden and one visible proxy is written; media with hidden proxies alone,
        // or with none, is left out.
        if (visible) {
            media.PushBack(resource->Serialization(doc), doc.GetAllocator());
        }
    }
    object.AddMember("scapegoat", media, doc.GetAllocator());
}

rapidjson::Value ResourceListBase::Serialization(rapidjson::Document& doc) {
    rapidjson::Value object = GraphicItem::Serialization(doc);
    WriteScapegoat(object, doc);
    return object;
}

int ResourceListBase::Deserialization(const rapidjson::Value& value) {
    return ReadCommon(value);
}

int ResourceListBase::ReadCommon(const rapidjson::Value& value) {
    const int result = GraphicItem::Deserialization(value);
    ClearStatusFlag(kNewcome | GIS_SELECTED);
    return result;
}

GraphicItem* ResourceListBase::CreateSubItem(const rapidjson::Value& element) {
    if (!element.IsObject()) {
        return nullptr;
    }
    const rapidjson::Value* type = FindJsonMember(element, "type");
    const rapidjson::Value* resid = FindJsonMember(element, "resid");
    if (type != nullptr && !type->IsString()) {
        return nullptr;
    }
    // An element without a type is read as a link; a type that is not a string was rejected above.
    const std::string typeName = type != nullptr ? type->GetString() : "link";
    if (typeName == "ResourceList") {
        auto* folder = new ResourceList(1);
        folder->SetScapegoatMap(map_);  // null: a map of its own
        folder->SetMediaIndex(mediaIndex_);
        return folder;
    }
    if (typeName != "link" || resid == nullptr || !resid->IsString() || map_ == nullptr ||
        mediaIndex_ == nullptr) {
        return nullptr;
    }
    const auto found = mediaIndex_->find(resid->GetString());
    auto* media = found != mediaIndex_->end() ? dynamic_cast<MediaFileResource*>(found->second) : nullptr;
    // A link has to lead to real media, so an index entry that is itself a proxy is refused.
    if (media == nullptr || dynamic_cast<MediaFileScapegoat*>(media) != nullptr) {
        return nullptr;
    }
    // The entry makes the map own the media; the proxy joins it when it is added to the list.
    map_->Entries().emplace(media, ScapegoatMap::ProxySet{});
    return new MediaFileScapegoat(media);
}

int64_t ResourceListBase::GetItemCount() {
    if (ownsMap_ && map_ != nullptr) {
        // Media listed in two folders counts once here, and media whose proxies are hidden or gone
        // still counts.
        return static_cast<int64_t>(map_->Entries().size());
    }
    int64_t count = 0;
    for (int i = 0; i < GetChildCount(); ++i) {
        if (!GetChild(i)->HasStatusFlag(GIS_HIDDEN)) {
            ++count;
        }
    }
    return count;
}

std::string ResourceListBase::MakeUniqueListName(const std::string& wanted) {
    const std::string name = wanted.empty() ? kDefaultListName : wanted;
    std::set<std::string> taken;
    for (int i = 0; i < GetChildCount(); ++i) {
        const GraphicItem* child = GetChild(i);
        // Titles that merely start with the name are gathered too, which covers the numbered ones.
        // With "New list" and "New list 2" taken the result is "New list 1"; with "Trip 2024"
        // alone, "Trip" is still free.
        if (child->GetTypeid() == ResourceList::kTypeId && child->GetTitle().rfind(name, 0) == 0) {
            taken.insert(child->GetTitle());
        }
    }
    if (taken.count(name) == 0) {
        return name;
    }
    for (int number = 1; number <= kMaxListNameNumber; ++number) {
        std::string candidate = name + " " + std::to_string(number);
        if (taken.count(candidate) == 0) {
            return candidate;
        }
    }
    // With all numbers used up the plain name is returned, although it is taken.
    return name;
}

void ResourceListBase::GroupItems(const std::set<GraphicItem*>& items, GraphicItem* target) {
    ResourceListBase* destination = nullptr;
    // Anything that is not a list, null included, leads to a new folder. This list or any
    // ResourceLists as target means this list; a ResourceList is used as given.
    if (!IsList(target)) {
        auto* folder = new ResourceList(1);
        folder->SetTitle(MakeUniqueListName(""));
        AddChild(folder);
        destination = folder;
    } else if (target == this || target->GetTypeid() == ResourceLists::kTypeId) {
        destination = this;
    } else {
        destination = static_cast<ResourceListBase*>(target);
    }

    // Entries and folders deleted by earlier moves of this call: never touched again.
    std::set<const GraphicItem*> gone;
    bool changed = false;
    auto move = [&](MediaFileScapegoat* proxy) {
        if (gone.count(proxy) != 0) {
            return;
        }
        MediaFileScapegoat* merged = nullptr;
        GraphicItem* removedFolder = nullptr;
        if (proxy->MoveToList(destination, &merged, &removedFolder)) {
            changed = true;
        }
        gone.insert(merged);
        gone.insert(removedFolder);
    };
    for (GraphicItem* item : items) {
        if (item == nullptr || item == target || gone.count(item) != 0) {
            continue;
        }
        if (auto* proxy = dynamic_cast<MediaFileScapegoat*>(item)) {
            move(proxy);
        } else if (auto* block = dynamic_cast<TempBlock*>(item);
                   block != nullptr && dynamic_cast<MediaFileScapegoat*>(block->GetResource()) != nullptr) {
            move(static_cast<MediaFileScapegoat*>(block->GetResource()));
        } else if (item->GetTypeid() == ResourceList::kTypeId) {
            // Collect the entries first: a move changes the folder's children and may delete the
            // folder itself, so item is not read again once the moves begin.
            std::vector<MediaFileScapegoat*> entries;
            for (int i = 0; i < item->GetChildCount(); ++i) {
                if (auto* entry = dynamic_cast<MediaFileScapegoat*>(item->GetChild(i))) {
                    entries.push_back(entry);
                }
            }
            for (MediaFileScapegoat* entry : entries) {
                move(entry);
            }
        } else {
            if (changed) {
                ReportModified();
            }
            FW_LOG(LOG_WARN, "Unprocessed type %s", item->GetTypeName().c_str());
        }
    }
}
