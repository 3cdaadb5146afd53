// The two reverbs of the basic effects: the allpass chain and the nonlinear space reverb.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <random>

#include "SonabaseTestSupport.h"
#include "sonabase/MVEffect.h"
#include "sonabase/NonlinearSpaceReverb.h"
#include "sonabase/OnePoleFilter.h"
#include "sonabase/ReverbMath.h"

namespace {

using namespace sonabasetest;

std::vector<float> squareWave(std::size_t n, float level) {
    std::vector<float> s(n);
    for (std::size_t i = 0; i < n; ++i) {
        s[i] = (i / 50) % 2 == 0 ? level : -level;
    }
    return s;
}

TEST(MVEffect, ParametersSetStagesDampingAndQuantisedFeedback) {
    MVEffect effect;
    EXPECT_EQ(effect.stageCount(), 13);
    EXPECT_EQ(effect.dampCount(), 6);
    EXPECT_EQ(effect.feedbackLevel(), 0.25);
    const std::pair<float, double> regen[] = {{0.05f, 0.0},  {0.0625f, 0.0}, {0.1f, 0.0625}, {0.25f, 0.125},
                                              {0.5f, 0.25},  {0.51f, 0.5},   {0.99f, 0.5},   {1.0f, 1.0}};
    for (const auto& [value, level] : regen) {
        setFloats(effect, {0.5f, 0.5f, value, 1.0f, 1.0f});
        EXPECT_EQ(effect.feedbackLevel(), level) << value;
    }
    setFloats(effect, {1.0f, 0.0f});
    EXPECT_EQ(effect.stageCount(), 27);
    EXPECT_EQ(effect.dampCount(), 27);
    setFloats(effect, {0.97f, 0.0f});
    EXPECT_EQ(effect.stageCount(), 26);
    EXPECT_EQ(effect.dampCount(), 26);
}

TEST(MVEffect, WithoutLinesOrFeedbackTheSignalPassesThrough) {
    MVEffect effect;
    ASSERT_TRUE(effect.setAudioParameters(2, 44100));
    setFloats(effect, {0.0f, 0.5f, 0.05f, 1.0f, 1.0f});
    std::vector<float> input(4000);
    for (std::size_t i = 0; i < input.size(); ++i) {
        input[i] = 1.5f * static_cast<float>(std::sin(0.01 * static_cast<double>(i)));
    }
    const auto out = once(effect, input);
    for (std::size_t i = 0; i < input.size(); ++i) {
        ASSERT_NEAR(out[i], input[i], 1e-5) << i;
    }
}

TEST(MVEffect, ArcsineBoundsTheOutput) {
    MVEffect effect;
    ASSERT_TRUE(effect.setAudioParameters(1, 44100));
    setFloats(effect, {0.04f, 0.5f, 1.0f, 2.0f, 1.0f});
    std::unique_ptr<AudioEffectProperties> list(effect.getAudioEffectProperties());
    EXPECT_EQ(list->getPropertyFloatValue(3), 1.0f) << "Output is held to its range";
    ASSERT_EQ(effect.stageCount(), 1);
    const auto out = once(effect, squareWave(44100, 1.5f));
    float peak = 0;
    int clipped = 0;
    for (float v : out) {
        peak = std::max(peak, std::fabs(v));
        clipped += std::fabs(v) > 1.5707f ? 1 : 0;
    }
    EXPECT_LE(peak, static_cast<float>(M_PI / 2) + 1e-6f);
    EXPECT_GT(clipped, 0) << "the line's sum goes beyond the sine's range and is clipped";
}

TEST(MVEffect, ClearRestartsTheSameWay) {
    MVEffect effect;
    ASSERT_TRUE(effect.setAudioParameters(1, 44100));
    setFloats(effect, {0.2f, 0.5f, 0.5f, 1.0f, 1.0f});
    const auto input = squareWave(30000, 0.4f);
    const auto first = once(effect, input);
    EXPECT_GT(rms(first, 1, 20000, 30000), 0.01);
    effect.clear();
    const auto again = once(effect, input);
    for (std::size_t i = 0; i < input.size(); ++i) {
        ASSERT_NEAR(again[i], first[i], 1e-9) << "clear resets lines, feedback and dither: " << i;
    }
}

TEST(MVEffect, RefusesMoreThanEightChannelsAndWaitsForSetup) {
    MVEffect effect;
    const auto input = squareWave(512, 0.5f);
    EXPECT_EQ(once(effect, input), input);
    EXPECT_FALSE(effect.setAudioParameters(9, 44100));
    EXPECT_EQ(once(effect, input), input);
}

// The allpass reverb's sine and arcsine against the extended-precision library functions: within two
// units in the last place of the double result over their whole ranges (densely, at the seams of the
// reduction and of the arcsine's two forms); the library's sine beyond 2^20 and for what is not a
// number.
// The lines hold most of a click for far longer than a short stream: flush runs them on until the
// sound has died away, so the stream loses none of it; then the lines start the next stream silent.
// A tail that never dies (full feedback) stops at the longest tail, faded out.
TEST(MVEffect, FlushEmitsTheTailTheLinesHoldUntilItDies) {
    auto energy = [](const std::vector<float>& s, std::size_t first, std::size_t last) {
        double sum = 0;
        for (std::size_t i = first; i < std::min(last, s.size()); ++i) {
            sum += static_cast<double>(s[i]) * s[i];
        }
        return sum;
    };
    std::vector<float> input(2 * 13230, 0.0f);  // 0.3 s of stereo
    for (std::size_t f = 2205; f < 2249; ++f) {
        input[2 * f] = input[2 * f + 1] = 0.8f;  // a 1 ms click at 50 ms
    }
    const double click = 2 * 44 * 0.8 * 0.8;
    MVEffect effect;
    ASSERT_TRUE(effect.setAudioParameters(2, 44100));
    const std::vector<float> body = once(effect, input);
    EXPECT_LT(energy(body, 0, body.size()), 0.3 * click) << "most of the click is still in the lines";
    AudioSampleBuffer tail;
    effect.flush(tail);
    const auto* t = reinterpret_cast<const float*>(tail.data());
    const std::vector<float> flushed(t, t + tail.size() / sizeof(float));
    ASSERT_EQ(flushed.size() % 2, 0u);
    EXPECT_GT(flushed.size(), 2u * 44100) << "the tail lasts beyond a second";
    EXPECT_LT(flushed.size(), 2u * 441000) << "and dies before the longest tail";
    EXPECT_GT(energy(body, 0, body.size()) + energy(flushed, 0, flushed.size()), 0.8 * click);
    double peak = 0;
    for (std::size_t i = 0; i < flushed.size(); ++i) {
        peak = std::max(peak, static_cast<double>(std::fabs(flushed[i])));
    }
    double lastPeak = 0;
    for (std::size_t i = flushed.size() - 2 * 1024; i < flushed.size(); ++i) {
        lastPeak = std::max(lastPeak, static_cast<double>(std::fabs(flushed[i])));
    }
    EXPECT_LT(lastPeak, 5e-3 * peak) << "the tail ends some 50 dB down";
    EXPECT_TRUE(effect.holdsOnlySilence(2));
    AudioSampleBuffer again;
    effect.flush(again);
    EXPECT_EQ(again.size(), 0u) << "silent lines have no tail";

    // Full feedback: the tail is cut at the longest tail and fades to nothing there.
    MVEffect endless;
    ASSERT_TRUE(endless.setAudioParameters(1, 44100));
    setFloats(endless, {0.5f, 0.5f, 1.0f, 1.0f, 1.0f});
    std::vector<float> mono(13230, 0.0f);
    std::fill(mono.begin() + 2205, mono.begin() + 2249, 0.8f);
    once(endless, mono);
    AudioSampleBuffer cut;
    endless.flush(cut);
    const auto* c = reinterpret_cast<const float*>(cut.data());
    ASSERT_EQ(cut.size() / sizeof(float), static_cast<std::size_t>(MVEffect::kMaxTailSeconds * 44100));
    EXPECT_GT(std::fabs(c[44100]), 0.0f);
    EXPECT_LT(std::fabs(c[cut.size() / sizeof(float) - 1]), 1e-4f);
    EXPECT_TRUE(endless.holdsOnlySilence(1)) << "cleared for the next stream";
}

TEST(ReverbMath, SineStaysWithinTwoUnitsInTheLastPlace) {
    double worst = 0;
    double worstAt = 0;
    auto check = [&](double x) {
        const long double off = std::fabs(static_cast<long double>(sonabase::reverbSine(x)) - std::sin(static_cast<long double>(x)));
        if (off > worst) {
            worst = static_cast<double>(off);
            worstAt = x;
        }
    };
    for (int i = -200000; i <= 200000; ++i) {
        check(sonabase::kReverbHalfPi * i / 200000.0);
    }
    std::mt19937_64 random(3);
    for (const double range : {4.0, 1000.0, 1048576.0}) {
        std::uniform_real_distribution<double> d(-range, range);
        for (int i = 0; i < 100000; ++i) {
            check(d(random));
        }
    }
    for (int k = 1; k < 20000; k += 7) {
        // Multiples of pi (where the sine comes near zero) and of pi / 2, and their neighbours.
        const double x = k * M_PI;
        for (const double v : {x, -x, std::nextafter(x, 0.0), std::nextafter(x, 1e9), x / 2}) {
            check(v);
        }
    }
    EXPECT_LE(worst, 0x1p-51) << "at " << worstAt;
    // The kernel alone, as the reverb runs it on both channels of a pair within +-pi/2.
    for (const double x : {0.0, 1e-300, -0.3, 1.0, -1.5, sonabase::kReverbHalfPi}) {
        const sonabase::ReverbPair pair = sonabase::reverbSineKernel(sonabase::ReverbPair{x, -x});
        EXPECT_EQ(pair[0], sonabase::reverbSine(x)) << x;
        EXPECT_EQ(pair[1], sonabase::reverbSine(-x)) << x;
    }
    for (const double x : {1048577.0, -3.5e6, 1e300}) {
        EXPECT_EQ(sonabase::reverbSine(x), std::sin(x)) << x;
    }
    EXPECT_TRUE(std::isnan(sonabase::reverbSine(INFINITY)));
    EXPECT_TRUE(std::isnan(sonabase::reverbSine(NAN)));
}

TEST(ReverbMath, ArcsineStaysWithinTwoUnitsInTheLastPlace) {
    std::vector<double> x;
    for (int i = -200000; i <= 200000; ++i) {
        x.push_back(i / 200000.0);
    }
    for (const double edge : {0.5, std::nextafter(0.5, 0.0), std::nextafter(0.5, 1.0), 1.0, std::nextafter(1.0, 0.0),
                              1e-300, 0x1p-1022}) {
        x.push_back(edge);
        x.push_back(-edge);
    }
    double worst = 0;
    double worstAt = 0;
    for (std::size_t i = 0; i + 1 < x.size(); i += 2) {
        // The pair form (as the reverb runs it) and the scalar form agree value for value.
        const sonabase::ReverbPair y = sonabase::reverbArcsineKernel(sonabase::ReverbPair{x[i], x[i + 1]});
        for (std::size_t k = 0; k < 2; ++k) {
            ASSERT_EQ(std::bit_cast<std::uint64_t>(y[k]), std::bit_cast<std::uint64_t>(sonabase::reverbArcsineKernel(x[i + k])))
                << x[i + k];
            const long double off = std::fabs(static_cast<long double>(y[k]) - std::asin(static_cast<long double>(x[i + k])));
            if (off > worst) {
                worst = static_cast<double>(off);
                worstAt = x[i + k];
            }
        }
    }
    EXPECT_LE(worst, 0x1p-51) << "at " << worstAt;
    const sonabase::ReverbPair ends = sonabase::reverbArcsineKernel(sonabase::ReverbPair{1.0, -1.0});
    EXPECT_EQ(ends[0], M_PI / 2);
    EXPECT_EQ(ends[1], -M_PI / 2);
    const sonabase::ReverbPair odd = sonabase::reverbArcsineKernel(sonabase::ReverbPair{-0.0, NAN});
    EXPECT_TRUE(odd[0] == 0.0 && std::signbit(odd[0]));
    EXPECT_TRUE(std::isnan(odd[1]));
}

TEST(NonlinearSpaceReverb, DefaultsGiveTheDelaysAndCoefficients) {
    NonlinearSpaceReverb effect;
    EXPECT_EQ(effect.scale(), 1.0);
    const auto delays = effect.delays();
    ASSERT_EQ(delays.size(), 16u);
    EXPECT_EQ(delays[0], 1681);
    EXPECT_EQ(delays[1], 476);
    EXPECT_EQ(delays[2], 270);
    EXPECT_EQ(delays[3], 1537);
    EXPECT_DOUBLE_EQ(effect.regeneration(), 0.4625);
    EXPECT_DOUBLE_EQ(effect.ladderCoefficient(), 0.75);
    EXPECT_NEAR(effect.bassCoefficient(), 0.0685, 1e-12);
    setFloats(effect, {1.0f});
    once(effect, {});  // delays follow the rate from the next call on
    EXPECT_NEAR(effect.scale(), 96000.0 / 44100.0, 1e-12);
    EXPECT_EQ(effect.delays()[0], static_cast<int>(7573 * 0.222 * 96000.0 / 44100.0));
}

// Each channel runs through a reverb of its own with the same settings: a channel of a stereo or
// three-channel buffer comes out as the same content alone in a mono buffer (apart from the dither,
// whose draws every channel takes from one generator), and a sound in both channels stays in both.
TEST(NonlinearSpaceReverb, EveryChannelHasTheSameReverbOfItsOwn) {
    std::mt19937 random(8);
    std::uniform_real_distribution<float> d(-0.5f, 0.5f);
    constexpr std::size_t kFrames = 6000;
    for (const int channels : {2, 3}) {
        SCOPED_TRACE(channels);
        std::vector<float> input(static_cast<std::size_t>(channels) * kFrames);
        for (float& v : input) {
            v = d(random);
        }
        NonlinearSpaceReverb effect;
        ASSERT_TRUE(effect.setAudioParameters(static_cast<std::uint8_t>(channels), 44100));
        const auto out = once(effect, input);
        for (int c = 0; c < channels; ++c) {
            std::vector<float> alone(kFrames);
            for (std::size_t f = 0; f < kFrames; ++f) {
                alone[f] = input[f * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)];
            }
            NonlinearSpaceReverb mono;
            ASSERT_TRUE(mono.setAudioParameters(1, 44100));
            const auto expected = once(mono, alone);
            double worst = 0;
            double changed = 0;
            for (std::size_t f = 0; f < kFrames; ++f) {
                const float got = out[f * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)];
                worst = std::max(worst, std::fabs(static_cast<double>(got) - expected[f]));
                changed = std::max(changed, std::fabs(static_cast<double>(got) - alone[f]));
            }
            EXPECT_LT(worst, 1e-5) << "channel " << c;
            EXPECT_GT(changed, 0.1) << "channel " << c << " is processed";
        }
    }
    // The same sound in both channels: both get the same reverb, so it stays in the middle.
    std::vector<float> both(2 * kFrames);
    for (std::size_t f = 0; f < kFrames; ++f) {
        both[2 * f] = both[2 * f + 1] = f % 2000 == 0 ? 0.9f : 0.0f;
    }
    NonlinearSpaceReverb stereo;
    ASSERT_TRUE(stereo.setAudioParameters(2, 44100));
    const auto out = once(stereo, both);
    EXPECT_GT(rms(out, 2, 1681, kFrames), 1e-3);
    for (std::size_t f = 0; f < kFrames; ++f) {
        ASSERT_NEAR(out[2 * f], out[2 * f + 1], 1e-6) << f;
    }
    // Every sample of a mono buffer is processed.
    NonlinearSpaceReverb mono;
    ASSERT_TRUE(mono.setAudioParameters(1, 44100));
    const std::vector<float> constant(3001, 0.5f);
    const auto constantOut = once(mono, constant);
    for (std::size_t i = 0; i < 1681; ++i) {
        ASSERT_LT(std::fabs(constantOut[i]), 1e-6) << "every mono sample is processed: " << i;
    }
    EXPECT_FALSE(mono.setAudioParameters(9, 44100)) << "a reverb for at most eight channels";
}

