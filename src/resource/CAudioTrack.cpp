/*
 * Logs an audio stream and converts it to and from JSON, adding the sample rate and channel names
 * to the fields CTrack handles through PrintCommon, WriteCommon and ReadCommon.
 */
#include "resource/CAudioTrack.h"

#include "base/CLog.h"
#include "resource/TrackJson.h"

void CAudioTrack::SetSamplerate(int32_t rateHz) {
    if (rateHz <= 0) {
        FW_LOG(LOG_WARN, "set audio samplerate failed (%d)", rateHz);
        return;
    }
    sampleRateHz_ = rateHz;
}

void CAudioTrack::Print() const {
    FW_LOG(LOG_INFO, "track %d: audio", GetIndex());
    FW_LOG(LOG_INFO, "  sample rate: %d", sampleRateHz_);
    for (const std::string& channel : channels_) {
        FW_LOG(LOG_INFO, "  channel: %s", channel.c_str());
    }
    PrintCommon();
}

rapidjson::Value CAudioTrack::Serialization(Allocator& allocator) const {
    rapidjson::Value object(rapidjson::kObjectType);
    WriteCommon(object, allocator);
    object.AddMember("Samplerate", sampleRateHz_, allocator);
    rapidjson::Value channels(rapidjson::kArrayType);
    for (const std::string& channel : channels_) {
        // Passing the allocator copies the name, so the JSON does not point into channels_ once
        // this track changes or dies.
        channels.PushBack(rapidjson::Value(channel.c_str(), allocator), allocator);
    }
    object.AddMember("Channels", channels, allocator);
    return object;
}

int CAudioTrack::Deserialization(const rapidjson::Value& value) {
    // Checked before the first read, so a refused value leaves the track as it was.
    if (!value.IsObject()) {
        return -1;
    }
    ReadCommon(value);
    trackjson::ReadInt(value, "Samplerate", sampleRateHz_);
    const auto it = value.FindMember("Channels");
    if (it != value.MemberEnd() && it->value.IsArray()) {
        for (const rapidjson::Value& name : it->value.GetArray()) {
            // Entries that are not strings are skipped, so ["L", 5, "R"] adds L and R.
            if (name.IsString()) {
                channels_.emplace_back(name.GetString(), name.GetStringLength());
            }
        }
    }
    return 0;
}
