#pragma once
// Reads a whole sequence from a position to its end as interleaved frames, one channel per track
// (the first eight tracks), without volume, preview or equaliser: the reader of the WAV export and
// of the analysis. Blocks the caller while the read-aheads are behind.

#include <array>
#include <cstdint>
#include <memory>

#include "AudioSampleBuffer.h"
#include "audioeditor/WavTrackReadThr.h"

class WavSequence;

class AudioSequenceRead {
public:
    static constexpr int kMaxTracks = 8;

    AudioSequenceRead() = default;
    ~AudioSequenceRead();
    AudioSequenceRead(const AudioSequenceRead&) = delete;
    AudioSequenceRead& operator=(const AudioSequenceRead&) = delete;

    // Keeps the sequence (not owned) and starts reading at 0; null is logged and ignored.
    void open(WavSequence* sequence);
    // Restarts every track at `seconds` (rounded to the nearest sample).
    void seek(double seconds);
    // Fills `buffer` (resized to frames x tracks x 4 bytes) with up to `frames` interleaved
    // frames. Returns the frames read: `frames` while every track has them, fewer once at the end
    // (the buffer is cut to them), then 0; -1 without a sequence.
    int readNextAudioFrame(AudioSampleBuffer& buffer, int frames);
    int getTrackCount() const { return trackCount_; }

private:
    bool end_ = false;
    std::array<TrackBlockCursor, kMaxTracks> audioFrameDataCache_;
    std::array<WavTrackReadThr, kMaxTracks> readers_;
    int trackCount_ = 0;
    WavSequence* sequence_ = nullptr;
};
