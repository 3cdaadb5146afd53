#pragma once
// Block processing through a SoundTouch processor, shared by the bundles that change tempo or pitch:
// a filter call hands the whole block over and returns everything the processor delivers; a flush
// completes what the processor holds and returns it. Header only, so the interface library needs no
// SoundTouch of its own.

#include <cstdint>
#include <vector>

#include "AudioSampleBuffer.h"

namespace soundtouchblocks {

// Appends everything `processor` delivers to `buffer`, `blockFrames` frames at a time.
template <class Processor>
void receiveAll(Processor& processor, int channels, unsigned blockFrames, AudioSampleBuffer& buffer) {
    const auto c = static_cast<std::size_t>(channels);
    std::vector<float> scratch(blockFrames * c);
    for (;;) {
        const unsigned got = processor.receiveSamples(scratch.data(), blockFrames);
        if (got == 0) {
            break;
        }
        buffer.append(reinterpret_cast<const std::uint8_t*>(scratch.data()), got * c * sizeof(float));
    }
}

// Feeds the buffer's whole frames to `processor` and replaces the buffer with what comes out.
template <class Processor>
void filter(Processor& processor, int channels, unsigned blockFrames, AudioSampleBuffer& buffer) {
    const std::size_t frames =
        channels > 0 ? buffer.size() / (static_cast<std::size_t>(channels) * sizeof(float)) : 0;
    if (frames > 0) {
        processor.putSamples(reinterpret_cast<const float*>(buffer.data()), static_cast<unsigned>(frames));
    }
    buffer.clear();
    receiveAll(processor, channels, blockFrames, buffer);
}

// Completes what `processor` holds and replaces the buffer with it.
template <class Processor>
void flush(Processor& processor, int channels, unsigned blockFrames, AudioSampleBuffer& buffer) {
    processor.flush();
    buffer.clear();
    receiveAll(processor, channels, blockFrames, buffer);
}

}  // namespace soundtouchblocks
