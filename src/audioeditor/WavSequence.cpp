/*
 * Holds the edited audio as tracks of clips, each clip a range of a cache file, together with the
 * clipboard, marks, region and cache folder. Edits work on these ranges and leave the samples in
 * the files alone. A sequence and each of its tracks have their own lock; where both are needed,
 * the sequence's is taken first and the track's inside it. Getters return copies of lists, while
 * tracks are handed out as plain pointers that the sequence keeps owning.
 */
#include "audioeditor/WavSequence.h"

#include <pwd.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>

#include "audioeditor/AudioMark.h"
#include "audioeditor/Directory.h"
#include "base/CLog.h"

// ---- WavTrack ----

namespace {

// Adds lengths only and ignores positions, so a gap between clips would not count.
int64_t sumLengths(const WavClipList& clips) {
    int64_t total = 0;
    for (const WavClipPtr& clip : clips) {
        total += clip->length;
    }
    return total;
}

// The real path of a folder, or the text itself when it cannot be resolved.
std::string resolved(const std::string& path) {
    char buffer[PATH_MAX];
    if (realpath(path.c_str(), buffer) != nullptr) {
        return buffer;
    }
    return path;
}

// Why `path` cannot hold cache folders; "" when it can.
std::string cacheParentRefusal(const std::string& path) {
    std::string trimmed = path;
    // Stops at one character, so "///" becomes "/" and is caught as the root below.
    while (trimmed.size() > 1 && trimmed.back() == '/') {
        trimmed.pop_back();
    }
    if (trimmed.empty()) {
        return "no folder given";
    }
    if (trimmed == "." || trimmed == "./") {
        return "not a full path";
    }
    // Compared by real path, so a link that leads to the root or the home folder is refused as
    // well.
    const std::string real = resolved(trimmed);
    if (trimmed == "/" || real == "/") {
        return "it is the root folder";
    }
    // HOME can differ from the user's entry in the password database, so both folders are refused.
    std::vector<std::string> homes;
    if (const char* home = getenv("HOME"); home != nullptr && home[0] != '\0') {
        homes.emplace_back(home);
    }
    if (const passwd* entry = getpwuid(getuid()); entry != nullptr && entry->pw_dir != nullptr) {
        homes.emplace_back(entry->pw_dir);
    }
    for (const std::string& home : homes) {
        if (real == resolved(home)) {
            return "it is the home folder";
        }
    }
    return {};
}

}  // namespace

int64_t WavTrack::getLength() const {
    std::lock_guard lock(mutex_);
    return sumLengths(clips_);
}

double WavTrack::getDuration() const {
    // A track without a sample rate has duration 0 instead of dividing by zero.
    return sampleRate > 0 ? static_cast<double>(getLength()) / sampleRate : 0.0;
}

int64_t WavTrack::getClipboardLength() const {
    std::lock_guard lock(mutex_);
    return sumLengths(clipboard_);
}

bool WavTrack::hasClipboard() const {
    std::lock_guard lock(mutex_);
    return !clipboard_.empty();
}

void WavTrack::appendClip(WavClipPtr clip) {
    std::lock_guard lock(mutex_);
    clips_.push_back(std::move(clip));
}

WavClipList WavTrack::getClips() const {
    std::lock_guard lock(mutex_);
    // The list is copied but the clips in it are shared: a change to a clip through this list is
    // seen by the track.
    return clips_;
}

void WavTrack::setClips(WavClipList clips) {
    std::lock_guard lock(mutex_);
    // After the swap the parameter holds the old clips, which are released once the lock is gone.
    // Dropping the last user of a cache file can delete it, and that should not happen under the
    // lock.
    clips_.swap(clips);
}

WavClipList WavTrack::getClipboard() const {
    std::lock_guard lock(mutex_);
    return clipboard_;
}

void WavTrack::setClipboard(WavClipList clips) {
    std::lock_guard lock(mutex_);
    clipboard_.swap(clips);
}

