/*
 * Fills, logs and converts the record of one video stream to and from JSON. The setters here drop
 * an unusable value and keep the earlier one, so a bad probe result can't overwrite a good one.
 * Serialization and Deserialization mirror each other key by key, and both let the base class
 * handle the shared fields first. The colour parameter is neither logged nor put into the JSON.
 */
#include "resource/CVideoTrack.h"

#include "base/CLog.h"
#include "resource/TrackJson.h"

void CVideoTrack::SetWidth(int32_t width) {
    if (width <= 0) {
        FW_LOG(LOG_WARN, "set video width failed (%d)", width);
        return;
    }
    width_ = width;
}

void CVideoTrack::SetHeight(int32_t height) {
    if (height <= 0) {
        FW_LOG(LOG_WARN, "set video height failed (%d)", height);
        return;
    }
    height_ = height;
}

// Only the denominator is tested: 0/1 is stored, while 30/0 is refused and leaves the rate as it
// was.
void CVideoTrack::SetFrameRate(int32_t num, int32_t den) {
    if (den == 0) {
        FW_LOG(LOG_WARN, "set video track frame rate failed");
        return;
    }
    frameRate_ = {num, den};
}

void CVideoTrack::SetAvgFrameRate(int32_t num, int32_t den) {
    if (den == 0) {
        FW_LOG(LOG_DEBUG, "set video track avg frame rate failed");
        return;
    }
    avgFrameRate_ = {num, den};
}

void CVideoTrack::SetRealFrameRate(int32_t num, int32_t den) {
    if (den == 0) {
        FW_LOG(LOG_WARN, "set video track real frame rate failed");
        return;
    }
    realFrameRate_ = {num, den};
}

// A zero denominator is dropped without a log line, unlike in the rate setters.
void CVideoTrack::SetAspect(int32_t num, int32_t den) {
    if (den == 0) {
        return;
    }
    aspect_ = {num, den};
}

void CVideoTrack::Print() const {
    FW_LOG(LOG_INFO, "track %d: video", GetIndex());
    FW_LOG(LOG_INFO, "  size: %dx%d", width_, height_);
    FW_LOG(LOG_INFO, "  frame rate: %d/%d", frameRate_.num, frameRate_.den);
    FW_LOG(LOG_INFO, "  avg frame rate: %d/%d", avgFrameRate_.num, avgFrameRate_.den);
    FW_LOG(LOG_INFO, "  real frame rate: %d/%d", realFrameRate_.num, realFrameRate_.den);
    FW_LOG(LOG_INFO, "  b-frames: %d", bFrame_ ? 1 : 0);
    FW_LOG(LOG_INFO, "  cover art: %d", coverArt_ ? 1 : 0);
    FW_LOG(LOG_INFO, "  aspect: %d:%d", aspect_.num, aspect_.den);
    FW_LOG(LOG_INFO, "  rotate: %d", rotateDeg_);
    PrintCommon();
}

// The nested rationals take their memory from the allocator, so the returned object must not
// outlive it.
rapidjson::Value CVideoTrack::Serialization(Allocator& allocator) const {
    rapidjson::Value object(rapidjson::kObjectType);
    WriteCommon(object, allocator);
    object.AddMember("Width", width_, allocator);
    object.AddMember("Height", height_, allocator);
    object.AddMember("FrameRate", trackjson::WriteRational(frameRate_, allocator), allocator);
    // This key and the next end in a small-letter "rate", unlike "FrameRate". Deserialization uses
    // the same spelling and JSON names are case-sensitive, so change both sides together.
    object.AddMember("AvgFramerate", trackjson::WriteRational(avgFrameRate_, allocator), allocator);
    object.AddMember("RealFramerate", trackjson::WriteRational(realFrameRate_, allocator), allocator);
    object.AddMember("BFrame", bFrame_, allocator);
    object.AddMember("CoverArt", coverArt_, allocator);
    object.AddMember("Aspect", trackjson::WriteRational(aspect_, allocator), allocator);
    object.AddMember("Rotate", rotateDeg_, allocator);
    return object;
}

// Returns -1 for anything but a JSON object, before a field is touched. Any object gives 0, even
// one that lacks some of the members.
int CVideoTrack::Deserialization(const rapidjson::Value& value) {
    if (!value.IsObject()) {
        return -1;
    }
    ReadCommon(value);
    trackjson::ReadInt(value, "Width", width_);
    trackjson::ReadInt(value, "Height", height_);
    trackjson::ReadRational(value, "FrameRate", frameRate_);
    trackjson::ReadRational(value, "AvgFramerate", avgFrameRate_);
    trackjson::ReadRational(value, "RealFramerate", realFrameRate_);
    trackjson::ReadBool(value, "BFrame", bFrame_);
    trackjson::ReadBool(value, "CoverArt", coverArt_);
    trackjson::ReadRational(value, "Aspect", aspect_);
    trackjson::ReadInt(value, "Rotate", rotateDeg_);
    return 0;
}
