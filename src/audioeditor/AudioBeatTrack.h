#pragma once
// Beat tracker of the audio analysis: finds the beat times of a WAV file with an induction-plus-agents
// tracker. Every tick reads 512 samples (mixed to mono) and adds one value of an onset function
// (spectral flux of a 1024-sample Hamming window). At the induction tick the tempo induction filters
// the onset function forwards and backwards, takes its autocorrelation between 50 and 250 BPM and
// proposes period and phase hypotheses; a pool of beat agents follows them and a referee keeps the
// best. In the off-line (non-causal) mode the file is read again from its start after the induction
// and the best agent's whole beat history is delivered at the end; otherwise each beat of the best
// agent is reported when it is confirmed. The first reported beat is never delivered.

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

struct AudioBeatTrackOptions {
    bool nonCausal = true;
    std::string inductionMode = "auto-regen";
    std::string scoreFunc = "regular";
};

// The sizes of one run, all in ticks of 512 samples except where stated.
struct BeatTrackSizes {
    int64_t fileTicks = 0;
    int64_t inductionTicks = 0;
    int64_t accSize = 0;        // onset-function values kept for the induction
    int64_t peakStart = 0;      // autocorrelation lags searched, 250 BPM ...
    int64_t peakEnd = 0;        // ... to 50 BPM
    int64_t minPeriod = 0;      // beat periods the agents may take
    int64_t maxPeriod = 0;
    double peakSpacing = 0.0;   // least lag distance of two tempo peaks, in lags
    int64_t total = 0;          // ticks - 1: the loop runs for t = 0 .. total; negative: no tick

    static BeatTrackSizes compute(int64_t fileSamples, double sampleRate, bool nonCausal);
};

// How inductions are repeated, from the induction mode option.
struct BeatInductionMode {
    std::string mode;                             // the accepted mode ("single" for an unknown one)
    std::string refereeMode;                      // "single", "supervised", "repeated", "random", ...
    std::optional<bool> resetAfterNewInduction;   // set by the "-reset" / "-regen" modes only
    std::vector<std::string> errorLines;          // console diagnostics for a replaced mode
    std::string requestLine;                      // "Requested induction in "<mode>" operation"

    static BeatInductionMode choose(const std::string& requested);
};

class AudioBeatTrack {
public:
    static constexpr int kHopSize = 512;
    static constexpr int kWindowSize = 1024;
    static constexpr double kInductionSeconds = 5.0;
    static constexpr int kMinBpm = 50;
    static constexpr int kMaxBpm = 250;
    static constexpr int kAgentCount = 30;

    AudioBeatTrack() = default;

    // Tracks the file and reports through the callbacks. A file that cannot be opened is logged
    // ("audio-log:fileName don't exists %s") and calls neither callback. `abortFlag` is read before
    // every tick; may be null.
    void run(const std::string& wavPath, const AudioBeatTrackOptions& options, const std::atomic<bool>* abortFlag);
    static bool fileExists(const std::string& path);

    // Called before every tick with the fraction of ticks done.
    std::function<void(double)> progressCallback;
    // Called once at the end with (not aborted, beat times in seconds, ascending).
    std::function<void(bool, std::vector<float>)> resultCallback;

    // Ticks made and rewinds done by the last run.
    int64_t ticksMade() const { return ticksMade_; }
    int rewinds() const { return rewinds_; }

private:
    void track(const std::string& wavPath, const std::atomic<bool>* abortFlag);

    AudioBeatTrackOptions options_;
    int64_t ticksMade_ = 0;
    int rewinds_ = 0;
};
