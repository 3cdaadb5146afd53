/*
 * Delivers the tracks of a sequence as interleaved float frames, pulled from one read-ahead per
 * track. `open` remembers the sequence and seeks to 0; `seek` restarts the read-aheads and clears
 * `end_`, and each `readNextAudioFrame` continues from there until `interleaveTracks` raises
 * `end_`. After that, calls return 0 until the next seek.
 */
#include "audioeditor/AudioSequenceRead.h"

#include <algorithm>

#include "audioeditor/WavSequence.h"
#include "base/CLog.h"

AudioSequenceRead::~AudioSequenceRead() {
    for (WavTrackReadThr& reader : readers_) {
        reader.stop();
    }
}

void AudioSequenceRead::open(WavSequence* sequence) {
    if (sequence == nullptr) {
        FW_LOG(LOG_ERROR, "audio-log:AudioSequenceRead::open:sequence is null.");
        return;
    }
    sequence_ = sequence;
    trackCount_ = static_cast<int>(std::min<size_t>(sequence->getTrackCount(), kMaxTracks));
    seek(0.0);
}

void AudioSequenceRead::seek(double seconds) {
    if (sequence_ == nullptr) {
        FW_LOG(LOG_ERROR, "sequence is null.");
        return;
    }
    end_ = false;
    const auto startFrame = static_cast<int64_t>(sequence_->getSampleRate() * seconds + 0.5);
    // All eight readers are stopped, not just those in use, before a cursor is reset or a track
    // restarted, so blocks of the old position cannot mix with the new ones.
    for (WavTrackReadThr& reader : readers_) {
        reader.stop();
    }
    for (TrackBlockCursor& cursor : audioFrameDataCache_) {
        cursor.reset();
    }
    for (int i = 0; i < trackCount_; ++i) {
        readers_[static_cast<size_t>(i)].start(*sequence_->getTrack(static_cast<size_t>(i)), startFrame);
    }
}

int AudioSequenceRead::readNextAudioFrame(AudioSampleBuffer& buffer, int frames) {
    if (sequence_ == nullptr) {
        FW_LOG(LOG_ERROR, "audio-log:readNextAudioFrame sequence is null.");
        return -1;
    }
    if (end_ || trackCount_ <= 0 || frames <= 0) {
        buffer.clear();
        return 0;
    }
    const auto tracks = static_cast<size_t>(trackCount_);
    const auto wanted = static_cast<size_t>(frames);
    buffer.setChannels(trackCount_);
    buffer.setFormatSize(4);
    buffer.resize(wanted * tracks * sizeof(float));
    auto* out = reinterpret_cast<float*>(buffer.data());
    const size_t delivered = interleaveTracks(readers_.data(), audioFrameDataCache_.data(), tracks, out, wanted, end_);
    // The last frames still go out with the end flag: 100 frames of 3 tracks leave 1200 bytes.
    if (end_) {
        buffer.resize(delivered * tracks * sizeof(float));
        buffer.setIsEndFrame(true);
    }
    return static_cast<int>(delivered);
}
