#pragma once
// JSON helpers shared by the stream records: each reader takes a member only when it is present
// and of the expected type, so an ill-typed member leaves the field as it was.

#include <rapidjson/document.h>

#include <cstdint>
#include <string>

#include "resource/TrackRational.h"

namespace trackjson {

inline void ReadInt(const rapidjson::Value& object, const char* key, int32_t& field) {
    const auto it = object.FindMember(key);
    if (it != object.MemberEnd() && it->value.IsInt()) {
        field = it->value.GetInt();
    }
}

inline void ReadInt64(const rapidjson::Value& object, const char* key, int64_t& field) {
    const auto it = object.FindMember(key);
    if (it != object.MemberEnd() && it->value.IsInt64()) {
        field = it->value.GetInt64();
    }
}

inline void ReadDouble(const rapidjson::Value& object, const char* key, double& field) {
    const auto it = object.FindMember(key);
    if (it != object.MemberEnd() && it->value.IsNumber()) {
        field = it->value.GetDouble();
    }
}

inline void ReadBool(const rapidjson::Value& object, const char* key, bool& field) {
    const auto it = object.FindMember(key);
    if (it != object.MemberEnd() && it->value.IsBool()) {
        field = it->value.GetBool();
    }
}

inline void ReadString(const rapidjson::Value& object, const char* key, std::string& field) {
    const auto it = object.FindMember(key);
    if (it != object.MemberEnd() && it->value.IsString()) {
        field.assign(it->value.GetString(), it->value.GetStringLength());
    }
}

// A rational object may hold only one of "num" and "den"; the other keeps its value.
inline void ReadRational(const rapidjson::Value& object, const char* key, TrackRational& field) {
    const auto it = object.FindMember(key);
    if (it != object.MemberEnd() && it->value.IsObject()) {
        ReadInt(it->value, "num", field.num);
        ReadInt(it->value, "den", field.den);
    }
}

inline rapidjson::Value WriteRational(const TrackRational& value,
                                      rapidjson::Document::AllocatorType& allocator) {
    rapidjson::Value object(rapidjson::kObjectType);
    object.AddMember("num", value.num, allocator);
    object.AddMember("den", value.den, allocator);
    return object;
}

}  // namespace trackjson
