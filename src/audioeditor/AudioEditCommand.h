#pragma once
// The edits that only rearrange pieces: cut and delete, the two pastes, silence, silence outside
// the range and trim. No sample is read or written; `prepare` builds every track's new piece list
// from its old one and installs it, and undo and redo swap the lists. See AudioCommand.h.

#include <vector>

#include "audioeditor/AudioCommand.h"

class AudioMark;

// Removes [start, end) from the enabled tracks. When some track is disabled the enabled ones get
// silence in place of the range, so all tracks keep their length.
class DeleteCommand : public CBaseCommand {
public:
    DeleteCommand() = default;
    ~DeleteCommand() override = default;
    void setAnalysisCommand(AnalysisCommand* analysis) { edit_.analysis = analysis; }
    // Takes the two mark lists over first; false (store untouched) for a refused range.
    bool prepare(WavSequence* sequence, std::vector<AudioMark*> marksInRange, std::vector<AudioMark*> marksAfter,
                 double start, double end);
    bool Execute(bool first) override;
    bool Unexecute() override;
    const char* GetName() override { return "DeleteCommand"; }

protected:
    // Shared by the cut: builds the lists of every track. `clipboards` (one per track, or null)
    // receives the range's pieces of every track, enabled or not.
    bool rebuild(std::vector<WavClipList>* clipboards);
    // Region (start, start) now and after, (start, end) before; the marks after move by end - start.
    void setRegions(double start, double end);

    PieceListEdit edit_;
    std::vector<AudioMark*> marksInRange_;
    std::vector<AudioMark*> marksAfter_;
    double offset_ = 0.0;
};

// A delete that puts the range's audio of every track and the marks in it on the clipboard. The
// clipboard is written only by `prepare`; undo leaves it holding the cut audio.
class CutCommand : public DeleteCommand {
public:
    CutCommand() = default;
    ~CutCommand() override = default;
    bool prepare(WavSequence* sequence, std::vector<AudioMark*> marksInRange, std::vector<AudioMark*> marksAfter,
                 double start, double end);
    const char* GetName() override { return "CutCommand"; }
};

// Inserts the clipboard at a time; the audio after it moves right.
class PasteInsertCommand : public CBaseCommand {
public:
    PasteInsertCommand() = default;
    ~PasteInsertCommand() override;
    PasteInsertCommand(const PasteInsertCommand&) = delete;
    PasteInsertCommand& operator=(const PasteInsertCommand&) = delete;
    void setAnalysisCommand(AnalysisCommand* analysis) { edit_.analysis = analysis; }
    bool prepare(WavSequence* sequence, const std::vector<AudioMark*>& marksAfter, double time);
    bool Execute(bool first) override;
    bool Unexecute() override;
    const char* GetName() override { return "PasteInsertCommand"; }

private:
    PieceListEdit edit_;
    std::vector<AudioMark*> marksAfter_;
    std::vector<AudioMark*> newMarks_;  // owned clones of the clipboard marks
    double offset_ = 0.0;
};

// Replaces [start, end) by the clipboard; the audio after the range moves by the difference.
class PasteRepalceCommand : public CBaseCommand {
public:
    PasteRepalceCommand() = default;
    ~PasteRepalceCommand() override;
    PasteRepalceCommand(const PasteRepalceCommand&) = delete;
    PasteRepalceCommand& operator=(const PasteRepalceCommand&) = delete;
    void setAnalysisCommand(AnalysisCommand* analysis) { edit_.analysis = analysis; }
    bool prepare(WavSequence* sequence, const std::vector<AudioMark*>& marksInRange,
                 const std::vector<AudioMark*>& marksAfter, double start, double end);
    bool Execute(bool first) override;
    bool Unexecute() override;
    const char* GetName() override { return "PasteRepalceCommand"; }
    double getDelta() const { return delta_; }

private:
    PieceListEdit edit_;
    std::vector<AudioMark*> marksInRange_;
    std::vector<AudioMark*> marksAfter_;
    std::vector<AudioMark*> newMarks_;
    double delta_ = 0.0;
};

// Silence in place of [start, end) on the enabled tracks; lengths stay.
class AudioSilenceSelectCommand : public CBaseCommand {
public:
    AudioSilenceSelectCommand() = default;
    ~AudioSilenceSelectCommand() override = default;
    void setAnalysisCommand(AnalysisCommand* analysis) { edit_.analysis = analysis; }
    bool prepare(WavSequence* sequence, double start, double end);
    bool Execute(bool first) override;
    bool Unexecute() override;
    const char* GetName() override { return "AudioSilenceSelectCommand"; }

private:
    PieceListEdit edit_;
};

// Silence everywhere but [start, end) on the enabled tracks; lengths stay.
class AudioSilenceDeselectCommand : public CBaseCommand {
public:
    AudioSilenceDeselectCommand() = default;
    ~AudioSilenceDeselectCommand() override = default;
    void setAnalysisCommand(AnalysisCommand* analysis) { edit_.analysis = analysis; }
    bool prepare(WavSequence* sequence, double start, double end);
    bool Execute(bool first) override;
    bool Unexecute() override;
    const char* GetName() override { return "AudioSilenceDeselectCommand"; }

private:
    PieceListEdit edit_;
};

// Keeps only [start, end) of every track; marks inside move left by start, those outside go.
class AudioTirmSelectCommand : public CBaseCommand {
public:
    AudioTirmSelectCommand() = default;
    ~AudioTirmSelectCommand() override = default;
    void setAnalysisCommand(AnalysisCommand* analysis) { edit_.analysis = analysis; }
    bool prepare(WavSequence* sequence, const std::vector<AudioMark*>& marksInRange,
                 const std::vector<AudioMark*>& marksOutside, double start, double end);
    bool Execute(bool first) override;
    bool Unexecute() override;
    const char* GetName() override { return "AudioTirmSelectCommand"; }

private:
    PieceListEdit edit_;
    std::vector<AudioMark*> marksInRange_;
    std::vector<AudioMark*> marksOutside_;
    double offset_ = 0.0;
};
