#pragma once
// The audio editor's piece store. Each channel of the loaded clip is a track (`WavTrack`) holding an
// ordered list of pieces (`WavClip`), each naming a run of samples of a WAV cache file or a run of
// silence. Edits rearrange pieces; only fades, gain and effects write new cache files.
//
// Piece lists are immutable once installed and are swapped as a whole under the track's lock, so a
// list copied on one thread stays whole while another thread installs a new one.
//
// The cache folder is private to the sequence: `setTempFolder` makes a fresh folder (mode 0700)
// inside the folder it is given, and the destructor removes that folder and nothing else.

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "audioeditor/FileNameManage.h"

class AudioMark;

struct WavClip {
    int64_t length = 0;                     // samples of the piece
    int64_t fileOffset = 0;                 // first sample in the cache file
    int64_t position = 0;                   // first sample on the track
    std::shared_ptr<FileNameManage> files;  // null for silence
};

using WavClipPtr = std::shared_ptr<WavClip>;
using WavClipList = std::vector<WavClipPtr>;

class WavTrack {
public:
    WavTrack() = default;
    WavTrack(const WavTrack&) = delete;
    WavTrack& operator=(const WavTrack&) = delete;

    int64_t getLength() const;
    double getDuration() const;
    int64_t getClipboardLength() const;
    bool hasClipboard() const;
    void appendClip(WavClipPtr clip);
    // Puts the pieces of [startSec, endSec) on the clipboard (positions from 0). False (logged) for
    // an empty range or a start after the track's end; the clipboard is then unchanged.
    bool copy(double startSec, double endSec);

    // Copies of the lists, and whole-list replacement, under the track's lock.
    WavClipList getClips() const;
    void setClips(WavClipList clips);
    WavClipList getClipboard() const;
    void setClipboard(WavClipList clips);

    std::string sourcePath;
    int32_t channelId = 0;
    int32_t sampleRate = 44100;
    std::string channelName;  // FFmpeg's short name of the channel; empty when it has none

    bool isEnabled() const;
    void setEnabled(bool enabled);
    float getVolume() const;
    void setVolume(float volume);

private:
    mutable std::mutex mutex_;
    WavClipList clips_;
    WavClipList clipboard_;
    bool enabled_ = true;
    float volume_ = 1.0f;
};

class WavSequence {
public:
    WavSequence();
    ~WavSequence();
    WavSequence(const WavSequence&) = delete;
    WavSequence& operator=(const WavSequence&) = delete;

    // Copies [startSec, endSec) of every track to its clipboard, records the region and keeps
    // clones of `marks` (the user marks in the range), deleting the previous clones.
    bool copy(const std::vector<AudioMark*>& marks, double startSec, double endSec);
    // The clipboard marks become clones of `marks` (the previous clones are deleted) and the
    // clipboard start time `startSec`; the pieces are left alone (the cut fills them per track).
    void setClipboardMarks(const std::vector<AudioMark*>& marks, double startSec);
    double getDuration() const;
    int64_t getMaxTrackLength() const;
    void setRegion(double startSec, double endSec);
    std::pair<double, double> getRegion() const;
    bool hasClipboard() const;
    double getClipboardStart() const;
    size_t getClipboardMarkCount() const;
    // Clones of the clipboard marks; the caller owns them.
    std::vector<AudioMark*> cloneClipboardMarks() const;

    int32_t getChannels() const { return channels_; }
    void setChannels(int32_t channels) { channels_ = channels; }
    int32_t getSampleRate() const { return sampleRate_; }
    void setSampleRate(int32_t rate) { sampleRate_ = rate; }
    int32_t getChannelLayout() const { return channelLayout_; }
    void setChannelLayout(int32_t layout) { channelLayout_ = layout; }
    std::string getSourcePath() const;
    void setSourcePath(const std::string& path);

    // Makes the sequence's private cache folder inside `parent` (refused: "", "/", "./" and the
    // home folder). The previous private folder, if any, is removed. Empty until this succeeds.
    // On failure `refusal`, when given, receives the reason in words.
    bool setTempFolder(const std::string& parent, std::string* refusal = nullptr);
    std::string getTempFolder() const;

    // Tracks, owned by the sequence, in channel order.
    WavTrack* addTrack();
    // Replaces every track by `tracks` (the loader installs a finished load this way); the old
    // tracks are released after the lock.
    void setTracks(std::vector<std::unique_ptr<WavTrack>> tracks);
    size_t getTrackCount() const;
    WavTrack* getTrack(size_t index) const;

    bool setTrackVolume(size_t index, float volume);
    float getTrackVolume(size_t index) const;
    float getTrackVolumeDb(size_t index) const;
    bool setTrackVolumeDb(uint8_t index, float db);
    static float linearToDb(float linear);
    static float dbToLinear(float db);
    bool isTrackEnabled(size_t index) const;
    bool setTrackEnabled(size_t index, bool enabled);
    std::string getChannelName(size_t index) const;

private:
    mutable std::mutex mutex_;
    std::vector<std::unique_ptr<WavTrack>> tracks_;
    std::vector<std::unique_ptr<AudioMark>> clipboardMarks_;
    double clipboardStart_ = 0.0;
    int32_t channels_ = 0;
    int32_t sampleRate_ = 44100;
    int32_t channelLayout_ = 0;
    std::string sourcePath_;
    std::string tempFolder_;
    double regionStart_ = 0.0;
    double regionEnd_ = 0.0;
};
