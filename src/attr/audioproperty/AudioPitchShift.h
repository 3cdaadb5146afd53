#pragma once
// Changes the pitch of interleaved stereo float audio at 44100 Hz while keeping its duration.
//
// The processing calls (filter, flush, discard, clear) belong to the one audio thread that plays
// the clip. setPitch may be called from any thread: the new factor is taken over by the audio
// thread at its next processing call.

#include <atomic>
#include <memory>

class AudioSampleBuffer;
namespace soundtouch {
class SoundTouch;
}

class AudioPitchShift {
public:
    AudioPitchShift();
    ~AudioPitchShift();
    AudioPitchShift(const AudioPitchShift&) = delete;
    AudioPitchShift& operator=(const AudioPitchShift&) = delete;

    // Appends to `out` every frame the processor has ready after taking `count` frames; on the
    // last block also what it still holds.
    void filter(const float* frames, int count, AudioSampleBuffer& out, bool last);
    void flush(AudioSampleBuffer& out);
    // Flushes and drops the output.
    void discard();
    void clear();
    bool setPitch(double factor);
    long getOutputSamples() const { return outputFrames_.load(std::memory_order_relaxed); }
    unsigned int numUnprocessedSamples() const;

    static constexpr int kBlockFrames = 1024;
    static constexpr int kChannels = 2;
    static constexpr int kSampleRateHz = 44100;

private:
    void applyPendingPitch();
    void drain(AudioSampleBuffer& out);

    std::unique_ptr<soundtouch::SoundTouch> processor_;
    std::atomic<double> requestedPitch_{1.0};
    double appliedPitch_ = 1.0;
    long inputFrames_ = 0;
    std::atomic<long> outputFrames_{0};
};
