/*
 * Prepares and replays the edits that change the tracks' pieces: delete, cut, paste, silence and
 * trim. Preparing checks the request, records a before and an after list for each track and
 * already installs the new pieces, while the marks wait for Execute. Execute and Unexecute then
 * swap the stored lists and, where an edit affects marks, add, remove or shift them. The shifts
 * are relative, so the two calls must alternate, beginning with Execute after a successful
 * prepare. A refused prepare leaves the tracks as they were, and its command must not be run.
 */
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
        // The silence is as long as the pieces an enabled track would get, so the track grows by
        // the same amount either way. An empty clipboard has length 0 and places nothing.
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
    // With a clipboard start of 3.0 s and a paste at 10.0 s the shift is 7.0, so a mark copied at
    // 3.5 lands at 10.5. The caller owns the clones.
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
        // A delete leaves a disabled track alone but still has to fill its after list, because
        // apply installs whatever is stored and an empty list would clear the track. A cut goes
        // on, since it collects the range of disabled tracks for the clipboard too.
        if (!enabled && clipboards == nullptr) {
            edit_.after[i] = edit_.before[i];
            continue;
        }
        WavClipList out;
        WavClipList clip;
        RangeStartPlacer silence;
        // With two tracks of 100 samples, one of them disabled, deleting 20 samples from the
        // middle leaves the enabled one with 80 samples of audio around 20 of silence. With both
        // enabled, each shrinks to 80.
        if (!allEnabled && enabled) {  // keep the track as long as the disabled ones
            silence = [&r](WavClipList& list, int64_t& f) { placePiece(list, f, 0, r.duration, nullptr); };
        }
        splitAtRange(edit_.before[i], r, out, &clip, silence);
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
    setRegions(start, end);
    return true;
}

void DeleteCommand::setRegions(double start, double end) {
    edit_.sequence->setRegion(start, start);
    // The selection collapses to the start after the edit and returns in full on undo. Deleting
    // 2.0 to 5.0 s gives an offset of 3.0, by which Execute moves the later marks left.
    edit_.regionAfter = {start, start};
    edit_.regionBefore = {start, end};
    offset_ = end - start;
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
    // A refused cut has returned before this point, so the previous clipboard survives a refusal.
    std::vector<WavClipList> clipboards(sequence->getTrackCount());
    rebuild(&clipboards);
    for (size_t i = 0; i < sequence->getTrackCount(); ++i) {
        sequence->getTrack(i)->setClipboard(std::move(clipboards[i]));
    }
    setRegions(start, end);
    // The cut's start goes along as the reference time that pastedMarks later subtracts from the
    // paste time. Execute and Unexecute below do not touch the clipboard, so undoing a cut leaves
    // it filled.
    sequence->setClipboardMarks(marksInRange_, start);
    return true;
}

bool DeleteCommand::Execute(bool /*first*/) {
    edit_.apply();
    // These marks leave their collection but are not deleted, since Unexecute puts the same
    // objects back. They must stay alive as long as the edit can be undone.
    removeMarks(marksInRange_);
    moveMarks(marksAfter_, -offset_);
    return true;
}

bool DeleteCommand::Unexecute() {
    edit_.revert();
    addMarks(marksInRange_);
    moveMarks(marksAfter_, offset_);
    return true;
}

// ---- paste ----

