#pragma once
// Small speed corrections of audio blocks against a master clock: samples are inserted or dropped
// through libswresample's compensation once a running average of the clock difference passes a
// threshold (8192 frames' worth), by at most 40 % of a block at a time.

#include <cstdint>

class AudioSampleBuffer;
struct SwrContext;

class AudioSynchronize {
public:
    AudioSynchronize() = default;
    ~AudioSynchronize();
    AudioSynchronize(const AudioSynchronize&) = delete;
    AudioSynchronize& operator=(const AudioSynchronize&) = delete;

    bool create(int channelCount, int rate);
    void close();
    // Places `in`, corrected for `diff` seconds (the block's time minus the master clock), into
    // `out`; the frames placed, or -1 when the difference is too large (or not a number): `out` is
    // then 8192 bytes of silence and `in` should be kept for later.
    int process(const AudioSampleBuffer& in, AudioSampleBuffer& out, double diff);
    // Stretches `inFrames` frames to about `wanted` frames into `out`; the bytes placed.
    int compensate(const AudioSampleBuffer& in, int inFrames, AudioSampleBuffer& out, int wanted);

private:
    double diffCum = 0.0;
    double diffCoef = 0.0;
    double diffThreshold = 0.0;
    int32_t diffCount = 0;
    int32_t channels = 2;
    int32_t sampleRate = 44100;
    int32_t formatSize = 4;
    SwrContext* context = nullptr;
};
