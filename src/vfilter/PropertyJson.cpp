#include "vfilter/PropertyJson.h"

#include <cmath>

#include "base/JsonMember.h"

namespace property_json {

bool readDouble(const rapidjson::Value& object, const char* key, double& out) {
    const rapidjson::Value* member = FindJsonMember(object, key);
    if (member == nullptr || !member->IsNumber() || !std::isfinite(member->GetDouble())) {
        return false;
    }
    out = member->GetDouble();
    return true;
}

bool readInt(const rapidjson::Value& object, const char* key, int& out) {
    const rapidjson::Value* member = FindJsonMember(object, key);
    if (member == nullptr || !member->IsInt()) {
        return false;
    }
    out = member->GetInt();
    return true;
}

bool readBool(const rapidjson::Value& object, const char* key, bool& out) {
    const rapidjson::Value* member = FindJsonMember(object, key);
    if (member == nullptr || !member->IsBool()) {
        return false;
    }
    out = member->GetBool();
    return true;
}

bool readOptionalDouble(const rapidjson::Value& object, const char* key, double& out) {
    return FindJsonMember(object, key) == nullptr || readDouble(object, key, out);
}

bool readOptionalInt(const rapidjson::Value& object, const char* key, int& out) {
    return FindJsonMember(object, key) == nullptr || readInt(object, key, out);
}

bool readOptionalBool(const rapidjson::Value& object, const char* key, bool& out) {
    return FindJsonMember(object, key) == nullptr || readBool(object, key, out);
}

}  // namespace property_json
