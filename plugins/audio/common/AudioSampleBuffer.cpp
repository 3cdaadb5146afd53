#include "AudioSampleBuffer.h"

void AudioSampleBuffer::resize(std::size_t bytes) {
    data_.resize(bytes, 0);
}

void AudioSampleBuffer::append(const std::uint8_t* source, std::size_t bytes) {
    if (bytes == 0) {
        return;
    }
    data_.insert(data_.end(), source, source + bytes);
}
