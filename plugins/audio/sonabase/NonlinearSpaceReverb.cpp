#include "NonlinearSpaceReverb.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "ReverbMath.h"
#include "SonabaseCommon.h"
#include "SonabasePanel.h"

using namespace sonabase;

namespace {

constexpr std::array<int, NonlinearSpaceReverb::kLines> kMaxima = {7573, 7177, 6779, 5981, 5297, 4759, 4391,
                                                                   4153, 3659, 3251, 2917, 2503, 2146};
constexpr double kGolden = 0.6180339887498949;
// Frames per pass of filter.
constexpr std::size_t kNonlinearSpaceReverbChunk = 256;
// The modulators run two to a vector.
constexpr std::size_t kModulatorPairs = (NonlinearSpaceReverb::kLines + 1) / 2;
constexpr std::size_t kModulatorLanes = 2 * kModulatorPairs;
constexpr std::array<double, 7> kScales = {0.36281179138321995, 0.7256235827664399, 1.0,
                                           1.0884353741496597,  1.4512471655328798, 2.0,
                                           2.1768707482993195};

// Stores the two lanes of `v` at `first` and `second` (without a trip through memory for the second
// lane, which the compiler takes for a subscript).
inline void storeLanes(double* first, double* second, ReverbPair v) {
#if defined(__SSE2__)
    _mm_storel_pd(first, reinterpret_cast<__m128d>(v));
    _mm_storeh_pd(second, reinterpret_cast<__m128d>(v));
#else
    *first = v[0];
    *second = v[1];
#endif
}

}  // namespace

NonlinearSpaceReverb::Voice::Voice() {
    for (int i = 0; i < kLines; ++i) {
        lines.emplace_back(kMaxima[static_cast<std::size_t>(i)]);
        taps[static_cast<std::size_t>(i)] = {1, 2, 3};
        modulators[static_cast<std::size_t>(i)].speed = 1.0 / kMaxima[static_cast<std::size_t>(i)];
    }
}

NonlinearSpaceReverb::NonlinearSpaceReverb() : voices_(2) {
    channels = 2;
    sampleRate = 44100;
    valid = true;
    for (Voice& voice : voices_) {
        updateDelays(voice);
    }
}

bool NonlinearSpaceReverb::setAudioParameters(std::uint8_t channelCount, std::uint32_t rate) {
    const bool ok = setCommonParameters(*this, channelCount, rate, kMaxChannels);
    // A reverb for every channel; those already running keep their state.
    if (ok && voices_.size() < static_cast<std::size_t>(channels)) {
        voices_.resize(static_cast<std::size_t>(channels));
        for (Voice& voice : voices_) {
            updateDelays(voice);
        }
    }
    return ok;
}

double NonlinearSpaceReverb::scale() const {
    const int index = static_cast<int>(std::trunc(rate_ * 6.999));
    return index >= 0 && index <= 6 ? kScales[static_cast<std::size_t>(index)] : 1.0;
}

void NonlinearSpaceReverb::updateDelays(Voice& voice) const {
    const double s = scale();
    auto set = [](Ring& ring, double factor) {
        ring.delay = std::min(ring.maximum, static_cast<int>(std::trunc(ring.maximum * factor)));
    };
    set(voice.preDelay, 0.222 * s);
    set(voice.diffuserA, 0.203 * s);
    set(voice.diffuserB, 0.203 * s);
    for (Ring& line : voice.lines) {
        set(line, 0.203 * s);
    }
}

std::vector<int> NonlinearSpaceReverb::delays() const {
    const Voice& voice = voices_.front();
    std::vector<int> out = {voice.preDelay.delay, voice.diffuserA.delay, voice.diffuserB.delay};
    for (const Ring& line : voice.lines) {
        out.push_back(line.delay);
    }
    return out;
}

double NonlinearSpaceReverb::regenerationOf(const Voice& voice) const {
    const double level = voice.energy * 0.001;
    const double n = 2.0 * nonlin_ - 1.0;
    const double live = static_cast<double>(liveness_);
    return std::clamp(live * live * 0.05 + level * n * n * n + 0.45, 0.4, 0.5);
}

