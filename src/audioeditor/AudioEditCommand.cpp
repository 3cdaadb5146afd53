#include "audioeditor/AudioEditCommand.h"

#include <algorithm>

#include "audioeditor/AudioMark.h"
#include "base/CLog.h"

namespace {

bool allTracksEnabled(const WavSequence& sequence) {
    for (size_t i = 0; i < sequence.getTrackCount(); ++i) {
        if (!sequence.getTrack(i)->isEnabled()) {
            return false;
        }
    }
    return true;
}

// Places the track's clipboard at the running position: its pieces on an enabled track, one silent
// piece of the clipboard's length on a disabled one.
void placeClipboard(WavClipList& list, int64_t& position, const WavClipList& clipboard, bool enabled) {
    if (!enabled) {
        placePiece(list, position, 0, totalLength(clipboard), nullptr);
        return;
    }
    for (const auto& piece : clipboard) {
        placeCopy(list, position, *piece);
    }
}

int64_t longestClipboard(const WavSequence& sequence) {
    int64_t longest = 0;
    for (size_t i = 0; i < sequence.getTrackCount(); ++i) {
        longest = std::max(longest, sequence.getTrack(i)->getClipboardLength());
    }
    return longest;
}

// Clones of the clipboard marks moved to a paste at `timeSec`.
std::vector<AudioMark*> pastedMarks(const WavSequence& sequence, double timeSec) {
    std::vector<AudioMark*> clones = sequence.cloneClipboardMarks();
    const double shift = timeSec - sequence.getClipboardStart();
    for (AudioMark* mark : clones) {
        mark->moveMark(shift);
    }
    return clones;
}

void deleteMarks(std::vector<AudioMark*>& marks) {
    for (AudioMark* mark : marks) {
        delete mark;
    }
    marks.clear();
}

void addMarks(const std::vector<AudioMark*>& marks) {
    for (AudioMark* mark : marks) {
        mark->addMark();
    }
}

void removeMarks(const std::vector<AudioMark*>& marks) {
    for (AudioMark* mark : marks) {
        mark->removeMark();
    }
}

void moveMarks(const std::vector<AudioMark*>& marks, double offsetSec) {
    for (AudioMark* mark : marks) {
        mark->moveMark(offsetSec);
    }
}

}  // namespace

// ---- delete and cut ----

bool DeleteCommand::rebuild(std::vector<WavClipList>* clipboards) {
    WavSequence& sequence = *edit_.sequence;
    const SampleRange& r = edit_.range;
    const bool allEnabled = allTracksEnabled(sequence);
    for (size_t i = 0; i < sequence.getTrackCount(); ++i) {
        WavTrack* track = sequence.getTrack(i);
        const bool enabled = track->isEnabled();
        edit_.before[i] = track->getClips();
        if (clipboards == nullptr) {
            FW_LOG(LOG_DEBUG, "DeleteCommand  channel %d start:SampleNum=%ld", static_cast<int>(i),
                   static_cast<long>(totalLength(edit_.before[i])));
        }
        if (!enabled && clipboards == nullptr) {
            edit_.after[i] = edit_.before[i];
            continue;
        }
        WavClipList out;
        WavClipList clip;
        int64_t f = 0;
        int64_t cf = 0;
        auto silence = [&]() {
            if (!allEnabled && enabled) {
                placePiece(out, f, 0, r.duration, nullptr);
            }
        };
        for (const auto& piece : edit_.before[i]) {
            const int64_t g = piece->position;
            const int64_t n = piece->length;
            const int64_t o = piece->fileOffset;
            switch (classifyPiece(*piece, r)) {
            case PieceSpan::Before:
            case PieceSpan::After:
                placeCopy(out, f, *piece);
                break;
            case PieceSpan::Inside:
                placeCopy(clip, cf, *piece);
                break;
            case PieceSpan::EndsAfter: {
                const int64_t k = r.last - g + 1;
                placePiece(out, f, o + k, n - k, piece->files);
                placePiece(clip, cf, o, k, piece->files);
                break;
            }
            case PieceSpan::EndsInside:
                placePiece(out, f, o, r.start - g, piece->files);
                silence();
                placePiece(clip, cf, o + (r.start - g), n - (r.start - g), piece->files);
                break;
            case PieceSpan::Holds: {
                const int64_t k = r.last - g + 1;
                placePiece(out, f, o, r.start - g, piece->files);
                silence();
                placePiece(out, f, o + k, n - k, piece->files);
                placePiece(clip, cf, o + (r.start - g), r.duration, piece->files);
                break;
            }
            }
        }
        edit_.after[i] = enabled ? std::move(out) : edit_.before[i];
        track->setClips(edit_.after[i]);
        if (clipboards != nullptr) {
            (*clipboards)[i] = std::move(clip);
        } else {
            FW_LOG(LOG_DEBUG, "DeleteCommand  channel %d end:SampleNum=%ld", static_cast<int>(i),
                   static_cast<long>(totalLength(edit_.after[i])));
        }
    }
    return true;
}

