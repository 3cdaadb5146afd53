#pragma once
// The waveform task of one clip: makes sure the media file's waveform file exists in the cache
// folder, then reads the waveform of the clip's visible range (one level pair per pixel column) and
// hands it over through the wave callback. Runs on the manager's one-thread audio pool, from the
// copy of the clip's media file and speed its arguments carry (never from the block itself).

#include <atomic>
#include <string>
#include <vector>

#include "app/CDecTask.h"

struct AudioThumbSource;

// The audio editor engine's waveform functions (generateAudioThumbOf, getAudioThumbOf); replaceable
// so that the task can be driven without decoding.
struct AudioThumbFunctions {
    bool (*generate)(const AudioThumbSource& source, const std::string& folder,
                     const std::atomic<bool>* cancel) = nullptr;
    bool (*get)(std::vector<int8_t>& out, const AudioThumbSource& source, const std::string& folder,
                bool timelineTimes, double startMs, double endMs, double msPerPoint) = nullptr;

    // The audio editor engine's own functions.
    static AudioThumbFunctions Engine();
};

class CDecAudioTask : public CDecTask {
public:
    CDecAudioTask(const TaskDecKey& key, const TaskDecAudioArg& arg,
                  AudioThumbFunctions functions = AudioThumbFunctions::Engine());

    TaskDecAudioArg GetArg() const;
    // Replaces the arguments (a changed visible range) until the range has been taken.
    void SetArg(const TaskDecAudioArg& arg);
    // True when `arg` names the task's block.
    bool IsForBlock(const TaskDecAudioArg& arg) const;

    // Clears the wave callback, ends the task and stops a running waveform file generation.
    void Cancel() override;
    void Run() override;

private:
    TaskDecAudioArg arg_;
    std::atomic<bool> cancelled_{false};
    AudioThumbFunctions functions_;
};
