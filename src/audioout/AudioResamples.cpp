/*
 * Wraps one libswresample context that changes the channel count, sample format and rate of a
 * running audio stream. init builds the context, push queues input inside it, pull takes converted
 * frames while the stream goes on, and flush or drain ends the stream and takes the tail. reset
 * starts the same conversion afresh.
 */
#include "audioout/AudioResamples.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include "AudioSampleBuffer.h"
#include "base/CLog.h"

AudioResamples::AudioResamples() : context(swr_alloc()) {}

AudioResamples::~AudioResamples() {
    swr_free(&context);
}

bool AudioResamples::init(int inChannels, AVSampleFormat inFormat, int inRate, int outChannelCount,
                          AVSampleFormat outFormat, int outRate) {
    swr_free(&context);
    AVChannelLayout outLayout;
    AVChannelLayout inLayout;
    av_channel_layout_default(&outLayout, outChannelCount);
    av_channel_layout_default(&inLayout, inChannels);
    const int made = swr_alloc_set_opts2(&context, &outLayout, outFormat, outRate, &inLayout, inFormat, inRate, 0,
                                         nullptr);
    av_channel_layout_uninit(&outLayout);
    av_channel_layout_uninit(&inLayout);
    outChannels = outChannelCount;
    // Set before swr_init runs, so reset can try again with a context that got its formats but
    // failed to start.
    configured = made >= 0 && context != nullptr;
    if (!configured || swr_init(context) < 0) {
        FW_LOG(LOG_ERROR, "audio-log:swr_init failed");
        return false;
    }
    return true;
}

void AudioResamples::close() {
    if (context != nullptr) {
        swr_close(context);
    }
}

void AudioResamples::reset() {
    if (context == nullptr || !configured) {
        return;  // nothing to start again before the first init
    }
    // Closing drops the queued samples but keeps the context's options, so swr_init needs no
    // formats passed in again.
    swr_close(context);
    if (swr_init(context) < 0) {
        FW_LOG(LOG_ERROR, "audio-log:swr_init failed");
    }
}

bool AudioResamples::isReady() const {
    return context != nullptr && swr_is_initialized(context) > 0;
}

void AudioResamples::push(const uint8_t* data, int frames) {
    if (!isReady()) {
        return;
    }
    const uint8_t* in[1] = {data};
    // With no output buffer given, the resampler keeps the whole input for a later pull or drain.
    swr_convert(context, nullptr, 0, in, frames);
}

int AudioResamples::pull(uint8_t* data, int frames) {
    if (!isReady() || swr_get_out_samples(context, 0) < 0) {
        return 0;
    }
    uint8_t* out[1] = {data};
    // An empty input, not a null one: a null input tells the resampler the stream has ended, and it
    // then pads the queue with mirrored samples, which would sound in the middle of a stream.
    const uint8_t* none[1] = {data};
    const int got = swr_convert(context, out, frames, none, 0);
    return got > 0 ? got : 0;
}

int AudioResamples::flush(AudioSampleBuffer& buffer) {
    if (context == nullptr) {
        return 0;
    }
    return drain(buffer);
}

int AudioResamples::drain(AudioSampleBuffer& buffer) {
    if (!isReady()) {
        buffer.resize(0);
        return 0;
    }
    int pending = swr_get_out_samples(context, 0);
    if (pending < 0) {
        pending = 0;
    }
    // The pending count is an upper bound, so the buffer is cut to the real count after the
    // conversion. The factor 4 is the bytes of one sample, which ties outFormat to interleaved
    // 4-byte samples: 1000 stereo frames take 1000 * 2 * 4 = 8000 bytes.
    buffer.resize(static_cast<size_t>(pending) * static_cast<size_t>(outChannels) * 4);
    if (pending == 0) {
        return 0;
    }
    uint8_t* out[1] = {buffer.data()};
    const int got = swr_convert(context, out, pending, nullptr, 0);
    const int frames = got > 0 ? got : 0;
    buffer.resize(static_cast<size_t>(frames) * static_cast<size_t>(outChannels) * 4);
    return frames;
}
