// Exports of a real timeline through the export interface as the program makes it (CreateEncoder):
// the playback engine's timeline decoder reads generated clips, the video-effect library (libvidfx)
// draws the dissolve between them on real GL, FFmpeg encodes; the files are read back with ffprobe
// and ffmpeg.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "ExportSupport.h"
#include "GlTestSupport.h"
#include "app/CreateMediaFileResource.h"
#include "attr/AttributeRenderChain.h"
#include "effectapi/IItemVideoEffect.h"
#include "effectapi/IVideoEffectFilter.h"
#include "encoder/CEncoder.h"
#include "encoder/CEncoderPrivate.h"
#include "encoder/IEncoderProfile.h"
#include "encoder/IExportDecoder.h"
#include "gl/CFrameRenderer.h"
#include "gl/CVideoFilterMgr.h"
#include "gl/ShaderCompiler.h"
#include "model/MainTimeline.h"
#include "model/MediaFileBlock.h"
#include "model/TransitionBlock.h"
#include "model/VideoTrack.h"
#include "player/TimelineDecoder.h"
#include "resource/MediaFileResource.h"
#include "resource/VideoEffectResource.h"
#include "support/MediaFixtures.h"
#include "support/ScopedEnv.h"
#include "support/ScratchDir.h"
#include "support/VideoEffectLibrary.h"

using namespace exporttest;

namespace {

constexpr int kW = 320;
constexpr int kH = 240;
constexpr const char* kDissolve = "basic_Fade";
// The status bit with which the timeline's interface marks a track's sound for an audio-only export.
constexpr uint64_t kExportAudioMark = 0x4000;

// The staged libvidfx's dissolve.
VideoEffectResource* LoadDissolve(const std::string& folder) {
    return fwtest::VideoEffectLibraryEntry(folder, kDissolve);
}

class ExportTimeline : public ::testing::Test {
protected:
    void SetUp() override {
        FW_GL_CONTEXT_OR_SKIP();
        // As the application's start does: every frame renderer runs the clips' attributes.
        CFrameRenderer::setChainFactory(&AttributeRenderChain::make);
        ASSERT_TRUE(fwtest::MakeColourClipWithTone(media_.File("red.mp4"), "red", 440));
        ASSERT_TRUE(fwtest::MakeColourClipWithTone(media_.File("blue.mp4"), "blue", 660));
        for (const char* name : {"red.mp4", "blue.mp4"}) {
            clips_.emplace_back(CreateMediaFileResource(nullptr, media_.File(name).c_str(), nullptr));
            ASSERT_NE(clips_.back(), nullptr) << name;
        }
        timeline_ = std::make_unique<MainTimeline>(nullptr);
        timeline_->InitDefaultTracks();
        ASSERT_NE(timeline_->GetMainVideoTrack(), nullptr);
    }
    void TearDown() override {
        encoder_.reset();
        timeline_.reset();
    }

    MediaFileBlock* AddClip(size_t clip, double startMs) {
        auto* block = new MediaFileBlock(clips_[clip].get());
        EXPECT_TRUE(block->InitAttribute());
        EXPECT_TRUE(timeline_->GetMainVideoTrack()->AddBlock(block, startMs));
        return block;
    }

    // Red 0-3 s, blue 3-6 s, the library's dissolve over 2.5-3.5 s.
    void BuildDissolve() {
        MediaFileBlock* first = AddClip(0, 0.0);
        MediaFileBlock* second = AddClip(1, 3000.0);
        VideoEffectResource* dissolve = LoadDissolve(scratch_ / "plugins");
        ASSERT_NE(dissolve, nullptr) << "libvidfx offers no " << kDissolve;
        auto* transition = new TransitionBlock(dissolve);
        ASSERT_TRUE(transition->InitAttribute());
        transition->SetStart(2500.0);
        transition->SetDuration(1000.0);
        ASSERT_TRUE(first->SetOutTransition(transition));
        ASSERT_TRUE(second->SetInTransition(transition));
        ASSERT_TRUE(timeline_->GetMainVideoTrack()->AddTransition(transition));
    }