TEST(NonlinearSpaceReverb, ImpulseComesAfterThePreDelayAndDecaysAcrossCalls) {
    NonlinearSpaceReverb effect;
    ASSERT_TRUE(effect.setAudioParameters(1, 44100));
    const auto out = once(effect, impulse(44100));
    for (std::size_t i = 0; i < 1681; ++i) {
        ASSERT_LT(std::fabs(out[i]), 1e-6) << i;
    }
    const double early = rms(out, 1, 1681, 12000);
    const double late = rms(out, 1, 33000, 44100);
    EXPECT_GT(early, 1e-4);
    EXPECT_LT(late, early);
    effect.clear();
    const auto tail = once(effect, std::vector<float>(4410, 0.0f));
    EXPECT_GT(rms(tail, 1, 0, 4410), 1e-7) << "clear keeps the tail of the previous clip";
}

// How far an effect's output strays from a reference over several calls, and the reference's peak.
// `units`: the most a sample strays, less `slack`, in units of the last place of the expected float.
struct Deviation {
    double worst = 0;
    double level = 0;
    double units = 0;
    double slack = 0;
    void add(const std::vector<float>& got, const std::vector<float>& expected) {
        ASSERT_EQ(got.size(), expected.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            const double off = std::fabs(static_cast<double>(got[i]) - expected[i]);
            const float magnitude = std::fabs(expected[i]);
            // (The dither takes an exact zero's exponent as 0: its draw there reaches 2^-24.)
            const double unit =
                magnitude == 0.0f ? 0x1p-24 : static_cast<double>(std::nextafter(magnitude, INFINITY) - magnitude);
            worst = std::max(worst, off);
            level = std::max(level, static_cast<double>(magnitude));
            units = std::max(units, (off - slack) / unit);
        }
    }
};

