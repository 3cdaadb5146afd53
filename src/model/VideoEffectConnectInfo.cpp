/*
 * Links two items and stores a boolean with the link, writing it to and reading it from JSON next
 * to the base members. FindFactory maps the type name set by the constructor to Create.
 */
#include "model/VideoEffectConnectInfo.h"

#include <algorithm>

#include "base/CLog.h"
#include "base/JsonMember.h"

VideoEffectConnectInfo::VideoEffectConnectInfo() {
    SetType("VIDEO_EFFECT_CONNECT");
}

ConnectInfoBase* VideoEffectConnectInfo::Create() {
    return new VideoEffectConnectInfo();
}

VideoEffectConnectInfo::Factory VideoEffectConnectInfo::FindFactory(const std::string& typeName) {
    return typeName == "VIDEO_EFFECT_CONNECT" ? &VideoEffectConnectInfo::Create : nullptr;
}

rapidjson::Value VideoEffectConnectInfo::Serialization(rapidjson::Document& doc) {
    rapidjson::Value object = SerializeBase(doc);
    object.AddMember("check", rapidjson::Value(check_), doc.GetAllocator());
    return object;
}

int VideoEffectConnectInfo::Deserialization(const rapidjson::Value& value) {
    const rapidjson::Value* check = FindJsonMember(value, "check");
    if (check == nullptr || !check->IsBool()) {
        FW_LOG(LOG_ERROR, "Deserialization Error. Invalid connect data");
        return -1;
    }
    // Stored before the base members are read, so it keeps the new value even when the base then
    // reports an error.
    check_ = check->GetBool();
    return DeserializeBase(value);
}

bool VideoEffectConnectInfo::IsSame(const ConnectInfoBase* other) const {
    // A null or a link of another type fails the cast and is not the same; the check value plays
    // no part.
    const auto* link = dynamic_cast<const VideoEffectConnectInfo*>(other);
    if (link == nullptr || GetRelated().size() != 2 || link->GetRelated().size() != 2) {
        return false;
    }
    return std::all_of(GetRelated().begin(), GetRelated().end(),
                       [link](const GraphicItem* item) { return link->Contains(item); });
}

GraphicItem* VideoEffectConnectInfo::GetRelatedItem(const GraphicItem* item) const {
    const auto& related = GetRelated();
    if (related.size() != 2) {
        return nullptr;
    }
    // An item outside the link gets the first entry, so the caller must pass one of the two.
    return related[0] == item ? related[1] : related[0];
}
