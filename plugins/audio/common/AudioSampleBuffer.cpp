/*
 * Sizes and fills the byte vector behind an audio block; the channel count, sample size and
 * position stay as they were.
 */
#include "AudioSampleBuffer.h"

#include <algorithm>

void AudioSampleBuffer::resize(std::size_t bytes) {
    data_.resize(bytes, 0);
}

void AudioSampleBuffer::reserve(std::size_t bytes) {
    data_.reserve(bytes);
}

void AudioSampleBuffer::fill(std::uint8_t value, std::size_t bytes) {
    data_.resize(bytes);
    std::fill(data_.begin(), data_.end(), value);
}

void AudioSampleBuffer::append(const std::uint8_t* source, std::size_t bytes) {
    // A null source is fine when the count is zero.
    if (bytes == 0) {
        return;
    }
    data_.insert(data_.end(), source, source + bytes);
}
