/*
 * Turns the editing environment into a JSON object and back. Reading takes each member by itself
 * through small helpers that return 0 on success and 1 on failure, so one bad member doesn't stop
 * the others and the sum is the number of failures. The derived class runs the base step first,
 * then handles its two extra members, which it leaves out of that sum. The key strings are the
 * link between writing and reading and must stay identical on both sides.
 */
#include "app/EnvironmentInfo.h"

#include "base/CLog.h"
#include "base/JsonMember.h"

namespace {

using rapidjson::Value;

// A member of the expected kind, else null with the "Invalid <key>" line (missing or wrong type
// count the same).
const Value* Member(const Value& object, const char* key, bool (Value::*test)() const) {
    const Value* member = FindJsonMember(object, key);
    // The null test must come first, because the type test is called through the found member.
    if (member == nullptr || !(member->*test)()) {
        FW_LOG(LOG_ERROR, "Deserialization Error. Invalid %s", key);
        return nullptr;
    }
    return member;
}

int ReadFlag(const Value& object, const char* key, bool& field) {
    const Value* member = Member(object, key, &Value::IsInt64);
    if (member == nullptr) {
        return 1;
    }
    // A positive integer means true; 0 and negative numbers mean false. A JSON true or false is
    // not an integer, so it fails the test above and leaves the field as it was.
    field = member->GetInt64() > 0;
    return 0;
}

int ReadNumber(const Value& object, const char* key, double& field) {
    // IsNumber accepts integers too, so a stored 40 is read as 40.0.
    const Value* member = Member(object, key, &Value::IsNumber);
    if (member == nullptr) {
        return 1;
    }
    field = member->GetDouble();
    return 0;
}

int ReadInt(const Value& object, const char* key, int32_t& field) {
    // IsInt refuses a fraction such as 1.0 and integers outside the 32-bit range, so nothing is
    // truncated.
    const Value* member = Member(object, key, &Value::IsInt);
    if (member == nullptr) {
        return 1;
    }
    field = member->GetInt();
    return 0;
}

}  // namespace

rapidjson::Value EnvironmentInfo::Serialization(rapidjson::Document& doc) {
    auto& alloc = doc.GetAllocator();
    Value object(rapidjson::kObjectType);
    // Flags are written as 1 or 0 because ReadFlag accepts only integers. The key's spelling is
    // part of the file format, and Deserialization looks for the same one.
    object.AddMember("audoSnap", snapOn ? 1 : 0, alloc);
    object.AddMember("blockMovable", blocksMovable ? 1 : 0, alloc);
    object.AddMember("timelinePercent", timelinePercent, alloc);
    object.AddMember("timelinePlayPos", timelinePlayPos, alloc);
    object.AddMember("mediaIconSize", mediaIconSize, alloc);
    object.AddMember("mediaSortType", mediaSortType, alloc);
    object.AddMember("timelineVisibleStart", timelineVisibleStart, alloc);
    object.AddMember("timelineVisibleDuration", timelineVisibleDuration, alloc);
    return object;
}

int EnvironmentInfo::Deserialization(const rapidjson::Value& value) {
    int missing = 0;
    missing += ReadFlag(value, "audoSnap", snapOn);
    missing += ReadFlag(value, "blockMovable", blocksMovable);
    missing += ReadNumber(value, "timelinePercent", timelinePercent);
    missing += ReadNumber(value, "timelinePlayPos", timelinePlayPos);
    missing += ReadInt(value, "mediaIconSize", mediaIconSize);
    missing += ReadInt(value, "mediaSortType", mediaSortType);
    missing += ReadNumber(value, "timelineVisibleStart", timelineVisibleStart);
    missing += ReadNumber(value, "timelineVisibleDuration", timelineVisibleDuration);
    return missing;
}

rapidjson::Value MyEnvironmentInfo::Serialization(rapidjson::Document& doc) {
    auto& alloc = doc.GetAllocator();
    Value object = EnvironmentInfo::Serialization(doc);
    object.AddMember("rulerState", rulerShown, alloc);
    if (!exportProfile.empty()) {
        // Passing the allocator copies the text into the document's memory; without it the value
        // would point into exportProfile and dangle once that string changed or died.
        object.AddMember("export_profile", Value(exportProfile.c_str(), alloc), alloc);
    }
    return object;
}

int MyEnvironmentInfo::Deserialization(const rapidjson::Value& value) {
    const int missing = EnvironmentInfo::Deserialization(value);
    const Value* ruler = FindJsonMember(value, "rulerState");
    // Unlike the other members, the ruler does not keep its value when the member is absent or of
    // the wrong type: it becomes false.
    rulerShown = ruler != nullptr && ruler->IsBool() && ruler->GetBool();
    if (ruler != nullptr && !ruler->IsBool()) {
        FW_LOG(LOG_ERROR, "Deserialization Error. Invalid rulerState");
    }
    // An absent profile is normal, since Serialization leaves out an empty one. The current
    // exportProfile then stays, as it does after a wrong type.
    if (const Value* profile = FindJsonMember(value, "export_profile")) {
        if (profile->IsString()) {
            exportProfile.assign(profile->GetString(), profile->GetStringLength());
        } else {
            FW_LOG(LOG_ERROR, "Deserialization Error. Invalid export_profile");
        }
    }
    return missing;
}

MyEnvironmentInfo* CreateEnvironmentInfo() { return new MyEnvironmentInfo(); }
