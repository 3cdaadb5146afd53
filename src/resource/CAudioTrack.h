#pragma once
// An audio stream: sample rate and one name per channel.

#include "resource/CTrack.h"

class CAudioTrack : public CTrack {
public:
    CAudioTrack() = default;

    void Print() const override;
    rapidjson::Value Serialization(Allocator& allocator) const override;
    int Deserialization(const rapidjson::Value& value) override;

    void SetSamplerate(int32_t rateHz);
    int32_t GetSamplerate() const { return sampleRateHz_; }

    // Channel names in order; readers fill the list directly.
    std::vector<std::string>& Channels() { return channels_; }
    const std::vector<std::string>& Channels() const { return channels_; }

private:
    int32_t sampleRateHz_ = 0;
    std::vector<std::string> channels_;
};
