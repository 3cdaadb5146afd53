// The lossless size probe over a real timeline: sounds made with FFmpeg's lavfi on an audio track,
// measured by the probe and then exported to FLAC through the program's encoder; the file's size
// (stat) and length (ffprobe) are what the probe's figure is held against.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "ExportSupport.h"
#include "app/CreateMediaFileResource.h"
#include "encoder/ExportSettings.h"
#include "encoder/LosslessSizeProbe.h"
#include "model/AudioTrack.h"
#include "model/MainTimeline.h"
#include "model/MediaFileBlock.h"
#include "resource/MediaFileResource.h"



namespace {

// Each sound lasts this long: more than the stretches the probe measures together, so that a
// sound which changes along the timeline is sampled, not read whole.
constexpr int kProbeSoundSeconds = 40;

class LosslessSizeProbeTest : public exporttest::ExportFixture {
protected:
    void TearDown() override { timeline_.reset(); }

    // A WAV of `seconds` made from the lavfi graph `source` (stereo, 44100 Hz), on the audio track at 0.
    void PutSound(const std::string& name, const std::string& source, int seconds = kProbeSoundSeconds) {
        const std::string path = media_.File(name + ".wav");
        ASSERT_TRUE(fwtest::RunFfmpeg({"-f", "lavfi", "-i", source, "-t", std::to_string(seconds), "-ac", "2", "-ar",
                                       "44100", "-c:a", "pcm_s16le", path}));
        resources_.emplace_back(CreateMediaFileResource(nullptr, path.c_str(), nullptr));
        ASSERT_NE(resources_.back(), nullptr);
        timeline_ = std::make_unique<MainTimeline>(nullptr);
        timeline_->InitDefaultTracks();
        AudioTrack* track = nullptr;
        for (int i = 0; i < timeline_->GetChildCount() && track == nullptr; ++i) {
            track = dynamic_cast<AudioTrack*>(timeline_->GetChild(i));
        }
        ASSERT_NE(track, nullptr);
        auto* block = new MediaFileBlock(resources_.back().get());
        ASSERT_TRUE(block->InitAttribute());
        ASSERT_TRUE(track->AddBlock(block, 0.0));
    }

    // Exports the timeline to "<name>.flac" at the settings; the file's path (empty on failure).
    std::string ExportFlac(const std::string& name, const LosslessProbeSettings& settings) {
        struct Deleter {
            void operator()(IEncoder* e) const { DeleteEncoder(e); }
        };
        exporttest::Reports reports;
        std::unique_ptr<IEncoder, Deleter> encoder(CreateEncoder());
        encoder->setStartCallback(&exporttest::Reports::onStart, &reports);
        encoder->setProgressCallback(&exporttest::Reports::onProgress, &reports);
        encoder->setFinishCallback(&exporttest::Reports::onFinish, &reports);
        const std::pair<int, int> rate{25, 1};
        encoder->setTimeline(timeline_.get(), 320, 240, &rate, 5, 0.0f, 0.0f, 0.0f, 1.0f, {}, false);
        IEncoderProfile* profile = encoder->getProfile();
        profile->setOutputDir(out_);
        profile->setOutputName(name);
        profile->setOutputFormat(EXPORT_FORMAT_FLAC);
        profile->setSampleRate(settings.sampleRate);
        profile->setChannelLayout(settings.channels == 1 ? kExportLayoutMono : kExportLayoutStereo);
        profile->setCompressionLevel(settings.compressionLevel);
        EXPECT_EQ(profile->sampleRate(), settings.sampleRate);
        EXPECT_TRUE(encoder->start(0.0, -1.0));
        EXPECT_TRUE(reports.waitFinished(240));
        static_cast<CEncoder&>(*encoder).driver().waitIdle();
        encoder.reset();
        std::lock_guard<std::mutex> guard(reports.mutex);
        if (reports.finishes.size() != 1 || !(reports.finishes[0] == exporttest::kSuccess)) {
            ADD_FAILURE() << "the export did not succeed";
            return {};
        }
        return out_ + "/" + name + ".flac";
    }

