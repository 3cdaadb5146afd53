// The playback renderer over a real piece store, through the output's silent sink (100 ms of
// frames every 100 ms), so positions advance in real time without a sound server.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <future>
#include <memory>
#include <mutex>
#include <vector>

#include "AudioEffect.h"
#include "StoreSupport.h"
#include "audioeditor/AudioEditorRtAudio.h"
#include "audioeditor/WavSequence.h"
#include "audioout/RtAudioWriter.h"
#include "support/ScratchDir.h"

using namespace storetest;
using namespace std::chrono_literals;

namespace {

// A stereo sequence of `seconds` at 44.1 kHz whose every sample is `value`.
struct ConstantSequence {
    // The temp folder must be set first, because the cache files are written into the folder the
    // sequence reports. Both tracks get a file of their own and a single piece that begins at
    // frame 0. The length is cut to whole frames: 0.5 s becomes 22050 frames per track.
    ConstantSequence(const std::string& parent, double seconds, float value) {
        EXPECT_TRUE(sequence.setTempFolder(parent));
        const auto samples = static_cast<int64_t>(seconds * 44100.0);
        for (int c = 0; c < 2; ++c) {
            auto files = writeCacheFile(sequence.getTempFolder(), std::vector<float>(static_cast<size_t>(samples), value));
            sequence.addTrack()->appendClip(piece(0, samples, 0, std::move(files)));
        }
        sequence.setChannels(2);
    }
    WavSequence sequence;
};

// Records what the renderer reports.
struct AudioEditorRtAudioRecorder {
    // The callbacks lock and notify because reports can arrive on the renderer's threads while the
    // test thread waits or reads the lists.
    explicit AudioEditorRtAudioRecorder(AudioEditorRtAudio& renderer) {
        renderer.stateCallback = [this](int state) {
            std::lock_guard<std::mutex> lock(mutex);
            states.push_back(state);
            cond.notify_all();
        };
        renderer.positionCallback = [this](double seconds) {
            std::lock_guard<std::mutex> lock(mutex);
            positions.push_back(seconds);
            cond.notify_all();
        };
    }
    // Looks at the last state reported, not at whether the state ever occurred, and an empty list
    // does not match. Waiting for 0 right after a play therefore cannot succeed before something
    // was reported. The wait ends early on a match and returns false after the timeout.
    bool waitForState(int state, std::chrono::milliseconds timeout = 15s) {
        std::unique_lock<std::mutex> lock(mutex);
        return cond.wait_for(lock, timeout, [&] { return !states.empty() && states.back() == state; });
    }
    // Compares the newest position, so this suits playback that moves forward; after a jump back
    // an earlier, higher report no longer counts.
    bool waitForPosition(double atLeast, std::chrono::milliseconds timeout = 15s) {
        std::unique_lock<std::mutex> lock(mutex);
        return cond.wait_for(lock, timeout, [&] { return !positions.empty() && positions.back() >= atLeast; });
    }
    // Returns a copy taken under the lock, so a test can walk the list while further reports are
    // appended.
    std::vector<int> statesSeen() {
        std::lock_guard<std::mutex> lock(mutex);
        return states;
    }
    std::vector<double> positionsSeen() {
        std::lock_guard<std::mutex> lock(mutex);
        return positions;
    }
    std::mutex mutex;
    std::condition_variable cond;
    std::vector<int> states;
    std::vector<double> positions;
};

// Stands in as a non-null effect; the seek test needs its presence and not any processing, so the
// buffers are left alone.
class PassEffect : public AudioEffect {
public:
    void filter(AudioSampleBuffer& /*buffer*/) override {}
    void flush(AudioSampleBuffer& /*buffer*/) override {}
    AudioEffectProperties* getAudioEffectProperties() override { return nullptr; }
    void updateAudioEffectProperties(AudioEffectProperties* /*properties*/) override {}
};

class AudioEditorRtAudioTest : public ::testing::Test {
protected:
    // Runs before the test body, thus before a renderer opens its output. The last argument 1
    // replaces a value already in the environment.
    AudioEditorRtAudioTest() { setenv("FW_AUDIO_OUTPUT", "null", 1); }
    ScratchDir scratch;
};

}  // namespace

// The third argument of a range play is a length, not an end: 0.2 s plus 0.3 s stops at 0.5 s.
TEST_F(AudioEditorRtAudioTest, RangePlayEndsAtTheRangeEndThenStops) {
    ConstantSequence source(scratch.path(), 1.0, 0.25f);
    AudioEditorRtAudio renderer;
    AudioEditorRtAudioRecorder record(renderer);
    ASSERT_TRUE(renderer.open(&source.sequence));
    EXPECT_TRUE(renderer.getWriter().isFallback());
    renderer.play(AudioEditorRtAudio::kRange, 0.2, 0.3);
    EXPECT_EQ(renderer.getState(), 1);
    ASSERT_TRUE(record.waitForState(0));
    EXPECT_EQ(record.statesSeen(), (std::vector<int>{1, 0}));
    const auto positions = record.positionsSeen();
    // A 0.3 s range at 100 ms per sink step leaves room for three reports.
    ASSERT_GE(positions.size(), 3u);
    for (size_t i = 1; i < positions.size(); ++i) {
        EXPECT_GE(positions[i], positions[i - 1]) << i;
    }
    EXPECT_GE(positions.front(), 0.2);
    // The last report is exactly the range end, although the position itself is back at 0 after
    // the stop. That return to 0 is not reported, or it would be the last entry here.
    EXPECT_DOUBLE_EQ(positions.back(), 0.5);
    EXPECT_EQ(renderer.getPosition(), 0.0);
}