bool WavTrack::isEnabled() const {
    std::lock_guard lock(mutex_);
    return enabled_;
}

void WavTrack::setEnabled(bool enabled) {
    std::lock_guard lock(mutex_);
    enabled_ = enabled;
}

float WavTrack::getVolume() const {
    std::lock_guard lock(mutex_);
    return volume_;
}

void WavTrack::setVolume(float volume) {
    std::lock_guard lock(mutex_);
    volume_ = volume;
}

bool WavTrack::copy(double startSec, double endSec) {
    // b is the first sample of the range and c its length, so the range covers samples b to b + c
    // - 1. Fractions of a sample are cut off.
    const int64_t b = static_cast<int64_t>(sampleRate * startSec);
    const int64_t c = static_cast<int64_t>((endSec - startSec) * sampleRate);
    FW_LOG(LOG_DEBUG, "audio-log:track copy %f-%f", startSec, endSec);
    // Works on a snapshot, so the track is not locked while the pieces are built.
    const WavClipList clips = getClips();
    const double duration = sampleRate > 0 ? static_cast<double>(sumLengths(clips)) / sampleRate : 0.0;
    // Only the start is checked against the duration. An end past the last clip is allowed, and
    // the clipboard then holds just what overlaps.
    if (c <= 0 || startSec > duration) {
        FW_LOG(LOG_WARN, "audio-log:copy error!");
        return false;
    }
    WavClipList board;
    for (const WavClipPtr& clip : clips) {
        const int64_t t = clip->position;
        // u is the clip's last sample, inclusive; a clip wholly after or before the range is left
        // out.
        const int64_t u = clip->position + clip->length - 1;
        if (t >= b + c || u < b) {
            continue;
        }
        auto piece = std::make_shared<WavClip>();
        // The piece points to the same cache files as the clip, so copying moves no audio.
        piece->files = clip->files;
        piece->position = 0;
        // The clip starts inside the range, so its beginning is kept. With b 1000 and c 2000, a
        // clip at 2000 of length 5000 ends at 6999, past the range, and gives 3000 - 2000 = 1000
        // samples.
        if (t > b) {
            piece->fileOffset = clip->fileOffset;
            piece->length = u < b + c ? clip->length : b + c - t;
        } else {
            // The range starts inside the clip, so d samples are skipped in the file too. With b
            // 1000 and c 2000, a clip at 0 with fileOffset 200 and length 5000 gives fileOffset
            // 1200 and length 2000; with length 2500 it ends inside the range and gives 1500.
            const int64_t d = b - t;
            piece->fileOffset = clip->fileOffset + d;
            piece->length = u < b + c ? clip->length - d : c;
        }
        board.push_back(std::move(piece));
    }
    setClipboard(std::move(board));
    return true;
}

// ---- WavSequence ----

WavSequence::WavSequence() = default;

WavSequence::~WavSequence() {
    std::string folder;
    {
        std::lock_guard lock(mutex_);
        // The tracks go first, so that clips can release their cache files before the folder is
        // removed with whatever is left in it.
        tracks_.clear();
        clipboardMarks_.clear();
        folder = tempFolder_;
    }
    if (!folder.empty() && !Directory::removeDirectory(folder, true)) {
        FW_LOG(LOG_WARN, "WavSequence remove %s fail", folder.c_str());
    }
}

