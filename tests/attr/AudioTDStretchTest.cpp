/*
 * Feeds generated ramps, tones and clicks to the time stretcher and its onset detector and checks
 * lengths, pitch, smoothness and click positions. Input is stored by putSamples and turned into
 * output only by a later process call, either at one constant tempo or within a curve segment that
 * limits how much is taken and emitted. Output then waits in the stretcher until it is received.
 * Most frame counts follow from 44100 Hz with a 40 ms sequence, 15 ms seek range and 8 ms overlap,
 * that is 1764, 661 and 352 frames.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

#include "attr/AudioTestSignals.h"
#include "attr/audiospeed/AudioTDStretch.h"
#include "attr/audiospeed/AudioOnsetDetector.h"
#include "attr/audiospeed/AudioTDStretchSSE.h"

namespace {

using audiotest::kRateHz;

// Instances come from newInstance because a plain new throws, as a test below checks. The caller
// owns the result through the unique_ptr.
std::unique_ptr<AudioTDStretch> systemStretcher(bool quickSeek = true) {
    std::unique_ptr<AudioTDStretch> s(AudioTDStretch::newInstance());
    s->setParameters(kRateHz, 40, 15, 8);
    s->enableQuickSeek(quickSeek);
    return s;
}

// Takes all finished output and leaves the unprocessed input alone, so parts drained in a loop can
// be joined end to end. Counts are in frames while the vector holds interleaved samples, hence the
// factor getChannels in both sizes.
std::vector<float> drain(AudioTDStretch& s) {
    std::vector<float> out(static_cast<std::size_t>(s.numSamples()) * s.getChannels(), 0.0f);
    const uint got = s.receiveSamples(out.data(), s.numSamples());
    out.resize(static_cast<std::size_t>(got) * s.getChannels());
    return out;
}

TEST(AudioTDStretch, ConstructionDefaultsUseAutomaticSequenceAndSeekWindow) {
    std::unique_ptr<AudioTDStretch> s(AudioTDStretch::newInstance());
    int rate = 0;
    // The automatic settings read back as 0, so these two start at -1 to show that getParameters
    // really wrote them.
    int seq = -1;
    int seek = -1;
    int ovl = 0;
    s->getParameters(&rate, &seq, &seek, &ovl);
    EXPECT_EQ(rate, 44100);
    EXPECT_EQ(seq, 0);   // automatic: 73 ms
    EXPECT_EQ(seek, 0);  // automatic: 18 ms
    EXPECT_EQ(ovl, 8);
    // Automatic mode reports 0 ms but still works with real lengths. Integer division cuts the
    // fraction: 73 ms gives 3219 frames and 18 ms gives 793.
    EXPECT_EQ(s->getSeekWindowLength(), 44100 * 73 / 1000);
    EXPECT_EQ(s->getSeekLength(), 44100 * 18 / 1000);
    EXPECT_EQ(s->getOverlapLength(), 352);
    // The size is in bytes: 2 channels * 352 overlap frames * 4 bytes per float, plus 16, makes
    // 2832.
    EXPECT_EQ(s->getMidBufferSize(), 2 * 352 * 4 + 16);
    EXPECT_FALSE(s->isQuickSeekEnabled());
    s->getParameters(nullptr, nullptr, nullptr, nullptr);  // null pointers are allowed
}

TEST(AudioTDStretch, SystemSettingsGiveTheDocumentedLengthsPerTempo) {
    struct Case {
        double tempo;
        int sampleReq;
    };
    // The need is the larger of the rounded skip plus the overlap and the full sequence, plus the
    // seek range. At tempo 2.0 that is 2824 + 352 + 661 = 3837. At 0.5 the skip side gives only
    // 706 + 352 = 1058, so the sequence of 1764 wins and the need stays at 2425, as at 1.0.
    const Case cases[] = {
        {1.0, 2425},
        {2.0, (static_cast<int>(2.0 * 1412 + 0.5) + 352) + 661},
        {0.5, 1764 + 661},
        {1.3, (static_cast<int>(1.3 * 1412 + 0.5) + 352) + 661},
    };
    auto s = systemStretcher();
    EXPECT_EQ(s->getOverlapLength(), 352);
    EXPECT_EQ(s->getSeekWindowLength(), 1764);
    EXPECT_EQ(s->getSeekLength(), 661);
    for (const Case& c : cases) {
        s->setTempo(c.tempo);
        EXPECT_DOUBLE_EQ(s->getNominalSkip(), c.tempo * 1412) << c.tempo;
        EXPECT_EQ(s->getSampleReq(), c.sampleReq) << c.tempo;
    }
}

TEST(AudioTDStretch, OutOfRangeParametersAreRefused) {
    auto s = systemStretcher();
    // The rate check must come before anything is stored, since the old rate and the old input
    // need are expected to survive the throw.
    EXPECT_THROW(s->setParameters(200000, 40, 15, 8), std::runtime_error);
    int rate = 0;
    s->getParameters(&rate, nullptr, nullptr, nullptr);
    EXPECT_EQ(rate, 44100);
    EXPECT_EQ(s->getSampleReq(), 2425);

    // Bad channel counts are ignored without an exception. 0, 17 and -1 leave the stereo set-up
    // and its buffer size as they were, and 2 repeats the current value, which must change nothing
    // either.
    for (int n : {0, 17, -1, 2}) {
        s->setChannels(n);
        EXPECT_EQ(s->getChannels(), 2) << n;
        EXPECT_EQ(s->getMidBufferSize(), 2 * 352 * 4 + 16) << n;
    }
    try {
        // The class's own operator new throws before a constructor runs, so the two lines after it
        // are reached only if that guard is gone.
        auto* direct = new AudioTDStretchSSE();
        delete direct;
        FAIL() << "direct allocation must throw";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(),
                     "Error in AudioTDStretch::new: Don't use 'new AudioTDStretch' directly, use "
                     "'newInstance' member instead!");
    }
}

TEST(AudioTDStretch, ProcessingStartsAtSampleReqAndPassesTheFirstSequenceUnchanged) {
    auto s = systemStretcher();
    const auto in = audiotest::ramp(4000);
    // One frame short of the 2425 needed, to pin the exact threshold. The single frame added below
    // then starts processing.
    s->putSamples(in.data(), 2424);
    s->processSamplesConstant();
    EXPECT_EQ(s->numSamples(), 0u);
    EXPECT_EQ(s->getInput()->numSamples(), 2424u);  // putSamples stores only

    s->putSamples(in.data() + 2424 * 2, 1);
    s->processSamplesConstant();
    const auto out = drain(*s);
    // The first sequence has nothing before it to blend with, so it is copied as it is. It gives
    // 1764 - 2 * 352 = 1060 frames. The ramp makes each sample distinct, so even a shift by one
    // frame would show.
    ASSERT_EQ(out.size(), 1060u * 2);
    for (std::size_t i = 0; i < out.size(); ++i) {
        ASSERT_EQ(out[i], in[i]) << i;
    }
    EXPECT_EQ(s->getInput()->numSamples(), 2425u - 1060u);
}

TEST(AudioTDStretch, ConstantTempoKeepsPitchAndScalesLength) {
    const int frames = 5 * kRateHz;
    const auto in = audiotest::sine(frames, 1000.0);
    for (bool quick : {true, false}) {
        for (double tempo : {0.5, 0.75, 1.5, 2.0}) {
            auto s = systemStretcher(quick);
            s->setTempo(tempo);
            std::vector<float> out;
            for (int f = 0; f < frames; f += 1024) {
                const int n = std::min(1024, frames - f);
                s->putSamples(in.data() + static_cast<std::size_t>(f) * 2, n);
                s->processSamplesConstant();
                const auto part = drain(*s);
                out.insert(out.end(), part.begin(), part.end());
            }
            const double expected = frames / tempo;
            const double outFrames = out.size() / 2.0;
            // The margin of two input needs covers the tail still waiting in the stretcher and the
            // freedom of the seek. At tempo 2.0 it is 2 * 3837 = 7674 frames around an expected
            // 110250.
            EXPECT_NEAR(outFrames, expected, 2.0 * s->getSampleReq()) << tempo << " quick " << quick;
            const std::size_t last = out.size() / 2;
            EXPECT_NEAR(audiotest::estimateFrequencyHz(out, 2, 0, last), 1000.0, 15.0) << tempo;
            // A 1000 Hz sine of amplitude 0.5 moves by at most about 0.071 between neighbouring
            // frames, so a step of 0.12 or more points to a click where two sequences join.
            EXPECT_LT(audiotest::maxStep(out, 2, 0, last), 0.12f) << tempo << " quick " << quick;
        }
    }
}

TEST(AudioTDStretch, MonoStretchesWithItsOwnMidBuffer) {
    auto s = systemStretcher();
    // Changing the channel count after the set-up must resize the overlap buffer: one channel
    // needs 352 * 4 + 16 = 1424 bytes.
    s->setChannels(1);
    EXPECT_EQ(s->getChannels(), 1);
    EXPECT_EQ(s->getMidBufferSize(), 352 * 4 + 16);
    const auto in = audiotest::sine(kRateHz, 500.0, 1);
    s->setTempo(2.0);
    s->putSamples(in.data(), kRateHz);
    s->processSamplesConstant();
    std::vector<float> out(s->numSamples(), 0.0f);
    s->receiveSamples(out.data(), s->numSamples());
    EXPECT_NEAR(out.size(), kRateHz / 2.0, s->getSampleReq());
    EXPECT_NEAR(audiotest::estimateFrequencyHz(out, 1, 0, out.size()), 500.0, 10.0);
}

TEST(AudioTDStretch, CurveSegmentAllowancesCarryTheirFraction) {
    auto s = systemStretcher();
    s->setCurveSegment(4410, 2.0);
    EXPECT_EQ(s->getRemainingOutput(), 2205);
    EXPECT_EQ(s->getRemainingInput(), 4410);
    s->clear();
    s->setCurveSegment(4410, 0.75);
    EXPECT_EQ(s->getRemainingOutput(), 5880);

    s->clear();
    s->setCurveSegment(10, 4.0);  // 2.5
    EXPECT_EQ(s->getRemainingOutput(), 2);
    // A new segment replaces the old allowance and keeps only the fraction lost in rounding down:
    // 10 / 4 + 0.5 = 3, not 2 + 3. Without that carry, many short segments would slowly make the
    // output too short. The clear calls above keep one case's fraction out of the next.
    s->setCurveSegment(10, 4.0);  // 2.5 + 0.5
    EXPECT_EQ(s->getRemainingOutput(), 3);
    EXPECT_DOUBLE_EQ(s->getTempo(), 4.0);
}

TEST(AudioTDStretch, CurveSegmentTakesExactlyItsInputAndEmitsAtMostItsAllowance) {
    auto s = systemStretcher();
    const auto in = audiotest::sine(10000, 440.0);
    s->putSamples(in.data(), 1000);
    s->setCurveSegment(2060, 1.0);
    s->processSamplesCurve();  // fewer than sampleReq frames: nothing happens
    EXPECT_EQ(s->numSamples(), 0u);
    EXPECT_EQ(s->getRemainingInput(), 2060);
    EXPECT_EQ(s->getRemainingOutput(), 2060);

    s->putSamples(in.data() + 2000, 9000);
    // First sequence advances 1060 frames (the beginning skip) and leaves 1000 to the segment; the
    // second would skip 1412, so it ends the segment and drops exactly the 1000 left.
    s->processSamplesCurve();
    // The input taken must match the segment to the frame, 1060 + 1000 = 2060, or later segments
    // would start at the wrong place in the source. The output is only bounded: above 1060 shows
    // that the second sequence emitted something too.
    EXPECT_EQ(s->getInput()->numSamples(), 10000u - 2060u);
    EXPECT_LE(s->numSamples(), 2060u);
    EXPECT_GT(s->numSamples(), 1060u);
    EXPECT_LE(s->getRemainingInput(), 0);
}

TEST(AudioTDStretch, CurveSegmentsFollowTheirTempos) {
    auto s = systemStretcher();
    const int frames = 3 * kRateHz;
    const auto in = audiotest::sine(frames, 800.0);
    s->putSamples(in.data(), frames);
    long consumed = 0;
    long allowed = 0;
    const double tempos[] = {2.0, 0.5, 1.25, 3.0};
    int segment = 0;
    while (s->isInputReady() && segment < 20) {
        // A segment is set only once the previous one has used up its input. Setting it earlier
        // would overwrite what is left of that one.
        if (s->getRemainingInput() <= 0) {
            s->setCurveSegment(4410, tempos[segment % 4]);
            // Has to be read before processing starts to use up the allowance. One round of the
            // four tempos allows 2205 + 8820 + 3528 + 1470 = 16023 frames.
            allowed += s->getRemainingOutput();
            consumed += 4410;
            ++segment;
        }
        s->processSamplesCurve();
    }
    // Twenty segments take at most 88200 of the 132300 input frames, so the loop must end by its
    // segment count and not for lack of input. The last segment may still be unfinished then,
    // which is why the checks below allow one segment of slack.
    EXPECT_EQ(segment, 20);
    EXPECT_LE(static_cast<long>(s->numSamples()), allowed);
    EXPECT_GT(static_cast<long>(s->numSamples()), allowed * 8 / 10);
    // Finished segments took exactly their input; the current one took what it has consumed.
    EXPECT_GE(frames - static_cast<long>(s->getInput()->numSamples()), consumed - 4410);
    EXPECT_LE(frames - static_cast<long>(s->getInput()->numSamples()), consumed);
}

TEST(AudioTDStretch, ClearResetsStreamAndCurveStateButInputClearKeepsOutput) {
    auto s = systemStretcher();
    const auto in = audiotest::ramp(5000);
    s->putSamples(in.data(), 5000);
    s->processSamplesConstant();
    ASSERT_GT(s->numSamples(), 0u);
    const uint produced = s->numSamples();
    s->clearInput();
    EXPECT_EQ(s->numSamples(), produced);
    EXPECT_EQ(s->getInput()->numSamples(), 0u);

    // Gives clear a curve state to reset. This also changes the tempo to 2.0, so 1.0 has to be set
    // again below: at 2.0 the stretcher would need 3837 frames and the 2425 put in would give no
    // output.
    s->setCurveSegment(1000, 2.0);
    s->clear();
    EXPECT_EQ(s->numSamples(), 0u);
    EXPECT_EQ(s->getRemainingInput(), 0);
    EXPECT_EQ(s->getRemainingOutput(), 0);
    // After clear the first sequence again starts at the first input frame.
    s->setTempo(1.0);
    s->putSamples(in.data(), 2425);
    s->processSamplesConstant();
    const auto out = drain(*s);
    ASSERT_EQ(out.size(), 1060u * 2);
    EXPECT_EQ(out.front(), in.front());
    EXPECT_EQ(out.back(), in[1060 * 2 - 1]);
}

// Stretches `in` (stereo) at `tempo` with onset alignment, pushed through with a second of silence.
std::vector<float> stretchAligned(const std::vector<float>& in, double tempo) {
    auto s = systemStretcher();
    s->setTempo(tempo);
    s->setOnsetAlignment(true);
    std::vector<float> out;
    const std::vector<float> silence(static_cast<std::size_t>(kRateHz) * 2, 0.0f);
    auto put = [&](const std::vector<float>& what) {
        const int frames = static_cast<int>(what.size() / 2);
        for (int f = 0; f < frames; f += 1024) {
            s->putSamples(what.data() + static_cast<std::size_t>(f) * 2, static_cast<uint>(std::min(1024, frames - f)));
            s->processSamplesConstant();
            const auto part = drain(*s);
            out.insert(out.end(), part.begin(), part.end());
        }
    };
    put(in);
    // The stretcher keeps back input that does not fill its need, so without more frames behind it
    // the end of the signal would never come out. The silence adds no pulses of its own.
    put(silence);
    return out;
}

// Measures the left channel only, over frames [first, last). The range must not be empty, since
// the sum is divided by its length.
double rmsOf(const std::vector<float>& s, std::size_t first, std::size_t last) {
    double sum = 0.0;
    for (std::size_t f = first; f < last; ++f) {
        sum += static_cast<double>(s[f * 2]) * s[f * 2];
    }
    return std::sqrt(sum / static_cast<double>(last - first));
}

// The frames where |sample| passes 0.5 after at least 100 frames below it.
std::vector<long> pulses(const std::vector<float>& s) {
    std::vector<long> found;
    // Starting at 100 lets a pulse on the very first frames count. Each loud frame sets the count
    // back to 0, so a click of three frames, or a wave dipping briefly below 0.5, is reported
    // once.
    long quiet = 100;
    for (std::size_t f = 0; f < s.size() / 2; ++f) {
        if (std::fabs(s[f * 2]) > 0.5f) {
            if (quiet >= 100) {
                found.push_back(static_cast<long>(f));
            }
            quiet = 0;
        } else {
            ++quiet;
        }
    }
    return found;
}

TEST(AudioOnsetDetector, FindsSharpRisesAndNothingInSteadyOrSwellingSound) {
    struct Case {
        const char* name;
        std::vector<float> signal;
        std::vector<long> expected;
    };
    std::vector<Case> cases;
    {
        auto beeps = std::vector<float>(static_cast<std::size_t>(kRateHz) * 2, 0.0f);
        // The starts fall both on and inside the 1000-frame blocks used below: 5000 is the first
        // frame of a block, 20011 and 30500 are not. The detector must therefore carry its state
        // from one block to the next.
        for (const long at : {5000L, 20011L, 30500L}) {
            for (long k = 0; k < 2000; ++k) {
                const float v = 0.6f * static_cast<float>(std::sin(2.0 * M_PI * 700.0 * k / kRateHz + 0.3));
                beeps[static_cast<std::size_t>(at + k) * 2] = v;
                beeps[static_cast<std::size_t>(at + k) * 2 + 1] = v;
            }
        }
        cases.push_back({"beeps out of silence", beeps, {5000, 20011, 30500}});
    }
    {
        auto clicks = audiotest::sine(kRateHz, 300.0, 2, 0.02f);
        for (const long at : {7001L, 29000L}) {
            for (long k = 0; k < 3; ++k) {
                clicks[static_cast<std::size_t>(at + k) * 2] += 0.9f;
                clicks[static_cast<std::size_t>(at + k) * 2 + 1] += 0.9f;
            }
        }
        cases.push_back({"clicks over a quiet tone", clicks, {7001, 29000}});
    }
    cases.push_back({"steady tone", audiotest::sine(kRateHz, 1000.0), {}});
    {
        auto swell = audiotest::sine(kRateHz, 440.0);
        for (std::size_t f = 0; f < swell.size() / 2; ++f) {
            // The gain climbs evenly from 0.1 to almost 1.0. The rise is large in total but slow
            // at each moment, and must not be taken for an onset.
            const float gain = 0.1f + 0.9f * static_cast<float>(f) / kRateHz;
            swell[f * 2] *= gain;
            swell[f * 2 + 1] *= gain;
        }
        cases.push_back({"tone swelling by 20 dB over a second", swell, {}});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AudioOnsetDetector detector(2);
        for (std::size_t f = 0; f < c.signal.size() / 2; f += 1000) {
            detector.putSamples(c.signal.data() + f * 2, std::min<std::size_t>(1000, c.signal.size() / 2 - f));
        }
        const std::vector<long> found(detector.onsets().begin(), detector.onsets().end());
        // Has to be an ASSERT, because the loop below indexes expected by the number of onsets
        // found.
        ASSERT_EQ(found.size(), c.expected.size()) << ::testing::PrintToString(found);
        for (std::size_t i = 0; i < found.size(); ++i) {
            // The sine beeps start at a phase of 0.3: their first sample is already loud.
            EXPECT_NEAR(found[i], c.expected[i], 1) << i;
        }
    }
}

// With onset alignment each click of a clicks track comes out once, at the frame the tempo puts it
// at, over silence and over a quiet tone; without it, slowed clicks are played by several
// sequences each.
TEST(AudioTDStretch, OnsetAlignmentPlaysEachClickOnceAtItsFrame) {
    const std::vector<long> at = {3000, 16123, 31007, 47711, 60000, 71234};
    for (const bool overTone : {false, true}) {
        // The tone's amplitude of 0.02 stays far below the 0.5 that pulses looks for, so only the
        // added clicks of about 0.9 are counted, in both cases.
        auto in = overTone ? audiotest::sine(80000, 300.0, 2, 0.02f) : std::vector<float>(80000 * 2, 0.0f);
        for (const long a : at) {
            for (long k = 0; k < 3; ++k) {
                in[static_cast<std::size_t>(a + k) * 2] += 0.9f;
                in[static_cast<std::size_t>(a + k) * 2 + 1] += 0.9f;
            }
        }
        for (const double tempo : {0.25, 0.5, 0.75, 1.5, 2.0}) {
            SCOPED_TRACE(std::to_string(tempo) + (overTone ? " over a tone" : " over silence"));
            const std::vector<long> found = pulses(stretchAligned(in, tempo));
            ASSERT_EQ(found.size(), at.size());
            for (std::size_t i = 0; i < at.size(); ++i) {
                // A click at input frame a belongs at a / tempo: 16123 at tempo 0.75 is 21497.33,
                // rounded to 21497. One frame of error is allowed, so drift that builds up over
                // the track would fail at the later clicks.
                EXPECT_NEAR(found[i], std::lround(static_cast<double>(at[i]) / tempo), 1) << "click " << i;
            }
        }
    }
}

// A steady tone holds no onset: with alignment on it keeps its pitch, its level and its smoothness
// at every tempo.
TEST(AudioTDStretch, OnsetAlignmentLeavesASteadyToneAsItWas) {
    const auto in = audiotest::sine(3 * kRateHz, 1000.0);
    for (const double tempo : {0.25, 0.5, 2.0}) {
        SCOPED_TRACE(tempo);
        const auto out = stretchAligned(in, tempo);
        // Both ends are left out by 4410 frames, a tenth of a second, so that the start and the
        // change from tone to the appended silence do not affect the figures. At tempo 0.25 the
        // range ends at 529200 - 4410 = 524790.
        const auto last = static_cast<std::size_t>(3.0 * kRateHz / tempo) - 4410;
        ASSERT_GT(out.size() / 2, last);
        EXPECT_NEAR(audiotest::estimateFrequencyHz(out, 2, 4410, last), 1000.0, 10.0);
        // A sine of amplitude 0.5 has an RMS level of 0.5 / sqrt(2), about 0.354. Sequences
        // blended out of phase would partly cancel and lower it.
        EXPECT_NEAR(rmsOf(out, 4410, last), 0.5 / std::sqrt(2.0), 0.02);
        EXPECT_LT(audiotest::maxStep(out, 2, 4410, last), 0.12f);
    }
}

}  // namespace
