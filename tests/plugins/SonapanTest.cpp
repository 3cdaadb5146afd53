// The auto-pan effect.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "SonabaseTestSupport.h"
#include "sonapan/Sonapan.h"
#include "sonapan/SonapanInfo.h"

namespace {

using namespace sonabasetest;

// period, smoothing, width
void setPan(Sonapan& effect, float period, float smoothing, float width) {
    // The order is fixed, since setFloats numbers the parameters by position.
    setFloats(effect, {period, smoothing, width});
}

// Left and right constant 1: the balance of frame f is left / (left + right).
std::vector<float> ones(std::size_t frames) {
    return std::vector<float>(frames * 2, 1.0f);
}

// With no width the balance rests at one half whatever the period. Each side then gets gain 1 and
// no delay, so the output must follow the input sample by sample, even for a period of 0.
TEST(Sonapan, WidthZeroKeepsUnityGainAndNoDelay) {
    for (const float period : {0.0f, 0.7f, 4.0f}) {
        Sonapan effect;
        setPan(effect, period, 0.3f, 0.0f);
        std::vector<float> input(2 * 6000);
        for (std::size_t i = 0; i < input.size(); ++i) {
            input[i] = static_cast<float>(std::sin(0.013 * static_cast<double>(i)));
        }
        const auto out = once(effect, input);
        for (std::size_t i = 0; i < input.size(); ++i) {
            ASSERT_NEAR(out[i], input[i], 1e-6) << period << " s, sample " << i;
        }
    }
}

TEST(Sonapan, PeriodSetsTheCycleAndAChangeKeepsThePosition) {
    Sonapan effect;
    setPan(effect, 0.1f, 0.5f, 1.0f);
    // A quarter second at 44100 Hz is 11025 frames. After 11024 the phase stands on the last frame
    // of the cycle, and one more frame wraps it to 0.
    once(effect, ones(11024));
    EXPECT_EQ(effect.state().phaseFrames, 11024u);
    once(effect, ones(1));
    EXPECT_EQ(effect.state().phaseFrames, 0u) << "0.1 s acts as 0.25 s: 11025 frames";

    Sonapan other;
    setPan(other, 1.0f, 0.5f, 0.5f);
    // 11025 of 44100 frames is a quarter of the cycle. Doubling the period makes the cycle 88200
    // frames, and the same quarter is then frame 22050.
    once(other, ones(11025));
    setPan(other, 2.0f, 0.5f, 0.5f);
    once(other, {});
    EXPECT_EQ(other.state().phaseFrames, 22050u) << "an empty block still rescales the phase";
}

TEST(Sonapan, BalanceFollowsTheWaveOfTheSmoothing) {
    struct Case {
        float smoothing;
        double (*target)(double f, double w);
        bool (*checked)(double f);
    };
    // Smoothing 0.5 gives a sine and 0.25 a wave with flat tops: at width 0.5 the balance sits at
    // 0.75 in the first half and 0.25 in the second. The flat wave is compared in the middle of
    // each half, away from the slopes between the levels.
    const Case cases[] = {
        {0.5f, [](double f, double w) { return (1 + w * std::sin(2 * M_PI * f)) / 2; },
         [](double) { return true; }},
        {0.25f, [](double f, double w) { return f < 0.5 ? (1 + w) / 2 : (1 - w) / 2; },
         [](double f) { return (f > 0.126 && f < 0.374) || (f > 0.626 && f < 0.874); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.smoothing);
        Sonapan effect;
        setPan(effect, 1.0f, c.smoothing, 0.5f);
        const auto out = once(effect, ones(2 * 44100));
        // With constant input a delayed sample equals an undelayed one, so the ratio shows the
        // gains alone. The first 300 frames are left out as start-up.
        for (std::size_t frame = 300; frame < 2 * 44100; frame += 37) {
            const double f = static_cast<double>(frame % 44100) / 44100.0;
            if (!c.checked(f)) {
                continue;
            }
            const double left = out[2 * frame];
            const double right = out[2 * frame + 1];
            ASSERT_NEAR(left / (left + right), c.target(f, 0.5), 1e-4) << "frame " << frame;
        }
    }
}

TEST(Sonapan, HeldBalanceSetsGainsAndDelaysTheFarSide) {
    Sonapan effect;
    setPan(effect, 1.0f, 0.25f, 0.5f);
    const std::size_t frames = 16000;
    std::vector<float> input(frames * 2);
    for (std::size_t f = 0; f < frames; ++f) {
        input[2 * f] = 1.0f;
        // The right channel rises by 1e-4 per frame, which turns a delay into a readable offset: a
        // sample that is late by D frames is lower by D * 1e-4.
        input[2 * f + 1] = static_cast<float>(f) * 1e-4f;
    }
    const auto out = once(effect, input);
    // At balance 0.75 the factor is 1 + 1 / sqrt(1.5), about 1.816, so the left gain is about
    // 1.362 and the right about 0.454. With 1 in place of 1.5 the factor is 2, which at balance
    // 0.5 gives the unity gain expected for width zero.
    const double law = 1 + 1 / std::sqrt(1.5);
    for (std::size_t f = 6000; f < frames; f += 101) {
        ASSERT_NEAR(out[2 * f], 0.75 * law, 1e-5) << f;
        // The far side lags by 110.25 frames, 2.5 ms at 44100 Hz. The quarter frame means the
        // delay must read between samples. At frame 6000 the expected value is 0.588975 * 0.454,
        // about 0.267.
        ASSERT_NEAR(out[2 * f + 1], (static_cast<double>(f) - 110.25) * 1e-4 * 0.25 * law, 1e-5) << f;
    }
}

// The first value is taken at once, as there is nothing to ramp from. After that a step is limited
// to the threshold: 0.9 towards 0.1 moves to 0.898. The next target, 0.8995, is 0.0015 away, which
// is within the threshold, so it is reached directly and ramping ends.
TEST(Sonapan, RampedBalanceTakesTheFirstTargetThenMovesSlowly) {
    RampedSample value;
    value.setRampingThreshold(0.002f);
    value.setWithRampingApplied(0.9f);
    EXPECT_EQ(static_cast<float>(value), 0.9f);
    value.setWithRampingApplied(0.1f);
    EXPECT_FLOAT_EQ(static_cast<float>(value), 0.898f);
    EXPECT_TRUE(value.ramping);
    value.setWithRampingApplied(0.8995f);
    EXPECT_FLOAT_EQ(static_cast<float>(value), 0.8995f);
    EXPECT_FALSE(value.ramping);

    // A jump of the width mid-stream reaches the channels at no more than 0.002 per frame.
    Sonapan effect;
    setPan(effect, 1.0f, 0.25f, 0.0f);
    // A quarter of the cycle, in the middle of the flat top, so the new width asks for balance 1
    // straight away. From 0.5 that takes 250 frames at 0.002 each; the 100 frames checked lie
    // wholly on the climb, from 0.502 to 0.7.
    once(effect, ones(11025));
    setPan(effect, 1.0f, 0.25f, 1.0f);
    const auto out = once(effect, ones(100));
    for (std::size_t f = 0; f < 100; ++f) {
        const double balance = out[2 * f] / (out[2 * f] + out[2 * f + 1]);
        ASSERT_NEAR(balance, 0.5 + 0.002 * static_cast<double>(f + 1), 1e-5) << f;
    }
}

TEST(Sonapan, OtherChannelCountsPassAndStereoResumes) {
    Sonapan effect;
    setPan(effect, 1.0f, 0.5f, 1.0f);
    once(effect, ones(1000));
    for (const std::uint8_t channels : {std::uint8_t{1}, std::uint8_t{6}}) {
        ASSERT_TRUE(effect.setAudioParameters(channels, 44100));
        // 6000 samples divide evenly into frames for both one and six channels.
        const auto input = ones(3000);
        EXPECT_EQ(once(effect, input), input);
    }
    EXPECT_FALSE(effect.setAudioParameters(0, 44100));
    EXPECT_EQ(effect.channels, 6) << "a refused call keeps the old values";
    ASSERT_TRUE(effect.setAudioParameters(2, 44100));
    once(effect, ones(500));
    // 1000 + 500: the passed blocks neither advance the phase nor reset it.
    EXPECT_EQ(effect.state().phaseFrames, 1500u);
}

TEST(Sonapan, InfoAndParameters) {
    SonapanInfo info;
    EXPECT_STREQ(info.getEffectID(), "Sonapan-id");
    EXPECT_STREQ(info.getEffectName(), "AutoPan");
    EXPECT_STREQ(info.getEffectdescription(), "Sonapan-desc");
    std::unique_ptr<AudioEffect> effect(info.creatAudioEffect());
    std::unique_ptr<AudioEffectProperties> list(effect->getAudioEffectProperties());
    ASSERT_EQ(list->getPropertySize(), 3u);
    const char* ids[] = {"period", "smoothing", "width"};
    // Each row holds minimum, maximum and starting value. The period may be set down to 0 although
    // shorter ones act as 0.25 s.
    const float values[][3] = {{0, 4, 0.5f}, {0.25f, 0.5f, 0.5f}, {0, 1, 0.5f}};
    for (unsigned i = 0; i < 3; ++i) {
        EXPECT_EQ(list->getPropertyID(i), ids[i]);
        EXPECT_EQ(list->getPropertyFloatMin(i), values[i][0]);
        EXPECT_EQ(list->getPropertyFloatMax(i), values[i][1]);
        EXPECT_EQ(list->getPropertyFloatValue(i), values[i][2]);
    }
}

}  // namespace
