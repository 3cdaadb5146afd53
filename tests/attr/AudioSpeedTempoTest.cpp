extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
#include <libavutil/samplefmt.h>
}

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "attr/AttrTestResource.h"
#include "attr/AudioTestSignals.h"
#include "attr/CSpeedAttribute.h"
#include "attr/audiospeed/AudioSpeedTempo.h"
#include "attr/CubicBezierUtil.h"

namespace {

// Lets unique_ptr own an AVFrame. av_frame_free takes the address of a pointer and sets that
// pointer to null, so it works here on the by-value parameter, a local copy. unique_ptr skips the
// deleter when it holds null.
struct AudioSpeedTempoFrameFree {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
using AudioSpeedTempoFramePtr = std::unique_ptr<AVFrame, AudioSpeedTempoFrameFree>;

// An empty stereo float frame as the tempo filter hands it over.
AudioSpeedTempoFramePtr emptyFrame() {
    AudioSpeedTempoFramePtr frame(av_frame_alloc());
    // Only the description is filled in: packed float, two channels, 44100 Hz. No sample buffer is
    // allocated, and nb_samples keeps the 0 that av_frame_alloc gives it. The tests take a new
    // frame for each call, so a count or buffer from an earlier call cannot pass for fresh output.
    frame->format = AV_SAMPLE_FMT_FLT;
    av_channel_layout_default(&frame->ch_layout, 2);
    frame->sample_rate = 44100;
    return frame;
}

// Set up as the tempo filter does: 44100 Hz stereo, quick seek, 40/15/8 ms.
std::unique_ptr<AudioSpeedTempo> makeProcessor() {
    auto tempo = std::make_unique<AudioSpeedTempo>();
    tempo->setSampleRate(44100);
    tempo->setChannels(2);
    // Ids 3, 4 and 5 take milliseconds. At 44100 Hz they give a sequence of 1764 frames, a seek
    // range of 661 and an overlap of 352, and the frame counts expected in the tests below follow
    // from these.
    EXPECT_TRUE(tempo->setSetting(2, 1));
    EXPECT_TRUE(tempo->setSetting(0, 1));
    EXPECT_TRUE(tempo->setSetting(3, 40));
    EXPECT_TRUE(tempo->setSetting(4, 15));
    EXPECT_TRUE(tempo->setSetting(5, 8));
    return tempo;
}

// Compares the whole message, so a changed word in the thrown text fails the calling test. Another
// exception type is not caught here and leaves the helper. A call that returns normally is
// recorded as a failure without ending the test.
void expectThrowsWith(const std::function<void()>& call, const std::string& message) {
    try {
        call();
        ADD_FAILURE() << "no exception, expected: " << message;
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), message);
    }
}

TEST(AudioSpeedTempo, RefusesInputBeforeItsSetUp) {
    const auto block = audiotest::ramp(64);
    {
        AudioSpeedTempo tempo;
        tempo.setChannels(2);  // channels alone are not enough
        expectThrowsWith([&] { tempo.putSamples(block.data(), 64); },
                         "AudioSpeedTempo : Sample rate not defined");
        EXPECT_EQ(tempo.numUnprocessedSamples(), 0u);
    }
    {
        AudioSpeedTempo tempo;
        tempo.setSampleRate(44100);
        expectThrowsWith([&] { tempo.putSamples(block.data(), 64); },
                         "AudioSpeedTempo : Number of channels not defined");
        // The refused rate must leave the earlier 44100 in force: once the channels are set,
        // putSamples below succeeds without another setSampleRate.
        expectThrowsWith([&] { tempo.setSampleRate(200000); }, "Error: Excessive samplerate");
        tempo.setChannels(2);
        tempo.putSamples(block.data(), 64);
        EXPECT_EQ(tempo.numUnprocessedSamples(), 64u);  // stored, not processed
    }
}

