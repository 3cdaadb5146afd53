#include "attr/CVideoAttribute.h"

#include "resource/MediaFileResource.h"

CVideoAttribute::CVideoAttribute(MediaFileResource* resource, int streamIndex)
    : IVideoAttribute(resource), streamIndex_(streamIndex) {}

CVideoAttribute::CVideoAttribute(const CVideoAttribute& other) : IVideoAttribute(other.GetResource()) {
    copyStateFrom(other);
}

CVideoAttribute& CVideoAttribute::operator=(const CVideoAttribute& other) {
    if (this != &other) {
        copyStateFrom(other);
    }
    return *this;
}

void CVideoAttribute::copyStateFrom(const CVideoAttribute& other) {
    streamIndex_ = other.streamIndex_;
    trackDurationSec_ = other.trackDurationSec_;
    deinterlace_ = other.deinterlace_;
    baseInfoInited_ = other.baseInfoInited_;
    fileCuttedStartSec_ = other.fileCuttedStartSec_;
    fileCuttedDurationSec_ = other.fileCuttedDurationSec_;
    fileTotalDurationSec_ = other.fileTotalDurationSec_;
    blockDurationSec_ = other.blockDurationSec_;
}

bool CVideoAttribute::Init() {
    Resource* resource = GetResource();
    trackDurationSec_ = resource != nullptr ? resource->GetDuration() : 0.0;
    return true;
}

ObjectAttribute* CVideoAttribute::Clone() {
    return new CVideoAttribute(*this);
}

void CVideoAttribute::CopyFrom(const ObjectAttribute* other) {
    if (const auto* video = dynamic_cast<const CVideoAttribute*>(other)) {
        *this = *video;
    }
}

void CVideoAttribute::setBaseInfo(double fileCuttedStartSec, double fileCuttedDurationSec,
                                  double fileTotalDurationSec, double /*startDeltaSec*/,
                                  double /*endDeltaSec*/, double blockDurationSec) {
    fileCuttedStartSec_ = fileCuttedStartSec;
    fileCuttedDurationSec_ = fileCuttedDurationSec;
    fileTotalDurationSec_ = fileTotalDurationSec;
    blockDurationSec_ = blockDurationSec;
}

rapidjson::Value CVideoAttribute::Serialization(rapidjson::Document& doc) {
    auto& allocator = doc.GetAllocator();
    rapidjson::Value object(rapidjson::kObjectType);
    object.AddMember("version", 0, allocator);
    object.AddMember("streamIndex", streamIndex_, allocator);
    object.AddMember("trackDuration", trackDurationSec_, allocator);
    object.AddMember("deinterlace", deinterlace_, allocator);
    object.AddMember("baseInfoInited", baseInfoInited_, allocator);
    return object;
}

int CVideoAttribute::Deserialization(const rapidjson::Value& value) {
    if (!value.IsObject()) {
        return -1;
    }
    const auto streamIndex = value.FindMember("streamIndex");
    const auto trackDuration = value.FindMember("trackDuration");
    const auto deinterlace = value.FindMember("deinterlace");
    if (streamIndex == value.MemberEnd() || !streamIndex->value.IsInt() ||
        trackDuration == value.MemberEnd() || !trackDuration->value.IsNumber() ||
        deinterlace == value.MemberEnd() || !deinterlace->value.IsBool()) {
        return -1;
    }
    streamIndex_ = streamIndex->value.GetInt();
    trackDurationSec_ = trackDuration->value.GetDouble();
    deinterlace_ = deinterlace->value.GetBool();
    const auto baseInfoInited = value.FindMember("baseInfoInited");
    if (baseInfoInited != value.MemberEnd() && baseInfoInited->value.IsBool()) {
        baseInfoInited_ = baseInfoInited->value.GetBool();
    }
    return 0;
}
