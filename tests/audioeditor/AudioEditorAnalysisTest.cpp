// The audio editor facade's analysis steps over the real analysis run, store, commands and undo
// manager, with clips of real probed media.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "EditorSupport.h"
#include "audioeditor/WavSequence.h"
#include "support/MediaFixtures.h"

namespace fs = std::filesystem;
using namespace editortest;
using namespace std::chrono_literals;

namespace {

using Floats = std::vector<float>;

// One report of the update callback: whether the lists are shown, and the lists.
struct Update {
    bool shown = false;
    Floats onsets, beats, quiets;
    bool operator==(const Update&) const = default;
};

// The analysis reports of one editor. With `holdFirstRun` set, the first progress report keeps the
// worker waiting until the analysis has been told to abort, so a run is surely in progress while the
// test acts on it.
struct AnalysisRecorder {
    std::mutex mutex;
    std::vector<Update> updates;
    std::vector<bool> results;
    std::vector<double> progress;
    std::vector<std::string> order;  // "update" / "result"
    std::atomic<bool> holdFirstRun{false};
    std::atomic<bool> held{false};
    AudioEditor* editor = nullptr;

    static AnalysisRecorder& of(void* user) { return *static_cast<AnalysisRecorder*>(user); }

    void attach(AudioEditor& e) {
        editor = &e;
        e.setAubioAnalyzeProgressCallback([](double v, void* u) { of(u).onProgress(v); }, this);
        e.setAubioAnalyzeResultCallback(
            [](bool ok, void* u) {
                std::lock_guard lock(of(u).mutex);
                of(u).results.push_back(ok);
                of(u).order.emplace_back("result");
            },
            this);
        e.setAubioAnalyzeUpdateCallback(
            [](bool shown, Floats onsets, Floats beats, Floats quiets, void* u) {
                std::lock_guard lock(of(u).mutex);
                of(u).updates.push_back({shown, std::move(onsets), std::move(beats), std::move(quiets)});
                of(u).order.emplace_back("update");
            },
            this);
    }
    void onProgress(double value) {
        {
            std::lock_guard lock(mutex);
            progress.push_back(value);
        }
        if (holdFirstRun.exchange(false)) {
            held = true;
            const auto until = std::chrono::steady_clock::now() + 30s;
            while (!editor->getAnalysis()->isAborted() && std::chrono::steady_clock::now() < until) {
                std::this_thread::sleep_for(1ms);
            }
        }
    }
    bool waitHeld() {
        const auto until = std::chrono::steady_clock::now() + 30s;
        while (!held && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(1ms);
        }
        return held;
    }
    // Starts a run and returns once its worker is held at the first progress report.
    bool startHeld(AudioAnalysisParameter p) {
        holdFirstRun = true;
        editor->audioAnalysis(std::move(p));
        return waitHeld();
    }
    void reset() {
        std::lock_guard lock(mutex);
        updates.clear(), results.clear(), progress.clear(), order.clear();
    }
};

class AudioEditorAnalysisTest : public ::testing::Test {
protected:
    AudioEditorAnalysisTest() { setenv("FW_AUDIO_OUTPUT", "null", 1); }

    static void SetUpTestSuite() {
        media_ = new fwtest::TempFolder();
        // 5 s of stereo: a 10 ms 1 kHz click every 0.5 s for 4 s, then silence.
        ASSERT_TRUE(fwtest::RunFfmpeg(
            {"-f", "lavfi", "-i",
             "aevalsrc=0.8*sin(2*PI*1000*t)*lt(mod(t\\,0.5)\\,0.01)*lt(t\\,4)|0.8*sin(2*PI*1000*t)*lt(mod(t\\,0.5)\\,"
             "0.01)*lt(t\\,4):s=44100:d=5",
             "-c:a", "pcm_f32le", Media("clicks.wav")}));
    }
    static void TearDownTestSuite() {
        delete media_;
        media_ = nullptr;
    }
    static std::string Media(const std::string& name) { return media_->File(name); }

    // Onsets and quiet stretches (0.2 s and longer).
    static AudioAnalysisParameter onsetsAndQuiet() {
        AudioAnalysisParameter p;
        p.detectOnsets = true;
        p.detectQuiet = true;
        return p;
    }
    // Only quiet stretches of 0.6 s and longer: the one after the last click.
    static AudioAnalysisParameter longQuiet() {
        AudioAnalysisParameter p;
        p.detectQuiet = true;
        p.quietMinSeconds = 0.6f;
        return p;
    }
    static AudioAnalysisParameter everything() {
        AudioAnalysisParameter p = onsetsAndQuiet();
        p.detectBeats = true;
        return p;
    }

