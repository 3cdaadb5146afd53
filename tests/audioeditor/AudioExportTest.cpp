// The WAV export over real cache files, and the facade's choice between handing back the media
// file and writing a new one over real probed clips.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "EditSupport.h"
#include "EditorSupport.h"
#include "audioeditor/AudioEqualizer.h"
#include "audioeditor/AudioExport.h"
#include "audioeditor/WavSequence.h"
#include "audioeditor/WavWriter.h"
#include "base/FileUtil.h"
#include "support/MediaFixtures.h"

namespace fs = std::filesystem;
using namespace editortest;

namespace {

// One second of audio at 44100 Hz.
constexpr int64_t kFrames = 44100;

// The reports of one exporter.
struct ExportReports {
    // Both callbacks capture this, so the object must stay at one address for as long as the
    // exporter can report. The reports may come from the export's own thread, hence the mutex. A
    // test that wants its own progressCallback must set it after this constructor, which would
    // overwrite it.
    explicit ExportReports(AudioExport& exporter) {
        exporter.progressCallback = [this](double value) {
            std::lock_guard lock(mutex);
            progress.push_back(value);
        };
        exporter.resultCallback = [this](bool ok, std::string path) {
            std::lock_guard lock(mutex);
            results.emplace_back(ok, std::move(path));
            changed.notify_all();
        };
    }
    // The predicate is checked before sleeping, so a result that arrived earlier is not missed.
    // After 60 seconds without one the pair holds "no result", which a test can tell apart from a
    // reported failure with its empty path.
    std::pair<bool, std::string> wait() {
        std::unique_lock lock(mutex);
        changed.wait_for(lock, std::chrono::seconds(60), [this] { return !results.empty(); });
        return results.empty() ? std::pair<bool, std::string>{false, "no result"} : results.front();
    }
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<double> progress;
    std::vector<std::pair<bool, std::string>> results;
};

// Interleaved frames of `channels` channels, one vector per channel.
std::vector<std::vector<float>> deinterleave(const std::vector<float>& samples, size_t channels) {
    // Sample i belongs to channel i % channels: with 3 channels, sample 7 goes to channel 1. An
    // incomplete last frame would leave the first channels one sample longer than the others.
    std::vector<std::vector<float>> out(channels);
    for (size_t i = 0; i < samples.size(); ++i) {
        out[i % channels].push_back(samples[i]);
    }
    return out;
}

TEST(AudioExportTest, NamesTakeTheNextFreeNumberAndDropAnOldSuffix) {
    struct Case {
        std::string source;
        std::vector<std::string> existing;
        std::string expected;
    };
    // The lowest free number wins: with 0 and 2 taken the name gets 1, not 3. A suffix is dropped
    // when digits or nothing follow "-export-", so "x7" stays in the name. For "a.b-export-12.mov"
    // just the last extension goes.
    const std::vector<Case> cases = {
        {"/media/song.mp3", {"song-export-0.wav"}, "song-export-1.wav"},
        {"/media/song.mp3", {"song-export-0.wav", "song-export-2.wav"}, "song-export-1.wav"},
        {"/media/take-export-7.wav", {}, "take-export-0.wav"},
        {"/media/take-export-.wav", {}, "take-export-0.wav"},
        {"/media/take-export-x7.wav", {}, "take-export-x7-export-0.wav"},
        {"/media/a.b-export-12.mov", {}, "a.b-export-0.wav"},
    };
    ScratchDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        const std::string folder = dir / "out";
        // Emptied for each case, because a leftover song-export-1.wav from the first case would
        // push the second one to number 3.
        fs::remove_all(folder);
        fs::create_directories(folder);
        for (const std::string& name : c.existing) {
            ASSERT_TRUE(fwtest::WriteText(folder + "/" + name, "keep"));
        }
        edittest::EditSequence s(dir.path(), 1, 100);
        // The test does not create this file. The samples come from the sequence, and the path
        // supplies the name of the export.
        s.sequence.setSourcePath(c.source);
        AudioExport exporter;
        ExportReports reports(exporter);
        ASSERT_EQ(0, exporter.exportWav(nullptr, false, &s.sequence, nullptr, folder));  // no "/" at the end
        const auto [ok, path] = reports.wait();
        EXPECT_TRUE(ok);
        EXPECT_EQ(folder + "/" + c.expected, path);
        // The old files must still hold their text, which shows that the export took a new name
        // instead of overwriting one.
        for (const std::string& name : c.existing) {
            EXPECT_EQ("keep", ReadFileToString(folder + "/" + name)) << name;
        }
    }
}

TEST(AudioExportTest, EmptyFolderIsRefusedWithoutAReport) {
    ScratchDir dir;
    edittest::EditSequence s(dir.path(), 1, 100);
    AudioExport exporter;
    ExportReports reports(exporter);
    // An empty folder is refused through the return value alone, with no callback. The cancel that
    // follows has no task to stop and must not produce a report either.
    EXPECT_EQ(-1, exporter.exportWav(nullptr, false, &s.sequence, nullptr, ""));
    exporter.cancel();
    EXPECT_TRUE(reports.results.empty());
    EXPECT_TRUE(reports.progress.empty());
}