bool DeleteCommand::prepare(WavSequence* sequence, std::vector<AudioMark*> marksInRange,
                            std::vector<AudioMark*> marksAfter, double start, double end) {
    marksInRange_ = std::move(marksInRange);
    marksAfter_ = std::move(marksAfter);
    if (!edit_.measure(sequence, start, end)) {
        return false;
    }
    FW_LOG_RANGE(edit_, "CMD Delete: deleteTrackStart = %ld,deleteTrackEnd = %ld,deleteTrackDuration = %ld ,"
                        "duration = %ld.");
    if (!edit_.acceptable(start, end)) {
        return false;
    }
    rebuild(nullptr);
    sequence->setRegion(start, start);
    edit_.regionAfter = {start, start};
    edit_.regionBefore = {start, end};
    offset_ = end - start;
    return true;
}

bool CutCommand::prepare(WavSequence* sequence, std::vector<AudioMark*> marksInRange,
                         std::vector<AudioMark*> marksAfter, double start, double end) {
    marksInRange_ = std::move(marksInRange);
    marksAfter_ = std::move(marksAfter);
    if (!edit_.measure(sequence, start, end)) {
        return false;
    }
    FW_LOG_RANGE(edit_, "CutCommand:cutTrackStart = %ld,cutTrackEnd = %ld,cutTrackDuration = %ld ,duration =%ld.");
    if (!edit_.acceptable(start, end)) {
        return false;
    }
    std::vector<WavClipList> clipboards(sequence->getTrackCount());
    rebuild(&clipboards);
    for (size_t i = 0; i < sequence->getTrackCount(); ++i) {
        sequence->getTrack(i)->setClipboard(std::move(clipboards[i]));
    }
    sequence->setRegion(start, start);
    edit_.regionAfter = {start, start};
    edit_.regionBefore = {start, end};
    offset_ = end - start;
    sequence->setClipboardMarks(marksInRange_, start);
    return true;
}

bool DeleteCommand::Execute(bool /*first*/) {
    edit_.installAfter();
    edit_.hideAnalysis(true);
    edit_.sequence->setRegion(edit_.regionAfter.first, edit_.regionAfter.second);
    removeMarks(marksInRange_);
    moveMarks(marksAfter_, -offset_);
    return true;
}

bool DeleteCommand::Unexecute() {
    edit_.installBefore();
    edit_.hideAnalysis(false);
    edit_.sequence->setRegion(edit_.regionBefore.first, edit_.regionBefore.second);
    addMarks(marksInRange_);
    moveMarks(marksAfter_, offset_);
    return true;
}

// ---- paste ----

PasteInsertCommand::~PasteInsertCommand() {
    deleteMarks(newMarks_);
}