    // Runs an analysis to its end; the update that showed its results.
    static Update runToEnd(AudioEditor& editor, AnalysisRecorder& a, AudioAnalysisParameter p) {
        a.reset();
        editor.audioAnalysis(std::move(p));
        editor.getAnalysis()->join();
        std::lock_guard lock(a.mutex);
        EXPECT_EQ((std::vector<bool>{true}), a.results);
        if (a.updates.empty()) {
            ADD_FAILURE() << "no update";
            return {};
        }
        EXPECT_TRUE(a.updates.back().shown);
        return a.updates.back();
    }

    static fwtest::TempFolder* media_;
};

fwtest::TempFolder* AudioEditorAnalysisTest::media_ = nullptr;

TEST_F(AudioEditorAnalysisTest, TwoRunsThenUndoShowTheFirstRunAgainAndMakeItCurrent) {
    LoadedEditor e(Media("clicks.wav"));
    ASSERT_TRUE(e.loaded);
    AnalysisRecorder a;
    a.attach(e.editor);

    const Update first = runToEnd(e.editor, a, onsetsAndQuiet());
    // The clicks of the first 4 s (the one at 0 may be missed) and the silence between them.
    EXPECT_GE(first.onsets.size(), 7u);
    EXPECT_LE(first.onsets.size(), 8u);
    EXPECT_TRUE(first.beats.empty());
    ASSERT_GE(first.quiets.size(), 2u);
    EXPECT_EQ(0u, first.quiets.size() % 2);
    {
        std::lock_guard lock(a.mutex);
        EXPECT_EQ((std::vector<std::string>{"update", "result"}), a.order);
        ASSERT_FALSE(a.progress.empty());
        EXPECT_GT(a.progress.back(), 0.9);
    }

    const Update second = runToEnd(e.editor, a, longQuiet());
    EXPECT_TRUE(second.onsets.empty());
    ASSERT_EQ(2u, second.quiets.size());
    EXPECT_NEAR(3.51, second.quiets[0], 0.05);  // after the last click
    EXPECT_NEAR(5.0, second.quiets[1], 0.05);
    {
        // The second step hides the first run's results before it shows its own.
        std::lock_guard lock(a.mutex);
        ASSERT_EQ(2u, a.updates.size());
        EXPECT_EQ((Update{false, first.onsets, first.beats, first.quiets}), a.updates[0]);
        EXPECT_EQ(second, a.updates[1]);
    }

    a.reset();
    e.editor.undo();
    {
        std::lock_guard lock(a.mutex);
        ASSERT_EQ(2u, a.updates.size());
        EXPECT_EQ((Update{false, second.onsets, second.beats, second.quiets}), a.updates[0]);
        EXPECT_EQ(first, a.updates[1]);
        EXPECT_TRUE(a.results.empty());
    }

    // The first run is the current one again: a fade hides its results, and undoing the fade shows
    // them once more.
    a.reset();
    e.recorder.reset();
    ASSERT_TRUE(e.editor.audioFadeIn(0.0, 1.0));
    ASSERT_TRUE(e.recorder.waitUntil([&] { return !e.recorder.effectResults.empty(); }));
    EXPECT_TRUE(e.recorder.effectResults.front());
    {
        std::lock_guard lock(a.mutex);
        ASSERT_EQ(1u, a.updates.size());
        EXPECT_EQ((Update{false, first.onsets, first.beats, first.quiets}), a.updates[0]);
    }
    a.reset();
    e.editor.undo();
    {
        std::lock_guard lock(a.mutex);
        ASSERT_EQ(1u, a.updates.size());
        EXPECT_EQ(first, a.updates[0]);
    }
}

TEST_F(AudioEditorAnalysisTest, GainKeepsShownResultsAndFadeHidesThem) {
    LoadedEditor e(Media("clicks.wav"));
    ASSERT_TRUE(e.loaded);
    AnalysisRecorder a;
    a.attach(e.editor);
    const Update shown = runToEnd(e.editor, a, onsetsAndQuiet());
    Recorder& r = e.recorder;

    struct Case {
        const char* name;
        bool (AudioEditor::*job)(double, double);
        bool hides;
    };
    // The gain steps come first, so the results are still shown when the fades run.
    const Case cases[] = {
        {"up", &AudioEditor::audioUpDb, false},
        {"down", &AudioEditor::audioDownDb, false},
        {"fade out", &AudioEditor::audioFadeOut, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        a.reset();
        r.reset();
        ASSERT_TRUE((e.editor.*c.job)(3.0, 5.0));
        ASSERT_TRUE(r.waitUntil([&] { return !r.effectResults.empty(); }));
        EXPECT_TRUE(r.effectResults.front());
        std::lock_guard lock(a.mutex);
        if (c.hides) {
            ASSERT_EQ(1u, a.updates.size());
            EXPECT_EQ((Update{false, shown.onsets, shown.beats, shown.quiets}), a.updates[0]);
        } else {
            EXPECT_TRUE(a.updates.empty());
        }
    }
    // Hidden: a second fade has nothing to hide.
    a.reset();
    r.reset();
    ASSERT_TRUE(e.editor.audioFadeIn(0.0, 1.0));
    ASSERT_TRUE(r.waitUntil([&] { return !r.effectResults.empty(); }));
    std::lock_guard lock(a.mutex);
    EXPECT_TRUE(a.updates.empty());
}

TEST_F(AudioEditorAnalysisTest, AbortReportsFalseRecordsNothingAndRefusesEditsMeanwhile) {
    LoadedEditor e(Media("clicks.wav"));
    ASSERT_TRUE(e.loaded);
    AnalysisRecorder a;
    a.attach(e.editor);
    Recorder& r = e.recorder;
    r.reset();
    ASSERT_TRUE(a.startHeld(everything()));
    // The run reads the audio: edits, undo and jobs wait for its end.
    EXPECT_FALSE(e.editor.deleteAudio(1.0, 2.0, {}, {}));
    EXPECT_FALSE(e.editor.audioUpDb(1.0, 2.0));
    e.editor.abortAudioAnalysis();
    {
        std::lock_guard lock(a.mutex);
        EXPECT_EQ((std::vector<bool>{false}), a.results);
        EXPECT_TRUE(a.updates.empty());
    }
    {
        std::lock_guard lock(r.mutex);
        EXPECT_TRUE(r.statuses.empty());  // nothing went on the undo stack
    }
    e.editor.abortAudioAnalysis();  // ended: nothing more
    EXPECT_EQ(1u, a.results.size());
    // Undo has nothing to take back; an edit is accepted again and undone alone.
    e.editor.undo();
    EXPECT_TRUE(a.updates.empty());
    EXPECT_TRUE(e.editor.deleteAudio(1.0, 2.0, {}, {}));
    e.editor.undo();
    EXPECT_NEAR(5.0, e.editor.getDuration(), 1e-9);
    std::lock_guard lock(a.mutex);
    EXPECT_TRUE(a.updates.empty());
}

TEST_F(AudioEditorAnalysisTest, NewAnalysisWaitsForTheRunningOneToEnd) {
    LoadedEditor e(Media("clicks.wav"));
    ASSERT_TRUE(e.loaded);
    AnalysisRecorder a;
    a.attach(e.editor);
    ASSERT_TRUE(a.startHeld(everything()));
    e.editor.audioAnalysis(longQuiet());
    {
        // The first run has ended (and reported false) by the time the call returns.
        std::lock_guard lock(a.mutex);
        EXPECT_EQ((std::vector<bool>{false}), a.results);
        EXPECT_TRUE(a.updates.empty());
    }
    e.editor.getAnalysis()->join();
    {
        std::lock_guard lock(a.mutex);
        EXPECT_EQ((std::vector<bool>{false, true}), a.results);
        ASSERT_EQ(1u, a.updates.size());
        EXPECT_TRUE(a.updates[0].shown);
        EXPECT_EQ(2u, a.updates[0].quiets.size());
    }
    // Only the second run is on the undo stack: one undo hides it, a second one finds nothing.
    a.reset();
    e.editor.undo();
    e.editor.undo();
    std::lock_guard lock(a.mutex);
    ASSERT_EQ(1u, a.updates.size());
    EXPECT_FALSE(a.updates[0].shown);
}

TEST_F(AudioEditorAnalysisTest, DeletingTheEditorDuringAnAnalysisReturnsPromptly) {
    std::string cache;
    AnalysisRecorder a;
    {
        auto e = std::make_unique<LoadedEditor>(Media("clicks.wav"));
        ASSERT_TRUE(e->loaded);
        cache = e->editor.getSequence()->getTempFolder();
        a.attach(e->editor);
        ASSERT_TRUE(a.startHeld(everything()));
        const auto begin = std::chrono::steady_clock::now();
        e.reset();
        EXPECT_LT(std::chrono::steady_clock::now() - begin, 3s);
    }
    // Stopped, not completed, and the cache folder (with the beat stage's file) is gone.
    EXPECT_FALSE(fs::exists(cache));
    std::lock_guard lock(a.mutex);
    EXPECT_EQ((std::vector<bool>{false}), a.results);
    EXPECT_TRUE(a.updates.empty());
}

}  // namespace
