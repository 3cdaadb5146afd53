#pragma once
// Shared by the basic-effect tests: parameter lists built from plain values, single blocks through an
// effect, and level measures.

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "AudioEffect.h"

namespace sonabasetest {

// Sets the effect's float parameters 0, 1, ... to `values` (NaN leaves that entry out as a bool, which
// the effect must ignore).
inline void setFloats(AudioEffect& effect, std::initializer_list<float> values) {
    AudioEffectProperties list;
    for (float v : values) {
        if (std::isnan(v)) {
            list.addProperty(new AudioEffectBoolProperty());
        } else {
            list.addProperty(makeFloatProperty("", "", "", 0.0f, 0.0f, 0.0f, v));
        }
    }
    effect.updateAudioEffectProperties(&list);
}

inline void setInts(AudioEffect& effect, std::initializer_list<int> values) {
    AudioEffectProperties list;
    for (int v : values) {
        list.addProperty(makeIntProperty("", "", "", 0, 0, 0, v));
    }
    effect.updateAudioEffectProperties(&list);
}

// One filter call on `samples` (interleaved); answers what the effect left in the buffer.
inline std::vector<float> once(AudioEffect& effect, const std::vector<float>& samples) {
    AudioSampleBuffer buffer;
    buffer.append(reinterpret_cast<const std::uint8_t*>(samples.data()), samples.size() * sizeof(float));
    effect.filter(buffer);
    std::vector<float> out(buffer.size() / sizeof(float));
    if (!out.empty()) {
        std::memcpy(out.data(), buffer.data(), buffer.size());
    }
    return out;
}

// RMS of channel `channel` of `s` over frames [first, last).
inline double rms(const std::vector<float>& s, int channels, std::size_t first, std::size_t last,
                  int channel = 0) {
    double sum = 0;
    for (std::size_t f = first; f < last; ++f) {
        const double v = s[f * static_cast<std::size_t>(channels) + static_cast<std::size_t>(channel)];
        sum += v * v;
    }
    return std::sqrt(sum / static_cast<double>(last - first));
}

inline std::vector<float> tone(std::size_t frames, double hz, int rate, float amplitude = 0.5f) {
    std::vector<float> s(frames);
    for (std::size_t i = 0; i < frames; ++i) {
        s[i] = amplitude * static_cast<float>(std::sin(2.0 * M_PI * hz * static_cast<double>(i) / rate));
    }
    return s;
}

inline std::vector<float> impulse(std::size_t frames, int channels = 1, float level = 1.0f) {
    std::vector<float> s(frames * static_cast<std::size_t>(channels), 0.0f);
    s[0] = level;
    return s;
}

}  // namespace sonabasetest
