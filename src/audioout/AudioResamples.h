#pragma once
// A small libswresample wrapper: interleaved input pushed in, converted output pulled out. Used by
// the audio frame merge and by the audio editor's reader.

#include <cstdint>

extern "C" {
#include <libavutil/samplefmt.h>
}

class AudioSampleBuffer;
struct SwrContext;

class AudioResamples {
public:
    AudioResamples();
    ~AudioResamples();
    AudioResamples(const AudioResamples&) = delete;
    AudioResamples& operator=(const AudioResamples&) = delete;

    // Replaces the context; false (logged) when the converter cannot be set up.
    bool init(int inChannels, AVSampleFormat inFormat, int inRate, int outChannels, AVSampleFormat outFormat,
              int outRate);
    void close();
    void reset();
    // Queues `frames` interleaved input frames.
    void push(const uint8_t* data, int frames);
    // Converts into `data` (room for `frames` frames) without new input and without ending the stream;
    // the frames written.
    int pull(uint8_t* data, int frames);
    // Ends the stream: all pending output, the resampler's tail included, into `buffer` (resized);
    // the frames written.
    int flush(AudioSampleBuffer& buffer);
    int drain(AudioSampleBuffer& buffer);
    // Whether the context is configured and initialised.
    bool isReady() const;

private:
    int outChannels = 2;
    SwrContext* context = nullptr;
    bool configured = false;  // the context holds the formats of an init
};
