/*
 * Runs the audio analysis worker on generated clips and checks what its two callbacks report:
 * rising progress values and one delivery of onset, beat and quiet lists per run. A test attaches
 * a recorder, picks the stages, starts the run and reads the recorder once the worker has ended
 * through join or abortAnalysis. Callbacks go in before the start, and holdAtProgress after the
 * recorder, because it wraps the callback it finds. Where a run must stop at a known point, the
 * worker is held at a progress mark instead of relying on timing.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <mutex>
#include <set>
#include <thread>

#include "AnalysisSupport.h"
#include "audioeditor/AudioAnalysis.h"
#include "audioeditor/WavWriter.h"
#include "support/LogCapture.h"
#include "support/ScratchDir.h"

using namespace analysistest;

namespace {

// Arguments of one updateCallback call. completed is false after an abort or a write error, while
// the lists can still hold what was found before an abort.
struct Delivery {
    bool completed = false;
    std::vector<float> onsets;
    std::vector<float> beats;
    std::vector<float> quiets;
};

// Records what an analysis reports; safe to read after the run has been joined.
struct AudioAnalysisRecorder {
    std::mutex mutex;
    std::vector<double> progress;
    std::vector<Delivery> deliveries;

    // Both callbacks capture this, so the recorder must outlive the run. The tests declare it
    // after the analysis, which destroys it first; ending the run before the scope closes is what
    // keeps the pointer valid.
    void attach(AudioAnalysis& analysis) {
        analysis.progressCallback = [this](double p) {
            std::lock_guard lock(mutex);
            progress.push_back(p);
        };
        analysis.updateCallback = [this](bool completed, std::vector<float> onsets, std::vector<float> beats,
                                         std::vector<float> quiets) {
            std::lock_guard lock(mutex);
            deliveries.push_back({completed, std::move(onsets), std::move(beats), std::move(quiets)});
        };
    }
};

// The thresholds are fixed because the clips are built around them: -40 dB is an amplitude of
// 0.01, and 0.2 s is 8820 samples at 44100 Hz.
AudioAnalysisParameter stages(bool onsets, bool beats, bool quiet) {
    AudioAnalysisParameter p;
    p.detectOnsets = onsets;
    p.detectBeats = beats;
    p.detectQuiet = quiet;
    p.onsetThreshold = 0.9f;
    p.onsetSilenceDb = -70.0f;
    p.quietThresholdDb = -40.0f;
    p.quietMinSeconds = 0.2f;
    return p;
}

// Returns a sorted set, so two listings compare equal whatever order the directory is read in. A
// leftover temporary file shows up as an extra name.
std::set<std::string> listing(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

// Lets a test see the beat stage's temporary file and make its writes fail.
class SeamAnalysis : public AudioAnalysis {
public:
    // The worker calls the virtual writeBeatFile below, so it has to end while this class's
    // override and members still exist. Waiting for the base destructor would be too late.
    ~SeamAnalysis() override { abortAnalysis(); }
    std::vector<std::string> paths;  // the file of every write, with whether it existed
    // Stays false once a write finds no file. It also reads true when no write happened, so check
    // paths along with it.
    bool existed = true;
    // Counts from 1, since writes_ is incremented before the comparison; -1 matches no write.
    int failAtWrite = -1;

protected:
    int64_t writeBeatFile(WavWriter& writer, const std::string& path, const void* data, int32_t bytes) override {
        existed = existed && std::filesystem::exists(path);
        // Consecutive writes to the same path are stored once, so a size of 1 means a single file
        // served the whole run.
        if (paths.empty() || paths.back() != path) {
            paths.push_back(path);
        }
        // The base is not called here, so the failing block is not written and the worker just
        // sees -1.
        if (++writes_ == failAtWrite) {
            return -1;
        }
        return AudioAnalysis::writeBeatFile(writer, path, data, bytes);
    }

private:
    int writes_ = 0;
};

// The first time the progress passes `mark`, the worker waits until the abort flag is raised and
// `reached` turns true; the recorder still sees every value.
void holdAtProgress(AudioAnalysis& analysis, double mark, std::atomic<bool>& reached) {
    // Copied before the member is replaced, so the recorder must already be attached; calling an
    // empty std::function would throw.
    auto record = analysis.progressCallback;
    analysis.progressCallback = [&analysis, &reached, record, mark](double p) {
        record(p);
        // exchange returns the old value, so one call alone enters the wait. Values up to the mark
        // leave the flag alone, and a later run with the same callback is not held again.
        if (p > mark && !reached.exchange(true)) {
            while (!analysis.isAborted()) {
                std::this_thread::yield();
            }
        }
    };
}

// Returns once the worker sits at the mark. The clip and stages must let the progress pass that
// mark, or the wait has no end.
void waitUntil(const std::atomic<bool>& reached) {
    while (!reached.load()) {
        std::this_thread::yield();
    }
}

}  // namespace

// A run with no stage still reports back: one completed delivery and no progress value.
TEST(AudioAnalysisRun, NoStageDeliversEmptyListsWithoutReading) {
    AudioAnalysis analysis;
    AudioAnalysisRecorder recorder;
    recorder.attach(analysis);
    // Without a stage the sequence is never touched: a null one is fine.
    analysis.startAnalysis(nullptr, stages(false, false, false));
    analysis.join();
    ASSERT_EQ(recorder.deliveries.size(), 1u);
    EXPECT_TRUE(recorder.deliveries[0].completed);
    EXPECT_TRUE(recorder.deliveries[0].onsets.empty() && recorder.deliveries[0].beats.empty() &&
                recorder.deliveries[0].quiets.empty());
    EXPECT_TRUE(recorder.progress.empty());
}

TEST(AudioAnalysisRun, QuietStageAloneCoversTheWholeProgress) {
    ScratchDir scratch;
    // 1 s of tone, then 0.15 s of silence: shorter than the shortest length, yet reported at the end.
    std::vector<float> samples = makeSamples(scratch / "tone.raw", "0.5*sin(2*PI*440*t)", 44100, 1.0);
    samples.resize(samples.size() + 6615, 0.0f);
    SampleSequence clip(scratch.path(), {samples});
    AudioAnalysis analysis;
    AudioAnalysisRecorder recorder;
    recorder.attach(analysis);
    analysis.startAnalysis(&clip.sequence, stages(false, false, true));
    analysis.join();

    ASSERT_FALSE(recorder.progress.empty());
    EXPECT_TRUE(std::is_sorted(recorder.progress.begin(), recorder.progress.end()));
    // A lone stage spans 0 to 1 by itself, so the first value is near 0 and the last near 1, not
    // near 1/3.
    EXPECT_LT(recorder.progress.front(), 0.05);
    EXPECT_NEAR(recorder.progress.back(), 1.0, 0.03);
    ASSERT_EQ(recorder.deliveries.size(), 1u);
    const Delivery& d = recorder.deliveries[0];
    EXPECT_TRUE(d.completed);
    ASSERT_EQ(d.quiets.size(), 2u);
    // The tolerance is 512 samples, about 0.0116 s, plus a little for float rounding.
    EXPECT_NEAR(d.quiets[0], 1.0, 512 / 44100.0 + 1e-6);
    EXPECT_NEAR(d.quiets[1], 1.15, 512 / 44100.0 + 1e-6);
}

TEST(AudioAnalysisRun, AllStagesOnTenSecondsOfClicks) {
    ScratchDir scratch;
    std::vector<float> samples = makeSamples(scratch / "clicks.raw", clickExpression(120), 44100, 10.0);
    SampleSequence clip(scratch.path(), {samples, samples});
    // Taken once the clip exists, so its own files count as present and the comparison at the end
    // reveals just what the run left behind.
    const auto before = listing(clip.sequence.getTempFolder());
    AudioAnalysis analysis;
    AudioAnalysisRecorder recorder;
    recorder.attach(analysis);
    analysis.startAnalysis(&clip.sequence, stages(true, true, true));
    analysis.join();

    ASSERT_EQ(recorder.deliveries.size(), 1u);
    const Delivery& d = recorder.deliveries[0];
    EXPECT_TRUE(d.completed);
    EXPECT_GE(d.onsets.size(), 18u);
    EXPECT_GE(d.beats.size(), 15u);
    // Quiet stretches come as a flat list of start and end times, so 36 values are 18 stretches.
    // The pair loop below relies on that layout.
    ASSERT_GE(d.quiets.size(), 36u);
    EXPECT_EQ(d.quiets.size() % 2, 0u);
    for (size_t i = 0; i + 1 < d.quiets.size(); i += 2) {
        EXPECT_LT(d.quiets[i], d.quiets[i + 1]);
    }
    const auto& p = recorder.progress;
    EXPECT_TRUE(std::is_sorted(p.begin(), p.end()));
    // Three stages share the progress equally, so some value must fall within 0.01 of each
    // boundary between them.
    for (double mark : {1.0 / 3, 2.0 / 3}) {
        EXPECT_TRUE(std::any_of(p.begin(), p.end(), [&](double v) { return std::abs(v - mark) < 0.01; })) << mark;
    }
    EXPECT_NEAR(p.back(), 1.0, 0.01);
    EXPECT_EQ(listing(clip.sequence.getTempFolder()), before);
}

TEST(AudioAnalysisRun, ShortClipSkipsTheTrackerButMakesAndRemovesItsFile) {
    ScratchDir scratch;
    SampleSequence clip(scratch.path(), {makeSamples(scratch / "c.raw", clickExpression(120), 44100, 1.5)});
    const auto before = listing(clip.sequence.getTempFolder());
    LogCapture log;
    SeamAnalysis analysis;
    AudioAnalysisRecorder recorder;
    recorder.attach(analysis);
    analysis.startAnalysis(&clip.sequence, stages(false, true, false));
    analysis.join();

    // The 1.5 s clip is too short for tracking, yet the run counts as completed and the beat list
    // is empty.
    EXPECT_TRUE(log.Has(LOG_WARN, "audio-log:runBeatTrackThread SequenceDuration is short 1.500000."));
    ASSERT_EQ(analysis.paths.size(), 1u);
    EXPECT_TRUE(analysis.existed);
    // Searching backwards from position 0 can match at the start alone, so a result of 0 means the
    // path begins with this prefix.
    EXPECT_EQ(analysis.paths[0].rfind(clip.sequence.getTempFolder() + "/fn", 0), 0u);
    EXPECT_EQ(std::filesystem::path(analysis.paths[0]).extension(), ".wav");
    EXPECT_EQ(listing(clip.sequence.getTempFolder()), before);
    ASSERT_EQ(recorder.deliveries.size(), 1u);
    EXPECT_TRUE(recorder.deliveries[0].completed);
    EXPECT_TRUE(recorder.deliveries[0].beats.empty());
}

TEST(AudioAnalysisRun, TrackFlagAndVolumeReachTheDetectors) {
    ScratchDir scratch;
    {
        // Clicks on a disabled track: no onsets, one quiet stretch over the whole clip.
        SampleSequence clip(scratch.path(), {makeSamples(scratch / "c.raw", clickExpression(120), 44100, 2.0)});
        clip.sequence.setTrackEnabled(0, false);
        AudioAnalysis analysis;
        AudioAnalysisRecorder recorder;
        recorder.attach(analysis);
        analysis.startAnalysis(&clip.sequence, stages(true, false, true));
        analysis.join();
        ASSERT_EQ(recorder.deliveries.size(), 1u);
        EXPECT_TRUE(recorder.deliveries[0].onsets.empty());
        ASSERT_EQ(recorder.deliveries[0].quiets.size(), 2u);
        EXPECT_FLOAT_EQ(recorder.deliveries[0].quiets[0], 0.0f);
        // Two seconds are 88200 samples, which hold 172 whole blocks of 512 (88064 samples). The
        // stretch therefore ends at about 1.997 s, not at 2.0.
        EXPECT_FLOAT_EQ(recorder.deliveries[0].quiets[1], static_cast<float>(172 * 512 / 44100.0));
    }
    // A 0.02 sine lies at -37 dB: loud at -40 dB, quiet once the track volume halves it.
    struct Case {
        float volume;
        // Counts list values, not stretches: 2 is one start and one end.
        size_t quietValues;
    };
    // The RMS of the sine is 0.02 / sqrt(2) = 0.0141, about -37 dB. At volume 0.5 it drops to
    // about -43 dB, below the -40 dB limit.
    for (const Case c : {Case{1.0f, 0u}, Case{0.5f, 2u}}) {
        SCOPED_TRACE(c.volume);
        SampleSequence clip(scratch.path(), {makeSamples(scratch / "s.raw", "0.02*sin(2*PI*440*t)", 44100, 1.0)});
        clip.sequence.setTrackVolume(0, c.volume);
        AudioAnalysis analysis;
        AudioAnalysisRecorder recorder;
        recorder.attach(analysis);
        analysis.startAnalysis(&clip.sequence, stages(false, false, true));
        analysis.join();
        ASSERT_EQ(recorder.deliveries.size(), 1u);
        EXPECT_EQ(recorder.deliveries[0].quiets.size(), c.quietValues);
    }
}

TEST(AudioAnalysisRun, StartDuringARunEndsItFirst) {
    ScratchDir scratch;
    SampleSequence clip(scratch.path(), {makeSamples(scratch / "c.raw", clickExpression(120), 44100, 20.0)});
    AudioAnalysis analysis;
    AudioAnalysisRecorder recorder;
    std::atomic<bool> reached{false};
    recorder.attach(analysis);
    // The first run waits at 10 % until the second start has raised the abort flag.
    holdAtProgress(analysis, 0.1, reached);
    analysis.startAnalysis(&clip.sequence, stages(true, false, false));
    waitUntil(reached);
    // This call frees the held worker by raising the abort flag. The wrapper is still installed,
    // but reached is already true, so the second run passes the mark without waiting.
    analysis.startAnalysis(&clip.sequence, stages(false, false, true));
    analysis.join();
    ASSERT_EQ(recorder.deliveries.size(), 2u);
    // The deliveries arrive in run order: the aborted run reports first, then the new one, which
    // carries over no onsets.
    EXPECT_FALSE(recorder.deliveries[0].completed);
    EXPECT_TRUE(recorder.deliveries[1].completed);
    EXPECT_TRUE(recorder.deliveries[1].onsets.empty());
    EXPECT_FALSE(recorder.deliveries[1].quiets.empty());
}

TEST(AudioAnalysisRun, AbortDuringOnsetsDeliversTheOnsetsSoFar) {
    ScratchDir scratch;
    SampleSequence clip(scratch.path(), {makeSamples(scratch / "c.raw", clickExpression(120), 44100, 20.0)});
    AudioAnalysis analysis;
    AudioAnalysisRecorder recorder;
    std::atomic<bool> reached{false};
    recorder.attach(analysis);
    // Half-way through the onset stage (1/6 of the whole) the worker waits for the abort.
    holdAtProgress(analysis, 1.0 / 6, reached);
    analysis.startAnalysis(&clip.sequence, stages(true, true, true));
    waitUntil(reached);
    analysis.abortAnalysis();
    // There is no join here: the test relies on abortAnalysis returning after the worker has
    // delivered.
    ASSERT_EQ(recorder.deliveries.size(), 1u);
    const Delivery& d = recorder.deliveries[0];
    EXPECT_FALSE(d.completed);
    EXPECT_TRUE(d.beats.empty());
    EXPECT_TRUE(d.quiets.empty());
    ASSERT_FALSE(d.onsets.empty());
    // Half of the onset stage is about 10 s of the 20 s clip, so the last onset found must lie
    // below 11 s.
    EXPECT_LT(d.onsets.back(), 11.0f);
    EXPECT_GE(d.onsets.size(), 15u);
    // The onset stage ends at 1/3, so a last value below 0.34 shows the beat stage made no real
    // headway.
    EXPECT_LT(recorder.progress.back(), 0.34);
}

TEST(AudioAnalysisRun, WriteFailureDeliversOnceAndRemovesTheFile) {
    ScratchDir scratch;
    SampleSequence clip(scratch.path(), {makeSamples(scratch / "c.raw", clickExpression(120), 44100, 4.0)});
    const auto before = listing(clip.sequence.getTempFolder());
    LogCapture log;
    SeamAnalysis analysis;
    // Set before the start, because the worker reads it without a lock.
    analysis.failAtWrite = 3;
    AudioAnalysisRecorder recorder;
    recorder.attach(analysis);
    analysis.startAnalysis(&clip.sequence, stages(true, true, true));
    analysis.join();
    ASSERT_EQ(recorder.deliveries.size(), 1u);
    const Delivery& d = recorder.deliveries[0];
    EXPECT_FALSE(d.completed);
    // Unlike an abort, a write error discards the onsets too, although their stage was requested
    // and the clip has clicks.
    EXPECT_TRUE(d.onsets.empty() && d.beats.empty() && d.quiets.empty());
    EXPECT_TRUE(log.Has(LOG_WARN, "audio-log:runBeatTrackThread write error"));
    EXPECT_TRUE(log.Has(LOG_WARN, "audio-log:AnalysisCommand error."));
    EXPECT_EQ(listing(clip.sequence.getTempFolder()), before);
}
