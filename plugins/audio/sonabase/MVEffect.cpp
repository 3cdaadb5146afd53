#include "MVEffect.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "SonabaseCommon.h"
#include "SonabasePanel.h"

using namespace sonabase;

namespace {

constexpr std::array<int, MVEffect::kLines> kDelays = {
    7573, 7307, 7177, 6907, 6779, 6521, 5981, 5563, 5297, 4903, 4759, 4489, 4391,
    4229, 4153, 3989, 3659, 3407, 3251, 2999, 2917, 2749, 2503, 2423, 2146, 2088};

// How far below the value read the ring is fetched ahead.
constexpr std::uintptr_t kPrefetchBytes = 512;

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
    // Lines firstLine .. firstDamped - 1 run plain, firstDamped .. 26 also average.
    const int firstDamped = std::clamp(28 - damp, firstLine, kLines + 1);
    const double outputGain = output_;
    const double wet = dryWet_;

    // The chain value s is carried as R = s * c with c a power of two that doubles at every halving of
    // s, so no multiplication lies on the dependency chain from line to line: scaling by a power of two
    // commutes with rounding (the values stay far inside the extended range), and every value stored or
    // passed on is R / c, bit for bit the s of the plain form. Per running line: the factors that apply
    // to its ring value (c / 2 and 2c), the inverse of c when its ring is written and, when it
    // averages, the inverse of the doubled scale and that scale.
    const int running = kLines + 1 - firstLine;
    // (Powers of two from 2^-54 to 2^54, exact as doubles; the products are taken in extended precision.)
    std::array<double, kLines> half{}, twice{}, inverse{}, dampInverse{}, dampScale{};
    double scaleNow = 1.0;
    for (int i = 0; i < running; ++i) {
        half[static_cast<std::size_t>(i)] = scaleNow * 0.5;
        twice[static_cast<std::size_t>(i)] = scaleNow * 2.0;
        inverse[static_cast<std::size_t>(i)] = 1.0 / scaleNow;
        scaleNow *= 2.0;
        if (firstLine + i >= firstDamped) {
            dampInverse[static_cast<std::size_t>(i)] = 1.0 / scaleNow;
            dampScale[static_cast<std::size_t>(i)] = scaleNow;
            scaleNow *= 2.0;
        }
    }
    const double finalInverse = 1.0 / scaleNow;
    const int plain = firstDamped - firstLine;

    for (int c = 0; c < channels; ++c) {
        auto& lines = lines_[static_cast<std::size_t>(c)];
        std::array<double*, kLines> rings{};
        std::array<int, kLines> positions{};
        std::array<int, kLines> delays{};
        std::array<double, kLines> averages{};
        for (int i = 0; i < running; ++i) {
            Line& line = lines[static_cast<std::size_t>(firstLine - 1 + i)];
            rings[static_cast<std::size_t>(i)] = line.ring.data();
            positions[static_cast<std::size_t>(i)] = line.position;
            delays[static_cast<std::size_t>(i)] = kDelays[static_cast<std::size_t>(firstLine - 1 + i)];
            averages[static_cast<std::size_t>(i)] = line.average;
        }
        double feedback = feedback_[static_cast<std::size_t>(c)];
        // One sample; `plain` says that every running line steps to position - 1, so line i writes
        // bases[i][-j] and reads the value just below it (j: samples since the bases were taken).
        std::array<double*, kLines> bases{};
        auto processSample = [&](std::size_t f, std::ptrdiff_t j, auto plainStep) {
            float& sample = samples[f * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)];
            const double r = residueStep(noisesourceL);
            double v = sample + r;
            if (v > -1.2e-38 && v < 1.2e-38) {
                v -= r;
            }
            const double dry = v;
            // The saturation and its inverse in double precision; the line arithmetic in extended precision.
            long double scaled = std::sin(v + feedback);
            auto step = [&](std::size_t i) {
                double* write;
                double* read;
                if constexpr (decltype(plainStep)::value) {
                    write = bases[i] - j;
                    read = write - 1;
                    // The rings are read downwards, one value per line and sample, from far beyond the
                    // first-level cache: fetch a few cache lines ahead (a hint only; past the ring's
                    // start it touches nothing).
                    __builtin_prefetch(reinterpret_cast<const void*>(reinterpret_cast<std::uintptr_t>(read) - kPrefetchBytes));
                } else {
                    const int p = positions[i];
                    int t = p - 1;
                    if (p <= 0 || t > delays[i]) {
                        t = delays[i];
                    }
                    write = rings[i] + p;
                    read = rings[i] + t;
                    positions[i] = t;
                }
                const long double at = *read;
                const long double x = scaled - at * half[i];
                *write = static_cast<double>(x * inverse[i]);
                scaled = x + at * twice[i];
            };
            for (int i = 0; i < plain; ++i) {
                step(static_cast<std::size_t>(i));
            }
            for (int i = plain; i < running; ++i) {
                const auto k = static_cast<std::size_t>(i);
                step(k);
                const double m = averages[k];
                averages[k] = static_cast<double>(scaled * dampInverse[k]);
                scaled += static_cast<long double>(m) * dampScale[k];
            }
            long double s = scaled * finalInverse;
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
            // ldexp by an exact power of two: the scaled draw lies between 6e-36 and 1.3e-26 (or is 0)
            // and the exponent between -148 and 128, so the product stays a normal double.
            s += static_cast<double>(static_cast<std::int32_t>(z)) * 5.9604646551747510e-36 *
                 powerOfTwo(floatExponent(static_cast<float>(s)) + 62);
            sample = static_cast<float>(s);
        };
        std::size_t f = 0;
        while (f < frames) {
            // How many samples every line steps plainly (position p in 1 .. d + 1 goes to p - 1), or 0
            // when a line wraps on this sample.
            std::size_t run = frames - f;
            for (int i = 0; i < running; ++i) {
                const auto k = static_cast<std::size_t>(i);
                const int p = positions[k];
                run = (p < 1 || p - 1 > delays[k]) ? 0 : std::min(run, static_cast<std::size_t>(p));
            }
            if (run == 0) {
                processSample(f++, 0, std::false_type{});
                continue;
            }
            for (int i = 0; i < running; ++i) {
                const auto k = static_cast<std::size_t>(i);
                bases[k] = rings[k] + positions[k];
                positions[k] -= static_cast<int>(run);
            }
            for (std::size_t j = 0; j < run; ++j) {
                processSample(f + j, static_cast<std::ptrdiff_t>(j), std::true_type{});
            }
            f += run;
        }
        feedback_[static_cast<std::size_t>(c)] = feedback;
        for (int i = 0; i < running; ++i) {
            Line& line = lines[static_cast<std::size_t>(firstLine - 1 + i)];
            line.position = positions[static_cast<std::size_t>(i)];
            line.average = averages[static_cast<std::size_t>(i)];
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