bool PasteInsertCommand::prepare(WavSequence* sequence, const std::vector<AudioMark*>& marksAfter, double time) {
    marksAfter_ = marksAfter;
    edit_.sequence = sequence;
    if (sequence == nullptr) {
        return false;
    }
    const double rate = sequence->getSampleRate();
    const int64_t p = toSampleCount(rate * time);
    FW_LOG(LOG_DEBUG, "PasteInsertCommand:insertTrackStart=%ld", static_cast<long>(p));
    const int64_t longest = sequence->getMaxTrackLength();
    if (sequence->getTrackCount() > PieceListEdit::kMaxTracks) {
        FW_LOG(LOG_WARN, "audio-log:paste refused: %zu tracks", sequence->getTrackCount());
        return false;
    }
    if (p < 0 || p > longest) {
        FW_LOG(LOG_WARN, "audio-log:paste refused at %f", time);
        return false;
    }
    const int64_t clipboardLongest = longestClipboard(*sequence);
    for (size_t i = 0; i < sequence->getTrackCount(); ++i) {
        WavTrack* track = sequence->getTrack(i);
        const WavClipList clipboard = track->getClipboard();
        edit_.before[i] = track->getClips();
        WavClipList out;
        int64_t f = 0;
        if (longest == 0) {
            placeClipboard(out, f, clipboard, true);
        } else {
            bool inserted = false;
            for (const auto& piece : edit_.before[i]) {
                const int64_t g = piece->position;
                const int64_t h = g + piece->length - 1;
                if (inserted || h < p || g > p) {
                    placeCopy(out, f, *piece);
                    continue;
                }
                placePiece(out, f, piece->fileOffset, p - g, piece->files);
                placeClipboard(out, f, clipboard, track->isEnabled());
                placePiece(out, f, piece->fileOffset + (p - g), piece->length - (p - g), piece->files);
                inserted = true;
            }
            if (!inserted) {  // at the track's end: append
                placeClipboard(out, f, clipboard, track->isEnabled());
            }
            offset_ = static_cast<double>(clipboardLongest) / rate;
        }
        edit_.after[i] = std::move(out);
        track->setClips(edit_.after[i]);
    }
    edit_.regionAfter = {time, time + static_cast<double>(clipboardLongest) / rate};
    sequence->setRegion(edit_.regionAfter.first, edit_.regionAfter.second);
    edit_.regionBefore = {time, time};
    newMarks_ = pastedMarks(*sequence, time);
    return true;
}

bool PasteInsertCommand::Execute(bool /*first*/) {
    edit_.installAfter();
    edit_.hideAnalysis(true);
    edit_.sequence->setRegion(edit_.regionAfter.first, edit_.regionAfter.second);
    moveMarks(marksAfter_, offset_);
    addMarks(newMarks_);
    return true;
}

bool PasteInsertCommand::Unexecute() {
    edit_.installBefore();
    edit_.hideAnalysis(false);
    edit_.sequence->setRegion(edit_.regionBefore.first, edit_.regionBefore.second);
    moveMarks(marksAfter_, -offset_);
    removeMarks(newMarks_);
    return true;
}

PasteRepalceCommand::~PasteRepalceCommand() {
    deleteMarks(newMarks_);
}

