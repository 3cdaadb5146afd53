#pragma once
// The edits that write samples: fades and the decibel gain steps. `prepare` runs on the editor's
// worker thread: for each enabled track it renders the range into a new WAV cache file with its
// thumb, replaces the range by one new piece over that file and installs the new lists; undo and
// redo then swap lists as the other edits do. `cancel` may be called from any thread meanwhile.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "audioeditor/AudioCommand.h"
#include "audioeditor/WavThumb.h"

class WavWriter;

// What the fade and the gain share: the range walk, the render and the thumb phase.
class RangeRender {
public:
    // Writes one block; answers the writer's result (-1 on failure). Replaceable for tests.
    using BlockWriter = std::function<int64_t(WavWriter&, const void*, int32_t)>;
    // Processes `count` mono samples in place, continuing where the previous block ended.
    using Processor = std::function<void(float*, int)>;
    using ProcessorFactory = std::function<Processor(const WavClip& newPiece)>;

    RangeRender();
    // Renders every enabled track (false when refused, cancelled or a write failed; the store is
    // then unchanged). `gain` picks the gain texts of the log lines.
    bool run(WavSequence* sequence, double start, double end, const ProcessorFactory& factory, bool gain);
    // Gives the piece a thumb file and writes it, reporting progress within the current phase.
    bool generateThumb(const std::shared_ptr<WavClip>& piece);

    PieceListEdit edit;
    std::function<void(double)> progress;
    std::atomic<bool> cancelled{false};
    BlockWriter blockWriter;
    GenerateWavThumb thumbs;

private:
    bool render(const WavClipList& sources, const WavClip& target, const Processor& process);
    void report(double withinPhase) const;

    int phases_ = 0;
    double phasesDone_ = 0.0;
};

class FadeCommand : public CBaseCommand {
public:
    FadeCommand() = default;
    ~FadeCommand() override = default;
    void setAnalysisCommand(AnalysisCommand* analysis) { render_.edit.analysis = analysis; }
    int getFadeType() const { return fadeType_; }
    void setFadeType(int type) { fadeType_ = type; }
    void setProgressCallback(std::function<void(double)> progress) { render_.progress = std::move(progress); }
    void setBlockWriter(RangeRender::BlockWriter writer) { render_.blockWriter = std::move(writer); }
    bool prepare(WavSequence* sequence, double start, double end);
    void cancel() { render_.cancelled = true; }
    bool generateThumb(const std::shared_ptr<WavClip>& piece) { return render_.generateThumb(piece); }
    bool Execute(bool first) override;
    bool Unexecute() override;
    const char* GetName() override { return "FadeInEffectCommand"; }

protected:
    int fadeType_ = 0;  // 0 fade in, 1 fade out

private:
    RangeRender render_;
};

class FadeInCommand : public FadeCommand {
public:
    FadeInCommand() { fadeType_ = 0; }
    ~FadeInCommand() override = default;
};

class FadeOutCommand : public FadeCommand {
public:
    FadeOutCommand() { fadeType_ = 1; }
    ~FadeOutCommand() override = default;
};

class GainCommand : public CBaseCommand {
public:
    GainCommand() = default;
    ~GainCommand() override = default;
    void setProgressCallback(std::function<void(double)> progress) { render_.progress = std::move(progress); }
    void setBlockWriter(RangeRender::BlockWriter writer) { render_.blockWriter = std::move(writer); }
    bool prepare(WavSequence* sequence, double start, double end);
    void cancel() { render_.cancelled = true; }
    bool generateThumb(const std::shared_ptr<WavClip>& piece) { return render_.generateThumb(piece); }
    float getGain() const { return gainDb_; }
    bool Execute(bool first) override;
    bool Unexecute() override;
    const char* GetName() override { return "GainCommand"; }

protected:
    float gainDb_ = 0.0f;

private:
    RangeRender render_;
};

class GainUpDbCommand : public GainCommand {
public:
    GainUpDbCommand() { gainDb_ = 1.0f; }
    ~GainUpDbCommand() override = default;
};

class GainDownDbCommand : public GainCommand {
public:
    GainDownDbCommand() { gainDb_ = -1.0f; }
    ~GainDownDbCommand() override = default;
};
