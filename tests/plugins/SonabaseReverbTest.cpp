// The two reverbs of the basic effects: the allpass chain and the nonlinear space reverb.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <random>

#include "SonabaseTestSupport.h"
#include "sonabase/MVEffect.h"
#include "sonabase/NonlinearSpaceReverb.h"
#include "sonabase/OnePoleFilter.h"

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

TEST(NonlinearSpaceReverb, ProcessesOnlyTheFirstChannelOfEachFrame) {
    std::mt19937 random(8);
    std::uniform_real_distribution<float> d(-0.5f, 0.5f);
    std::vector<float> input(3 * 5000);
    for (float& v : input) {
        v = d(random);
    }
    for (const int channels : {2, 3}) {
        NonlinearSpaceReverb effect;
        ASSERT_TRUE(effect.setAudioParameters(static_cast<std::uint8_t>(channels), 44100));
        const auto out = once(effect, input);
        for (std::size_t i = 0; i < input.size(); ++i) {
            if (i % static_cast<std::size_t>(channels) != 0) {
                ASSERT_EQ(std::memcmp(&out[i], &input[i], sizeof(float)), 0) << channels << " ch, " << i;
            }
        }
    }
    NonlinearSpaceReverb mono;
    ASSERT_TRUE(mono.setAudioParameters(1, 44100));
    const std::vector<float> constant(3001, 0.5f);
    const auto out = once(mono, constant);
    for (std::size_t i = 0; i < 1681; ++i) {
        ASSERT_LT(std::fabs(out[i]), 1e-6) << "every mono sample is processed: " << i;
    }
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
