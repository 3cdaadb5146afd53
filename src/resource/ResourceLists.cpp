/*
 * Reads and writes a list through the shared base helpers, and clears its children on destruction
 * while an owned map still exists.
 */
#include "resource/ResourceLists.h"

ResourceLists::ResourceLists() {
    SetTypeName("ResourceLists");
}

ResourceLists::~ResourceLists() {
    Clear();
}

rapidjson::Value ResourceLists::Serialization(rapidjson::Document& doc) {
    rapidjson::Value object = GraphicItem::Serialization(doc);
    WriteScapegoat(object, doc);
    return object;
}

int ResourceLists::Deserialization(const rapidjson::Value& value) {
    return ReadCommon(value);
}
