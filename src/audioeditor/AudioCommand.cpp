/*
 * Rebuilds a track's list of pieces around a sample range and swaps stored lists for undo and
 * redo, beside small commands for analysis results, marks and volume. An edit calls measure to
 * turn seconds into samples and acceptable to check them, then fills its before and after lists,
 * mostly through splitAtRange; apply and revert later install those lists without computing them
 * again. Cutting makes new piece objects that refer to the same audio files, so no samples are
 * copied and the before list stays intact.
 */
#include "audioeditor/AudioCommand.h"

#include <cmath>
#include <filesystem>

#include "audioeditor/AudioMark.h"
#include "audioeditor/WavWriter.h"
#include "base/CLog.h"

bool AnalysisCommand::setResults(std::vector<float> onsets, std::vector<float> beats, std::vector<float> quiets) {
    onsets_ = std::move(onsets);
    beats_ = std::move(beats);
    quiets_ = std::move(quiets);
    return true;
}

void AnalysisCommand::showResults(bool shown) {
    if (updateCallback) {
        updateCallback(shown, onsets_, beats_, quiets_);
    }
    if (visibilityCallback) {
        visibilityCallback(shown);
    }
}

bool AnalysisCommand::Execute(bool /*first*/) {
    if (previous_ != nullptr) {
        // The earlier run is hidden before this one is shown, so an editor that serves both ends
        // on the call for the visible results. Unexecute mirrors the order.
        previous_->showResults(false);
    }
    showResults(true);
    return true;
}

bool AnalysisCommand::Unexecute() {
    showResults(false);
    if (previous_ != nullptr) {
        previous_->showResults(true);
    }
    return true;
}

AddAudioMarksCommand::~AddAudioMarksCommand() {
    // The marks are deleted whether or not they are in their collection at that moment, so a mark
    // may appear in the list once and have no other owner.
    for (AudioMark* mark : marks_) {
        delete mark;
    }
}

bool AddAudioMarksCommand::Execute(bool /*first*/) {
    for (AudioMark* mark : marks_) {
        mark->addMark();
    }
    return true;
}

bool AddAudioMarksCommand::Unexecute() {
    for (AudioMark* mark : marks_) {
        mark->removeMark();
    }
    return true;
}

bool RemoveAudioMarksCommand::Execute(bool /*first*/) {
    for (AudioMark* mark : marks_) {
        mark->removeMark();
    }
    return true;
}

bool RemoveAudioMarksCommand::Unexecute() {
    for (AudioMark* mark : marks_) {
        mark->addMark();
    }
    return true;
}

MoveAudioMarkCommand::MoveAudioMarkCommand(AudioMark* mark, double offsetSec) : mark_(mark), offset_(offsetSec) {
    if (mark_ != nullptr) {
        // A mark dragged from 2.0 to 2.5 s has offset 0.5: it returns to 2.0 here and Execute
        // brings it to 2.5. Without this step the first Execute would put it at 3.0.
        mark_->moveMark(-offset_);
    }
}

bool MoveAudioMarkCommand::Execute(bool /*first*/) {
    if (mark_ != nullptr) {
        mark_->moveMark(offset_);
    }
    return true;
}

bool MoveAudioMarkCommand::Unexecute() {
    if (mark_ != nullptr) {
        mark_->moveMark(-offset_);
    }
    return true;
}

bool TrackVolumeCommand::init(WavSequence* sequence, int index, float oldVolume, float newVolume) {
    sequence_ = sequence;
    index_ = static_cast<uint8_t>(index);
    oldVolume_ = oldVolume;
    newVolume_ = newVolume;
    return true;
}

bool TrackVolumeCommand::Execute(bool /*first*/) {
    if (sequence_ != nullptr) {
        sequence_->setTrackVolume(index_, newVolume_);
    }
    return true;
}

bool TrackVolumeCommand::Unexecute() {
    if (sequence_ != nullptr) {
        sequence_->setTrackVolume(index_, oldVolume_);
    }
    return true;
}

int64_t toSampleCount(double samples) {
    // A value that no sequence reaches (or NaN) becomes -1, which every edit refuses.
    if (!(std::fabs(samples) < 1e15)) {
        return -1;
    }
    return static_cast<int64_t>(samples);
}

PieceSpan classifyPiece(const WavClip& piece, const SampleRange& range) {
    const int64_t g = piece.position;
    // h is the last sample, not one past it. With start 100 and after 150, a piece at 80 of length
    // 20 ends at 99 and is Before; with length 40 it ends at 119 and is EndsInside; a piece at 140
    // of length 20 ends at 159 and is EndsAfter.
    const int64_t h = piece.position + piece.length - 1;
    if (h < range.start) {
        return PieceSpan::Before;
    }
    if (g <= range.start) {  // holds the start; for an empty range (an insertion point) as well
        return h < range.after ? PieceSpan::EndsInside : PieceSpan::Holds;
    }
    if (g >= range.after) {
        return PieceSpan::After;
    }
    return h < range.after ? PieceSpan::Inside : PieceSpan::EndsAfter;
}

void placePiece(WavClipList& list, int64_t& position, int64_t fileOffset, int64_t length,
                std::shared_ptr<FileNameManage> files) {
    if (length < 1) {
        return;
    }
    auto piece = std::make_shared<WavClip>();
    piece->position = position;
    piece->length = length;
    // A silent piece has no file, so its offset is set to 0 even when a cut passes a shifted one.
    // The test must come before the move below, which empties files.
    piece->fileOffset = files ? fileOffset : 0;
    piece->files = std::move(files);
    position += length;
    list.push_back(std::move(piece));
}

