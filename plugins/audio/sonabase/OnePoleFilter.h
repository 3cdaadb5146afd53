#pragma once
// The one-pole high-pass and low-pass: a smoother whose coefficient follows the level of each input
// sample, run as two alternating states per channel, with a dry/wet mix. The low-pass outputs the
// smoothed signal, the high-pass the input minus it. Up to 8 channels.

#include <array>

#include "AudioEffect.h"

class OnePoleFilter : public AudioEffect {
public:
    bool setAudioParameters(std::uint8_t channels, std::uint32_t sampleRate) override;
    void filter(AudioSampleBuffer& buffer) override;
    void* creatUI() override;
    void clear() override;
    void flush(AudioSampleBuffer& buffer) override;
    AudioEffectProperties* getAudioEffectProperties() override;
    // Indexes 0, 1, 2 as floats clamped to 0..1; a missing or mistyped entry keeps its value.
    void updateAudioEffectProperties(AudioEffectProperties* properties) override;

    // The filter amount (before the level dependence) and the signed tightness for the current values.
    double amount() const;
    double tightness() const;

protected:
    struct Kind {
        bool highpass;
        const char* amountKey;
        const char* tightKey;
    };
    OnePoleFilter(Kind kind, float a, float b);

    // The next residue for `channel`.
    virtual double residue(int channel) = 0;

private:
    Kind kind_;
    float a_;
    float b_;
    float c_ = 1.0f;
    std::array<double, 8> stateA_{};
    std::array<double, 8> stateB_{};
    std::array<bool, 8> useA_{};
};

class Highpass : public OnePoleFilter {
public:
    Highpass();

private:
    double residue(int channel) override;
};

class Lowpass : public OnePoleFilter {
public:
    Lowpass();

private:
    double residue(int channel) override;
};
