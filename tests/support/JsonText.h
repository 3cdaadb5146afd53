#pragma once
// The compact JSON text an item writes (Serialization), for comparing whole timelines in tests.

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <string>

template <typename Item>
std::string JsonText(Item& item) {
    rapidjson::Document doc;
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    item.Serialization(doc).Accept(writer);
    return std::string(buffer.GetString(), buffer.GetSize());
}