bool WavSequence::copy(const std::vector<AudioMark*>& marks, double startSec, double endSec) {
    const double duration = getDuration();
    // An equal start and end passes here, but WavTrack::copy refuses the empty range.
    if (startSec > endSec || startSec > duration) {
        FW_LOG(LOG_WARN, "audio-log:WavSequence copy refused: start %f end %f duration %f", startSec, endSec,
               duration);
        return false;
    }
    std::lock_guard lock(mutex_);
    for (const auto& track : tracks_) {
        if (!track->copy(startSec, endSec)) {
            FW_LOG(LOG_WARN, "WavSequence copy fail");
            return false;
        }
    }
    // Region, marks and start change only after every track has copied.
    regionStart_ = startSec;
    regionEnd_ = endSec;
    clipboardMarks_.clear();
    for (AudioMark* mark : marks) {
        if (mark != nullptr) {
            // The clipboard owns clones, so later changes to the caller's marks do not reach it.
            clipboardMarks_.emplace_back(mark->copyMark());
        }
    }
    clipboardStart_ = startSec;
    return true;
}

void WavSequence::setClipboardMarks(const std::vector<AudioMark*>& marks, double startSec) {
    // The clones are made before locking, and after the swap this vector frees the old marks once
    // the lock is released.
    std::vector<std::unique_ptr<AudioMark>> clones;
    for (AudioMark* mark : marks) {
        if (mark != nullptr) {
            clones.emplace_back(mark->copyMark());
        }
    }
    std::lock_guard lock(mutex_);
    clipboardMarks_.swap(clones);
    clipboardStart_ = startSec;
}

int64_t WavSequence::getMaxTrackLength() const {
    std::lock_guard lock(mutex_);
    int64_t longest = 0;
    for (const auto& track : tracks_) {
        longest = std::max(longest, track->getLength());
    }
    return longest;
}

double WavSequence::getDuration() const {
    const int64_t longest = getMaxTrackLength();
    // The longest track sets the duration: 96000 and 48000 samples at 48000 Hz give 2.0 s.
    return sampleRate_ > 0 ? static_cast<double>(longest) / sampleRate_ : 0.0;
}

void WavSequence::setRegion(double startSec, double endSec) {
    std::lock_guard lock(mutex_);
    regionStart_ = startSec;
    regionEnd_ = endSec;
}

std::pair<double, double> WavSequence::getRegion() const {
    std::lock_guard lock(mutex_);
    return {regionStart_, regionEnd_};
}

bool WavSequence::hasClipboard() const {
    std::lock_guard lock(mutex_);
    // Asks the first track only; a sequence without tracks has no clipboard.
    return !tracks_.empty() && tracks_.front()->hasClipboard();
}

double WavSequence::getClipboardStart() const {
    std::lock_guard lock(mutex_);
    return clipboardStart_;
}

size_t WavSequence::getClipboardMarkCount() const {
    std::lock_guard lock(mutex_);
    return clipboardMarks_.size();
}

// Returns fresh clones that the caller must delete; the clipboard keeps its own, so it can be
// pasted again.
std::vector<AudioMark*> WavSequence::cloneClipboardMarks() const {
    std::lock_guard lock(mutex_);
    std::vector<AudioMark*> clones;
    for (const auto& mark : clipboardMarks_) {
        clones.push_back(mark->copyMark());
    }
    return clones;
}

std::string WavSequence::getSourcePath() const {
    std::lock_guard lock(mutex_);
    return sourcePath_;
}

void WavSequence::setSourcePath(const std::string& path) {
    std::lock_guard lock(mutex_);
    sourcePath_ = path;
}

bool WavSequence::setTempFolder(const std::string& parent, std::string* refusal) {
    if (std::string why = cacheParentRefusal(parent); !why.empty()) {
        FW_LOG(LOG_WARN, "audio-log:cache folder refused: \"%s\" (%s)", parent.c_str(), why.c_str());
        if (refusal != nullptr) {
            *refusal = std::move(why);
        }
        return false;
    }
    std::string pattern = parent;
    // The parent cannot be empty here, since cacheParentRefusal() has turned that down.
    if (pattern.back() != '/') {
        pattern += '/';
    }
    pattern += "audioeditor-XXXXXX";
    // mkdtemp creates a new folder and writes its unique name into pattern. The sequence thus owns
    // a folder of its own and can later delete it whole without touching the parent.
    if (mkdtemp(pattern.data()) == nullptr) {
        // Saved at once, because logging may change errno.
        const int error = errno;
        FW_LOG(LOG_WARN, "audio-log:cannot make a cache folder in %s", parent.c_str());
        if (refusal != nullptr) {
            *refusal = std::strerror(error);
        }
        return false;
    }
    std::string previous;
    {
        std::lock_guard lock(mutex_);
        previous = tempFolder_;
        tempFolder_ = pattern;
    }
    // The old folder is deleted only after the new one is in place, and outside the lock, as
    // deleting files can be slow.
    if (!previous.empty()) {
        Directory::removeDirectory(previous, true);
    }
    return true;
}