// The allpass chain sample by sample as its definition reads, one channel after the other, without
// the residue and the dither (both far below the tolerance): the effect runs channel pairs side by
// side with their rings interleaved, so this catches a channel reading its partner's ring, average or
// feedback, and lines that start or stop running between calls losing their place.
class PlainAllpassChain {
public:
    explicit PlainAllpassChain(int channels) : channels_(channels) {
        for (auto& channel : lines_) {
            for (std::size_t k = 0; k < channel.size(); ++k) {
                channel[k].ring.assign(static_cast<std::size_t>(kDelays[k]) + 1, 0.0);
            }
        }
    }

    // Runs `samples` with the effect's current stage count, averaging count and feedback level.
    void filter(std::vector<float>& samples, const MVEffect& settings, float output, float wet) {
        const int stages = settings.stageCount();
        const int damp = settings.dampCount();
        const double q = settings.feedbackLevel();
        const std::size_t frames = samples.size() / static_cast<std::size_t>(channels_);
        for (int c = 0; c < channels_; ++c) {
            for (std::size_t f = 0; f < frames; ++f) {
                float& x = samples[f * static_cast<std::size_t>(channels_) + static_cast<std::size_t>(c)];
                const double dry = x;
                long double s = std::sin(dry + feedback_[static_cast<std::size_t>(c)]);
                for (int k = stages >= 1 ? std::max(1, 27 - stages) : 27; k <= 26 && stages >= 1; ++k) {
                    Line& line = lines_[static_cast<std::size_t>(c)][static_cast<std::size_t>(k - 1)];
                    const int d = kDelays[static_cast<std::size_t>(k - 1)];
                    int t = line.position - 1;
                    if (line.position <= 0 || t > d) {
                        t = d;
                    }
                    s = s - 0.5L * line.ring[static_cast<std::size_t>(t)];
                    line.ring[static_cast<std::size_t>(line.position)] = static_cast<double>(s);
                    s = s * 0.5L;
                    line.position = t;
                    s = s + line.ring[static_cast<std::size_t>(t)];
                    if (damp >= 28 - k) {
                        const long double u = s;
                        s = (s + line.average) * 0.5L;
                        line.average = static_cast<double>(u);
                    }
                }
                feedback_[static_cast<std::size_t>(c)] = static_cast<double>(s * q);
                if (output != 1.0f) {
                    s = s * output;
                }
                s = std::asin(static_cast<double>(std::clamp(s, -1.0L, 1.0L)));
                if (wet != 1.0f) {
                    s = s * wet + dry * (1.0 - wet);
                }
                x = static_cast<float>(s);
            }
        }
    }

private:
    static constexpr std::array<int, 26> kDelays = {7573, 7307, 7177, 6907, 6779, 6521, 5981, 5563, 5297,
                                                    4903, 4759, 4489, 4391, 4229, 4153, 3989, 3659, 3407,
                                                    3251, 2999, 2917, 2749, 2503, 2423, 2146, 2088};
    struct Line {
        std::vector<double> ring;
        int position = 1;
        double average = 0;
    };
    int channels_;
    std::array<std::array<Line, 26>, 8> lines_;
    std::array<double, 8> feedback_{};
};

