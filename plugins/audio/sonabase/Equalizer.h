#pragma once
// Eight-band graphic equaliser (200 Hz to 18 kHz) in the frequency domain: each channel is cut into
// 512-sample blocks overlapping by half; every block is transformed, each bin multiplied by a gain
// from a raised-cosine curve through the eight band gains, transformed back and overlap-added with a
// Hann window. Output lags inside the effect; over a whole stream (filter calls, then flush) S frames
// in give exactly S frames out, frame j of the output belonging to frame j of the input.
// Thread-safe: every slot takes the instance's lock (the panel may update beside filter).

#include <array>
#include <memory>
#include <mutex>
#include <vector>

#include "AudioEffect.h"

class AudioFft;
struct AudioFftComplex;

class Equalizer : public AudioEffect {
public:
    static constexpr int kBands = 8;
    static constexpr int kOrder = 9;

    Equalizer();
    ~Equalizer() override;

    bool setAudioParameters(std::uint8_t channels, std::uint32_t sampleRate) override;
    void filter(AudioSampleBuffer& buffer) override;
    void* creatUI() override;
    void clear() override;
    void flush(AudioSampleBuffer& buffer) override;
    AudioEffectProperties* getAudioEffectProperties() override;
    // Indexes 0 to 7 as ints clamped to 0..100; a missing or mistyped entry keeps its level.
    void updateAudioEffectProperties(AudioEffectProperties* properties) override;

    // The linear gain of a level (50 neutral, 0 about -20 dB, 100 about +20 dB).
    static float getAmpl(int level);
    // The eight band frequencies in Hz.
    static std::vector<float> freqs();

    // On: creates the transforms (once) and the per-channel queues, builds window and curve.
    // Off: releases all of it.
    void alloc(bool on);
    // Samples waiting in the first channel's queue; 0 when there are no channels.
    int bufferedSamples();
    // The gain curve, one value per bin below half the block.
    std::vector<float> curve();

private:
    void interpolateFilterCurve();
    // Runs one block of `channel`'s queue; writes `count` output samples at `out`, stepping by the
    // channel count, and removes the first half block (or `consume` samples) from the queue.
    void runBlock(std::size_t channel, float* out, std::size_t count, std::size_t consume);

    std::recursive_mutex lock_;
    std::array<int, kBands> levels_{};
    std::unique_ptr<AudioFft> forward_;
    std::unique_ptr<AudioFft> inverse_;
    AudioFftComplex* work_ = nullptr;  // one block, FFmpeg's aligned allocation
    int n_ = 0;
    int h_ = 0;
    std::vector<std::vector<float>> queues_;
    std::vector<std::vector<float>> tails_;
    std::vector<float> window_;
    std::vector<float> curve_;
};