TEST_F(AudioEditorRtAudioTest, SkipPlayJumpsOverTheRangeAndPlaysToTheEnd) {
    ConstantSequence source(scratch.path(), 5.3, 0.25f);
    AudioEditorRtAudio renderer;
    AudioEditorRtAudioRecorder record(renderer);
    renderer.open(&source.sequence);
    renderer.play(AudioEditorRtAudio::kSkipRange, 2.0, 3.0);
    ASSERT_TRUE(record.waitForState(0));
    const auto positions = record.positionsSeen();
    bool before = false;
    bool after = false;
    for (double p : positions) {
        // One output buffer (100 ms in the sink) may pass the range start before the jump.
        EXPECT_FALSE(p > 2.15 && p < 5.0) << p;
        before = before || (p > 1.5 && p <= 2.15);
        after = after || p >= 5.0;
    }
    // Both flags are needed: the loop above would also pass if playback had stopped at the jump or
    // had begun behind it.
    EXPECT_TRUE(before);
    EXPECT_TRUE(after);
    EXPECT_EQ(record.statesSeen(), (std::vector<int>{1, 0}));
}

// A seek inside a range play keeps the range while a preview effect is set, so the previewed part
// stays bounded. Without a preview the same seek turns the play into a normal one. Playback
// carries on in both cases, and the mode change is not reported as a state.
TEST_F(AudioEditorRtAudioTest, SeekEndsRangePlayUnlessAPreviewIsSet) {
    ConstantSequence source(scratch.path(), 2.0, 0.25f);
    PassEffect effect;
    AudioEditorRtAudio renderer;
    AudioEditorRtAudioRecorder record(renderer);
    renderer.open(&source.sequence);

    renderer.setPreviewEffect(&effect);
    renderer.play(AudioEditorRtAudio::kRange, 0.0, 1.5);
    renderer.seekTo(0.3);
    EXPECT_EQ(renderer.getPlayMode(), AudioEditorRtAudio::kRange);
    EXPECT_EQ(renderer.getState(), 1);

    renderer.setPreviewEffect(nullptr);
    renderer.seekTo(0.4);
    EXPECT_EQ(renderer.getPlayMode(), AudioEditorRtAudio::kNormal);
    EXPECT_EQ(renderer.getState(), 1);
    // Playback must really advance from the seek target at 0.4 s, not merely claim to be playing.
    EXPECT_TRUE(record.waitForPosition(0.5));
    renderer.stop();
    EXPECT_EQ(record.statesSeen(), (std::vector<int>{1, 0}));
}

// A step forward adds 0.055 s and a step back takes 0.05 s: 1.0 becomes 1.055 or 0.95. At the ends
// 0.02 - 0.05 is raised to 0, and 9.98 + 0.055 is lowered to 10. The upper bound is the argument
// of nextStep, not the length of the source, which is just 0.5 s here.
TEST_F(AudioEditorRtAudioTest, StepsClampAndReportAtOnceWhilePaused) {
    ConstantSequence source(scratch.path(), 0.5, 0.25f);
    AudioEditorRtAudio renderer;
    AudioEditorRtAudioRecorder record(renderer);
    renderer.open(&source.sequence);
    struct Case {
        double from;
        bool next;
        double expected;
    };
    for (const Case& c : {Case{0.02, false, 0.0}, Case{9.98, true, 10.0}, Case{1.0, true, 1.055}, Case{1.0, false, 0.95}}) {
        renderer.seekTo(c.from);
        // Seeking a stopped renderer leaves it paused (2), yet without a state report, as the
        // empty list at the end confirms.
        EXPECT_EQ(renderer.getState(), 2);
        // Counted after the seek, so that the seek's own report is not taken for that of the step.
        const size_t reported = record.positionsSeen().size();
        if (c.next) {
            renderer.nextStep(10.0);
        } else {
            renderer.prevStep();
        }
        EXPECT_NEAR(renderer.getPosition(), c.expected, 1e-9) << c.from;
        const auto positions = record.positionsSeen();
        // Exactly one new report, already there when the step returns; no wait is made for it.
        ASSERT_EQ(positions.size(), reported + 1) << c.from;
        EXPECT_NEAR(positions.back(), c.expected, 1e-9) << c.from;
    }
    EXPECT_TRUE(record.statesSeen().empty());
}

