/*
 * Each reader looks its key up once with FindJsonMember and passes the result to the take function
 * of its type, where a null pointer counts as a failed read. The optional readers test for null
 * first, so absence succeeds and only a present member meets the type check. `out` is written
 * after the checks pass, so a failed read leaves the caller's value as it was.
 */
#include "vfilter/PropertyJson.h"

#include <cmath>

#include "base/JsonMember.h"

namespace property_json {

namespace {

// The checks of each type on a member found once (null when the object lacks it).
bool takeDouble(const rapidjson::Value* member, double& out) {
    // The order matters: RapidJSON's GetDouble asserts on a value that is not a number. Infinity
    // and NaN are refused, so they never reach a filter parameter.
    if (member == nullptr || !member->IsNumber() || !std::isfinite(member->GetDouble())) {
        return false;
    }
    out = member->GetDouble();
    return true;
}

bool takeInt(const rapidjson::Value* member, int& out) {
    // IsInt goes by how the number is stored: 3 passes, while 3.0 (a double) and 2147483648 (over
    // 32 bits) fail.
    if (member == nullptr || !member->IsInt()) {
        return false;
    }
    out = member->GetInt();
    return true;
}

bool takeBool(const rapidjson::Value* member, bool& out) {
    if (member == nullptr || !member->IsBool()) {
        return false;
    }
    out = member->GetBool();
    return true;
}

}  // namespace

bool readDouble(const rapidjson::Value& object, const char* key, double& out) {
    return takeDouble(FindJsonMember(object, key), out);
}

bool readInt(const rapidjson::Value& object, const char* key, int& out) {
    return takeInt(FindJsonMember(object, key), out);
}

bool readBool(const rapidjson::Value& object, const char* key, bool& out) {
    return takeBool(FindJsonMember(object, key), out);
}

bool readOptionalDouble(const rapidjson::Value& object, const char* key, double& out) {
    const rapidjson::Value* member = FindJsonMember(object, key);
    return member == nullptr || takeDouble(member, out);
}

bool readOptionalInt(const rapidjson::Value& object, const char* key, int& out) {
    const rapidjson::Value* member = FindJsonMember(object, key);
    return member == nullptr || takeInt(member, out);
}

bool readOptionalBool(const rapidjson::Value& object, const char* key, bool& out) {
    const rapidjson::Value* member = FindJsonMember(object, key);
    return member == nullptr || takeBool(member, out);
}

bool readOptionalString(const rapidjson::Value& object, const char* key, std::string& out) {
    const rapidjson::Value* member = FindJsonMember(object, key);
    if (member == nullptr) {
        return true;
    }
    if (!member->IsString()) {
        return false;
    }
    // The explicit length keeps text after an embedded NUL, which a plain C string copy would cut
    // off.
    out.assign(member->GetString(), member->GetStringLength());
    return true;
}

}  // namespace property_json