void placeCopy(WavClipList& list, int64_t& position, const WavClip& source) {
    placePiece(list, position, source.fileOffset, source.length, source.files);
}

int64_t totalLength(const WavClipList& list) {
    int64_t total = 0;
    for (const auto& piece : list) {
        total += piece->length;
    }
    return total;
}

bool cacheFileHolds(const std::string& path, int64_t samples) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    // Four bytes per sample: 1000 samples need the header plus 4000 bytes. A file whose size
    // cannot be read sets ec and fails too.
    if (ec || static_cast<int64_t>(size) != WavWriter::kHeaderSize + 4 * samples) {
        FW_LOG(LOG_ERROR, "audio-log:cache file incomplete: %s", path.c_str());
        return false;
    }
    return true;
}

bool splitAtRange(const WavClipList& pieces, const SampleRange& r, WavClipList& out, WavClipList* inside,
                  const RangeStartPlacer& atStart) {
    WavClipList unused;
    WavClipList& in = inside != nullptr ? *inside : unused;
    // Both running positions continue from what the lists already hold, so a caller that wants
    // positions from 0 must pass empty lists.
    int64_t f = totalLength(out);
    int64_t s = totalLength(in);
    bool started = false;
    for (const auto& piece : pieces) {
        const int64_t g = piece->position;
        const int64_t n = piece->length;
        const int64_t o = piece->fileOffset;
        const int64_t k = r.last - g + 1;  // samples of the piece up to the range end
        const PieceSpan span = classifyPiece(*piece, r);
        switch (span) {
        case PieceSpan::Before:
        case PieceSpan::After:
            placeCopy(out, f, *piece);
            break;
        case PieceSpan::Inside:
            placeCopy(in, s, *piece);
            break;
        case PieceSpan::EndsAfter:
            placePiece(out, f, o + k, n - k, piece->files);
            placePiece(in, s, o, k, piece->files);
            break;
        case PieceSpan::EndsInside:
        case PieceSpan::Holds:
            // Example: a piece at 0, length 100, file offset 10, with range start 30 and duration
            // 20. k is 50, so out gets offset 10 length 30 and offset 60 length 50, and the inside
            // list gets offset 40 length 20. A piece that begins exactly at the start has a head
            // of length 0, which is dropped.
            placePiece(out, f, o, r.start - g, piece->files);
            if (atStart) {
                atStart(out, f);
            }
            started = true;
            if (span == PieceSpan::Holds) {
                placePiece(in, s, o + (r.start - g), r.duration, piece->files);
                placePiece(out, f, o + k, n - k, piece->files);
            } else {
                placePiece(in, s, o + (r.start - g), n - (r.start - g), piece->files);
            }
            break;
        }
    }
    return started;
}

bool PieceListEdit::measure(WavSequence* target, double startSec, double endSec) {
    sequence = target;
    if (sequence == nullptr) {
        FW_LOG(LOG_WARN, "audio-log:edit without a sequence");
        return false;
    }
    const double rate = sequence->getSampleRate();
    range.start = toSampleCount(rate * startSec);
    // The duration is truncated by itself, not derived from a truncated end. At 44100 Hz, 1.0 to
    // 1.5 s gives start 44100, duration 22050, last 66149 and after 66150.
    range.duration = toSampleCount(rate * (endSec - startSec));
    range.last = range.start + range.duration - 1;
    range.after = range.start + range.duration;
    range.longest = sequence->getMaxTrackLength();
    return true;
}

bool PieceListEdit::acceptable(double startSec, double endSec) const {
    if (sequence == nullptr) {
        return false;
    }
    // The before and after arrays have a fixed number of slots indexed by track, so a larger
    // sequence must be refused before a rebuild writes to them.
    if (sequence->getTrackCount() > kMaxTracks) {
        FW_LOG(LOG_WARN, "audio-log:edit refused: %zu tracks, at most %zu", sequence->getTrackCount(), kMaxTracks);
        return false;
    }
    // A start equal to the longest track passes, and the end is not compared with it, so a rebuild
    // can meet a range that runs past a track's last piece.
    if (range.duration <= 0 || range.start < 0 ||
        range.start > range.longest) {
        FW_LOG(LOG_WARN, "audio-log:edit refused: start %f end %f", startSec, endSec);
        return false;
    }
    return true;
}

void PieceListEdit::installAfter() const {
    // Lists belong to track indexes, so the tracks must still be in the order they had when the
    // edit was prepared.
    for (size_t i = 0; i < sequence->getTrackCount() && i < kMaxTracks; ++i) {
        sequence->getTrack(i)->setClips(after[i]);
    }
}

void PieceListEdit::installBefore() const {
    for (size_t i = 0; i < sequence->getTrackCount() && i < kMaxTracks; ++i) {
        sequence->getTrack(i)->setClips(before[i]);
    }
}

void PieceListEdit::hideAnalysis(bool hide) const {
    if (analysis != nullptr) {
        analysis->showResults(!hide);
    }
}

void PieceListEdit::apply() const {
    installAfter();
    hideAnalysis(true);
    sequence->setRegion(regionAfter.first, regionAfter.second);
}

void PieceListEdit::revert() const {
    installBefore();
    hideAnalysis(false);
    sequence->setRegion(regionBefore.first, regionBefore.second);
}
