// The preview's decoding of a timeline with a clip played faster or slower: the player's data
// transformer, item watcher, timeline decoder (with the preview's parameters) and merge over a real
// clip whose frames carry their own number.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
#include <libavutil/samplefmt.h>
#include <libavutil/pixfmt.h>
}

#include "AudioSampleBuffer.h"
#include "app/CreateMediaFileResource.h"
#include "attr/CMediaAttribute.h"
#include "attr/CSpeedAttribute.h"
#include "attr/CubicBezierUtil.h"
#include "frame/FrameNode.h"
#include "model/MainTimeline.h"
#include "model/MediaFileBlock.h"
#include "model/OverlayTrack.h"
#include "model/VideoTrack.h"
#include "player/AudioFrameMerge.h"
#include "player/ItemWatcher.h"
#include "player/MergeTools.h"
#include "player/TimelineDecoder.h"
#include "player/VideoMerge.h"
#include "resource/MediaFileResource.h"
#include "support/ClipSpeed.h"
#include "support/MediaFixtures.h"
#include "support/PlayerConversion.h"

namespace {

constexpr int kWidth = 64;
constexpr int kHeight = 36;
constexpr double kRate = 25.0;
constexpr double kCurve = kClipSpeedCurve;

// The frame number shown by a decoded indexed picture (the middle row), -1 for another layout.
int ShownNumber(const AVFrame* frame) {
    if (frame == nullptr || frame->width != kWidth || frame->height != kHeight) {
        return -1;
    }
    const unsigned char* row = frame->data[0] + static_cast<size_t>(kHeight / 2) * frame->linesize[0];
    switch (frame->format) {
        case AV_PIX_FMT_YUV420P:
        case AV_PIX_FMT_NV12:
            return fwtest::IndexedFrameNumber(row, kWidth, 1);
        case AV_PIX_FMT_RGBA:
            return fwtest::IndexedFrameNumber(row, kWidth, 4);
        default:
            return -1;
    }
}

class PreviewSpeedTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder = new fwtest::TempFolder();
        made = fwtest::MakeIndexedClip(folder->File("indexed.mp4"), 2.0, "25", "64x36") &&
               fwtest::MakeVideoOnly(folder->File("other.mp4"), 0.4);
    }
    static void TearDownTestSuite() {
        delete folder;
        folder = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(made);
        for (const char* name : {"indexed.mp4", "other.mp4"}) {
            resources.emplace_back(CreateMediaFileResource(nullptr, folder->File(name).c_str(), nullptr));
            ASSERT_NE(resources.back(), nullptr);
        }
    }

    // The frame number each output frame of the timeline's first `seconds` shows, as the preview
    // decodes and merges them.
    std::vector<int> PreviewNumbers(MainTimeline& timeline, double seconds) {
        DataTransformer transformer(false);
        fwtest::Conversion converted;
        fwtest::Convert(transformer, converted, &timeline, nullptr, {kWidth, kHeight});
        ItemWatcher watcher;
        std::vector<ObjectAttribute*> attributes;
        std::vector<MediaList*> video = converted.video.getSources(&attributes);
        std::vector<MediaList*> audio = converted.audio.getSources(&attributes);
        watcher.beginUpdate();
        watcher.markInUse(video, audio, attributes);
        EXPECT_TRUE(watcher.endUpdate());
        TimelineDecoder decoder(false, &watcher);
        for (MediaList* list : video) {
            list->frameQueue().setActive(true);
        }
        // As the player asks: the view's size, the decoded format kept, the timeline's rate.
        decoder.setVideoParameters(kWidth, kHeight, -1, kRate);
        decoder.decode(&video, nullptr, 0.0, converted.videoDuration);
        std::vector<int> numbers;
        {
            VideoMerge merge([&decoder](double t) { decoder.setVideoPosition(t); });
            VideoMerge::FrameQueue trees(7);
            trees.setActive(true);
            const double last = seconds - 1.0 / kRate + 1e-9;
            EXPECT_TRUE(merge.merge(&converted.video, &trees, 0.0, last, last, kRate));
            while (FrameNode* tree = trees.pop(true)) {
                numbers.push_back(ShownNumber(tree->firstFrame()));
                FrameNode::deleteNode(&tree);
            }
            merge.waitFinished();
            ReleaseMergeTools(&merge);
        }
        // As the player stops: the lanes' queues first, so that no decoder waits to push into them.
        for (MediaList* list : video) {
            list->frameQueue().setActive(false);
        }
        decoder.stop();
        decoder.wait();
        decoder.clear();
        return numbers;
    }

    static fwtest::TempFolder* folder;
    static bool made;
    std::vector<std::unique_ptr<MediaFileResource>> resources;
};