TEST(MVEffect, EveryChannelFollowsThePlainPerSampleForm) {
    struct Call {
        std::size_t frames;
        std::vector<float> parameters;  // Depth, Bright, Regen, Output, Dry/Wet
        float level = 1.0f;             // of the input noise (up to 0.96 times this)
    };
    // Lines join and leave between calls (Depth), averaging moves (Bright), the feedback, output gain
    // and mix change; 5000 frames pass the wrap of the shorter lines.
    const std::vector<Call> calls = {{3000, {0.5f, 0.5f, 0.5f, 1.0f, 1.0f}},  {1, {0.5f, 0.5f, 0.5f, 1.0f, 1.0f}},
                                     {2100, {0.9f, 0.2f, 0.3f, 0.9f, 0.7f}},  {777, {0.2f, 1.0f, 0.7f, 1.0f, 1.0f}},
                                     {5000, {1.0f, 0.0f, 0.5f, 1.0f, 0.4f}},  {1500, {0.0f, 0.5f, 0.05f, 1.0f, 1.0f}},
                                     {2500, {0.5f, 0.5f, 0.5f, 0.6f, 1.0f}},  {3000, {0.6f, 0.3f, 1.0f, 1.0f, 1.0f}, 3.0f},
                                     {2000, {0.5f, 0.5f, 0.8f, 1.0f, 0.8f}, 40.0f}};
    for (const int channels : {1, 2, 3, 8}) {
        SCOPED_TRACE(channels);
        MVEffect effect;
        ASSERT_TRUE(effect.setAudioParameters(static_cast<std::uint8_t>(channels), 44100));
        PlainAllpassChain plain(channels);
        std::mt19937 random(static_cast<unsigned>(channels));
        std::uniform_real_distribution<float> noise(-0.6f, 0.6f);
        Deviation deviation;
        deviation.slack = 1e-13;
        for (const Call& call : calls) {
            setFloats(effect, {call.parameters[0], call.parameters[1], call.parameters[2], call.parameters[3],
                               call.parameters[4]});
            std::vector<float> input(call.frames * static_cast<std::size_t>(channels));
            for (std::size_t i = 0; i < input.size(); ++i) {
                // Each channel its own signal; silence now and then.
                input[i] = (i / 2000) % 3 == 2 ? 0.0f
                                               : noise(random) * call.level * (1.0f + 0.3f * static_cast<float>(i % 3));
            }
            std::vector<float> expected = input;
            plain.filter(expected, effect, call.parameters[3], call.parameters[4]);
            deviation.add(once(effect, input), expected);
        }
        // The effect dithers by up to one unit in the last place of each float (the reference does not),
        // and the float roundings of both add up to one more; their double arithmetic (the effect's
        // polynomial sine and arcsine, the reference's extended-precision lines) differs by about
        // 1e-15, within the slack. A wrong coefficient or delay strays by orders of magnitude more.
        EXPECT_LE(deviation.units, 3.0);
        EXPECT_GT(deviation.level, 1.0);
    }
}

