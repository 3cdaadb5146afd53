/*
 * Runs sine waves through the Sonatempo speed effect and checks the length, pitch and channel
 * layout of what comes out. Samples are interleaved, so a stereo buffer's size is halved to count
 * frames. Speed reaches the effect through setSpeed or through a "speed" entry in a property list,
 * and getSpeed shows which value was kept. Each test builds its own effect, so each starts from
 * the default speed of 1.5.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "PluginTestSupport.h"
#include "attr/AudioTestSignals.h"
#include "sonatempo/Sonatempo.h"
#include "sonatempo/SonatempoInfo.h"

namespace {

using plugintest::runBlocks;

TEST(Sonatempo, FreshEffectRunsAtOneAndAHalf) {
    Sonatempo effect;
    EXPECT_EQ(effect.getSpeed(), 1.5);
    EXPECT_TRUE(effect.changesLength);
    std::unique_ptr<AudioEffectProperties> list(effect.getAudioEffectProperties());
    ASSERT_EQ(list->getPropertySize(), 1u);
    EXPECT_EQ(list->getPropertyID(0), "speed");
    EXPECT_EQ(list->getPropertyFloatValue(0), 1.5f);
    EXPECT_EQ(list->getPropertyFloatMin(0), 0.2f);
    EXPECT_EQ(list->getPropertyFloatMax(0), 5.0f);
    AudioSampleBuffer flushed;
    effect.flush(flushed);
    EXPECT_TRUE(flushed.isEmpty());
}

TEST(Sonatempo, StreamLengthIsInputDividedBySpeed) {
    const auto input = audiotest::sine(10 * 1024, 440, 2, 0.4f);
    // The frames expected are 10240 / speed: 10240 / 2.0 = 5120 and 10240 / 0.5 = 20480.
    for (const auto& [speed, frames] : {std::pair{1.0, 10240}, {2.0, 5120}, {0.5, 20480}}) {
        Sonatempo effect;
        effect.setSpeed(speed);
        const auto out = runBlocks(effect, input, 2, 1024);
        EXPECT_NEAR(static_cast<double>(out.size() / 2), frames, 1.0) << "speed " << speed;
        EXPECT_EQ(out.size() % 2, 0u);
    }
}

TEST(Sonatempo, DoubleSpeedKeepsThePitch) {
    Sonatempo effect;
    effect.setSpeed(2.0);
    const auto out = runBlocks(effect, audiotest::sine(4 * 44100, 440, 2, 0.5f), 2, 1024);
    const size_t frames = out.size() / 2;
    // 176400 frames at double speed leave about 88200, so the middle half measured next is long
    // enough.
    ASSERT_GT(frames, 44100u);
    // The middle half leaves out the start and end of the stream. A speed-up that simply played
    // the samples faster would read 880 Hz, far outside the 4.4 Hz (1 %) allowed.
    EXPECT_NEAR(audiotest::estimateFrequencyHz(out, 2, frames / 4, frames * 3 / 4), 440.0, 4.4);
}

TEST(Sonatempo, UnusableStreamParametersKeepThePreviousOnes) {
    Sonatempo effect;
    EXPECT_FALSE(effect.setAudioParameters(0, 44100));
    EXPECT_FALSE(effect.setAudioParameters(2, 0));
    EXPECT_FALSE(effect.setAudioParameters(17, 44100));
    EXPECT_EQ(effect.channels, 2);
    EXPECT_EQ(effect.sampleRate, 44100);
    effect.setSpeed(1.0);
    const auto out = runBlocks(effect, audiotest::sine(4096, 440, 2), 2, 1024);
    EXPECT_NEAR(static_cast<double>(out.size() / 2), 4096, 1.0) << "still processed as stereo";
    EXPECT_TRUE(effect.setAudioParameters(1, 48000));
    EXPECT_EQ(effect.channels, 1);
}

TEST(Sonatempo, SpeedIsClampedToItsRangeAndKeptWhenMissingOrMistyped) {
    struct Case {
        const char* what;
        AudioEffectProperty* entry;
        double speed;
    };
    // Values outside 0.2 to 5.0 land on the nearer bound (-3 gives 0.2, 9 gives 5.0); NaN, an
    // entry of the wrong type and a missing entry leave the default 1.5 alone.
    const Case cases[] = {
        {"zero", makeFloatProperty("speed", "", "", 0.2f, 5.0f, 0.01f, 0.0f), 0.2},
        {"negative", makeFloatProperty("speed", "", "", 0.2f, 5.0f, 0.01f, -3.0f), 0.2},
        {"nine", makeFloatProperty("speed", "", "", 0.2f, 5.0f, 0.01f, 9.0f), 5.0},
        {"two", makeFloatProperty("speed", "", "", 0.2f, 5.0f, 0.01f, 2.0f), 2.0},
        {"not a number", makeFloatProperty("speed", "", "", 0.2f, 5.0f, 0.01f, std::nanf("")), 1.5},
        {"mistyped", makeIntProperty("speed", "", "", 0, 5, 1, 3), 1.5},
        {"missing", nullptr, 1.5},
    };
    for (const Case& c : cases) {
        Sonatempo effect;
        AudioEffectProperties list;
        if (c.entry != nullptr) {
            list.addProperty(c.entry);
        }
        effect.updateAudioEffectProperties(&list);
        EXPECT_DOUBLE_EQ(effect.getSpeed(), c.speed) << c.what;
    }
}

TEST(Sonatempo, InfoDescribesTheEffect) {
    SonatempoInfo info;
    EXPECT_STREQ(info.getEffectID(), "Sonatempo-id");
    EXPECT_STREQ(info.getEffectName(), "Speed Change");
    EXPECT_STREQ(info.getEffectdescription(), "Sonatempo-desc");
    std::unique_ptr<AudioEffect> effect(info.creatAudioEffect());
    EXPECT_TRUE(effect->changesLength);
}

}  // namespace
