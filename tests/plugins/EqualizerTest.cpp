// The eight-band FFT equaliser of the basic effects.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <random>
#include <thread>

#include "PluginTestSupport.h"
#include "SonabaseTestSupport.h"
#include "sonabase/Equalizer.h"

namespace {

using namespace sonabasetest;

std::vector<float> noise(std::size_t n, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> d(-0.5f, 0.5f);
    std::vector<float> s(n);
    for (float& v : s) {
        v = d(random);
    }
    return s;
}

// Hann window of 512 points, zero at both ends because it divides by 511. Two copies 256 apart
// therefore add up to slightly less than 1 in the middle of a half block.
double window(int i) {
    return 0.5 - 0.5 * std::cos(2.0 * M_PI * i / 511.0);
}

TEST(Equalizer, LevelsMapToGainsAndBands) {
    EXPECT_NEAR(Equalizer::getAmpl(0), 0.0995, 1e-4);
    EXPECT_NEAR(Equalizer::getAmpl(100), 10.06, 1e-2);
    EXPECT_EQ(Equalizer::getAmpl(50), 1.0f);
    EXPECT_EQ(Equalizer::getAmpl(-1), 0.0f);
    // The level scale is symmetric around 50: levels equally far above and below it give gains
    // whose product is 1.
    for (const int v : {10, 30, 49}) {
        EXPECT_NEAR(Equalizer::getAmpl(v) * Equalizer::getAmpl(100 - v), 1.0, 1e-5) << v;
    }
    const auto f = Equalizer::freqs();
    ASSERT_EQ(f.size(), 8u);
    EXPECT_EQ(f.front(), 200.0f);
    EXPECT_EQ(f.back(), 18000.00390625f);
}

TEST(Equalizer, BlocksComeOutHalfABlockAtATime) {
    Equalizer effect;
    // The first block needs 512 frames and each later one 256 more, so 1000 frames make two
    // blocks. Each gives 256 frames, 512 in all, and 1000 - 512 = 488 stay inside.
    EXPECT_EQ(once(effect, std::vector<float>(1000 * 2)).size(), 512u * 2);
    EXPECT_EQ(effect.bufferedSamples(), 488);
    Equalizer fresh;
    EXPECT_TRUE(once(fresh, std::vector<float>(511 * 2)).empty());
}

TEST(Equalizer, NeutralLevelsGiveTheInputTimesTheOverlappedWindow) {
    Equalizer effect;
    ASSERT_TRUE(effect.setAudioParameters(1, 44100));
    const auto input = noise(4000, 9);
    const auto out = once(effect, input);
    // 4000 samples hold 1 + (4000 - 512) / 256 = 14 whole blocks, and 14 * 256 = 3584.
    ASSERT_EQ(out.size(), 3584u);
    for (std::size_t j = 0; j < out.size(); ++j) {
        const auto k = static_cast<int>(j % 256);
        // No earlier block overlaps the first 256 samples, so they come out unweighted. Later ones
        // carry the falling half of one window plus the rising half of the next.
        const double expected = j < 256 ? input[j] : input[j] * (window(k) + window(k + 256));
        ASSERT_NEAR(out[j], expected, 1e-5) << j;
    }
}

TEST(Equalizer, StreamKeepsItsLength) {
    for (const std::size_t frames : {std::size_t{1}, std::size_t{100}, std::size_t{256}, std::size_t{300},
                                     std::size_t{511}, std::size_t{512}, std::size_t{1000}, std::size_t{5000}}) {
        for (const std::size_t block : {std::size_t{64}, std::size_t{1024}}) {
            SCOPED_TRACE(testing::Message() << frames << " frames in blocks of " << block);
            Equalizer effect;
            auto input = noise(frames * 2, static_cast<unsigned>(frames));
            const auto out = plugintest::runBlocks(effect, input, 2, block);
            ASSERT_EQ(out.size(), input.size());
            for (std::size_t i = 0; i < out.size(); ++i) {
                // The overlapped windows fall short of 1 by at most about 0.5 * pi / 511 =
                // 0.00307, which the relative part of the tolerance covers. The 1e-5 is for
                // rounding on samples near zero.
                ASSERT_NEAR(out[i], input[i], 0.0031 * std::fabs(input[i]) + 1e-5) << "sample " << i;
            }
        }
    }
    Equalizer effect;
    once(effect, noise(700, 1));
    effect.clear();
    AudioSampleBuffer flushed;
    effect.flush(flushed);
    EXPECT_TRUE(flushed.isEmpty()) << "nothing went in since clear";
}

TEST(Equalizer, BandLevelsShapeTones) {
    // Spacing of the FFT bins, about 86.13 Hz. A tone at a whole multiple has whole periods in a
    // 512-sample block: bin 15 is about 1292 Hz, bin 2 about 172 Hz.
    const double bin = 44100.0 / 512;
    struct Case {
        std::vector<int> levels;
        double hz;
        double decibels;
        double tolerance;
    };
    const Case cases[] = {
        {{50, 50, 50, 100, 50, 50, 50, 50}, 15 * bin, 20.0, 1.0},
        {{50, 50, 50, 100, 50, 50, 50, 50}, 2 * bin, 0.0, 0.5},
        {{0, 0, 0, 0, 0, 0, 0, 0}, 15 * bin, -20.0, 0.5},
        {{100, 100, 100, 100, 100, 100, 100, 100}, 40 * bin, 20.0, 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.hz << " Hz, band 3 at " << c.levels[3]);
        Equalizer effect;
        ASSERT_TRUE(effect.setAudioParameters(1, 44100));
        setInts(effect, {c.levels[0], c.levels[1], c.levels[2], c.levels[3], c.levels[4], c.levels[5],
                         c.levels[6], c.levels[7]});
        const auto input = tone(44100, c.hz, 44100, 0.05f);
        const auto out = plugintest::runBlocks(effect, input, 1, 4096);
        // Measured from 4096 to 40000 so that the unweighted first half block and the flushed end
        // do not count.
        const double gain = 20 * std::log10(rms(out, 1, 4096, 40000) / rms(input, 1, 4096, 40000));
        EXPECT_NEAR(gain, c.decibels, c.tolerance);
    }
}

TEST(Equalizer, UnusableStreamLeavesBuffersAlone) {
    Equalizer effect;
    EXPECT_FALSE(effect.setAudioParameters(0, 44100));
    const auto input = noise(2048, 3);
    EXPECT_EQ(once(effect, input), input);
    // A refused stream must make flush a no-op too: the 16 bytes put in here have to be there
    // afterwards.
    AudioSampleBuffer flushed;
    flushed.resize(16);
    effect.flush(flushed);
    EXPECT_EQ(flushed.size(), 16u);
    EXPECT_EQ(effect.bufferedSamples(), 0);
    EXPECT_TRUE(effect.setAudioParameters(2, 48000));
    EXPECT_EQ(once(effect, input).size(), 768u * 2) << "1024 frames: three half blocks out";
}

// The panel updates levels on its own thread while the stream is being filtered.
TEST(Equalizer, LevelUpdatesBesideFiltering) {
    Equalizer effect;
    std::atomic<bool> done{false};
    std::thread panel([&] {
        // 101 is prime, so steps of 7 pass through each level from 0 to 100 before repeating.
        for (int level = 0; !done.load(); level = (level + 7) % 101) {
            setInts(effect, {level, 50, level, 50, level, 50, level, 50});
        }
    });
    const auto input = noise(2 * 44100, 4);
    const auto out = plugintest::runBlocks(effect, input, 2, 1000);
    // The flag must be set before join, or the panel thread would loop on and join would never
    // return. Which levels a block sees depends on timing, so just the length is checked.
    done = true;
    panel.join();
    EXPECT_EQ(out.size(), input.size());
}

}  // namespace
