#pragma once
// Gain multiplies every sample by one factor; Pitch changes the pitch without changing the duration
// through SoundTouch, so its output lags its input and flush returns the rest.

#include <memory>

#include "AudioEffect.h"

namespace soundtouch {
class SoundTouch;
}

class Gain : public AudioEffect {
public:
    Gain() = default;

    void filter(AudioSampleBuffer& buffer) override;
    void* creatUI() override;
    void flush(AudioSampleBuffer& buffer) override;
    AudioEffectProperties* getAudioEffectProperties() override;
    // Index 0 as a float clamped to 0..5; a missing or mistyped entry keeps the factor.
    void updateAudioEffectProperties(AudioEffectProperties* properties) override;

    // 20 log10(factor); minus infinity for 0.
    static float mul_to_db(float factor);
    // 10^(decibels / 20); 0 for NaN or infinite input.
    static float db_to_mul(float decibels);

private:
    float factor_ = 1.2f;
};

class Pitch : public AudioEffect {
public:
    static constexpr double kMinPitch = 0.2;
    static constexpr double kMaxPitch = 2.0;

    Pitch();
    ~Pitch() override;

    // Up to 8 channels.
    bool setAudioParameters(std::uint8_t channels, std::uint32_t sampleRate) override;
    void filter(AudioSampleBuffer& buffer) override;
    void* creatUI() override;
    void clear() override;
    void flush(AudioSampleBuffer& buffer) override;
    AudioEffectProperties* getAudioEffectProperties() override;
    // Index 0 as a float clamped to 0.2..2.0; a missing or mistyped entry keeps the factor.
    void updateAudioEffectProperties(AudioEffectProperties* properties) override;

    // Stores the factor (clamped) and passes it to the shifter.
    bool set(double factor);
    double factor() const { return factor_; }

private:
    double factor_ = 1.3;
    std::unique_ptr<soundtouch::SoundTouch> shifter_;
    bool configured_ = false;
    unsigned blockFrames_ = 1024;
};