TEST(AudioExportTest, TrackSwitchesAndVolumesShapeTheChannels) {
    ScratchDir dir;
    edittest::EditSequence s(dir.path(), 3, kFrames);
    s.sequence.setSourcePath("/media/three.wav");
    s.sequence.setTrackEnabled(0, false);
    s.sequence.setTrackVolume(1, 0.5f);
    AudioExport exporter;
    ExportReports reports(exporter);
    // The folder ends in "/" here, and the expected path shows that no second one is added.
    ASSERT_EQ(0, exporter.exportWav(nullptr, false, &s.sequence, nullptr, dir.path() + "/"));
    const auto [ok, path] = reports.wait();
    ASSERT_TRUE(ok);
    EXPECT_EQ(dir / "three-export-0.wav", path);
    const auto channels = deinterleave(readFloatWav(path), 3);
    ASSERT_EQ(static_cast<size_t>(kFrames), channels[0].size());
    // The channel 0 check alone would accept a last frame cut short, so the total count is
    // compared as well.
    ASSERT_EQ(channels[0].size() * 3, readFloatWav(path).size());
    const auto one = edittest::distinctSamples(kFrames, 1);
    const auto two = edittest::distinctSamples(kFrames, 2);
    // A disabled track keeps its channel and is written as zeros, so the file still has three
    // channels.
    EXPECT_TRUE(std::all_of(channels[0].begin(), channels[0].end(), [](float v) { return v == 0.0f; }));
    for (size_t i = 0; i < channels[1].size(); ++i) {
        // Exact comparison works because halving a float of ordinary size loses no bits. A factor
        // such as 0.3 would need a tolerance.
        ASSERT_EQ(one[i] * 0.5f, channels[1][i]) << i;
        ASSERT_EQ(two[i], channels[2][i]) << i;
    }
    EXPECT_TRUE(std::is_sorted(reports.progress.begin(), reports.progress.end()));
    EXPECT_DOUBLE_EQ(1.0, reports.progress.back());
}

TEST(AudioExportTest, EqualiserKeepsTheLengthAndTheTail) {
    ScratchDir dir;
    // 44223 frames are 172 hops of 256 and 191 left over, so the end of the file is right only if
    // the export flushes the equalizer.
    edittest::EditSequence s(dir.path(), 2, kFrames + 123);
    AudioEqualizer editorEqualizer;
    editorEqualizer.setEnabled(true);  // every band flat
    AudioExport exporter;
    ExportReports reports(exporter);
    ASSERT_EQ(0, exporter.exportWav(nullptr, false, &s.sequence, &editorEqualizer, dir.path()));
    const auto [ok, path] = reports.wait();
    ASSERT_TRUE(ok);
    const auto channels = deinterleave(readFloatWav(path), 2);
    ASSERT_EQ(static_cast<size_t>(kFrames + 123), channels[0].size());
    for (size_t c = 0; c < 2; ++c) {
        // The tolerance below grows with the sample (0.003 for a sample of 0.5), so it relies on
        // input that is not negative.
        const auto input = edittest::distinctSamples(kFrames + 123, static_cast<int>(c));
        for (size_t i = 0; i < input.size(); ++i) {
            // A flat curve scales by the window's overlap sum, within half a percent of 1.
            ASSERT_NEAR(input[i], channels[c][i], 0.006 * input[i]) << "channel " << c << " frame " << i;
        }
    }
}

TEST(AudioExportTest, CancelAndWriteFailureLeaveNoFile) {
    ScratchDir dir;
    // Four seconds are long enough for the progress to pass 0.3 before the end and for a third
    // block to be written.
    edittest::EditSequence s(dir.path(), 2, 4 * kFrames);
    s.sequence.setSourcePath("/media/gone.wav");
    {
        AudioExport exporter;
        ExportReports reports(exporter);
        // Replaces the callback that ExportReports installed, so this has to come after it. The
        // result callback stays in place for wait().
        exporter.progressCallback = [&](double value) {
            if (value > 0.3) {
                exporter.cancel();  // from the task's own report: only asks
            }
        };
        ASSERT_EQ(0, exporter.exportWav(nullptr, false, &s.sequence, nullptr, dir.path()));
        EXPECT_EQ((std::pair<bool, std::string>{false, ""}), reports.wait());
    }
    EXPECT_FALSE(fs::exists(dir / "gone-export-0.wav"));
    {
        AudioExport exporter;
        ExportReports reports(exporter);
        int calls = 0;
        // The first two blocks reach the file and the third fails, so there is a partly written
        // file to remove.
        exporter.blockWriter = [&](WavWriter& writer, const void* data, int32_t bytes) -> int64_t {
            return ++calls == 3 ? -1 : writer.write(data, bytes);
        };
        ASSERT_EQ(0, exporter.exportWav(nullptr, false, &s.sequence, nullptr, dir.path()));
        EXPECT_EQ((std::pair<bool, std::string>{false, ""}), reports.wait());
        // Exactly three calls: the export stops writing after the failure. The plain int can be
        // read here because the result was handed over under the mutex that wait() takes.
        EXPECT_EQ(3, calls);
    }
    EXPECT_FALSE(fs::exists(dir / "gone-export-0.wav"));
    // A folder that does not take the file reports the failure too.
    AudioExport exporter;
    ExportReports reports(exporter);
    // Unlike an empty folder name, a missing folder is accepted with 0, and the failure arrives
    // through the result callback.
    ASSERT_EQ(0, exporter.exportWav(nullptr, false, &s.sequence, nullptr, dir / "missing"));
    EXPECT_EQ((std::pair<bool, std::string>{false, ""}), reports.wait());
}

