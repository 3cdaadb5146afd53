#include "MVEffect.h"

#include <algorithm>
#include <cmath>

#include "SonabaseCommon.h"
#include "SonabasePanel.h"

using namespace sonabase;

namespace {

constexpr std::array<int, MVEffect::kLines> kDelays = {
    7573, 7307, 7177, 6907, 6779, 6521, 5981, 5563, 5297, 4903, 4759, 4489, 4391,
    4229, 4153, 3989, 3659, 3407, 3251, 2999, 2917, 2749, 2503, 2423, 2146, 2088};

}  // namespace

MVEffect::MVEffect() {
    for (auto& channel : lines_) {
        for (std::size_t k = 0; k < channel.size(); ++k) {
            channel[k].ring.assign(static_cast<std::size_t>(kDelays[k]) + 1, 0.0);
        }
    }
    clear();
}

bool MVEffect::setAudioParameters(std::uint8_t channelCount, std::uint32_t rate) {
    return setCommonParameters(*this, channelCount, rate, kMaxChannels);
}

void MVEffect::clear() {
    for (auto& channel : lines_) {
        for (Line& line : channel) {
            std::fill(line.ring.begin(), line.ring.end(), 0.0);
            line.position = 1;
            line.average = 0;
        }
    }
    feedback_.fill(0.0);
    dither_ = 17;
}

int MVEffect::stageCount() const {
    return static_cast<int>(std::trunc(depth_ * 27.0));
}

int MVEffect::dampCount() const {
    return static_cast<int>(std::trunc(stageCount() * (1.0 - bright_)));
}

double MVEffect::feedbackLevel() const {
    const float r = regen_;
    if (r <= 0.0625f) {
        return 0.0;
    }
    if (r <= 0.125f) {
        return 0.0625;
    }
    if (r <= 0.25f) {
        return 0.125;
    }
    if (r <= 0.5f) {
        return 0.25;
    }
    if (r <= 0.99f) {
        return 0.5;
    }
    return 1.0;
}

void MVEffect::filter(AudioSampleBuffer& buffer) {
    static ResidueCounter noisesourceL{0};
    if (!valid || channels <= 0 || channels > kMaxChannels) {
        return;
    }
    const std::size_t frames = frameCount(buffer, channels);
    auto* samples = reinterpret_cast<float*>(buffer.data());
    const double q = feedbackLevel();
    const int stages = stageCount();
    const int damp = dampCount();
    const int firstLine = stages >= 1 ? std::max(1, 27 - stages) : kLines + 1;
    const double outputGain = output_;
    const double wet = dryWet_;
    for (int c = 0; c < channels; ++c) {
        auto& lines = lines_[static_cast<std::size_t>(c)];
        double& feedback = feedback_[static_cast<std::size_t>(c)];
        for (std::size_t f = 0; f < frames; ++f) {
            float& sample = samples[f * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)];
            const double r = residueStep(noisesourceL);
            double v = sample + r;
            if (v > -1.2e-38 && v < 1.2e-38) {
                v -= r;
            }
            const double dry = v;
            // The saturation and its inverse in double precision; the line arithmetic in extended precision.
            long double s = std::sin(v + feedback);
            for (int k = firstLine; k <= kLines; ++k) {
                Line& line = lines[static_cast<std::size_t>(k - 1)];
                const int d = kDelays[static_cast<std::size_t>(k - 1)];
                int t = line.position - 1;
                if (line.position <= 0 || t > d) {
                    t = d;
                }
                double* a = line.ring.data();
                s -= 0.5L * a[t];
                a[line.position] = static_cast<double>(s);
                s *= 0.5L;
                line.position = t;
                s += a[t];
                if (damp >= 28 - k) {
                    const long double u = s;
                    s = (s + line.average) * 0.5L;
                    line.average = static_cast<double>(u);
                }
            }
            feedback = static_cast<double>(s * q);
            if (outputGain != 1.0) {
                s *= outputGain;
            }
            s = std::asin(static_cast<double>(std::clamp(s, -1.0L, 1.0L)));
            if (wet != 1.0) {
                s = s * wet + dry * (1.0 - wet);
            }
            std::uint32_t z = dither_;
            z ^= z << 13;
            z ^= z >> 17;
            z ^= z << 5;
            dither_ = z;
            int exponent = 0;
            std::frexp(static_cast<float>(s), &exponent);
            s += std::ldexp(static_cast<double>(static_cast<std::int32_t>(z)) * 5.9604646551747510e-36, exponent + 62);
            sample = static_cast<float>(s);
        }
    }
}

void MVEffect::flush(AudioSampleBuffer& /*buffer*/) {}

void* MVEffect::creatUI() {
    return makeSonabaseViewController(this);
}

AudioEffectProperties* MVEffect::getAudioEffectProperties() {
    return unitFloatList(
        {{"Depth", depth_}, {"Bright", bright_}, {"Regen", regen_}, {"Output", output_}, {"Dry/Wet", dryWet_}});
}

void MVEffect::updateAudioEffectProperties(AudioEffectProperties* properties) {
    readUnitFloats(properties, {&depth_, &bright_, &regen_, &output_, &dryWet_});
}