fwtest::TempFolder* PreviewSpeedTest::folder = nullptr;
bool PreviewSpeedTest::made = false;

// At every speed, constant or along a curve, each previewed frame shows the media frame that the
// clip's speed model maps its time to (within one frame), with the clip alone on the timeline and
// with a clip on an overlay track after it (the timeline the export composites).
TEST_F(PreviewSpeedTest, EveryFrameShowsTheMediaTimeOfItsSpeed) {
    for (const double speedValue : {0.25, 0.5, 1.5, 2.0, 4.0, kCurve}) {
        for (const bool overlay : {false, true}) {
            SCOPED_TRACE((speedValue == kCurve ? std::string("curve") : std::to_string(speedValue)) +
                         (overlay ? " with an overlay" : " alone"));
            MainTimeline timeline(nullptr);
            timeline.InitDefaultTracks();
            auto* block = new MediaFileBlock(resources[0].get());
            ASSERT_TRUE(block->InitAttribute());
            CSpeedAttribute* speed = SetClipSpeed(block, speedValue);
            ASSERT_NE(speed, nullptr);
            ASSERT_TRUE(timeline.GetMainVideoTrack()->AddBlock(block, 0.0));
            const double blockSeconds = speed->playDuration();
            if (overlay) {
                OverlayTrack* track = nullptr;
                for (int i = 0; i < timeline.GetChildCount() && track == nullptr; ++i) {
                    track = dynamic_cast<OverlayTrack*>(timeline.GetChild(i));
                }
                ASSERT_NE(track, nullptr);
                auto* later = new MediaFileBlock(resources[1].get());
                ASSERT_TRUE(later->InitAttribute());
                ASSERT_TRUE(track->AddBlock(later, blockSeconds * 1000.0 + 40.0));
            }
            const int frames = static_cast<int>(std::floor(blockSeconds * kRate + 1e-6));
            const std::vector<int> shown = PreviewNumbers(timeline, frames / kRate);
            ASSERT_EQ(static_cast<int>(shown.size()), frames);
            int wrong = 0;
            for (int k = 0; k < frames; ++k) {
                const double fileSeconds = speed->clipTimeToFileTime(k / kRate, false);
                const int expected = static_cast<int>(std::floor(fileSeconds * kRate + 1e-6));
                if (std::abs(shown[k] - expected) > 1 && ++wrong <= 5) {
                    ADD_FAILURE() << "frame " << k << " shows media frame " << shown[k] << ", the model says "
                                  << expected;
                }
            }
            EXPECT_EQ(wrong, 0) << "of " << frames << " frames";
        }
    }
}

}  // namespace

namespace {

// The preview's sound of `seconds` of the timeline from `start`, as its decoder and merge hand it to
// the output device when playback starts there: interleaved stereo at 44100 Hz.
std::vector<float> PreviewSound(MainTimeline& timeline, double start, double seconds) {
    DataTransformer transformer(false);
    fwtest::Conversion converted;
    fwtest::Convert(transformer, converted, &timeline, nullptr, {kWidth, kHeight});
    ItemWatcher watcher;
    std::vector<ObjectAttribute*> attributes;
    std::vector<MediaList*> video = converted.video.getSources(&attributes);
    std::vector<MediaList*> audio = converted.audio.getSources(&attributes);
    watcher.beginUpdate();
    watcher.markInUse(video, audio, attributes);
    EXPECT_TRUE(watcher.endUpdate());
    TimelineDecoder decoder(false, &watcher);
    // As the player sets its decoder up.
    decoder.setAudioParameters(static_cast<int64_t>(AV_CH_LAYOUT_STEREO), 44100, AV_SAMPLE_FMT_FLT);
    for (MediaList* list : audio) {
        list->frameQueue().setActive(true);
    }
    decoder.setVideoParameters(kWidth, kHeight, -1, kRate);
    decoder.decode(nullptr, &audio, start, seconds);
    std::vector<float> sound;
    {
        AudioFrameMerge merge;
        merge.setOutputFormat(2, 44100);
        merge.initMerge(&converted.audio, start, start + seconds);
        EXPECT_TRUE(merge.hasTracks());
        for (;;) {
            std::unique_ptr<AudioSampleBuffer> block(merge.getNextAudioSampleBuffer());
            if (block == nullptr) {
                break;
            }
            const auto* samples = reinterpret_cast<const float*>(block->data());
            sound.insert(sound.end(), samples, samples + block->size() / sizeof(float));
            if (block->getIsEndFrame()) {
                break;
            }
        }
    }
    for (MediaList* list : audio) {
        list->frameQueue().setActive(false);
    }
    decoder.stop();
    decoder.wait();
    decoder.clear();
    return sound;
}

}  // namespace

