/*
 * Feeds made-up samples to the quiet and onset detectors and checks the times they report, in
 * seconds. Both take interleaved frames in blocks of any size and collect results in a public
 * list, which for quiet stretches holds start and end in pairs. Quiet is judged in hops of 512
 * samples, so the expected times are multiples of 512 divided by the rate. A stretch still open
 * when the input ends is reported by finish, which therefore comes after the last process call.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>

#include "AnalysisSupport.h"
#include "audioeditor/AubioOnset.h"
#include "audioeditor/AubioQuiet.h"
#include "support/LogCapture.h"
#include "support/ScratchDir.h"
#include "support/SpawnCapture.h"

using namespace analysistest;

namespace {

// One period is 44100 / 441 = 100 samples, so a hop of 512 holds five full periods. At amplitude
// 0.5 the level is about -9 dB, far above the -40 dB limit used here.
std::vector<float> tone(size_t count, float amplitude = 0.5f) {
    std::vector<float> samples(count);
    for (size_t i = 0; i < count; ++i) {
        samples[i] = amplitude * static_cast<float>(std::sin(2.0 * M_PI * 441.0 * static_cast<double>(i) / 44100.0));
    }
    return samples;
}

// The first list is taken by value and extended, so the caller's own stays as it was.
std::vector<float> concat(std::vector<float> a, const std::vector<float>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Takes the common base, so it serves either detector. With one channel the number of samples is
// also the number of frames.
void feedMono(AubioBlock& detector, const std::vector<float>& samples) {
    detector.process(samples.data(), static_cast<unsigned>(samples.size()), 1);
}

}  // namespace

TEST(AubioDetectors, OppositeStereoChannelsMixToSilence) {
    std::vector<float> stereo(2 * 44100);
    for (size_t f = 0; f < stereo.size() / 2; ++f) {
        // Each frame holds +1 and -1, which cancel in the mix. A detector that looked at one
        // channel alone would find full level here.
        stereo[2 * f] = 1.0f;
        stereo[2 * f + 1] = -1.0f;
    }
    AubioQuiet quiet;
    quiet.init(44100, 0.1f, -40.0f);
    quiet.process(stereo.data(), 44100, 2);
    quiet.finish();
    ASSERT_EQ(quiet.ranges.size(), 2u);
    EXPECT_FLOAT_EQ(quiet.ranges[0], 0.0f);
    EXPECT_FLOAT_EQ(quiet.ranges[1], static_cast<float>(86 * 512 / 44100.0));

    AubioOnset onset;
    onset.init(1024, 256, "default", 44100, -70.0f, 0.3f);
    // A detector that was not created finds no onsets either, so without this check the empty list
    // below would prove nothing.
    ASSERT_TRUE(onset.hasDetector());
    onset.process(stereo.data(), 44100, 2);
    EXPECT_TRUE(onset.onsets.empty());
}

TEST(AubioDetectors, QuietStretchIsReportedWhenTheFirstLoudHopArrives) {
    const std::vector<float> input = concat(std::vector<float>(44100, 0.0f), tone(44100));
    AubioQuiet quiet;
    quiet.init(44100, 0.1f, -40.0f);
    // Up to one sample short of the 87th hop nothing is reported; its last sample closes the stretch.
    quiet.process(input.data(), 87 * 512 - 1, 1);
    EXPECT_TRUE(quiet.ranges.empty());
    // The 87th hop covers samples 44032 to 44543: 68 zeros, then 444 samples of tone, enough to
    // make the whole hop loud.
    quiet.process(input.data() + 87 * 512 - 1, 1, 1);
    ASSERT_EQ(quiet.ranges.size(), 2u);
    EXPECT_FLOAT_EQ(quiet.ranges[0], 0.0f);
    // The end is the start of the loud hop, 44032, and not sample 44100 where the tone begins:
    // times are no finer than a hop.
    EXPECT_FLOAT_EQ(quiet.ranges[1], static_cast<float>(44032.0 / 44100.0));
    quiet.process(input.data() + 87 * 512, static_cast<unsigned>(input.size() - 87 * 512), 1);
    // The input ends loud, so no stretch is open and finish adds nothing.
    quiet.finish();
    EXPECT_EQ(quiet.ranges.size(), 2u);
}

TEST(AubioDetectors, StretchMustBeLongerThanTheShortestLength) {
    // At 5120 Hz and 1.0 s the limit is 5120 samples: ten hops equal it, eleven pass it.
    struct Case {
        int quietHops;
        size_t expectedValues;
    };
    // Ten hops are 5120 samples, exactly 1.0 s, and are dropped; eleven are 5632 samples, 1.1 s,
    // and are reported.
    for (const Case c : {Case{10, 0u}, Case{11, 2u}}) {
        SCOPED_TRACE(c.quietHops);
        std::vector<float> input(static_cast<size_t>(c.quietHops) * 512, 0.0f);
        // The loud hop closes the stretch inside process, where the shortest length is applied.
        input = concat(input, tone(512));
        AubioQuiet quiet;
        quiet.init(5120, 1.0f, -40.0f);
        feedMono(quiet, input);
        EXPECT_EQ(quiet.ranges.size(), c.expectedValues);
        // A stretch dropped as too short must not come back here.
        quiet.finish();
        ASSERT_EQ(quiet.ranges.size(), c.expectedValues);
        if (c.expectedValues == 2) {
            EXPECT_FLOAT_EQ(quiet.ranges[1], static_cast<float>(11 * 512 / 5120.0));
        }
    }
}

TEST(AubioDetectors, FinishReportsAShortStretchAtTheEndButNoPartialHop) {
    // Loud hop, quiet hop, then 300 quiet samples that never fill a hop.
    const std::vector<float> input = concat(concat(tone(512), std::vector<float>(512, 0.0f)), std::vector<float>(300, 0.0f));
    AubioQuiet quiet;
    quiet.init(44100, 0.1f, -40.0f);
    feedMono(quiet, input);
    // The quiet hop lasts 512 / 44100 = 0.012 s, well below the 0.1 s limit, and no loud hop has
    // followed it.
    EXPECT_TRUE(quiet.ranges.empty());
    // The shortest length does not hold back a stretch that is open at the end.
    quiet.finish();
    ASSERT_EQ(quiet.ranges.size(), 2u);
    EXPECT_FLOAT_EQ(quiet.ranges[0], static_cast<float>(512 / 44100.0));
    EXPECT_FLOAT_EQ(quiet.ranges[1], static_cast<float>(512 / 44100.0));

    // A partial hop alone is never analysed.
    AubioQuiet partial;
    partial.init(44100, 0.1f, -40.0f);
    // One sample short of a hop, so finish has no analysed hop to report.
    feedMono(partial, std::vector<float>(511, 0.0f));
    partial.finish();
    EXPECT_TRUE(partial.ranges.empty());
}

TEST(AubioDetectors, OnsetDetectorRefusedByAubioFindsNothing) {
    LogCapture log;
    AubioOnset onset;
    // A rate of 0 makes aubio refuse the detector. Feeding it afterwards must still be harmless
    // and leave the list empty.
    onset.init(1024, 256, "default", 0, -70.0f, 0.3f);
    EXPECT_FALSE(onset.hasDetector());
    const std::vector<float> clicks = concat(std::vector<float>(22050, 0.0f), tone(4410, 0.9f));
    feedMono(onset, clicks);
    EXPECT_TRUE(onset.onsets.empty());
    // The creation line is logged on success, so its absence here and its presence below mark the
    // two outcomes.
    EXPECT_FALSE(log.Has(LOG_DEBUG, "created AubioOnset"));

    AubioOnset made;
    made.init(1024, 256, "default", 44100, -70.0f, 0.9f);
    EXPECT_TRUE(log.Has(LOG_DEBUG, "created AubioOnset(default,1024,256,44100,0.900000,"));
}

TEST(AubioDetectors, OnsetsOfAClickTrackMatchTheClicksAndAubioonset) {
    ScratchDir scratch;
    const std::string wav = scratch / "clicks.wav";
    ASSERT_TRUE(makeWav(wav, clickExpression(120), 44100, 10.0));
    // The same expression is rendered twice: the WAV file for the aubioonset tool, the raw samples
    // for our detector.
    const std::vector<float> samples = makeSamples(scratch / "clicks.raw", clickExpression(120), 44100, 10.0);
    ASSERT_EQ(samples.size(), 441000u);

    AubioOnset onset;
    onset.init(1024, 256, "default", 44100, -70.0f, 0.9f);
    // Fed in blocks of 1024 frames as the analysis does.
    for (size_t at = 0; at < samples.size(); at += 1024) {
        // 441000 = 430 * 1024 + 680, so the last block is cut to 680 frames to stay inside the
        // samples.
        onset.process(samples.data() + at, static_cast<unsigned>(std::min<size_t>(1024, samples.size() - at)), 1);
    }
    // At 120 bpm the clicks lie at 0, 0.5 and so on up to 9.5 s. The one at time 0 has no silence
    // before it and is not demanded.
    for (int click = 1; click < 20; ++click) {
        const double time = click * 0.5;
        // Exactly one onset within 20 ms, so both a missed click and a double report fail.
        const auto near = std::count_if(onset.onsets.begin(), onset.onsets.end(),
                                        [&](float t) { return std::abs(t - time) <= 0.020; });
        EXPECT_EQ(near, 1) << "click at " << time;
    }
    for (float t : onset.onsets) {
        // The reverse check, against onsets between clicks: 3.51 s rounds to click 7 at 3.5 s, a
        // distance of 0.01.
        const double distance = std::abs(t - 0.5 * std::round(t / 0.5));
        EXPECT_LE(distance, 0.020) << "onset at " << t;
    }

    // aubioonset gates on the hop that confirms an onset, which lies in the silence after each
    // click: it is run with its gate off (the clicks are far above ours).
    const auto reference = fwtest::RunCapture(
        {"aubioonset", "-i", wav, "-B", "1024", "-H", "256", "-t", "0.9", "-s", "-inf"});
    ASSERT_TRUE(reference.has_value());
    std::istringstream lines(*reference);
    size_t referenceCount = 0;
    for (std::string line; std::getline(lines, line);) {
        // The tool prints one onset per line, so the lines that are not empty are counted.
        referenceCount += line.empty() ? 0 : 1;
    }
    EXPECT_NEAR(static_cast<double>(onset.onsets.size()), static_cast<double>(referenceCount), 1.0);
}
