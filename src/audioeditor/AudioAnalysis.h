#pragma once
// The audio analysis run: onsets, beats and quiet stretches of a sequence, computed on a worker
// thread of its own. Each enabled stage reads the sequence from its start (with each track's enabled
// flag and volume applied); the beat stage goes through a temporary WAV file in the sequence's cache
// folder, created exclusively and removed on every path. The run hands its three lists to
// `updateCallback` once and reports one overall progress value from 0 to 1 on the way.
//
// The owner assigns the callbacks while no run is active, keeps the sequence unchanged and alive
// until the run has ended, and aborts (or destroys) the analysis before it destroys the sequence.

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

class WavSequence;
class WavWriter;

struct AudioAnalysisParameter {
    bool detectBeats = false;
    bool detectQuiet = false;
    bool detectOnsets = false;
    bool nonCausal = true;
    std::string inductionMode = "auto-regen";
    std::string scoreFunc = "regular";
    float quietMinSeconds = 0.2f;
    float quietThresholdDb = -40.0f;
    float onsetSilenceDb = -70.0f;
    float onsetThreshold = 0.9f;
};

class AudioAnalysis {
public:
    // (completed, onsets, beats, quiet bounds): times in seconds; the quiet bounds are start/end pairs.
    using UpdateCallback = std::function<void(bool, std::vector<float>, std::vector<float>, std::vector<float>)>;

    AudioAnalysis() = default;
    // Aborts and joins a run still going.
    virtual ~AudioAnalysis();
    AudioAnalysis(const AudioAnalysis&) = delete;
    AudioAnalysis& operator=(const AudioAnalysis&) = delete;

    // Stops a run in progress (it delivers with completed = false), then starts a new run on
    // `sequence` with its own copy of the parameter. Returns at once. Refused (logged) when called
    // from the worker itself, i.e. from one of the callbacks.
    void startAnalysis(WavSequence* sequence, AudioAnalysisParameter parameter);
    // Sets the abort flag and waits until the worker has delivered (from a callback it only sets the
    // flag). The flag stays set until the next start.
    void abortAnalysis();
    // Waits until the current run (if any) has delivered, without stopping it. Not from a callback.
    void join();
    bool isAborted() const { return abortFlag_.load(); }

    std::function<void(double)> progressCallback;
    UpdateCallback updateCallback;

protected:
    // Appends the bytes to the beat stage's temporary file: the writer's result (negative on failure).
    virtual int64_t writeBeatFile(WavWriter& writer, const std::string& path, const void* data, int32_t bytes);

private:
    void runAnalysisThread(WavSequence* sequence, AudioAnalysisParameter parameter);

    std::thread thread_;
    std::atomic<bool> abortFlag_{false};
};
