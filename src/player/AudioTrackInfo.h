#pragma once
// Reads one audio track of a source map for the audio frame merge: takes the track's decoded frames
// (interleaved float stereo, pts = sample position at 44100 Hz) from its frame queue in order,
// applies the clip's level factor, volume and fades once per frame, and cuts them into blocks in
// which every sample lands at its own position.

#include <cstdint>

class AudioSampleBuffer;
class AudioSource;
class MediaList;
struct AVFrame;

class AudioTrackInfo {
public:
    AudioTrackInfo() = default;
    ~AudioTrackInfo();
    AudioTrackInfo(const AudioTrackInfo&) = delete;
    AudioTrackInfo& operator=(const AudioTrackInfo&) = delete;

    void init(int64_t startSample, MediaList* list);
    // The next block of `frames` frames (owned by the caller). The block that meets the end of the
    // queue carries the end flag and holds only the frames up to the track's end; later blocks are
    // empty end blocks.
    AudioSampleBuffer* getTrackNextFrame(int frames);
    // The source of the track whose sample range holds the frame's pts; null when none is left.
    AudioSource* getCurrentFrameAudioSource(const AVFrame* frame);

    bool isFinished() const { return finished; }

private:
    // Takes the next frame with samples from the queue into frameCache; false when none came
    // (`ended` tells whether the queue ended normally).
    bool takeFrame(bool* ended);
    void applyLevels(AVFrame* frame);

    int64_t nextSample = 0;
    AVFrame* frameCache = nullptr;
    uint32_t frameCacheOffset = 0;  // bytes
    MediaList* trackList = nullptr;
    uint32_t sourceIndex = 0;
    int32_t channels = 2;
    int32_t formatSize = 4;
    int32_t sampleRate = 44100;
    bool finished = false;
};
