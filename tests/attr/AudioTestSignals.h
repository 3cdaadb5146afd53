#pragma once
// Generated test audio: interleaved float frames, no sound device.

#include <cmath>
#include <cstddef>
#include <vector>

namespace audiotest {

constexpr int kRateHz = 44100;

// A ramp whose sample s (interleaved index) is start + s * step: every sample is distinct.
inline std::vector<float> ramp(std::size_t frames, int channels = 2, float step = 1e-5f, float start = 0.0f) {
    std::vector<float> out(frames * channels, 0.0f);
    for (std::size_t s = 0; s < out.size(); ++s) {
        out[s] = start + step * static_cast<float>(s);
    }
    return out;
}

inline std::vector<float> sine(std::size_t frames, double freqHz, int channels = 2, float amplitude = 0.5f) {
    std::vector<float> out(frames * channels, 0.0f);
    for (std::size_t f = 0; f < frames; ++f) {
        const float v = amplitude * static_cast<float>(std::sin(2.0 * M_PI * freqHz * f / kRateHz));
        for (int c = 0; c < channels; ++c) {
            out[f * channels + c] = v;
        }
    }
    return out;
}

// Frequency of channel 0 over frames [first, last) from its rising zero crossings.
inline double estimateFrequencyHz(const std::vector<float>& s, int channels, std::size_t first,
                                  std::size_t last) {
    int crossings = 0;
    std::size_t firstCross = 0;
    std::size_t lastCross = 0;
    for (std::size_t f = first + 1; f < last; ++f) {
        if (s[(f - 1) * channels] < 0.0f && s[f * channels] >= 0.0f) {
            if (crossings == 0) {
                firstCross = f;
            }
            lastCross = f;
            ++crossings;
        }
    }
    if (crossings < 2) {
        return 0.0;
    }
    return (crossings - 1) * static_cast<double>(kRateHz) / static_cast<double>(lastCross - firstCross);
}

inline float maxStep(const std::vector<float>& s, int channels, std::size_t first, std::size_t last) {
    float worst = 0.0f;
    for (std::size_t f = first + 1; f < last; ++f) {
        worst = std::max(worst, std::fabs(s[f * channels] - s[(f - 1) * channels]));
    }
    return worst;
}

}  // namespace audiotest
