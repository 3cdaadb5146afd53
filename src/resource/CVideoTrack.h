/*
 * Holds the description of one video stream, filled through setters or from JSON. Rates and aspect
 * are kept as fractions, so 30000/1001 loses no precision. MediaFileResource multiplies the
 * average rate, or failing that the plain rate, by the duration to tell a film from a still
 * picture, and passes over cover art when it picks a video track.
 */
#pragma once
// A video stream: size, frame rates, B-frames, cover art, aspect, rotation and colour description.

#include <memory>

#include "frame/CColorParameter.h"
#include "resource/CTrack.h"
#include "resource/TrackRational.h"

class CVideoTrack : public CTrack {
public:
    CVideoTrack() = default;

    void Print() const override;
    rapidjson::Value Serialization(Allocator& allocator) const override;
    int Deserialization(const rapidjson::Value& value) override;

    void SetWidth(int32_t width);
    void SetHeight(int32_t height);
    void SetFrameRate(int32_t num, int32_t den);
    void SetAvgFrameRate(int32_t num, int32_t den);
    void SetRealFrameRate(int32_t num, int32_t den);
    void SetBFrame(bool bFrame) { bFrame_ = bFrame; }
    void SetCoverArt(bool coverArt) { coverArt_ = coverArt; }
    void SetAspect(int32_t num, int32_t den);
    // Stored as given, with no check or reduction to one turn: 450 stays 450.
    void SetRotate(int32_t degrees) { rotateDeg_ = degrees; }
    // The record takes ownership.
    void SetColorParameter(CColorParameter* parameter) { colorParameter_.reset(parameter); }

    int32_t GetWidth() const { return width_; }
    int32_t GetHeight() const { return height_; }
    TrackRational GetFrameRate() const { return frameRate_; }
    TrackRational GetAvgFrameRate() const { return avgFrameRate_; }
    TrackRational GetRealFrameRate() const { return realFrameRate_; }
    bool HasBFrame() const { return bFrame_; }
    bool IsCoverArt() const { return coverArt_; }
    TrackRational GetAspect() const { return aspect_; }
    int32_t GetRotate() const { return rotateDeg_; }
    // The track keeps ownership; the pointer is dead after the next SetColorParameter or once the
    // track is deleted.
    CColorParameter* GetColorParameter() const { return colorParameter_.get(); }

private:
    int32_t width_ = 0;
    int32_t height_ = 0;
    TrackRational frameRate_;
    TrackRational avgFrameRate_;
    TrackRational realFrameRate_;
    bool bFrame_ = false;
    bool coverArt_ = false;
    TrackRational aspect_;
    int32_t rotateDeg_ = 0;
    // Sole owner, which also makes the track non-copyable.
    std::unique_ptr<CColorParameter> colorParameter_;
};
