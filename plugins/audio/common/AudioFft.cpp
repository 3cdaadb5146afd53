/*
 * Runs FFmpeg's FFT in place on caller data. The constructor sets up context and scratch buffer
 * together or leaves neither, so transform checks only the context. Although transform is const,
 * unaligned calls share the scratch, so one object must not serve two threads at once.
 */
#include "AudioFft.h"

#include <cstdint>
#include <cstring>

extern "C" {
#include <libavcodec/avfft.h>
#include <libavutil/mem.h>
}

static_assert(sizeof(AudioFftComplex) == sizeof(FFTComplex));

AudioFft::AudioFft(int order, bool inverse) {
    // Other orders leave the object invalid with size 0; order 10 gives 1024 points.
    if (order >= 2 && order <= 16) {
        context_ = av_fft_init(order, inverse ? 1 : 0);
        size_ = context_ != nullptr ? 1 << order : 0;
        if (context_ != nullptr) {
            scratch_ = static_cast<AudioFftComplex*>(av_malloc(sizeof(AudioFftComplex) * static_cast<size_t>(size_)));
            if (scratch_ == nullptr) {
                av_fft_end(static_cast<FFTContext*>(context_));
                context_ = nullptr;
                size_ = 0;
            }
        }
    }
}

AudioFft::~AudioFft() {
    if (context_ != nullptr) {
        av_fft_end(static_cast<FFTContext*>(context_));
    }
    av_free(scratch_);
}

void AudioFft::transform(AudioFftComplex* data) const {
    if (context_ == nullptr || data == nullptr) {
        return;
    }
    auto* context = static_cast<FFTContext*>(context_);
    // FFmpeg's SIMD code needs its own alignment; other buffers go through the aligned scratch.
    const bool aligned = reinterpret_cast<uintptr_t>(data) % kAlignment == 0;
    AudioFftComplex* work = aligned ? data : scratch_;
    if (!aligned) {
        std::memcpy(work, data, sizeof(AudioFftComplex) * static_cast<size_t>(size_));
    }
    auto* values = reinterpret_cast<FFTComplex*>(work);
    // av_fft_calc expects its input in the order that this permutation produces, so it must run
    // first.
    av_fft_permute(context, values);
    av_fft_calc(context, values);
    if (!aligned) {
        std::memcpy(data, work, sizeof(AudioFftComplex) * static_cast<size_t>(size_));
    }
}
