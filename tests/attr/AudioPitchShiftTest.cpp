/*
 * Feeds generated stereo sine tones through the pitch shifter and checks the sound that comes out
 * and the counters it keeps. One test runs a whole tone block by block and measures its length and
 * frequency; the other leaves a stream unfinished and resets it.
 */
#include <gtest/gtest.h>

#include <vector>

#include "AudioSampleBuffer.h"
#include "attr/AudioTestSignals.h"
#include "attr/audioproperty/AudioPitchShift.h"

namespace {

std::vector<float> run(AudioPitchShift& shift, const std::vector<float>& in) {
    std::vector<float> out;
    const int frames = static_cast<int>(in.size() / 2);
    for (int f = 0; f < frames; f += 1024) {
        const int n = std::min(1024, frames - f);
        AudioSampleBuffer buffer;
        // The flag is true just for the block that reaches the end, so 2500 frames go in as 1024,
        // 1024 and a flagged 452.
        shift.filter(in.data() + static_cast<std::size_t>(f) * 2, n, buffer, f + n >= frames);
        const auto* samples = reinterpret_cast<const float*>(buffer.data());
        // The buffer's size is in bytes, hence the division.
        out.insert(out.end(), samples, samples + buffer.size() / sizeof(float));
    }
    return out;
}

TEST(AudioPitchShift, ShiftsPitchAndKeepsDuration) {
    const int frames = 2 * audiotest::kRateHz;
    const auto in = audiotest::sine(frames, 500.0);
    for (double pitch : {1.5, 0.7}) {
        AudioPitchShift shift;
        EXPECT_TRUE(shift.setPitch(pitch));
        const auto out = run(shift, in);
        const std::size_t outFrames = out.size() / 2;
        EXPECT_NEAR(static_cast<double>(outFrames), frames, 0.02 * frames) << pitch;
        EXPECT_EQ(shift.getOutputSamples(), static_cast<long>(outFrames));
        // Measures the middle half, away from both ends: at 1.5 the tone must lie within 22.5 Hz
        // of 750.
        EXPECT_NEAR(audiotest::estimateFrequencyHz(out, 2, outFrames / 4, outFrames * 3 / 4), 500.0 * pitch,
                    0.03 * 500.0 * pitch);
    }
}

TEST(AudioPitchShift, ClearResetsCounters) {
    AudioPitchShift shift;
    const auto in = audiotest::sine(8192, 300.0);
    AudioSampleBuffer buffer;
    shift.filter(in.data(), 8192, buffer, false);
    // The sum accepts input either already output or still held inside.
    EXPECT_GT(shift.getOutputSamples() + static_cast<long>(shift.numUnprocessedSamples()), 0);
    shift.clear();
    EXPECT_EQ(shift.getOutputSamples(), 0);
    EXPECT_EQ(shift.numUnprocessedSamples(), 0u);
    shift.discard();
    EXPECT_EQ(shift.getOutputSamples(), 0);
}

}  // namespace
