#pragma once
// The compact JSON text an item writes (Serialization), for comparing whole timelines in tests, and
// where two such texts part.

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstddef>
#include <string>

template <typename Item>
std::string JsonText(Item& item) {
    rapidjson::Document doc;
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    item.Serialization(doc).Accept(writer);
    return std::string(buffer.GetString(), buffer.GetSize());
}

// Where two project texts part, with some text around it.
inline std::string FirstDifference(const std::string& got, const std::string& expected) {
    size_t i = 0;
    while (i < got.size() && i < expected.size() && got[i] == expected[i]) {
        ++i;
    }
    const size_t from = i > 200 ? i - 200 : 0;
    return "got ..." + got.substr(from, 260) + "\nexpected ..." + expected.substr(from, 260);
}
