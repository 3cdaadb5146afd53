/*
 * Feeds synthetic float samples to an equalizer, two fades and a gain stage, then compares the
 * output with values worked out by hand. Equalizer audio travels as bytes: bufferOf packs floats,
 * filter rewrites the buffer in place and samplesOf unpacks it. Filter holds back samples that do
 * not yet fill a hop, so a stream is complete once flush has run, which is how runMono ends. The
 * fades and the gain stage work directly on float arrays instead.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <thread>
#include <tuple>
#include <vector>

#include "AudioSampleBuffer.h"
#include "audioeditor/AudioEqualizer.h"
#include "audioeditor/AudioFade.h"
#include "audioeditor/WavSequence.h"

namespace {

// The vector holds the samples of the channels together, so 511 stereo frames take 1022 floats.
// append counts bytes, hence the factor sizeof(float).
AudioSampleBuffer bufferOf(const std::vector<float>& samples, int channels) {
    AudioSampleBuffer buffer;
    buffer.setChannels(channels);
    buffer.append(reinterpret_cast<const uint8_t*>(samples.data()), samples.size() * sizeof(float));
    return buffer;
}

std::vector<float> samplesOf(const AudioSampleBuffer& buffer) {
    std::vector<float> samples(buffer.size() / sizeof(float));
    // The data() pointer of an empty vector may be null, and memcpy must not get a null pointer
    // even for zero bytes. A filter call that returns nothing leads here.
    if (!samples.empty()) {
        std::memcpy(samples.data(), buffer.data(), buffer.size());
    }
    return samples;
}

// A mono tone of `frames` samples.
std::vector<float> audioEqualizerTone(double hz, size_t frames, float amplitude = 0.1f) {
    std::vector<float> samples(frames);
    for (size_t i = 0; i < frames; ++i) {
        samples[i] = amplitude * static_cast<float>(std::sin(2.0 * std::numbers::pi * hz * i / 44100.0));
    }
    return samples;
}

// Covers the half-open range [from, to). The range must not be empty, or the division becomes 0 /
// 0, and to must not exceed the sample count.
double rms(const std::vector<float>& samples, size_t from, size_t to) {
    double sum = 0.0;
    for (size_t i = from; i < to; ++i) {
        sum += static_cast<double>(samples[i]) * samples[i];
    }
    return std::sqrt(sum / static_cast<double>(to - from));
}

// Runs mono input through in blocks and flushes; returns everything that came out.
std::vector<float> runMono(AudioEqualizer& eq, const std::vector<float>& input, size_t block) {
    std::vector<float> out;
    for (size_t at = 0; at < input.size(); at += block) {
        // The end is clamped, so the last block may be short: 44100 samples in blocks of 4096 give
        // ten full blocks and one of 3140. A block size of 0 would loop forever.
        std::vector<float> part(
            input.begin() + static_cast<std::ptrdiff_t>(at),
            input.begin() + static_cast<std::ptrdiff_t>(std::min(input.size(), at + block)));
        AudioSampleBuffer buffer = bufferOf(part, 1);
        eq.filter(buffer);
        const std::vector<float> got = samplesOf(buffer);
        out.insert(out.end(), got.begin(), got.end());
    }
    AudioSampleBuffer tail;
    eq.flush(tail);
    const std::vector<float> got = samplesOf(tail);
    out.insert(out.end(), got.begin(), got.end());
    return out;
}

TEST(AudioEqualizer, NeutralBandsPassAudioUnshiftedAndWhole) {
    AudioEqualizer eq;
    ASSERT_TRUE(eq.setAudioParameters(1, 44100));
    eq.setEnabled(true);
    const std::vector<float> input = audioEqualizerTone(440.0, 4000, 0.5f);
    const std::vector<float> out = runMono(eq, input, 1000);
    ASSERT_EQ(input.size(), out.size());  // the flush brings out every queued sample
    // The first 256 samples get the tight tolerance, so a delay or a fade at the start of the
    // stream would show here.
    for (size_t i = 0; i < 256; ++i) {
        ASSERT_NEAR(input[i], out[i], 1e-5) << i;
    }
    // Stops 500 samples before the end, so for those the size check above is the sole one.
    for (size_t i = 256; i < 3500; ++i) {
        ASSERT_NEAR(input[i], out[i], 0.005 * 0.5 + 1e-5) << i;  // window overlap sum within 0.5 %
    }
}

TEST(AudioEqualizer, OutputComesInWholeHops) {
    AudioEqualizer eq;
    ASSERT_TRUE(eq.setAudioParameters(2, 44100));
    eq.setEnabled(true);
    struct Step {
        size_t frames;     // fed
        size_t outFrames;  // returned
    };
    // 511 queued: nothing; 1000 more (1511 queued): 4 hops; then 487 still queued.
    for (const Step& step : {Step{511, 0}, Step{1000, 1024}}) {
        // Each step counts frames, and the queue carries over from one step to the next, so the
        // order of the steps matters.
        AudioSampleBuffer buffer = bufferOf(std::vector<float>(step.frames * 2, 0.25f), 2);
        eq.filter(buffer);
        EXPECT_EQ(step.outFrames * 2 * sizeof(float), buffer.size()) << step.frames;
    }
    AudioSampleBuffer tail;
    eq.flush(tail);
    EXPECT_EQ(487u * 2 * sizeof(float), tail.size());

    AudioEqualizer fresh;
    fresh.setAudioParameters(1, 44100);
    fresh.setEnabled(true);
    // The figures fit a hop of 256 that leaves whenever 512 samples are queued: 1000 falls to 744
    // and then 488, so two hops (512 samples) come out and 488 wait for the flush.
    AudioSampleBuffer thousand = bufferOf(std::vector<float>(1000, 0.1f), 1);
    fresh.filter(thousand);
    EXPECT_EQ(512u * sizeof(float), thousand.size());
    AudioSampleBuffer rest;
    fresh.flush(rest);
    EXPECT_EQ(488u * sizeof(float), rest.size());
}

TEST(AudioEqualizer, DisabledOrUnreadyPassesAudioUnchanged) {
    AudioEqualizer eq;
    eq.setAudioParameters(1, 44100);
    const std::vector<float> input = audioEqualizerTone(1000.0, 700);
    AudioSampleBuffer buffer = bufferOf(input, 1);
    eq.filter(buffer);
    EXPECT_EQ(input, samplesOf(buffer));
    // The 700 samples went straight through, so none of them is queued. The flush still returns
    // one hop of 256 zeros.
    AudioSampleBuffer tail;
    eq.flush(tail);
    EXPECT_EQ(std::vector<float>(256, 0.0f), samplesOf(tail));

    // Refused parameters also end the valid setup made above: although enabled next, the equalizer
    // passes audio through and its flush is empty, without the 256 zeros.
    EXPECT_FALSE(eq.setAudioParameters(0, 44100));
    EXPECT_FALSE(eq.setAudioParameters(2, 0));
    eq.setEnabled(true);
    AudioSampleBuffer again = bufferOf(input, 1);
    eq.filter(again);
    EXPECT_EQ(input, samplesOf(again));
    AudioSampleBuffer none;
    eq.flush(none);
    EXPECT_TRUE(none.isEmpty());
}

TEST(AudioEqualizer, BandsAndTheSliderMapping) {
    AudioEqualizer eq;
    EXPECT_EQ(10, eq.getBandCount());
    EXPECT_EQ(10u, AudioEqualizer::freqs().size());
    struct Case {
        int value;
        float gain;
    };
    // Slider 50 is unity, and the two ends mirror each other at about 20 dB: 1 / 10.0561 =
    // 0.09944. The value -1, below the slider's range, gives a gain of 0.
    for (const Case& c :
         {Case{0, 0.09944f}, Case{50, 1.0f}, Case{100, 10.0561f}, Case{-1, 0.0f}, Case{75, 3.8582f}}) {
        EXPECT_NEAR(c.gain, AudioEqualizer::getAmpl(c.value), 0.0005f) << c.value;
    }
    // The value comes first and the band index second. Swapped arguments would often still compile
    // and fall in range.
    eq.setBandValue(80, 7);
    eq.setBandValue(100, 5);
    EXPECT_EQ(100, eq.getBandValue(5));
    EXPECT_EQ(80, eq.getBandValue(7));
    eq.setBandValue(10, 10);  // out of range: nothing changes
    EXPECT_EQ(0, eq.getBandValue(10));
    EXPECT_EQ(0, eq.getBandValue(-1));
    // A list shorter than the band count is accepted. Band 3 lies past its end and reads 50, the
    // unity position.
    eq.setBandValues({1, 2, 3});
    EXPECT_EQ(3, eq.getBandValue(2));
    EXPECT_EQ(50, eq.getBandValue(3));
}

TEST(AudioEqualizer, BandsRaiseAndCutATone) {
    struct Case {
        int value;
        double db;
    };
    for (const Case& c : {Case{100, 20.0}, Case{0, -20.0}}) {
        AudioEqualizer eq;
        eq.setAudioParameters(1, 44100);
        eq.setBandValues(std::vector<int>(10, c.value));
        eq.setEnabled(true);
        // The low amplitude leaves headroom: 20 dB more turns 0.01 into about 0.1.
        const std::vector<float> input = audioEqualizerTone(1000.0, 44100, 0.01f);
        const std::vector<float> out = runMono(eq, input, 4096);
        // Measured from 4096 to 40000, which leaves out the start and the end of the stream, where
        // the overlapping windows are incomplete.
        const double gain = 20.0 * std::log10(rms(out, 4096, 40000) / rms(input, 4096, 40000));
        EXPECT_NEAR(c.db, gain, 0.5) << c.value;
    }
    // One band up: a tone at its centre rises, a tone far away does not.
    AudioEqualizer eq;
    eq.setAudioParameters(1, 44100);
    eq.setBandValue(100, 7);  // about 4 kHz
    eq.setEnabled(true);
    for (const auto& [hz, low, high] :
         std::vector<std::tuple<double, double, double>>{{3992.0, 18.0, 21.0}, {250.0, -0.5, 1.0}}) {
        // This also runs before the first tone, after the band and the switch were set, so clear
        // has to keep both for the 3992 Hz tone to rise.
        eq.clear();
        const std::vector<float> input = audioEqualizerTone(hz, 44100, 0.01f);
        const std::vector<float> out = runMono(eq, input, 4096);
        const double gain = 20.0 * std::log10(rms(out, 4096, 40000) / rms(input, 4096, 40000));
        EXPECT_GT(gain, low) << hz;
        EXPECT_LT(gain, high) << hz;
    }
}

TEST(AudioEqualizer, BandChangesWhilePlaying) {
    AudioEqualizer eq;
    eq.setAudioParameters(2, 44100);
    eq.setEnabled(true);
    std::atomic<bool> stop{false};
    std::thread ui([&] {
        // The remainders 101 and 10 keep the value in 0 to 100 and the band in 0 to 9, and each
        // seventh pass switches the equalizer off.
        for (int i = 0; !stop.load(); ++i) {
            eq.setBandValue(i % 101, i % 10);
            eq.setEnabled(i % 7 != 0);
        }
    });
    for (int block = 0; block < 300; ++block) {
        AudioSampleBuffer buffer = bufferOf(std::vector<float>(2048, 0.1f), 2);
        eq.filter(buffer);
        // How much comes back depends on the timing of the other thread, so the check is for whole
        // stereo frames of 8 bytes. An ASSERT here could return before the join and destroy a
        // running thread, which ends the program.
        EXPECT_EQ(0u, buffer.size() % (2 * sizeof(float)));
        if (block % 50 == 0) {
            eq.clear();
        }
    }
    // Has to come before the join, since the thread loops until it sees the flag.
    stop = true;
    ui.join();
}

TEST(AudioFade, QuarterSineRampsInAndOut) {
    WavClip clip;
    clip.length = 1000;
    AudioFadeIn in;
    AudioFadeOut out;
    in.setLength(clip);
    out.setLength(clip);
    EXPECT_EQ(1000, in.getLength());
    const double s = std::sin(std::numbers::pi / 4.0);
    struct Case {
        int64_t position;
        double inGain;
        double outGain;
    };
    // Two planar runs of 1200 ones, processed in blocks of 300; both runs get the same ramp.
    std::vector<float> inRuns(2400, 1.0f);
    std::vector<float> outRuns(2400, 1.0f);
    for (int block = 0; block < 4; ++block) {
        // Planar block: 300 samples of the first channel, then 300 of the second. The position
        // counts frames, so four blocks end at 1200 and not 2400.
        std::vector<float> a(600, 1.0f);
        std::vector<float> b(600, 1.0f);
        in.process(a.data(), 300, 2);
        out.process(b.data(), 300, 2);
        for (int ch = 0; ch < 2; ++ch) {
            // Puts the blocks back into one run per channel: for channel 1 and block 2, samples
            // 300 to 599 go to 1800 onwards.
            std::copy_n(a.begin() + ch * 300, 300, inRuns.begin() + ch * 1200 + block * 300);
            std::copy_n(b.begin() + ch * 300, 300, outRuns.begin() + ch * 1200 + block * 300);
        }
    }
    EXPECT_EQ(1200, in.getPosition());
    // The gain in is sin(pi/2 * position / 1000) and the gain out is the matching cosine: at 250
    // they are 0.383 and 0.924, at 500 both 0.707. Past the length they hold at 1 and 0.
    for (const Case& c : {Case{0, 0.0, 1.0}, Case{500, s, s},
                          Case{250, std::sin(std::numbers::pi / 8), std::sin(3 * std::numbers::pi / 8)},
                          Case{1000, 1.0, 0.0}, Case{1199, 1.0, 0.0}}) {
        for (int ch = 0; ch < 2; ++ch) {
            EXPECT_NEAR(c.inGain, inRuns[static_cast<size_t>(ch * 1200 + c.position)], 1e-6) << c.position;
            EXPECT_NEAR(c.outGain, outRuns[static_cast<size_t>(ch * 1200 + c.position)], 1e-6) << c.position;
        }
    }
    in.reset();
    EXPECT_EQ(0, in.getPosition());

    // Length 0: samples stay as they are (no 0 / 0).
    AudioFadeIn empty;
    std::vector<float> samples = {0.5f, -0.25f};
    empty.process(samples.data(), 2, 1);
    EXPECT_EQ((std::vector<float>{0.5f, -0.25f}), samples);
}

TEST(AudioGainStage, WholeDecibelSteps) {
    struct Case {
        float db;
        float stored;
        float factor;
    };
    // The fraction is cut towards zero, so 2.9 is stored as 2 and -0.5 as 0. The factor is 10^(db
    // / 20), here 10^0.1 = 1.2589 for 2 dB.
    for (const Case& c : {Case{6.0f, 6.0f, 1.9952623f}, Case{-1.0f, -1.0f, 0.8912509f},
                          Case{2.9f, 2.0f, 1.2589254f}, Case{-0.5f, 0.0f, 1.0f}}) {
        AudioGainStage gain;
        gain.setDb(c.db);
        EXPECT_EQ(c.stored, gain.getDb());
        std::vector<float> samples = {0.5f, -0.25f, 1.0f, 0.0f};
        gain.process(samples.data(), 2, 2);
        EXPECT_NEAR(0.5f * c.factor, samples[0], 1e-6) << c.db;
        EXPECT_NEAR(1.0f * c.factor, samples[2], 1e-6) << c.db;  // no clipping
    }
    // Input that is not finite gives silence, so a NaN or an infinity does not spread into the
    // samples.
    EXPECT_EQ(0.0f, AudioGainStage::dbToLinear(std::numeric_limits<float>::quiet_NaN()));
    EXPECT_EQ(0.0f, AudioGainStage::dbToLinear(std::numeric_limits<float>::infinity()));
}

}  // namespace