    // The program's encoder over the timeline, writing "<name>.<format's extension>" to out/.
    IEncoderProfile* Prepare(const std::string& name, bool audioOnly) {
        encoder_.reset(CreateEncoder());
        encoder_->setStartCallback(&Reports::onStart, &reports_);
        encoder_->setProgressCallback(&Reports::onProgress, &reports_);
        encoder_->setFinishCallback(&Reports::onFinish, &reports_);
        const std::pair<int, int> rate{25, 1};
        encoder_->setTimeline(timeline_.get(), kW, kH, &rate, 5, 0.0f, 0.0f, 0.0f, 1.0f, {}, audioOnly);
        IEncoderProfile* profile = encoder_->getProfile();
        profile->setOutputDir(out_);
        profile->setOutputName(name);
        return profile;
    }
    Finish RunToEnd() {
        EXPECT_TRUE(encoder_->start(0.0, -1.0));
        EXPECT_TRUE(reports_.waitFinished(240));
        static_cast<CEncoder&>(*encoder_).driver().waitIdle();
        std::lock_guard<std::mutex> guard(reports_.mutex);
        EXPECT_EQ(reports_.finishes.size(), 1u);
        return reports_.finishes.empty() ? Finish{} : reports_.finishes[0];
    }

    ScratchDir scratch_;
    // The stored profiles and option sets go to the user's config folder: a scratch one.
    ScopedEnv config_{"XDG_CONFIG_HOME", (scratch_ / "config").c_str()};
    ScopedEnv data_{"XDG_DATA_HOME", (scratch_ / "data").c_str()};
    const std::string out_ = scratch_ / "out";
    fwtest::TempFolder media_;
    std::vector<std::unique_ptr<MediaFileResource>> clips_;  // outlive the timeline's blocks
    std::unique_ptr<MainTimeline> timeline_;
    Reports reports_;
    struct EncoderDeleter {
        void operator()(IEncoder* encoder) const { DeleteEncoder(encoder); }
    };
    std::unique_ptr<IEncoder, EncoderDeleter> encoder_;
};

}  // namespace

// Two 3 s clips joined by the library's 1 s dissolve export to MP4 through the timeline decoder:
// one successful finish, H.264 and AAC at the canvas size with every frame, the first clip, the
// half blend at the junction and the second clip where they belong, and both tones.
TEST_F(ExportTimeline, DissolveBetweenTwoClipsExportsToMp4) {
    BuildDissolve();
    IEncoderProfile* profile = Prepare("dissolve", false);
    EXPECT_EQ(profile->outputFormat(), EXPORT_FORMAT_MP4);
    EXPECT_NEAR(profile->duration(), 6.0, 0.05);
    // The program's export decodes with the playback engine's timeline decoder.
    EXPECT_NE(dynamic_cast<ExportDecoderOf<TimelineDecoder>*>(static_cast<CEncoder&>(*encoder_).driver().decoder()),
              nullptr);
    EXPECT_EQ(RunToEnd(), kSuccess);
    EXPECT_EQ(filesIn(out_), std::vector<std::string>{"dissolve.mp4"});

    const std::string target = out_ + "/dissolve.mp4";
    const std::string probed = probe(target);
    for (const char* expected : {"codec_name=h264\ncodec_type=video\nwidth=320\nheight=240\npix_fmt=yuv420p",
                                 "nb_read_frames=150\n", "codec_name=aac\ncodec_type=audio", "channels=2"}) {
        EXPECT_NE(probed.find(expected), std::string::npos) << expected << " in\n" << probed;
    }
    EXPECT_NEAR(probedDuration(probed), 6.0, 0.05) << probed;

    EXPECT_EQ(colourAt(target, 1.0, kW, kH), "red");
    EXPECT_EQ(colourAt(target, 5.0, kW, kH), "blue");
    // Halfway through the dissolve both pictures count alike.
    const Rgb half = rgbAt(target, 3.0, kW, kH);
    EXPECT_NEAR(half.r, 128, 40) << half;
    EXPECT_NEAR(half.b, 128, 40) << half;
    EXPECT_LT(half.g, 60) << half;
    // Frames just inside the dissolve lean to their own side.
    const Rgb early = rgbAt(target, 2.6, kW, kH);
    const Rgb late = rgbAt(target, 3.4, kW, kH);
    EXPECT_GT(early.r, early.b) << early;
    EXPECT_GT(late.b, late.r) << late;

    // Both tones (a sine of amplitude 1/8 is about 2900 in RMS).
    EXPECT_GT(audioRms(target), 1500.0);
    reports_.expectRisingToOne();
}

