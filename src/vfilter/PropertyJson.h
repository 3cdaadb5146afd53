#pragma once
// Typed member reads for the filters' JSON objects. A required member that is missing or of another
// JSON type makes the read fail (the caller then returns -1 and keeps its values); numbers of any JSON
// number type are accepted where a double is wanted.

#include <rapidjson/document.h>

namespace property_json {

// True and `out` set when `object` has `key` as a JSON number (integer forms converted).
bool readDouble(const rapidjson::Value& object, const char* key, double& out);
// True and `out` set when `object` has `key` as an integer that fits 32 bits.
bool readInt(const rapidjson::Value& object, const char* key, int& out);
// True and `out` set when `object` has `key` as a JSON bool.
bool readBool(const rapidjson::Value& object, const char* key, bool& out);

// Optional members: absent leaves `out` and gives true; present but mistyped gives false.
bool readOptionalDouble(const rapidjson::Value& object, const char* key, double& out);
bool readOptionalInt(const rapidjson::Value& object, const char* key, int& out);
bool readOptionalBool(const rapidjson::Value& object, const char* key, bool& out);

}  // namespace property_json
