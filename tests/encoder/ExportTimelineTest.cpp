// Exports of a real timeline through the export interface as the program makes it (CreateEncoder):
// the playback engine's timeline decoder reads generated clips, the video-effect library (libvidfx)
// draws the dissolve between them on real GL, FFmpeg encodes; the files are read back with ffprobe
// and ffmpeg.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "ExportSupport.h"
#include "GlTestSupport.h"
#include "app/CreateMediaFileResource.h"
#include "app/UserFolders.h"
#include "attr/AttributeRenderChain.h"
#include "attr/CMediaAttribute.h"
#include "attr/CSpeedAttribute.h"
#include "attr/CubicBezierUtil.h"
#include "attr/CVideoAttribute.h"
#include "attr/ISpeedAttribute.h"
#include "attr/IVideoAttribute.h"
#include "effectapi/IItemVideoEffect.h"
#include "effectapi/IVideoEffectFilter.h"
#include "encoder/CEncoder.h"
#include "encoder/CEncoderPrivate.h"
#include "encoder/CVideoEncoder.h"
#include "encoder/ExportSettings.h"
#include "encoder/IEncoderProfile.h"
#include "encoder/IExportDecoder.h"
#include "gl/CFrameRenderer.h"
#include "gl/CVideoFilterMgr.h"
#include "gl/ShaderCompiler.h"
#include "model/ImageFileBlock.h"
#include "model/MainTimeline.h"
#include "model/MediaFileBlock.h"
#include "model/OverlayTrack.h"
#include "model/SubtitleTrack.h"
#include "model/TitleBlock.h"
#include "model/TransitionBlock.h"
#include "model/VideoTrack.h"
#include "player/TimelineDecoder.h"
#include "resource/MediaFileResource.h"
#include "resource/VideoEffectResource.h"
#include "subtitle/SubtitleEntryFixtures.h"
#include "subtitle/subtitle_effect.h"
#include "support/ClipSpeed.h"
#include "support/LogCapture.h"
#include "support/MediaFixtures.h"
#include "support/ScratchDir.h"
#include "support/SpawnCapture.h"
#include "support/VideoEffectLibrary.h"
#include "text/FontConfig.h"

using namespace exporttest;

namespace {

constexpr int kExportTimelineW = 320;
constexpr int kExportTimelineH = 240;
constexpr const char* kDissolve = "basic_Fade";
// The status bit with which the timeline's interface marks a track's sound for an audio-only export.
constexpr uint64_t kExportAudioMark = 0x4000;

// The staged libvidfx's dissolve.
VideoEffectResource* LoadDissolve(const std::string& folder) {
    return fwtest::VideoEffectLibraryEntry(folder, kDissolve);
}

class ExportTimeline : public ExportFixture {
protected:
    void SetUp() override {
        FW_GL_CONTEXT_OR_SKIP();
        // As the application's start does: every frame renderer runs the clips' attributes, with the
        // clips' programs built (without them a clip is never placed on the canvas).
        CFrameRenderer::setChainFactory(&AttributeRenderChain::make);
        BuildClipPrograms();
        ASSERT_NO_FATAL_FAILURE(RemakeClips("red.mp4", "blue.mp4"));
        timeline_ = std::make_unique<MainTimeline>(nullptr);
        timeline_->InitDefaultTracks();
        ASSERT_NE(timeline_->GetMainVideoTrack(), nullptr);
    }
    void TearDown() override {
        encoder_.reset();
        timeline_.reset();
    }

    // The clips, made (again) at clipSeconds_: red with a 440 Hz tone, then blue with 660 Hz.
    void RemakeClips(const char* red, const char* blue) {
        const std::string size = std::to_string(width_) + "x" + std::to_string(height_);
        clips_.clear();
        ASSERT_TRUE(fwtest::MakeColourClipWithTone(media_.File(red), "red", 440, clipSeconds_, size));
        ASSERT_TRUE(fwtest::MakeColourClipWithTone(media_.File(blue), "blue", 660, clipSeconds_, size));
        for (const char* name : {red, blue}) {
            clips_.emplace_back(CreateMediaFileResource(nullptr, media_.File(name).c_str(), nullptr));
            ASSERT_NE(clips_.back(), nullptr) << name;
        }
    }
    MediaFileBlock* AddClip(size_t clip, double startMs) {
        auto* block = new MediaFileBlock(clips_[clip].get());
        EXPECT_TRUE(block->InitAttribute());
        EXPECT_TRUE(timeline_->GetMainVideoTrack()->AddBlock(block, startMs));
        return block;
    }

    // Red, then blue (each a clip's length), the library's 1 s dissolve over the junction; the
    // blocks in order.
    std::vector<MediaFileBlock*> BuildDissolve() {
        MediaFileBlock* first = AddClip(0, 0.0);
        MediaFileBlock* second = AddClip(1, clipSeconds_ * 1000.0);
        VideoEffectResource* dissolve = LoadDissolve(scratch_ / "plugins");
        EXPECT_NE(dissolve, nullptr) << "libvidfx offers no " << kDissolve;
        if (dissolve == nullptr) {
            return {};
        }
        auto* transition = new TransitionBlock(dissolve);
        EXPECT_TRUE(transition->InitAttribute());
        transition->SetStart(clipSeconds_ * 1000.0 - 500.0);
        transition->SetDuration(1000.0);
        EXPECT_TRUE(first->SetOutTransition(transition));
        EXPECT_TRUE(second->SetInTransition(transition));
        EXPECT_TRUE(timeline_->GetMainVideoTrack()->AddTransition(transition));
        return {first, second};
    }