bool PasteRepalceCommand::prepare(WavSequence* sequence, const std::vector<AudioMark*>& marksInRange,
                                  const std::vector<AudioMark*>& marksAfter, double start, double end) {
    marksInRange_ = marksInRange;
    marksAfter_ = marksAfter;
    if (!edit_.measure(sequence, start, end)) {
        return false;
    }
    FW_LOG_RANGE(edit_, "CMD PasteRepalceCommand: deleteTrackStart = %ld,deleteTrackEnd = %ld,"
                        "deleteTrackDuration = %ld ,duration = %ld.");
    if (!edit_.acceptable(start, end)) {
        return false;
    }
    const SampleRange& r = edit_.range;
    const double rate = sequence->getSampleRate();
    const int64_t clipboardLongest = longestClipboard(*sequence);
    for (size_t i = 0; i < sequence->getTrackCount(); ++i) {
        WavTrack* track = sequence->getTrack(i);
        const WavClipList clipboard = track->getClipboard();
        const bool enabled = track->isEnabled();
        edit_.before[i] = track->getClips();
        WavClipList out;
        int64_t f = 0;
        bool inserted = false;
        for (const auto& piece : edit_.before[i]) {
            const int64_t g = piece->position;
            const int64_t n = piece->length;
            const int64_t o = piece->fileOffset;
            const int64_t k = r.last - g + 1;
            switch (classifyPiece(*piece, r)) {
            case PieceSpan::Before:
            case PieceSpan::After:
                placeCopy(out, f, *piece);
                break;
            case PieceSpan::Inside:
                break;
            case PieceSpan::EndsAfter:
                placePiece(out, f, o + k, n - k, piece->files);
                break;
            case PieceSpan::EndsInside:
            case PieceSpan::Holds:
                placePiece(out, f, o, r.start - g, piece->files);
                placeClipboard(out, f, clipboard, enabled);
                inserted = true;
                if (classifyPiece(*piece, r) == PieceSpan::Holds) {
                    placePiece(out, f, o + k, n - k, piece->files);
                }
                break;
            }
        }
        if (!inserted && r.start >= totalLength(edit_.before[i])) {  // at the track's end: append
            placeClipboard(out, f, clipboard, enabled);
        }
        edit_.after[i] = std::move(out);
        track->setClips(edit_.after[i]);
    }
    const double pastedSec = static_cast<double>(clipboardLongest) / rate;
    edit_.regionAfter = {start, start + pastedSec};
    sequence->setRegion(edit_.regionAfter.first, edit_.regionAfter.second);
    edit_.regionBefore = {start, start};
    delta_ = (start + pastedSec) - end;
    newMarks_ = pastedMarks(*sequence, start);
    return true;
}

bool PasteRepalceCommand::Execute(bool /*first*/) {
    edit_.installAfter();
    edit_.hideAnalysis(true);
    edit_.sequence->setRegion(edit_.regionAfter.first, edit_.regionAfter.second);
    removeMarks(marksInRange_);
    moveMarks(marksAfter_, delta_);
    addMarks(newMarks_);
    return true;
}

bool PasteRepalceCommand::Unexecute() {
    edit_.installBefore();
    edit_.hideAnalysis(false);
    edit_.sequence->setRegion(edit_.regionBefore.first, edit_.regionBefore.second);
    addMarks(marksInRange_);
    moveMarks(marksAfter_, -delta_);
    removeMarks(newMarks_);
    return true;
}

// ---- silence and trim ----

bool AudioSilenceSelectCommand::prepare(WavSequence* sequence, double start, double end) {
    if (!edit_.measure(sequence, start, end)) {
        return false;
    }
    FW_LOG_RANGE(edit_, "CMD SilenceSelect: deleteTrackStart = %ld,deleteTrackEnd = %ld,deleteTrackDuration = %ld ,"
                        "duration = %ld.");
    if (!edit_.acceptable(start, end)) {
        return false;
    }
    const SampleRange& r = edit_.range;
    for (size_t i = 0; i < sequence->getTrackCount(); ++i) {
        WavTrack* track = sequence->getTrack(i);
        edit_.before[i] = track->getClips();
        FW_LOG(LOG_DEBUG, "DeleteCommand  channel %d start:SampleNum=%ld", static_cast<int>(i),
               static_cast<long>(totalLength(edit_.before[i])));
        if (!track->isEnabled()) {
            edit_.after[i] = edit_.before[i];
            continue;
        }
        WavClipList out;
        int64_t f = 0;
        for (const auto& piece : edit_.before[i]) {
            const int64_t g = piece->position;
            const int64_t k = r.last - g + 1;
            const PieceSpan span = classifyPiece(*piece, r);
            switch (span) {
            case PieceSpan::Before:
            case PieceSpan::After:
                placeCopy(out, f, *piece);
                break;
            case PieceSpan::Inside:
                break;
            case PieceSpan::EndsAfter:
                placePiece(out, f, piece->fileOffset + k, piece->length - k, piece->files);
                break;
            case PieceSpan::EndsInside:
            case PieceSpan::Holds:
                placePiece(out, f, piece->fileOffset, r.start - g, piece->files);
                placePiece(out, f, 0, r.duration, nullptr);
                if (span == PieceSpan::Holds) {
                    placePiece(out, f, piece->fileOffset + k, piece->length - k, piece->files);
                }
                break;
            }
        }
        edit_.after[i] = std::move(out);
        track->setClips(edit_.after[i]);
        FW_LOG(LOG_DEBUG, "DeleteCommand  channel %d end:SampleNum=%ld", static_cast<int>(i),
               static_cast<long>(totalLength(edit_.after[i])));
    }
    sequence->setRegion(start, end);
    edit_.regionAfter = {start, end};
    edit_.regionBefore = {start, end};
    return true;
}