// The space reverb frame by frame as its definition reads, without the residue (for non-tiny input)
// and the dither: the effect runs its lines one after the other over chunks, with a fast path while
// a line's taps sit side by side, its modulators side by side with a fast path for chunks without a
// turn, and its ladder two frames at a time, so this catches a tap, a modulator, a ladder state or a
// line sum out of step, also after a change of rate has parted the taps.
class PlainSpaceReverb {
public:
    PlainSpaceReverb() {
        for (std::size_t i = 0; i < kMaxima.size(); ++i) {
            lines_[i].values.assign(static_cast<std::size_t>(kMaxima[i]) + 1, 0.0);
            modulators_[i] = {0.0, 1.0 / kMaxima[i]};
        }
    }

    // Runs channel `channel` of interleaved `samples`.
    void filter(std::vector<float>& samples, int channels, int channel, const NonlinearSpaceReverb& settings,
                float liveness, float nonlin, float wet) {
        const double scale = settings.scale();
        pre_.delay = static_cast<int>(7573 * 0.222 * scale);
        diffuserA_.delay = static_cast<int>(2346 * 0.203 * scale);
        diffuserB_.delay = static_cast<int>(1332 * 0.203 * scale);
        for (std::size_t i = 0; i < kMaxima.size(); ++i) {
            lines_[i].delay = static_cast<int>(kMaxima[i] * 0.203 * scale);
        }
        const double level = energy_ * 0.001;
        energy_ = 0;
        const double n = 2.0 * nonlin - 1.0;
        const double a = std::clamp(static_cast<double>(liveness) * liveness * 0.05 + level * n * n * n + 0.45, 0.4, 0.5);
        const long double lp = settings.ladderCoefficient();
        const double hp = settings.bassCoefficient();
        const double dryLevel = 1.0 - wet;
        for (std::size_t f = 0; f < samples.size() / static_cast<std::size_t>(channels); ++f) {
            float& sample = samples[f * static_cast<std::size_t>(channels) + static_cast<std::size_t>(channel)];
            const double dry = sample;
            pre_.values[static_cast<std::size_t>(pre_.position)] = dry;
            pre_.position = pre_.stepBack(pre_.position);
            const double y = pre_.values[static_cast<std::size_t>(pre_.position)];
            for (Modulator& m : modulators_) {
                m.f += m.v * 0.145;
                if (m.f > 1) {
                    m.v = -std::fabs(m.v);
                    m.f -= std::fabs(m.v) * 0.145;
                }
            }
            for (Modulator& m : modulators_) {
                if (m.f < 0) {
                    m.v = std::fabs(m.v);
                    m.f += std::fabs(m.v) * 0.145;
                }
            }
            double t = 0;
            auto diffuse = [y](Ring& ring, double& v, double& o) {
                const int next = ring.stepBack(ring.position);
                v = y - kGolden * ring.values[static_cast<std::size_t>(next)];
                ring.values[static_cast<std::size_t>(ring.position)] = v;
                ring.position = next;
                o = ring.values[static_cast<std::size_t>(next)];
            };
            double vA, oA, vB, oB;
            diffuse(diffuserA_, vA, oA);
            diffuse(diffuserB_, vB, oB);
            energy_ += std::fabs(oA) + std::fabs(oB);
            const double b = (kGolden * vA + oA + kGolden * vB + oB) * 0.5 + kGolden * y;
            for (std::size_t l = 0; l < lines_.size(); ++l) {
                Ring& r = lines_[l];
                auto& p = taps_[l];
                const double fm = modulators_[l].f;
                auto at = [&r](int position) -> double& { return r.values[static_cast<std::size_t>(position)]; };
                at(p[2]) = b + ((1 - fm) * at(p[2]) + fm * at(p[0]) + at(p[1])) * a;
                for (int& tap : p) {
                    tap = r.stepBack(tap);
                }
                t += (std::fabs(at(p[1])) * 0.125 + 0.875) * ((1 - fm) * at(p[2]) + fm * at(p[0]));
            }
            double u = t * 0.125;
            bass_ = hp * u + bass_ * (1 - hp);
            u -= bass_;
            u = (std::fabs(u) * 0.125 + 0.875) * u;
            auto& z = ladder_[side_ ? 1 : 0];
            long double in = u;
            for (long double& stage : z) {
                stage = lp * in + stage * (1 - lp);
                in = stage;
            }
            shared_ = lp * z[4] + shared_ * (1 - lp);
            const long double out = lp * z[4] + shared_ * (1 - lp);
            energy_ += std::fabs(static_cast<double>((0.5 - a) * out));
            sample = static_cast<float>(out * wet + dry * dryLevel);
            side_ = !side_;
        }
    }

private:
    static constexpr std::array<int, 13> kMaxima = {7573, 7177, 6779, 5981, 5297, 4759, 4391,
                                                    4153, 3659, 3251, 2917, 2503, 2146};
    static constexpr double kGolden = 0.6180339887498949;
    struct Ring {
        std::vector<double> values;
        int delay = 0;
        int position = 1;
        int stepBack(int p) const { return (p <= 0 || p - 1 > delay) ? delay : p - 1; }
    };
    struct Modulator {
        double f;
        double v;
    };
    Ring pre_{std::vector<double>(7574, 0.0)};
    Ring diffuserA_{std::vector<double>(2347, 0.0)};
    Ring diffuserB_{std::vector<double>(1333, 0.0)};
    std::array<Ring, 13> lines_;
    std::array<std::array<int, 3>, 13> taps_ = [] {
        std::array<std::array<int, 3>, 13> taps{};
        taps.fill({1, 2, 3});
        return taps;
    }();
    std::array<Modulator, 13> modulators_{};
    double bass_ = 0;
    std::array<std::array<long double, 5>, 2> ladder_{};
    long double shared_ = 0;
    bool side_ = true;
    double energy_ = 0;
};

