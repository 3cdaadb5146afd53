/*
 * Supplies default behaviour for attributes and tells listeners of changes: records are stored in
 * the order added, and a notification passes each non-null callback its own user pointer.
 */
#include "attr/ObjectAttribute.h"

ObjectAttribute::ObjectAttribute(Resource* resource) : resource_(resource) {}

ObjectAttribute::ObjectAttribute(const ObjectAttribute& other)
    : CDataPersistence(other), resource_(other.resource_), owner_(other.owner_) {
    // Copying the records, not the pointers, lets either attribute clear its listeners without
    // touching the other's; the held-by-player flag is not copied and starts false.
    for (const auto& listener : other.listeners_) {
        listeners_.push_back(std::make_unique<AttributeListener>(*listener));
    }
}

ObjectAttribute::~ObjectAttribute() = default;

rapidjson::Value ObjectAttribute::Serialization(rapidjson::Document& /*doc*/) {
    return rapidjson::Value(rapidjson::kObjectType);
}

int ObjectAttribute::Deserialization(const rapidjson::Value& /*value*/) {
    return 0;
}

bool ObjectAttribute::SetPlayDuration(double /*seconds*/) {
    return false;
}

bool ObjectAttribute::CanDrag() {
    return false;
}

void ObjectAttribute::AddListener(AttributeListener::Callback callback, void* user) {
    auto listener = std::make_unique<AttributeListener>();
    listener->callback = callback;
    listener->user = user;
    listeners_.push_back(std::move(listener));
}

void ObjectAttribute::ClearListeners() {
    listeners_.clear();
}

void ObjectAttribute::NotifyListeners(uint64_t flags) {
    // A listener may clear or add listeners: call a snapshot of the records.
    std::vector<AttributeListener> snapshot;
    snapshot.reserve(listeners_.size());
    for (const auto& listener : listeners_) {
        snapshot.push_back(*listener);
    }
    // A listener cleared during the round is still called, so its user pointer must stay valid
    // until the loop ends.
    for (const AttributeListener& listener : snapshot) {
        if (listener.callback != nullptr) {
            listener.callback(listener.user, flags);
        }
    }
}