// Pause has an effect on a playing renderer alone: when stopped, it must not turn state 0 into 2.
// Repeating a pause or stop adds no report, so the whole sequence leaves 1, 2, 0.
TEST_F(AudioEditorRtAudioTest, RepeatedPauseAndStopCallNothing) {
    ConstantSequence source(scratch.path(), 2.0, 0.25f);
    AudioEditorRtAudio renderer;
    AudioEditorRtAudioRecorder record(renderer);
    renderer.open(&source.sequence);
    EXPECT_EQ(renderer.getState(), 0);
    renderer.stop();
    renderer.pause();
    EXPECT_TRUE(record.statesSeen().empty());

    renderer.play(AudioEditorRtAudio::kNormal, 0, 0);
    renderer.pause();
    renderer.pause();
    renderer.stop();
    renderer.stop();
    EXPECT_EQ(record.statesSeen(), (std::vector<int>{1, 2, 0}));
    EXPECT_EQ(renderer.getPosition(), 0.0);
}

// The device change is triggered by hand once playback has passed 0.3 s. Reopening the output must
// stay invisible to listeners: no extra stop or play is reported, and playback still reaches the
// end of the source.
TEST_F(AudioEditorRtAudioTest, DeviceChangeReopensAndPlayCarriesOn) {
    ConstantSequence source(scratch.path(), 1.2, 0.25f);
    AudioEditorRtAudio renderer;
    AudioEditorRtAudioRecorder record(renderer);
    renderer.open(&source.sequence);
    renderer.play(AudioEditorRtAudio::kNormal, 0, 0);
    ASSERT_TRUE(record.waitForPosition(0.3));
    renderer.onDefaultDeviceChanged();
    ASSERT_TRUE(record.waitForState(0));
    const auto positions = record.positionsSeen();
    double highest = 0.0;
    for (double p : positions) {
        highest = std::max(highest, p);
    }
    EXPECT_GE(highest, 1.0);
    EXPECT_EQ(record.statesSeen(), (std::vector<int>{1, 0}));
}

// A constant -0.5 has an RMS and a peak of 0.5; taking the plain maximum would give a negative
// peak. The level maps -60 to 0 dB onto 0 to 1: 0.5 is about -6.02 dB, so (-6.02 + 60) / 60 is
// about 0.9.
TEST_F(AudioEditorRtAudioTest, LevelMeterTakesTheMagnitudeOfNegativeSamples) {
    ConstantSequence source(scratch.path(), 1.0, -0.5f);
    AudioEditorRtAudio renderer;
    AudioEditorRtAudioRecorder record(renderer);
    std::mutex mutex;
    std::vector<std::array<double, 3>> levels;
    renderer.levelCallback = [&](double level, double peak, int samples) {
        std::lock_guard<std::mutex> lock(mutex);
        levels.push_back({level, peak, static_cast<double>(samples)});
    };
    renderer.open(&source.sequence);
    renderer.play(AudioEditorRtAudio::kNormal, 0, 0);
    ASSERT_TRUE(record.waitForState(0));
    std::lock_guard<std::mutex> lock(mutex);
    ASSERT_FALSE(levels.empty());
    for (const auto& l : levels) {
        EXPECT_NEAR(l[1], 0.5, 1e-6);
        EXPECT_NEAR(l[0], (20.0 * std::log10(0.5) + 60.0) / 60.0, 1e-4);
        // The count covers both channels, so whole stereo frames make it even.
        EXPECT_EQ(static_cast<int>(l[2]) % 2, 0);
    }
    EXPECT_EQ(AudioEditorRtAudio::levelFromRms(0.0), 0.0);
    // 0.0005 is about -66 dB, below the -60 dB floor, and is held at 0 like complete silence.
    EXPECT_EQ(AudioEditorRtAudio::levelFromRms(0.0005), 0.0);
    EXPECT_DOUBLE_EQ(AudioEditorRtAudio::levelFromRms(1.0), 1.0);
}

// The 30 s source cannot run out within the 10 s wait, so the deletion meets a renderer that is
// still playing. The pointer lets the test delete it at that moment while the recorder still
// exists.
TEST_F(AudioEditorRtAudioTest, DeletingAPlayingRendererReturnsPromptly) {
    ConstantSequence source(scratch.path(), 30.0, 0.25f);
    auto renderer = std::make_unique<AudioEditorRtAudio>();
    AudioEditorRtAudioRecorder record(*renderer);
    renderer->open(&source.sequence);
    renderer->open(&source.sequence);  // a second open replaces the device watch
    renderer->play(AudioEditorRtAudio::kNormal, 0, 0);
    ASSERT_TRUE(record.waitForPosition(0.1));
    // Deleting on another thread lets the test thread put a time limit on it.
    auto done = std::async(std::launch::async, [&] { renderer.reset(); });
    // A deadlock between the request, ticker and watch threads would hang here.
    EXPECT_EQ(done.wait_for(10s), std::future_status::ready);
}
