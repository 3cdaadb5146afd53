/*
 * Keeps one effect item's ordered list of typed properties, and saves, loads, copies and clones
 * it. The add builders all go through append(), so building order is list order. copy() pairs two
 * items by that index, and the filter walks the same order when it draws, while JSON pairs by
 * title key instead. Drawing itself is handed to filter_, which reads the values back through
 * getUniversalProperties().
 */
#include "CUniversalItemVideoEffect.h"

#include "CVideoEffectFilter.h"
#include "base/JsonMember.h"

CUniversalItemVideoEffect::CUniversalItemVideoEffect(CVideoEffectFilter* filter) : CItemVideoEffect(filter) {}

CUniversalItemVideoEffect::~CUniversalItemVideoEffect() = default;

// Only one colon goes: "Size:" gives "Size", "Size::" gives "Size:". The key is all that ties a
// saved object to its property, so titles within an item must still differ after the trim.
std::string CUniversalItemVideoEffect::jsonKey(const VEProperty& property) {
    std::string key = property.id() != nullptr ? property.id() : "";
    if (!key.empty() && key.back() == ':') {
        key.pop_back();
    }
    return key;
}

rapidjson::Value CUniversalItemVideoEffect::Serialization(rapidjson::Document& doc) {
    auto& allocator = doc.GetAllocator();
    rapidjson::Value object(rapidjson::kObjectType);
    object.AddMember("version", 0, allocator);
    object.AddMember("duration", durationSec_, allocator);
    for (const auto& property : properties) {
        const std::string key = jsonKey(*property);
        // The allocator makes this a copy of the text; key dies at the end of the iteration, while
        // the member lives as long as doc.
        rapidjson::Value name(key.c_str(), static_cast<rapidjson::SizeType>(key.size()), allocator);
        object.AddMember(name, property->Serialization(doc), allocator);
    }
    return object;
}

// Returns 0 even when nothing matched: an absent property keeps its current value, so files saved
// with fewer properties still load.
int CUniversalItemVideoEffect::Deserialization(const rapidjson::Value& value) {
    if (!value.IsObject()) {
        return -1;
    }
    const rapidjson::Value* duration = FindJsonMember(value, "duration");
    // IsNumber() also accepts whole numbers, so both 5 and 5.0 set five seconds.
    if (duration != nullptr && duration->IsNumber()) {
        durationSec_ = duration->GetDouble();
    }
    for (const auto& property : properties) {
        const std::string key = jsonKey(*property);
        const rapidjson::Value* member = FindJsonMember(value, key.c_str());
        if (member != nullptr && member->IsObject()) {
            property->Deserialization(*member);
        }
    }
    return 0;
}

ObjectAttribute* CUniversalItemVideoEffect::Clone() {
    if (filter_ == nullptr) {
        return nullptr;
    }
    IItemVideoEffect* clone = filter_->createItemVideoEffect();
    if (clone == nullptr) {
        return nullptr;
    }
    // copy() carries property values only, so the duration has to be set separately.
    clone->setDuration(durationSec_);
    clone->copy(this);
    return clone;
}

// The pointers are borrowed: the item keeps ownership, and they end with it.
std::vector<IVEProperty*> CUniversalItemVideoEffect::getUniversalProperties() const {
    std::vector<IVEProperty*> list;
    list.reserve(properties.size());
    for (const auto& property : properties) {
        list.push_back(property.get());
    }
    return list;
}

void CUniversalItemVideoEffect::handleEffect(uint32_t framebuffer, uint32_t vertexArray, std::vector<uint32_t> texs,
                                             double progress, double durationSec, int width, int height) {
    if (filter_ != nullptr) {
        filter_->handleEffect(framebuffer, vertexArray, std::move(texs), progress, durationSec, this, width, height);
    }
}

void CUniversalItemVideoEffect::copy(const IItemVideoEffect* other) {
    if (other == nullptr) {
        return;
    }
    const std::vector<IVEProperty*> theirs = other->getUniversalProperties();
    bool transiTypeChanged = false;
    for (size_t i = 0; i < properties.size() && i < theirs.size(); ++i) {
        // VEProperty::copy() needs the concrete type. The cast also yields null for a null entry,
        // and testing that first keeps theirs[i] from being dereferenced.
        const auto* source = dynamic_cast<const VEProperty*>(theirs[i]);
        if (source == nullptr || theirs[i]->getPropertyType() != properties[i]->getPropertyType()) {
            continue;
        }
        bool changed = false;
        properties[i]->copy(*source, &changed);
        transiTypeChanged = transiTypeChanged || changed;
    }
    // VEProperty::copy() reports a new transition kind without running its callback, so the
    // refresh waits until every value is in place.
    if (transiTypeChanged) {
        RefreshTiemLine();
    }
}

// The returned pointer survives later appends, because a growing vector moves the unique_ptrs and
// not the properties.
VEProperty* CUniversalItemVideoEffect::append(std::unique_ptr<VEProperty> property) {
    properties.push_back(std::move(property));
    return properties.back().get();
}

// A bool is held as a number: true becomes 1.0 in a range of 0 to 1 with step 1.
VEProperty* CUniversalItemVideoEffect::addBool(const char* title, const char* describe, bool value,
                                               const char* locName) {
    const double stored = value ? 1.0 : 0.0;
    return append(
        std::make_unique<VEProperty>(VE_PROPERTY_BOOL, title, describe, stored, 0.0, 0.0, 1.0, 1.0, locName));
}

VEProperty* CUniversalItemVideoEffect::addValue(VE_PROPERTY_TYPE kind, const char* title, const char* describe,
                                                double value, double value2, double min, double max, double step,
                                                const char* locName) {
    return append(std::make_unique<VEProperty>(kind, title, describe, value, value2, min, max, step, locName));
}

VEProperty* CUniversalItemVideoEffect::addColor(const char* title, const char* describe, int red, int green, int blue,
                                                const char* locName) {
    return append(std::make_unique<VEProperty>(VE_PROPERTY_COLOR, title, describe, red, green, blue, locName));
}

VEProperty* CUniversalItemVideoEffect::addTransi(const char* title, const char* describe) {
    VEProperty* property =
        append(std::make_unique<VEProperty>(VE_PROPERTY_TRANSI_TYPE, title, describe, TRANSI_TYPE_DEFAULT, ""));
    // Capturing this holds because the item owns the property, so the callback is destroyed along
    // with the item.
    property->registerTimelineRefreshEvent([this] { RefreshTiemLine(); });
    return property;
}

// Only the path is kept here; the picture's texture reaches the draw through the texs of
// handleEffect().
VEProperty* CUniversalItemVideoEffect::addPic(const char* title, const char* describe, const std::string& path,
                                              const char* locName) {
    return append(std::make_unique<VEProperty>(VE_PROPERTY_PICTURE, title, describe, path, locName));
}
