#pragma once
// Stationary-noise suppression of every channel (at most 8) with the speexdsp preprocessor, in
// frames of 441 samples. Input waits in per-channel queues until a frame is full, so an output
// block holds a multiple of 441 frames; flush passes the tail through unprocessed. The channels are
// independent and are worked on side by side, on as many processors as the process may use.
// One int parameter, 0..60: the suppression level is the value - 60 dB (60 = no attenuation).

#include <array>
#include <memory>
#include <vector>

#include "AudioEffect.h"

class KeptThreads;

struct SpeexPreprocessState_;

class DenoiseSpeex : public AudioEffect {
public:
    static constexpr int kMaxChannels = 8;

    DenoiseSpeex();
    ~DenoiseSpeex() override;

    // Stores both values; false above 8 channels (such a stream is then passed through unchanged).
    bool setAudioParameters(std::uint8_t channels, std::uint32_t sampleRate) override;
    void filter(AudioSampleBuffer& buffer) override;
    void* creatUI() override;
    void clear() override;
    void flush(AudioSampleBuffer& buffer) override;
    AudioEffectProperties* getAudioEffectProperties() override;
    // Reads index 0 (int), clamped to 0..60; a missing or mistyped entry keeps the level.
    void updateAudioEffectProperties(AudioEffectProperties* properties) override;

    void setLevel(int levelDb);
    int getLevel() const { return level_; }
    int frameSize() const { return frameSize_; }

private:
    bool usableChannels() const { return channels > 0 && channels <= kMaxChannels; }

    int level_ = -30;
    std::array<SpeexPreprocessState_*, kMaxChannels> states_{};
    int frameSize_ = 441;
    float inputScale_ = 32768.0f;
    float outputScale_ = 32767.0f;
    std::array<std::vector<float>, kMaxChannels> queues_;
    std::array<std::vector<std::int16_t>, kMaxChannels> denoised_;  // each channel's frames of one block
    std::unique_ptr<KeptThreads> threads_;  // the channels' threads, besides the caller's
};
