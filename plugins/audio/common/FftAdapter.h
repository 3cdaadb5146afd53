#pragma once
// A complex single-precision FFT of 2^order points through FFmpeg's av_fft, forward or inverse
// (unnormalised), working in place on a buffer the adapter owns (FFmpeg's allocator, aligned).

#include <cstddef>

struct FFTComplex;
struct FFTContext;

class FftAdapter {
public:
    FftAdapter(int order, bool inverse);
    ~FftAdapter();
    FftAdapter(const FftAdapter&) = delete;
    FftAdapter& operator=(const FftAdapter&) = delete;

    // False when FFmpeg refused the order or the buffer could not be allocated.
    bool valid() const { return context_ != nullptr && data_ != nullptr; }
    int size() const { return size_; }
    // The work buffer: size() complex values, real and imaginary parts interleaved.
    float* data();
    // Transforms the work buffer in place.
    void run() { run(data()); }
    // Transforms `buffer` (size() complex values, 16-byte aligned, e.g. another adapter's data()).
    void run(float* buffer);

private:
    int size_ = 0;
    FFTContext* context_ = nullptr;
    FFTComplex* data_ = nullptr;
};