    // The program's encoder over the timeline, writing "<name>.<format's extension>" to `folder`
    // (out/ when empty).
    IEncoderProfile* Prepare(const std::string& name, bool audioOnly, std::pair<int, int> rate = {25, 1},
                             const std::string& folder = {}) {
        encoder_.reset(CreateEncoder());
        encoder_->setStartCallback(&Reports::onStart, &reports_);
        encoder_->setProgressCallback(&Reports::onProgress, &reports_);
        encoder_->setFinishCallback(&Reports::onFinish, &reports_);
        encoder_->setTimeline(timeline_.get(), width_, height_, &rate, 5, 0.0f, 0.0f, 0.0f, 1.0f, {}, audioOnly);
        IEncoderProfile* profile = encoder_->getProfile();
        profile->setOutputDir(folder.empty() ? out_ : folder);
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

    CEncoderPrivate& Driver() { return static_cast<CEncoder&>(*encoder_).driver(); }
    void ClearReports() {
        std::lock_guard<std::mutex> guard(reports_.mutex);
        reports_.finishes.clear();
        reports_.progress.clear();
    }

    // The clips made for each test.
    int width_ = kExportTimelineW;
    int height_ = kExportTimelineH;
    double clipSeconds_ = 3.0;
    std::vector<std::unique_ptr<MediaFileResource>> clips_;  // outlive the timeline's blocks
    std::unique_ptr<MainTimeline> timeline_;
    Reports reports_;
    struct EncoderDeleter {
        void operator()(IEncoder* encoder) const { DeleteEncoder(encoder); }
    };
    std::unique_ptr<IEncoder, EncoderDeleter> encoder_;
};

// Tiny short clips for the driver's cases over the real decoder.
class ExportTimelineSmall : public ExportTimeline {
protected:
    ExportTimelineSmall() {
        width_ = 64;
        height_ = 36;
        clipSeconds_ = 0.4;
    }
    // One run of the encoder prepared last: its single finish.
    Finish Run() {
        ClearReports();
        EXPECT_TRUE(encoder_->start(0.0, -1.0));
        EXPECT_TRUE(reports_.waitFinished(120));
        Driver().waitIdle();
        std::lock_guard<std::mutex> guard(reports_.mutex);
        EXPECT_EQ(reports_.finishes.size(), 1u);
        return reports_.finishes.empty() ? Finish{} : reports_.finishes[0];
    }
};

// Tiny clips long enough for the library's 1 s dissolve between them.
class ExportTimelineShortDissolve : public ExportTimelineSmall {
protected:
    ExportTimelineShortDissolve() { clipSeconds_ = 1.2; }
};

// Tiny clips beside a clip whose frames carry their own number.
class ExportTimelineSpeed : public ExportTimelineSmall {
protected:
    void SetUp() override {
        ExportTimelineSmall::SetUp();
        for (const int rate : kRates) {
            const std::string name = "indexed" + std::to_string(rate) + ".mp4";
            // The faster clip also in a format that the decoder converts.
            ASSERT_TRUE(fwtest::MakeIndexedClip(media_.File(name), kIndexedSeconds, std::to_string(rate),
                                                "64x36", rate > 25 ? "yuv444p" : "yuv420p"));
            clips_.emplace_back(CreateMediaFileResource(nullptr, media_.File(name).c_str(), nullptr));
            ASSERT_NE(clips_.back(), nullptr);
        }
    }
    static constexpr double kIndexedSeconds = 2.0;
    // The clips' frame rates: as fast as the output's, and more than twice as fast.
    static constexpr int kRates[] = {25, 50};
};

// One flat colour, 64x36 at 25 fps for 0.4 s, losslessly in H.264 with the given matrix, range and
// tags (`matrix`: "bt601" or "bt709"; `full`: full range, which H.264 decodes as a J format).
bool MakeDescribedColourClip(const std::string& path, const std::string& matrix, bool full) {
    const std::string tag = matrix == "bt601" ? "smpte170m" : "bt709";
    return fwtest::RunFfmpeg({"-f",
                              "lavfi",
                              "-i",
                              "color=c=0xD07F30:size=64x36:rate=25:duration=0.4",
                              "-vf",
                              "scale=out_color_matrix=" + matrix + ":out_range=" + (full ? "pc" : "tv") +
                                  ",format=" + (full ? "yuvj420p" : "yuv420p"),
                              "-color_range",
                              full ? "pc" : "tv",
                              "-colorspace",
                              tag,
                              "-color_primaries",
                              tag,
                              "-color_trc",
                              tag,
                              "-c:v",
                              "libx264",
                              "-preset",
                              "ultrafast",
                              "-qp",
                              "0",
                              path});
}

// Every pixel of the frame at `seconds` of a width x height video as FFmpeg turns it into RGB (by the
// stream's tags), three bytes each.
std::string RgbFrame(const std::string& path, double seconds, int width, int height) {
    auto out = fwtest::RunCapture({"ffmpeg", "-v", "error", "-ss", std::to_string(seconds), "-i", path,
                                   "-frames:v", "1", "-f", "rawvideo", "-pix_fmt", "rgb24", "-"});
    return out && out->size() == static_cast<size_t>(width) * height * 3 ? *out : std::string();
}

// The frame numbers that the indexed pictures of a 64x36 video show, frame by frame as stored.
std::vector<int> IndexedFrameNumbers(const std::string& path) {
    auto out = fwtest::RunCapture({"ffmpeg", "-v", "error", "-i", path, "-vsync", "passthrough", "-f",
                                   "rawvideo", "-pix_fmt", "gray", "-"});
    std::vector<int> numbers;
    constexpr size_t kFrame = 64 * 36;
    for (size_t at = 0; out && at + kFrame <= out->size(); at += kFrame) {
        numbers.push_back(fwtest::IndexedFrameNumber(
            reinterpret_cast<const unsigned char*>(out->data()) + at + 18 * 64, 64, 1));
    }
    return numbers;
}

// One stream entry of ffprobe for the first video stream.
std::string ProbeVideo(const std::string& path, const std::string& entries) {
    auto out = fwtest::RunCapture({"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                                   "stream=" + entries, "-of", "default=nw=1", path});
    return out ? *out : std::string("(ffprobe failed)");
}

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
    // The frames of one clip alone go to the encoder as decoded; the 25 of the dissolve are mixed on
    // the processor, none composited on GL.
    const CGLEncoder::FrameCounts counts = Driver().videoFeed().frameCounts();
    EXPECT_EQ(counts.mixed, 25);
    EXPECT_EQ(counts.composited, 0);
    EXPECT_EQ(counts.direct, 125);
    // Every piece of either clip had its decoder started shortly before the export reached it (a few
    // queued pictures ahead, half a second more for a piece that begins inside its file), never
    // seconds ahead as a player's look-ahead does.
    const auto* timelineDecoder =
        dynamic_cast<ExportDecoderOf<TimelineDecoder>*>(static_cast<CEncoder&>(*encoder_).driver().decoder());
    ASSERT_NE(timelineDecoder, nullptr);
    const std::vector<TimelineDecoder::Opening> openings = timelineDecoder->decoder().videoOpenings();
    EXPECT_GE(openings.size(), 4u) << "both clips, cut at the dissolve";
    for (const TimelineDecoder::Opening& opening : openings) {
        EXPECT_GT(opening.position, opening.sourceStart - 1.5)
            << "a source at " << opening.sourceStart << " s opened at " << opening.position << " s";
    }

    const std::string target = out_ + "/dissolve.mp4";
    const std::string probed = probe(target);
    for (const char* expected : {"codec_name=h264\ncodec_type=video\nwidth=320\nheight=240\npix_fmt=yuv420p",
                                 "nb_read_frames=150\n", "codec_name=aac\ncodec_type=audio", "channels=2"}) {
        EXPECT_NE(probed.find(expected), std::string::npos) << expected << " in\n" << probed;
    }
    EXPECT_NEAR(probedDuration(probed), 6.0, 0.05) << probed;

    EXPECT_EQ(colourAt(target, 1.0, kExportTimelineW, kExportTimelineH), "red");
    EXPECT_EQ(colourAt(target, 5.0, kExportTimelineW, kExportTimelineH), "blue");
    // Halfway through the dissolve both pictures count alike.
    const Rgb half = rgbAt(target, 3.0, kExportTimelineW, kExportTimelineH);
    EXPECT_NEAR(half.r, 128, 40) << half;
    EXPECT_NEAR(half.b, 128, 40) << half;
    EXPECT_LT(half.g, 60) << half;
    // Frames just inside the dissolve lean to their own side.
    const Rgb early = rgbAt(target, 2.6, kExportTimelineW, kExportTimelineH);
    const Rgb late = rgbAt(target, 3.4, kExportTimelineW, kExportTimelineH);
    EXPECT_GT(early.r, early.b) << early;
    EXPECT_GT(late.b, late.r) << late;

    // Both tones (a sine of amplitude 1/8 is about 2900 in RMS).
    EXPECT_GT(audioRms(target), 1500.0);
    reports_.expectRisingToOne();
}

// Red, blue and red again joined by two dissolves composited on GL (the processor's mix turned off),
// with more than five seconds of blue alone between them: the compositor lets its GL memory go after
// the first dissolve and makes it again for the second, and both blends, every clip and the end
// (memory let go again) come out as they should.
TEST_F(ExportTimelineSmall, CompositingMemoryGoesBetweenDissolvesAndComesBackForTheNext) {
    clipSeconds_ = 7.5;
    ASSERT_NO_FATAL_FAILURE(RemakeClips("red75.mp4", "blue75.mp4"));
    std::vector<MediaFileBlock*> blocks = BuildDissolve();
    ASSERT_EQ(blocks.size(), 2u);
    MediaFileBlock* third = AddClip(0, 2.0 * clipSeconds_ * 1000.0);
    auto* transition = new TransitionBlock(LoadDissolve(scratch_ / "plugins"));
    ASSERT_TRUE(transition->InitAttribute());
    transition->SetStart(2.0 * clipSeconds_ * 1000.0 - 500.0);
    transition->SetDuration(1000.0);
    ASSERT_TRUE(blocks[1]->SetOutTransition(transition));
    ASSERT_TRUE(third->SetInTransition(transition));
    ASSERT_TRUE(timeline_->GetMainVideoTrack()->AddTransition(transition));
    Prepare("twice", false);
    Driver().videoFeed().setMixOnProcessor(false);
    EXPECT_EQ(RunToEnd(), kSuccess);
    const CGLEncoder::FrameCounts counts = Driver().videoFeed().frameCounts();
    EXPECT_EQ(counts.composited, 50) << "25 frames in each dissolve";
    EXPECT_FALSE(Driver().videoFeed().holdsCompositingMemory()) << "seven seconds of red end the export";

    const std::string target = out_ + "/twice.mp4";
    const std::string probed = probe(target);
    EXPECT_NE(probed.find("nb_read_frames=" + std::to_string(counts.composited + counts.direct) + "\n"),
              std::string::npos)
        << probed;
    EXPECT_NEAR(probedDuration(probed), 3.0 * clipSeconds_, 0.05) << probed;
    EXPECT_EQ(colourAt(target, 3.0, width_, height_), "red");
    EXPECT_EQ(colourAt(target, 11.0, width_, height_), "blue");
    EXPECT_EQ(colourAt(target, 19.0, width_, height_), "red");
    for (const double junction : {clipSeconds_, 2.0 * clipSeconds_}) {
        SCOPED_TRACE("dissolve at " + std::to_string(junction) + " s");
        const Rgb half = rgbAt(target, junction, width_, height_);
        EXPECT_NEAR(half.r, 128, 40) << half;
        EXPECT_NEAR(half.b, 128, 40) << half;
        EXPECT_LT(half.g, 60) << half;
    }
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

// Every sample of the timeline's sound reaches the file, to the last part-block: six seconds are
// 258.4 of the mix's blocks, and the fraction of the last is written too. Each format twice with the
// same encoder (a second run must not differ from the first), and the sound of a video export.
TEST_F(ExportTimeline, EverySampleOfTheSoundReachesTheFileOfEachFormat) {
    AddClip(0, 0.0);
    AddClip(1, 3000.0);
    struct Case {
        int format;
        bool audioOnly;
        const char* file;
        int slack;  // samples the decoder may give after the end (AAC decodes its last frame whole)
    };
    for (const Case& c : {Case{EXPORT_FORMAT_FLAC, true, "sound.flac", 0}, Case{EXPORT_FORMAT_WAV, true, "sound.wav", 0},
                          Case{EXPORT_FORMAT_MP3, true, "sound.mp3", 0}, Case{EXPORT_FORMAT_M4A, true, "sound.m4a", 1023},
                          Case{EXPORT_FORMAT_MP4, false, "sound.mp4", 1023}}) {
        SCOPED_TRACE(c.file);
        timeline_->GetMainVideoTrack()->SetStatusFlag(kExportAudioMark);
        IEncoderProfile* profile = Prepare("sound", c.audioOnly);
        profile->setOutputFormat(c.format);
        ASSERT_EQ(profile->outputFormat(), c.format);
        for (int run = 1; run <= 2; ++run) {
            SCOPED_TRACE("run " + std::to_string(run));
            ClearReports();
            std::filesystem::remove_all(out_);
            EXPECT_EQ(RunToEnd(), kSuccess);
            const std::string target = out_ + "/" + c.file;
            const auto stream = fwtest::RunCapture({"ffprobe", "-v", "error", "-select_streams", "a:0",
                                                    "-show_entries", "stream=sample_rate,duration_ts", "-of",
                                                    "csv=p=0", target});
            ASSERT_TRUE(stream.has_value());
            const auto comma = stream->find(',');
            ASSERT_NE(comma, std::string::npos) << *stream;
            const int rate = std::stoi(stream->substr(0, comma));
            const long expected = std::lround(2.0 * clipSeconds_ * rate);
            const auto pcm = fwtest::RunCapture(
                {"ffmpeg", "-v", "error", "-i", target, "-map", "0:a:0", "-ac", "1", "-f", "s16le", "-"});
            ASSERT_TRUE(pcm.has_value());
            const long decoded = static_cast<long>(pcm->size() / 2);
            EXPECT_GE(decoded, expected) << "at " << rate << " Hz";
            EXPECT_LE(decoded, expected + c.slack) << "at " << rate << " Hz";
            if (c.slack > 0) {
                // The container tells where the sound ends.
                EXPECT_EQ(stream->substr(comma + 1, stream->find_first_of(",\n", comma + 1) - comma - 1),
                          std::to_string(expected))
                    << *stream;
            }
        }
    }
}

// The same timeline to each container with each sound encoder it offers: in every file the picture
// starts at 0 and the sound's first decoded samples play at 0 (the encoder's priming is marked for
// the decoder to drop, not shifted in front of everything; MP3's priming fills no whole frame), so
// the sound rises at the same sample in all of them (the MP3 decoder gives one sample more of its
// priming); every file decodes to the sound's length, but for the last frame's padding where the
// container cannot mark it (MP4, and AAC's whole last frame); and the same encoder's sound decodes
// to the very same samples in each container.
TEST_F(ExportTimelineSmall, EveryContainerAndSoundEncoderStartsAtZeroWithTheSameSamples) {
    AddClip(0, 0.0);
    AddClip(1, clipSeconds_ * 1000.0);
    struct Case {
        int format;
        bool audioOnly;
        int codec;  // -1 for the format's own
        const char* name;
        int slack;  // samples of the last frame's padding the decoder may give after the end
        const char* sameAs;  // the file with the same samples
    };
    const Case cases[] = {
        {EXPORT_FORMAT_MP4, false, -1, "aac.mp4", 1023, "aac.mp4"},
        {EXPORT_FORMAT_MP4, false, AUDIO_CODEC_MP3, "mp3.mp4", 1151, "mp3.mp4"},
        {EXPORT_FORMAT_MKV, false, AUDIO_CODEC_AAC, "aac.mkv", 1023, "aac.mp4"},
        {EXPORT_FORMAT_MKV, false, AUDIO_CODEC_MP3, "mp3.mkv", 0, "mp3.mp3"},
        {EXPORT_FORMAT_MKV, false, AUDIO_CODEC_FLAC, "flac.mkv", 0, "flac.flac"},
        // The sound alone (the last, once the main track is marked for it).
        {EXPORT_FORMAT_M4A, true, -1, "aac.m4a", 1023, "aac.mp4"},
        {EXPORT_FORMAT_MP3, true, -1, "mp3.mp3", 0, "mp3.mp3"},
        {EXPORT_FORMAT_FLAC, true, -1, "flac.flac", 0, "flac.flac"},
    };
    // Where the sound first rises, in samples.
    const auto onset = [](const std::string& decoded) {
        const auto* samples = reinterpret_cast<const int16_t*>(decoded.data());
        const auto count = static_cast<long>(decoded.size() / 2);
        long at = 0;
        while (at < count && std::abs(samples[at]) < 1000) {
            ++at;
        }
        return at;
    };
    const long expected = std::lround(2.0 * clipSeconds_ * 44100);
    std::map<std::string, std::string> pcm;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = std::string(c.name).substr(0, std::string(c.name).find('.'));
        if (c.audioOnly) {
            timeline_->GetMainVideoTrack()->SetStatusFlag(kExportAudioMark);
        }
        IEncoderProfile* profile = Prepare(name, c.audioOnly);
        profile->setOutputFormat(c.format);
        ASSERT_EQ(profile->outputFormat(), c.format);
        if (c.codec >= 0) {
            profile->setAudioCodec(c.codec);
            ASSERT_EQ(profile->audioCodec(), c.codec);
        }
        ASSERT_EQ(Run(), kSuccess);
        const std::string target = out_ + "/" + name + "." + GetFormatExtension(c.format);
        ASSERT_EQ(target, out_ + "/" + c.name);
        const auto codec = fwtest::RunCapture({"ffprobe", "-v", "error", "-select_streams", "a:0", "-show_entries",
                                                "stream=codec_name", "-of", "csv=p=0", target});
        ASSERT_TRUE(codec.has_value());
        EXPECT_EQ(*codec, name + "\n") << "the sound's encoder";
        if (!c.audioOnly) {
            EXPECT_EQ(ProbeVideo(target, "start_time"), "start_time=0.000000\n");
        }
        if (c.format != EXPORT_FORMAT_MP3) {  // the MP3 reader counts the priming in its times
            const auto frames = fwtest::RunCapture({"ffprobe", "-v", "error", "-select_streams", "a:0",
                                                    "-read_intervals", "%+#3", "-show_entries", "frame=pts_time",
                                                    "-of", "csv=p=0", target});
            ASSERT_TRUE(frames.has_value());
            EXPECT_EQ(frames->substr(0, frames->find('\n')), "0.000000");
        }
        const auto decoded = fwtest::RunCapture(
            {"ffmpeg", "-v", "error", "-i", target, "-map", "0:a:0", "-ac", "1", "-f", "s16le", "-"});
        ASSERT_TRUE(decoded.has_value());
        pcm[c.name] = *decoded;
        const auto samples = static_cast<long>(decoded->size() / 2);
        EXPECT_GE(samples, expected);
        EXPECT_LE(samples, expected + c.slack);
    }
    const long rises = onset(pcm["flac.flac"]);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(onset(pcm[c.name]), rises, std::string(c.name).substr(0, 3) == "mp3" ? 1 : 0)
            << "the sound rises where it does in the FLAC file";
        const std::string& same = pcm[c.sameAs];
        if (c.format == EXPORT_FORMAT_MKV && c.codec == AUDIO_CODEC_MP3) {
            // The encoder took the sound a few samples later in its frames than for the MP3 file: the
            // same sound at the same places, coded a little differently.
            ASSERT_EQ(pcm[c.name].size(), same.size());
            const auto* a = reinterpret_cast<const int16_t*>(pcm[c.name].data());
            const auto* b = reinterpret_cast<const int16_t*>(same.data());
            double difference = 0;
            double energy = 0;
            for (size_t i = 0; i < same.size() / 2; ++i) {
                difference += (static_cast<double>(a[i]) - b[i]) * (static_cast<double>(a[i]) - b[i]);
                energy += static_cast<double>(b[i]) * b[i];
            }
            EXPECT_LT(difference, 0.01 * energy) << "the sound of " << c.sameAs;
        } else {
            EXPECT_TRUE(pcm[c.name] == same) << "the samples of " << c.sameAs;
        }
    }
}

// A held finish: the run encodes everything, then waits without a report and without its file under
// the target name; a stop then ends it as a cancel that leaves nothing, a release lets it finish.
TEST_F(ExportTimelineSmall, AHeldFinishWaitsThenAStopLeavesNothingAndAReleaseFinishes) {
    AddClip(0, 0.0);
    for (const bool stop : {true, false}) {
        SCOPED_TRACE(stop ? "stop" : "release");
        std::filesystem::remove_all(out_);
        ClearReports();
        Prepare("held", false);
        encoder_->holdFinish(true);
        ASSERT_TRUE(encoder_->start(0.0, -1.0));
        auto lastProgress = [this] {
            std::lock_guard<std::mutex> guard(reports_.mutex);
            return reports_.progress.empty() ? 0.0 : reports_.progress.back();
        };
        for (int i = 0; i < 3000 && lastProgress() < 0.9 && reports_.finishCount() == 0; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        EXPECT_EQ(reports_.finishCount(), 0u) << "the held run reports no end";
        for (const std::string& name : filesIn(out_)) {
            EXPECT_NE(name, "held.mp4") << "the file waits under its temporary name";
        }
        if (stop) {
            encoder_->stop();
        } else {
            encoder_->holdFinish(false);
        }
        ASSERT_TRUE(reports_.waitFinished(60));
        Driver().waitIdle();
        std::lock_guard<std::mutex> guard(reports_.mutex);
        ASSERT_EQ(reports_.finishes.size(), 1u);
        if (stop) {
            EXPECT_FALSE(reports_.finishes[0].videoOk);
            EXPECT_TRUE(filesIn(out_).empty());
        } else {
            EXPECT_EQ(reports_.finishes[0], kSuccess);
            EXPECT_EQ(filesIn(out_), std::vector<std::string>{"held.mp4"});
        }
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

// Failures at the start over the real decoder and FFmpeg: each reports once, writes nothing and
// leaves no thread behind.
TEST_F(ExportTimelineSmall, StartFailuresReportOnceAndLeaveNothing) {
    struct Case {
        const char* name;
        bool clips;
        int format;
        bool writable;
        Finish expected;
    };
    const Case cases[] = {
        {"empty timeline", false, EXPORT_FORMAT_MP4, true, {false, "None video.", false, "None audio."}},
        {"format without extension", true, 5, true, 
         {false, "Export initialization failed!\nCould not deduce output format from file name", false, ""}},
        {"unwritable folder", true, EXPORT_FORMAT_MP4, false, 
         {false, "Export initialization failed!\nNot a directory", false, ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        encoder_.reset();
        timeline_ = std::make_unique<MainTimeline>(nullptr);
        timeline_->InitDefaultTracks();
        if (c.clips) {
            AddClip(0, 0.0);
        }
        ScratchDir folder;
        std::string target = folder / "export";
        if (!c.writable) {
            // Below a regular file no folder can be made, whoever runs the test.
            std::ofstream(folder / "file") << "x";
            target = folder / "file/export";
        }
        IEncoderProfile* profile = Prepare("out", false, {25, 1}, target);
        if (c.format != EXPORT_FORMAT_MP4) {
            profile->setOutputFormat(c.format);
        }
        const size_t threadsBefore = threadCount();
        EXPECT_EQ(Run(), c.expected);
        EXPECT_EQ(threadCount(), threadsBefore) << "no thread is left running";
        EXPECT_EQ(filesIn(c.writable ? target : folder.path()),
                  c.writable ? std::vector<std::string>{} : std::vector<std::string>{"file"});
    }
}

// Two starts in quick succession run one export.
TEST_F(ExportTimelineSmall, TwoQuickStartsRunOneExport) {
    AddClip(0, 0.0);
    Prepare("once", false);
    ClearReports();
    EXPECT_TRUE(encoder_->start(0.0, -1.0));
    encoder_->start(0.0, -1.0);
    ASSERT_TRUE(reports_.waitFinished(120));
    Driver().waitIdle();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    Driver().waitIdle();
    std::lock_guard<std::mutex> guard(reports_.mutex);
    EXPECT_EQ(reports_.finishes, std::vector<Finish>{kSuccess});
    EXPECT_EQ(filesIn(out_), std::vector<std::string>{"once.mp4"});
}

// A run over part of the timeline ([1, 2) s of red then blue, the cut at 1.5 s) holds that second of
// picture and sound, both from the range's own start.
TEST_F(ExportTimelineSmall, ARangeHoldsItsOwnSecondOfPictureAndSound) {
    clipSeconds_ = 1.5;
    ASSERT_NO_FATAL_FAILURE(RemakeClips("red15.mp4", "blue15.mp4"));
    AddClip(0, 0.0);
    AddClip(1, clipSeconds_ * 1000.0);
    Prepare("range", false);
    ClearReports();
    ASSERT_TRUE(encoder_->start(1.0, 1000.0));  // the length in milliseconds
    ASSERT_TRUE(reports_.waitFinished(120));
    Driver().waitIdle();
    {
        std::lock_guard<std::mutex> guard(reports_.mutex);
        EXPECT_EQ(reports_.finishes, std::vector<Finish>{kSuccess});
    }
    const std::string target = out_ + "/range.mp4";
    EXPECT_NE(probe(target).find("nb_read_frames=25\n"), std::string::npos) << probe(target);
    EXPECT_EQ(colourAt(target, 0.2, width_, height_), "red");
    EXPECT_EQ(colourAt(target, 0.8, width_, height_), "blue");
    // The sound as FFmpeg decodes it, at the export's 48 kHz: a second, less the encoder's priming.
    const auto sound = fwtest::RunCapture({"ffmpeg", "-v", "error", "-i", target, "-vn", "-ac", "1", "-ar", "48000",
                                           "-f", "s16le", "-"});
    ASSERT_TRUE(sound.has_value());
    EXPECT_NEAR(static_cast<double>(sound->size()) / 2.0 / 48000.0, 1.0, 0.05);
}

// Rates the encoder cannot take, given for the project or set in the profile, become 25/1 in the
// written file; a valid profile rate reaches it.
TEST_F(ExportTimelineSmall, InvalidRatesBecome25) {
    AddClip(0, 0.0);
    struct Case {
        const char* name;
        std::pair<int, int> project;
        bool setProfile;
        VideoFPS profile;
        const char* expected;
    };
    const Case cases[] = {
        {"project 0-0", {0, 0}, false, {}, "r_frame_rate=25/1"},
        {"project 30000-1", {30000, 1}, false, {}, "r_frame_rate=25/1"},
        {"profile 0-0", {25, 1}, true, {0, 0}, "r_frame_rate=25/1"},
        {"profile 30000-1001", {25, 1}, true, {30000, 1001}, "r_frame_rate=30000/1001"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IEncoderProfile* profile = Prepare(c.name, false, c.project);
        if (c.setProfile) {
            VideoFPS rate = c.profile;
            profile->setFrameRate(rate);
        }
        EXPECT_EQ(Run(), kSuccess);
        const std::string probed = ProbeVideo(out_ + "/" + c.name + ".mp4", "r_frame_rate");
        EXPECT_NE(probed.find(c.expected), std::string::npos) << probed;
    }
}

// Avi gets the ten forced MPEG-4 options (the file is DivX-tagged MPEG-4); an option the user set
// for the encoder overrides the forced one.
TEST_F(ExportTimelineSmall, AviGetsTheForcedOptionsWhichUserOptionsOverride) {
    AddClip(0, 0.0);
    for (const bool override : {false, true}) {
        SCOPED_TRACE(override ? "a user option" : "forced options");
        const std::string name = override ? "user" : "forced";
        IEncoderProfile* profile = Prepare(name, false);
        profile->setOutputFormat(EXPORT_FORMAT_AVI);
        std::map<std::string, std::string> expected = {
            {"mbd", "2"},  {"flags", "+mv4+aic"}, {"trellis", "2"}, {"cmp", "2"},     {"subcmp", "2"},
            {"bf", "0"},   {"tag", "DIVX"},       {"qscale", "3"},  {"profile", "0"}, {"level", "3"},
        };
        if (override) {
            // The first forced key the catalogue lets the user set for this encoder.
            std::string key;
            for (const char* candidate : {"bf", "mbd", "trellis", "cmp", "subcmp"}) {
                profile->setVideoOption(candidate, "1");
                if (profile->videoOption(candidate) == "1") {
                    key = candidate;
                    break;
                }
            }
            ASSERT_FALSE(key.empty()) << "no forced key is settable";
            expected[key] = "1";
        }
        EXPECT_EQ(Run(), kSuccess);
        const auto& options = Driver().videoOutput().options;
        for (const auto& [key, value] : expected) {
            auto at = options.find(key);
            ASSERT_NE(at, options.end()) << key;
            EXPECT_EQ(at->second, value) << key;
        }
        const std::string probed = ProbeVideo(out_ + "/" + name + ".avi", "codec_name,codec_tag_string,has_b_frames");
        EXPECT_NE(probed.find("codec_name=mpeg4"), std::string::npos) << probed;
        EXPECT_NE(probed.find("codec_tag_string=DIVX"), std::string::npos) << probed;
        if (expected["bf"] == "0") {
            EXPECT_NE(probed.find("has_b_frames=0"), std::string::npos) << probed;
        }
    }
}

// Only a clip left as it is skips compositing. Over red and blue clips of 1.2 s joined by a 1 s
// dissolve (60 frames, 25 in the dissolve): untouched, every frame outside the dissolve goes on as
// decoded and the dissolve's are mixed on the processor; on a canvas 1.5 times their size, the
// frames outside the dissolve are scaled on the processor and the dissolve's mixed there from the
// enlarged pictures, none composited, red then blue; on a wider canvas (pillarboxed) the frames
// outside the dissolve are scaled between black bars on the processor and the dissolve's mixed there
// between the same black bars (the bars the compositor's mix of the two placed clips leaves); a
// half-transparent track composites every frame; a first clip that is scaled composites its own
// frames and the dissolve's too, while the second clip's still go on as decoded; a first clip cropped
// to its middle is scaled on the processor, its dissolve composited; a first clip played faster goes
// on as an untouched one (fewer frames of its own).
TEST_F(ExportTimelineShortDissolve, OnlyUntouchedClipsSkipCompositing) {
    auto video = [](MediaFileBlock* block) {
        auto* media = dynamic_cast<CMediaAttribute*>(block->GetAttribute());
        return media != nullptr ? dynamic_cast<CVideoAttribute*>(media->getVideoAttribute()) : nullptr;
    };
    enum Expect { kAllButDissolve, kEnlarged, kPillarboxed, kNone, kSecondClipOnly, kFasterFirstClip, kCroppedFirstClip };
    struct Case {
        const char* name;
        std::function<void(MediaFileBlock* first)> change;
        Expect expect;
    };
    const Case cases[] = {
        {"as they are", [](MediaFileBlock*) {}, kAllButDissolve},
        {"on a larger canvas",
         [this](MediaFileBlock*) {
             width_ = 96;
             height_ = 54;
         },
         kEnlarged},
        {"pillarboxed on a wider canvas",
         [this](MediaFileBlock*) {
             width_ = 128;
             height_ = 54;
         },
         kPillarboxed},
        {"half-transparent track", [this](MediaFileBlock*) { timeline_->GetMainVideoTrack()->SetOpacity(50); },
         kNone},
        {"first clip scaled",
         [&](MediaFileBlock* first) {
             CVideoAttribute* attribute = video(first);
             ASSERT_NE(attribute, nullptr);
             attribute->initBaseInfo(false, width_, height_, {width_, height_}, 0);
             attribute->setScale(nullptr, 0.5);
         },
         kSecondClipOnly},
        {"first clip faster",
         [](MediaFileBlock* first) {
             auto* media = dynamic_cast<CMediaAttribute*>(first->GetAttribute());
             ASSERT_NE(media, nullptr);
             auto* speed = dynamic_cast<ISpeedAttribute*>(media->getSpeedAttribute());
             ASSERT_NE(speed, nullptr);
             ASSERT_TRUE(speed->setConstantSpeed(2.0));
         },
         kFasterFirstClip},
        {"first clip cropped to its middle",
         [&](MediaFileBlock* first) {
             CVideoAttribute* attribute = video(first);
             ASSERT_NE(attribute, nullptr);
             attribute->initBaseInfo(false, width_, height_, {width_, height_}, 0);
             attribute->startCrop(nullptr, nullptr, nullptr, nullptr, true);
             attribute->setCropWidth(-1.0, 32);
             attribute->setCropHeight(-1.0, 16);
             attribute->stopCrop();
         },
         kCroppedFirstClip},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        encoder_.reset();
        timeline_ = std::make_unique<MainTimeline>(nullptr);
        timeline_->InitDefaultTracks();
        const std::vector<MediaFileBlock*> blocks = BuildDissolve();
        ASSERT_EQ(blocks.size(), 2u);
        c.change(blocks[0]);
        Prepare(c.name, false);
        EXPECT_EQ(Run(), kSuccess);
        const CGLEncoder::FrameCounts counts = Driver().videoFeed().frameCounts();
        switch (c.expect) {
            case kAllButDissolve:
                EXPECT_EQ(counts.mixed, 25);
                EXPECT_EQ(counts.composited, 0);
                EXPECT_EQ(counts.direct, 35);
                EXPECT_EQ(counts.scaled, 0);
                break;
            case kEnlarged: {
                EXPECT_EQ(counts.mixed, 25);
                EXPECT_EQ(counts.scaled, 35);
                EXPECT_EQ(counts.composited, 0);
                EXPECT_EQ(counts.direct, 0);
                const std::string target = out_ + "/" + c.name + ".mp4";
                EXPECT_EQ(colourAt(target, 0.2, width_, height_), "red");
                EXPECT_EQ(colourAt(target, 2.2, width_, height_), "blue");
                break;
            }
            case kPillarboxed: {
                // The clips fitted 1.5 times between black bars of 16 pixels, all on the processor
                // (the dissolve's middle frame too: both clips leave the same bars, which stay black).
                EXPECT_EQ(counts.scaled, 35);
                EXPECT_EQ(counts.composited, 0);
                EXPECT_EQ(counts.mixed, 25);
                EXPECT_EQ(counts.direct, 0);
                const std::string target = out_ + "/" + c.name + ".mp4";
                for (const double seconds : {0.2, 1.2, 2.2}) {
                    SCOPED_TRACE(seconds);
                    const std::string rgb = RgbFrame(target, seconds, width_, height_);
                    ASSERT_FALSE(rgb.empty());
                    int wrong = 0;
                    for (int y = 0; y < height_; ++y) {
                        for (int x = 0; x < width_; ++x) {
                            const size_t at = (static_cast<size_t>(y) * width_ + x) * 3;
                            const int r = static_cast<uint8_t>(rgb[at]);
                            const int g = static_cast<uint8_t>(rgb[at + 1]);
                            const int b = static_cast<uint8_t>(rgb[at + 2]);
                            // Two pixels either side of the picture's edges are left to the encoder's
                            // ringing.
                            const bool bar = x < 14 || x >= 114;
                            const bool picture = x >= 18 && x < 110;
                            if ((bar && r + g + b > 24) || (picture && (r + b < 180 || g > 80))) {
                                if (++wrong <= 3) {
                                    ADD_FAILURE() << "pixel " << x << "," << y << " is " << r << "," << g << "," << b;
                                }
                            }
                        }
                    }
                    EXPECT_EQ(wrong, 0);
                }
                EXPECT_EQ(colourAt(target, 0.2, width_, height_), "red");
                EXPECT_EQ(colourAt(target, 2.2, width_, height_), "blue");
                break;
            }
            case kNone:
                EXPECT_EQ(counts.mixed, 0);
                EXPECT_EQ(counts.direct, 0);
                EXPECT_GT(counts.composited, 25);
                break;
            case kSecondClipOnly:
                EXPECT_EQ(counts.mixed, 0);
                EXPECT_GT(counts.direct, 10);
                EXPECT_LT(counts.direct, 25);
                EXPECT_GT(counts.composited, 25);
                break;
            case kCroppedFirstClip: {
                // The first clip's middle enlarged twice between bars on the processor, and the
                // dissolve too: its sides placed apart (the cropped clip between bars, the other over
                // the whole canvas).
                EXPECT_EQ(counts.composited, 0);
                EXPECT_GT(counts.scaled, 10);
                EXPECT_GT(counts.direct, 10);
                EXPECT_EQ(counts.mixed, 25);
                const std::string target = out_ + "/" + c.name + ".mp4";
                EXPECT_EQ(colourAt(target, 0.2, width_, height_), "red");
                EXPECT_EQ(colourAt(target, 2.2, width_, height_), "blue");
                break;
            }
            case kFasterFirstClip:
                EXPECT_EQ(counts.mixed, 25);
                EXPECT_EQ(counts.composited, 0);
                EXPECT_GT(counts.direct, 10);
                EXPECT_LT(counts.direct, 35);
                break;
        }
        width_ = 64;
        height_ = 36;
    }
}

// A clip played faster or slower, at a constant speed or along a speed curve, shows in every
// exported frame the media frame that its speed model maps the frame's time to (within one frame),
// whether the timeline goes to the encoder as decoded (the clip alone) or drawn from more than its
// picture (a dissolve into the next clip, mixed on the processor; at 2x also a clip on an overlay
// track after it, which turns pass-through off and is composited; at 2x and 4x a title over the
// clip's start, blended on the processor). The last frame of a clip that ends the export counts
// too, also when the clip's length is not a whole number of frames (4x: 12.5 frames).
TEST_F(ExportTimelineSpeed, EveryFrameShowsTheMediaTimeOfItsSpeed) {
    constexpr double kCurve = kClipSpeedCurve;
    enum Layout { kAlone, kBeforeOverlay, kIntoDissolve, kUnderTitle };
    InstallSubtitleLibrary();
    // The program's font start-up before any title is drawn: the process builds its font database
    // once, at its first text, from the folders scanned by then (later tests of this process share it).
    const std::vector<std::string> fonts = SystemFontFolders();
    SetupFontConfig(scratch_ / "fc_temp", scratch_ / "fc_cache", fonts);
    ASSERT_TRUE(ScanFontDirectories(fonts, nullptr));
    const auto titlePackage = fwtest::MakePackage(scratch_, fwtest::TitleSpec(400));
    for (size_t clip = 0; clip < std::size(kRates); ++clip) {
        const double rate = kRates[clip];
        // The faster clip at one faster speed.
        const std::vector<double> speeds =
            clip == 0 ? std::vector<double>{0.5, 1.5, 2.0, 4.0, kCurve} : std::vector<double>{2.0};
        for (const double speedValue : speeds) {
            for (const Layout layout : {kAlone, kBeforeOverlay, kIntoDissolve, kUnderTitle}) {
                if (layout == kBeforeOverlay && (clip > 0 || speedValue != 2.0)) {
                    continue;
                }
                if (layout == kUnderTitle && (clip > 0 || (speedValue != 2.0 && speedValue != 4.0))) {
                    continue;
                }
                const std::string name =
                    std::to_string(kRates[clip]) + "fps-" +
                    (speedValue == kCurve ? std::string("curve") : std::to_string(speedValue)) +
                    (layout == kAlone           ? "-alone"
                     : layout == kBeforeOverlay ? "-overlay"
                     : layout == kIntoDissolve  ? "-dissolve"
                                                : "-title");
                SCOPED_TRACE(name);
                encoder_.reset();
                timeline_ = std::make_unique<MainTimeline>(nullptr);
                timeline_->InitDefaultTracks();
                auto* block = new MediaFileBlock(clips_[2 + clip].get());
                ASSERT_TRUE(block->InitAttribute());
                CSpeedAttribute* speed = SetClipSpeed(block, speedValue);
                ASSERT_NE(speed, nullptr);
                ASSERT_TRUE(timeline_->GetMainVideoTrack()->AddBlock(block, 0.0));
                const double blockSeconds = speed->playDuration();
                // The frames of the clip alone (a dissolve's frames show both clips).
                double checkedSeconds = blockSeconds;
                if (layout == kIntoDissolve) {
                    auto* next = new MediaFileBlock(clips_[1].get());
                    ASSERT_TRUE(next->InitAttribute());
                    ASSERT_TRUE(timeline_->GetMainVideoTrack()->AddBlock(next, blockSeconds * 1000.0));
                    VideoEffectResource* dissolve = LoadDissolve(scratch_ / "plugins");
                    ASSERT_NE(dissolve, nullptr);
                    auto* transition = new TransitionBlock(dissolve);
                    ASSERT_TRUE(transition->InitAttribute());
                    transition->SetStart(blockSeconds * 1000.0 - 200.0);
                    transition->SetDuration(400.0);
                    ASSERT_TRUE(block->SetOutTransition(transition));
                    ASSERT_TRUE(next->SetInTransition(transition));
                    ASSERT_TRUE(timeline_->GetMainVideoTrack()->AddTransition(transition));
                    checkedSeconds = blockSeconds - 0.2;
                }
                if (layout == kBeforeOverlay) {
                    OverlayTrack* overlay = nullptr;
                    for (int i = 0; i < timeline_->GetChildCount() && overlay == nullptr; ++i) {
                        overlay = dynamic_cast<OverlayTrack*>(timeline_->GetChild(i));
                    }
                    ASSERT_NE(overlay, nullptr);
                    auto* later = new MediaFileBlock(clips_[0].get());
                    ASSERT_TRUE(later->InitAttribute());
                    ASSERT_TRUE(overlay->AddBlock(later, blockSeconds * 1000.0 + 40.0));
                }
                if (layout == kUnderTitle) {
                    SubtitleTrack* titles = nullptr;
                    for (int i = 0; i < timeline_->GetChildCount() && titles == nullptr; ++i) {
                        titles = dynamic_cast<SubtitleTrack*>(timeline_->GetChild(i));
                    }
                    ASSERT_NE(titles, nullptr);
                    auto* title = new TitleBlock(titlePackage.get());
                    ASSERT_TRUE(title->InitAttribute());
                    ASSERT_TRUE(titles->AddBlock(title, 0.0));
                }
                Prepare(name, false);
                ASSERT_EQ(Run(), kSuccess);
                const CGLEncoder::FrameCounts counts = Driver().videoFeed().frameCounts();
                // The dissolve's frames are mixed and the title blended on the processor where their
                // clips allow it (their speed does not matter), else composited.
                switch (layout) {
                    case kAlone:
                        EXPECT_EQ(counts.composited + counts.mixed + counts.titled, 0);
                        break;
                    case kBeforeOverlay:
                        EXPECT_GT(counts.composited, 0);
                        break;
                    case kIntoDissolve:
                        EXPECT_GT(counts.composited + counts.mixed, 0);
                        break;
                    case kUnderTitle:
                        EXPECT_GT(counts.composited + counts.titled, 0);
                        break;
                }
                const std::vector<int> shown = IndexedFrameNumbers(out_ + "/" + name + ".mp4");
                // Every output frame that lies within the checked time for the most part (the
                // file's last frame too, when the clip is alone).
                const int frames = static_cast<int>(std::lround(checkedSeconds * 25.0));
                ASSERT_GE(static_cast<int>(shown.size()), frames);
                int wrong = 0;
                for (int k = 0; k < frames; ++k) {
                    const double fileSeconds = speed->clipTimeToFileTime(k / 25.0, false);
                    const int expected = static_cast<int>(std::floor(fileSeconds * rate + 1e-6));
                    if (std::abs(shown[k] - expected) > 1 && ++wrong <= 5) {
                        ADD_FAILURE() << "frame " << k << " shows media frame " << shown[k]
                                      << ", the model says " << expected;
                    }
                }
                EXPECT_EQ(wrong, 0) << "of " << frames << " frames";
            }
        }
    }
}

// Clips of BT.601 and BT.709 in limited range and of BT.709 in full range keep their colours in the
// export: every pixel within 3 levels of FFmpeg's own conversion of the clip, whether the clip goes
// on as decoded (alone: pass-through; before a clip on an overlay track: direct pictures) or onto a
// canvas twice its size (scaled on the processor; the full-range clip, which the decoder hands on
// as RGBA, composited), or is sharpened under a smaller clip on the overlay track (picture in
// picture: outside the inset the flat clip as it is, inside it the red clip as FFmpeg reads that).
// Only pictures that read as BT.709 limited go on unconverted, and every output is tagged BT.709 in
// limited range.
TEST_F(ExportTimelineSmall, SourcesOfEveryMatrixAndRangeKeepTheirColours) {
    struct Source {
        const char* name;
        const char* matrix;
        bool full;
    };
    const Source sources[] = {{"bt601", "bt601", false}, {"bt709", "bt709", false}, {"bt709-full", "bt709", true}};
    enum Path { kAlone, kBeforeOverlay, kLargerCanvas, kSharpenedUnderInset };
    // The red clip as FFmpeg reads it, at the inset's middle.
    const std::string red = RgbFrame(media_.File("red.mp4"), 0.0, 64, 36);
    ASSERT_FALSE(red.empty());
    for (const Source& source : sources) {
        const std::string clipPath = media_.File(std::string(source.name) + ".mp4");
        ASSERT_TRUE(MakeDescribedColourClip(clipPath, source.matrix, source.full)) << source.name;
        const std::string expected = RgbFrame(clipPath, 0.0, 64, 36);
        ASSERT_FALSE(expected.empty());
        // Kept with the fixture's clips: they outlive the timelines.
        clips_.emplace_back(CreateMediaFileResource(nullptr, clipPath.c_str(), nullptr));
        MediaFileResource* resource = clips_.back().get();
        ASSERT_NE(resource, nullptr);
        const bool plain = std::string(source.matrix) == "bt709" && !source.full;
        for (const Path path : {kAlone, kBeforeOverlay, kLargerCanvas, kSharpenedUnderInset}) {
            if (path == kBeforeOverlay && source.full) {
                continue;  // a J format is never a direct picture
            }
            const std::string name = std::string(source.name) + (path == kAlone           ? "-alone"
                                                                 : path == kBeforeOverlay ? "-overlay"
                                                                 : path == kLargerCanvas  ? "-larger"
                                                                                          : "-inset");
            SCOPED_TRACE(name);
            encoder_.reset();
            timeline_ = std::make_unique<MainTimeline>(nullptr);
            timeline_->InitDefaultTracks();
            auto* block = new MediaFileBlock(resource);
            ASSERT_TRUE(block->InitAttribute());
            ASSERT_TRUE(timeline_->GetMainVideoTrack()->AddBlock(block, 0.0));
            if (path == kBeforeOverlay) {
                OverlayTrack* overlay = nullptr;
                for (int i = 0; i < timeline_->GetChildCount() && overlay == nullptr; ++i) {
                    overlay = dynamic_cast<OverlayTrack*>(timeline_->GetChild(i));
                }
                ASSERT_NE(overlay, nullptr);
                auto* later = new MediaFileBlock(clips_[1].get());
                ASSERT_TRUE(later->InitAttribute());
                ASSERT_TRUE(overlay->AddBlock(later, 400.0));
            }
            if (path == kSharpenedUnderInset) {
                OverlayTrack* overlay = nullptr;
                for (int i = 0; i < timeline_->GetChildCount() && overlay == nullptr; ++i) {
                    overlay = dynamic_cast<OverlayTrack*>(timeline_->GetChild(i));
                }
                ASSERT_NE(overlay, nullptr);
                auto* inset = new MediaFileBlock(clips_[0].get());
                ASSERT_TRUE(inset->InitAttribute());
                ASSERT_TRUE(overlay->AddBlock(inset, 0.0));
                auto videoOf = [](MediaFileBlock* of) {
                    auto* media = dynamic_cast<CMediaAttribute*>(of->GetAttribute());
                    return media != nullptr ? dynamic_cast<CVideoAttribute*>(media->getVideoAttribute())
                                            : nullptr;
                };
                CVideoAttribute* under = videoOf(block);
                CVideoAttribute* over = videoOf(inset);
                ASSERT_NE(under, nullptr);
                ASSERT_NE(over, nullptr);
                under->initBaseInfo(false, 64, 36, {64, 36}, 0);
                over->initBaseInfo(true, 64, 36, {64, 36}, 0);
                under->setSharpenEnable(true);
                // 0.4 of each side (the scale is of the area), its middle at (48, 9) from the top left.
                over->setScale(nullptr, 0.16);
                over->setPos(nullptr, 0.75, 0.75);
            }
            width_ = path == kLargerCanvas ? 128 : 64;
            height_ = path == kLargerCanvas ? 72 : 36;
            Prepare(name, false);
            ASSERT_EQ(Run(), kSuccess);
            const CGLEncoder::FrameCounts counts = Driver().videoFeed().frameCounts();
            if (path == kSharpenedUnderInset) {
                EXPECT_EQ(counts.direct, 0) << "a sharpened picture never goes on as decoded";
            } else if (path == kLargerCanvas && !source.full) {
                EXPECT_GE(counts.scaled, 10) << "an untouched smaller picture is scaled on the processor";
                EXPECT_EQ(counts.composited, 0);
            } else if (plain && path != kLargerCanvas) {
                EXPECT_GE(counts.direct, 10) << "a BT.709 limited-range picture goes on as decoded";
            } else {
                EXPECT_GE(counts.composited, 10);
            }
            const std::string target = out_ + "/" + name + ".mp4";
            EXPECT_EQ(ProbeVideo(target, "color_range,color_space,color_transfer,color_primaries"),
                      "color_range=tv\ncolor_space=bt709\ncolor_transfer=bt709\ncolor_primaries=bt709\n");
            const std::string written = RgbFrame(target, 0.0, width_, height_);
            ASSERT_FALSE(written.empty());
            int off = 0;
            for (int y = 0; y < height_; ++y) {
                for (int x = 0; x < width_; ++x) {
                    // The source pixel this output pixel shows (the larger canvas doubles it); under
                    // the inset (25.6 x 14.4 pixels from 35.2, 1.8; five more either side are left to
                    // its edges, which the encoder's chroma spreads) the red clip's, whose middle is
                    // checked.
                    const bool nearInset = path == kSharpenedUnderInset && x >= 30 && y <= 21;
                    const bool insetMiddle = nearInset && x >= 44 && x <= 52 && y >= 6 && y <= 12;
                    if (nearInset && !insetMiddle) {
                        continue;
                    }
                    const size_t from = (static_cast<size_t>(y * 36 / height_) * 64 + x * 64 / width_) * 3;
                    const size_t at = (static_cast<size_t>(y) * width_ + x) * 3;
                    const std::string& shown = insetMiddle ? red : expected;
                    for (int c = 0; c < 3; ++c) {
                        const int difference = std::abs(static_cast<unsigned char>(written[at + c]) -
                                                        static_cast<unsigned char>(shown[from + c]));
                        if (difference > 3 && ++off <= 3) {
                            ADD_FAILURE() << "pixel " << x << "," << y << " channel " << c << ": "
                                          << int(static_cast<unsigned char>(written[at + c])) << " for "
                                          << int(static_cast<unsigned char>(shown[from + c]));
                        }
                    }
                }
            }
            EXPECT_EQ(off, 0);
        }
    }
}

// Still pictures as cameras, drawing programs, screenshots and browsers save them (a JPEG, whose
// layout the renderer does not draw, in 4:2:0 and 4:4:4, an RGB PNG, an opaque RGBA PNG, a YUV
// WebP), each fitted between bars on
// the timeline, export on the processor: the first frame drawn, every later one that frame again,
// none composited. Each frame of the file shows the picture as FFmpeg reads and shrinks it, between
// black bars.
TEST_F(ExportTimelineSmall, StillPicturesAreFittedBetweenBarsOnTheProcessor) {
    struct Still {
        const char* name;
        std::vector<std::string> encode;
    };
    const Still stills[] = {{"camera.jpg", {"-pix_fmt", "yuvj420p", "-q:v", "2"}},
                            {"editor.jpg", {"-pix_fmt", "yuvj444p", "-q:v", "2"}},
                            {"drawing.png", {"-pix_fmt", "rgb24"}},
                            {"screenshot.png", {"-pix_fmt", "rgba"}},
                            {"browser.webp", {"-c:v", "libwebp", "-quality", "90"}}};
    constexpr int kLeft = 8;  // a 4:3 picture between the bars of the 64x36 canvas
    constexpr int kWidth = 48;
    for (const Still& still : stills) {
        SCOPED_TRACE(still.name);
        const std::string path = media_.File(still.name);
        // Three fields of colour: orange, blue on the right, green below on the left.
        std::vector<std::string> make = {
            "-f", "lavfi", "-i", "color=c=0xD07F30:size=96x72", "-vf",
            "drawbox=x=48:y=0:w=48:h=72:color=0x3060C0:t=fill,drawbox=x=0:y=36:w=48:h=36:color=0x40B050:t=fill",
            "-frames:v", "1"};
        make.insert(make.end(), still.encode.begin(), still.encode.end());
        make.push_back(path);
        ASSERT_TRUE(fwtest::RunFfmpeg(make));
        const auto expected = fwtest::RunCapture({"ffmpeg", "-v", "error", "-i", path, "-vf",
                                                  "scale=48:36:flags=area", "-f", "rawvideo", "-pix_fmt", "rgb24", "-"});
        ASSERT_TRUE(expected && expected->size() == static_cast<size_t>(kWidth) * 36 * 3);
        clips_.emplace_back(CreateMediaFileResource(nullptr, path.c_str(), nullptr));
        MediaFileResource* resource = clips_.back().get();
        ASSERT_NE(resource, nullptr);
        ASSERT_TRUE(resource->IsImage());
        encoder_.reset();
        timeline_ = std::make_unique<MainTimeline>(nullptr);
        timeline_->InitDefaultTracks();
        auto* block = new ImageFileBlock(resource);
        ASSERT_TRUE(block->InitAttribute());
        ObjectAttribute* item = block->GetAttribute();
        ASSERT_NE(item, nullptr);
        // As a drag of its end trims it to 0.4 s.
        ASSERT_TRUE(item->Cut(0.0, 0.4 - item->GetDuration()));
        block->SetDuration(400.0);
        ASSERT_TRUE(timeline_->GetMainVideoTrack()->AddBlock(block, 0.0));
        Prepare(still.name, false);
        ASSERT_EQ(Run(), kSuccess);
        const CGLEncoder::FrameCounts counts = Driver().videoFeed().frameCounts();
        EXPECT_EQ(counts.composited, 0);
        EXPECT_GE(counts.layered, 10);
        EXPECT_EQ(counts.stillAgain, counts.layered - 1) << "every frame after the first is the first again";
        const std::string target = out_ + "/" + still.name + ".mp4";
        for (const double seconds : {0.0, 0.32}) {
            SCOPED_TRACE(seconds);
            const std::string written = RgbFrame(target, seconds, 64, 36);
            ASSERT_FALSE(written.empty());
            int off = 0;
            int compared = 0;
            for (int y = 0; y < 36; ++y) {
                for (int x = 0; x < 64; ++x) {
                    const size_t at = (static_cast<size_t>(y) * 64 + x) * 3;
                    const bool bar = x < kLeft - 2 || x >= kLeft + kWidth + 2;
                    const int px = x - kLeft;
                    // Inside the picture, only where FFmpeg's picture is of one colour five pixels
                    // around: the export's chroma kernel reaches four rows, and the kernels of the
                    // shrinks differ at the fields' edges (a lossy 4:2:0 picture's most).
                    bool flat = !bar && px >= 5 && px < kWidth - 5 && y >= 5 && y < 31;
                    for (int dy = -5; flat && dy <= 5; ++dy) {
                        for (int dx = -5; flat && dx <= 5; ++dx) {
                            for (int c = 0; c < 3; ++c) {
                                const size_t here = (static_cast<size_t>(y) * kWidth + px) * 3 + c;
                                const size_t there = (static_cast<size_t>(y + dy) * kWidth + px + dx) * 3 + c;
                                flat = flat && std::abs(static_cast<unsigned char>((*expected)[here]) -
                                                        static_cast<unsigned char>((*expected)[there])) <= 2;
                            }
                        }
                    }
                    if (!bar && !flat) {
                        continue;
                    }
                    ++compared;
                    for (int c = 0; c < 3; ++c) {
                        const int shown =
                            bar ? 0 : static_cast<unsigned char>((*expected)[(static_cast<size_t>(y) * kWidth + px) * 3 + c]);
                        const int difference = std::abs(static_cast<unsigned char>(written[at + c]) - shown);
                        // Six levels: the lossy WebP rings by a few levels near where its fields
                        // meet, which the two shrinks sample apart; another matrix would be off by
                        // tens of levels.
                        if (difference > 6 && ++off <= 3) {
                            ADD_FAILURE() << "pixel " << x << "," << y << " channel " << c << ": "
                                          << int(static_cast<unsigned char>(written[at + c])) << " for " << shown;
                        }
                    }
                }
            }
            EXPECT_EQ(off, 0);
            EXPECT_GT(compared, 64 * 36 / 3) << "the bars and the picture's fields of colour";
        }
    }
}

// A clip whose file went missing stays on the main track offline: the export still succeeds at
// the timeline's full length, draws black over that clip and the right pictures around it, and
// says in its log how many clips were offline.
TEST_F(ExportTimelineSmall, OfflineClipExportsBlackAtItsTime) {
    clips_.emplace_back(MediaFileResource::MakeOffline(nullptr, "OFFLINE", "gone", media_.File("gone.mp4"), "gone.mp4",
                                                       clipSeconds_, MediaFileResource::MEDIA_VIDEO));
    AddClip(0, 0.0);
    auto* offline = new MediaFileBlock(clips_.back().get());
    EXPECT_FALSE(offline->InitAttribute()) << "an offline clip has no media settings";
    ASSERT_TRUE(timeline_->GetMainVideoTrack()->AddBlock(offline, clipSeconds_ * 1000.0));
    AddClip(1, 2 * clipSeconds_ * 1000.0);
    ASSERT_NEAR(timeline_->GetLength(), 3 * clipSeconds_ * 1000.0, 1.0);

    LogCapture log;
    Prepare("offline", false);
    EXPECT_EQ(RunToEnd(), kSuccess);
    EXPECT_TRUE(log.Has(LOG_WARN, "1 offline clips"));
    const std::string target = out_ + "/offline.mp4";
    const std::string probed = probe(target);
    EXPECT_NEAR(probedDuration(probed), 3 * clipSeconds_, 0.1) << probed;
    EXPECT_EQ(colourAt(target, clipSeconds_ * 0.5, width_, height_), "red");
    const Rgb black = rgbAt(target, clipSeconds_ * 1.5, width_, height_);
    EXPECT_LT(black.r + black.g + black.b, 60) << black;
    EXPECT_EQ(colourAt(target, clipSeconds_ * 2.5, width_, height_), "blue");
}

namespace {

// A 64x36 clip of `seconds` at `rate` fps: black with white for the first 0.4 s of every second (ten
// frames at 25 fps: at 7x, the fastest of the curves, one is still shown), and silence with a 0.3 s
// 1 kHz beep at the start of every second.
bool MakeFlashAndBeepClip(const std::string& path, double seconds, int rate = 25,
                          const std::vector<std::string>& coding = {"-c:v", "libx264", "-preset", "ultrafast",
                                                                    "-c:a", "pcm_s16le"}) {
    const std::string d = std::to_string(seconds);
    const std::string r = std::to_string(rate);
    std::vector<std::string> args = {"-f", "lavfi", "-i",
                                     "color=c=black:size=64x36:rate=" + r + ":duration=" + d +
                                         ",drawbox=c=white:t=fill:enable='lt(mod(n\\," + r + ")\\," +
                                         std::to_string(rate * 2 / 5) + ")'",
                                     "-f", "lavfi", "-i",
                                     "aevalsrc='if(lt(mod(t\\,1)\\,0.3)\\,0.8*sin(2*PI*1000*t)\\,0)':s=44100:d=" + d,
                                     "-pix_fmt", "yuv420p"};
    args.insert(args.end(), coding.begin(), coding.end());
    args.insert(args.end(), {"-shortest", path});
    return fwtest::RunFfmpeg(args);
}

// The file's sound decoded by FFmpeg, mono at 44100 Hz; when `byTimes`, every sample where its frame's
// time puts it (gaps between frames filled, the file's start at 0) instead of one frame after another.
std::vector<float> DecodeMono(const std::string& path, bool byTimes = false) {
    std::vector<std::string> args = {"ffmpeg", "-v", "error", "-i", path, "-map", "0:a:0", "-ac", "1", "-ar", "44100"};
    if (byTimes) {
        args.insert(args.end(), {"-af", "aresample=async=1:min_hard_comp=0.001:first_pts=0"});
    }
    args.insert(args.end(), {"-f", "f32le", "-"});
    auto out = fwtest::RunCapture(args);
    std::vector<float> mono;
    if (out) {
        mono.resize(out->size() / sizeof(float));
        std::memcpy(mono.data(), out->data(), mono.size() * sizeof(float));
    }
    return mono;
}

// The times (seconds) where the sound first passes 0.1 after `quietSec` below it.
std::vector<double> BeepOnsets(const std::vector<float>& mono, double quietSec) {
    std::vector<double> onsets;
    const auto quietFrames = static_cast<size_t>(quietSec * 44100);
    size_t quiet = quietFrames;
    for (size_t i = 0; i < mono.size(); ++i) {
        if (std::fabs(mono[i]) > 0.1f) {
            if (quiet >= quietFrames) {
                onsets.push_back(static_cast<double>(i) / 44100.0);
            }
            quiet = 0;
        } else {
            ++quiet;
        }
    }
    return onsets;
}

// The start times of the frames where a bright run of frames begins (64x36 luma, mean above 128), in
// a file of `rate` frames a second.
std::vector<double> FlashStarts(const std::string& path, double rate = 25.0) {
    auto out = fwtest::RunCapture({"ffmpeg", "-v", "error", "-i", path, "-map", "0:v:0", "-vsync", "passthrough",
                                   "-f", "rawvideo", "-pix_fmt", "gray", "-"});
    std::vector<double> starts;
    constexpr size_t kFrame = 64 * 36;
    bool bright = false;
    for (size_t at = 0, k = 0; out && at + kFrame <= out->size(); at += kFrame, ++k) {
        long sum = 0;
        for (size_t i = 0; i < kFrame; ++i) {
            sum += static_cast<unsigned char>((*out)[at + i]);
        }
        const bool now = sum / static_cast<long>(kFrame) > 128;
        if (now && !bright) {
            starts.push_back(static_cast<double>(k) / rate);
        }
        bright = now;
    }
    return starts;
}

// The pictures FFmpeg decodes from the file's first video stream; -1 when ffprobe fails.
long DecodedFrames(const std::string& path) {
    const auto frames = fwtest::RunCapture({"ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0",
                                            "-show_entries", "stream=nb_read_frames", "-of", "csv=p=0", path});
    return frames && !frames->empty() ? std::stol(*frames) : -1;
}

double Nearest(const std::vector<double>& times, double to) {
    double nearest = times.empty() ? 1e9 : times.front();
    for (double t : times) {
        nearest = std::fabs(t - to) < std::fabs(nearest - to) ? t : nearest;
    }
    return nearest;
}

// The clip's speed in a table of cases: a constant speed, or a curve shape when the speed is 0.
struct SpeedCase {
    double constant = 0.0;
    int shape = 0;
    std::string Name() const {
        return constant > 0.0 ? std::to_string(constant) : fwtest::SpeedCurveName(shape);
    }
};

}  // namespace

// The speed exports of the tests below, each on a timeline of its own.
class ExportSpeedSync : public ExportTimelineSmall {
protected:
    // Exports `resource` alone on the main track at the case's speed; the clip's speed model, or
    // null with a failure.
    // With `lossless`, the file is an MKV with FLAC sound (else the default MP4 with AAC).
    CSpeedAttribute* ExportAtSpeed(MediaFileResource* resource, const SpeedCase& c, const std::string& name,
                                   std::pair<int, int> rate = {25, 1}, bool lossless = false) {
        encoder_.reset();
        timeline_ = std::make_unique<MainTimeline>(nullptr);
        timeline_->InitDefaultTracks();
        auto* block = new MediaFileBlock(resource);
        if (!block->InitAttribute()) {
            ADD_FAILURE() << "the clip has no media settings";
            delete block;
            return nullptr;
        }
        CSpeedAttribute* speed = c.constant == 1.0  ? ClipSpeedModel(block)
                                 : c.constant > 0.0 ? SetClipSpeed(block, c.constant)
                                                    : SetClipSpeedCurve(block, c.shape);
        if (speed == nullptr || !timeline_->GetMainVideoTrack()->AddBlock(block, 0.0)) {
            ADD_FAILURE() << "the clip was not placed";
            return nullptr;
        }
        IEncoderProfile* profile = Prepare(name, false, rate);
        if (lossless) {
            profile->setOutputFormat(EXPORT_FORMAT_MKV);
            profile->setAudioCodec(AUDIO_CODEC_FLAC);
        }
        if (Run() != kSuccess) {
            ADD_FAILURE() << "the export failed";
            return nullptr;
        }
        return speed;
    }

    // In `file`, exported on a timeline of 30 frames a second, the first frame at or after the time
    // `speed` maps each second of the clip to shows its flash and, when `beeps`, the beep starts at
    // that time (within 10 ms); at least five seconds are checked.
    static void ExpectFlashesAndBeepsOnA30FpsTimeline(CSpeedAttribute& speed, const std::string& file,
                                                      bool beeps) {
        const std::vector<double> onsets = BeepOnsets(DecodeMono(file), 0.05);
        const std::vector<double> flashes = FlashStarts(file, 30.0);
        size_t counted = 0;
        for (int second = 0; second < 6; ++second) {
            const double due = speed.fileTimeToClipTime(second, false);
            if (due > speed.playDuration() - 0.1) {
                break;
            }
            const double frame = std::ceil(due * 30.0 - 1e-6) / 30.0;
            EXPECT_NEAR(Nearest(flashes, frame), frame, 1e-6) << "the flash of second " << second;
            if (beeps) {
                EXPECT_NEAR(Nearest(onsets, due), due, 0.010) << "the beep of second " << second;
            }
            ++counted;
        }
        EXPECT_GE(counted, 5u);
    }
};

// A clip with a flash and a beep at every second, slowed, sped up, along every curve preset whose
// speed varies and along a hand-drawn curve, with its pitch kept: in the exported file the first
// frame that shows each second's flash is the one the speed model maps to it, and the beep sounds
// with that frame, when the model plays its second (the mean within 10 ms, none more than 20 ms
// off), on the steep parts of a curve and after them.
TEST_F(ExportSpeedSync, EachBeepSoundsWithTheFrameThatShowsItsFlash) {
    const std::string clip = media_.File("flashbeep.mkv");
    ASSERT_TRUE(MakeFlashAndBeepClip(clip, 8.0));
    clips_.emplace_back(CreateMediaFileResource(nullptr, clip.c_str(), nullptr));
    ASSERT_NE(clips_.back(), nullptr);
    std::vector<SpeedCase> cases;
    for (const double constant : {0.25, 0.5, 0.75, 1.5, 2.0, 3.0, 4.0}) {
        cases.push_back({constant, 0});
    }
    for (const int shape : fwtest::VaryingSpeedCurves()) {
        cases.push_back({0.0, shape});
    }
    for (const SpeedCase& c : cases) {
        SCOPED_TRACE(c.Name());
        std::string name = "sync-" + c.Name();
        std::replace(name.begin(), name.end(), ' ', '-');
        CSpeedAttribute* speed = ExportAtSpeed(clips_.back().get(), c, name);
        ASSERT_NE(speed, nullptr);
        const std::string file = out_ + "/" + name + ".mp4";
        // At 7x a second passes in 140 ms: 50 ms of quiet parts two beeps.
        const std::vector<double> beeps = BeepOnsets(DecodeMono(file), 0.05);
        const std::vector<double> flashes = FlashStarts(file);
        ASSERT_GE(beeps.size(), 3u);
        double sum = 0.0;
        double worst = 0.0;
        size_t counted = 0;
        std::string offsets;
        for (int second = 0; second < 8; ++second) {
            const double due = speed->fileTimeToClipTime(second, false);
            if (due > speed->playDuration() - 0.1) {
                break;
            }
            // A frame shows the media time at its start: the first frame at or after the due time.
            const double frame = std::ceil(due * 25.0 - 1e-6) / 25.0;
            EXPECT_NEAR(Nearest(flashes, frame), frame, 0.041) << "the flash of second " << second;
            const double beep = Nearest(beeps, due);
            EXPECT_GT(beep, frame - 0.040 - 0.020) << "the beep of second " << second << " before its frame";
            EXPECT_LT(beep, frame + 0.020) << "the beep of second " << second << " after its frame";
            sum += beep - due;
            worst = std::max(worst, std::fabs(beep - due));
            ++counted;
            offsets += " " + std::to_string(std::lround((beep - due) * 1000));
        }
        ASSERT_GE(counted, 3u);
        const double mean = sum / static_cast<double>(counted);
        std::printf("%s: %zu beeps, mean %+.1f ms, worst %.1f ms, each (ms)%s\n", c.Name().c_str(), counted,
                    mean * 1000.0, worst * 1000.0, offsets.c_str());  // the measure, for the log
        EXPECT_LT(std::fabs(mean), 0.010);
        EXPECT_LT(worst, 0.020);
    }
}

// Eight 50 ms beeps at uneven places, exported at 2x, 3x and 4x with the pitch kept: every one is in
// the file, where the speed puts it (within 20 ms) and lasting at least 8 ms.
TEST_F(ExportSpeedSync, EveryShortBeepIsInTheFileUpToFourTimesTheSpeed) {
    const std::vector<double> starts = {0.30, 0.937, 1.648, 2.211, 2.74, 3.337, 3.972, 4.548};
    std::string loud;
    for (const double at : starts) {
        loud += (loud.empty() ? "" : "+") + std::string("between(t\\,") + std::to_string(at) + "\\," +
                std::to_string(at + 0.05) + ")";
    }
    const std::string clip = media_.File("shortbeeps.mkv");
    ASSERT_TRUE(fwtest::RunFfmpeg(
        {"-f", "lavfi", "-i", "color=c=black:size=64x36:rate=25:duration=5", "-f", "lavfi", "-i",
         "aevalsrc='if(" + loud + "\\,0.8*sin(2*PI*1000*t)\\,0)':s=44100:d=5", "-c:v", "libx264", "-preset",
         "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "pcm_s16le", "-shortest", clip}));
    clips_.emplace_back(CreateMediaFileResource(nullptr, clip.c_str(), nullptr));
    ASSERT_NE(clips_.back(), nullptr);
    for (const double constant : {2.0, 3.0, 4.0}) {
        SCOPED_TRACE(constant);
        const SpeedCase c{constant, 0};
        const std::string name = "short-" + c.Name();
        ASSERT_NE(ExportAtSpeed(clips_.back().get(), c, name), nullptr);
        const std::vector<float> mono = DecodeMono(out_ + "/" + name + ".mp4");
        for (size_t i = 0; i < starts.size(); ++i) {
            const double due = starts[i] / constant;
            size_t loudFrames = 0;
            double first = -1.0;
            const auto from = static_cast<size_t>(std::max(0.0, due - 0.03) * 44100);
            const size_t to = std::min(mono.size(), static_cast<size_t>((due + 0.06) * 44100));
            for (size_t f = from; f < to; ++f) {
                if (std::fabs(mono[f]) > 0.1f) {
                    first = first < 0.0 ? static_cast<double>(f) / 44100.0 : first;
                    ++loudFrames;
                }
            }
            EXPECT_GE(loudFrames, static_cast<size_t>(0.008 * 44100)) << "the beep at " << starts[i] << " s";
            if (first >= 0.0) {
                EXPECT_NEAR(first, due, 0.020) << "the beep at " << starts[i] << " s";
            }
        }
    }
}

// Clips of 60, 30 and 25 frames a second with a flash and a beep at every second, on a timeline of
// 30 frames a second, at their own speed and at a quarter of it: the first frame that shows each
// flash is the one whose time the beep starts at (within 10 ms), and both are where the speed puts
// the second.
TEST_F(ExportSpeedSync, FlashAndBeepStayTogetherWhateverTheClipsRateOnA30FpsTimeline) {
    for (const int sourceRate : {60, 30, 25}) {
        SCOPED_TRACE(std::to_string(sourceRate) + " fps");
        const std::string clip = media_.File("flashbeep" + std::to_string(sourceRate) + ".mkv");
        ASSERT_TRUE(MakeFlashAndBeepClip(clip, 6.0, sourceRate));
        clips_.emplace_back(CreateMediaFileResource(nullptr, clip.c_str(), nullptr));
        ASSERT_NE(clips_.back(), nullptr);
        for (const double constant : {1.0, 0.25}) {
            SCOPED_TRACE(constant);
            const std::string name = "rate" + std::to_string(sourceRate) + "-" + std::to_string(std::lround(constant * 100));
            CSpeedAttribute* speed = ExportAtSpeed(clips_.back().get(), SpeedCase{constant, 0}, name, {30, 1});
            ASSERT_NE(speed, nullptr);
            ExpectFlashesAndBeepsOnA30FpsTimeline(*speed, out_ + "/" + name + ".mp4", true);
        }
    }
}

// A 60 fps clip with a flash and a 0.3 s beep at every second, slowed to a quarter and a half and sped
// up to twice its speed with the pitch kept, on a timeline of 30 frames a second: each flash is on
// the frame the speed maps its second to, each beep starts at that time (within 10 ms) and starts
// whole: in the 30 ms before it nothing of it sounds above -40 dB of its level, and in the 50 ms
// after it no millisecond falls below half its level. The sound is FLAC, so that what is measured is
// the stretch's and not a lossy encoder's pre-echo.
TEST_F(ExportSpeedSync, ASlowedOrSpedUpClipsBeepsStartWholeWithTheirFlashes) {
    const std::string clip = media_.File("flashbeep60-12s.mkv");
    ASSERT_TRUE(MakeFlashAndBeepClip(clip, 12.0, 60));
    clips_.emplace_back(CreateMediaFileResource(nullptr, clip.c_str(), nullptr));
    ASSERT_NE(clips_.back(), nullptr);
    constexpr float kBeepLevel = 0.8f;
    for (const double constant : {0.25, 0.5, 2.0}) {
        SCOPED_TRACE(constant);
        const std::string name = "whole-" + std::to_string(std::lround(constant * 100));
        CSpeedAttribute* speed = ExportAtSpeed(clips_.back().get(), SpeedCase{constant, 0}, name, {30, 1}, true);
        ASSERT_NE(speed, nullptr);
        const std::string file = out_ + "/" + name + ".mkv";
        ExpectFlashesAndBeepsOnA30FpsTimeline(*speed, file, true);
        const std::vector<float> mono = DecodeMono(file);
        const std::vector<double> onsets = BeepOnsets(mono, 0.05);
        std::string measured;
        for (int second = 0; second < 6; ++second) {
            const double due = speed->fileTimeToClipTime(second, false);
            const auto at = static_cast<long>(std::lround(Nearest(onsets, due) * 44100));
            ASSERT_LT(at + 2205, static_cast<long>(mono.size()));
            float before = 0.0f;
            // The sine starts at 0 and passes 0.1 in its second sample.
            for (long f = std::max(0L, at - 1323); f < at - 2; ++f) {
                before = std::max(before, std::fabs(mono[static_cast<size_t>(f)]));
            }
            double lowest = 1e9;
            for (long w = at; w + 44 <= at + 2205; w += 22) {
                double sum = 0.0;
                for (long f = w; f < w + 44; ++f) {
                    sum += static_cast<double>(mono[static_cast<size_t>(f)]) * mono[static_cast<size_t>(f)];
                }
                lowest = std::min(lowest, std::sqrt(sum / 44.0));
            }
            EXPECT_LT(before, 0.01f * kBeepLevel) << "sound before the beep of second " << second;
            EXPECT_GT(lowest, 0.5 * kBeepLevel / std::sqrt(2.0)) << "a dip after the beep of second " << second;
            measured += " " + std::to_string(second) + ": before " + std::to_string(before) + ", lowest " +
                        std::to_string(lowest) + ";";
        }
        std::printf("%s:%s\n", name.c_str(), measured.c_str());  // the measure, for the log
    }
}

// A clip at its own speed and then one at half of it, whose lengths end between two frames: the file
// holds the project's length times the rate, rounded to the nearest frame, and as long a sound.
TEST_F(ExportSpeedSync, AProjectWithASlowedClipExportsItsLengthTimesTheRate) {
    const std::string first = media_.File("first.mkv");
    const std::string second = media_.File("second.mkv");
    ASSERT_TRUE(fwtest::MakeColourClipWithTone(first, "red", 440, 3.633, "64x36"));
    ASSERT_TRUE(fwtest::MakeColourClipWithTone(second, "blue", 660, 6.367, "64x36"));
    for (const std::string& path : {first, second}) {
        clips_.emplace_back(CreateMediaFileResource(nullptr, path.c_str(), nullptr));
        ASSERT_NE(clips_.back(), nullptr);
    }
    encoder_.reset();
    timeline_ = std::make_unique<MainTimeline>(nullptr);
    timeline_->InitDefaultTracks();
    auto* red = new MediaFileBlock(clips_[clips_.size() - 2].get());
    ASSERT_TRUE(red->InitAttribute());
    ASSERT_TRUE(timeline_->GetMainVideoTrack()->AddBlock(red, 0.0));
    const double redSeconds = ClipSpeedModel(red)->playDuration();
    auto* blue = new MediaFileBlock(clips_.back().get());
    ASSERT_TRUE(blue->InitAttribute());
    CSpeedAttribute* slow = SetClipSpeed(blue, 0.5);
    ASSERT_NE(slow, nullptr);
    ASSERT_TRUE(timeline_->GetMainVideoTrack()->AddBlock(blue, redSeconds * 1000.0));
    const double length = redSeconds + slow->playDuration();
    const std::pair<int, int> rate{30, 1};
    Prepare("halves", false, rate);
    ASSERT_EQ(Run(), kSuccess);
    EXPECT_EQ(DecodedFrames(out_ + "/halves.mp4"), std::lround(length * 30.0)) << "of " << length << " s";
}

// Where FFmpeg's reading of `clip` (every sound frame at its time) starts the beeps of seconds 1 to 4
// against the frames showing their flashes, in seconds (positive: the sound after the picture).
double SourceBeepLead(const std::string& clip) {
    const auto times = fwtest::RunCapture({"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                                           "stream=start_time:format=start_time", "-of", "csv=p=0", clip});
    double picture = 0.0;
    double file = 0.0;
    if (!times || std::sscanf(times->c_str(), "%lf %lf", &picture, &file) != 2) {
        ADD_FAILURE() << "no start times in " << clip;
        return 0.0;
    }
    const std::vector<double> onsets = BeepOnsets(DecodeMono(clip, true), 0.05);
    double sum = 0.0;
    for (int second = 1; second <= 4; ++second) {
        const double flash = picture - file + second;
        sum += Nearest(onsets, flash) - flash;
    }
    return sum / 4.0;
}

// 60 fps clips shaped as phones and trimming tools write them (H.264 with B-frames and AAC in MP4: with
// the edit list that marks the sound's priming; without edit list, the priming unmarked at 0 and the
// picture from 33 ms; with a start time past 0 where the sound starts 23 ms before the picture; cut
// without re-encoding; in MKV, the priming unmarked and the picture from 23 ms), on a timeline of 30
// frames a second, at their own speed, at half and at a quarter of it: the first frame that shows each
// flash is the one the speed maps the second to, and the beep starts at that time (within 10 ms),
// where FFmpeg's reading of the clip has it.
TEST_F(ExportSpeedSync, FlashAndBeepStayTogetherInPhoneShapedSixtyFpsClips) {
    const std::vector<std::string> phone = {"-c:v", "libx264", "-preset", "veryfast", "-bf", "2", "-g", "30",
                                            "-c:a", "aac", "-b:a", "128k"};
    struct Shape {
        std::string name;
        std::vector<std::string> extra;
        bool cut = false;
        std::string container = "mp4";
        double seconds = 6.0;  // the clip's length: its pictures' unless its sound runs on
    };
    const std::vector<Shape> shapes = {
        {"editlist", {}},
        {"noeditlist", {"-use_editlist", "0"}},
        {"offset", {"-output_ts_offset", "0.25"}},
        {"cut", {}, true},
        // MKV marks no padding: the sound's last frame runs 14 ms past the pictures.
        {"matroska", {}, false, "mkv", 6.014},
    };
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        std::vector<std::string> coding = phone;
        coding.insert(coding.end(), shape.extra.begin(), shape.extra.end());
        std::string clip = media_.File("phone-" + shape.name + "." + shape.container);
        ASSERT_TRUE(MakeFlashAndBeepClip(clip, shape.cut ? 7.0 : 6.0, 60, coding));
        if (shape.cut) {
            // Cut at 1 s, between key frames: the edit list starts the file there.
            const std::string whole = clip;
            clip = media_.File("phone-cut-1s.mp4");
            ASSERT_TRUE(fwtest::RunFfmpeg({"-ss", "1.0", "-i", whole, "-c", "copy", clip}));
        }
        EXPECT_NEAR(SourceBeepLead(clip), 0.0, 0.002) << "FFmpeg's reading of the clip";
        clips_.emplace_back(CreateMediaFileResource(nullptr, clip.c_str(), nullptr));
        ASSERT_NE(clips_.back(), nullptr);
        for (const double constant : {1.0, 0.5, 0.25}) {
            SCOPED_TRACE(constant);
            const std::string name = "phone-" + shape.name + "-" + std::to_string(std::lround(constant * 100));
            CSpeedAttribute* speed = ExportAtSpeed(clips_.back().get(), SpeedCase{constant, 0}, name, {30, 1});
            ASSERT_NE(speed, nullptr);
            const std::string file = out_ + "/" + name + ".mp4";
            ExpectFlashesAndBeepsOnA30FpsTimeline(*speed, file, true);
            // The clip's length, however its streams start (6.25 s with a start at 0.25 s), and the
            // file holds it frame for frame (188 frames for 180 at 1x).
            const double length = shape.seconds / constant;
            EXPECT_NEAR(encoder_->getProfile()->duration(), length, 0.001) << "the export's length";
            const long frames = DecodedFrames(file);
            EXPECT_EQ(frames, std::lround(length * 30.0));
            EXPECT_NEAR(std::stod("0" + ProbeVideo(file, "duration").substr(9)), frames / 30.0, 0.001);
        }
    }
}
