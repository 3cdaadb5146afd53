/*
 * Scales float samples by a quarter-sine ramp or a fixed decibel gain. The fades keep their
 * position between calls, so consecutive blocks continue one ramp, and a new ramp needs reset() or
 * a new object.
 */
#include "audioeditor/AudioFade.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "audioeditor/WavSequence.h"

void AudioFade::setLength(const WavClip& piece) {
    length_ = piece.length;
}

double AudioFade::gainAt(double x) const {
    x = std::clamp(x, 0.0, 1.0);
    return std::sin(x * std::numbers::pi / 2.0);
}

void AudioFadeIn::process(float* samples, int count, int blocks) {
    if (length_ > 0 && samples != nullptr) {
        for (int j = 0; j < count; ++j) {
            const double gain = gainAt(static_cast<double>(position_ + j) / static_cast<double>(length_));
            for (int block = 0; block < blocks; ++block) {
                float& sample = samples[static_cast<int64_t>(block) * count + j];
                sample = static_cast<float>(static_cast<double>(sample) * gain);
            }
        }
    }
    // Advances even when nothing was scaled, so the position still counts the samples passed.
    position_ += count;
}

void AudioFadeOut::process(float* samples, int count, int blocks) {
    if (length_ > 0 && samples != nullptr) {
        for (int j = 0; j < count; ++j) {
            // Counts down to the end: with length 1000, position 750 leaves 0.25 and a gain of
            // sin(pi/8), about 0.38. Past the end it turns negative and gainAt() clamps it to 0.
            const auto remaining = static_cast<double>(length_ - (position_ + j));
            const auto gain = static_cast<float>(gainAt(remaining / static_cast<double>(length_)));
            for (int block = 0; block < blocks; ++block) {
                samples[static_cast<int64_t>(block) * count + j] *= gain;
            }
        }
    }
    position_ += count;
}

void AudioGainStage::process(float* samples, int frames, int channels) const {
    if (samples == nullptr || frames <= 0 || channels <= 0) {
        return;
    }
    // -6 dB gives 10^(-0.3), about 0.5.
    const float gain = std::pow(10.0f, static_cast<float>(db_) / 20.0f);
    const int64_t total = static_cast<int64_t>(frames) * channels;
    for (int64_t i = 0; i < total; ++i) {
        samples[i] *= gain;
    }
}

float AudioGainStage::dbToLinear(float db) {
    if (!std::isfinite(db)) {
        return 0.0f;
    }
    return std::pow(10.0f, db / 20.0f);
}
