// Audio output device: the silent real-time sink when no device can be opened, stop and close,
// the default-device watcher's report, and one run over the real RtAudio of this machine.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "audioout/DefaultAudioChanger.h"
#include "audioout/RtAudioWriter.h"
#include "support/LogCapture.h"

namespace {

// Drives RtAudioWriter through a recording callback and checks what arrives; the last test clears
// the environment variable so that real audio may be used, then restores it. A Calls travels as
// the user pointer: Callback stores the frame count and status under the mutex and wakes WaitFor,
// and the test bodies read the vectors only under that mutex. A Calls has to stay alive for as
// long as its writer may still call it. The change watcher is tested apart from any stream, by
// calling its report directly.
struct Calls {
    std::mutex mutex;
    std::condition_variable cond;
    std::vector<unsigned int> frames;
    std::vector<RtAudioStreamStatus> statuses;

    static int Callback(void* out, void* /*in*/, unsigned int count, double /*time*/, RtAudioStreamStatus status,
                        void* user) {
        auto* calls = static_cast<Calls*>(user);
        // The buffer must hold count stereo frames: write all of it.
        auto* samples = static_cast<float*>(out);
        for (unsigned int i = 0; i < count * 2; ++i) {
            samples[i] = 0.25f;
        }
        std::lock_guard<std::mutex> guard(calls->mutex);
        calls->frames.push_back(count);
        calls->statuses.push_back(status);
        calls->cond.notify_all();
        // Zero asks RtAudio to keep the stream running; a nonzero result would end it.
        return 0;
    }
    size_t Count() {
        std::lock_guard<std::mutex> guard(mutex);
        return frames.size();
    }
    // Whether `count` calls came within a generous limit (a stuck device must not hang the suite).
    bool WaitFor(size_t count) {
        std::unique_lock<std::mutex> guard(mutex);
        // The predicate is tested before sleeping, so calls that came earlier count at once; false
        // means the 20 seconds ran out.
        return cond.wait_for(guard, std::chrono::seconds(20), [&] { return frames.size() >= count; });
    }
};

TEST(AudioOutputTest, WithoutADeviceTheSilentSinkRunsTheCallback) {
    ASSERT_TRUE(RtAudioWriter::nullOutputForced()) << "the test command forces the sink";
    LogCapture log;
    Calls calls;
    RtAudioWriter writer;
    // False here means the sink took over, not that the writer is unusable: start succeeds below.
    EXPECT_FALSE(writer.open(2, 44100, -1, &Calls::Callback, nullptr, &calls));
    EXPECT_TRUE(writer.isFallback());
    // A search from position 0 backwards can match only at the start, so this is a prefix test and
    // the rest of the message may vary.
    EXPECT_EQ(writer.getErrorText().rfind("Exception catched opening stream:", 0), 0u);
    EXPECT_TRUE(log.Has(LOG_WARN, "rtAudio openStream:Exception catched opening stream:"));
    EXPECT_EQ(calls.Count(), 0u) << "nothing runs before start";

    const auto begin = std::chrono::steady_clock::now();
    ASSERT_TRUE(writer.start());
    ASSERT_TRUE(calls.WaitFor(3));
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    // Three calls take about 300 ms because the first comes after a full period; were it
    // immediate, the third would come near 200 ms and miss this bound.
    EXPECT_GE(elapsed, 0.25) << "the sink is clocked in real time: 100 ms a call";
    EXPECT_TRUE(writer.stop());
    const size_t stopped = calls.Count();
    // 150 ms is longer than one 100 ms period, so a sink still running would show up as an extra
    // call.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_EQ(calls.Count(), stopped) << "no call after stop";
    std::lock_guard<std::mutex> guard(calls.mutex);
    for (size_t i = 0; i < calls.frames.size(); ++i) {
        EXPECT_EQ(calls.frames[i], 4410u);
        EXPECT_EQ(calls.statuses[i], RTAUDIO_OUTPUT_UNDERFLOW);
    }
    EXPECT_EQ(writer.getLatencyFrames(), 0);
}

TEST(AudioOutputTest, StopAndCloseAreHarmlessInEveryState) {
    RtAudioWriter writer;
    EXPECT_TRUE(writer.stop()) << "never opened";
    writer.close();
    Calls calls;
    writer.open(2, 48000, -1, &Calls::Callback, nullptr, &calls);
    EXPECT_TRUE(writer.stop()) << "open, not running";
    writer.close();
    // Starting works after close without another open, and keeps the rate given before: a tenth of
    // 48000 is the 4800 frames checked below.
    ASSERT_TRUE(writer.start());
    ASSERT_TRUE(calls.WaitFor(1));
    writer.close();
    std::lock_guard<std::mutex> guard(calls.mutex);
    EXPECT_EQ(calls.frames[0], 4800u);
}

TEST(AudioOutputTest, TheDeviceQueryCanBeReplaced) {
    RtAudioWriter writer;
    uint32_t rate = 0;
    uint32_t channels = 0;
    EXPECT_FALSE(writer.getDefaultOutDeviceInfo(&rate, &channels)) << "no device behind the sink";
    EXPECT_EQ(rate, 0u);
    writer.setDeviceQuery([](uint32_t* r, uint32_t* c) {
        *r = 48000;
        *c = 2;
        return true;
    });
    EXPECT_TRUE(writer.getDefaultOutDeviceInfo(&rate, &channels));
    EXPECT_EQ(rate, 48000u);
    EXPECT_EQ(channels, 2u);
}

TEST(AudioOutputTest, AReportedChangeCallsTheCallbackOnceAndSaysSo) {
    std::atomic<int> changes{0};
    DefaultAudioChanger changer;
    changer.setCallback([&changes] { changes.fetch_add(1); });
    testing::internal::CaptureStdout();
    changer.notifyChanged();
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(changes.load(), 1);
    EXPECT_EQ(printed, "audio device changed.\n");
    changer.setCallback(nullptr);
    testing::internal::CaptureStdout();
    changer.notifyChanged();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "audio device changed.\n");
    EXPECT_EQ(changes.load(), 1);
}

// The machine's own audio system: a stream opens on a device, or the sink takes over; either way
// the callback runs once started.
TEST(AudioOutputTest, TheRealAudioSystemOpensOrFallsBack) {
    // Copied into a string because the pointer from getenv may not survive the unsetenv below.
    const std::string saved = std::getenv("FW_AUDIO_OUTPUT") != nullptr ? std::getenv("FW_AUDIO_OUTPUT") : "";
    unsetenv("FW_AUDIO_OUTPUT");
    {
        // The inner scope destroys the writer before the variable is put back.
        Calls calls;
        RtAudioWriter writer;
        // These values serve if the query fails and leaves them alone; a rate of zero is replaced
        // by 44100 in the open call.
        uint32_t rate = 44100;
        uint32_t channels = 2;
        writer.getDefaultOutDeviceInfo(&rate, &channels);
        const bool opened = writer.open(2, rate > 0 ? rate : 44100, -1, &Calls::Callback, nullptr, &calls);
        EXPECT_EQ(opened, !writer.isFallback());
        if (!opened) {
            EXPECT_EQ(writer.getErrorText().rfind("Exception catched opening stream:", 0), 0u);
        }
        if (writer.start()) {
            EXPECT_TRUE(calls.WaitFor(1));
        } else {
            // A device that opened but cannot start reports why.
            EXPECT_EQ(writer.getErrorText().rfind("Exception catched starting stream:", 0), 0u);
        }
        writer.close();
    }
    if (!saved.empty()) {
        setenv("FW_AUDIO_OUTPUT", saved.c_str(), 1);
    }
}

}  // namespace
