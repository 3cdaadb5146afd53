/*
 * Drives the denoise effect through its public calls and checks what leaves filter and flush. The
 * effect works on runs of 441 frames: filter returns the whole runs it has gathered, and the
 * remainder stays inside until flush hands it back. Tests that care about this split either go
 * through runBlocks, which collects filter and flush output together, or call filter and flush by
 * hand on one buffer. Parameters go in as a property list and show up as getLevel, so mapping and
 * clamping are checked without audio. The noise and channel tests use fixed random seeds, which
 * makes their input the same on every run.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

#include "AudioEffectInfo.h"
#include "PluginTestSupport.h"
#include "attr/AudioTestSignals.h"
#include "sonaclean/DenoiseSpeex.h"
#include "sonaclean/DenoiseSpeexInfo.h"

namespace {

using plugintest::runBlocks;

// The channel count is set on the buffer before the data goes in. Samples are interleaved, and
// append counts bytes, hence the multiplication by sizeof(float).
AudioSampleBuffer bufferOf(const std::vector<float>& samples, int channels) {
    AudioSampleBuffer b;
    b.setChannels(channels);
    b.append(reinterpret_cast<const std::uint8_t*>(samples.data()), samples.size() * sizeof(float));
    return b;
}

// Measures channel 0 alone, over the half-open frame range [first, last). The range must not be
// empty, because the sum is divided by last - first.
double rms(const std::vector<float>& s, int channels, size_t first, size_t last) {
    double sum = 0;
    for (size_t f = first; f < last; ++f) {
        sum += static_cast<double>(s[f * channels]) * s[f * channels];
    }
    return std::sqrt(sum / static_cast<double>(last - first));
}

TEST(Sonaclean, OutputComesInWholeFramesOf441AndTheTailAtFlush) {
    DenoiseSpeex effect;
    std::vector<size_t> perBlock;
    const auto input = audiotest::ramp(4 * 1024, 2, 1e-6f);
    const auto out = runBlocks(effect, input, 2, 1024, &perBlock);
    // Leftover frames carry over between blocks. 1024 gives 2 * 441 = 882 and leaves 142; the next
    // two blocks see 1166 and 1308 frames, still 882 each, leaving 284 and 426. The fourth sees
    // 1450, enough for 3 * 441 = 1323. The last 127 frames arrive with flush, which the size check
    // below includes.
    EXPECT_EQ(perBlock, (std::vector<size_t>{882, 882, 882, 1323}));
    EXPECT_EQ(out.size(), input.size()) << "filter calls plus flush give every frame back";
}

// 100 frames are less than one run of 441, so filter must take them all in and leave the block
// empty. The byte comparison demands that flush returns the tail without any processing or
// rounding.
TEST(Sonaclean, ShortBlockWaitsAndFlushReturnsItUntouched) {
    DenoiseSpeex effect;
    AudioSampleBuffer flushed;
    effect.flush(flushed);
    EXPECT_TRUE(flushed.isEmpty()) << "a fresh effect holds nothing";

    const auto input = audiotest::ramp(100, 2, 1e-3f, -0.05f);
    AudioSampleBuffer block = bufferOf(input, 2);
    effect.filter(block);
    EXPECT_TRUE(block.isEmpty());
    effect.flush(flushed);
    ASSERT_EQ(flushed.size(), input.size() * sizeof(float));
    EXPECT_EQ(std::memcmp(flushed.data(), input.data(), flushed.size()), 0);
    // The buffer is emptied first so that anything a second flush added would show; the tail must
    // be given back once, not twice.
    flushed.clear();
    effect.flush(flushed);
    EXPECT_TRUE(flushed.isEmpty());
}

// The parameter runs from 0 to 60 and the level is the parameter minus 60: 45 gives -15. Values
// outside are clamped first, so 500 acts as 60 and gives 0, while -7 acts as 0 and gives -60. The
// float entry of 10 would give -50 if it were accepted; -30 shows that it was skipped.
TEST(Sonaclean, ParameterMapsToLevelClampedAndKeptWhenMissingOrMistyped) {
    struct Case {
        const char* what;
        AudioEffectProperty* entry;  // index 0 of the list, or null for an empty list
        int level;
    };
    const Case cases[] = {
        {"60 is no attenuation", makeIntProperty("DenoiseSpeex", "", "", 0, 60, 1, 60), 0},
        {"0 is the strongest", makeIntProperty("DenoiseSpeex", "", "", 0, 60, 1, 0), -60},
        {"45", makeIntProperty("DenoiseSpeex", "", "", 0, 60, 1, 45), -15},
        {"above the range", makeIntProperty("DenoiseSpeex", "", "", 0, 60, 1, 500), 0},
        {"below the range", makeIntProperty("DenoiseSpeex", "", "", 0, 60, 1, -7), -60},
        {"mistyped", makeFloatProperty("DenoiseSpeex", "", "", 0, 60, 1, 10), -30},
        {"missing", nullptr, -30},
    };
    for (const Case& c : cases) {
        // A new effect per case, so that -30 in the last two rows is the starting level and not
        // one left by an earlier row.
        DenoiseSpeex effect;
        AudioEffectProperties list;
        if (c.entry != nullptr) {
            list.addProperty(c.entry);
        }
        effect.updateAudioEffectProperties(&list);
        EXPECT_EQ(effect.getLevel(), c.level) << c.what;
    }
    // The reported parameter is on the 0 to 60 scale, not the level scale: the starting level of
    // -30 reads back as 30.
    DenoiseSpeex effect;
    std::unique_ptr<AudioEffectProperties> list(effect.getAudioEffectProperties());
    ASSERT_EQ(list->getPropertySize(), 1u);
    EXPECT_EQ(list->getPropertyID(0), "DenoiseSpeex");
    EXPECT_EQ(list->getPropertyIntValue(0), 30);
    EXPECT_EQ(list->getPropertyIntMin(0), 0);
    EXPECT_EQ(list->getPropertyIntMax(0), 60);
}

TEST(Sonaclean, SamplesBeyondFullScaleAreClipped) {
    DenoiseSpeex effect;
    // Exactly one run of 441 stereo frames, so a single filter call returns everything and no
    // flush is needed. Left is held at 1.5 and right at -1.5 to push against both limits.
    std::vector<float> input(441 * 2, 1.5f);
    for (size_t i = 1; i < input.size(); i += 2) {
        input[i] = -1.5f;
    }
    AudioSampleBuffer block = bufferOf(input, 2);
    effect.filter(block);
    ASSERT_EQ(block.size(), input.size() * sizeof(float));
    const auto* out = reinterpret_cast<const float*>(block.data());
    for (size_t i = 0; i < input.size(); ++i) {
        // The limits are those of a signed 16-bit sample divided by 32768, so the upper one lies
        // just below 1 while the lower one is exactly -1.
        ASSERT_LE(out[i], 32767.0f / 32768.0f) << i;
        ASSERT_GE(out[i], -1.0f) << i;
    }
}

// The run length does not follow the sample rate. Runs of 10 ms at 48 kHz would be 480 frames and
// give 960 here; 2 * 441 = 882 is expected, and the other 118 frames come from flush.
TEST(Sonaclean, MonoAt48kHzStillWorksIn441SampleFrames) {
    DenoiseSpeex effect;
    EXPECT_TRUE(effect.setAudioParameters(1, 48000));
    std::vector<size_t> perBlock;
    const auto out = runBlocks(effect, audiotest::sine(1000, 440, 1, 0.3f), 1, 1000, &perBlock);
    EXPECT_EQ(perBlock, (std::vector<size_t>{882}));
    EXPECT_EQ(out.size(), 1000u);
}

TEST(Sonaclean, MoreThanEightChannelsAreRefusedAndPassUnchanged) {
    DenoiseSpeex effect;
    EXPECT_FALSE(effect.setAudioParameters(9, 44100));
    // 500 frames is more than one run, so an effect that still gathered runs would return 441 and
    // hold 59. The full size, the equal bytes and the empty flush together show that nothing is
    // held back.
    const auto input = audiotest::ramp(500, 9, 1e-5f);
    AudioSampleBuffer block = bufferOf(input, 9);
    effect.filter(block);
    ASSERT_EQ(block.size(), input.size() * sizeof(float));
    EXPECT_EQ(std::memcmp(block.data(), input.data(), block.size()), 0);
    AudioSampleBuffer flushed;
    effect.flush(flushed);
    EXPECT_TRUE(flushed.isEmpty());
    // A refusal is not final: the same object accepts 8 channels afterwards.
    EXPECT_TRUE(effect.setAudioParameters(8, 44100));
}

TEST(Sonaclean, StrongestSettingLowersStationaryNoiseByAtLeast6dB) {
    // Tone plus white noise for a second, then the noise alone.
    const size_t frames = 4 * 44100;
    std::vector<float> input = audiotest::sine(frames, 440, 2, 0.3f);
    std::mt19937 random(7);
    std::uniform_real_distribution<float> noise(-0.05f, 0.05f);
    for (size_t f = 0; f < frames; ++f) {
        for (size_t c = 0; c < 2; ++c) {
            // The sine is kept for the first 44100 frames and dropped after that, while the noise
            // continues at the same strength throughout.
            input[f * 2 + c] = (f < 44100 ? input[f * 2 + c] : 0.0f) + noise(random);
        }
    }
    DenoiseSpeex effect;
    AudioEffectProperties list;
    list.addProperty(makeIntProperty("DenoiseSpeex", "", "", 0, 60, 1, 0));
    effect.updateAudioEffectProperties(&list);
    const auto out = runBlocks(effect, input, 2, 1024);
    ASSERT_EQ(out.size(), input.size());
    // Measuring starts two seconds after the tone ends, which gives the effect time to settle on
    // the noise, and stops 2048 frames before the end, so the unprocessed tail from flush stays
    // out of the result.
    const size_t first = 3 * 44100;
    const size_t last = frames - 2048;
    const double before = rms(input, 2, first, last);
    const double after = rms(out, 2, first, last);
    // -6 dB is about half the amplitude. Uniform noise of ±0.05 has an RMS near 0.029, so the
    // output must fall below roughly 0.0145.
    EXPECT_LT(20 * std::log10(after / before), -6.0) << before << " -> " << after;
}

TEST(Sonaclean, EachChannelComesOutAsItWouldAloneWhateverTheChannelCount) {
    // Every channel of a multi-channel stream, worked on side by side, must equal that channel run
    // through an effect of its own: no channel's samples or state may reach another.
    for (const int channels : {2, 3, 8}) {
        SCOPED_TRACE(channels);
        // 44100 frames are exactly 100 runs of 441, so every compared sample belongs to a complete
        // run and none is an untouched tail.
        const size_t frames = 44100;
        std::vector<float> input(frames * static_cast<size_t>(channels));
        std::mt19937 random(static_cast<unsigned>(channels));
        std::uniform_real_distribution<float> noise(-0.05f, 0.05f);
        for (size_t f = 0; f < frames; ++f) {
            for (int c = 0; c < channels; ++c) {
                // A tone of its own per channel, over noise.
                input[f * static_cast<size_t>(channels) + static_cast<size_t>(c)] =
                    0.2f * std::sin(static_cast<float>(f) * 0.01f * static_cast<float>(c + 1)) + noise(random);
            }
        }
        DenoiseSpeex together;
        ASSERT_TRUE(together.setAudioParameters(static_cast<std::uint8_t>(channels), 44100));
        const auto mixed = runBlocks(together, input, channels, 1024);
        ASSERT_EQ(mixed.size(), input.size());
        for (int c = 0; c < channels; ++c) {
            std::vector<float> alone(frames);
            for (size_t f = 0; f < frames; ++f) {
                alone[f] = input[f * static_cast<size_t>(channels) + static_cast<size_t>(c)];
            }
            DenoiseSpeex single;
            ASSERT_TRUE(single.setAudioParameters(1, 44100));
            // The single-channel run uses the same block size and rate as the multi-channel one,
            // so both split the stream at the same frames. That is what makes an exact comparison,
            // without tolerance, possible.
            const auto expected = runBlocks(single, alone, 1, 1024);
            ASSERT_EQ(expected.size(), frames);
            for (size_t f = 0; f < frames; ++f) {
                ASSERT_EQ(mixed[f * static_cast<size_t>(channels) + static_cast<size_t>(c)], expected[f])
                    << "channel " << c << ", frame " << f;
            }
        }
    }
}

TEST(Sonaclean, InfoDescribesTheEffectAndMakesIndependentInstances) {
    DenoiseSpeexInfo info;
    EXPECT_STREQ(info.getEffectID(), "DenoiseSpeex");
    EXPECT_STREQ(info.getEffectName(), "Denoise");
    EXPECT_STREQ(info.getEffectdescription(), "DenoiseSpeex-desc");
    EXPECT_FALSE(info.flag0 || info.flag1 || info.flag2);
    std::unique_ptr<AudioEffect> a(info.creatAudioEffect());
    std::unique_ptr<AudioEffect> b(info.creatAudioEffect());
    ASSERT_NE(a, nullptr);
    EXPECT_NE(a.get(), b.get());
    // Holding frames back between calls does not count as changing the length, since flush returns
    // them and the total stays equal.
    EXPECT_FALSE(a->changesLength);
}

}  // namespace
