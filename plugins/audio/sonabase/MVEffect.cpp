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

// Frames per pass of the chain before the output side runs over them.
constexpr std::size_t kChunk = 256;

// How far below the value read the ring is fetched ahead.
constexpr std::uintptr_t kPrefetchBytes = 512;

}  // namespace

MVEffect::MVEffect() {
    for (std::size_t k = 0; k < lines_.size(); ++k) {
        lines_[k].rings.assign(static_cast<std::size_t>(kPairs) * 2 * (static_cast<std::size_t>(kDelays[k]) + 1), 0.0);
    }
    clear();
}

bool MVEffect::setAudioParameters(std::uint8_t channelCount, std::uint32_t rate) {
    return setCommonParameters(*this, channelCount, rate, kMaxChannels);
}

void MVEffect::clear() {
    for (Line& line : lines_) {
        std::fill(line.rings.begin(), line.rings.end(), 0.0);
        line.position = 1;
        line.average.fill(0.0);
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

namespace {

inline std::uint32_t xorshift(std::uint32_t z) {
    z ^= z << 13;
    z ^= z >> 17;
    z ^= z << 5;
    return z;
}

// What one call fixes for every channel: the running lines (from the first that runs), how many of
// them run plain before the averaging ones, their delays and the level settings.
struct ChainSetup {
    int running = 0;
    int plain = 0;
    std::array<int, MVEffect::kLines> delays{};
    double q = 0;
    double outputGain = 1.0;
    double wet = 1.0;
    std::size_t channels = 1;
};

// The state of one channel while a call runs: the averages of its running lines, its feedback, the
// residue counter and dither state before its next sample.
struct Chain {
    std::size_t channel = 0;
    std::array<double, MVEffect::kLines> averages{};
    double feedback = 0;
    std::uint32_t counter = 0;
    std::uint32_t dither = 0;
};

// Runs the frames of one channel pair (K = 2) or of one channel (K = 1, the first slot of its
// pair's rings): every channel's arithmetic in its own order, as if the channels ran one after the
// other (each with its own residue counter and dither sequence, started where the previous channel's
// would end). The two channels' chains of dependent operations (sine, lines, feedback) are
// independent, so the processor overlaps them. `rings` points at each running line's block of the
// pair, `positions` holds the lines' positions.
template <int K, bool Output, bool Mix>
void runChains(std::array<Chain, K>& chains, const ChainSetup& setup, const std::array<double*, MVEffect::kLines>& rings,
               std::array<int, MVEffect::kLines>& positions, float* samples, std::size_t frames) {
    const int running = setup.running;
    const int plain = setup.plain;
    std::array<double*, MVEffect::kLines> bases{};
    // Per channel, the arcsine's argument and the dry value of every frame of the current chunk.
    std::array<std::array<double, kChunk>, K> arguments;
    std::array<std::array<double, kChunk>, K> dryValues;
    std::size_t chunkStart = 0;
    // One frame. `plainStep` says that every running line steps to position - 1, so line i writes
    // bases[i][-2j] and reads the value one position below it (j: frames since the bases were set).
    auto processFrame = [&](std::size_t f, std::ptrdiff_t j, auto plainStep) {
        std::array<double, K> sines;
        std::array<double, K> dry;
        for (int k = 0; k < K; ++k) {
            Chain& ch = chains[static_cast<std::size_t>(k)];
            const float sample = samples[f * setup.channels + ch.channel];
            ch.counter = ch.counter >= kResidueModulus ? 1u : ch.counter + 1u;
            const double r = residueFor(ch.counter);
            double v = sample + r;
            if (v > -1.2e-38 && v < 1.2e-38) {
                v -= r;
            }
            dry[static_cast<std::size_t>(k)] = v;
            // The saturation and its inverse in double precision; the line arithmetic in extended precision.
            sines[static_cast<std::size_t>(k)] = std::sin(v + ch.feedback);
        }
        // (Taken into extended precision after both sines: no extended value lives across a call.)
        std::array<long double, K> scaled;
        for (int k = 0; k < K; ++k) {
            scaled[static_cast<std::size_t>(k)] = sines[static_cast<std::size_t>(k)];
        }
        // Line i: s = s - a[t] / 2; a[p] = s; s = s / 2 + a[t], for each channel of the pair.
        auto step = [&](std::size_t i) {
            double* write;
            double* read;
            if constexpr (decltype(plainStep)::value) {
                write = bases[i] - 2 * j;
                read = write - 2;
                // The rings are read downwards, one pair of values per line and frame, from far beyond
                // the first-level cache: fetch a few cache lines ahead (a hint only; past the ring's
                // start it touches nothing).
                __builtin_prefetch(reinterpret_cast<const void*>(reinterpret_cast<std::uintptr_t>(read) - kPrefetchBytes));
            } else {
                const int p = positions[i];
                int t = p - 1;
                if (p <= 0 || t > setup.delays[i]) {
                    t = setup.delays[i];
                }
                write = rings[i] + 2 * p;
                read = rings[i] + 2 * t;
                positions[i] = t;
            }
            for (int k = 0; k < K; ++k) {
                long double& s = scaled[static_cast<std::size_t>(k)];
                const long double at = read[k];
                s -= 0.5L * at;
                write[k] = static_cast<double>(s);
                s *= 0.5L;
                s += at;
            }
        };
#pragma GCC unroll 2
        for (int i = 0; i < plain; ++i) {
            step(static_cast<std::size_t>(i));
        }
#pragma GCC unroll 2
        for (int i = plain; i < running; ++i) {
            const auto n = static_cast<std::size_t>(i);
            step(n);
            for (int k = 0; k < K; ++k) {
                Chain& ch = chains[static_cast<std::size_t>(k)];
                long double& s = scaled[static_cast<std::size_t>(k)];
                const double m = ch.averages[n];
                ch.averages[n] = static_cast<double>(s);
                s = (s + m) * 0.5L;
            }
        }
        for (int k = 0; k < K; ++k) {
            Chain& ch = chains[static_cast<std::size_t>(k)];
            long double s = scaled[static_cast<std::size_t>(k)];
            ch.feedback = static_cast<double>(s * setup.q);
            if constexpr (Output) {
                s *= setup.outputGain;
            }
            arguments[static_cast<std::size_t>(k)][f - chunkStart] = static_cast<double>(std::clamp(s, -1.0L, 1.0L));
            dryValues[static_cast<std::size_t>(k)][f - chunkStart] = dry[static_cast<std::size_t>(k)];
        }
    };
    // The rest of a sample's arithmetic (from the arcsine on) lies off the chain from sample to sample,
    // and the arcsine's branches depend on the signal: it runs over a chunk after the chain so that its
    // mispredicted branches do not hold up the lines.
    auto finishChunk = [&](std::size_t count) {
        for (int k = 0; k < K; ++k) {
            Chain& ch = chains[static_cast<std::size_t>(k)];
            for (std::size_t i = 0; i < count; ++i) {
                long double s = std::asin(arguments[static_cast<std::size_t>(k)][i]);
                if constexpr (Mix) {
                    s = s * setup.wet + dryValues[static_cast<std::size_t>(k)][i] * (1.0 - setup.wet);
                }
                ch.dither = xorshift(ch.dither);
                // ldexp by an exact power of two: the scaled draw lies between 6e-36 and 1.3e-26 (or is
                // 0) and the exponent between -148 and 128, so the product stays a normal double.
                s += static_cast<double>(static_cast<std::int32_t>(ch.dither)) * 5.9604646551747510e-36 *
                     powerOfTwo(floatExponent(static_cast<float>(s)) + 62);
                samples[(chunkStart + i) * setup.channels + ch.channel] = static_cast<float>(s);
            }
        }
    };
    for (; chunkStart < frames; chunkStart += kChunk) {
        const std::size_t chunkEnd = std::min(frames, chunkStart + kChunk);
        std::size_t f = chunkStart;
        while (f < chunkEnd) {
            // How many frames every line steps plainly (position p in 1 .. d + 1 goes to p - 1), or 0
            // when a line wraps on this frame.
            std::size_t run = chunkEnd - f;
            for (int i = 0; i < running; ++i) {
                const auto n = static_cast<std::size_t>(i);
                const int p = positions[n];
                run = (p < 1 || p - 1 > setup.delays[n]) ? 0 : std::min(run, static_cast<std::size_t>(p));
            }
            if (run == 0) {
                processFrame(f++, 0, std::false_type{});
                continue;
            }
            for (int i = 0; i < running; ++i) {
                const auto n = static_cast<std::size_t>(i);
                bases[n] = rings[n] + 2 * positions[n];
                positions[n] -= static_cast<int>(run);
            }
            for (std::size_t j = 0; j < run; ++j) {
                processFrame(f + j, static_cast<std::ptrdiff_t>(j), std::true_type{});
            }
            f += run;
        }
        finishChunk(chunkEnd - chunkStart);
    }
}

// runChains with the output gain and the dry/wet mix switched on only where they change the value.
template <int K>
void runChains(std::array<Chain, K>& chains, const ChainSetup& setup, const std::array<double*, MVEffect::kLines>& rings,
               std::array<int, MVEffect::kLines>& positions, float* samples, std::size_t frames) {
    const bool output = setup.outputGain != 1.0;
    const bool mix = setup.wet != 1.0;
    if (output && mix) {
        runChains<K, true, true>(chains, setup, rings, positions, samples, frames);
    } else if (output) {
        runChains<K, true, false>(chains, setup, rings, positions, samples, frames);
    } else if (mix) {
        runChains<K, false, true>(chains, setup, rings, positions, samples, frames);
    } else {
        runChains<K, false, false>(chains, setup, rings, positions, samples, frames);
    }
}

}  // namespace

void MVEffect::filter(AudioSampleBuffer& buffer) {
    static ResidueCounter noisesourceL{0};
    if (!valid || channels <= 0 || channels > kMaxChannels) {
        return;
    }
    const std::size_t frames = frameCount(buffer, channels);
    if (frames == 0) {
        return;
    }
    auto* samples = reinterpret_cast<float*>(buffer.data());
    const int stages = stageCount();
    const int damp = dampCount();
    const int firstLine = stages >= 1 ? std::max(1, 27 - stages) : kLines + 1;
    // Lines firstLine .. firstDamped - 1 run plain, firstDamped .. 26 also average.
    const int firstDamped = std::clamp(28 - damp, firstLine, kLines + 1);
    ChainSetup setup;
    setup.q = feedbackLevel();
    setup.outputGain = output_;
    setup.wet = dryWet_;
    setup.channels = static_cast<std::size_t>(channels);
    setup.running = kLines + 1 - firstLine;
    setup.plain = firstDamped - firstLine;
    for (int i = 0; i < setup.running; ++i) {
        setup.delays[static_cast<std::size_t>(i)] = kDelays[static_cast<std::size_t>(firstLine - 1 + i)];
    }

    // Every sample of every channel takes one residue step, channel after channel: this call takes
    // channels * frames consecutive steps of the shared counter at once.
    std::uint32_t counter = reserveResidueSteps(noisesourceL, static_cast<std::uint64_t>(frames) * setup.channels);
    auto load = [&](Chain& ch, int c) {
        ch.channel = static_cast<std::size_t>(c);
        for (int i = 0; i < setup.running; ++i) {
            ch.averages[static_cast<std::size_t>(i)] =
                lines_[static_cast<std::size_t>(firstLine - 1 + i)].average[static_cast<std::size_t>(c)];
        }
        ch.feedback = feedback_[static_cast<std::size_t>(c)];
        ch.counter = counter;
        ch.dither = dither_;
        // The next channel starts where this one's residue and dither sequences end.
        counter = residueCounterAfter(counter, frames);
        for (std::size_t f = 0; f < frames; ++f) {
            dither_ = xorshift(dither_);
        }
    };
    auto store = [&](const Chain& ch) {
        for (int i = 0; i < setup.running; ++i) {
            lines_[static_cast<std::size_t>(firstLine - 1 + i)].average[ch.channel] =
                ch.averages[static_cast<std::size_t>(i)];
        }
        feedback_[ch.channel] = ch.feedback;
    };
    // Every pair runs from the lines' positions at the start of the call; they hold the positions
    // after it.
    std::array<int, kLines> start{};
    std::array<int, kLines> positions{};
    for (int i = 0; i < setup.running; ++i) {
        start[static_cast<std::size_t>(i)] = lines_[static_cast<std::size_t>(firstLine - 1 + i)].position;
    }
    for (int c = 0; c < channels; c += 2) {
        std::array<double*, kLines> rings{};
        for (int i = 0; i < setup.running; ++i) {
            const auto k = static_cast<std::size_t>(firstLine - 1 + i);
            rings[static_cast<std::size_t>(i)] =
                lines_[k].rings.data() + static_cast<std::size_t>(c / 2) * 2 * (static_cast<std::size_t>(kDelays[k]) + 1);
        }
        positions = start;
        if (c + 1 < channels) {
            std::array<Chain, 2> pair;
            load(pair[0], c);
            load(pair[1], c + 1);
            runChains<2>(pair, setup, rings, positions, samples, frames);
            store(pair[0]);
            store(pair[1]);
        } else {
            std::array<Chain, 1> single;
            load(single[0], c);
            runChains<1>(single, setup, rings, positions, samples, frames);
            store(single[0]);
        }
    }
    for (int i = 0; i < setup.running; ++i) {
        lines_[static_cast<std::size_t>(firstLine - 1 + i)].position = positions[static_cast<std::size_t>(i)];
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