bool AudioSilenceSelectCommand::Execute(bool /*first*/) {
    edit_.installAfter();
    edit_.hideAnalysis(true);
    edit_.sequence->setRegion(edit_.regionAfter.first, edit_.regionAfter.second);
    return true;
}

bool AudioSilenceSelectCommand::Unexecute() {
    edit_.installBefore();
    edit_.hideAnalysis(false);
    edit_.sequence->setRegion(edit_.regionBefore.first, edit_.regionBefore.second);
    return true;
}

bool AudioSilenceDeselectCommand::prepare(WavSequence* sequence, double start, double end) {
    if (!edit_.measure(sequence, start, end)) {
        return false;
    }
    FW_LOG_RANGE(edit_, "CMD AudioSilenceDeselectCommand: deleteTrackStart = %ld,deleteTrackEnd = %ld,"
                        "deleteTrackDuration = %ld ,duration = %ld.");
    if (!edit_.acceptable(start, end)) {
        return false;
    }
    const SampleRange& r = edit_.range;
    for (size_t i = 0; i < sequence->getTrackCount(); ++i) {
        WavTrack* track = sequence->getTrack(i);
        edit_.before[i] = track->getClips();
        FW_LOG(LOG_DEBUG, "AudioSilenceDeselectCommand  channel %d start:SampleNum=%ld", static_cast<int>(i),
               static_cast<long>(totalLength(edit_.before[i])));
        if (!track->isEnabled()) {
            edit_.after[i] = edit_.before[i];
            continue;
        }
        WavClipList out;
        int64_t f = 0;
        int64_t silenceBefore = 0;
        int64_t silenceAfter = 0;
        bool startPlaced = false;
        for (const auto& piece : edit_.before[i]) {
            const int64_t g = piece->position;
            const int64_t n = piece->length;
            const int64_t o = piece->fileOffset;
            const PieceSpan span = classifyPiece(*piece, r);
            switch (span) {
            case PieceSpan::Before:
                silenceBefore += n;
                break;
            case PieceSpan::After:
                silenceAfter += n;
                break;
            case PieceSpan::Inside:
                placeCopy(out, f, *piece);
                break;
            case PieceSpan::EndsAfter:
                placePiece(out, f, o, r.after - g, piece->files);
                silenceAfter += n - (r.after - g);
                break;
            case PieceSpan::EndsInside:
            case PieceSpan::Holds:
                silenceBefore += r.start - g;
                placePiece(out, f, 0, silenceBefore, nullptr);
                startPlaced = true;
                if (span == PieceSpan::Holds) {
                    placePiece(out, f, o + (r.start - g), r.duration, piece->files);
                    silenceAfter += n - (r.start - g) - r.duration;
                } else {
                    placePiece(out, f, o + (r.start - g), n - (r.start - g), piece->files);
                }
                break;
            }
        }
        if (!startPlaced) {  // the track ends before the range: it stays as long, all silent
            placePiece(out, f, 0, silenceBefore, nullptr);
        }
        placePiece(out, f, 0, silenceAfter, nullptr);
        edit_.after[i] = std::move(out);
        track->setClips(edit_.after[i]);
        FW_LOG(LOG_DEBUG, "AudioSilenceDeselectCommand  channel %d end:SampleNum=%ld", static_cast<int>(i),
               static_cast<long>(totalLength(edit_.after[i])));
    }
    sequence->setRegion(start, end);
    edit_.regionAfter = {start, end};
    edit_.regionBefore = {start, end};
    return true;
}