std::string WavSequence::getTempFolder() const {
    std::lock_guard lock(mutex_);
    return tempFolder_;
}

WavTrack* WavSequence::addTrack() {
    std::lock_guard lock(mutex_);
    tracks_.push_back(std::make_unique<WavTrack>());
    // The track takes the sequence's rate as it is now. setTracks() does no such thing, so its
    // tracks must arrive with their rate set.
    tracks_.back()->sampleRate = sampleRate_;
    return tracks_.back().get();
}

void WavSequence::setTracks(std::vector<std::unique_ptr<WavTrack>> tracks) {
    // Declared outside the locked block, so the old tracks are destroyed after the lock is
    // released. Pointers from getTrack() or addTrack() to them end here.
    std::vector<std::unique_ptr<WavTrack>> old;
    {
        std::lock_guard lock(mutex_);
        old.swap(tracks_);
        tracks_ = std::move(tracks);
    }
}

size_t WavSequence::getTrackCount() const {
    std::lock_guard lock(mutex_);
    return tracks_.size();
}

WavTrack* WavSequence::getTrack(size_t index) const {
    std::lock_guard lock(mutex_);
    return index < tracks_.size() ? tracks_[index].get() : nullptr;
}

bool WavSequence::setTrackVolume(size_t index, float volume) {
    WavTrack* track = getTrack(index);
    if (track == nullptr) {
        return false;
    }
    track->setVolume(volume);
    return true;
}

float WavSequence::getTrackVolume(size_t index) const {
    const WavTrack* track = getTrack(index);
    return track == nullptr ? -1.0f : track->getVolume();
}

float WavSequence::getTrackVolumeDb(size_t index) const {
    const WavTrack* track = getTrack(index);
    return track == nullptr ? -1.0f : linearToDb(track->getVolume());
}

bool WavSequence::setTrackVolumeDb(uint8_t index, float db) {
    return setTrackVolume(index, dbToLinear(db));
}

float WavSequence::linearToDb(float linear) {
    // Silence has no finite level, and minus infinity is what dbToLinear() turns back into 0.
    // Otherwise 1.0 gives 0 dB and 0.5 about -6.02 dB.
    if (linear == 0.0f) {
        return -std::numeric_limits<float>::infinity();
    }
    return 20.0f * std::log10(linear);
}

float WavSequence::dbToLinear(float db) {
    // Covers minus infinity, which means silence, but also plus infinity and NaN, so a volume is
    // never set to either.
    if (!std::isfinite(db)) {
        return 0.0f;
    }
    return std::pow(10.0f, db / 20.0f);
}

bool WavSequence::isTrackEnabled(size_t index) const {
    const WavTrack* track = getTrack(index);
    // A missing track counts as disabled, so false does not tell the two cases apart.
    return track != nullptr && track->isEnabled();
}

bool WavSequence::setTrackEnabled(size_t index, bool enabled) {
    WavTrack* track = getTrack(index);
    if (track == nullptr) {
        return false;
    }
    track->setEnabled(enabled);
    return true;
}

std::string WavSequence::getChannelName(size_t index) const {
    const WavTrack* track = getTrack(index);
    return track == nullptr ? std::string() : track->channelName;
}