    std::unique_ptr<MainTimeline> timeline_;
    std::vector<std::unique_ptr<MediaFileResource>> resources_;
};

// The stretches: the whole of a short sound, else equal parts' middles inside the sound.
TEST(LosslessSizeProbeStretches, ShortSoundsWholeLongOnesAtTheMiddlesOfEqualParts) {
    EXPECT_TRUE(LosslessSizeProbe::stretchesFor(0.0).empty());
    EXPECT_TRUE(LosslessSizeProbe::stretchesFor(-3.0).empty());
    const auto whole = LosslessSizeProbe::stretchesFor(7.5);
    ASSERT_EQ(whole.size(), 1u);
    EXPECT_DOUBLE_EQ(whole[0].first, 0.0);
    EXPECT_DOUBLE_EQ(whole[0].second, 7.5);
    const double length = 80.0;
    const auto parts = LosslessSizeProbe::stretchesFor(length);
    ASSERT_EQ(parts.size(), static_cast<size_t>(LosslessSizeProbe::kStretchCount));
    for (size_t i = 0; i < parts.size(); ++i) {
        EXPECT_NEAR(parts[i].first + parts[i].second / 2.0, length / parts.size() * (i + 0.5), 1e-9);
        EXPECT_GE(parts[i].first, 0.0);
        EXPECT_LE(parts[i].first + parts[i].second, length);
    }
}

// A table of sounds, exported in stereo and in mono at other rates and levels: the probe's figure
// lies within 15 % of the FLAC file the export writes, whose length is the sound's. Half of the PCM
// (the figure the window had) misses silence, a tone and noise alike.
TEST_F(LosslessSizeProbeTest, TheFigureIsWithinFifteenPercentOfTheExportedFile) {
    struct Sound {
        const char* name;
        const char* source;
    };
    // The mix changes along the timeline: tones, then tones with clicks and a little noise, then
    // clicks over silence.
    const Sound sounds[] = {
        {"silence", "anullsrc=r=44100:cl=stereo"},
        {"tone", "sine=frequency=440:sample_rate=44100"},
        {"noise", "anoisesrc=color=white:amplitude=0.5:sample_rate=44100:seed=7"},
        {"mix",
         "aevalsrc='0.3*sin(2*PI*220*t)+0.2*sin(2*PI*330*t)*lt(t,27)+0.6*lt(mod(t,0.5),0.003)*gt(t,13)"
         "+0.05*gt(t,13)*lt(t,27)*(random(0)-0.5)|0.3*sin(2*PI*277*t)*lt(t,27)+0.5*lt(mod(t+0.25,0.5),0.003)':"
         "s=44100"},
    };
    const LosslessProbeSettings settings[] = {{44100, 2, 5}, {48000, 1, 0}, {32000, 2, 8}};
    for (const Sound& sound : sounds) {
        PutSound(sound.name, sound.source);
        LosslessSizeProbe sampler(timeline_.get(), {320, 240});
        ASSERT_TRUE(sampler.hasSound()) << sound.name;
        EXPECT_NEAR(sampler.duration(), kProbeSoundSeconds, 0.05);
        for (const LosslessProbeSettings& s : settings) {
            const std::string label = std::string(sound.name) + " " + std::to_string(s.sampleRate) + " Hz " +
                                      std::to_string(s.channels) + " ch level " + std::to_string(s.compressionLevel);
            SCOPED_TRACE(label);
            std::atomic<bool> cancel{false};
            const LosslessProbeResult result = sampler.measure(s, cancel);
            ASSERT_TRUE(result.ok);
            const std::string file =
                ExportFlac(std::string(sound.name) + "-" + std::to_string(s.sampleRate) + "-" + std::to_string(s.channels), s);
            ASSERT_FALSE(file.empty());
            const std::string probed = exporttest::probe(file);
            EXPECT_NE(probed.find("codec_name=flac"), std::string::npos) << probed;
            EXPECT_NE(probed.find("sample_rate=" + std::to_string(s.sampleRate)), std::string::npos) << probed;
            EXPECT_NE(probed.find("channels=" + std::to_string(s.channels)), std::string::npos) << probed;
            EXPECT_NEAR(exporttest::probedDuration(probed), kProbeSoundSeconds, 0.1) << probed;
            const double size = static_cast<double>(std::filesystem::file_size(file));
            const double estimate = static_cast<double>(result.fileBytes());
            const double pcmHalf = s.sampleRate * s.channels * 2.0 * kProbeSoundSeconds / 2.0;
            std::printf("%s: file %.0f bytes, estimate %.0f (%.3f), half PCM %.0f\n", label.c_str(), size, estimate,
                        estimate / size, pcmHalf);
            EXPECT_NEAR(estimate, size, size * 0.15);
        }
    }
}

// Without sound the figure is the container's own bytes; a cancelled measurement gives nothing.
TEST_F(LosslessSizeProbeTest, NoSoundIsTheContainerAndACancelledMeasurementIsNotOk) {
    LosslessSizeProbe empty(nullptr);
    EXPECT_FALSE(empty.hasSound());
    std::atomic<bool> cancel{false};
    const LosslessProbeResult none = empty.measure({}, cancel);
    ASSERT_TRUE(none.ok);
    EXPECT_EQ(none.bitsPerSecond, 0.0);
    EXPECT_GT(none.containerBytes, 42);  // "fLaC" and the stream information at least
    EXPECT_LT(none.containerBytes, 20000);
    EXPECT_EQ(none.fileBytes(), none.containerBytes);

    PutSound("tone", "sine=frequency=440:sample_rate=44100");
    LosslessSizeProbe sampler(timeline_.get());
    cancel = true;
    EXPECT_FALSE(sampler.measure({}, cancel).ok);
    cancel = false;
    EXPECT_TRUE(sampler.measure({}, cancel).ok) << "the probe measures again after a cancel";
}

}  // namespace
