#include "MVEffect.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "ReverbMath.h"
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

// The two channels of a pair side by side, one operation for both. The chain runs in double precision
// (not in extended precision, which has no vector form): its values stay within about 1e-15 of the
// extended ones, some eight orders below the float samples it puts out and their dither.
using Pair = ReverbPair;

inline Pair loadPair(const double* p) {
    Pair v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline void storePair(double* p, Pair v) {
    std::memcpy(p, &v, sizeof v);
}

inline Pair splat(double x) {
    return Pair{x, x};
}

// The sine of both lanes: the kernel when both lie within +-pi/2 (a loud input or a strong feedback
// takes the reduction instead).
inline Pair sinePair(Pair x) {
    const Pair magnitude = x < 0.0 ? -x : x;
    const ReverbPairMask inside = magnitude <= kReverbHalfPi;
    if (inside[0] != 0 && inside[1] != 0) {
        return reverbSineKernel(x);
    }
    return Pair{reverbSine(x[0]), reverbSine(x[1])};
}

// What one call fixes for every channel: the running lines (from the first that runs), how many of
// them run plain before the averaging ones, their delays and the level settings.
//
// Every step of a line halves the value s (and so does every averaging), so the chain keeps s scaled,
// as sigma = s * 2^e with e the halvings so far: a line's
//     s1 = s - a / 2;  a[p] = s1;  s = s1 / 2 + a
// becomes sigma1 = sigma - 2^(e-1) a;  a[p] = sigma1 * 2^-e;  sigma = sigma1 + 2^(e+1) a, and an
// averaging (s + m) / 2 becomes sigma + 2^e m. Scaling by a power of two is exact (no value here comes
// near the ends of the exponent range), so each sum rounds exactly as the unscaled one, while the
// chain from sample to sample loses its multiplications: one subtraction and one addition per line.
struct ChainSetup {
    int running = 0;
    int plain = 0;
    std::array<int, MVEffect::kLines> delays{};
    // Per running line with e its halvings before it: 2^(e-1), 2^(e+1), 2^-e; for an averaging line
    // also 2^(e+1) and 2^-(e+1) (the halvings before its averaging); in both lanes.
    std::array<Pair, MVEffect::kLines> half{};
    std::array<Pair, MVEffect::kLines> up{};
    std::array<Pair, MVEffect::kLines> down{};
    std::array<Pair, MVEffect::kLines> averageUp{};
    std::array<Pair, MVEffect::kLines> averageDown{};
    // 2^-e after the last line, and the feedback level times it.
    double finalDown = 1.0;
    double feedbackScale = 0;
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

// Runs the frames of one channel pair (`lanes` 2) or of one channel (`lanes` 1: the first slot of its
// pair's rings; the second lane runs on silence into the slot no channel owns): every channel's
// arithmetic in its own order, as if the channels ran one after the other (each with its own residue
// counter and dither sequence, started where the previous channel's would end). `rings` points at
// each running line's block of the pair, `positions` holds the lines' positions.
template <bool Output, bool Mix>
void runChains(std::array<Chain, 2>& chains, int lanes, const ChainSetup& setup,
               const std::array<double*, MVEffect::kLines>& rings, std::array<int, MVEffect::kLines>& positions,
               float* samples, std::size_t frames) {
    const int running = setup.running;
    const int plain = setup.plain;
    std::array<double*, MVEffect::kLines> bases{};
    std::array<Pair, MVEffect::kLines> averages{};
    for (int n = 0; n < running; ++n) {
        const auto i = static_cast<std::size_t>(n);
        averages[i] = Pair{chains[0].averages[i], chains[1].averages[i]};
    }
    Pair feedback = {chains[0].feedback, chains[1].feedback};
    // Both lanes' dry values for every frame of the current chunk.
    std::array<Pair, kChunk> dryValues;
    std::size_t chunkStart = 0;
    // The dry values of a chunk (the input with its residue), off the chain.
    auto startChunk = [&](std::size_t count) {
        for (int k = 0; k < lanes; ++k) {
            Chain& ch = chains[static_cast<std::size_t>(k)];
            for (std::size_t i = 0; i < count; ++i) {
                const float sample = samples[(chunkStart + i) * setup.channels + ch.channel];
                ch.counter = ch.counter >= kResidueModulus ? 1u : ch.counter + 1u;
                const double r = residueFor(ch.counter);
                double v = sample + r;
                if (v > -1.2e-38 && v < 1.2e-38) {
                    v -= r;
                }
                dryValues[i][k] = v;
            }
        }
        if (lanes == 1) {
            for (std::size_t i = 0; i < count; ++i) {
                dryValues[i][1] = 0.0;
            }
        }
    };
    // One frame. `plainStep` says that every running line steps to position - 1, so line n writes
    // bases[n][-2j] and reads the value one position below it (j: frames since the bases were set).
    auto processFrame = [&](std::size_t f, std::ptrdiff_t j, auto plainStep) {
        const std::size_t i = f - chunkStart;
        Pair sigma = sinePair(dryValues[i] + feedback);
        // Line n on the scaled value (see ChainSetup).
        auto step = [&](std::size_t n) {
            double* write;
            double* read;
            if constexpr (decltype(plainStep)::value) {
                write = bases[n] - 2 * j;
                read = write - 2;
                // The rings are read downwards, one pair of values per line and frame, from far beyond
                // the first-level cache: fetch a few cache lines ahead (a hint only; past the ring's
                // start it touches nothing).
                __builtin_prefetch(reinterpret_cast<const void*>(reinterpret_cast<std::uintptr_t>(read) - kPrefetchBytes));
            } else {
                const int p = positions[n];
                int t = p - 1;
                if (p <= 0 || t > setup.delays[n]) {
                    t = setup.delays[n];
                }
                write = rings[n] + 2 * p;
                read = rings[n] + 2 * t;
                positions[n] = t;
            }
            const Pair at = loadPair(read);
            const Pair lowered = sigma - at * setup.half[n];
            storePair(write, lowered * setup.down[n]);
            sigma = lowered + at * setup.up[n];
        };
#pragma GCC unroll 2
        for (int n = 0; n < plain; ++n) {
            step(static_cast<std::size_t>(n));
        }
#pragma GCC unroll 2
        for (int l = plain; l < running; ++l) {
            const auto n = static_cast<std::size_t>(l);
            step(n);
            const Pair m = averages[n];
            averages[n] = sigma * setup.averageDown[n];
            sigma += m * setup.averageUp[n];
        }
        // The feedback level is 0 or a power of two: s * q = sigma * (q * 2^-e) exactly.
        feedback = sigma * setup.feedbackScale;
        Pair s = sigma;
        if constexpr (Output) {
            s *= setup.outputGain;
        }
        s *= setup.finalDown;
        // From the arcsine on, a sample's arithmetic lies off the chain from sample to sample, and
        // without a branch that the signal decides: it runs here, beside the next frame's chain.
        Pair out = reverbArcsineKernel(s < -1.0 ? splat(-1.0) : (s > 1.0 ? splat(1.0) : s));
        if constexpr (Mix) {
            out = out * setup.wet + dryValues[i] * (1.0 - setup.wet);
        }
        for (int k = 0; k < lanes; ++k) {
            Chain& ch = chains[static_cast<std::size_t>(k)];
            ch.dither = xorshift(ch.dither);
            // ldexp by an exact power of two: the scaled draw lies between 6e-36 and 1.3e-26 (or is 0)
            // and the exponent between -148 and 128, so the product stays a normal double.
            const double value = out[k];
            samples[f * setup.channels + ch.channel] = static_cast<float>(
                value + static_cast<double>(static_cast<std::int32_t>(ch.dither)) * 5.9604646551747510e-36 *
                            powerOfTwo(floatExponent(static_cast<float>(value)) + 62));
        }
    };
    for (; chunkStart < frames; chunkStart += kChunk) {
        const std::size_t chunkEnd = std::min(frames, chunkStart + kChunk);
        startChunk(chunkEnd - chunkStart);
        std::size_t f = chunkStart;
        while (f < chunkEnd) {
            // How many frames every line steps plainly (position p in 1 .. d + 1 goes to p - 1), or 0
            // when a line wraps on this frame.
            std::size_t run = chunkEnd - f;
            for (int l = 0; l < running; ++l) {
                const auto n = static_cast<std::size_t>(l);
                const int p = positions[n];
                run = (p < 1 || p - 1 > setup.delays[n]) ? 0 : std::min(run, static_cast<std::size_t>(p));
            }
            if (run == 0) {
                processFrame(f++, 0, std::false_type{});
                continue;
            }
            for (int l = 0; l < running; ++l) {
                const auto n = static_cast<std::size_t>(l);
                bases[n] = rings[n] + 2 * positions[n];
                positions[n] -= static_cast<int>(run);
            }
            for (std::size_t j = 0; j < run; ++j) {
                processFrame(f + j, static_cast<std::ptrdiff_t>(j), std::true_type{});
            }
            f += run;
        }
    }
    for (int n = 0; n < running; ++n) {
        const auto i = static_cast<std::size_t>(n);
        chains[0].averages[i] = averages[i][0];
        chains[1].averages[i] = averages[i][1];
    }
    chains[0].feedback = feedback[0];
    chains[1].feedback = feedback[1];
}

// runChains with the output gain and the dry/wet mix switched on only where they change the value.
void runChains(std::array<Chain, 2>& chains, int lanes, const ChainSetup& setup,
               const std::array<double*, MVEffect::kLines>& rings, std::array<int, MVEffect::kLines>& positions,
               float* samples, std::size_t frames) {
    const bool output = setup.outputGain != 1.0;
    const bool mix = setup.wet != 1.0;
    if (output && mix) {
        runChains<true, true>(chains, lanes, setup, rings, positions, samples, frames);
    } else if (output) {
        runChains<true, false>(chains, lanes, setup, rings, positions, samples, frames);
    } else if (mix) {
        runChains<false, true>(chains, lanes, setup, rings, positions, samples, frames);
    } else {
        runChains<false, false>(chains, lanes, setup, rings, positions, samples, frames);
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
    setup.outputGain = output_;
    setup.wet = dryWet_;
    setup.channels = static_cast<std::size_t>(channels);
    setup.running = kLines + 1 - firstLine;
    setup.plain = firstDamped - firstLine;
    int halvings = 0;
    for (int i = 0; i < setup.running; ++i) {
        const auto n = static_cast<std::size_t>(i);
        setup.delays[n] = kDelays[static_cast<std::size_t>(firstLine - 1 + i)];
        setup.half[n] = splat(powerOfTwo(halvings - 1));
        setup.up[n] = splat(powerOfTwo(halvings + 1));
        setup.down[n] = splat(powerOfTwo(-halvings));
        ++halvings;
        if (i >= setup.plain) {
            setup.averageUp[n] = splat(powerOfTwo(halvings));
            setup.averageDown[n] = splat(powerOfTwo(-halvings));
            ++halvings;
        }
    }
    setup.finalDown = powerOfTwo(-halvings);
    setup.feedbackScale = feedbackLevel() * setup.finalDown;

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
        std::array<Chain, 2> pair;
        load(pair[0], c);
        if (c + 1 < channels) {
            load(pair[1], c + 1);
            runChains(pair, 2, setup, rings, positions, samples, frames);
            store(pair[1]);
        } else {
            runChains(pair, 1, setup, rings, positions, samples, frames);
        }
        store(pair[0]);
    }
    for (int i = 0; i < setup.running; ++i) {
        lines_[static_cast<std::size_t>(firstLine - 1 + i)].position = positions[static_cast<std::size_t>(i)];
    }
}

double MVEffect::heldLevel(int channelCount, double enough) const {
    const int stages = stageCount();
    const int firstLine = stages >= 1 ? std::max(1, 27 - stages) : kLines + 1;
    const auto count = static_cast<std::size_t>(std::clamp(channelCount, 0, kMaxChannels));
    double level = 0;
    for (std::size_t c = 0; c < count; ++c) {
        level = std::max(level, std::fabs(feedback_[c]));
    }
    // The rings of the pairs in use (a pair's spare slot runs on silence and holds nothing).
    const std::size_t pairs = (count + 1) / 2;
    for (int line = firstLine; line <= kLines && level <= enough; ++line) {
        const auto k = static_cast<std::size_t>(line - 1);
        const std::size_t used = std::min(lines_[k].rings.size(), pairs * 2 * (static_cast<std::size_t>(kDelays[k]) + 1));
        const double* rings = lines_[k].rings.data();
        for (std::size_t i = 0; i < used && level <= enough; ++i) {
            level = std::max(level, std::fabs(rings[i]));
        }
        for (std::size_t c = 0; c < count; ++c) {
            level = std::max(level, std::fabs(lines_[k].average[c]));
        }
    }
    return level;
}

void MVEffect::flush(AudioSampleBuffer& buffer) {
    if (!valid || channels <= 0 || channels > kMaxChannels) {
        return;
    }
    const auto c = static_cast<std::size_t>(channels);
    const std::size_t limit = static_cast<std::size_t>(kMaxTailSeconds * sampleRate);
    const double quiet = std::max(kSilentLevel, heldLevel(channels, INFINITY) * kTailFall);
    constexpr std::size_t kBlock = 1024;
    AudioSampleBuffer block;
    block.setChannels(channels);
    block.setFormatSize(4);
    std::size_t emitted = 0;
    bool died = heldLevel(channels, quiet) <= quiet;
    // Blocks of silence through the lines until what they hold has died away.
    while (!died && emitted < limit) {
        const std::size_t frames = std::min(kBlock, limit - emitted);
        block.resize(frames * c * sizeof(float));
        std::fill_n(reinterpret_cast<float*>(block.data()), frames * c, 0.0f);
        filter(block);
        buffer.append(block.data(), block.size());
        emitted += frames;
        died = heldLevel(channels, quiet) <= quiet;
    }
    if (!died && emitted > 0) {
        // Cut at the longest tail: the last part fades out instead of stopping dead.
        const std::size_t fade = std::min<std::size_t>(emitted, static_cast<std::size_t>(sampleRate) / 10);
        auto* samples = reinterpret_cast<float*>(buffer.data()) + (buffer.size() / sizeof(float) - fade * c);
        for (std::size_t f = 0; f < fade; ++f) {
            const auto gain = static_cast<float>(static_cast<double>(fade - f) / static_cast<double>(fade + 1));
            for (std::size_t k = 0; k < c; ++k) {
                samples[f * c + k] *= gain;
            }
        }
    }
    // The stream has ended: the next one starts from silent lines.
    clear();
}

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