TEST(NonlinearSpaceReverb, FollowsThePlainPerFrameForm) {
    struct Call {
        std::size_t frames;
        std::vector<float> parameters;  // SampleRate, Livenes, Treble, Bass, Nonlin, Dry/Wet
    };
    // Rate changes shorten and lengthen the lines (their taps wrap apart); calls end inside chunks; the
    // last call takes every modulator past its turn.
    const std::vector<Call> calls = {{4000, {0.3f, 0.5f, 0.5f, 0.5f, 0.5f, 1.0f}},
                                     {1, {0.3f, 0.5f, 0.5f, 0.5f, 0.5f, 1.0f}},
                                     {3000, {0.0f, 0.9f, 0.2f, 0.8f, 1.0f, 0.6f}},
                                     {2999, {0.6f, 0.1f, 0.9f, 0.1f, 0.0f, 1.0f}},
                                     {5000, {0.3f, 0.5f, 0.5f, 0.5f, 0.8f, 0.3f}},
                                     {40000, {0.9f, 0.7f, 0.6f, 0.3f, 0.6f, 1.0f}}};
    for (const int channels : {1, 2}) {
        SCOPED_TRACE(channels);
        NonlinearSpaceReverb effect;
        ASSERT_TRUE(effect.setAudioParameters(static_cast<std::uint8_t>(channels), 44100));
        std::vector<PlainSpaceReverb> plain(static_cast<std::size_t>(channels));
        std::mt19937 random(5);
        std::uniform_real_distribution<float> noise(0.05f, 0.5f);
        Deviation deviation;
        for (const Call& call : calls) {
            const auto& v = call.parameters;
            setFloats(effect, {v[0], v[1], v[2], v[3], v[4], v[5]});
            std::vector<float> input(call.frames * static_cast<std::size_t>(channels));
            for (std::size_t i = 0; i < input.size(); ++i) {
                input[i] = (i % 2 == 0 ? 1.0f : -1.0f) * noise(random);  // never tiny: no residue
            }
            std::vector<float> expected = input;
            for (int c = 0; c < channels; ++c) {
                plain[static_cast<std::size_t>(c)].filter(expected, channels, c, effect, v[1], v[4], v[5]);
            }
            deviation.add(once(effect, input), expected);
        }
        // The effect's dither adds d - s, each below one float unit of its own sample, so below two units
        // at the loudest level; the reference rounds once more (half a unit), and the effect's ladder in
        // double precision strays from the extended one by about 1e-15. A modulator turning one frame
        // late already strays by five units or more.
        const auto loudest = static_cast<float>(deviation.level);
        EXPECT_LE(deviation.worst, 3.0 * (std::nextafter(loudest, INFINITY) - loudest));
        EXPECT_GT(deviation.level, 0.1);
    }
}

