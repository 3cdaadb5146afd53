#pragma once
// The audio editor's undoable edits share this frame. A command that rebuilds piece lists records
// every track's list before and after the edit while it is prepared, installs the new lists at
// once, and from then on undo and redo only swap whole lists. The small commands here change the
// current analysis display, the user marks and the track volumes.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "audioeditor/WavSequence.h"
#include "base/CBaseCommand.h"

class AudioMark;

// One finished analysis run; running it shows its results and hides those of the run before it.
class AnalysisCommand : public CBaseCommand {
public:
    using UpdateCallback = std::function<void(bool, std::vector<float>, std::vector<float>, std::vector<float>)>;
    using VisibilityCallback = std::function<void(bool)>;

    AnalysisCommand() = default;
    ~AnalysisCommand() override = default;
    bool Execute(bool first) override;
    bool Unexecute() override;
    const char* GetName() override { return "AnalysisCommand"; }

    bool setResults(std::vector<float> onsets, std::vector<float> beats, std::vector<float> quiets);
    void setPrevious(AnalysisCommand* previous) { previous_ = previous; }
    // Hands the editor the results (copies) with the flag, then tells it whether this analysis is
    // the current one. A callback left unset is skipped.
    void showResults(bool shown);

    UpdateCallback updateCallback;
    VisibilityCallback visibilityCallback;

private:
    std::vector<float> onsets_;
    std::vector<float> beats_;
    std::vector<float> quiets_;
    AnalysisCommand* previous_ = nullptr;
};

// Marks put into their collection; the command owns them and deletes them with itself.
class AddAudioMarksCommand : public CBaseCommand {
public:
    explicit AddAudioMarksCommand(std::vector<AudioMark*> marks) : marks_(std::move(marks)) {}
    ~AddAudioMarksCommand() override;
    AddAudioMarksCommand(const AddAudioMarksCommand&) = delete;
    AddAudioMarksCommand& operator=(const AddAudioMarksCommand&) = delete;
    bool Execute(bool first) override;
    bool Unexecute() override;
    const char* GetName() override { return "AddAudioMarksCommand"; }

private:
    std::vector<AudioMark*> marks_;
};

// Marks taken out of their collection; not owned.
class RemoveAudioMarksCommand : public CBaseCommand {
public:
    explicit RemoveAudioMarksCommand(std::vector<AudioMark*> marks) : marks_(std::move(marks)) {}
    ~RemoveAudioMarksCommand() override = default;
    bool Execute(bool first) override;
    bool Unexecute() override;
    const char* GetName() override { return "RemoveAudioMarksCommand"; }

private:
    std::vector<AudioMark*> marks_;
};

// Made after the user has moved the mark by `offsetSec`: the constructor moves it back, so that the
// first run performs the move.
class MoveAudioMarkCommand : public CBaseCommand {
public:
    MoveAudioMarkCommand(AudioMark* mark, double offsetSec);
    ~MoveAudioMarkCommand() override = default;
    bool Execute(bool first) override;
    bool Unexecute() override;
    const char* GetName() override { return "MoveAudioMarkCommand"; }

private:
    AudioMark* mark_;
    double offset_;
};

// A track's linear volume; an index outside the sequence's tracks changes nothing.
class TrackVolumeCommand : public CBaseCommand {
public:
    TrackVolumeCommand() = default;
    ~TrackVolumeCommand() override = default;
    bool init(WavSequence* sequence, int index, float oldVolume, float newVolume);
    bool Execute(bool first) override;
    bool Unexecute() override;
    const char* GetName() override { return "TrackVolumeCommand"; }

private:
    WavSequence* sequence_ = nullptr;
    uint8_t index_ = 0;
    float oldVolume_ = 1.0f;
    float newVolume_ = 1.0f;
};

// The range of an edit in samples.
struct SampleRange {
    int64_t start = 0;     // S: first sample
    int64_t duration = 0;  // D: samples in the range
    int64_t last = 0;      // E = S + D - 1
    int64_t after = 0;     // X = S + D
    int64_t longest = 0;   // L: the longest track
};

// Where a piece lies against the range.
enum class PieceSpan {
    Before,      // ends before S
    After,       // starts at or after X
    Inside,      // starts after S and ends before X
    EndsAfter,   // starts inside (after S) and ends at or after X
    EndsInside,  // holds S and ends before X
    Holds,       // holds S and ends at or after X
};

PieceSpan classifyPiece(const WavClip& piece, const SampleRange& range);
// A sample count or index given as a double, truncated toward zero; -1 for NaN or a value beyond
// any sequence.
int64_t toSampleCount(double samples);

// Appends a new piece at the running position `position`, which grows by its length. A length
// below 1 places nothing.
void placePiece(WavClipList& list, int64_t& position, int64_t fileOffset, int64_t length,
                std::shared_ptr<FileNameManage> files);
// Appends a new piece with the offset, length and file of `source`.
void placeCopy(WavClipList& list, int64_t& position, const WavClip& source);
int64_t totalLength(const WavClipList& list);

// Called where the range starts in a rebuilt list, with the list and its running position.
using RangeStartPlacer = std::function<void(WavClipList&, int64_t&)>;
// Rebuilds `pieces` without the range into `out`: pieces outside it are copied, pieces crossing an
// end are cut, and `atStart` (when set) places what stands for the range right after the head of
// the piece that holds its start. The parts inside the range go, back to back from position 0, to
// `inside` when it is given. True when some piece held the range start.
bool splitAtRange(const WavClipList& pieces, const SampleRange& range, WavClipList& out, WavClipList* inside,
                  const RangeStartPlacer& atStart);
// True when the closed cache file at `path` holds exactly `samples` samples after its header
// (logged otherwise): the check that a rendered file was written completely.
bool cacheFileHolds(const std::string& path, int64_t samples);

// Logs a command's range line: S, E, D and L of `edit`.
#define FW_LOG_RANGE(edit, format)                                                                     \
    FW_LOG(LOG_DEBUG, format, static_cast<long>((edit).range.start), static_cast<long>((edit).range.last), \
           static_cast<long>((edit).range.duration), static_cast<long>((edit).range.longest))

// The state every piece-list command keeps: the sequence (not owned), each track's list before and
// after the edit, the regions and the analysis to hide while the edit is applied.
class PieceListEdit {
public:
    static constexpr size_t kMaxTracks = 8;

    // Keeps the sequence and works out the range; false without a sequence.
    bool measure(WavSequence* sequence, double startSec, double endSec);
    // False (logged) for no sequence, more than 8 tracks, D below 1, a negative S or S past L.
    bool acceptable(double startSec, double endSec) const;
    // Every track's pieces become its after (or before) list, under the track's guard.
    void installAfter() const;
    void installBefore() const;
    // Hides (true) or shows the analysis of the edit; nothing without one.
    void hideAnalysis(bool hide) const;
    // The after lists, hidden analysis and region after (the run and redo of an edit), or the
    // before lists, shown analysis and region before (its undo).
    void apply() const;
    void revert() const;

    WavSequence* sequence = nullptr;
    SampleRange range;
    std::array<WavClipList, kMaxTracks> before;
    std::array<WavClipList, kMaxTracks> after;
    std::pair<double, double> regionBefore{0.0, 0.0};
    std::pair<double, double> regionAfter{0.0, 0.0};
    AnalysisCommand* analysis = nullptr;
};
