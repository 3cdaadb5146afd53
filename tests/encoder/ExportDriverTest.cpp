// The export driver over the real feeds, real GL, the real output media file and FFmpeg's encoders:
// hand-built source maps whose lanes a scripted decoder fills with generated frames, results read
// back with ffprobe and ffmpeg.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

extern "C" {
#include <libavutil/pixfmt.h>
}

#include "AudioSampleBuffer.h"
#include "../player/AudioSupport.h"
#include "GlTestSupport.h"
#include "attr/AttributeRenderChain.h"
#include "app/CreateMediaFileResource.h"
#include "base/FileUtil.h"
#include "encoder/CEncoder.h"
#include "encoder/CEncoderPrivate.h"
#include "encoder/CGifTransformer.h"
#include "encoder/IExportDecoder.h"
#include "gl/CFrameRenderer.h"
#include "model/MainTimeline.h"
#include "model/MediaFileBlock.h"
#include "model/VideoTrack.h"
#include "resource/MediaFileResource.h"
#include "support/MediaFixtures.h"
#include "support/ScopedEnv.h"
#include "support/ScratchDir.h"
#include "support/SpawnCapture.h"
#include "ExportSupport.h"

using namespace exporttest;

namespace {

constexpr int kExportDriverW = 64;
constexpr int kExportDriverH = 36;

struct YuvColour {
    int y, u, v;
};
constexpr YuvColour kRed{81, 90, 240};
constexpr YuvColour kBlue{41, 240, 110};

// Fills the lanes as the timeline decoder would: video frames of each lane's clips at the frame
// rate (the n-th clip of a lane in the n-th colour), audio as constant stereo float blocks, then
// the end mark. Records what the driver asked of it.
class ScriptedDecoder : public IExportDecoder {
public:
    struct Log {
        std::mutex mutex;
        int decodes = 0;
        int clears = 0;
        int32_t pixelFormat = -2;
        double frameRate = 0.0;
        std::atomic<int> positions{0};
        // Delay per video frame, to keep a run going while a test cancels it.
        std::atomic<int> frameDelayMs{0};
    };

    explicit ScriptedDecoder(std::shared_ptr<Log> log) : log_(std::move(log)) {}
    ~ScriptedDecoder() override { wait(); }

    void setVideoParameters(int32_t, int32_t, int32_t pixelFormat, double frameRate) override {
        std::lock_guard<std::mutex> guard(log_->mutex);
        log_->pixelFormat = pixelFormat;
        log_->frameRate = frameRate;
    }
    void setAudioParameters(int64_t, int32_t, int32_t) override {}
    void decode(const std::vector<MediaList*>* video, const std::vector<MediaList*>* audio, double start,
                double duration) override {
        {
            std::lock_guard<std::mutex> guard(log_->mutex);
            ++log_->decodes;
        }
        stop_ = false;
        const double rate = log_->frameRate > 0 ? log_->frameRate : 25.0;
        for (const auto* lists : {video, audio}) {
            if (lists == nullptr) {
                continue;
            }
            for (MediaList* list : *lists) {
                const bool isVideo = lists == video;
                threads_.emplace_back([this, list, isVideo, rate, start, duration] {
                    fill(list, isVideo, rate, start, start + duration);
                });
            }
        }
    }
    void setVideoPosition(double) override { log_->positions.fetch_add(1); }
    void stop() override { stop_ = true; }
    void wait() override {
        for (std::thread& thread : threads_) {
            thread.join();
        }
        threads_.clear();
    }
    void clear() override {
        std::lock_guard<std::mutex> guard(log_->mutex);
        ++log_->clears;
    }

private:
    void fill(MediaList* list, bool isVideo, double rate, double from, double to) {
        ::FrameQueue& queue = list->frameQueue();
        const YuvColour colours[] = {kRed, kBlue};
        size_t index = 0;
        for (PlayerSource* source : list->sources) {
            const double begin = std::max(from, source->getStart());
            const double end = std::min(to, source->getStart() + source->getDuration());
            if (isVideo) {
                const YuvColour c = colours[std::min<size_t>(index, 1)];
                for (int64_t n = static_cast<int64_t>(std::ceil(begin * rate - 1e-6)); n / rate < end - 1e-6; ++n) {
                    if (stop_) {
                        return;
                    }
                    if (log_->frameDelayMs > 0) {
                        std::this_thread::sleep_for(std::chrono::milliseconds(log_->frameDelayMs.load()));
                    }
                    AVFrame* frame = makeFrame(AV_PIX_FMT_YUV420P, kExportDriverW, kExportDriverH);
                    fillYuv8(frame, c.y, c.u, c.v);
                    frame->pts = static_cast<int64_t>(static_cast<double>(n) / rate * 1000000.0 + 0.5);
                    if (!queue.push(frame)) {
                        return;
                    }
                }
            } else {
                const auto first = static_cast<int64_t>(begin * 44100.0);
                const auto last = static_cast<int64_t>(end * 44100.0);
                for (int64_t at = first; at < last && !stop_; at += 1024) {
                    if (!queue.push(AudioFrame(at, static_cast<int>(std::min<int64_t>(1024, last - at)), 0.2f))) {
                        return;
                    }
                }
            }
            ++index;
        }
        queue.finish();
    }

