// The thumbnail tasks over a real main timeline and the real thumbnail task manager with the
// engine's clip sampler: what a clip's request holds, when no request is made, pictures and
// waveforms copied from records, results delivered from a worker to clips that are removed or
// destroyed meanwhile, and a 10 s lavfi clip whose colour changes every second decoded into the
// strip of a 60-point clip at 40 ms a point (and a truncated copy of it).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "TimelineFixture.h"
#include "ui/timeline/ruler/RulerSupport.h"
#include "app/CDecTask.h"
#include "app/CDecTaskGroup.h"
#include "app/CDecTaskManager.h"
#include "base/CJsonConfigurations.h"
#include "bridge/AppConfWrapper.h"
#include "model/GraphicItemStatus.h"
#include "timeline/ClipThumbnailTasks.h"
#include "timeline/TimelineMediaClips.h"

namespace timelinetest {
namespace {

constexpr double kMsPerPoint = 40.0;
constexpr double kClipHeight = 60.0;

class MediaThumbnailTasksTest : public TimelineFixture {
protected:
    static void SetUpTestSuite() {
        TimelineFixture::SetUpTestSuite();
        // 10 s, 16:9: second n is a flat colour of red 25 n, green 255 - 25 n, blue 60, beside a
        // stripe of noise on the left that gives every frame about the same number of bytes.
        Ensure("colours10.mp4", [](const std::string& path) {
            return fwtest::RunFfmpeg({"-f", "lavfi", "-i",
                                      "color=black:s=320x180:r=25:d=10,format=rgb24,"
                                      "geq=r='if(lt(X,40),random(1)*255,25*floor(T))':g='if(lt(X,40),random(2)*255,255-25*floor(T))':"
                                      "b='60'",
                                      "-c:v", "libx264", "-preset", "ultrafast", "-g", "25", "-pix_fmt", "yuv420p",
                                      "-movflags", "+faststart", path});
        });
        // Its first 35 %: the moov atom is in front, the later seconds are cut off.
        Ensure("colours10-cut.mp4", [](const std::string& path) {
            const auto size = std::filesystem::file_size(MediaFile("colours10.mp4"));
            std::filesystem::copy_file(MediaFile("colours10.mp4"), path);
            std::filesystem::resize_file(path, size * 35 / 100);
            return true;
        });
    }

    TimelineScreenShot* Tasks() { return TimelineScreenShot::of(wrapper.get()); }
    // Cancels the manager's own work for the token's clip (the token stays valid) and lets what it
    // already sent arrive, so that a test's own deliveries are the last.
    void StopRealDecoding(const std::shared_ptr<ClipThumbToken>& token) {
        ASSERT_TRUE(token->lastRequest.has_value());
        Tasks()->taskManager()->RemoveTask(*token->lastRequest);
        Drain(100);
    }

