#pragma once
// Runs the selected range of every track through an audio effect and makes the result an undoable
// edit: the range of each track is replaced by one new piece over a new WAV cache file. The effect
// may change the length of the audio; the tracks then grow or shrink and, when the effect says so,
// the user marks are re-timed. `prepare` runs on the editor's worker thread with progress (0 to 0.9
// while processing, 0.9 to 1 for the thumbs) and `cancel` from any thread.

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "audioeditor/AudioCommand.h"
#include "audioeditor/WavThumb.h"

class AudioEffect;
class AudioMark;
class WavWriter;

class ApplyEffectCommand : public CBaseCommand {
public:
    ApplyEffectCommand() = default;
    ~ApplyEffectCommand() override = default;
    void setAnalysisCommand(AnalysisCommand* analysis) { edit_.analysis = analysis; }
    void setProgressCallback(std::function<void(double)> progress) { progress_ = std::move(progress); }
    void cancel() { cancelled_ = true; }
    // The effect (not owned) already knows the sequence's channel count and rate. False when the
    // range is refused, a file cannot be written, or the run was cancelled; the store is then
    // unchanged and the new files go with the command.
    bool prepare(WavSequence* sequence, AudioEffect* effect, const std::vector<AudioMark*>& marksInRange,
                 const std::vector<AudioMark*>& marksAfter, double start, double end);
    // Writes the thumb of every new piece.
    bool generateEffectWavThumb();
    bool Execute(bool first) override;
    bool Unexecute() override;
    const char* GetName() override { return "ApplyEffectCommand"; }

private:
    struct Retimed {
        AudioMark* mark;
        double oldTime;
        double newTime;
    };

    bool process(AudioEffect& effect);
    // Puts the tail (interleaved, one channel per new piece) of an effect that keeps the length over
    // the audio after the range, up to each track's end, in the new pieces; their files and the
    // track lists after the edit then cover that part too.
    bool mixTail(const std::vector<float>& tail, WavWriter* writers);
    void report(double value) const;

    PieceListEdit edit_;
    std::function<void(double)> progress_;
    std::atomic<bool> cancelled_{false};
    GenerateWavThumb thumbs_;
    WavClipList newPieces_;
    std::vector<WavClipList> sourceLists_;
    int64_t rangeFrames_ = 0;  // the range's frames the effect's sound was written for
    int phases_ = 1;
    double phasesDone_ = 0.0;
    std::vector<AudioMark*> marksAfter_;
    double delta_ = 0.0;
    std::vector<Retimed> retimed_;
};
