/*
 * Guards, logs and converts the fields shared by the stream types. The setters here leave the old
 * value in place when they refuse a new one. Print, Serialization and Deserialization wrap
 * PrintCommon, WriteCommon and ReadCommon, which derived classes can call directly to combine
 * these fields with their own. WriteCommon and ReadCommon must agree on key names, or a field is
 * silently lost on reload.
 */
#include "resource/CTrack.h"

#include <cinttypes>

#include "base/CLog.h"
#include "resource/TrackJson.h"

void CTrack::SetDuration(double seconds) {
    if (seconds < 0) {
        FW_LOG(LOG_WARN, "set track duration %f", seconds);
        return;
    }
    durationSec_ = seconds;
}

// The name is copied, so the caller's buffer may go away afterwards. As empty text is refused, a
// codec once set cannot be cleared here.
void CTrack::SetCodec(const char* name) {
    if (name == nullptr || name[0] == '\0') {
        FW_LOG(LOG_WARN, "set track codec failed");
        return;
    }
    codec_ = name;
}

void CTrack::SetCodecLongName(const char* name) {
    if (name == nullptr || name[0] == '\0') {
        FW_LOG(LOG_WARN, "set track codec long name failed");
        return;
    }
    codecLongName_ = name;
}

void CTrack::SetProfile(const char* name) {
    if (name == nullptr || name[0] == '\0') {
        FW_LOG(LOG_WARN, "set track codec profile failed");
        return;
    }
    profile_ = name;
}

void CTrack::SetLanguage(const char* language) {
    if (language == nullptr || language[0] == '\0') {
        FW_LOG(LOG_WARN, "set track language failed");
        return;
    }
    language_ = language;
}

void CTrack::GetMetadataKeys(std::vector<std::string>& keys) const {
    keys.clear();
    for (const auto& entry : metadata_) {
        keys.push_back(entry.first);
    }
}

const char* CTrack::GetMetadata(const char* key) const {
    // The lookup below builds a std::string from key, which must not be null.
    if (key == nullptr) {
        return nullptr;
    }
    const auto it = metadata_.find(key);
    // The pointer refers to the string inside the map and holds only until that entry is changed
    // or removed.
    return it == metadata_.end() ? nullptr : it->second.c_str();
}

void CTrack::Print() const {
    FW_LOG(LOG_INFO, "track %d", index_);
    PrintCommon();
}

void CTrack::PrintCommon() const {
    FW_LOG(LOG_INFO, "  index: %d", index_);
    FW_LOG(LOG_INFO, "  duration: %f", durationSec_);
    // PRId64 supplies the printf format for int64_t, whose underlying type differs between
    // platforms.
    FW_LOG(LOG_INFO, "  bitrate: %" PRId64, bitrate_);
    FW_LOG(LOG_INFO, "  codec: %s", codec_.c_str());
    FW_LOG(LOG_INFO, "  codec long name: %s", codecLongName_.c_str());
    FW_LOG(LOG_INFO, "  profile: %s", profile_.c_str());
    FW_LOG(LOG_INFO, "  language: %s", language_.c_str());
    FW_LOG(LOG_INFO, "  best: %d", best_ ? 1 : 0);
    FW_LOG(LOG_INFO, "  decoder available: %d", decoderAvailable_ ? 1 : 0);
    for (const auto& entry : metadata_) {
        FW_LOG(LOG_INFO, "  metadata %s: %s", entry.first.c_str(), entry.second.c_str());
    }
}

rapidjson::Value CTrack::Serialization(Allocator& allocator) const {
    rapidjson::Value object(rapidjson::kObjectType);
    WriteCommon(object, allocator);
    return object;
}

int CTrack::Deserialization(const rapidjson::Value& value) {
    if (!value.IsObject()) {
        return -1;
    }
    ReadCommon(value);
    return 0;
}

// The object must not hold these keys yet, because AddMember appends without looking for
// duplicates. Metadata and decoder availability are not written, so a new record read from this
// JSON keeps its defaults for them.
void CTrack::WriteCommon(rapidjson::Value& object, Allocator& allocator) const {
    object.AddMember("Index", index_, allocator);
    object.AddMember("Duration", durationSec_, allocator);
    object.AddMember("Bitrate", bitrate_, allocator);
    object.AddMember("Codec", rapidjson::Value(codec_.c_str(), allocator), allocator);
    object.AddMember("CodecLongName", rapidjson::Value(codecLongName_.c_str(), allocator), allocator);
    object.AddMember("Profile", rapidjson::Value(profile_.c_str(), allocator), allocator);
    object.AddMember("Language", rapidjson::Value(language_.c_str(), allocator), allocator);
    object.AddMember("Best", best_, allocator);
}

// Callers must have checked that the value is an object, since rapidjson looks up members only on
// objects.
void CTrack::ReadCommon(const rapidjson::Value& object) {
    trackjson::ReadInt(object, "Index", index_);
    trackjson::ReadDouble(object, "Duration", durationSec_);
    trackjson::ReadInt64(object, "Bitrate", bitrate_);
    trackjson::ReadString(object, "Codec", codec_);
    trackjson::ReadString(object, "CodecLongName", codecLongName_);
    trackjson::ReadString(object, "Profile", profile_);
    trackjson::ReadString(object, "Language", language_);
    trackjson::ReadBool(object, "Best", best_);
}