double NonlinearSpaceReverb::regeneration() const {
    return regenerationOf(voices_.front());
}

double NonlinearSpaceReverb::ladderCoefficient() const {
    const double a = 1.0 - (1.0 - treble_) * (1.0 - treble_);
    return std::min((a / scale() + a) * 0.5, 1.1);
}

double NonlinearSpaceReverb::bassCoefficient() const {
    const double b = bass_;
    return std::clamp((1.0 - b * b) * 0.09 / scale() + 0.001, 0.001, 1.0);
}

template <typename Make>
void NonlinearSpaceReverb::passRing(Ring& ring, int& position, std::size_t count, double* out, Make make) {
    double* values = ring.values.data();
    std::size_t i = 0;
    while (i < count) {
        const int p = position;
        if (p < 1 || p - 1 > ring.delay) {
            const int next = ring.stepBack(p);
            out[i] = values[next];
            values[p] = make(i, out[i]);
            position = next;
            ++i;
            continue;
        }
        // Frames stepping down by one: frame k reads position p - 1 - k and writes p - k, which no
        // later frame of the run reads; so the run reads first and writes afterwards.
        const auto run = static_cast<std::ptrdiff_t>(std::min(count - i, static_cast<std::size_t>(p)));
        const double* from = values + (p - 1);
        double* got = out + i;
        for (std::ptrdiff_t k = 0; k < run; ++k) {
            got[k] = from[-k];
        }
        double* to = values + p;
        for (std::ptrdiff_t k = 0; k < run; ++k) {
            to[-k] = make(i + static_cast<std::size_t>(k), got[k]);
        }
        position = p - static_cast<int>(run);
        i += static_cast<std::size_t>(run);
    }
}

void NonlinearSpaceReverb::filter(AudioSampleBuffer& buffer) {
    if (!valid || channels <= 0) {
        return;
    }
    const std::size_t frames = frameCount(buffer, channels);
    const Pass pass{ladderCoefficient(), bassCoefficient(), dryWet_, 1.0 - dryWet_};
    auto* samples = reinterpret_cast<float*>(buffer.data());
    const auto stride = static_cast<std::size_t>(channels);
    for (std::size_t c = 0; c < stride && c < voices_.size(); ++c) {
        filterVoice(voices_[c], samples + c, frames, stride, pass);
    }
}

