#pragma once
// What the nine basic effects share: the tiny-value residue that keeps denormal numbers out of the
// recursive filters, the noise-shaped float dither, the common form of setAudioParameters and the
// range-checked reading of parameter lists.

#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <utility>
#include <string>

#include "AudioEffect.h"

namespace sonabase {

// At most this many channels of per-channel state in the effects that keep it.
constexpr int kMaxChannels = 8;

// A residue counter, shared by every instance of one effect kind (and so by several threads; it only
// feeds noise, so relaxed ordering is enough).
using ResidueCounter = std::atomic<std::uint32_t>;

// One step of `counter`: the next residue, 0 to 1.6e-15.
double residueStep(ResidueCounter& counter);

// The replacing form: a sample within +-1.2e-38 (zero included) becomes the next residue.
inline long double replaceTiny(long double x, ResidueCounter& counter) {
    if (x > -1.2e-38L && x < 1.2e-38L) {
        return residueStep(counter);
    }
    return x;
}

// Noise-shaped float dither through the process's rand(); `state` carries the last dither value.
float ditherNoiseShaped(long double y, long double& state);

// The common setAudioParameters: valid exactly when both are non-zero (and the channel count is at
// most `maxChannels`); only then stored; then the effect's clear runs. Answers valid.
bool setCommonParameters(AudioEffect& effect, std::uint8_t channels, std::uint32_t sampleRate,
                         int maxChannels = 255);

// A float parameter of this bundle: name translated, empty description, step 0.01.
AudioEffectProperty* floatParameter(const std::string& identifier, const std::string& nameKey, float minimum,
                                    float maximum, float value);

// A list of float parameters from 0 to 1 whose identifiers are their name keys, with current values.
AudioEffectProperties* unitFloatList(std::initializer_list<std::pair<const char*, float>> parameters);
// Reads entries 0, 1, ... into `fields` in order, each clamped to 0..1 (mistyped or missing: kept).
void readUnitFloats(const AudioEffectProperties* list, std::initializer_list<float*> fields);

// The number of whole frames of `channels` interleaved floats in `buffer`.
inline std::size_t frameCount(const AudioSampleBuffer& buffer, int channels) {
    return channels > 0 ? buffer.size() / static_cast<std::size_t>(channels) / sizeof(float) : 0;
}

}  // namespace sonabase