    std::shared_ptr<Log> log_;
    std::atomic<bool> stop_{false};
    std::vector<std::thread> threads_;
};

// A video map of one track whose lane holds clips back to back, and an audio map of one clip.
struct Maps {
    Maps(const std::vector<double>& videoClips, double audioLength) {
        double at = 0.0;
        if (!videoClips.empty()) {
            auto* track = new SourceTrack();
            video->addTrack(track);
            std::vector<PlayerSource*> clips;
            for (double length : videoClips) {
                clips.push_back(Clip(at, length));
                at += length;
            }
            AddLane(*track, clips);
            video->setTimes(0, at, 0, at);
        }
        videoLength = at;
        if (audioLength > 0) {
            auto* track = new SourceTrack();
            audio->addTrack(track);
            auto* clip = new AudioSource(nullptr, nullptr, nullptr, nullptr, nullptr);
            clip->setTimes(0, audioLength, 0, audioLength);
            AddLane(*track, {clip});
            audio->setTimes(0, audioLength, 0, audioLength);
        }
        this->audioLength = audioLength;
    }
    // Ownership passes to the driver.
    void handTo(CEncoderPrivate& driver, VideoFPS rate = {25, 1}) {
        driver.setResource(video.release(), audio.release(), rate, false, videoLength, audioLength);
    }
    std::unique_ptr<SourceMap> video = std::make_unique<SourceMap>();
    std::unique_ptr<SourceMap> audio = std::make_unique<SourceMap>();
    double videoLength = 0.0;
    double audioLength = 0.0;
};

std::string colourAt(const std::string& path, double seconds) {
    return exporttest::colourAt(path, seconds, kExportDriverW, kExportDriverH);
}

class ExportDriver : public ::testing::Test {
protected:
    // Also called again by table tests, for a fresh driver per case.
    void SetUp() override {
        FW_GL_CONTEXT_OR_SKIP();
        CFrameRenderer::setChainFactory(&AttributeRenderChain::make);
        driver_.reset();
        reportsOwner_ = std::make_unique<Reports>();
        reports_ = reportsOwner_.get();
        log_ = std::make_shared<ScriptedDecoder::Log>();
        driver_ = std::make_unique<CEncoderPrivate>(std::make_unique<ScriptedDecoder>(log_), nullptr,
                                                    settings_.path());
        driver_->setStartCallback(&Reports::onStart, reports_);
        driver_->setProgressCallback(&Reports::onProgress, reports_);
        driver_->setFinishCallback(&Reports::onFinish, reports_);
    }
    void TearDown() override { driver_.reset(); }

