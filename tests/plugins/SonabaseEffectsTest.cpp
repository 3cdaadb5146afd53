// The basic effects without tails: residue and dither conventions, the one-pole filters, echo, gain,
// pitch and the noise generator, and the factories of the bundle.
#include <gtest/gtest.h>

#include <QWidget>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <random>

#include "PluginTestSupport.h"
#include "SonabaseTestSupport.h"
#include "attr/AudioTestSignals.h"
#include "sonabase/Echo.h"
#include "sonabase/Equalizer.h"
#include "sonabase/GainPitch.h"
#include "sonabase/MVEffect.h"
#include "sonabase/Noise1.h"
#include "sonabase/NonlinearSpaceReverb.h"
#include "sonabase/OnePoleFilter.h"
#include "sonabase/SonabaseCommon.h"
#include "sonabase/SonabaseInfos.h"
#include "sonapan/Sonapan.h"

namespace {

using namespace sonabasetest;

// A fixed seed repeats the same samples with one standard library, but the distribution's exact
// values may differ between libraries. The tests therefore compare with the input and not with
// recorded numbers.
std::vector<float> sonabaseEffectsNoise(std::size_t n, float level, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> d(-level, level);
    std::vector<float> s(n);
    for (float& v : s) {
        v = d(random);
    }
    return s;
}

TEST(SonabaseResidue, CounterWrapsBeforeTheIncrementAndStaysTiny) {
    // 1700021 is the last counter value: a step takes 1700021 % 1700021 + 1 = 1. The residue of 1
    // stays 1 through each squaring, which gives 1 * 1e-16.
    sonabase::ResidueCounter counter{1700021};
    EXPECT_DOUBLE_EQ(sonabase::residueStep(counter), 1e-16);
    EXPECT_EQ(counter.load(), 1u);
    double largest = 0;
    for (int i = 0; i < 100000; ++i) {
        largest = std::max(largest, sonabase::residueStep(counter));
    }
    // The last stage is a remainder by 17, so a residue is at most 16 * 1e-16 = 1.6e-15. The small
    // factor allows for rounding.
    EXPECT_LE(largest, 1.6e-15 * (1 + 1e-9));
    EXPECT_GT(largest, 0.0);

    sonabase::ResidueCounter other{0};
    EXPECT_GT(sonabase::replaceTiny(0.0L, other), 0.0L) << "zero is replaced";
    EXPECT_EQ(other.load(), 1u);
    EXPECT_EQ(sonabase::replaceTiny(1e-30L, other), 1e-30L) << "1e-30 is kept";
    EXPECT_EQ(other.load(), 1u) << "a kept sample does not move the counter";
}

// The residue of a counter value comes from a table for the last four stages, and an effect may take
// a whole call's steps at once: both must give what stepping one by one gives.
TEST(SonabaseResidue, ReservedStepsAndTableMatchSteppingOneByOne) {
    auto plainResidue = [](std::uint32_t c) {
        // From 65536 up, c * c wraps modulo 2^32, and so can the next squaring. That wrap is part
        // of the expected value, so a wider type here would give other residues.
        std::uint32_t r = (c * c) % 170003u;
        r = (r * r) % 17011u;
        r = (r * r) % 1709u;
        r = (r * r) % 173u;
        r = (r * r) % 17u;
        // Multiplying twice by 1e-8 may differ in the last bit from one multiplication by 1e-16,
        // and the comparison below is exact.
        return static_cast<double>(r) * 1e-8 * 1e-8;
    };
    for (std::uint32_t c = 0; c <= 1700021u; c += 13u) {
        ASSERT_EQ(sonabase::residueFor(c), plainResidue(c)) << c;
    }
    // The pairs cover no step at all, the wrap on the first step, a wrap on the way, a full cycle
    // back to 1699990, and more than two cycles: 5 + 3400050 - 2 * 1700021 = 13.
    const std::pair<std::uint32_t, std::uint64_t> cases[] = {
        {0, 0}, {0, 1}, {0, 5000}, {1700021, 1}, {1700000, 100}, {1699990, 1700021}, {5, 3400050}};
    for (const auto& [start, count] : cases) {
        sonabase::ResidueCounter stepped{start};
        sonabase::ResidueCounter reserved{start};
        // Reserving returns the counter as it was before the steps, from which a caller can work
        // out each residue of its call.
        EXPECT_EQ(sonabase::reserveResidueSteps(reserved, count), start);
        std::uint32_t c = start;
        for (std::uint64_t i = 0; i < count; ++i) {
            const double r = sonabase::residueStep(stepped);
            // Steps run through 1 to 1700021; 0 occurs just as a starting value and is never
            // reached again.
            c = c % 1700021u + 1u;
            // Each step is taken, but just every 997th and the last one are compared. Because the
            // last is included, short runs are checked at their end too.
            if (i % 997 == 0 || i + 1 == count) {
                ASSERT_EQ(sonabase::residueCounterAfter(start, i + 1), c) << start << " + " << i + 1;
                ASSERT_EQ(sonabase::residueFor(c), r);
            }
        }
        EXPECT_EQ(reserved.load(), stepped.load()) << start << " + " << count;
    }
}

// Every effect that keeps recursive state turns digital silence into something other than zeros.
TEST(SonabaseResidue, SilenceNeverComesOutAsExactZeros) {
    const std::vector<std::function<AudioEffect*()>> makers = {
        [] { return new Highpass(); }, [] { return new Lowpass(); }, [] { return new MVEffect(); },
        [] { return new Noise1(); }, [] { return new NonlinearSpaceReverb(); }};
    for (const auto& make : makers) {
        std::unique_ptr<AudioEffect> effect(make());
        ASSERT_TRUE(effect->setAudioParameters(2, 44100));
        const auto out = once(*effect, std::vector<float>(2048, 0.0f));
        const auto zeros = std::count(out.begin(), out.end(), 0.0f);
        // Fewer zeros than samples means at least one sample is not zero, while the loop below
        // holds the output under 1e-6, or -120 dB.
        EXPECT_LT(zeros, static_cast<long>(out.size())) << typeid(*effect).name();
        for (float v : out) {
            ASSERT_LT(std::fabs(v), 1e-6f);
        }
    }
}

TEST(OnePoleFilter, HighpassAtItsDefaultsPassesTheInput) {
    Highpass effect;
    ASSERT_TRUE(effect.setAudioParameters(1, 44100));
    std::vector<float> input = sonabaseEffectsNoise(4000, 0.8f, 1);
    // Exact zeros at the start bring in the replacement of tiny samples, which is where output and
    // input may differ.
    std::fill(input.begin(), input.begin() + 100, 0.0f);
    const auto out = once(effect, input);
    for (std::size_t i = 0; i < input.size(); ++i) {
        // For samples above about 1e-7 this tolerance is less than one float step, so there the
        // output has to equal the input.
        ASSERT_NEAR(out[i], input[i], 1.61e-15) << i;  // 1.6e-15 as a float
    }
}

TEST(OnePoleFilter, LowpassAtItsDefaultsFollowsTheLevel) {
    Lowpass effect;
    ASSERT_TRUE(effect.setAudioParameters(1, 44100));
    const auto input = sonabaseEffectsNoise(3000, 1.0f, 2);
    const auto out = once(effect, input);
    // Even and odd samples run through separate states, so each one is smoothed with the sample
    // two places before it.
    double states[2] = {0, 0};
    for (std::size_t i = 0; i < input.size(); ++i) {
        const double x = input[i];
        // The amount grows with the level: 1/3 near silence, 2/3 at |x| = 0.5 and 1 at full level,
        // where the output equals the input.
        const double k = 1.0 / 3.0 + 2.0 / 3.0 * std::fabs(x);
        double& s = states[i % 2];
        s = s * (1 - k) + x * k;
        ASSERT_NEAR(out[i], s, 1e-6) << i;
    }
}

// At level dependence 0.5 both filters are linear: y[m] = k x[m] + (1 - k) y[m - 2].
TEST(OnePoleFilter, LinearAtHalfTightnessWithTheResponseOfItsRecursion) {
    struct Case {
        bool highpass;
        double hz;
        double gain;
    };
    // Amounts of the lowpass and the highpass at settings of 0.5 and 44100 Hz; the expected gains
    // follow from them.
    const double kl = 0.375;
    const double kh = 0.125;
    // 11025 Hz is a quarter of the rate, where x[m - 2] = -x[m]. The recursion then gives k / (2 -
    // k), for the lowpass 0.375 / 1.625 = 0.231. The highpass is the input less that, 1.75 / 1.875
    // = 0.933.
    const Case cases[] = {{false, 50, 1.0},
                          {false, 11025, kl / (2 - kl)},
                          {true, 11025, 2 * (1 - kh) / (2 - kh)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hz);
        std::unique_ptr<OnePoleFilter> effect(c.highpass ? static_cast<OnePoleFilter*>(new Highpass())
                                                         : new Lowpass());
        ASSERT_TRUE(effect->setAudioParameters(1, 44100));
        setFloats(*effect, {0.5f, 0.5f, 1.0f});
        const auto input = tone(44100, c.hz, 44100);
        const auto out = once(*effect, input);
        // Measured over the second half, when the start from empty states has died away.
        EXPECT_NEAR(rms(out, 1, 22050, 44100) / rms(input, 1, 22050, 44100), c.gain, 0.01 * c.gain);
    }
    Highpass high;
    ASSERT_TRUE(high.setAudioParameters(1, 44100));
    setFloats(high, {0.5f, 0.5f, 1.0f});
    const auto out = once(high, std::vector<float>(4000, 0.5f));
    // The error shrinks by 1 - 0.125 = 0.875 every two samples, so after 3000 samples nothing
    // measurable of the constant is left.
    for (std::size_t i = 3000; i < out.size(); ++i) {
        ASSERT_LT(std::fabs(out[i]), 1e-6) << "a constant is removed";
    }
}

TEST(OnePoleFilter, DoubleRateHalvesTheAmountAndDryWetMixes) {
    Lowpass effect;
    setFloats(effect, {0.5f, 0.3f, 1.0f});
    ASSERT_TRUE(effect.setAudioParameters(1, 44100));
    const double at44 = effect.amount();
    // A new rate must recompute the amount from the settings already stored; they are not set
    // again here.
    ASSERT_TRUE(effect.setAudioParameters(1, 88200));
    EXPECT_NEAR(effect.amount(), at44 / 2, 1e-12);

    const auto input = sonabaseEffectsNoise(2000, 0.7f, 3);
    Lowpass full;
    Lowpass half;
    ASSERT_TRUE(full.setAudioParameters(1, 44100));
    ASSERT_TRUE(half.setAudioParameters(1, 44100));
    // The other effect runs at its defaults, so the comparison rests on 1.0 and 1.0 having the
    // same effect as those. The third value is the wet share.
    setFloats(half, {1.0f, 1.0f, 0.5f});
    const auto wet = once(full, input);
    const auto mixed = once(half, input);
    for (std::size_t i = 0; i < input.size(); ++i) {
        ASSERT_NEAR(mixed[i], 0.5 * wet[i] + 0.5 * input[i], 1e-6) << i;
    }
}

TEST(OnePoleFilter, RefusesMoreThanEightChannelsAndWaitsForSetup) {
    Lowpass effect;
    // 900 samples divide evenly by three channels, so the last run below gets 300 whole frames.
    const auto input = sonabaseEffectsNoise(900, 0.5f, 4);
    EXPECT_EQ(once(effect, input), input) << "before setup the buffer is left alone";
    EXPECT_FALSE(effect.setAudioParameters(9, 44100));
    // The refused setup must not leave the filter half prepared: the buffer still passes
    // unchanged.
    EXPECT_EQ(once(effect, input), input);
    EXPECT_TRUE(effect.setAudioParameters(3, 44100));
    EXPECT_NE(once(effect, input), input);
}

TEST(Echo, ImpulseRepeatsAfterTheDelay) {
    struct Case {
        int channels;
        std::vector<int> params;  // delay, volume, repeat; empty: defaults
        std::size_t first;        // frame of the first echo
        float firstLevel;
        std::size_t second;
        float secondLevel;
    };
    // The delays fit (delay + 1) / 1000 seconds, cut to whole frames: 338 * 44.1 = 14905.8 gives
    // 14905, and 999 gives exactly one second, 44100. The second echo comes after twice the delay
    // at 0.06.
    const Case cases[] = {
        {1, {}, 14905, 1.0f, 29810, 0.06f},
        {1, {999, 100, 5}, 44100, 1.0f, 88200, 0.06f},
        {1, {5000, 100, 5}, 44100, 1.0f, 88200, 0.06f},  // above the range: acts as 999
        {2, {}, 14905, 1.0f, 29810, 0.06f},
        {1, {337, 0, 5}, 14905, 0.0f, 29810, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.channels << " ch, delay " << (c.params.empty() ? 337 : c.params[0]));
        Echo effect;
        if (!c.params.empty()) {
            setInts(effect, {c.params[0], c.params[1], c.params[2]});
        }
        ASSERT_TRUE(effect.setAudioParameters(static_cast<std::uint8_t>(c.channels), 44100));
        const std::size_t frames = 100000;
        const auto input = impulse(frames, c.channels);
        // Neither delay is a multiple of 999, so the echoes fall inside later blocks and need the
        // history to carry over between calls.
        const auto out = plugintest::runBlocks(effect, input, c.channels, 999);
        ASSERT_EQ(out.size(), input.size());
        const auto at = [&](std::size_t frame, int ch) { return out[frame * c.channels + ch]; };
        EXPECT_FLOAT_EQ(at(0, 0), 1.0f);
        EXPECT_FLOAT_EQ(at(c.first, 0), c.firstLevel);
        EXPECT_NEAR(at(c.second, 0), c.secondLevel, 1e-6);
        double elsewhere = 0;
        for (std::size_t f = 1; f < frames; ++f) {
            for (int ch = 0; ch < c.channels; ++ch) {
                // Just channel 0 is excused at the echo frames, so an echo that leaks into the
                // other channel counts as sound elsewhere. The third echo is skipped as well, and
                // later ones have to stay under 1e-2.
                if (ch == 0 && (f == c.first || f == c.second || f == c.second + (c.second - c.first))) {
                    continue;
                }
                elsewhere = std::max(elsewhere, static_cast<double>(std::fabs(at(f, ch))));
            }
        }
        EXPECT_LT(elsewhere, 1e-2) << "nothing else sounds, and stereo echoes stay on their side";
    }
}

// The effect has no history before setup nor after a refused one, and filtering must then pass the
// input through unchanged.
TEST(Echo, LeavesTheBufferAloneWithoutHistory) {
    Echo effect;
    const auto input = impulse(100);
    EXPECT_EQ(once(effect, input), input);
    EXPECT_FALSE(effect.setAudioParameters(0, 44100));
    EXPECT_EQ(effect.historyLength(), 0u);
    EXPECT_EQ(once(effect, input), input);
}

TEST(Gain, ScalesEverySampleWithoutClipping) {
    struct Case {
        float factor;
        float in;
        float out;
    };
    for (const Case& c : {Case{1.2f, 0.5f, 0.6f}, {5.0f, 0.5f, 2.5f}, {0.0f, 0.5f, 0.0f}}) {
        Gain effect;
        setFloats(effect, {c.factor});
        // 5.0 * 0.5 = 2.5 has to come out as it is, although it lies beyond full scale.
        EXPECT_FLOAT_EQ(once(effect, {c.in, -c.in})[0], c.out) << c.factor;
    }
    Gain twice;
    setFloats(twice, {2.0f});
    const auto input = sonabaseEffectsNoise(1000, 0.3f, 5);
    // Doubling the samples is 20 * log10(2) = 6.02 dB.
    EXPECT_NEAR(20 * std::log10(rms(once(twice, input), 1, 0, 1000) / rms(input, 1, 0, 1000)), 6.02, 0.01);

    Gain nearlyOne;
    // 1.000001 is several float steps away from 1, so a real multiplication would change samples.
    // Output that is the same bit for bit shows that a factor this close counts as 1.
    setFloats(nearlyOne, {1.000001f});
    const auto same = once(nearlyOne, input);
    EXPECT_EQ(std::memcmp(same.data(), input.data(), input.size() * sizeof(float)), 0);
}

TEST(Gain, DecibelConversions) {
    EXPECT_EQ(Gain::mul_to_db(0.0f), -std::numeric_limits<float>::infinity());
    EXPECT_NEAR(Gain::mul_to_db(10.0f), 20.0f, 1e-5);
    EXPECT_NEAR(Gain::db_to_mul(20.0f), 10.0f, 1e-5);
    // NaN and infinity turn into a gain of 0, so a bad level gives silence and does not spread
    // through the samples.
    EXPECT_EQ(Gain::db_to_mul(std::nanf("")), 0.0f);
    EXPECT_EQ(Gain::db_to_mul(std::numeric_limits<float>::infinity()), 0.0f);
}

TEST(Pitch, ShiftsATonesFrequencyAndKeepsTheLength) {
    const auto input = audiotest::sine(4 * 44100, 440, 2, 0.5f);
    for (const auto& [factor, hz] : {std::pair{2.0f, 880.0}, {0.5f, 220.0}}) {
        SCOPED_TRACE(factor);
        Pitch effect;
        setFloats(effect, {factor});
        const auto out = plugintest::runBlocks(effect, input, 2, 1024);
        const std::size_t frames = out.size() / 2;
        // The shift changes the frequency but not the duration; the frame count may be off by 1
        // percent.
        EXPECT_NEAR(static_cast<double>(frames), 4 * 44100.0, 0.01 * 4 * 44100);
        // Estimated over the middle half, away from the start and the flushed end.
        EXPECT_NEAR(audiotest::estimateFrequencyHz(out, 2, frames / 4, 3 * frames / 4), hz, 0.01 * hz);
    }
    Pitch fresh;
    EXPECT_TRUE(once(fresh, std::vector<float>(2 * 64, 0.25f)).empty()) << "a short first block stays inside";

    Pitch clamped;
    setFloats(clamped, {0.0f});
    EXPECT_NEAR(clamped.factor(), Pitch::kMinPitch, 1e-7) << "a pitch of 0 never reaches the shifter";
    EXPECT_FALSE(clamped.setAudioParameters(9, 44100));
}

TEST(Noise1, WithoutNoiseTheDistanceIsAMovingAverage) {
    const auto input = sonabaseEffectsNoise(2000, 0.9f, 6);
    for (const float distance : {0.0f, 1.0f}) {
        SCOPED_TRACE(distance);
        Noise1 effect;
        setFloats(effect, {distance, 0.0f});
        const auto out = once(effect, input);
        // A distance of 0 averages one sample, which is the input itself, and a distance of 1
        // averages ten.
        const std::size_t length = distance == 0.0f ? 1 : 10;
        for (std::size_t i = 0; i < input.size(); ++i) {
            double sum = 0;
            for (std::size_t k = 0; k < length && k <= i; ++k) {
                sum += input[i - k];
            }
            // The sum is divided by the full length from the start, as if zeros came before the
            // input. At distance 1 the first output is input[0] / 10.
            ASSERT_NEAR(out[i], sum / static_cast<double>(length), 1e-5) << i;
        }
    }
}

TEST(Noise1, AddsNoiseThatFollowsTheInputAndReloadsAfterClear) {
    Noise1 effect;
    setFloats(effect, {0.0f, 1.0f});
    ASSERT_TRUE(effect.setAudioParameters(1, 44100));
    // A single sample is enough to show the reload, as the position is read before more audio runs
    // the countdown on.
    once(effect, {0.0f});
    EXPECT_EQ(effect.position(0), 100000000) << "the first sample reloads the countdown";
    const auto quiet = once(effect, std::vector<float>(4096, 0.0f));
    const auto loud = once(effect, sonabaseEffectsNoise(4096, 1.0f, 7));
    EXPECT_LT(rms(quiet, 1, 0, 4096), 1e-6);
    // The first half of the loud run is left out, so the noise has had time to follow the input.
    EXPECT_GT(rms(loud, 1, 2048, 4096), 1000 * rms(quiet, 1, 0, 4096)) << "loud input brightens the noise";
    effect.clear();
    // The value after clear is one below the reloaded one, so the two states can be told apart.
    EXPECT_EQ(effect.position(0), 99999999);
}

// Every parameter of every effect is held to its range; an entry of the wrong type or a missing one
// keeps the value.
TEST(SonabaseParameters, UpdatesClampToTheRangeAndKeepMistypedEntries) {
    const std::vector<std::function<AudioEffect*()>> makers = {
        [] { return new Echo(); },     [] { return new MVEffect(); },
        [] { return new Lowpass(); },  [] { return new Gain(); },
        [] { return new Pitch(); },    [] { return new NonlinearSpaceReverb(); },
        [] { return new Equalizer(); }, [] { return new Noise1(); },
        [] { return new Highpass(); }, [] { return new Sonapan(); }};
    for (const auto& make : makers) {
        std::unique_ptr<AudioEffect> effect(make());
        SCOPED_TRACE(typeid(*effect).name());
        std::unique_ptr<AudioEffectProperties> before(effect->getAudioEffectProperties());
        const unsigned n = before->getPropertySize();
        ASSERT_GT(n, 0u);

        AudioEffectProperties wrong;  // bools where numbers belong, and one entry short
        // Stops one short of n, so the last parameter has no entry at all while the others meet
        // one of the wrong type.
        for (unsigned i = 0; i + 1 < n; ++i) {
            wrong.addProperty(new AudioEffectBoolProperty());
        }
        effect->updateAudioEffectProperties(&wrong);
        // A null list must be accepted and change nothing, just like the mistyped one.
        effect->updateAudioEffectProperties(nullptr);
        std::unique_ptr<AudioEffectProperties> kept(effect->getAudioEffectProperties());
        for (unsigned i = 0; i < n; ++i) {
            // Both readings are compared for each index, so the loop needs no look at the entry's
            // type.
            EXPECT_EQ(kept->getPropertyFloatValue(i), before->getPropertyFloatValue(i)) << i;
            EXPECT_EQ(kept->getPropertyIntValue(i), before->getPropertyIntValue(i)) << i;
        }

        for (const double push : {1e6, -1e6}) {
            AudioEffectProperties extreme;
            for (unsigned i = 0; i < n; ++i) {
                if (before->getPropertyType(i) == AudioEffectProperty::Int) {
                    // The entry's own minimum and maximum are 0, so the limits expected below can
                    // come just from the effect's own ranges and not from the list.
                    extreme.addProperty(makeIntProperty("", "", "", 0, 0, 0, static_cast<int>(push)));
                } else {
                    extreme.addProperty(makeFloatProperty("", "", "", 0, 0, 0, static_cast<float>(push)));
                }
            }
            effect->updateAudioEffectProperties(&extreme);
            std::unique_ptr<AudioEffectProperties> after(effect->getAudioEffectProperties());
            for (unsigned i = 0; i < n; ++i) {
                if (before->getPropertyType(i) == AudioEffectProperty::Int) {
                    // The list read before the updates supplies the limits: 1e6 must end at the
                    // maximum and -1e6 at the minimum.
                    EXPECT_EQ(after->getPropertyIntValue(i),
                              push > 0 ? before->getPropertyIntMax(i) : before->getPropertyIntMin(i));
                } else {
                    EXPECT_EQ(after->getPropertyFloatValue(i),
                              push > 0 ? before->getPropertyFloatMax(i) : before->getPropertyFloatMin(i));
                }
            }
        }
    }
}

TEST(SonabaseInfos, TableOfTheNineEffects) {
    struct Row {
        const char* id;
        const char* name;
        const char* description;
        bool flag;
    };
    // The rows are indexed by effect number, so they must stay in the order of makeEffectInfo and
    // be as many as kEffectCount. IDs are compared with their case, and a name may differ from its
    // ID, as with Reverb.
    const Row rows[] = {{"echo", "Echo", "echo-desc", false},
                        {"MVEffect", "MVEffect", "MVEffect-desc", true},
                        {"Lowpass", "Lowpass", "Lowpass-desc", true},
                        {"gain", "Gain", "gain-desc", true},
                        {"pitch", "Pitch", "Pitch-desc", false},
                        {"NonlinearSpaceReverb", "Reverb", "NonlinearSpaceReverb-desc", true},
                        {"Equalizer", "Equalizer", "Equalizer-desc", true},
                        {"noise1", "Noise", "noise1-desc", false},
                        {"Highpass", "Highpass", "Highpass-desc", true}};
    // creatUI makes widgets below, and Qt needs its application before the first of them.
    plugintest::qtApp();
    for (int i = 0; i < sonabase::kEffectCount; ++i) {
        SCOPED_TRACE(i);
        std::unique_ptr<AudioEffectInfo> info(sonabase::makeEffectInfo(i));
        ASSERT_NE(info, nullptr);
        EXPECT_STREQ(info->getEffectID(), rows[i].id);
        EXPECT_STREQ(info->getEffectName(), rows[i].name);
        EXPECT_STREQ(info->getEffectdescription(), rows[i].description);
        EXPECT_FALSE(info->flag0);
        EXPECT_EQ(info->flag1, rows[i].flag);
        EXPECT_FALSE(info->flag2);
        std::unique_ptr<AudioEffect> effect(info->creatAudioEffect());
        ASSERT_NE(effect, nullptr);
        std::unique_ptr<QWidget> first(static_cast<QWidget*>(effect->creatUI()));
        // Both panels are alive at once, so different addresses prove two objects; after a delete
        // the same address could come back. Declared after the effect, they are also destroyed
        // before it.
        std::unique_ptr<QWidget> second(static_cast<QWidget*>(effect->creatUI()));
        ASSERT_NE(first, nullptr);
        EXPECT_NE(first.get(), second.get()) << "every call makes a new panel";
    }
    // Nine is the first number past the table; numbers outside it on either side give null.
    EXPECT_EQ(sonabase::makeEffectInfo(9), nullptr);
    EXPECT_EQ(sonabase::makeEffectInfo(-1), nullptr);
}

}  // namespace