    // A clip laid out at 40 ms a point, 60 points high, and the timeline's range visible.
    template <typename Kind>
    Kind* LaidOut(int row, const std::string& name, double startMs) {
        TimelineClipData* clip = ClipOf(row, Place(row, name, startMs));
        EXPECT_NE(clip, nullptr);
        clip->setDisplayFrame(QRectF(clip->start() / kMsPerPoint, 0, clip->duration() / kMsPerPoint, kClipHeight));
        timeline.UpdateVisibleRange(true, 0.0, 60000.0);
        auto* kind = dynamic_cast<Kind*>(clip);
        EXPECT_NE(kind, nullptr) << name;
        return kind;
    }
    static size_t Pictures(const TimelineAVClip* clip) {
        size_t count = 0;
        for (const auto& shot : clip->screenshots()) {
            count += shot.videoImage.isNull() ? 0 : 1;
        }
        return count;
    }
    static ClipScreenShot Slot(double time) {
        ClipScreenShot shot;
        shot.time = time;
        shot.duration = 1000;
        shot.videoImage = QImage(2, 2, QImage::Format_RGB888);
        return shot;
    }
    static DecodedFrame Record(int width, int height, int line, size_t bytes, int64_t position = 0) {
        DecodedFrame frame;
        frame.width = width;
        frame.height = height;
        frame.bytesPerRow = line;
        frame.bufferSize = static_cast<int32_t>(bytes);
        frame.position = position;
        frame.mediaTime = 1.5;
        frame.pixels.assign(bytes, 0);
        return frame;
    }
    static AudioWaveData Wave(std::vector<int8_t> samples) {
        AudioWaveData wave;
        wave.start = 100;
        wave.end = 900;
        wave.samples = std::move(samples);
        return wave;
    }
};

TEST_F(MediaThumbnailTasksTest, RequestsCarryTheClipsKindSizesAndVisiblePart) {
    auto* video = LaidOut<TimelineVideoClip>(kVideo, "clip4.mp4", 0);
    auto* audio = LaidOut<TimelineAudioClip>(kAudio, "voice.mp4", 1000);
    auto* overlay = LaidOut<TimelineVideoOverlayClip>(kOverlay, "clip4.mp4", 0);
    auto* picture = LaidOut<TimelineImageClip>(kOverlay, "still.png", 5000);
    ASSERT_TRUE(video && audio && overlay && picture);
    const std::pair<TimelineClipData*, int32_t> kinds[] = {{video, 3}, {audio, 2}, {overlay, 1}, {picture, 0}};
    for (const auto& [clip, type] : kinds) {
        const TaskDecArg request = Tasks()->createTask(clip, -1.0);
        EXPECT_EQ(request.taskType, type) << clip->name().toStdString();
        EXPECT_EQ(request.blockRes, clip->c_resourceHandle());
        EXPECT_DOUBLE_EQ(request.onePixtime, kMsPerPoint);
        EXPECT_DOUBLE_EQ(request.blockH, kClipHeight);
        EXPECT_DOUBLE_EQ(request.blockW, clip->duration() / kMsPerPoint);
        EXPECT_DOUBLE_EQ(request.blockStartTime, clip->start());
        EXPECT_DOUBLE_EQ(request.blockEndTime, clip->end());
        EXPECT_DOUBLE_EQ(request.visibelStartTime, 0.0);
        EXPECT_DOUBLE_EQ(request.visibelEndTime, clip->duration());
        EXPECT_TRUE(request.useSpeedAttr);
        EXPECT_FALSE(request.tempFilePath.empty());
        EXPECT_EQ(request.cpuThread, 0);
    }
    const TaskDecArg seek = Tasks()->createTask(video, 1234.9);
    EXPECT_EQ(seek.taskType, 4);
    EXPECT_EQ(seek.realTime, 1234);
}

TEST_F(MediaThumbnailTasksTest, NoRequestWhileOutOfViewWithTheSettingOffOrWithoutWidth) {
    auto* clip = LaidOut<TimelineVideoClip>(kVideo, "clip4.mp4", 0);
    ASSERT_NE(clip, nullptr);
    QTemporaryDir folder;
    const std::string file = folder.filePath(QStringLiteral("config.json")).toStdString();
    ASSERT_TRUE(fwtest::WriteText(file, "{}"));
    CJsonConfigurations config;
    ASSERT_TRUE(config.Load(file));
    AppConfWrapper settings(&config, folder.path());
    ASSERT_TRUE(Tasks()->snapShotEnabled()) << "the setting's default";
    Tasks()->setSettings(&settings);
    const auto prefill = [&] {
        clip->cleanScreenshotCache();
        clip->addScreenshot({Slot(0), Slot(1000)}, false);
    };

    prefill();
    timeline.UpdateVisibleRange(true, 20000.0, 60000.0);  // scrolled away: visible range -1
    ASSERT_EQ(clip->c_resourceHandle()->GetVisibleRange().first, -1.0);
    Tasks()->addTask(clip, -1.0);
    EXPECT_EQ(clip->screenshots().size(), 2u) << "a clip out of view keeps its strip";

    timeline.UpdateVisibleRange(true, 0.0, 60000.0);
    settings.setConfigureValue(0, QString::fromLatin1(TimelineScreenShot::kSnapShotSettingKey));
    prefill();
    Tasks()->addTask(clip, -1.0);
    EXPECT_EQ(clip->screenshots().size(), 2u) << "thumbnails switched off";

    // A seek inside the clip keeps the strip (its picture replaces one slot when it comes).
    settings.setConfigureValue(1, QString::fromLatin1(TimelineScreenShot::kSnapShotSettingKey));
    clip->seekThumbnail(1500.0, 0);
    EXPECT_EQ(clip->screenshots().size(), 2u);

    // Without a width there is nothing to ask with: no token, no emptied strip, no NaN.
    const size_t tokens = Tasks()->tokenCount();
    auto* unlaid = dynamic_cast<TimelineVideoClip*>(ClipOf(kOverlay, Place(kOverlay, "clip4.mp4", 0)));
    ASSERT_NE(unlaid, nullptr);
    unlaid->addScreenshot({Slot(0)}, false);
    Tasks()->addTask(unlaid, -1.0);
    EXPECT_EQ(unlaid->screenshots().size(), 1u);
    EXPECT_EQ(Tasks()->tokenCount(), tokens);

    // Everything in order: the strip starts over.
    Tasks()->addTask(clip, -1.0);
    EXPECT_LT(clip->screenshots().size(), 2u);
}

TEST_F(MediaThumbnailTasksTest, AVisibilityEventAtWidthZeroAsksHalfASecondLater) {
    RecordingThumbnailQueue queue;
    QElapsedTimer timer;
    timer.start();
    TimelineClipData* clip = ClipOf(kVideo, Place(kVideo, "clip4.mp4", 0));
    ASSERT_NE(clip, nullptr);
    timeline.UpdateVisibleRange(true, 0.0, 60000.0);
    QCoreApplication::processEvents();
    EXPECT_TRUE(queue.added.empty());
    ASSERT_TRUE(SpinUntil([&] { return !queue.added.empty(); }, 5000));
    EXPECT_GE(timer.elapsed(), 450);
    EXPECT_EQ(queue.added.front(), "clip4 -1");
    // Laid out, the next visibility event asks at once.
    queue.added.clear();
    clip->setDisplayFrame(QRectF(0, 0, 100, kClipHeight));
    timeline.UpdateVisibleRange(true, 0.0, 50000.0);
    QCoreApplication::processEvents();
    EXPECT_FALSE(queue.added.empty());
}

TEST_F(MediaThumbnailTasksTest, PicturesAreCopiedOnlyFromWholeRecords) {
    DecodedFrame padded = Record(2, 2, 8, 16, 4240);
    padded.pixels[0] = 255;      // (0, 0) red
    padded.pixels[5] = 255;      // (1, 0) blue
    padded.pixels[8 + 1] = 255;  // (0, 1) green
    const ClipScreenShot shot = ClipScreenShot::fromImageData(padded, 4240);
    ASSERT_FALSE(shot.videoImage.isNull());
    EXPECT_EQ(shot.videoImage.pixelColor(0, 0), QColor(255, 0, 0));
    EXPECT_EQ(shot.videoImage.pixelColor(1, 0), QColor(0, 0, 255));
    EXPECT_EQ(shot.videoImage.pixelColor(0, 1), QColor(0, 255, 0));
    EXPECT_DOUBLE_EQ(shot.time, 4240.0);
    EXPECT_DOUBLE_EQ(shot.fileTime, 1.5);
    EXPECT_DOUBLE_EQ(shot.duration, 4240.0);

    const std::pair<const char*, DecodedFrame> broken[] = {
        {"width 0", Record(0, 2, 6, 12)},
        {"height 0", Record(2, 0, 6, 12)},
        {"rows shorter than the pixels", Record(2, 2, 5, 12)},
        {"fewer bytes than the rows", Record(2, 2, 6, 11)},
        {"no pixels", Record(2, 2, 6, 0)},
    };
    for (const auto& [what, record] : broken) {
        const ClipScreenShot none = ClipScreenShot::fromImageData(record, 100);
        EXPECT_TRUE(none.videoImage.isNull()) << what;
        EXPECT_DOUBLE_EQ(none.duration, 100.0) << what;
    }
}

TEST_F(MediaThumbnailTasksTest, WaveformPathsSpanTheirDisplayHeight) {
    const double h = 34.0;
    const QRectF silent = ClipScreenShot::fromWaveData(Wave({0, 0, 0, 0}), h).waveBezierPath.boundingRect();
    EXPECT_DOUBLE_EQ(silent.top(), h / 2);
    EXPECT_DOUBLE_EQ(silent.height(), 0.0);
    EXPECT_DOUBLE_EQ(silent.width(), 1.0);  // two silent columns: a line along the middle

    const ClipScreenShot loud = ClipScreenShot::fromWaveData(Wave({0, 0, -128, 127, 0, 0, 5}), h);
    const QRectF box = loud.waveBezierPath.boundingRect();
    EXPECT_DOUBLE_EQ(box.top(), 0.0);
    EXPECT_NEAR(box.bottom(), h * 255.0 / 256.0, 1e-9);
    EXPECT_DOUBLE_EQ(box.right(), 2.0);  // the dangling value is no column
    EXPECT_DOUBLE_EQ(loud.time, 100.0);
    EXPECT_DOUBLE_EQ(loud.duration, 800.0);
    EXPECT_TRUE(loud.videoImage.isNull());

    // Delivered from a worker: an audio clip on a 61-point track draws 51 high, others 34.
    auto* audio = LaidOut<TimelineAudioClip>(kAudio, "voice.mp4", 0);
    auto* video = LaidOut<TimelineVideoClip>(kVideo, "voice.mp4", 0);
    ASSERT_DOUBLE_EQ(Track(kAudio)->height(), 61.0);
    for (const auto& [clip, height] : {std::pair<TimelineAVClip*, double>{audio, 51.0}, {video, 34.0}}) {
        Tasks()->addTask(clip, -1.0);
        std::shared_ptr<ClipThumbToken> token = TimelineScreenShot::tokenOf(clip);
        ASSERT_NE(token, nullptr);
        StopRealDecoding(token);
        const AudioWaveData record = Wave({-128, 127});
        std::thread worker([&] { TimelineScreenShot::screenshotFinishCallback(token, &record, 2); });
        worker.join();
        ASSERT_TRUE(SpinUntil([&] { return clip->waveForm().has_value() && clip->waveForm()->time == 100.0; }, 5000));
        EXPECT_NEAR(clip->waveForm()->waveBezierPath.boundingRect().height(), height * 255.0 / 256.0, 1e-9);
    }
}

TEST_F(MediaThumbnailTasksTest, NothingReachesAClipAfterItsTaskWasRemoved) {
    auto* clip = LaidOut<TimelineVideoClip>(kVideo, "clip4.mp4", 0);
    Tasks()->addTask(clip, -1.0);
    std::shared_ptr<ClipThumbToken> token = TimelineScreenShot::tokenOf(clip);
    ASSERT_NE(token, nullptr);
    StopRealDecoding(token);
    clip->cleanScreenshotCache();
    // Results that were under way when the task was removed are dropped on the GUI thread.
    const DecodedFrame frame = Record(4, 4, 12, 48, 0);
    const AudioWaveData wave = Wave({10, -10});
    std::thread early([&] {
        for (int i = 0; i < 200; ++i) {
            TimelineScreenShot::screenshotFinishCallback(token, &frame, 1);
            TimelineScreenShot::screenshotFinishCallback(token, &wave, 2);
        }
    });
    early.join();
    Tasks()->removeTask(clip);
    std::thread late([&] {
        for (int i = 0; i < 200; ++i) {
            TimelineScreenShot::screenshotFinishCallback(token, &frame, 3);
            TimelineScreenShot::screenshotFinishCallback(token, &wave, 2);
        }
    });
    late.join();
    Drain(200);
    EXPECT_TRUE(clip->screenshots().empty());
    EXPECT_FALSE(clip->waveForm().has_value());
}

TEST_F(MediaThumbnailTasksTest, AClipDestroyedWithoutStoppingCancelsItsTask) {
    BlockBase* block = Place(kOverlay, "clip4.mp4", 0);
    // A second clip of the block that its track does not own, destroyed without clearWatcher.
    std::shared_ptr<TimelineClipData> clip = TimelineClipData::clipDataWithCPointer(block, Track(kOverlay));
    ASSERT_NE(clip, nullptr);
    clip->setDisplayFrame(QRectF(0, 0, 100, kClipHeight));
    timeline.UpdateVisibleRange(true, 0.0, 60000.0);
    Tasks()->addTask(clip.get(), -1.0);
    std::shared_ptr<ClipThumbToken> token = TimelineScreenShot::tokenOf(clip.get());
    ASSERT_NE(token, nullptr);
    const DecodedFrame frame = Record(4, 4, 12, 48, 0);
    std::atomic<bool> stop{false};
    std::thread worker([&] {
        while (!stop) {
            TimelineScreenShot::screenshotFinishCallback(token, &frame, 1);
        }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    clip.reset();
    EXPECT_TRUE(token->revoked);
    Drain(20);
    stop = true;
    worker.join();
    Drain(20);
}

TEST_F(MediaThumbnailTasksTest, ClipsDestroyedWhileAWorkerDeliversStayClean) {
    MediaFileResource* resource = Media("clip4.mp4");
    ASSERT_NE(resource, nullptr);
    const DecodedFrame frame = Record(4, 4, 12, 48, 0);
    const AudioWaveData wave = Wave({10, -10, 0, 0});
    for (int round = 0; round < 200; ++round) {
        auto* block = new MediaFileBlock(resource);
        ASSERT_TRUE(block->InitAttribute());
        ASSERT_TRUE(ModelTrack(kOverlay)->AddBlock(block, 0.0));
        timeline.UpdateVisibleRange(true, 0.0, 60000.0);
        std::weak_ptr<TimelineClipData> weak;
        {
            TimelineClipData* clip = ClipOf(kOverlay, block);
            ASSERT_NE(clip, nullptr);
            clip->setDisplayFrame(QRectF(0, 0, 100, kClipHeight));
            timeline.UpdateVisibleRange(true, 0.0, 60000.0);
            Tasks()->addTask(clip, -1.0);
            weak = clip->weak_from_this();
        }
        std::shared_ptr<ClipThumbToken> token = TimelineScreenShot::tokenOf(weak.lock().get());
        ASSERT_NE(token, nullptr);
        std::atomic<bool> started{false};
        std::thread worker([&] {
            for (int i = 0; i < 40; ++i) {
                TimelineScreenShot::screenshotFinishCallback(token, &frame, i % 2 == 0 ? 1 : 3);
                TimelineScreenShot::screenshotFinishCallback(token, &wave, 2);
                TimelineScreenShot::screenshotFinishCallback(token, &wave, 0);
                started = true;
            }
        });
        while (!started) {
            std::this_thread::yield();
        }
        block->SetStatusFlag(GIS_SELECTED);
        timeline.Delete();  // the clip leaves its track and is destroyed
        QCoreApplication::processEvents();
        worker.join();
        Drain(2);
        EXPECT_TRUE(weak.expired()) << round;
        timeline.GetCommandManager().Clear();
    }
}

TEST_F(MediaThumbnailTasksTest, RealManagerFillsEachSlotWithItsMediaSecond) {
    auto* clip = LaidOut<TimelineVideoClip>(kVideo, "colours10.mp4", 0);
    ASSERT_NE(clip, nullptr);
    Tasks()->addTask(clip, -1.0);
    ASSERT_TRUE(SpinUntil([&] { return Pictures(clip) == 3; }, 60000)) << clip->screenshots().size();
    std::vector<double> times;
    for (const auto& shot : clip->screenshots()) {
        times.push_back(shot.time);
        ASSERT_EQ(shot.videoImage.size(), QSize(106, 60));
        EXPECT_DOUBLE_EQ(shot.duration, 4240.0);
        const int second = static_cast<int>(std::floor(shot.fileTime + 1e-6));
        const QColor centre = shot.videoImage.pixelColor(53, 30);
        EXPECT_NEAR(centre.red(), 25 * second, 14) << shot.time;
        EXPECT_NEAR(centre.green(), 255 - 25 * second, 14) << shot.time;
        EXPECT_NEAR(centre.blue(), 60, 14) << shot.time;
    }
    std::sort(times.begin(), times.end());
    EXPECT_EQ(times, (std::vector<double>{0.0, 4240.0, 8480.0}));

    // A truncated copy (about its first 3.5 s): the slot before the cut gets its own picture, the
    // slots past it stay empty.
    auto* cut = LaidOut<TimelineVideoOverlayClip>(kOverlay, "colours10-cut.mp4", 0);
    ASSERT_NE(cut, nullptr);
    Tasks()->addTask(cut, -1.0);
    ASSERT_TRUE(SpinUntil([&] { return Pictures(cut) >= 1; }, 60000));
    ASSERT_TRUE(SpinUntil([&] { return Tasks()->taskManager()->LiveTaskCount(CDecTask::TYPE_VIDEO) == 0; }, 60000));
    Drain(200);
    std::vector<double> filled;
    for (const auto& shot : cut->screenshots()) {
        if (!shot.videoImage.isNull()) {
            filled.push_back(shot.time);
            EXPECT_NEAR(shot.videoImage.pixelColor(53, 30).red(), 0, 14) << shot.time;
        }
    }
    EXPECT_EQ(filled, (std::vector<double>{0.0}));
}

// Six clips of six files on the main row. The first three are asked for and the view scrolls on at
// once to the last three: the work still queued or running for the three that left is dropped (one
// picture each at most, of the slot a worker was on), the three on screen get all their pictures,
// and the three that left hold no sampler, no pending slot and no task.
TEST_F(MediaThumbnailTasksTest, AScrollDropsTheWorkOfClipsThatLeftAndServesTheClipsOnScreen) {
    constexpr int kClips = 6;
    std::vector<TimelineVideoClip*> clips;
    std::vector<std::string> paths;
    for (int i = 0; i < kClips; ++i) {
        const std::string name = "colours10-" + std::to_string(i) + ".mp4";
        Ensure(name, [](const std::string& path) {
            std::filesystem::copy_file(MediaFile("colours10.mp4"), path);
            return true;
        });
        paths.push_back(MediaFile(name));
        // Laid out at 40 ms a point with nothing in view yet, so that nothing is asked before the test.
        timeline.UpdateVisibleRange(true, 0.0, 0.0);
        auto* clip = dynamic_cast<TimelineVideoClip*>(ClipOf(kVideo, Place(kVideo, name, i * 10000.0)));
        ASSERT_NE(clip, nullptr);
        clip->setDisplayFrame(QRectF(clip->start() / kMsPerPoint, 0, clip->duration() / kMsPerPoint, kClipHeight));
        clips.push_back(clip);
    }
    Drain(50);
    ASSERT_EQ(Tasks()->taskManager()->GroupCount(), 0u);
    CDecTaskManager* manager = Tasks()->taskManager();
    const auto cached = [&](int clip) {
        size_t frames = 0;
        manager->VisitGroups([&](const CDecTaskGroup& group) {
            if (group.GetKey().path == paths[static_cast<size_t>(clip)]) {
                frames += group.GetFrameCount();
            }
        });
        return frames;
    };

    timeline.UpdateVisibleRange(true, 0.0, 30000.0);
    for (int i = 0; i < 3; ++i) {
        Tasks()->addTask(clips[static_cast<size_t>(i)], -1.0);
    }
    ASSERT_EQ(manager->LiveTaskCount(CDecTask::TYPE_VIDEO), 3u);
    // Scrolled on before they are done: the clips that left are told so, those that came asked.
    timeline.UpdateVisibleRange(true, 30000.0, 60000.0);
    ASSERT_EQ(clips[0]->c_resourceHandle()->GetVisibleRange().first, -1.0);
    size_t before = 0;
    for (int i = 0; i < 3; ++i) {
        before += cached(i);
    }
    for (TimelineVideoClip* clip : clips) {
        Tasks()->addTask(clip, -1.0);
    }
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Pictures(clips[static_cast<size_t>(i)]), 0u) << "a strip out of view is left as it was";
    }
    ASSERT_TRUE(SpinUntil(
        [&] { return Pictures(clips[3]) == 3 && Pictures(clips[4]) == 3 && Pictures(clips[5]) == 3; }, 60000))
        << Pictures(clips[3]) << " " << Pictures(clips[4]) << " " << Pictures(clips[5]);
    ASSERT_TRUE(SpinUntil([&] { return manager->LiveTaskCount(CDecTask::TYPE_VIDEO) == 0; }, 60000));
    Drain(200);
    size_t after = 0;
    for (int i = 0; i < 3; ++i) {
        after += cached(i);
    }
    EXPECT_LE(after - before, 2u) << "pictures decoded for clips that had left the view";
    manager->VisitGroups([&](const CDecTaskGroup& group) {
        for (int i = 0; i < 3; ++i) {
            if (group.GetKey().path == paths[static_cast<size_t>(i)]) {
                EXPECT_EQ(group.GetSamplerCount(), 0u) << i;
                EXPECT_TRUE(group.PendingSlots().empty()) << i;
            }
        }
    });

    // Back in view: asked again, and what was decoded before comes from the cache at once.
    timeline.UpdateVisibleRange(true, 0.0, 30000.0);
    Tasks()->addTask(clips[0], -1.0);
    ASSERT_TRUE(SpinUntil([&] { return Pictures(clips[0]) == 3; }, 60000)) << Pictures(clips[0]);
}

// A seek inside a clip asks the real manager for the one picture at its time: it replaces the
// picture of the slot before it (the strip keeps its slots), and nothing else changes.
TEST_F(MediaThumbnailTasksTest, ASeekReplacesOneSlotWithThePictureAtItsTime) {
    auto* clip = LaidOut<TimelineVideoClip>(kVideo, "colours10.mp4", 0);
    ASSERT_NE(clip, nullptr);
    Tasks()->addTask(clip, -1.0);
    ASSERT_TRUE(SpinUntil([&] { return Pictures(clip) == 3; }, 60000));
    ASSERT_TRUE(SpinUntil([&] { return Tasks()->taskManager()->LiveTaskCount(CDecTask::TYPE_VIDEO) == 0; }, 60000));
    const auto redAt = [&](double time) {
        for (const auto& shot : clip->screenshots()) {
            if (shot.time == time) {
                return shot.videoImage.pixelColor(53, 30).red();
            }
        }
        return -1;
    };
    ASSERT_NEAR(redAt(4240.0), 25 * 4, 14);
    clip->seekThumbnail(6500.0, 1);  // media second 6
    ASSERT_TRUE(SpinUntil([&] { return std::abs(redAt(4240.0) - 25 * 6) <= 14; }, 60000)) << redAt(4240.0);
    EXPECT_EQ(3u, clip->screenshots().size()) << "the strip keeps its slots";
    EXPECT_NEAR(redAt(0.0), 0, 14);
    EXPECT_NEAR(redAt(8480.0), 25 * 8, 14);
}

// A clip whose block a worker removes and frees: its sampler, held by the thumbnail tasks for the
// picture request, goes with the clip, found by the block's address alone.
TEST_F(MediaThumbnailTasksTest, ABlockRemovedOnAWorkerLeavesNoSamplerBehind) {
    BlockBase* block = Place(kOverlay, "colours10.mp4", 0);
    TimelineClipData* clip = ClipOf(kOverlay, block);
    ASSERT_NE(clip, nullptr);
    // 4 ms a point: two dozen slots, still decoding when the block goes.
    clip->setDisplayFrame(QRectF(0, 0, clip->duration() / 4.0, kClipHeight));
    timeline.UpdateVisibleRange(true, 0.0, 60000.0);
    Tasks()->addTask(clip, -1.0);
    const auto samplers = [&] {
        size_t count = 0;
        Tasks()->taskManager()->VisitGroups([&](const CDecTaskGroup& group) { count += group.GetSamplerCount(); });
        return count;
    };
    ASSERT_EQ(samplers(), 1u);
    std::thread([block, this] { delete ModelTrack(kOverlay)->RemoveChild(block); }).join();
    ASSERT_TRUE(SpinUntil([&] { return Track(kOverlay)->resClips().empty(); }, 10000));
    Drain(50);
    EXPECT_EQ(samplers(), 0u);
}

// Ms per point: the editor's timeline ruler when there is one (1000 / (conversion factor x frame
// rate)), else the clip's duration over its display width.
TEST_F(MediaThumbnailTasksTest, RulerUnitComesFromTheTimelinesRuler) {
    auto* clip = LaidOut<TimelineVideoClip>(kVideo, "clip4.mp4", 0);
    ASSERT_NE(clip, nullptr);
    EXPECT_DOUBLE_EQ(Tasks()->rulerUnit(clip), kMsPerPoint);
    {
        auto ruler = rulertest::MainRuler(600, 2.0);  // frames at 25 f/s, 2 points a frame
        Tasks()->setRuler(ruler.get());
        EXPECT_DOUBLE_EQ(Tasks()->rulerUnit(clip), 20.0);
        EXPECT_DOUBLE_EQ(Tasks()->createTask(clip, -1.0).onePixtime, 20.0);
        rulertest::MainCell(*ruler)->changeRulerFramerate(60);
        EXPECT_NEAR(Tasks()->rulerUnit(clip), 1000.0 / (ruler->unitConversionFactor() * 60.0), 1e-9)
            << "the ruler's frame rate counts";
    }
    EXPECT_DOUBLE_EQ(Tasks()->rulerUnit(clip), kMsPerPoint) << "the ruler went: the clip's own display";
}

class RecordingStrip : public ScreenshotUpdateDelegate {
public:
    void timelineScreenShotUpdateScreenshot(TimelineMotionScreenShot*, const std::vector<ClipScreenShot>& shots) override {
        updates.push_back(shots.size());
    }
    void timelineScreenShotUpdateAudioWave(TimelineMotionScreenShot*, const ClipScreenShot&) override { ++waves; }
    std::vector<size_t> updates;
    int waves = 0;
};

TEST_F(MediaThumbnailTasksTest, MotionEditorStripFromItsOwnManager) {
    auto* clip = LaidOut<TimelineVideoClip>(kVideo, "colours10.mp4", 0);
    ASSERT_NE(clip, nullptr);
    RecordingStrip strip;
    auto motion = TimelineMotionScreenShot::create(
        std::static_pointer_cast<TimelineAVClip>(clip->shared_from_this()), &strip);
    EXPECT_TRUE(motion->taskDecArg().useSpeedAttr);
    EXPECT_EQ(motion->taskDecArg().cpuThread, 4);
    const TaskDecArg request = motion->createTask(clip, TLWMakeRange(0, 10000), TLWMakeRange(0, 10000), QSizeF(500, 60));
    EXPECT_EQ(request.taskType, 3);
    EXPECT_DOUBLE_EQ(request.onePixtime, 20.0);
    EXPECT_DOUBLE_EQ(request.visibelEndTime, 10000.0);
    EXPECT_FALSE(request.useSpeedAttr);

    motion->startTask(TLWMakeRange(0, 10000), TLWMakeRange(0, 10000), QSizeF(500, 60));
    ASSERT_TRUE(SpinUntil([&] { return motion->screenshots().size() >= 3; }, 60000));
    EXPECT_FALSE(strip.updates.empty());
    for (const auto& shot : motion->screenshots()) {
        EXPECT_DOUBLE_EQ(shot.duration, 0.0);
        EXPECT_FALSE(shot.videoImage.isNull());
    }
    motion->removeTask();
    motion.reset();  // results still queued find no object
    Drain(100);
}

}  // namespace
}  // namespace timelinetest