void NonlinearSpaceReverb::filterVoice(Voice& voice, float* samples, std::size_t frames, std::size_t stride,
                                       const Pass& pass) {
    static ResidueCounter noisesource{0};
    updateDelays(voice);
    const double a = regenerationOf(voice);
    voice.energy = 0;
    if (frames == 0) {
        return;
    }
    const double lp = pass.lp;
    const double hp = pass.hp;
    const double wet = pass.wet;
    const double dryLevel = pass.dryLevel;
    // The frames go in chunks through three passes: the input side (pre-delay, then each diffuser over
    // the chunk), the thirteen lines one after the other over the whole chunk (each line with its own
    // modulator, taps and ring, adding to the same per-frame sums in line order), then the output side.
    // Every value sees the same operations in the same order as frame by frame, except that the ladder
    // runs in double rather than extended precision (its output strays by about 1e-15 relative, far
    // below the float samples written and their dither).
    for (std::size_t first = 0; first < frames; first += kNonlinearSpaceReverbChunk) {
        const std::size_t count = std::min(kNonlinearSpaceReverbChunk, frames - first);
        std::array<double, kNonlinearSpaceReverbChunk> dryValues;
        std::array<double, kNonlinearSpaceReverbChunk> lineInput;
        std::array<double, kNonlinearSpaceReverbChunk> diffuserEnergy;
        std::array<double, kNonlinearSpaceReverbChunk> lineSum;
        for (std::size_t i = 0; i < count; ++i) {
            const float sample = samples[(first + i) * stride];
            dryValues[i] = static_cast<double>(replaceTiny(sample, noisesource));
        }
        // The pre-delay, then each diffuser, over the whole chunk.
        std::array<double, kNonlinearSpaceReverbChunk> delayed;
        std::array<double, kNonlinearSpaceReverbChunk> outA;
        std::array<double, kNonlinearSpaceReverbChunk> intoA;
        std::array<double, kNonlinearSpaceReverbChunk> outB;
        std::array<double, kNonlinearSpaceReverbChunk> intoB;
        passRing(voice.preDelay, voice.prePosition, count, delayed.data(), [&](std::size_t i, double) { return dryValues[i]; });
        passRing(voice.diffuserA, voice.positionA, count, outA.data(), [&](std::size_t i, double o) {
            return intoA[i] = delayed[i] - kGolden * o;
        });
        passRing(voice.diffuserB, voice.positionB, count, outB.data(), [&](std::size_t i, double o) {
            return intoB[i] = delayed[i] - kGolden * o;
        });
        for (std::size_t i = 0; i < count; ++i) {
            diffuserEnergy[i] = std::fabs(outA[i]) + std::fabs(outB[i]);
            lineInput[i] = (kGolden * intoA[i] + outA[i] + kGolden * intoB[i] + outB[i]) * 0.5 + kGolden * delayed[i];
            lineSum[i] = 0;
        }

        // The modulators of all lines side by side, two lines to a vector (the last lane of the last
        // pair runs a spare modulator nobody reads): thirteen independent chains of additions instead
        // of one chain per line after the other. Each lane sees its line's operations in order: its
        // step, speed * 0.145, has the magnitude |speed| * 0.145 either way (rounding is symmetric),
        // and its sign is the speed's.
        alignas(16) double fade[kModulatorLanes][kNonlinearSpaceReverbChunk];
        {
            ReverbPair fraction[kModulatorPairs];
            ReverbPair step[kModulatorPairs];
            for (std::size_t m = 0; m < kModulatorPairs; ++m) {
                const Modulator& left = voice.modulators[2 * m];
                const Modulator& right = 2 * m + 1 < static_cast<std::size_t>(kLines) ? voice.modulators[2 * m + 1] : left;
                fraction[m] = ReverbPair{left.fraction, right.fraction};
                step[m] = ReverbPair{left.speed * 0.145, right.speed * 0.145};
            }
            // Mostly no modulator turns within a chunk: then the fractions only add their steps. (The
            // test leaves room for the roundings of the additions, far below a step of at least 1.9e-5.)
            bool turns = false;
            const double span = static_cast<double>(count);
            for (std::size_t m = 0; m < kModulatorPairs; ++m) {
                const ReverbPair end = fraction[m] + span * step[m];
                const ReverbPairMask out = (end > 1.0 - 1e-9) | (end < 1e-9);
                turns = turns || out[0] != 0 || out[1] != 0;
            }
            if (!turns) {
                for (std::size_t i = 0; i < count; ++i) {
                    for (std::size_t m = 0; m < kModulatorPairs; ++m) {
                        fraction[m] += step[m];
                        storeLanes(&fade[2 * m][i], &fade[2 * m + 1][i], fraction[m]);
                    }
                }
            }
            for (std::size_t i = 0; turns && i < count; ++i) {
                for (std::size_t m = 0; m < kModulatorPairs; ++m) {
                    ReverbPair f = fraction[m] + step[m];
                    const ReverbPairMask outside = (f > 1.0) | (f < 0.0);
                    if (outside[0] != 0 || outside[1] != 0) [[unlikely]] {
                        const ReverbPair size = reverbmath::magnitude(step[m]);
                        const ReverbPairMask up = f > 1.0;
                        step[m] = up ? -size : step[m];
                        f = up ? f - size : f;
                        const ReverbPairMask down = f < 0.0;
                        step[m] = down ? size : step[m];
                        f = down ? f + size : f;
                    }
                    fraction[m] = f;
                    storeLanes(&fade[2 * m][i], &fade[2 * m + 1][i], f);
                }
            }
            std::array<double, kModulatorLanes> fractions;
            std::array<double, kModulatorLanes> steps;
            for (std::size_t m = 0; m < kModulatorPairs; ++m) {
                storeLanes(&fractions[2 * m], &fractions[2 * m + 1], fraction[m]);
                storeLanes(&steps[2 * m], &steps[2 * m + 1], step[m]);
            }
            for (std::size_t l = 0; l < static_cast<std::size_t>(kLines); ++l) {
                Modulator& m = voice.modulators[l];
                m.fraction = fractions[l];
                m.speed = std::copysign(std::fabs(m.speed), steps[l]);
            }
        }

        // Each line's ring is held back to front (position p at index maximum - p), so the taps, which
        // step back, walk forward through memory.
        for (std::size_t l = 0; l < voice.lines.size(); ++l) {
            double* r = voice.lines[l].values.data();
            const int delay = voice.lines[l].delay;
            const int top = voice.lines[l].maximum;
            auto stepBack = [delay](int p) { return (p <= 0 || p - 1 > delay) ? delay : p - 1; };
            int p0 = voice.taps[l][0];
            int p1 = voice.taps[l][1];
            int p2 = voice.taps[l][2];
            const double* lineFade = fade[l];
            std::size_t i = 0;
            while (i < count) {
                // Frames in which every tap p lies in 1 .. delay + 1 and so steps to p - 1.
                std::size_t run = count - i;
                for (const int p : {p0, p1, p2}) {
                    run = (p < 1 || p - 1 > delay) ? 0 : std::min(run, static_cast<std::size_t>(p));
                }
                if (run == 0) {
                    const double f = lineFade[i];
                    double& written = r[top - p2];
                    written = lineInput[i] + ((1.0 - f) * written + f * r[top - p0] + r[top - p1]) * a;
                    p0 = stepBack(p0);
                    p1 = stepBack(p1);
                    p2 = stepBack(p2);
                    lineSum[i] += (std::fabs(r[top - p1]) * 0.125 + 0.875) * ((1.0 - f) * r[top - p2] + f * r[top - p0]);
                    ++i;
                    continue;
                }
                if (p1 == p0 + 1 && p2 == p0 + 2) {
                    // The taps side by side (as they start, and until a change of delay parts them): frame
                    // k reads positions P - 1 .. P + 2 (P = p0 - k) and writes P + 2, which no later frame
                    // of the run reads, so every frame reads values from before the run and the frames do
                    // not depend on each other.
                    double* base = r + (top - p0);
                    const double* input = lineInput.data() + i;
                    const double* fades = lineFade + i;
                    double* sums = lineSum.data() + i;
                    const auto frames = static_cast<std::ptrdiff_t>(run);
                    for (std::ptrdiff_t k = 0; k < frames; ++k) {
                        const double below = base[k + 1];
                        const double at0 = base[k];
                        const double at1 = base[k - 1];
                        const double at2 = base[k - 2];
                        const double f = fades[k];
                        base[k - 2] = input[k] + ((1.0 - f) * at2 + f * at0 + at1) * a;
                        sums[k] += (std::fabs(at0) * 0.125 + 0.875) * ((1.0 - f) * at1 + f * below);
                    }
                    i += run;
                } else {
                    double* q0 = r + (top - p0);
                    double* q1 = r + (top - p1);
                    double* q2 = r + (top - p2);
                    for (const std::size_t end = i + run; i < end; ++i) {
                        const double f = lineFade[i];
                        *q2 = lineInput[i] + ((1.0 - f) * *q2 + f * *q0 + *q1) * a;
                        ++q0;
                        ++q1;
                        ++q2;
                        lineSum[i] += (std::fabs(*q1) * 0.125 + 0.875) * ((1.0 - f) * *q2 + f * *q0);
                    }
                }
                p0 -= static_cast<int>(run);
                p1 -= static_cast<int>(run);
                p2 -= static_cast<int>(run);
            }
            voice.taps[l] = {p0, p1, p2};
        }

        // The bass filter and the saturation frame by frame (a short chain), then the ladder: its two sets
        // of states take turns, so the frames go in pairs with both sets in one vector (the frame whose
        // turn it is in the first lane); only the shared last state runs through both frames of a pair.
        std::array<double, kNonlinearSpaceReverbChunk> stageInput;
        for (std::size_t i = 0; i < count; ++i) {
            double u = lineSum[i] * 0.125;
            voice.bassState = hp * u + voice.bassState * (1.0 - hp);
            u -= voice.bassState;
            stageInput[i] = (std::fabs(u) * 0.125 + 0.875) * u;
        }
        std::array<double, kNonlinearSpaceReverbChunk> lineOutput;
        const double keep = 1.0 - lp;
        const std::size_t pairs = count / 2;
        if (pairs > 0) {
            const std::array<double, 5>& mine = voice.ladder[voice.side ? 1 : 0];
            const std::array<double, 5>& next = voice.ladder[voice.side ? 0 : 1];
            std::array<ReverbPair, 5> z;
            for (std::size_t k = 0; k < z.size(); ++k) {
                z[k] = ReverbPair{mine[k], next[k]};
            }
            double shared = voice.shared;
            for (std::size_t j = 0; j < pairs; ++j) {
                ReverbPair in = ReverbPair{stageInput[2 * j], stageInput[2 * j + 1]};
                for (ReverbPair& stage : z) {
                    stage = lp * in + stage * keep;
                    in = stage;
                }
                const ReverbPair last = lp * in;
                shared = last[0] + shared * keep;
                lineOutput[2 * j] = last[0] + shared * keep;
                shared = last[1] + shared * keep;
                lineOutput[2 * j + 1] = last[1] + shared * keep;
            }
            voice.shared = shared;
            // (An even number of turns: the frame after the pairs takes the same set as the first.)
            std::array<double, 5>& mineOut = voice.ladder[voice.side ? 1 : 0];
            std::array<double, 5>& nextOut = voice.ladder[voice.side ? 0 : 1];
            for (std::size_t k = 0; k < z.size(); ++k) {
                mineOut[k] = z[k][0];
                nextOut[k] = z[k][1];
            }
        }
        if (count % 2 != 0) {
            std::array<double, 5>& z = voice.ladder[voice.side ? 1 : 0];
            double in = stageInput[count - 1];
            for (double& stage : z) {
                stage = lp * in + stage * keep;
                in = stage;
            }
            const double last = lp * in;
            voice.shared = last + voice.shared * keep;
            lineOutput[count - 1] = last + voice.shared * keep;
            voice.side = !voice.side;
        }

        // The dither as ditherNoiseShaped computes it, its draws taken first in frame order; its draw
        // (a double) is the shaping state of the next frame.
        std::array<int, kNonlinearSpaceReverbChunk> draws;
        for (std::size_t i = 0; i < count; ++i) {
            draws[i] = std::rand();
        }
        double shaping = voice.dither;
        for (std::size_t i = 0; i < count; ++i) {
            voice.energy += diffuserEnergy[i];
            const double out = lineOutput[i];
            voice.energy += std::fabs((0.5 - a) * out);
            const double mixed = out * wet + dryValues[i] * dryLevel;
            const double d = static_cast<double>(draws[i]) / 1.6615349939574323e35 *
                             powerOfTwo(floatExponent(static_cast<float>(mixed)) + 62);
            samples[(first + i) * stride] =
                static_cast<float>(static_cast<long double>(mixed) + d - shaping);
            shaping = d;
        }
        voice.dither = shaping;
    }
}

void NonlinearSpaceReverb::flush(AudioSampleBuffer& /*buffer*/) {}

void* NonlinearSpaceReverb::creatUI() {
    return makeSonabaseViewController(this);
}

AudioEffectProperties* NonlinearSpaceReverb::getAudioEffectProperties() {
    return unitFloatList({{"SampleRate", rate_},
                          {"Livenes", liveness_},
                          {"Treble", treble_},
                          {"Bass", bass_},
                          {"Nonlin", nonlin_},
                          {"Dry/Wet", dryWet_}});
}

void NonlinearSpaceReverb::updateAudioEffectProperties(AudioEffectProperties* properties) {
    readUnitFloats(properties, {&rate_, &liveness_, &treble_, &bass_, &nonlin_, &dryWet_});
}
