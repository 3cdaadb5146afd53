/*
 * Keeps a list of related items and a list of listeners, and tells each side about changes in its
 * own way. Connect and Disconnect go through the items, which receive graphic events, while
 * enabling, disabling and destruction go to the listeners as codes. Items are held as plain
 * pointers and saved as uuids, so SetItemLookup has to be called before a project is read. Loading
 * only fills the list; attaching the link to its items is left to Connect.
 */
#include "model/ConnectInfoBase.h"

#include <algorithm>

#include "base/CLog.h"
#include "model/GraphicItem.h"
#include "base/JsonMember.h"

namespace {
std::mutex g_lookupMutex;
ConnectInfoBase::ItemLookup g_itemLookup = nullptr;
GraphicItem* g_lookupTimeline = nullptr;

GraphicItem* LookUpItem(const std::string& uuid) {
    // Held during the lookup call as well, so the function and its timeline always match. The
    // lookup must not call SetItemLookup, since the mutex is not recursive.
    std::lock_guard<std::mutex> guard(g_lookupMutex);
    if (g_itemLookup == nullptr) {
        return nullptr;
    }
    return g_itemLookup(uuid, g_lookupTimeline);
}
}  // namespace

void ConnectInfoBase::SetItemLookup(ItemLookup lookup, GraphicItem* timeline) {
    std::lock_guard<std::mutex> guard(g_lookupMutex);
    g_itemLookup = lookup;
    g_lookupTimeline = timeline;
}

ConnectInfoBase::~ConnectInfoBase() {
    // Comes before the guard because Notify takes the same non-recursive lock. The derived part of
    // the link is already destroyed here, so listeners may rely only on the base part of the
    // pointer they get.
    Notify(CONNECT_EVENT_DESTROYED);
    std::lock_guard<std::mutex> guard(listenerLock_);
    listeners_.clear();
}

void ConnectInfoBase::AddRelated(GraphicItem* item) {
    if (item != nullptr && !Contains(item)) {
        related_.push_back(item);
    }
}

bool ConnectInfoBase::Contains(const GraphicItem* item) const {
    return std::find(related_.begin(), related_.end(), item) != related_.end();
}

void ConnectInfoBase::Connect() {
    for (GraphicItem* item : related_) {
        // The event itself carries null, so the current link, set just around it, is what tells a
        // handler which link is meant. The item is already attached by then.
        item->SetCurrentConnect(this);
        item->AttachConnect(this);
        item->NotifyEvent(nullptr, GIET_CONNECT_ADD);
        item->SetCurrentConnect(nullptr);
    }
}

void ConnectInfoBase::Disconnect() {
    for (GraphicItem* item : related_) {
        item->SetCurrentConnect(this);
        // The reverse of Connect: the event goes out before detaching, so handlers still find the
        // link on the item.
        item->NotifyEvent(nullptr, GIET_CONNECT_REMOVE);
        item->DetachConnect(this);
        item->SetCurrentConnect(nullptr);
    }
}

void ConnectInfoBase::Disable() {
    // Only a real change notifies; a repeated call stays silent.
    if (!disabled_) {
        disabled_ = true;
        Notify(CONNECT_EVENT_DISABLED);
    }
}

void ConnectInfoBase::Enable() {
    if (disabled_) {
        disabled_ = false;
        Notify(CONNECT_EVENT_ENABLED);
    }
}

void ConnectInfoBase::AddListener(Listener callback, void* user) {
    std::lock_guard<std::mutex> guard(listenerLock_);
    const bool present = std::any_of(listeners_.begin(), listeners_.end(), [&](const ListenerRecord& record) {
        return record.callback == callback && record.user == user;
    });
    if (!present) {
        listeners_.push_back({callback, user});
    }
}

int ConnectInfoBase::FindListener(Listener callback, void* user) {
    std::lock_guard<std::mutex> guard(listenerLock_);
    for (size_t i = 0; i < listeners_.size(); ++i) {
        if (listeners_[i].callback == callback && listeners_[i].user == user) {
            return static_cast<int>(i);
        }
    }
    // A position is valid only until the next add or remove, as the lock is released on return.
    return -1;
}

void ConnectInfoBase::RemoveListener(Listener callback, void* user) {
    std::lock_guard<std::mutex> guard(listenerLock_);
    std::erase_if(listeners_, [&](const ListenerRecord& record) {
        return record.callback == callback && record.user == user;
    });
}

void ConnectInfoBase::Notify(uint64_t code) {
    std::lock_guard<std::mutex> guard(listenerLock_);
    for (const ListenerRecord& record : listeners_) {
        if (record.callback != nullptr) {
            record.callback(this, code, record.user);
        }
    }
}

rapidjson::Value ConnectInfoBase::SerializeBase(rapidjson::Document& doc) const {
    auto& allocator = doc.GetAllocator();
    rapidjson::Value object(rapidjson::kObjectType);
    object.AddMember("type", rapidjson::Value(type_.c_str(), allocator), allocator);
    rapidjson::Value relate(rapidjson::kArrayType);
    for (const GraphicItem* item : related_) {
        relate.PushBack(rapidjson::Value(item->GetUuid().c_str(), allocator), allocator);
    }
    object.AddMember("relate", relate, allocator);
    object.AddMember("disable", rapidjson::Value(disabled_), allocator);
    return object;
}

int ConnectInfoBase::DeserializeBase(const rapidjson::Value& value) {
    // Only the presence of the key is checked; type_ is not set here.
    if (FindJsonMember(value, "type") == nullptr) {
        FW_LOG(LOG_ERROR, "Deserialization Error Expecte: Invalid connect data");
        return -1;
    }
    if (const rapidjson::Value* relate = FindJsonMember(value, "relate");
        relate != nullptr && relate->IsArray()) {
        for (const rapidjson::Value& uuid : relate->GetArray()) {
            if (!uuid.IsString()) {
                continue;
            }
            GraphicItem* item = LookUpItem(uuid.GetString());
            if (item == nullptr) {
                FW_LOG(LOG_WARN, "Deserialization: connect item %s not found", uuid.GetString());
                continue;
            }
            related_.push_back(item);
        }
    }
    if (const rapidjson::Value* disable = FindJsonMember(value, "disable");
        disable != nullptr && disable->IsBool()) {
        // Assigned directly, so loading sends no enabled or disabled notification.
        disabled_ = disable->GetBool();
    }
    return 0;
}
