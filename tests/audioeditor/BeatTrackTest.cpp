/*
 * Checks the beat tracker from its size arithmetic and mode parsing up to whole runs over
 * generated click tracks. runTracker() hooks both callbacks to a TrackRun, runs the tracker and
 * hands the record to the test, which compares progress, ticks, rewinds and beat times with the
 * known clicks. The size table also explains the runs: the 10 s file at 44100 Hz is a row there
 * and the input of the progress test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "AnalysisSupport.h"
#include "audioeditor/AudioBeatTrack.h"
#include "support/LogCapture.h"
#include "support/ScratchDir.h"

using namespace analysistest;

TEST(BeatTrackSizes, FollowTheFileLengthAndRate) {
    struct Case {
        int64_t samples;
        double rate;
        bool nonCausal;
        BeatTrackSizes expected;
    };
    // The rows fit one tick per 512 samples, rounded down: 441000 / 512 = 861.3 gives 861. The
    // non-causal total adds the induction ticks, 861 + 431 = 1292, while the causal one stays at
    // 861. In the 3 s row the file is shorter than the usual 431 ticks, so the induction drops to
    // 257, one below the 258 file ticks, and the accumulator to 259, one above.
    const Case cases[] = {
        {441000, 44100, true, {861, 431, 862, 20, 103, 20, 104, 86 * 0.0625, 1292}},
        {132300, 44100, true, {258, 257, 259, 20, 103, 20, 104, 86 * 0.0625, 515}},
        {480000, 48000, true, {937, 469, 938, 22, 112, 22, 113, 93 * 0.0625, 1406}},
        {441000, 44100, false, {861, 431, 862, 20, 103, 20, 104, 86 * 0.0625, 861}},
        // 60 s: the induction covers 431 of 5167 ticks, the accumulator twice that.
        {2646000, 44100, true, {5167, 431, 862, 20, 103, 20, 104, 86 * 0.0625, 5598}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.samples) + " at " + std::to_string(c.rate));
        const BeatTrackSizes s = BeatTrackSizes::compute(c.samples, c.rate, c.nonCausal);
        EXPECT_EQ(s.fileTicks, c.expected.fileTicks);
        EXPECT_EQ(s.inductionTicks, c.expected.inductionTicks);
        EXPECT_EQ(s.accSize, c.expected.accSize);
        EXPECT_EQ(s.peakStart, c.expected.peakStart);
        EXPECT_EQ(s.peakEnd, c.expected.peakEnd);
        EXPECT_EQ(s.minPeriod, c.expected.minPeriod);
        EXPECT_EQ(s.maxPeriod, c.expected.maxPeriod);
        EXPECT_DOUBLE_EQ(s.peakSpacing, c.expected.peakSpacing);
        EXPECT_EQ(s.total, c.expected.total);
    }
}

TEST(BeatInductionModes, UnknownModesFallBackToSingle) {
    struct Case {
        std::string requested;
        std::string mode;
        std::string referee;
        // Without a value for the single mode; otherwise the suffix decides, -reset giving true
        // and -regen false.
        std::optional<bool> reset;
        size_t errorLines;
    };
    const Case cases[] = {
        {"fast", "single", "single", std::nullopt, 1},
        {"auto-regen", "auto-regen", "supervised", false, 0},
        {"auto-reset", "auto-reset", "supervised", true, 0},
        {"repeated-regen", "repeated-regen", "repeated", false, 0},
        {"random-reset", "random-reset", "random", true, 0},
        {"givetransitions-regen", "givetransitions-regen", "givetransitions", false, 0},
        {"single", "single", "single", std::nullopt, 0},
        {"groundtruth", "single", "single", std::nullopt, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.requested);
        const BeatInductionMode m = BeatInductionMode::choose(c.requested);
        EXPECT_EQ(m.mode, c.mode);
        EXPECT_EQ(m.refereeMode, c.referee);
        EXPECT_EQ(m.resetAfterNewInduction, c.reset);
        EXPECT_EQ(m.errorLines.size(), c.errorLines);
        // The request line quotes the mode after the fallback, so asking for "fast" reads as
        // "single" here.
        EXPECT_EQ(m.requestLine, "Requested induction in \"" + c.mode + "\" operation");
    }
    EXPECT_EQ(BeatInductionMode::choose("fast").errorLines.back(),
              "Induction Mode: re-define induction_mode value as one of the following: \"single\", "
              "\"repeated-reset\", \"repeated-regen\", \"random-reset\", \"random-regen\", \"auto-reset\", "
              "\"auto-regen\", \"givetransitions-reset\", \"givetransitions-regen\" -> \"single\" assumed.");
}

namespace {

struct TrackRun {
    std::vector<double> progress;
    // Counted rather than flagged, so that no delivery, one delivery and a repeated one can be
    // told apart.
    int results = 0;
    bool completed = false;
    std::vector<float> beats;
    int64_t ticks = 0;
    int rewinds = 0;
};

// The callbacks write into the local record by reference, and it is returned as soon as the
// tracker's run() comes back, so the callbacks must have been made by then. With abortBefore the
// flag is already set when the run starts, which makes the aborted case independent of timing.
TrackRun runTracker(const std::string& path, bool nonCausal, bool abortBefore = false) {
    TrackRun run;
    AudioBeatTrack tracker;
    tracker.progressCallback = [&](double p) { run.progress.push_back(p); };
    tracker.resultCallback = [&](bool completed, std::vector<float> beats) {
        ++run.results;
        run.completed = completed;
        run.beats = std::move(beats);
    };
    std::atomic<bool> abort{abortBefore};
    tracker.run(path, {nonCausal, "auto-regen", "regular"}, &abort);
    run.ticks = tracker.ticksMade();
    run.rewinds = tracker.rewinds();
    return run;
}

}  // namespace

TEST(BeatTrack, TicksAndProgressOfBothModes) {
    ScratchDir scratch;
    const std::string wav = scratch / "clicks.wav";
    ASSERT_TRUE(makeWav(wav, clickExpression(120), 44100, 10.0));

    const TrackRun offline = runTracker(wav, true);
    // The size table gives this file a total of 1292. Ticks 0 and 1292 are both reported, hence
    // 1293 calls going from 0.0 to 1.0.
    ASSERT_EQ(offline.progress.size(), 1293u);
    EXPECT_EQ(offline.ticks, 1293);
    // The non-causal run rewinds once and makes 431 ticks more than the causal run below, 1293
    // against 862, which is the length of the induction.
    EXPECT_EQ(offline.rewinds, 1);
    for (size_t t = 0; t < offline.progress.size(); ++t) {
        ASSERT_FLOAT_EQ(static_cast<float>(offline.progress[t]), static_cast<float>(t) / 1292.0f) << t;
    }
    EXPECT_EQ(offline.results, 1);
    EXPECT_TRUE(offline.completed);

    const TrackRun causal = runTracker(wav, false);
    EXPECT_EQ(causal.progress.size(), 862u);
    EXPECT_EQ(causal.rewinds, 0);
    EXPECT_DOUBLE_EQ(causal.progress.back(), 1.0);
    EXPECT_EQ(causal.results, 1);
    EXPECT_FALSE(causal.beats.empty());
}

TEST(BeatTrack, ClickTracksGiveTheirTempo) {
    struct Case {
        double bpm;
        int rate;
    };
    ScratchDir scratch;
    for (const Case c : {Case{120, 44100}, Case{100, 44100}, Case{150, 44100}, Case{120, 48000}}) {
        SCOPED_TRACE(std::to_string(c.bpm) + " BPM at " + std::to_string(c.rate));
        const std::string wav = scratch / ("clicks" + std::to_string(c.rate) + "_" + std::to_string(c.bpm) + ".wav");
        ASSERT_TRUE(makeWav(wav, clickExpression(c.bpm), c.rate, 20.0));
        const TrackRun run = runTracker(wav, true);
        ASSERT_TRUE(run.completed);
        ASSERT_GT(run.beats.size(), 10u);
        const double period = 60.0 / c.bpm;
        // The first beat (the click at 0) is never delivered.
        EXPECT_GT(run.beats.front(), period / 2);
        std::vector<double> intervals;
        for (size_t i = 1; i < run.beats.size(); ++i) {
            ASSERT_LT(run.beats[i - 1], run.beats[i]);
            const double interval = run.beats[i] - run.beats[i - 1];
            intervals.push_back(interval);
            // Intervals that start within the induction span are not held to the period. The 0.012
            // s allowed is just over one tick, 512 / 44100 = 0.0116 s.
            if (run.beats[i - 1] > AudioBeatTrack::kInductionSeconds) {
                EXPECT_NEAR(interval, period, 0.012) << "after " << run.beats[i - 1];
            }
        }
        // Every beat sits on a click.
        for (float beat : run.beats) {
            // Rounding finds the nearest click: at 120 BPM a beat at 1.52 s gives 1.52 / 0.5 =
            // 3.04, so click 3 at 1.5 s, 0.02 s away. Small interval errors that add up to a drift
            // fail here even if each one passes above.
            EXPECT_NEAR(beat, period * std::round(beat / period), 0.025) << beat;
        }
        // The median is not thrown off by a few odd intervals early in the track. nth_element puts
        // just the middle element in its sorted place, so the list has lost its time order
        // afterwards.
        std::nth_element(intervals.begin(), intervals.begin() + intervals.size() / 2, intervals.end());
        EXPECT_NEAR(60.0 / intervals[intervals.size() / 2], c.bpm, c.bpm * 0.01);
        EXPECT_NEAR(run.beats.back(), 20.0, 2 * period);
    }
}

TEST(BeatTrack, AbortBeforehandAndMissingFile) {
    ScratchDir scratch;
    const std::string wav = scratch / "clicks.wav";
    ASSERT_TRUE(makeWav(wav, clickExpression(120), 44100, 3.0));
    const TrackRun aborted = runTracker(wav, true, true);
    // An abort still delivers one result, with completed false and no beats, whereas the missing
    // and the malformed file below deliver none.
    EXPECT_EQ(aborted.results, 1);
    EXPECT_FALSE(aborted.completed);
    EXPECT_TRUE(aborted.beats.empty());
    EXPECT_TRUE(aborted.progress.empty());
    EXPECT_EQ(aborted.ticks, 0);

    LogCapture log;
    const TrackRun missing = runTracker(scratch / "none.wav", true);
    EXPECT_EQ(missing.results, 0);
    EXPECT_TRUE(missing.progress.empty());
    EXPECT_TRUE(log.Has(LOG_WARN, "audio-log:fileName don't exists " + (scratch / "none.wav")));

    // A file that is no WAV file is refused without a result.
    ASSERT_TRUE(fwtest::WriteText(scratch / "text.wav", "RIFF....WAVEfmt nonsense"));
    EXPECT_EQ(runTracker(scratch / "text.wav", true).results, 0);
}

TEST(BeatTrack, SupervisedInductionFollowsATempoChange) {
    ScratchDir scratch;
    const std::string wav = scratch / "change.wav";
    // 100 BPM for 10 s, then 140 BPM.
    ASSERT_TRUE(makeWav(wav, "0.8*sin(2*PI*1000*t)*if(lt(t\\,10)\\,lt(mod(t\\,0.6)\\,0.01)\\,lt(mod(t-10\\,60/140)\\,0.01))",
                        44100, 20.0));
    const TrackRun run = runTracker(wav, true);
    ASSERT_TRUE(run.completed);
    for (size_t i = 1; i < run.beats.size(); ++i) {
        const double interval = run.beats[i] - run.beats[i - 1];
        // The last click of the first tempo falls at 9.6 s and the next one at 10 s, so the
        // interval across the change is irregular. Between 9.7 s and 12 s nothing is checked,
        // which leaves the tracker about two seconds to change over.
        if (run.beats[i] < 9.7) {
            EXPECT_NEAR(interval, 0.6, 0.012) << "at " << run.beats[i];
        } else if (run.beats[i - 1] > 12.0) {
            // The two periods, 0.6 s and 0.429 s, differ by far more than the tolerance, so a
            // tracker that kept the old tempo fails here.
            EXPECT_NEAR(interval, 60.0 / 140, 0.012) << "at " << run.beats[i];
        }
    }
    EXPECT_NEAR(run.beats.back(), 20.0, 0.5);
}
