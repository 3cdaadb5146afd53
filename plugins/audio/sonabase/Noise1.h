#pragma once
// Envelope-following noise generator: adds filtered random noise whose brightness follows the loudest
// input met since the last clear, mixes it with the input and smooths the result with a moving
// average of about 1 to 10 samples ("Distnc"). Up to 8 channels, each with its own generator.

#include <array>

#include "AudioEffect.h"

class Noise1 : public AudioEffect {
public:
    Noise1();

    bool setAudioParameters(std::uint8_t channels, std::uint32_t sampleRate) override;
    void filter(AudioSampleBuffer& buffer) override;
    void* creatUI() override;
    void clear() override;
    void flush(AudioSampleBuffer& buffer) override;
    AudioEffectProperties* getAudioEffectProperties() override;
    // Indexes 0 and 1 as floats clamped to 0..1; a missing or mistyped entry keeps its value.
    void updateAudioEffectProperties(AudioEffectProperties* properties) override;

    // The generator's position of `channel` (it moves when the countdown runs out).
    int position(int channel) const { return state_[static_cast<std::size_t>(channel)].position; }

private:
    struct Channel {
        double walk = 0, noiseB = 0, noiseC = 0, rumbleA = 0, rumbleB = 0, surge = 0;
        int position = 99999999;
        int countdown = 0;
        bool direction = false;
        bool side = false;
        std::array<double, 10> history{};
        long double dither = 0;
    };

    float distance_ = 0.5f;
    float dryWet_ = 0.5f;
    std::array<Channel, 8> state_{};
};