TEST(AudioSpeedTempo, SettingsByNumber) {
    auto tempo = makeProcessor();
    // Id 1 accepts the 0 and returns true, yet the table below still expects to read 1 from it. An
    // unknown id such as 9 is reported by the return value, not by an exception.
    EXPECT_TRUE(tempo->setSetting(1, 0));
    EXPECT_FALSE(tempo->setSetting(9, 1));
    tempo->setTempo(1.0);  // the stored tempo starts at 0, so 1.0 reaches the stretcher
    struct Case {
        int id;
        int value;
    };
    const Case cases[] = {{0, 1}, {1, 1}, {2, 1}, {3, 40}, {4, 15}, {5, 8}, {6, 1412}, {7, 1412}, {8, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(tempo->getSetting(c.id), c.value) << "id " << c.id;
    }
    tempo->setTempo(2.0);
    EXPECT_EQ(tempo->getSetting(6), 2824);
    EXPECT_DOUBLE_EQ(tempo->getInputOutputSampleRatio(), 0.5);
    // The change is in percent of normal speed: -50 means tempo 0.5, so the input step per
    // sequence falls to 0.5 * 1412 = 706. At tempo 2.0 above it was 2 * 1412 = 2824.
    tempo->setTempoChange(-50.0);
    EXPECT_EQ(tempo->getSetting(6), 706);
    EXPECT_TRUE(tempo->setSetting(2, 0));
    EXPECT_EQ(tempo->getSetting(2), 0);
}

TEST(AudioSpeedTempo, FirstBlockWaitsForASequenceOfInput) {
    auto tempo = makeProcessor();
    tempo->clear();
    tempo->setTempo(1.0);
    tempo->setOutputLength(44100);
    const auto block = audiotest::sine(1024, 440.0);
    auto frame = emptyFrame();
    EXPECT_EQ(tempo->process(block.data(), 1024, nullptr, frame.get()), 0);
    EXPECT_EQ(frame->nb_samples, 0);
    EXPECT_EQ(tempo->numUnprocessedSamples(), 1024u);
    // The second block brings the stored input to 2048 frames, still short of the 2425 that one
    // sequence and its seek range need, so the result is again 0.
    frame = emptyFrame();
    EXPECT_EQ(tempo->process(block.data(), 1024, nullptr, frame.get()), 0);
    frame = emptyFrame();
    EXPECT_GT(tempo->process(block.data(), 1024, nullptr, frame.get()), 0);  // 3072 >= 2425 frames
    EXPECT_EQ(tempo->getOutputPosition(), frame->nb_samples);
}

// A constant-tempo run over `input` that ends with processLast or with flush.
long constantRun(AudioSpeedTempo& tempo, double speed, const std::vector<float>& input, long startSample,
                 bool endWithFlush) {
    tempo.clear();
    tempo.setCurveMode(0);
    tempo.setTempo(speed);
    tempo.setOutputLength(44100.0);
    tempo.setStartSample(startSample);
    const int frames = static_cast<int>(input.size() / 2);
    long total = 0;
    for (int f = 0; f < frames; f += 1024) {
        const int count = std::min(1024, frames - f);
        auto frame = emptyFrame();
        const float* block = input.data() + static_cast<std::size_t>(f) * 2;
        // The last block is the one that reaches the end of the input. It goes through
        // processLast, or through process like the rest when flush is to do the closing. Only one
        // of the two endings runs, since each of them completes the output.
        if (f + count >= frames && !endWithFlush) {
            total += tempo.processLast(block, count, nullptr, frame.get());
        } else {
            total += tempo.process(block, count, nullptr, frame.get());
        }
    }
    if (endWithFlush) {
        auto frame = emptyFrame();
        total += tempo.flush(frame.get());
    }
    return total;
}

TEST(AudioSpeedTempo, ConstantRunEndsOnItsOutputLength) {
    struct Case {
        double speed;
        bool flush;
    };
    for (const Case c :
         {Case{2.0, false}, Case{0.5, false}, Case{1.0, false}, Case{2.0, true}, Case{0.75, true}}) {
        SCOPED_TRACE(testing::Message() << c.speed << (c.flush ? " flush" : " last"));
        auto tempo = makeProcessor();
        // The input holds 44100 * speed frames, so the ideal output is 44100 frames at each speed.
        // At 2.0 that is 88200 frames: 86 full blocks and a last one of 136. Equality is exact
        // because the closing call has to make up for the tail that the stretcher holds back while
        // it waits for a full sequence.
        const auto input = audiotest::sine(static_cast<std::size_t>(44100 * c.speed), 440.0);
        EXPECT_EQ(constantRun(*tempo, c.speed, input, 0, c.flush), 44100);
        EXPECT_EQ(tempo->getOutputPosition(), 44100);
        EXPECT_EQ(tempo->numUnprocessedSamples(), 0u);  // the input was cleared after padding
    }
}

TEST(AudioSpeedTempo, FlushPastTheLengthYieldsNothing) {
    auto tempo = makeProcessor();
    tempo->clear();
    tempo->setTempo(1.0);
    tempo->setOutputLength(1000.0);
    // Starting at 1010 puts the position 10 frames past the length of 1000, so the room left is
    // negative. flush must treat that as nothing to write and leave the position where it is.
    tempo->setStartSample(1010);
    auto frame = emptyFrame();
    EXPECT_EQ(tempo->flush(frame.get()), 0);
    EXPECT_EQ(frame->nb_samples, 0);
    EXPECT_EQ(tempo->getOutputPosition(), 1010);

    // The output position counts from the start sample; frames dropped unread count too.
    tempo->setStartSample(500);
    const auto input = audiotest::sine(8192, 440.0);
    auto out = emptyFrame();
    const int got = tempo->process(input.data(), 8192, nullptr, out.get());
    EXPECT_EQ(tempo->getOutputPosition(), 500 + got);
}

// A 2 s clip whose speed varies (1x, 7x, 1/3x, 1x).
struct AudioSpeedTempoCurveClip {
    AudioSpeedTempoCurveClip() : resource(2.0), attribute(&resource, false, 2.0, 25.0) {
        CubicCurve* curve = CreateSpeedCurve(2000, 25.0f);
        EXPECT_EQ(SetCurvePreset(curve, 8), 0);
        attribute.setSpeedCurve(curve);
        FreeSpeedCurve(curve);
    }
    // The attribute is built from the address of resource, so resource has to stay declared first:
    // members are constructed in declaration order and destroyed in reverse, which keeps it alive
    // for as long as the attribute.
    AttrTestResource resource;
    CSpeedAttribute attribute;
};

TEST(AudioSpeedTempo, CurveRunTakesSegmentsAndSkipsThoseThatDoNotMoveForward) {
    AudioSpeedTempoCurveClip clip;
    auto tempo = makeProcessor();
    tempo->clear();
    tempo->setCurveMode(1);
    tempo->setCurvePosition(0.0);
    // The length comes from the attribute's duration under the curve, not from the 2 s of source,
    // because the changing speed alters how long the clip plays. It has to be set again after
    // clear, before the first block.
    tempo->setOutputLength(44100.0 * clip.attribute.GetDuration());
    const auto input = audiotest::sine(88200, 440.0);
    long total = 0;
    for (int f = 0; f < 88200; f += 1024) {
        const int count = std::min(1024, 88200 - f);
        auto frame = emptyFrame();
        const float* block = input.data() + static_cast<std::size_t>(f) * 2;
        total += f + count >= 88200 ? tempo->processLast(block, count, &clip.attribute, frame.get())
                                    : tempo->process(block, count, &clip.attribute, frame.get());
    }
    EXPECT_NEAR(tempo->getCurvePosition(), 2.0, 1e-9);  // walked to the curve's end
    // The curve run is only bounded, not exact: a segment may emit less than its allowance but not
    // more, so the total stays within the length and must pass half of it.
    EXPECT_LE(total, static_cast<long>(tempo->getOutputLength()));
    EXPECT_GT(total, static_cast<long>(tempo->getOutputLength()) / 2);

    // A curve position past the file: the segment would end before it starts, so none is set, no
    // output appears and the input is not kept waiting for ever.
    tempo->clear();
    tempo->setCurvePosition(3.0);
    tempo->setOutputLength(44100.0);
    // Eight blocks make 8192 frames, well over the 2425 that a sequence needs, so the zero output
    // comes from the missing segment and not from a lack of input.
    for (int block = 0; block < 8; ++block) {
        auto frame = emptyFrame();
        EXPECT_EQ(tempo->process(input.data(), 1024, &clip.attribute, frame.get()), 0);
        EXPECT_LE(tempo->getRemainingInput(), 0);
    }
    EXPECT_LE(tempo->getCurvePosition(), 2.0 + 1e-9);
}

}  // namespace
