/*
 * Loads ranges of generated media with LoadAudio and checks the samples, tracks, cache files and
 * reports that come out. The fixture makes the media once: a tone whose pitch and loudness can be
 * measured, with a click that shows where a range begins. Most tests go through Load(), which
 * hooks a Reports to a loader, starts it, waits for the result and then calls cancel() before the
 * reports are read without the lock. trackSamples() reads the sequence back, and the numeric
 * helpers reduce it to a correlation, a click position, a frequency or a level.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "AudioSampleBuffer.h"
#include "ClipSupport.h"
#include "audioeditor/AudioSequenceRead.h"
#include "audioeditor/LoadAudio.h"
#include "audioeditor/WavSequence.h"
#include "support/LogCapture.h"
#include "support/MediaFixtures.h"
#include "support/ScratchDir.h"

namespace fs = std::filesystem;

namespace {

constexpr int kLoadAudioRate = 44100;

// The results and progress values of one loader, waited for by the test.
struct Reports {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<bool> results;
    std::vector<double> progress;
    std::string cacheFolder;  // when set: count values above 0.9 reported before a thumb file exists
    int beforeThumbs = 0;

    // The callbacks capture `this`, so the Reports must outlive the loader; the tests declare it
    // first.
    void attach(LoadAudio& loader) {
        loader.resultCallback = [this](bool ok) {
            std::lock_guard lock(mutex);
            results.push_back(ok);
            changed.notify_all();
        };
        loader.progressCallback = [this](double value) {
            std::lock_guard lock(mutex);
            progress.push_back(value);
            // Values above 0.9 belong to the thumb stage, so a file named `thb...` has to exist by
            // then. A value that comes without one raises `beforeThumbs`, which the test expects
            // to stay 0. With an empty `cacheFolder` nothing is scanned.
            if (!cacheFolder.empty() && value > 0.9) {
                bool thumbs = false;
                for (const auto& entry : fs::directory_iterator(cacheFolder)) {
                    thumbs = thumbs || entry.path().filename().string().rfind("thb", 0) == 0;
                }
                beforeThumbs += thumbs ? 0 : 1;
            }
        };
    }
    // Gives the first result, or false if none came in 60 s; a caller cannot tell a failed load
    // from a timeout by the return value.
    bool waitResult() {
        std::unique_lock lock(mutex);
        changed.wait_for(lock, std::chrono::seconds(60), [this] { return !results.empty(); });
        return !results.empty() && results.front();
    }
};

using cliptest::Clip;

// The samples of every track, read back through the sequence reader.
std::vector<std::vector<float>> trackSamples(WavSequence& sequence) {
    AudioSequenceRead reader;
    reader.open(&sequence);
    const auto tracks = static_cast<size_t>(reader.getTrackCount());
    std::vector<std::vector<float>> out(tracks);
    AudioSampleBuffer buffer;
    // Stops at a return of 0 or below. A frame holds one float per track, so track c's sample is
    // at f * tracks + c; with two tracks, frame 3 of track 1 is element 7.
    for (int got = 0; (got = reader.readNextAudioFrame(buffer, 4096)) > 0;) {
        const auto* data = reinterpret_cast<const float*>(buffer.data());
        for (int f = 0; f < got; ++f) {
            for (size_t c = 0; c < tracks; ++c) {
                out[c].push_back(data[static_cast<size_t>(f) * tracks + c]);
            }
        }
    }
    return out;
}

// `ffmpeg -ss start -t duration -i path -ar 44100 -f f32le`, deinterleaved. The input seek lands
// half a second early and the output seek trims the rest, so that a decoder that needs the frames
// before its first one (MP3's bit reservoir, AAC's overlap) has settled at the range's start.
std::vector<std::vector<float>> ffmpegReference(const std::string& path, double startSec, double durationSec,
                                                const std::string& out) {
    // The input seek is startSec - 0.5, which must not fall below the file's start. For 1.0 ffmpeg
    // seeks to 0.5 and then drops the first 0.5 s it decodes.
    EXPECT_GE(startSec, 0.5);
    EXPECT_TRUE(fwtest::RunFfmpeg({"-ss", std::to_string(startSec - 0.5), "-i", path, "-ss", "0.5", "-t",
                                   std::to_string(durationSec), "-ar", "44100", "-ac", "2", "-f", "f32le", out}));
    std::ifstream in(out, std::ios::binary);
    float pair[2] = {};
    std::vector<std::vector<float>> channels(2);
    while (in.read(reinterpret_cast<char*>(pair), sizeof(pair))) {
        channels[0].push_back(pair[0]);
        channels[1].push_back(pair[1]);
    }
    return channels;
}

// Compares the shape, not the loudness: a scaled copy still gives 1. Extra samples of the longer
// input are ignored, so lengths need a check of their own, and an empty or silent input gives 0
// instead of a division by zero.
double correlation(const std::vector<float>& a, const std::vector<float>& b) {
    const size_t n = std::min(a.size(), b.size());
    double ab = 0.0, aa = 0.0, bb = 0.0;
    for (size_t i = 0; i < n; ++i) {
        ab += static_cast<double>(a[i]) * b[i];
        aa += static_cast<double>(a[i]) * a[i];
        bb += static_cast<double>(b[i]) * b[i];
    }
    return aa > 0.0 && bb > 0.0 ? ab / std::sqrt(aa * bb) : 0.0;
}

// Index of the largest absolute value, the first of equal ones. In the tone media that is the
// click, as its 0.5 comes on top of a tone that peaks at 0.4. Empty input gives 0.
size_t loudestSample(const std::vector<float>& samples) {
    return static_cast<size_t>(std::max_element(samples.begin(), samples.end(), [](float x, float y) {
                                   return std::fabs(x) < std::fabs(y);
                               }) -
                               samples.begin());
}

// Frequency from the rising zero crossings of the middle of a track.
double toneHz(const std::vector<float>& samples) {
    // The middle half keeps out the edges, where a codec or speed change may not have settled. For
    // 88200 samples it runs from 22050 to 66150, one second, so a 440 Hz tone gives about 440
    // crossings.
    const size_t from = samples.size() / 4;
    const size_t to = samples.size() * 3 / 4;
    int crossings = 0;
    for (size_t i = from + 1; i < to; ++i) {
        crossings += samples[i - 1] < 0.0f && samples[i] >= 0.0f ? 1 : 0;
    }
    return crossings * static_cast<double>(kLoadAudioRate) / static_cast<double>(to - from);
}

double loadAudioRms(const std::vector<float>& samples, size_t from, size_t to) {
    double sum = 0.0;
    for (size_t i = from; i < to; ++i) {
        sum += static_cast<double>(samples[i]) * samples[i];
    }
    return to > from ? std::sqrt(sum / static_cast<double>(to - from)) : 0.0;
}

// The media folder is shared by the suite: filled once before the first test and deleted after the
// last, so tests must not change its files.
class LoadAudioTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        media_ = new fwtest::TempFolder();
        // 10 s of stereo 48 kHz: a 440 Hz tone (0.4 left, 0.3 right) with a click of 0.5 at 1.5 s.
        const std::string tone =
            "aevalsrc=0.4*sin(2*PI*440*t)+if(between(t\\,1.5\\,1.5004)\\,0.5\\,0)|"
            "0.3*sin(2*PI*440*t)+if(between(t\\,1.5\\,1.5004)\\,0.5\\,0):s=48000:d=10";
        ASSERT_TRUE(fwtest::RunFfmpeg({"-f", "lavfi", "-i", tone, "-c:a", "pcm_f32le", Media("tone.wav")}));
        ASSERT_TRUE(fwtest::RunFfmpeg({"-i", Media("tone.wav"), "-c:a", "libmp3lame", "-b:a", "256k",
                                       Media("tone.mp3")}));
        ASSERT_TRUE(fwtest::RunFfmpeg({"-i", Media("tone.wav"), "-c:a", "aac", "-b:a", "256k", Media("tone.m4a")}));
        // The timestamps are shifted by 3 s, so a loader that took clip times as raw timestamps
        // would land on the wrong audio.
        ASSERT_TRUE(fwtest::RunFfmpeg({"-i", Media("tone.wav"), "-c:a", "mp2", "-b:a", "320k", "-output_ts_offset",
                                       "3", Media("tone.ts")}));
    }
    static void TearDownTestSuite() {
        delete media_;
        media_ = nullptr;
    }
    static std::string Media(const std::string& name) { return media_->File(name); }

    // Loads the clip into the sequence and waits for the one report.
    static bool Load(Clip& clip, WavSequence& sequence, Reports& reports, double value = 0.0,
                     AudioCutType type = CutNone) {
        LoadAudio loader;
        reports.attach(loader);
        // A refused load reports nothing, so waiting here would last the full 60 s.
        if (!loader.load(clip.block.get(), &sequence, value, type)) {
            return false;
        }
        const bool ok = reports.waitResult();
        // The results are counted without the lock after this, so cancel() has to return with no
        // callback still to come. Nor may it add a second report to a load that has finished.
        loader.cancel();
        EXPECT_EQ(1u, reports.results.size());
        return ok;
    }

    static fwtest::TempFolder* media_;
};

fwtest::TempFolder* LoadAudioTest::media_ = nullptr;

TEST_F(LoadAudioTest, ClipRangeMatchesFfmpegInEveryContainer) {
    for (const std::string name : {"tone.wav", "tone.mp3", "tone.m4a", "tone.ts"}) {
        SCOPED_TRACE(name);
        ScratchDir dir;
        WavSequence sequence;
        ASSERT_TRUE(sequence.setTempFolder(dir.path()));
        Clip clip(Media(name), 1.0, 3.0);
        Reports reports;
        reports.cacheFolder = sequence.getTempFolder();
        ASSERT_TRUE(Load(clip, sequence, reports));
        ASSERT_EQ(2u, sequence.getTrackCount());
        EXPECT_EQ(2, sequence.getChannels());
        EXPECT_EQ(3, sequence.getChannelLayout());  // front left | front right
        EXPECT_EQ("FL", sequence.getChannelName(0));
        EXPECT_EQ("FR", sequence.getChannelName(1));
        EXPECT_EQ(Media(name), sequence.getTrack(0)->sourcePath);
        const auto tracks = trackSamples(sequence);
        const auto reference = ffmpegReference(Media(name), 1.0, 2.0, dir / "reference.f32");
        for (size_t c = 0; c < 2; ++c) {
            ASSERT_EQ(88200u, tracks[c].size()) << c;
            EXPECT_EQ(88200, sequence.getTrack(c)->getLength());
            // A 440 Hz period is about 100 samples at this rate, so a shift of one sample already
            // lowers the correlation to about 0.998 and fails.
            EXPECT_GT(correlation(tracks[c], reference[c]), 0.999) << c;
            // The click at 1.5 s of the file lies 0.5 s into the range, at sample 22050. The
            // tolerance of 44 samples is 1 ms.
            const auto click = static_cast<double>(loudestSample(tracks[c]));
            EXPECT_NEAR(static_cast<double>(loudestSample(reference[c])), click, 44.0) << c;
            if (name != "tone.ts") {  // MPEG-TS keeps the MP2 encoder's delay (about 10 ms) in the audio
                EXPECT_NEAR(22050.0, click, 44.0) << c;
            }
        }
        // Each track is one piece over a cache file of its own, with a thumb file.
        for (size_t c = 0; c < 2; ++c) {
            const auto clips = sequence.getTrack(c)->getClips();
            ASSERT_EQ(1u, clips.size());
            EXPECT_EQ(44 + 4 * 88200, static_cast<int64_t>(fs::file_size(clips[0]->files->getWavPath())));
            EXPECT_EQ(4u * 87 , fs::file_size(clips[0]->files->getThumbPath()));
        }
        const auto& progress = reports.progress;
        ASSERT_FALSE(progress.empty());
        EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
        EXPECT_LE(progress.back(), 1.0);
        EXPECT_GT(progress.back(), 0.9);
        EXPECT_EQ(0, reports.beforeThumbs);
    }
}

TEST_F(LoadAudioTest, CutTypesExtendTheRangeOnlyOutward) {
    struct Case {
        AudioCutType type;
        double value;
        double clipStartSec;  // the clip lasts 2 s
        size_t samples;
        double clickAt;
    };
    // Outward means a positive value at the end or a negative one at the start; other values
    // change nothing. End +0.5 makes 2.5 s, 110250 samples, with the click still at 22050. Start
    // -0.5 makes the same length, but the click moves 0.5 s further in, to 44100.
    for (const Case& c : {Case{CutExtendEnd, 0.5, 1.0, 110250, 22050}, Case{CutExtendEnd, -0.5, 1.0, 88200, 22050},
                          Case{CutExtendStart, 0.5, 1.0, 88200, 22050}, Case{CutExtendStart, -0.5, 1.0, 110250, 44100},
                          Case{CutNone, 0.5, 1.0, 88200, 22050},
                          // Reaching before the file's start loads from its start and no further.
                          Case{CutExtendStart, -0.5, 0.2, 97020, 66150}}) {
        // In the last case the start would reach -0.3 and stops at 0, so the range is 0 to 2.2 s:
        // 97020 samples, with the click at 1.5 s, sample 66150.
        SCOPED_TRACE(testing::Message() << c.type << " " << c.value << " from " << c.clipStartSec);
        ScratchDir dir;
        WavSequence sequence;
        ASSERT_TRUE(sequence.setTempFolder(dir.path()));
        Clip clip(Media("tone.wav"), c.clipStartSec, c.clipStartSec + 2.0);
        clip.audio->setVolume(0.25f);
        Reports reports;
        ASSERT_TRUE(Load(clip, sequence, reports, c.value, c.type));
        EXPECT_FLOAT_EQ(0.25f, sequence.getTrackVolume(1));  // the clip's volume
        const auto tracks = trackSamples(sequence);
        ASSERT_EQ(2u, tracks.size());
        EXPECT_EQ(c.samples, tracks[0].size());
        EXPECT_NEAR(c.clickAt, static_cast<double>(loudestSample(tracks[0])), 44.0);
    }
}

TEST_F(LoadAudioTest, AClipToTheFilesEndKeepsItsLastSamples) {
    for (const std::string name : {"tone.wav", "tone.m4a", "tone.mp3"}) {
        SCOPED_TRACE(name);
        ScratchDir dir;
        WavSequence sequence;
        ASSERT_TRUE(sequence.setTempFolder(dir.path()));
        // An end of 0.0 stands for the end of the file, so 8.0 on the 10 s media leaves 2 s.
        Clip clip(Media(name), 8.0, 0.0);
        Reports reports;
        ASSERT_TRUE(Load(clip, sequence, reports));
        const auto tracks = trackSamples(sequence);
        ASSERT_EQ(2u, tracks.size());
        const size_t n = tracks[0].size();
        // Only a lower bound: a lossy codec may pad the end, while more than 1 ms missing is an
        // error.
        ASSERT_GE(n, 88200u - 44u);
        // The last 20 ms still hold the tone (0.4 peak: rms about 0.28).
        EXPECT_GT(loadAudioRms(tracks[0], n - 882, n), 0.2);
    }
}

TEST_F(LoadAudioTest, AReversedClipHoldsTheForwardSamplesBackwards) {
    ScratchDir dir;
    std::vector<std::vector<float>> forward;
    {
        // This scope ends the forward sequence before the reversed one is set up over the same
        // folder; its samples live on in `forward`.
        WavSequence sequence;
        ASSERT_TRUE(sequence.setTempFolder(dir.path()));
        Clip clip(Media("tone.wav"), 1.0, 4.0);
        Reports reports;
        ASSERT_TRUE(Load(clip, sequence, reports));
        forward = trackSamples(sequence);
    }
    WavSequence sequence;
    ASSERT_TRUE(sequence.setTempFolder(dir.path()));
    Clip clip(Media("tone.wav"), 1.0, 4.0);
    ASSERT_TRUE(clip.speed->setReversePlay(true, true));
    Reports reports;
    ASSERT_TRUE(Load(clip, sequence, reports));
    const auto backward = trackSamples(sequence);
    ASSERT_EQ(2u, backward.size());
    for (size_t c = 0; c < 2; ++c) {
        ASSERT_EQ(132300u, forward[c].size());
        ASSERT_EQ(132300u, backward[c].size());
        for (size_t i = 0; i < 132300; ++i) {
            // Exact equality, not a tolerance: the reversal may only reorder samples. Backward
            // sample 0 is forward sample 132299, the last of 3 s.
            ASSERT_EQ(forward[c][132299 - i], backward[c][i]) << c << " " << i;
        }
    }
    // Only the reversed files (and their thumbs) stay in the cache folder.
    size_t wavFiles = 0;
    for (const auto& entry : fs::directory_iterator(sequence.getTempFolder())) {
        // One wav file per channel; a forward file left over from the reversal would raise the
        // count above 2.
        wavFiles += entry.path().filename().string().rfind("wav", 0) == 0 ? 1 : 0;
    }
    EXPECT_EQ(2u, wavFiles);
    EXPECT_TRUE(std::is_sorted(reports.progress.begin(), reports.progress.end()));
}

TEST_F(LoadAudioTest, DoubleSpeedHalvesTheClipInRateAndTempoMode) {
    struct Case {
        bool rateMode;
        double hz;
        double tolerance;
    };
    // Rate mode plays faster and so doubles the pitch to 880 Hz; tempo mode keeps 440 Hz. The
    // tolerance is 1 % of the pitch.
    for (const Case& c : {Case{true, 880.0, 8.8}, Case{false, 440.0, 4.4}}) {
        SCOPED_TRACE(c.rateMode ? "rate" : "tempo");
        ScratchDir dir;
        WavSequence sequence;
        ASSERT_TRUE(sequence.setTempFolder(dir.path()));
        Clip clip(Media("tone.wav"), 2.0, 6.0);
        clip.speed->setAudioSpeedRate(c.rateMode);
        ASSERT_TRUE(clip.speed->setConstantSpeed(2.0));
        ASSERT_NEAR(2.0, clip.speed->getHandledCuttedDuration(), 1e-6);
        Reports reports;
        ASSERT_TRUE(Load(clip, sequence, reports));
        const auto tracks = trackSamples(sequence);
        ASSERT_EQ(2u, tracks.size());
        EXPECT_EQ(88200u, tracks[0].size());
        EXPECT_NEAR(c.hz, toneHz(tracks[0]), c.tolerance);
        EXPECT_NEAR(c.hz, toneHz(tracks[1]), c.tolerance);
    }
}

TEST_F(LoadAudioTest, ChannelCountsUpToEightLoadAndMoreAreRefused) {
    struct Case {
        std::string name;
        std::string layout;  // empty: a WAV without a channel mask
        int channels;
        bool loads;
    };
    for (const Case& c : {Case{"mono.wav", "", 1, true}, Case{"eight.wav", "7.1", 8, true},
                          Case{"nine.wav", "", 9, false}}) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        std::string channels = "0.5*sin(2*PI*440*t)";
        // An added channel lies 110 Hz above the one before it (440, 550, 660), so the channels
        // differ in content.
        for (int i = 1; i < c.channels; ++i) {
            channels += "|0.5*sin(2*PI*" + std::to_string(440 + 110 * i) + "*t)";
        }
        std::vector<std::string> args = {"-f", "lavfi", "-i",
                                         "aevalsrc=" + channels + (c.layout.empty() ? "" : ":c=" + c.layout) +
                                             ":s=44100:d=1"};
        args.push_back(dir / c.name);
        ASSERT_TRUE(fwtest::RunFfmpeg(args));
        WavSequence sequence;
        ASSERT_TRUE(sequence.setTempFolder(dir.path()));
        Clip clip(dir / c.name, 0.0, 0.0);
        Reports reports;
        LogCapture log;
        EXPECT_EQ(c.loads, Load(clip, sequence, reports));
        EXPECT_EQ(c.loads ? static_cast<size_t>(c.channels) : 0u, sequence.getTrackCount());
        if (c.loads) {
            EXPECT_EQ(44100, sequence.getTrack(0)->getLength());
            EXPECT_FALSE(sequence.getChannelName(0).empty());
        } else {
            EXPECT_TRUE(log.Has(LOG_ERROR, "at most 8 can be edited"));
        }
    }
}

TEST_F(LoadAudioTest, RefusedStartsNeitherThreadNorReport) {
    ScratchDir dir;
    Clip clip(Media("tone.wav"), 1.0, 3.0);
    Reports reports;
    LoadAudio loader;
    reports.attach(loader);
    LogCapture log;
    {
        WavSequence noFolder;  // never given a cache folder
        EXPECT_FALSE(loader.load(clip.block.get(), &noFolder, 0.0, CutNone));
        EXPECT_TRUE(log.Has(LOG_WARN, "audio-log:cacheFilePath  fail"));
    }
    WavSequence sequence;
    ASSERT_TRUE(sequence.setTempFolder(dir.path()));
    // The clip was built from a usable file, so its range stays valid while its path now leads
    // nowhere. The loader is the one that was refused before, so a refusal must leave it usable.
    clip.resource->ResetPaht((dir / "missing.wav").c_str());
    EXPECT_FALSE(loader.load(clip.block.get(), &sequence, 0.0, CutNone));
    EXPECT_TRUE(log.Has(LOG_WARN, "fileName  fail: " + (dir / "missing.wav")));
    loader.cancel();
    EXPECT_TRUE(reports.results.empty());
    EXPECT_TRUE(reports.progress.empty());
}

TEST_F(LoadAudioTest, UnusableSourcesReportFalseOnceAndLeaveNoTracks) {
    ScratchDir dir;
    {
        std::ofstream random(dir / "random.bin", std::ios::binary);
        std::mt19937 generator(7);
        for (int i = 0; i < 20000; ++i) {
            random.put(static_cast<char>(generator()));
        }
    }
    ASSERT_TRUE(fwtest::MakeVideoOnly(dir / "video.mp4", 1.0));
    // The name contains concat protocol syntax and the text is an ffconcat script, yet neither may
    // lead to other files being joined: the load has to fail at opening.
    ASSERT_TRUE(fwtest::WriteText(dir / "concat:a|b", "ffconcat version 1.0\nfile a.wav\nfile b.wav\n"));
    struct Case {
        std::string file;
        std::string logged;
    };
    for (const Case& c : {Case{"random.bin", "Decoder: Failed to open media"},
                          Case{"video.mp4", "Decoder: Failed to find best stream"},
                          Case{"concat:a|b", "Decoder: Failed to open media"}}) {
        SCOPED_TRACE(c.file);
        WavSequence sequence;
        ASSERT_TRUE(sequence.setTempFolder(dir.path()));
        // Built over usable media and redirected afterwards, so that the Clip itself can be made
        // and the failure comes from the load.
        Clip clip(Media("tone.wav"), 1.0, 3.0);
        clip.resource->ResetPaht((dir / c.file).c_str());
        Reports reports;
        LogCapture log;
        EXPECT_FALSE(Load(clip, sequence, reports));
        EXPECT_EQ(0u, sequence.getTrackCount());
        EXPECT_TRUE(log.Has(LOG_WARN, c.logged));
    }
}

TEST_F(LoadAudioTest, ATruncatedFileLoadsWhatDecodesWithAWarning) {
    ScratchDir dir;
    const auto size = fs::file_size(Media("tone.mp3"));
    fs::copy_file(Media("tone.mp3"), dir / "cut.mp3");
    // Half of a file with a constant bit rate holds about 5 of the 10 s. The range starts at 3.0,
    // so about 2 s are left to load, which the bounds of 1 s and 3 s below allow for.
    fs::resize_file(dir / "cut.mp3", size / 2);
    WavSequence sequence;
    ASSERT_TRUE(sequence.setTempFolder(dir.path()));
    Clip clip(Media("tone.mp3"), 3.0, 8.0);  // the range runs past the half that is left
    // The clip is made from the whole file, as 8.0 lies past the end of the cut one.
    clip.resource->ResetPaht((dir / "cut.mp3").c_str());
    Reports reports;
    LogCapture log;
    ASSERT_TRUE(Load(clip, sequence, reports));
    ASSERT_EQ(2u, sequence.getTrackCount());
    const int64_t length = sequence.getTrack(0)->getLength();
    EXPECT_GT(length, kLoadAudioRate * 1);
    EXPECT_LT(length, kLoadAudioRate * 3);
    EXPECT_TRUE(log.Has(LOG_WARN, "ends before the clip's range"));
}

TEST_F(LoadAudioTest, CancelReportsFalseOnceAndLeavesNoTracks) {
    ScratchDir dir;
    WavSequence sequence;
    ASSERT_TRUE(sequence.setTempFolder(dir.path()));
    Clip clip(Media("tone.m4a"), 0.0, 0.0);
    Reports reports;
    LoadAudio loader;
    reports.attach(loader);
    ASSERT_TRUE(loader.load(clip.block.get(), &sequence, 0.0, CutNone));
    // Cancel once decoding has begun.
    for (int i = 0; i < 5000; ++i) {
        {
            // The loader appends to `progress` meanwhile, so looking at it needs the lock. The
            // loop gives up after 5000 sleeps of at least 1 ms and cancels anyway.
            std::lock_guard lock(reports.mutex);
            if (!reports.progress.empty()) {
                break;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // cancel() must have waited for the false result: it is read below without lock or wait.
    loader.cancel();
    ASSERT_EQ(1u, reports.results.size());
    EXPECT_FALSE(reports.results[0]);
    EXPECT_EQ(0u, sequence.getTrackCount());
}

TEST_F(LoadAudioTest, AClipUnderASecondReportsFiniteProgress) {
    ScratchDir dir;
    ASSERT_TRUE(fwtest::RunFfmpeg({"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=0.3", "-ac",
                                   "2", "-f", "adts", dir / "short.aac"}));
    WavSequence sequence;
    ASSERT_TRUE(sequence.setTempFolder(dir.path()));
    Clip clip(dir / "short.aac", 0.0, 0.0);
    Reports reports;
    ASSERT_TRUE(Load(clip, sequence, reports));
    ASSERT_FALSE(reports.progress.empty());
    // 0.3 s is zero whole seconds, so progress computed from those would divide by zero and give
    // infinity or NaN; isfinite() comes first to name that failure.
    for (const double value : reports.progress) {
        ASSERT_TRUE(std::isfinite(value));
        ASSERT_GE(value, 0.0);
        ASSERT_LE(value, 1.0);
    }
    EXPECT_TRUE(std::is_sorted(reports.progress.begin(), reports.progress.end()));
}

}  // namespace
