#pragma once
// The audio editor's ten-band graphic equaliser: 512-point FFT frames with a hop of 256, a gain
// curve interpolated between the band centres (raised cosine), and overlap-add with a Hann window.
// Output is not shifted against the input; it comes out in whole hops once a full frame is queued.
// Band values are sliders 0..100, 50 neutral. Filtering, flushing and curve changes share one lock,
// so the playback thread and the window's thread may use it at the same time.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "AudioFft.h"

class AudioSampleBuffer;

class AudioEqualizer {
public:
    static constexpr int kBandCount = 10;
    static constexpr int kOrder = 9;
    static constexpr int kFrameSize = 1 << kOrder;
    static constexpr int kHop = kFrameSize / 2;

    AudioEqualizer();
    virtual ~AudioEqualizer();

    // False (and the FFT state released: audio passes unchanged) for 0 channels or rate 0.
    bool setAudioParameters(uint8_t channels, int sampleRate);
    void setEnabled(bool enabled) { enabled_.store(enabled); }
    bool isEnabled() const { return enabled_.load(); }
    void setBandValue(int value, int index);
    int getBandValue(int index) const;
    int getBandCount() const { return kBandCount; }
    // Bands 0.. take the values in order; extra values are ignored, missing bands keep theirs.
    void setBandValues(const std::vector<int>& values);
    // Forgets queued input and overlap (at every seek).
    void clear();
    void alloc(bool on);
    // Takes the interleaved float samples and returns the filtered ones available so far.
    void filter(AudioSampleBuffer& buffer);
    // Returns everything still queued, filtered (256 frames of silence when nothing is queued).
    void flush(AudioSampleBuffer& buffer);

    static float getAmpl(int value);
    static std::vector<float> freqs();
    void interpolateFilterCurve();

private:
    // One frame of channel `channel`: writes `frames` (<= hop) output frames at `out` (stride
    // channels) and drops `consumed` samples from the queue front.
    void runPass(size_t channel, float* out, int frames, size_t consumed);

    mutable std::recursive_mutex mutex_;
    int bands_[kBandCount];
    int channels_ = 2;
    int sampleRate_ = 44100;
    bool ready_ = true;
    std::atomic<bool> enabled_{false};
    std::unique_ptr<AudioFft> forward_;
    std::unique_ptr<AudioFft> inverse_;
    std::vector<AudioFftComplex> work_;
    std::vector<std::vector<float>> queues_;
    std::vector<std::vector<float>> overlaps_;
    std::vector<float> window_;
    std::vector<float> curve_;
};
