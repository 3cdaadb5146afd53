#pragma once
// One processing instance of an audio effect, the interface between the application and the
// plug-in bundles. The caller sets the stream's channel count and rate, filters blocks of
// interleaved float audio in place, and flushes what the effect still holds at the end.
// Nothing throws: unusable stream parameters make setAudioParameters answer false.

#include <cstdint>

#include "AudioEffectProperties.h"
#include "AudioSampleBuffer.h"

class AudioEffect {
public:
    AudioEffect() = default;
    virtual ~AudioEffect() = default;
    AudioEffect(const AudioEffect&) = delete;
    AudioEffect& operator=(const AudioEffect&) = delete;

    virtual bool setAudioParameters(std::uint8_t /*channels*/, std::uint32_t /*sampleRate*/) { return true; }
    // Replaces the buffer's content with the processed audio (any number of frames, none included).
    virtual void filter(AudioSampleBuffer& buffer) = 0;
    // The parameter panel (a QWidget*), owned by the caller; null when the effect has none.
    virtual void* creatUI() { return nullptr; }
    // Drops held-back audio; parameters stay.
    virtual void clear() {}
    // Appends what the effect still holds to the (emptied) buffer at the end of a stream.
    virtual void flush(AudioSampleBuffer& buffer) = 0;
    // A new list of the current parameters, owned by the caller.
    virtual AudioEffectProperties* getAudioEffectProperties() = 0;
    // Applies the values of `properties` (not taken over).
    virtual void updateAudioEffectProperties(AudioEffectProperties* properties) = 0;

    int channels = 0;
    int sampleRate = 0;
    bool valid = false;
    int formatSize = 4;
    // The output is shorter or longer than the input over a whole stream.
    bool changesLength = false;
};
