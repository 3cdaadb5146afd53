/*
 * Runs each channel sample by sample: the input's peak sets a lowpass coefficient, a random walk
 * passes through that lowpass, two slow averages are subtracted, and the result is mixed with the
 * input and averaged over recent outputs. The filter method reads both settings once per call, so
 * a change takes effect with the next buffer. What a channel carries between buffers lives in its
 * entry of state_, which clear resets.
 */
#include "Noise1.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "SonabaseCommon.h"
#include "SonabasePanel.h"

using namespace sonabase;

namespace {

constexpr double kCutoffTarget = 3.5;
constexpr double kRumble = 0.0175;

// The next countdown after `position` moved on: four squared-and-reduced steps in wrapping signed
// 32-bit arithmetic.
int countdownFor(int position) {
    auto square = [](std::int32_t v) {
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(v) * static_cast<std::uint32_t>(v));
    };
    // The wrapped square can read as negative and % keeps the sign, but the third square is at
    // most 17010 * 17010, which fits, so the result is 0 to 22.
    std::int32_t q = square(position) % 170003;
    q = square(q) % 17011;
    q = square(q) % 1151;
    q = square(q) % 23;
    return q;
}

}  // namespace

Noise1::Noise1() {
    channels = 1;
    sampleRate = 44100;
    valid = true;
}

bool Noise1::setAudioParameters(std::uint8_t channelCount, std::uint32_t rate) {
    return setCommonParameters(*this, channelCount, rate, kMaxChannels);
}

void Noise1::clear() {
    state_.fill(Channel{});
}

void Noise1::filter(AudioSampleBuffer& buffer) {
    static std::array<ResidueCounter, 8> noisesource{};
    if (!valid || channels <= 0 || channels > kMaxChannels) {
        return;
    }
    const std::size_t frames = frameCount(buffer, channels);
    auto* samples = reinterpret_cast<float*>(buffer.data());
    const double length = 9.0 * distance_ + 1.0;
    std::array<double, 10> weights{};
    for (std::size_t k = 0; k < weights.size(); ++k) {
        // The weights sum to 1. With distance_ 0.5 the length is 5.5: five weights of 1 / 5.5, one
        // of 0.5 / 5.5, the rest 0.
        weights[k] = std::clamp(length - static_cast<double>(k), 0.0, 1.0) / std::max(length, 1.0);
    }
    const double wet = dryWet_ * 0.01;
    const double dryLevel = 1.0 - dryWet_;
    for (int c = 0; c < channels; ++c) {
        Channel& ch = state_[static_cast<std::size_t>(c)];
        for (std::size_t f = 0; f < frames; ++f) {
            float& sample = samples[f * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)];
            const double r1 = std::rand() / 2147483647.0;
            const double r2 = std::rand() / 2147483647.0;
            const long double x = replaceTiny(sample, noisesource[static_cast<std::size_t>(c)]);
            const auto dry = static_cast<double>(x);
            const double level = std::fabs(dry);
            // The peak only rises, by a random share of the gap, and stops at 1.
            if (level > ch.surge) {
                ch.surge = std::min(ch.surge + r1 * (level - ch.surge), 1.0);
            }
            // A peak of 0.1 gives 0.35^5, about 0.005; from about 0.286 up the walk passes
            // unfiltered.
            const double cutoff = std::min(1.0, std::pow(ch.surge * kCutoffTarget, 5.0));
            ch.direction = !ch.direction;
            ch.side = !ch.side;
            if (--ch.countdown < 0) {
                ch.position = static_cast<int>(static_cast<std::uint32_t>(ch.position) + 1u);
                ch.countdown = countdownFor(ch.position);
                // Overrides the alternation for this sample so that the step leads back towards
                // zero, which keeps the walk from drifting away.
                ch.direction = ch.walk < 0;
            }
            ch.walk = ch.direction ? ch.walk + r2 : ch.walk - r2;
            double s;
            if (ch.side) {
                ch.noiseB = ch.noiseB * (1.0 - cutoff) + ch.walk * cutoff;
                s = ch.noiseB + ch.noiseC;
                ch.rumbleA = ch.rumbleA * (1.0 - kRumble) + s * kRumble;
            } else {
                ch.noiseC = ch.noiseC * (1.0 - cutoff) + ch.walk * cutoff;
                s = ch.noiseB + ch.noiseC;
                ch.rumbleB = ch.rumbleB * (1.0 - kRumble) + s * kRumble;
            }
            const double y = (s - (ch.rumbleA + ch.rumbleB)) * (1.0 - kRumble) * wet + dry * dryLevel;
            // Copies from the back because the ranges overlap; index k then holds the output of k
            // samples ago, matching weights[k].
            std::copy_backward(ch.history.begin(), ch.history.end() - 1, ch.history.end());
            ch.history[0] = y;
            long double out = 0;
            for (std::size_t k = 0; k < weights.size(); ++k) {
                out += weights[k] * ch.history[k];
            }
            sample = ditherNoiseShaped(out, ch.dither);
        }
    }
}

void Noise1::flush(AudioSampleBuffer& /*buffer*/) {}

void* Noise1::creatUI() {
    return makeSonabaseViewController(this);
}

AudioEffectProperties* Noise1::getAudioEffectProperties() {
    return unitFloatList({{"Distnc", distance_}, {"Dry/Wet", dryWet_}});
}

void Noise1::updateAudioEffectProperties(AudioEffectProperties* properties) {
    // The order must match the list in getAudioEffectProperties, since entries are found by index.
    readUnitFloats(properties, {&distance_, &dryWet_});
}