class AudioExportShortcutTest : public ::testing::Test {
protected:
    // Runs before each test body, so the variable is set before the test creates its editor. The
    // last argument replaces a value that is already set.
    AudioExportShortcutTest() { setenv("FW_AUDIO_OUTPUT", "null", 1); }
    static void SetUpTestSuite() {
        media_ = new fwtest::TempFolder();
        ASSERT_TRUE(fwtest::RunFfmpeg(
            {"-f", "lavfi", "-i", "aevalsrc=0.5*sin(2*PI*440*t)|0.5*sin(2*PI*550*t):s=44100:d=3", "-c:a", "pcm_f32le",
             media_->File("short.wav")}));
    }
    static void TearDownTestSuite() {
        delete media_;
        media_ = nullptr;
    }
    // Shared by the tests of the suite: made once before the first one, deleted after the last.
    static fwtest::TempFolder* media_;
};

fwtest::TempFolder* AudioExportShortcutTest::media_ = nullptr;

TEST_F(AudioExportShortcutTest, UneditedWholeClipHandsBackTheMediaFileOnly) {
    struct Case {
        const char* name;
        std::function<void(cliptest::Clip&)> beforeLoad;
        std::function<void(AudioEditor&)> afterLoad;
        bool handedBack;
    };
    const auto none = [](cliptest::Clip&) {};
    const auto nothing = [](AudioEditor&) {};
    // The first case is the baseline, and each other case makes one change to it, so each change
    // has to force a new file on its own.
    const std::vector<Case> cases = {
        {"whole clip", none, nothing, true},
        {"trimmed", [](cliptest::Clip& c) { EXPECT_TRUE(c.speed->Cut(2.0, 0.0)); }, nothing, false},
        {"reversed", [](cliptest::Clip& c) { EXPECT_TRUE(c.speed->setReversePlay(true, true)); }, nothing, false},
        {"clip volume", [](cliptest::Clip& c) { c.audio->setVolume(0.5f); }, nothing, false},
        {"track off", none, [](AudioEditor& e) { EXPECT_TRUE(e.setTrackEnabled(1, false)); }, false},
        {"track volume", none, [](AudioEditor& e) { e.setTrackVolume(0, 0.5f); }, false},
        {"equaliser", none, [](AudioEditor& e) { e.setEQEnabled(true); }, false},
    };
    const std::string media = media_->File("short.wav");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoadedEditor e(media, c.beforeLoad);
        ASSERT_TRUE(e.loaded);
        c.afterLoad(e.editor);
        Recorder& r = e.recorder;
        // Clears what was recorded while loading, so that index 0 below is the result of this
        // export.
        r.reset();
        const std::string out = e.dir / "project";
        fs::create_directories(out);
        ASSERT_EQ(0, e.editor.applyExport(out, true));
        ASSERT_TRUE(r.waitUntil([&] { return !r.exportResults.empty(); }));
        ASSERT_TRUE(r.exportResults[0].first);
        if (c.handedBack) {
            EXPECT_EQ(media, r.exportResults[0].second);
            EXPECT_EQ(std::vector<double>{0.99}, r.exportProgress);
            // When the media file is handed back, the result arrives on the calling thread and
            // nothing is written to the folder. A real export reports from another thread.
            EXPECT_EQ(std::this_thread::get_id(), r.exportResultThread);
            EXPECT_TRUE(fs::is_empty(out));
        } else {
            EXPECT_EQ(out + "/short-export-0.wav", r.exportResults[0].second);
            EXPECT_NE(std::this_thread::get_id(), r.exportResultThread);
            const double seconds = e.editor.getDuration();
            // Two floats per stereo frame: 3 seconds would give 132300 frames and 264600 floats.
            // Rounding keeps a duration that lies just under a whole frame from losing that frame.
            EXPECT_EQ(static_cast<size_t>(std::llround(seconds * 44100)) * 2,
                      readFloatWav(r.exportResults[0].second).size());
        }
    }
}

}  // namespace
