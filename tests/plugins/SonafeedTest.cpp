/*
 * Checks the crossfeed effect from two sides: the settings that reach its processor, read back
 * through the processor getters, and the audio it produces. Settings enter as a two-entry list,
 * cut frequency first and feed second, and the feed is held in tenths of a decibel. A new sample
 * rate is taken over by the processor at the next settings update, so the order of those two calls
 * matters. The audio tests compare against the untouched input for channel counts that pass
 * through, and against FFmpeg's bs2b filter for stereo.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <random>

#include "PluginTestSupport.h"
#include "attr/AudioTestSignals.h"
#include "sonafeed/Sonafeed.h"
#include "sonafeed/SonafeedInfo.h"
#include "support/MediaFixtures.h"
#include "support/ScratchDir.h"

namespace {

using plugintest::runBlocks;

// Entries are recognised by position and type, not by name: the callers leave the names empty and
// the values still take effect. Swapping the two arguments would therefore make both entries
// mistyped.
void update(Sonafeed& effect, AudioEffectProperty* cut, AudioEffectProperty* feed) {
    AudioEffectProperties list;
    list.addProperty(cut);
    list.addProperty(feed);
    effect.updateAudioEffectProperties(&list);
}

// Left a tone, right noise: crossfeed makes each side carry some of the other.
std::vector<float> stereoInput(size_t frames) {
    // The sine fills both channels and the loop then overwrites the right one. With the fixed
    // seed, equal lengths give equal input.
    std::vector<float> s = audiotest::sine(frames, 440, 2, 0.5f);
    std::mt19937 random(3);
    std::uniform_real_distribution<float> noise(-0.3f, 0.3f);
    for (size_t f = 0; f < frames; ++f) {
        s[f * 2 + 1] = noise(random);
    }
    return s;
}

TEST(Sonafeed, DefaultsAre400HzAndOneDecibel) {
    Sonafeed effect;
    std::unique_ptr<AudioEffectProperties> list(effect.getAudioEffectProperties());
    ASSERT_EQ(list->getPropertySize(), 2u);
    EXPECT_EQ(list->getPropertyID(0), "cut frequency");
    EXPECT_EQ(list->getPropertyIntValue(0), 400);
    EXPECT_EQ(list->getPropertyIntMin(0), 300);
    EXPECT_EQ(list->getPropertyIntMax(0), 2000);
    EXPECT_EQ(list->getPropertyID(1), "Bs2b");
    EXPECT_EQ(list->getPropertyFloatValue(1), 1.0f);
    EXPECT_EQ(effect.processorCutFrequency(), 400);
    // The processor counts the feed in tenths of a decibel, so 1.0 dB appears as 10.
    EXPECT_EQ(effect.processorFeedLevel(), 10);
    EXPECT_EQ(effect.processorSampleRate(), 44100);
}

// The feed is multiplied by ten and cut to a whole number: 4.56 becomes 45, and the list then
// shows 4.5 and not the value passed in. Clamping limits the cut to 300..2000 and the feed to
// 10..150, so 20 dB becomes 150 and 0.5 dB becomes 10. In the last row the types are swapped; both
// entries are skipped and the defaults 400 and 10 remain.
TEST(Sonafeed, UpdateTruncatesTheFeedClampsBothAndKeepsMistypedEntries) {
    struct Case {
        const char* what;
        AudioEffectProperty* cut;
        AudioEffectProperty* feed;
        int fcut, feedLevel;
        float feedShown;
    };
    const Case cases[] = {
        {"in range", makeIntProperty("", "", "", 300, 2000, 1, 1200),
         makeFloatProperty("", "", "", 1, 15, 0.1f, 4.5f), 1200, 45, 4.5f},
        {"feed truncated", makeIntProperty("", "", "", 300, 2000, 1, 1200),
         makeFloatProperty("", "", "", 1, 15, 0.1f, 4.56f), 1200, 45, 4.5f},
        {"above", makeIntProperty("", "", "", 300, 2000, 1, 5000),
         makeFloatProperty("", "", "", 1, 15, 0.1f, 20.0f), 2000, 150, 15.0f},
        {"below", makeIntProperty("", "", "", 300, 2000, 1, 100),
         makeFloatProperty("", "", "", 1, 15, 0.1f, 0.5f), 300, 10, 1.0f},
        {"mistyped", makeFloatProperty("", "", "", 300, 2000, 1, 1200),
         makeIntProperty("", "", "", 1, 15, 1, 4), 400, 10, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Sonafeed effect;
        update(effect, c.cut, c.feed);
        EXPECT_EQ(effect.processorCutFrequency(), c.fcut);
        EXPECT_EQ(effect.processorFeedLevel(), c.feedLevel);
        std::unique_ptr<AudioEffectProperties> list(effect.getAudioEffectProperties());
        EXPECT_EQ(list->getPropertyIntValue(0), c.fcut);
        EXPECT_EQ(list->getPropertyFloatValue(1), c.feedShown);
    }
}

// setAudioParameters accepts the rate but leaves the processor at 44100. It is the settings update
// that passes the rate on, so a caller that changes the rate must send the settings again for the
// filter to follow.
TEST(Sonafeed, NewRateReachesTheProcessorOnlyWithTheNextUpdate) {
    Sonafeed effect;
    EXPECT_TRUE(effect.setAudioParameters(2, 48000));
    EXPECT_EQ(effect.processorSampleRate(), 44100);
    update(effect, makeIntProperty("", "", "", 300, 2000, 1, 700),
           makeFloatProperty("", "", "", 1, 15, 0.1f, 3.0f));
    EXPECT_EQ(effect.processorSampleRate(), 48000);
}

TEST(Sonafeed, KeepsTheLengthAndPassesOtherChannelCountsUnchanged) {
    Sonafeed effect;
    const auto stereo = stereoInput(1024);
    std::vector<size_t> perBlock;
    const auto out = runBlocks(effect, stereo, 2, 1024, &perBlock);
    // Unlike an effect that gathers fixed runs, this one returns all 1024 frames from the filter
    // call itself and leaves nothing for flush.
    EXPECT_EQ(perBlock, (std::vector<size_t>{1024}));
    EXPECT_EQ(out.size(), stereo.size());
    // Guards against a stereo path that merely copies: the length checks above would pass for it
    // too.
    EXPECT_NE(std::memcmp(out.data(), stereo.data(), out.size() * sizeof(float)), 0);

    for (int channels : {1, 3}) {
        Sonafeed other;
        ASSERT_TRUE(other.setAudioParameters(static_cast<std::uint8_t>(channels), 44100));
        const auto input = audiotest::ramp(1000, channels, 1e-4f, -0.05f);
        const auto passed = runBlocks(other, input, channels, 1000);
        ASSERT_EQ(passed.size(), input.size());
        // Comparing bytes instead of values means that mono and three-channel audio must come
        // through without even a rounding difference.
        EXPECT_EQ(std::memcmp(passed.data(), input.data(), input.size() * sizeof(float)), 0) << channels;
    }
}

TEST(Sonafeed, MatchesTheFfmpegCrossfeedFilterOnTheSameInput) {
    ScratchDir dir;
    // The extra 17 frames keep the length from being a multiple of the block size: 132317 frames
    // are 129 blocks of 1024 and a last one of 221, so a short final block is covered as well.
    const auto input = stereoInput(3 * 44100 + 17);
    {
        // The inner scope closes the file before FFmpeg starts; otherwise part of the data could
        // still sit in the stream's buffer.
        std::ofstream raw(dir / "in.f32", std::ios::binary);
        raw.write(reinterpret_cast<const char*>(input.data()),
                  static_cast<std::streamsize>(input.size() * 4));
    }
    // Raw float data has no header, so format, rate and channel count are given before the input.
    // The filter takes the feed in tenths of a decibel, so feed=45 matches the 4.5 set on the
    // effect below.
    ASSERT_TRUE(
        fwtest::RunFfmpeg({"-f", "f32le", "-ar", "44100", "-ac", "2", "-i", dir / "in.f32", "-af",
                           "bs2b=fcut=1200:feed=45", "-f", "f32le", "-c:a", "pcm_f32le", dir / "out.f32"}));
    std::ifstream raw(dir / "out.f32", std::ios::binary);
    std::vector<float> reference(input.size());
    raw.read(reinterpret_cast<char*>(reference.data()), static_cast<std::streamsize>(reference.size() * 4));
    // A short read would leave zeros at the end of the reference, so the byte count is checked
    // before anything is compared.
    ASSERT_EQ(raw.gcount(), static_cast<std::streamsize>(reference.size() * 4));

    Sonafeed effect;
    update(effect, makeIntProperty("", "", "", 300, 2000, 1, 1200),
           makeFloatProperty("", "", "", 1, 15, 0.1f, 4.5f));
    const auto out = runBlocks(effect, input, 2, 1024);
    ASSERT_EQ(out.size(), reference.size());
    float worst = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        // Keeps the largest difference over both channels, so the single check at the end bounds
        // every sample.
        worst = std::max(worst, std::fabs(out[i] - reference[i]));
    }
    EXPECT_LE(worst, 1e-5f);
}

TEST(Sonafeed, InfoDescribesTheEffect) {
    SonafeedInfo info;
    EXPECT_STREQ(info.getEffectID(), "Sonafeed");
    EXPECT_STREQ(info.getEffectName(), "Bs2b");
    EXPECT_STREQ(info.getEffectdescription(), "Sonafeed-desc");
    EXPECT_TRUE(info.flag1);
    EXPECT_FALSE(info.flag0 || info.flag2);
}

}  // namespace