// The preview's sound of a clip with a 0.3 s beep at every second, slowed, sped up, along every
// curve preset whose speed varies and along a hand-drawn curve, with its pitch kept: each beep
// starts when the speed model puts its second (the mean within 10 ms, none more than 20 ms off),
// the map the pictures follow, from the clip's start and from a start in its middle.
TEST_F(PreviewSpeedTest, EachBeepStartsWhenItsMomentIsDue) {
    const std::string path = folder->File("beeps.mkv");
    ASSERT_TRUE(fwtest::RunFfmpeg({"-f", "lavfi", "-i", "color=c=black:size=64x36:rate=25:duration=6", "-f", "lavfi",
                                   "-i", "aevalsrc='if(lt(mod(t\\,1)\\,0.3)\\,0.8*sin(2*PI*1000*t)\\,0)':s=44100:d=6",
                                   "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-c:a",
                                   "pcm_s16le", "-shortest", path}));
    std::unique_ptr<MediaFileResource> beeps(CreateMediaFileResource(nullptr, path.c_str(), nullptr));
    ASSERT_NE(beeps, nullptr);
    struct Case {
        double constant;  // 0: along the curve
        int shape;
    };
    std::vector<Case> cases;
    for (const double constant : {0.25, 0.5, 1.5, 2.0, 4.0}) {
        cases.push_back({constant, 0});
    }
    for (const int shape : fwtest::VaryingSpeedCurves()) {
        cases.push_back({0.0, shape});
    }
    for (const Case& c : cases) {
        for (const double fromFile : {0.0, 2.5}) {
            SCOPED_TRACE((c.constant > 0.0 ? std::to_string(c.constant) : fwtest::SpeedCurveName(c.shape)) +
                         " from " + std::to_string(fromFile));
            MainTimeline timeline(nullptr);
            timeline.InitDefaultTracks();
            auto* block = new MediaFileBlock(beeps.get());
            ASSERT_TRUE(block->InitAttribute());
            CSpeedAttribute* speed =
                c.constant > 0.0 ? SetClipSpeed(block, c.constant) : SetClipSpeedCurve(block, c.shape);
            ASSERT_NE(speed, nullptr);
            ASSERT_TRUE(timeline.GetMainVideoTrack()->AddBlock(block, 0.0));
            const double seconds = speed->playDuration();
            const double from = speed->fileTimeToClipTime(fromFile, false);
            const std::vector<float> sound = PreviewSound(timeline, from, seconds - from);
            std::vector<double> onsets;
            // At 7x a second passes in 140 ms: 50 ms of quiet parts two beeps.
            size_t quiet = 2205;
            for (size_t i = 0; i < sound.size() / 2; ++i) {
                if (std::fabs(sound[i * 2]) > 0.1f) {
                    if (quiet >= 2205) {
                        onsets.push_back(from + static_cast<double>(i) / 44100.0);
                    }
                    quiet = 0;
                } else {
                    ++quiet;
                }
            }
            ASSERT_GE(onsets.size(), 2u);
            double sum = 0.0;
            double worst = 0.0;
            int counted = 0;
            std::string offsets;
            for (int second = 0; second < 6; ++second) {
                const double due = speed->fileTimeToClipTime(second, false);
                if (due < from + 0.05) {
                    continue;
                }
                if (due > seconds - 0.1) {
                    break;
                }
                double nearest = onsets.front();
                for (double o : onsets) {
                    nearest = std::fabs(o - due) < std::fabs(nearest - due) ? o : nearest;
                }
                sum += nearest - due;
                worst = std::max(worst, std::fabs(nearest - due));
                ++counted;
                offsets +=
                    " " + std::to_string(second) + ":" + std::to_string(std::lround((nearest - due) * 1000));
            }
            ASSERT_GE(counted, 2);
            EXPECT_LT(std::fabs(sum / counted), 0.010) << "ms off by second:" << offsets;
            EXPECT_LT(worst, 0.020) << "ms off by second:" << offsets;
        }
    }
}