    // The profile as the interface sets it for a timeline with these streams, writing "out.<ext>".
    void configure(const Maps& maps, int format, const std::string& folder) {
        CEncodeProfle& profile = driver_->profile();
        profile.setVideoGeometry(kExportDriverW, kExportDriverH, VideoFPS{25, 1}, {});
        profile.setStreams(maps.videoLength > 0, maps.audioLength > 0, VideoFPS{25, 1}, maps.videoLength,
                           maps.audioLength);
        profile.setOutputFormat(format, false);
        profile.setOutputDir(folder);
        profile.setOutputName("out");
    }
    Finish runToEnd(Maps& maps, int format, const std::string& folder) {
        configure(maps, format, folder);
        maps.handTo(*driver_);
        driver_->postStart(0.0, -1.0);
        EXPECT_TRUE(reports_->waitFinished());
        driver_->waitIdle();
        std::lock_guard<std::mutex> guard(reports_->mutex);
        EXPECT_EQ(reports_->finishes.size(), 1u);
        return reports_->finishes.empty() ? Finish{} : reports_->finishes[0];
    }

    ScratchDir settings_;
    const std::string outFolder_ = settings_ / "export";
    std::shared_ptr<ScriptedDecoder::Log> log_;
    std::unique_ptr<Reports> reportsOwner_;
    Reports* reports_ = nullptr;
    std::unique_ptr<CEncoderPrivate> driver_;
};

}  // namespace

// Two clips back to back (red 1 s, blue 1 s) with 2 s of audio: one finish with success, the file
// under the target name only, every frame composited in order, progress rising to 0.99 then 1.
TEST_F(ExportDriver, VideoAndAudioExportToMp4) {
    Maps maps({1.0, 1.0}, 2.0);
    EXPECT_EQ(runToEnd(maps, EXPORT_FORMAT_MP4, outFolder_), kSuccess);
    EXPECT_EQ(filesIn(outFolder_), std::vector<std::string>{"out.mp4"});
    const std::string target = outFolder_ + "/out.mp4";
    const std::string probed = probe(target);
    EXPECT_NE(probed.find("codec_name=h264"), std::string::npos) << probed;
    EXPECT_NE(probed.find("pix_fmt=yuv420p"), std::string::npos) << probed;
    EXPECT_NE(probed.find("width=64\nheight=36"), std::string::npos) << probed;
    EXPECT_NE(probed.find("codec_name=aac"), std::string::npos) << probed;
    EXPECT_NE(probed.find("channels=2"), std::string::npos) << probed;
    EXPECT_NE(probed.find("nb_read_frames=50\n"), std::string::npos) << probed;
    EXPECT_NEAR(probedDuration(probed), 2.0, 0.1) << probed;
    EXPECT_EQ(colourAt(target, 0.5), "red");
    EXPECT_EQ(colourAt(target, 1.5), "blue");
    EXPECT_EQ(log_->pixelFormat, -1) << "composited exports keep the decoded format";
    EXPECT_DOUBLE_EQ(log_->frameRate, 25.0);
    EXPECT_GT(log_->positions.load(), 0) << "the merge position reaches the decoder";
    reports_->expectRisingToOne();
    std::lock_guard<std::mutex> guard(reports_->mutex);
    EXPECT_EQ(reports_->starts, 1);
}

TEST_F(ExportDriver, AudioOnlyExports) {
    struct Case {
        int format;
        const char* file;
        const char* codec;
    };
    for (const Case& c : {Case{EXPORT_FORMAT_WAV, "out.wav", "codec_name=pcm_s16le"},
                          Case{EXPORT_FORMAT_MP3, "out.mp3", "codec_name=mp3"}}) {
        SCOPED_TRACE(c.file);
        SetUp();
        ScratchDir folder;
        Maps maps({}, 1.5);
        EXPECT_EQ(runToEnd(maps, c.format, folder / "export"), kSuccess);
        const std::string probed = probe(folder / (std::string("export/") + c.file));
        EXPECT_NE(probed.find(c.codec), std::string::npos) << probed;
        EXPECT_EQ(probed.find("codec_type=video"), std::string::npos) << probed;
        EXPECT_NEAR(probedDuration(probed), 1.5, 0.1) << probed;
    }
}

