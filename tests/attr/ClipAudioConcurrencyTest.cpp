extern "C" {
#include <libavutil/frame.h>
}

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

#include "AudioSampleBuffer.h"
#include "attr/AttrTestResource.h"
#include "attr/AudioTestSignals.h"
#include "attr/CSpeedAttribute.h"
#include "attr/audioproperty/ItemAudioProperty.h"
#include "attr/audiospeed/AudioSpeedBasic.h"

namespace {

// The interface thread changes a clip's audio settings and speed while a decoder thread maps times
// and runs the clip's speed filter and an audio thread applies volume, fades and pitch. Run under
// ThreadSanitizer this shows that every setting crossing threads is read safely.
TEST(ClipAudioConcurrency, InterfaceWritesWhileDecoderAndAudioThreadsRead) {
    AttrTestResource resource(10.0);
    CSpeedAttribute speed(&resource, false, 10.0, 25.0);
    ItemAudioProperty property(&resource, 1);
    ASSERT_TRUE(property.Init());
    AudioSpeedBasic* filter = speed.getAudioSpeedFilter();  // made before the threads start
    ASSERT_NE(filter, nullptr);

    std::atomic<bool> stop{false};
    std::atomic<long> decoderRounds{0};
    std::atomic<long> audioRounds{0};

    std::thread decoder([&] {
        const auto block = audiotest::sine(1024, 440.0);
        while (!stop.load()) {
            const double duration = speed.GetDuration();
            EXPECT_TRUE(std::isfinite(duration));
            EXPECT_GT(duration, 0.0);
            const double file = speed.clipTimeToFileTime(0.5 * duration, true);
            EXPECT_TRUE(std::isfinite(file));
            (void)speed.fileTimeToClipTime(file, true);
            (void)speed.mapReverseRangeStart(1.0, 2.0);
            (void)speed.getFileTotalDuration();
            (void)speed.isReversePlay();
            (void)speed.speedRatio(false);
            filter->initAudioSpeed(0.0);
            for (int i = 0; i < 4; ++i) {
                AVFrame* frame = filter->audioSpeedFilter(block.data(), 1024, i == 3);
                av_frame_free(&frame);
            }
            decoderRounds.fetch_add(1);
        }
    });
    std::thread audio([&] {
        auto block = audiotest::sine(512, 440.0);
        long position = 0;
        while (!stop.load()) {
            property.applyVolumeAndFade(block.data(), 512, position);
            if (property.getPitchType() != 1) {
                AudioSampleBuffer out;
                property.pitchShiftFilter(block.data(), 512, out, false);
            }
            position = (position + 512) % 441000;
            audioRounds.fetch_add(1);
        }
    });

    // Each kind of change is made many times, and until both readers have had a turn.
    for (int i = 0; i < 200 || decoderRounds.load() < 3 || audioRounds.load() < 3; ++i) {
        property.setVolume(0.5f + static_cast<float>(i % 3) * 0.25f);
        property.setMute(i % 7 == 0);
        property.setFadeIn((i % 5) * 0.5);
        property.setFadeOut((i % 4) * 0.5);
        property.setPitchType(i % 7);
        property.setDuration(speed.GetDuration());
        speed.setConstantSpeed(1.0 + (i % 4) * 0.5);
        speed.SetPlayDuration(4.0 + (i % 5));
        speed.setReversePlay(i % 3 == 0, true);
        speed.Cut(i % 2 == 0 ? 0.1 : -0.1, 0.0);
        if (i % 40 == 0) {
            speed.resetSpeed();
        }
        std::this_thread::yield();
    }
    stop.store(true);
    decoder.join();
    audio.join();
    EXPECT_GT(decoderRounds.load(), 0);
    EXPECT_GT(audioRounds.load(), 0);
}

}  // namespace
