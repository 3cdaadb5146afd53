#pragma once
// Headphone crossfeed of stereo audio through libbs2b: a low-passed, delayed part of each channel
// is fed into the other. Two parameters: the cut frequency in Hz (int, 300..2000) and the feed
// level in dB (float, 1.0..15.0, kept in tenths of a dB). Audio of any other channel count than 2
// passes unchanged. A new sample rate reaches the processor with the next parameter update.

#include <bs2b/bs2b.h>

#include "AudioEffect.h"

class Sonafeed : public AudioEffect {
public:
    static constexpr int kMinCut = 300;
    static constexpr int kMaxCut = 2000;
    static constexpr int kMinFeed = 10;
    static constexpr int kMaxFeed = 150;

    Sonafeed();
    ~Sonafeed() override;

    bool setAudioParameters(std::uint8_t channels, std::uint32_t sampleRate) override;
    void filter(AudioSampleBuffer& buffer) override;
    void* creatUI() override;
    void flush(AudioSampleBuffer& buffer) override;
    AudioEffectProperties* getAudioEffectProperties() override;
    // Index 0 (int) and 1 (float, times 10, truncated), each clamped to its range; a missing or
    // mistyped entry keeps that value. Then applies both to the processor.
    void updateAudioEffectProperties(AudioEffectProperties* properties) override;

    // Opens the processor when needed and passes rate, cut frequency and feed level to it.
    void alloc();

    // What the processor runs with.
    int processorCutFrequency() const;
    int processorFeedLevel() const;
    int processorSampleRate() const;

private:
    int cutFrequency_ = 400;
    int feedLevel_ = 10;
    t_bs2bdp processor_ = nullptr;
};