// The sound of the track marked for it alone, to MP3 and to WAV: one stream of the timeline's length
// that is not silent, and nothing else in the folder.
TEST_F(ExportTimeline, AudioOnlyExportsToMp3AndWav) {
    AddClip(0, 0.0);
    AddClip(1, 3000.0);
    timeline_->GetMainVideoTrack()->SetStatusFlag(kExportAudioMark);
    struct Case {
        int format;
        const char* file;
        const char* codec;
    };
    for (const Case& c : {Case{EXPORT_FORMAT_MP3, "sound.mp3", "codec_name=mp3"},
                          Case{EXPORT_FORMAT_WAV, "sound.wav", "codec_name=pcm_s16le"}}) {
        SCOPED_TRACE(c.file);
        {
            std::lock_guard<std::mutex> guard(reports_.mutex);
            reports_.finishes.clear();
            reports_.progress.clear();
        }
        std::filesystem::remove_all(out_);
        IEncoderProfile* profile = Prepare("sound", true);
        profile->setOutputFormat(c.format);
        ASSERT_EQ(profile->outputFormat(), c.format);
        EXPECT_EQ(RunToEnd(), kSuccess);
        EXPECT_EQ(filesIn(out_), std::vector<std::string>{c.file});
        const std::string target = out_ + "/" + c.file;
        const std::string probed = probe(target);
        EXPECT_NE(probed.find(c.codec), std::string::npos) << probed;
        EXPECT_NE(probed.find("channels=2"), std::string::npos) << probed;
        EXPECT_EQ(probed.find("codec_type=video"), std::string::npos) << probed;
        EXPECT_NEAR(probedDuration(probed), 6.0, 0.1) << probed;
        EXPECT_GT(audioRms(target), 1500.0);
        reports_.expectRisingToOne();
    }
}

// A cancel while the decoder and the feeds run: one finish, both streams not ok with "cancelled",
// nothing left in the output folder, and the same encoder exports the timeline whole afterwards.
TEST_F(ExportTimeline, CancelMidExportLeavesNothingAndTheNextRunSucceeds) {
    BuildDissolve();
    Prepare("cancelled", false);
    ASSERT_TRUE(encoder_->start(0.0, -1.0));
    ASSERT_TRUE(reports_.waitProgress(240));
    encoder_->stop();
    ASSERT_TRUE(reports_.waitFinished(240));
    CEncoderPrivate& driver = static_cast<CEncoder&>(*encoder_).driver();
    driver.waitIdle();
    {
        std::lock_guard<std::mutex> guard(reports_.mutex);
        ASSERT_EQ(reports_.finishes.size(), 1u);
        EXPECT_EQ(reports_.finishes[0], (Finish{false, "cancelled", false, "cancelled"}));
        reports_.finishes.clear();
    }
    EXPECT_EQ(filesIn(out_), std::vector<std::string>{});

    encoder_->getProfile()->setOutputName("again");
    EXPECT_EQ(RunToEnd(), kSuccess);
    EXPECT_EQ(filesIn(out_), std::vector<std::string>{"again.mp4"});
    EXPECT_NE(probe(out_ + "/again.mp4").find("nb_read_frames=150\n"), std::string::npos);
}