PasteInsertCommand::~PasteInsertCommand() {
    // The clones made by prepare belong to this command whether the paste is currently applied or
    // undone.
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
    // A paste has a point instead of a range, so it bypasses measure and acceptable and has to
    // check the track limit of the fixed arrays itself.
    if (sequence->getTrackCount() > PieceListEdit::kMaxTracks) {
        FW_LOG(LOG_WARN, "audio-log:paste refused: %zu tracks", sequence->getTrackCount());
        return false;
    }
    // P equal to the longest track is allowed and appends there. A NaN or huge time has become -1
    // and is refused.
    if (p < 0 || p > longest) {
        FW_LOG(LOG_WARN, "audio-log:paste refused at %f", time);
        return false;
    }
    const int64_t clipboardLongest = longestClipboard(*sequence);
    for (size_t i = 0; i < sequence->getTrackCount(); ++i) {
        WavTrack* track = sequence->getTrack(i);
        const WavClipList clipboard = track->getClipboard();
        const bool enabled = longest == 0 || track->isEnabled();  // an empty sequence takes every clipboard
        edit_.before[i] = track->getClips();
        WavClipList out;
        // An insertion is a zero-length range at P: the piece holding P splits around the clipboard.
        SampleRange at;
        // With after equal to start, classifyPiece yields Holds for the piece at P. A piece of 100
        // samples at 0, with P = 40 and a clipboard of 30, becomes 40 samples, the clipboard and
        // the remaining 60, 130 in total.
        at.start = p;
        at.last = p - 1;
        at.after = p;
        const bool inserted = splitAtRange(edit_.before[i], at, out, nullptr, [&](WavClipList& list, int64_t& f) {
            placeClipboard(list, f, clipboard, enabled);
        });
        if (!inserted) {  // at the track's end: append
            // No piece holds P when the track is empty or ends before sample P. Then out is a
            // complete copy of the track and the clipboard follows it.
            int64_t f = totalLength(out);
            placeClipboard(out, f, clipboard, enabled);
        }
        edit_.after[i] = std::move(out);
        track->setClips(edit_.after[i]);
    }
    if (longest > 0) {
        // The shift comes from the longest clipboard among the tracks: 88200 samples at 44100 Hz
        // move the later marks by 2.0 s.
        offset_ = static_cast<double>(clipboardLongest) / rate;
    }
    edit_.regionAfter = {time, time + static_cast<double>(clipboardLongest) / rate};
    sequence->setRegion(edit_.regionAfter.first, edit_.regionAfter.second);
    edit_.regionBefore = {time, time};
    newMarks_ = pastedMarks(*sequence, time);
    return true;
}

bool PasteInsertCommand::Execute(bool /*first*/) {
    edit_.apply();
    moveMarks(marksAfter_, offset_);
    addMarks(newMarks_);
    return true;
}

bool PasteInsertCommand::Unexecute() {
    edit_.revert();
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
    const double rate = sequence->getSampleRate();
    const int64_t clipboardLongest = longestClipboard(*sequence);
    for (size_t i = 0; i < sequence->getTrackCount(); ++i) {
        WavTrack* track = sequence->getTrack(i);
        const WavClipList clipboard = track->getClipboard();
        const bool enabled = track->isEnabled();
        edit_.before[i] = track->getClips();
        WavClipList out;
        // The range is taken out and the clipboard put in its place in one pass. The tail follows
        // at the position the clipboard reached, so the two lengths may differ.
        const bool inserted = splitAtRange(edit_.before[i], edit_.range, out, nullptr,
                                           [&](WavClipList& list, int64_t& f) { placeClipboard(list, f, clipboard, enabled); });
        if (!inserted) {  // the range starts at the track's end: append
            int64_t f = totalLength(out);
            placeClipboard(out, f, clipboard, enabled);
        }
        edit_.after[i] = std::move(out);
        track->setClips(edit_.after[i]);
    }
    const double pastedSec = static_cast<double>(clipboardLongest) / rate;
    edit_.regionAfter = {start, start + pastedSec};
    sequence->setRegion(edit_.regionAfter.first, edit_.regionAfter.second);
    edit_.regionBefore = {start, start};
    // The sign matters: replacing 2.0 to 5.0 s with 1.0 s of audio gives -2.0 and pulls the later
    // marks left, while 4.0 s of audio gives 1.0 and pushes them right.
    delta_ = (start + pastedSec) - end;
    newMarks_ = pastedMarks(*sequence, start);
    return true;
}

bool PasteRepalceCommand::Execute(bool /*first*/) {
    edit_.apply();
    removeMarks(marksInRange_);
    moveMarks(marksAfter_, delta_);
    addMarks(newMarks_);
    return true;
}

bool PasteRepalceCommand::Unexecute() {
    edit_.revert();
    addMarks(marksInRange_);
    moveMarks(marksAfter_, -delta_);
    removeMarks(newMarks_);
    return true;
}

// ---- silence and trim ----

