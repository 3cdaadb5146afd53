#pragma once
// A feedback delay on the interleaved stream: every output sample is the input plus a scaled copy of
// what the one-second history held one delay earlier; the history stores the input plus a smaller
// copy of the same delayed value, so the echo repeats and decays.

#include <vector>

#include "AudioEffect.h"

class Echo : public AudioEffect {
public:
    static constexpr int kMaxDelay = 999;  // milliseconds minus one
    static constexpr int kMaxVolume = 100;
    static constexpr int kMaxRepeat = 99;

    Echo() = default;

    bool setAudioParameters(std::uint8_t channels, std::uint32_t sampleRate) override;
    // Before a valid setAudioParameters (no history) the buffer is left unchanged.
    void filter(AudioSampleBuffer& buffer) override;
    void* creatUI() override;
    void clear() override;
    void flush(AudioSampleBuffer& buffer) override;
    AudioEffectProperties* getAudioEffectProperties() override;
    // Indexes 0, 1, 2 as ints clamped to their ranges; a missing or mistyped entry keeps its value.
    void updateAudioEffectProperties(AudioEffectProperties* properties) override;

    std::size_t historyLength() const { return history_.size(); }

private:
    int delay_ = 337;
    int volume_ = 100;
    int repeat_ = 5;
    std::vector<float> history_;
    std::size_t position_ = 0;
};
