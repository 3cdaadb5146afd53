#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

#include "attr/AudioTestSignals.h"
#include "attr/audiospeed/AudioTDStretch.h"
#include "attr/audiospeed/AudioTDStretchSSE.h"

namespace {

using audiotest::kRateHz;

std::unique_ptr<AudioTDStretch> systemStretcher(bool quickSeek = true) {
    std::unique_ptr<AudioTDStretch> s(AudioTDStretch::newInstance());
    s->setParameters(kRateHz, 40, 15, 8);
    s->enableQuickSeek(quickSeek);
    return s;
}

std::vector<float> drain(AudioTDStretch& s) {
    std::vector<float> out(static_cast<std::size_t>(s.numSamples()) * s.getChannels(), 0.0f);
    const uint got = s.receiveSamples(out.data(), s.numSamples());
    out.resize(static_cast<std::size_t>(got) * s.getChannels());
    return out;
}

TEST(AudioTDStretch, ConstructionDefaultsUseAutomaticSequenceAndSeekWindow) {
    std::unique_ptr<AudioTDStretch> s(AudioTDStretch::newInstance());
    int rate = 0;
    int seq = -1;
    int seek = -1;
    int ovl = 0;
    s->getParameters(&rate, &seq, &seek, &ovl);
    EXPECT_EQ(rate, 44100);
    EXPECT_EQ(seq, 0);   // automatic: 73 ms
    EXPECT_EQ(seek, 0);  // automatic: 18 ms
    EXPECT_EQ(ovl, 8);
    EXPECT_EQ(s->getSeekWindowLength(), 44100 * 73 / 1000);
    EXPECT_EQ(s->getSeekLength(), 44100 * 18 / 1000);
    EXPECT_EQ(s->getOverlapLength(), 352);
    EXPECT_EQ(s->getMidBufferSize(), 2 * 352 * 4 + 16);
    EXPECT_FALSE(s->isQuickSeekEnabled());
    s->getParameters(nullptr, nullptr, nullptr, nullptr);  // null pointers are allowed
}

TEST(AudioTDStretch, SystemSettingsGiveTheDocumentedLengthsPerTempo) {
    struct Case {
        double tempo;
        int sampleReq;
    };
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
    EXPECT_THROW(s->setParameters(200000, 40, 15, 8), std::runtime_error);
    int rate = 0;
    s->getParameters(&rate, nullptr, nullptr, nullptr);
    EXPECT_EQ(rate, 44100);
    EXPECT_EQ(s->getSampleReq(), 2425);

    for (int n : {0, 17, -1, 2}) {
        s->setChannels(n);
        EXPECT_EQ(s->getChannels(), 2) << n;
        EXPECT_EQ(s->getMidBufferSize(), 2 * 352 * 4 + 16) << n;
    }
    try {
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
    s->putSamples(in.data(), 2424);
    s->processSamplesConstant();
    EXPECT_EQ(s->numSamples(), 0u);
    EXPECT_EQ(s->getInput()->numSamples(), 2424u);  // putSamples stores only

    s->putSamples(in.data() + 2424 * 2, 1);
    s->processSamplesConstant();
    const auto out = drain(*s);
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
            EXPECT_NEAR(outFrames, expected, 2.0 * s->getSampleReq()) << tempo << " quick " << quick;
            const std::size_t last = out.size() / 2;
            EXPECT_NEAR(audiotest::estimateFrequencyHz(out, 2, 0, last), 1000.0, 15.0) << tempo;
            EXPECT_LT(audiotest::maxStep(out, 2, 0, last), 0.12f) << tempo << " quick " << quick;
        }
    }
}

TEST(AudioTDStretch, MonoStretchesWithItsOwnMidBuffer) {
    auto s = systemStretcher();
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
        if (s->getRemainingInput() <= 0) {
            s->setCurveSegment(4410, tempos[segment % 4]);
            allowed += s->getRemainingOutput();
            consumed += 4410;
            ++segment;
        }
        s->processSamplesCurve();
    }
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

}  // namespace
