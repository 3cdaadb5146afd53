#pragma once
// What the nine basic effects share: the tiny-value residue that keeps denormal numbers out of the
// recursive filters, the noise-shaped float dither, the common form of setAudioParameters and the
// range-checked reading of parameter lists.

#include <atomic>
#include <bit>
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

// One step of `counter`: the next residue, 0 to 1.6e-15. Inline: the recursive effects take one per
// sample.
inline double residueStep(ResidueCounter& counter) {
    const std::uint32_t c = counter.load(std::memory_order_relaxed) % 1700021u + 1u;
    counter.store(c, std::memory_order_relaxed);
    std::uint32_t r = (c * c) % 170003u;
    r = (r * r) % 17011u;
    r = (r * r) % 1709u;
    r = (r * r) % 173u;
    r = (r * r) % 17u;
    return static_cast<double>(r) * 1e-8 * 1e-8;
}

// The base-2 exponent of `x` as frexp gives it (x = m * 2^e, 0.5 <= |m| < 1; 0 for zero, infinity
// and NaN), read from the bits.
inline int floatExponent(float x) {
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(x);
    const int field = static_cast<int>((bits >> 23) & 0xffu);
    if (field == 0xff) {
        return 0;
    }
    if (field != 0) {
        return field - 126;
    }
    const std::uint32_t mantissa = bits & 0x7fffffu;
    // A subnormal number: its highest set bit h stands for 2^(h - 149).
    return mantissa == 0 ? 0 : (31 - std::countl_zero(mantissa)) - 148;
}

// 2^e as a double, exact for -1022 <= e <= 1023; a product with it equals ldexp wherever that
// product stays a normal number.
inline double powerOfTwo(int e) {
    return std::bit_cast<double>(static_cast<std::uint64_t>(e + 1023) << 52);
}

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