// Failures at the start: each reports once, leaves no file and no thread of the output file.
TEST_F(ExportDriver, StartFailuresReportOnceAndLeaveNothing) {
    struct Case {
        const char* name;
        std::vector<double> video;
        double audio;
        int format;
        bool writable;
        Finish expected;
    };
    const Case cases[] = {
        {"empty timeline", {}, 0.0, EXPORT_FORMAT_MP4, true, {false, "None video.", false, "None audio."}},
        {"format without extension", {0.2}, 0.2, 5, true, 
         {false, "Export initialization failed!\nCould not deduce output format from file name", false, ""}},
        {"unwritable folder", {0.2}, 0.2, EXPORT_FORMAT_MP4, false, 
         {false, "Export initialization failed!\nNot a directory", false, ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        ScratchDir folder;
        std::string target = folder / "export";
        if (!c.writable) {
            // Below a regular file no folder can be made, whoever runs the test.
            std::ofstream(folder / "file") << "x";
            target = folder / "file/export";
        }
        const size_t threadsBefore = threadCount();
        Maps maps(c.video, c.audio);
        EXPECT_EQ(runToEnd(maps, c.format, target), c.expected);
        EXPECT_EQ(threadCount(), threadsBefore) << "no thread is left running";
        EXPECT_FALSE(std::filesystem::exists(folder / "export") && !filesIn(folder / "export").empty());
    }
}

// A hardware encoder the profile offers but that does not open here (no VA-API device): the run
// ends with a failure report instead of waiting for good, and leaves nothing.
TEST_F(ExportDriver, AHardwareEncoderThatDoesNotOpenFailsTheExport) {
    ScratchDir folder;
    Maps maps({0.2}, 0.2);
    configure(maps, EXPORT_FORMAT_MP4, folder / "export");
    CEncodeProfle& profile = driver_->profile();
    std::array<bool, 8> hardware{};
    hardware[6] = true;  // the platform's H.264 encoder, as a machine with a GPU would offer it
    profile.setVideoGeometry(kExportDriverW, kExportDriverH, VideoFPS{25, 1}, hardware);
    profile.setHardwareAccel(HW_ACCEL_PLATFORM);
    maps.handTo(*driver_);
    driver_->postStart(0.0, -1.0);
    ASSERT_TRUE(reports_->waitFinished()) << "the run ends";
    driver_->waitIdle();
    std::lock_guard<std::mutex> guard(reports_->mutex);
    ASSERT_EQ(reports_->finishes.size(), 1u);
    EXPECT_FALSE(reports_->finishes[0].videoOk) << reports_->finishes[0];
}

// A cancel mid-export: one finish, both streams not ok with "cancelled", nothing under the target
// name and no temporary file left.
TEST_F(ExportDriver, CancelMidExportReportsOnceAndRemovesThePartialFile) {
    log_->frameDelayMs = 20;
    Maps maps({10.0}, 10.0);
    configure(maps, EXPORT_FORMAT_MP4, outFolder_);
    maps.handTo(*driver_);
    driver_->postStart(0.0, -1.0);
    for (int i = 0; i < 1000; ++i) {
        {
            std::lock_guard<std::mutex> guard(reports_->mutex);
            if (!reports_->progress.empty()) {
                break;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    driver_->postStop(false);
    ASSERT_TRUE(reports_->waitFinished());
    driver_->waitIdle();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::lock_guard<std::mutex> guard(reports_->mutex);
    ASSERT_EQ(reports_->finishes.size(), 1u);
    EXPECT_EQ(reports_->finishes[0], (Finish{false, "cancelled", false, "cancelled"}));
    EXPECT_TRUE(filesIn(outFolder_).empty());
}

// A GIF export: the video goes to an intermediate file in the converter's private folder, the GIF
// pass turns it into the GIF and fills the second half of the progress; only the GIF is left.
TEST_F(ExportDriver, GifExportRunsTheSecondPassAndLeavesOnlyTheGif) {
    Maps maps({0.4, 0.4}, 0.8);
    EXPECT_EQ(runToEnd(maps, EXPORT_FORMAT_GIF, outFolder_), kSuccess);
    EXPECT_EQ(filesIn(outFolder_), std::vector<std::string>{"out.gif"});
    const std::string probed = probe(outFolder_ + "/out.gif");
    EXPECT_NE(probed.find("codec_name=gif"), std::string::npos) << probed;
    EXPECT_NE(probed.find("width=64"), std::string::npos) << probed;
    EXPECT_EQ(probed.find("codec_type=audio"), std::string::npos) << probed;
    std::lock_guard<std::mutex> guard(reports_->mutex);
    ASSERT_GE(reports_->progress.size(), 2u);
    EXPECT_DOUBLE_EQ(reports_->progress.back(), 1.0);
    EXPECT_TRUE(std::any_of(reports_->progress.begin(), reports_->progress.end(),
                            [](double p) { return p > 0.0 && p <= 0.5; }))
        << "the video pass fills the first half";
}

// A cancel while the real tool writes the GIF: an earlier file under the target name survives byte
// for byte and nothing else is left in the folder. The tool is Debian's ffmpeg, made to read the
// intermediate video at its own rate in the GIF pass so that the cancel lands inside that pass.
TEST_F(ExportDriver, CancelInTheGifPassKeepsAnEarlierFile) {
    const std::string ffmpeg = CProcessGifTransformer::defaultToolPath();
    ASSERT_FALSE(ffmpeg.empty());
    ScratchDir tools;
    const std::string slowTool = tools / "ffmpeg";
    std::ofstream(slowTool) << "#!/bin/sh\ncase \"$*\" in *paletteuse*) exec '" << ffmpeg << "' -re \"$@\";; esac\nexec '"
                            << ffmpeg << "' \"$@\"\n";
    std::filesystem::permissions(slowTool, std::filesystem::perms::owner_all);
    driver_ = std::make_unique<CEncoderPrivate>(std::make_unique<ScriptedDecoder>(log_),
                                                std::make_unique<CProcessGifTransformer>(slowTool), settings_.path());
    driver_->setStartCallback(&Reports::onStart, reports_);
    driver_->setProgressCallback(&Reports::onProgress, reports_);
    driver_->setFinishCallback(&Reports::onFinish, reports_);

    const std::string earlier = "an earlier 22-byte GIF";
    ASSERT_EQ(earlier.size(), 22u);
    std::filesystem::create_directories(outFolder_);
    std::ofstream(outFolder_ + "/out.gif", std::ios::binary) << earlier;

    Maps maps({2.0, 2.0}, 0.0);
    configure(maps, EXPORT_FORMAT_GIF, outFolder_);
    maps.handTo(*driver_);
    driver_->postStart(0.0, -1.0);
    // The second half of the progress comes from the GIF pass's frame lines.
    bool inGifPass = false;
    for (int i = 0; i < 2000 && !inGifPass; ++i) {
        {
            std::lock_guard<std::mutex> guard(reports_->mutex);
            inGifPass = std::any_of(reports_->progress.begin(), reports_->progress.end(),
                                    [](double p) { return p > 0.5 && p < 1.0; }) &&
                        reports_->finishes.empty();
        }
        if (!inGifPass) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    ASSERT_TRUE(inGifPass);
    driver_->postStop(false);
    ASSERT_TRUE(reports_->waitFinished());
    driver_->waitIdle();
    {
        std::lock_guard<std::mutex> guard(reports_->mutex);
        ASSERT_EQ(reports_->finishes.size(), 1u);
        EXPECT_FALSE(reports_->finishes[0].videoOk);
    }
    std::string kept;
    EXPECT_TRUE(ReadWholeFile(outFolder_ + "/out.gif", kept));
    EXPECT_EQ(kept, earlier);
    EXPECT_EQ(filesIn(outFolder_), std::vector<std::string>{"out.gif"});
}

// Two starts in quick succession run one export.
TEST_F(ExportDriver, TwoQuickStartsRunOneExport) {
    Maps maps({0.4}, 0.4);
    configure(maps, EXPORT_FORMAT_MP4, outFolder_);
    maps.handTo(*driver_);
    driver_->postStart(0.0, -1.0);
    driver_->postStart(0.0, -1.0);
    ASSERT_TRUE(reports_->waitFinished());
    driver_->waitIdle();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    std::lock_guard<std::mutex> guard(reports_->mutex);
    EXPECT_EQ(reports_->finishes.size(), 1u);
    EXPECT_EQ(reports_->finishes[0], kSuccess);
    EXPECT_EQ(filesIn(outFolder_), std::vector<std::string>{"out.mp4"});
}

// A second start, made while the first export runs, whose handler is still busy when that export
// reaches its end: the ended export's own end report is dropped, so the new export runs to its end
// and reports once.
TEST_F(ExportDriver, AStartAsTheRunEndsIsNotEndedByIt) {
    struct Restart {
        Reports* reports = nullptr;
        CEncoderPrivate* driver = nullptr;
        std::atomic<bool> restarted{false};
        int starts = 0;
        static void onStart(void* user) {
            auto* self = static_cast<Restart*>(user);
            Reports::onStart(self->reports);
            if (++self->starts == 2) {
                // Long enough for the first export (0.4 s) to reach its end meanwhile.
                std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            }
        }
        static void onProgress(void* user, double p, double fps, double average) {
            auto* self = static_cast<Restart*>(user);
            Reports::onProgress(self->reports, p, fps, average);
            // The first report comes from the running export's feed, before its end.
            if (!self->restarted.exchange(true)) {
                self->driver->postStart(0.0, -1.0);
            }
        }
    } restart;
    restart.reports = reports_;
    restart.driver = driver_.get();
    driver_->setStartCallback(&Restart::onStart, &restart);
    driver_->setProgressCallback(&Restart::onProgress, &restart);
    Maps maps({0.4}, 0.4);
    configure(maps, EXPORT_FORMAT_MP4, outFolder_);
    maps.handTo(*driver_);
    driver_->postStart(0.0, -1.0);
    ASSERT_TRUE(reports_->waitFinished());
    driver_->waitIdle();
    std::lock_guard<std::mutex> guard(reports_->mutex);
    EXPECT_EQ(reports_->starts, 2);
    ASSERT_EQ(reports_->finishes.size(), 1u);
    EXPECT_EQ(reports_->finishes[0], kSuccess);
    EXPECT_EQ(filesIn(outFolder_), std::vector<std::string>{"out.mp4"});
}

TEST(ExportDriverRates, InvalidRatesBecome25) {
    struct Case {
        VideoFPS requested, fallback, expected;
    };
    const Case cases[] = {
        {{0, 0}, {0, 0}, {25, 1}},
        {{30000, 1}, {30000, 1}, {25, 1}},
        {{30000, 1001}, {25, 1}, {30000, 1001}},
        {{0, 0}, {50, 1}, {50, 1}},
        {{999, 1}, {25, 1}, {999, 1}},
    };
    for (const Case& c : cases) {
        const VideoFPS got = CEncoderPrivate::validFrameRate(c.requested, c.fallback);
        EXPECT_EQ(got.num, c.expected.num) << c.requested.num << "/" << c.requested.den;
        EXPECT_EQ(got.den, c.expected.den) << c.requested.num << "/" << c.requested.den;
    }
}

// Avi gets the ten forced MPEG-4 options; an option the user set for the encoder overrides one.
TEST_F(ExportDriver, AviForcedOptionsAndUserOverride) {
    Maps maps({0.2}, 0.0);
    configure(maps, EXPORT_FORMAT_AVI, outFolder_);
    CEncodeProfle& profile = driver_->profile();
    // The first forced key the catalogue lets the user set for this encoder.
    std::pair<std::string, std::string> user;
    for (const auto& [key, value] : std::vector<std::pair<std::string, std::string>>{
             {"mbd", "1"}, {"trellis", "1"}, {"cmp", "1"}, {"subcmp", "1"}, {"bf", "1"}}) {
        profile.setVideoOption(key, value);
        if (profile.videoOption(key) == value) {
            user = {key, value};
            break;
        }
    }
    ASSERT_FALSE(user.first.empty()) << "no forced key is settable for " << profile.videoEncoderName();
    maps.handTo(*driver_);
    driver_->postStart(0.0, -1.0);
    ASSERT_TRUE(reports_->waitFinished());
    driver_->waitIdle();
    std::map<std::string, std::string> expected = {
        {"mbd", "2"},  {"flags", "+mv4+aic"}, {"trellis", "2"}, {"cmp", "2"},     {"subcmp", "2"},
        {"bf", "0"},   {"tag", "DIVX"},       {"qscale", "3"},  {"profile", "0"}, {"level", "3"},
    };
    expected[user.first] = user.second;
    for (const auto& [key, value] : expected) {
        auto at = driver_->videoOutput().options.find(key);
        ASSERT_NE(at, driver_->videoOutput().options.end()) << key;
        EXPECT_EQ(at->second, value) << key;
    }
    std::lock_guard<std::mutex> guard(reports_->mutex);
    EXPECT_EQ(reports_->finishes[0], kSuccess);
}

// The interface over the real model: a timeline of two real 1 s clips is converted by the export
// transformer, the profile learns its streams, and the run writes both (the decoder is scripted:
// the first clip's frames red, the second's blue). A project rate of 30000/1 falls back to 25/1.
TEST_F(ExportDriver, TheInterfaceExportsARealTimeline) {
    ScratchDir home;
    ScopedEnv data("XDG_DATA_HOME", home.path().c_str());
    fwtest::TempFolder media;
    ASSERT_TRUE(fwtest::MakeVideoWithAudio(media.File("a.mp4"), 1.0));
    std::unique_ptr<MediaFileResource> resource(CreateMediaFileResource(nullptr, media.File("a.mp4").c_str(), nullptr));
    ASSERT_NE(resource, nullptr);
    auto timeline = std::make_unique<MainTimeline>(nullptr);
    timeline->InitDefaultTracks();
    VideoTrack* track = nullptr;
    for (int i = 0; i < timeline->GetChildCount() && track == nullptr; ++i) {
        track = dynamic_cast<VideoTrack*>(timeline->GetChild(i));
    }
    ASSERT_NE(track, nullptr);
    for (double startMs : {0.0, 1000.0}) {
        auto* block = new MediaFileBlock(resource.get());
        ASSERT_TRUE(block->InitAttribute());
        ASSERT_TRUE(track->AddBlock(block, startMs));
    }
    {
        CEncoder encoder(std::make_unique<ScriptedDecoder>(log_));
        encoder.setFinishCallback(&Reports::onFinish, reports_);
        encoder.setProgressCallback(&Reports::onProgress, reports_);
        const std::pair<int, int> rate{30000, 1};
        encoder.setTimeline(timeline.get(), kExportDriverW, kExportDriverH, &rate, 5, 0.0f, 0.0f, 0.0f, 1.0f, {}, false);
        IEncoderProfile* profile = encoder.getProfile();
        EXPECT_TRUE(profile->hasVideoStream());
        EXPECT_TRUE(profile->hasAudioStream());
        EXPECT_NEAR(profile->duration(), 2.0, 0.05);
        profile->setOutputDir(outFolder_);
        profile->setOutputName("timeline");
        EXPECT_TRUE(encoder.start(0.0, -1.0));
        ASSERT_TRUE(reports_->waitFinished());
        encoder.driver().waitIdle();
        EXPECT_EQ(encoder.driver().outputFrameRate().num, 25);
        EXPECT_EQ(encoder.driver().outputFrameRate().den, 1);
    }
    timeline.reset();
    std::lock_guard<std::mutex> guard(reports_->mutex);
    ASSERT_EQ(reports_->finishes.size(), 1u);
    EXPECT_EQ(reports_->finishes[0], kSuccess);
    const std::string target = outFolder_ + "/timeline.mp4";
    const std::string probed = probe(target);
    EXPECT_NE(probed.find("codec_name=h264"), std::string::npos) << probed;
    EXPECT_NE(probed.find("codec_name=aac"), std::string::npos) << probed;
    EXPECT_NEAR(probedDuration(probed), 2.0, 0.1) << probed;
    EXPECT_EQ(colourAt(target, 0.5), "red");
    EXPECT_EQ(colourAt(target, 1.5), "blue");
}