// The recursive effects carry their state (line positions and their wrap, alternating filter states,
// chunking inside a call) from one call to the next: cutting the input into uneven blocks must give
// what one call gives. The reverbs' dithers draw from shared generators, hence their small tolerance;
// a lost or misplaced state shows as errors of the signal's own size.
TEST(SonabaseBlocks, UnevenBlocksGiveWhatOneCallGives) {
    struct Case {
        const char* name;
        std::function<AudioEffect*()> make;
        std::vector<float> parameters;
        double tolerance;
    };
    const Case cases[] = {
        {"Highpass", [] { return new Highpass(); }, {0.6f, 0.8f, 0.7f}, 0.0},
        {"Lowpass", [] { return new Lowpass(); }, {0.3f, 0.2f, 1.0f}, 0.0},
        {"MVEffect", [] { return new MVEffect(); }, {0.12f, 0.2f, 0.6f, 1.0f, 1.0f}, 1e-5},
        {"NonlinearSpaceReverb", [] { return new NonlinearSpaceReverb(); }, {0.1f, 0.5f, 0.5f, 0.5f, 0.5f, 1.0f}, 1e-5},
    };
    constexpr std::size_t kFrames = 9000;  // past the wrap of every running line and past their joint delay
    std::vector<float> input(2 * kFrames);
    std::mt19937 random(3);
    std::uniform_real_distribution<float> noise(-0.4f, 0.4f);
    for (float& v : input) {
        v = noise(random);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<AudioEffect> whole(c.make());
        std::unique_ptr<AudioEffect> pieces(c.make());
        for (AudioEffect* e : {whole.get(), pieces.get()}) {
            ASSERT_TRUE(e->setAudioParameters(2, 44100));
            AudioEffectProperties list;
            for (float v : c.parameters) {
                list.addProperty(makeFloatProperty("", "", "", 0.0f, 0.0f, 0.0f, v));
            }
            e->updateAudioEffectProperties(&list);
        }
        const std::vector<float> expected = once(*whole, input);
        std::vector<float> got;
        std::size_t at = 0;
        for (std::size_t n : {1u, 7u, 333u, 1024u, 255u, 257u, 4000u}) {
            n = std::min(n, kFrames - at);
            const std::vector<float> block(input.begin() + static_cast<std::ptrdiff_t>(2 * at),
                                           input.begin() + static_cast<std::ptrdiff_t>(2 * (at + n)));
            const std::vector<float> out = once(*pieces, block);
            got.insert(got.end(), out.begin(), out.end());
            at += n;
        }
        const std::vector<float> rest(input.begin() + static_cast<std::ptrdiff_t>(2 * at), input.end());
        const std::vector<float> last = once(*pieces, rest);
        got.insert(got.end(), last.begin(), last.end());
        ASSERT_EQ(got.size(), expected.size());
        double worst = 0;
        for (std::size_t i = 0; i < got.size(); ++i) {
            worst = std::max(worst, std::fabs(static_cast<double>(got[i]) - expected[i]));
        }
        EXPECT_LE(worst, c.tolerance);
        EXPECT_GT(rms(expected, 2, kFrames - 1000, kFrames), 0.01) << "the effect still sounds at the end";
    }
}

}  // namespace