namespace {

// Rebuilds every enabled track with `rebuildTrack` (disabled ones keep their pieces), logging the
// lengths under `who`, and sets all three regions to (start, end).
void silenceEnabledTracks(PieceListEdit& edit, double start, double end, const char* who,
                          const std::function<WavClipList(const WavClipList&)>& rebuildTrack) {
    WavSequence& sequence = *edit.sequence;
    for (size_t i = 0; i < sequence.getTrackCount(); ++i) {
        WavTrack* track = sequence.getTrack(i);
        edit.before[i] = track->getClips();
        FW_LOG(LOG_DEBUG, "%s  channel %d start:SampleNum=%ld", who, static_cast<int>(i),
               static_cast<long>(totalLength(edit.before[i])));
        if (!track->isEnabled()) {
            // The unchanged list must still be recorded, or apply would empty the disabled track.
            edit.after[i] = edit.before[i];
            continue;
        }
        edit.after[i] = rebuildTrack(edit.before[i]);
        track->setClips(edit.after[i]);
        FW_LOG(LOG_DEBUG, "%s  channel %d end:SampleNum=%ld", who, static_cast<int>(i),
               static_cast<long>(totalLength(edit.after[i])));
    }
    sequence.setRegion(start, end);
    edit.regionAfter = {start, end};
    edit.regionBefore = {start, end};
}

}  // namespace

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
    silenceEnabledTracks(edit_, start, end, "DeleteCommand", [&r](const WavClipList& pieces) {
        WavClipList out;
        // The tail keeps its position because the silence is as long as the range: 100 samples
        // with 30 to 49 selected become 30 of audio, 20 silent and 50 of audio. In a track that
        // ends before the range no piece holds its start, so it comes out as a plain copy.
        splitAtRange(pieces, r, out, nullptr,
                     [&r](WavClipList& list, int64_t& f) { placePiece(list, f, 0, r.duration, nullptr); });
        return out;
    });
    return true;
}

bool AudioSilenceSelectCommand::Execute(bool /*first*/) {
    edit_.apply();
    return true;
}

bool AudioSilenceSelectCommand::Unexecute() {
    edit_.revert();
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
    silenceEnabledTracks(edit_, start, end, "AudioSilenceDeselectCommand", [&r](const WavClipList& pieces) {
        // silence up to the range (or over the whole of a track that ends before it), the range's
        // audio, silence after it: the track keeps its length
        const int64_t length = totalLength(pieces);
        WavClipList removed;
        WavClipList kept;
        splitAtRange(pieces, r, removed, &kept, nullptr);
        WavClipList out;
        int64_t f = 0;
        // With 100 samples and a range from 30 to 49 the parts are 30 silent, 20 kept and 50
        // silent. With 40 samples they are 30 silent and 10 kept, as the last length is -10 and
        // places nothing. With 20 samples the whole track is silent.
        placePiece(out, f, 0, std::min(r.start, length), nullptr);
        for (const auto& piece : kept) {
            // Positions in kept count from 0, so its pieces are copied at f to put them behind the
            // leading silence.
            placeCopy(out, f, *piece);
        }
        placePiece(out, f, 0, length - r.after, nullptr);
        return out;
    });
    return true;
}

bool AudioSilenceDeselectCommand::Execute(bool /*first*/) {
    edit_.apply();
    return true;
}

bool AudioSilenceDeselectCommand::Unexecute() {
    edit_.revert();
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
    for (size_t i = 0; i < sequence->getTrackCount(); ++i) {
        WavTrack* track = sequence->getTrack(i);
        edit_.before[i] = track->getClips();
        WavClipList removed;
        // splitAtRange continues at the length the inside list already has, so leftover pieces
        // would push the trimmed ones away from position 0.
        edit_.after[i].clear();
        // The roles are the reverse of a delete: the part inside the range becomes the track and
        // the rest is dropped, on disabled tracks too.
        splitAtRange(edit_.before[i], edit_.range, removed, &edit_.after[i], nullptr);
        track->setClips(edit_.after[i]);
    }
    // The duration has to be read after the loop, once the tracks hold their trimmed pieces, for
    // the region to span the new length.
    edit_.regionAfter = {0.0, sequence->getDuration()};
    sequence->setRegion(edit_.regionAfter.first, edit_.regionAfter.second);
    edit_.regionBefore = {start, end};
    // The old start becomes time 0: with a start of 10.0 s, a mark at 12.0 moves to 2.0.
    offset_ = start;
    return true;
}

bool AudioTirmSelectCommand::Execute(bool /*first*/) {
    edit_.apply();
    moveMarks(marksInRange_, -offset_);
    removeMarks(marksOutside_);
    return true;
}

bool AudioTirmSelectCommand::Unexecute() {
    edit_.revert();
    moveMarks(marksInRange_, offset_);
    // The outside marks return without a shift, since Execute took them out at their original
    // times.
    addMarks(marksOutside_);
    return true;
}
