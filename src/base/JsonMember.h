#pragma once
// Safe member lookup for readers: null when the value is not an object or lacks the member.

#include <rapidjson/document.h>

inline const rapidjson::Value* FindJsonMember(const rapidjson::Value& object, const char* key) {
    if (!object.IsObject()) {
        return nullptr;
    }
    const auto it = object.FindMember(key);
    if (it == object.MemberEnd()) {
        return nullptr;
    }
    return &it->value;
}
