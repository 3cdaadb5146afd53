#pragma once
// A complex FFT of 2^order points, forward or inverse, without scaling (an inverse after a forward
// transform gives N times the input). One small class so the equalisers do not depend on the FFT
// library's interface. The bundles compile AudioFft.cpp into their own sources.

#include <cstdint>
#include <memory>

struct AudioFftComplex {
    float re = 0.0f;
    float im = 0.0f;
};

class AudioFft {
public:
    AudioFft(int order, bool inverse);
    ~AudioFft();
    AudioFft(const AudioFft&) = delete;
    AudioFft& operator=(const AudioFft&) = delete;

    // False when the FFT could not be set up; `transform` then does nothing.
    bool isValid() const { return context_ != nullptr; }
    int size() const { return size_; }
    // Transforms `size()` values in place; `data` needs no particular alignment.
    void transform(AudioFftComplex* data) const;

private:
    static constexpr uintptr_t kAlignment = 64;

    void* context_ = nullptr;
    AudioFftComplex* scratch_ = nullptr;  // FFmpeg's aligned allocation, for unaligned callers
    int size_ = 0;
};
