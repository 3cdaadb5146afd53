/*
 * Wraps one FFT context and its work buffer, which share the adapter's lifetime; an order outside
 * 2 to 16 leaves both null, and run then does nothing.
 */
#include "FftAdapter.h"

extern "C" {
#include <libavcodec/avfft.h>
#include <libavutil/mem.h>
}

FftAdapter::FftAdapter(int order, bool inverse) {
    if (order < 2 || order > 16) {
        return;
    }
    context_ = av_fft_init(order, inverse ? 1 : 0);
    size_ = 1 << order;
    data_ = static_cast<FFTComplex*>(av_mallocz(sizeof(FFTComplex) * static_cast<std::size_t>(size_)));
}

FftAdapter::~FftAdapter() {
    if (context_ != nullptr) {
        av_fft_end(context_);
    }
    av_free(data_);
}

float* FftAdapter::data() {
    return reinterpret_cast<float*>(data_);
}

void FftAdapter::run(float* buffer) {
    if (context_ == nullptr || buffer == nullptr) {
        return;
    }
    auto* values = reinterpret_cast<FFTComplex*>(buffer);
    // av_fft_calc expects its input in permuted order, so this call must come first.
    av_fft_permute(context_, values);
    av_fft_calc(context_, values);
}
