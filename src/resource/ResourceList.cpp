/*
 * Stores a folder's orientation next to the data of the common list code, with 1 as the value when
 * a project gives none.
 */
#include "resource/ResourceList.h"

#include "base/CLog.h"
#include "base/JsonMember.h"

ResourceList::ResourceList(int32_t orientation) : orientation_(orientation) {
    SetTypeName("ResourceList");
}

ResourceList::~ResourceList() {
    // Must run here: the base destructor deletes an owned map, and removing the proxies still
    // looks up entries in it.
    Clear();
}

rapidjson::Value ResourceList::Serialization(rapidjson::Document& doc) {
    rapidjson::Value object = GraphicItem::Serialization(doc);
    WriteScapegoat(object, doc);
    object.AddMember("orientation", orientation_, doc.GetAllocator());
    return object;
}

int ResourceList::Deserialization(const rapidjson::Value& value) {
    const rapidjson::Value* orientation = value.IsObject() ? FindJsonMember(value, "orientation") : nullptr;
    if (orientation == nullptr) {
        FW_LOG(LOG_WARN, "Deserialization Error. Not find orie");
        orientation_ = 1;
    } else {
        // An ill-typed orientation falls back to an ordinary folder.
        orientation_ = orientation->IsInt() ? orientation->GetInt() : 1;
    }
    return ReadCommon(value);
}
