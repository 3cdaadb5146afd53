#pragma once
// What the nine basic effects share: the tiny-value residue that keeps denormal numbers out of the
// recursive filters, the noise-shaped float dither, the common form of setAudioParameters and the
// range-checked reading of parameter lists.

#include <array>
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

// The modulus of the residue counters: a step takes the counter c to c mod 1700021 + 1.
constexpr std::uint32_t kResidueModulus = 1700021u;

// The last four stages of the residue for every value of the first (0 .. 170002): the
// residue for a counter c is kResidueStages[c * c mod 170003] * 1e-16.
constexpr std::uint32_t kResidueFirstModulus = 170003u;
extern const std::array<std::uint8_t, kResidueFirstModulus> kResidueStages;

// The residue for a counter that has just become `c`: 0 to 1.6e-15.
inline double residueFor(std::uint32_t c) {
    return static_cast<double>(kResidueStages[(c * c) % kResidueFirstModulus]) * 1e-8 * 1e-8;
}

// The counter `count` steps after the value `c` (0 steps: c itself): after n >= 1 steps it holds
// (c + n - 1) mod 1700021 + 1.
inline std::uint32_t residueCounterAfter(std::uint32_t c, std::uint64_t count) {
    if (count == 0) {
        return c;
    }
    return static_cast<std::uint32_t>((static_cast<std::uint64_t>(c) + count - 1) % kResidueModulus) + 1u;
}

// One step of `counter`: the next residue, 0 to 1.6e-15. Inline: the recursive effects take one per
// sample.
inline double residueStep(ResidueCounter& counter) {
    const std::uint32_t c = counter.load(std::memory_order_relaxed) % kResidueModulus + 1u;
    counter.store(c, std::memory_order_relaxed);
    return residueFor(c);
}

// Takes `count` consecutive steps of `counter` at once (as if no other thread stepped it meanwhile)
// and answers the value before the first of them.
inline std::uint32_t reserveResidueSteps(ResidueCounter& counter, std::uint64_t count) {
    std::uint32_t c = counter.load(std::memory_order_relaxed);
    while (!counter.compare_exchange_weak(c, residueCounterAfter(c, count), std::memory_order_relaxed)) {
    }
    return c;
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