bool AudioSilenceDeselectCommand::Execute(bool /*first*/) {
    edit_.installAfter();
    edit_.hideAnalysis(true);
    edit_.sequence->setRegion(edit_.regionAfter.first, edit_.regionAfter.second);
    return true;
}

bool AudioSilenceDeselectCommand::Unexecute() {
    edit_.installBefore();
    edit_.hideAnalysis(false);
    edit_.sequence->setRegion(edit_.regionBefore.first, edit_.regionBefore.second);
    return true;
}

bool AudioTirmSelectCommand::prepare(WavSequence* sequence, const std::vector<AudioMark*>& marksInRange,
                                     const std::vector<AudioMark*>& marksOutside, double start, double end) {
    marksInRange_ = marksInRange;
    marksOutside_ = marksOutside;
    if (!edit_.measure(sequence, start, end)) {
        return false;
    }
    FW_LOG_RANGE(edit_, "AudioTirmSelectCommand:cutTrackStart = %ld,cutTrackEnd = %ld,cutTrackDuration = %ld ,"
                        "duration = %ld.");
    if (!edit_.acceptable(start, end)) {
        return false;
    }
    const SampleRange& r = edit_.range;
    for (size_t i = 0; i < sequence->getTrackCount(); ++i) {
        WavTrack* track = sequence->getTrack(i);
        edit_.before[i] = track->getClips();
        WavClipList out;
        int64_t f = 0;
        for (const auto& piece : edit_.before[i]) {
            const int64_t g = piece->position;
            const int64_t o = piece->fileOffset;
            switch (classifyPiece(*piece, r)) {
            case PieceSpan::Before:
            case PieceSpan::After:
                break;
            case PieceSpan::Inside:
                placeCopy(out, f, *piece);
                break;
            case PieceSpan::EndsAfter:
                placePiece(out, f, o, r.after - g, piece->files);
                break;
            case PieceSpan::EndsInside:
                placePiece(out, f, o + (r.start - g), piece->length - (r.start - g), piece->files);
                break;
            case PieceSpan::Holds:
                placePiece(out, f, o + (r.start - g), r.duration, piece->files);
                break;
            }
        }
        edit_.after[i] = std::move(out);
        track->setClips(edit_.after[i]);
    }
    edit_.regionAfter = {0.0, sequence->getDuration()};
    sequence->setRegion(edit_.regionAfter.first, edit_.regionAfter.second);
    edit_.regionBefore = {start, end};
    offset_ = start;
    return true;
}

bool AudioTirmSelectCommand::Execute(bool /*first*/) {
    edit_.installAfter();
    edit_.hideAnalysis(true);
    edit_.sequence->setRegion(edit_.regionAfter.first, edit_.regionAfter.second);
    moveMarks(marksInRange_, -offset_);
    removeMarks(marksOutside_);
    return true;
}

bool AudioTirmSelectCommand::Unexecute() {
    edit_.installBefore();
    edit_.hideAnalysis(false);
    edit_.sequence->setRegion(edit_.regionBefore.first, edit_.regionBefore.second);
    moveMarks(marksInRange_, offset_);
    addMarks(marksOutside_);
    return true;
}
