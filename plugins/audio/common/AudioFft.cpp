#include "AudioFft.h"

extern "C" {
#include <libavcodec/avfft.h>
}

static_assert(sizeof(AudioFftComplex) == sizeof(FFTComplex));

AudioFft::AudioFft(int order, bool inverse) {
    if (order >= 2 && order <= 16) {
        context_ = av_fft_init(order, inverse ? 1 : 0);
        size_ = context_ != nullptr ? 1 << order : 0;
    }
}

AudioFft::~AudioFft() {
    if (context_ != nullptr) {
        av_fft_end(static_cast<FFTContext*>(context_));
    }
}

void AudioFft::transform(AudioFftComplex* data) const {
    if (context_ == nullptr || data == nullptr) {
        return;
    }
    auto* context = static_cast<FFTContext*>(context_);
    auto* values = reinterpret_cast<FFTComplex*>(data);
    av_fft_permute(context, values);
    av_fft_calc(context, values);
}
