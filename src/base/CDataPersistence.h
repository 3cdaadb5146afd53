#pragma once
// Base of every persistent engine object: it writes itself into, and reads itself from, a JSON value.

#include <rapidjson/document.h>

class CDataPersistence {
public:
    virtual ~CDataPersistence() = default;
    // Builds the object's JSON value with the document's allocator (strings are copied in).
    virtual rapidjson::Value Serialization(rapidjson::Document& doc) = 0;
    // 0 on success, a negative code on failure. Never trusts the value's shape.
    virtual int Deserialization(const rapidjson::Value& value) = 0;
};
