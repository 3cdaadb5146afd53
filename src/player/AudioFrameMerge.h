#pragma once
// Mixes the decoded audio of every active audio track of a source map into blocks of `blockFrames`
// interleaved stereo float frames, numbered by sample position at the output rate, and converts
// them when the output runs at another rate than the decoded audio (44100 Hz).
//
// Not locked: the owner serialises initMerge, setOutputFormat and the block calls.

#include <cstdint>
#include <memory>
#include <vector>

#include "audioout/AudioResamples.h"

class AudioSampleBuffer;
class AudioTrackInfo;
class SourceMap;

class AudioFrameMerge {
public:
    AudioFrameMerge();
    ~AudioFrameMerge();
    AudioFrameMerge(const AudioFrameMerge&) = delete;
    AudioFrameMerge& operator=(const AudioFrameMerge&) = delete;

    // Timeline seconds: the merge runs from startTime to endTime.
    void initMerge(SourceMap* source, double startTime, double endTime);
    // The next block (owned by the caller): `blockFrames` frames at the output rate; the block that
    // reaches the end carries the end flag.
    AudioSampleBuffer* getNextAudioSampleBuffer();
    void setOutputFormat(int channels, int rate);
    int64_t getPosition() const { return position; }
    int64_t getExpectedEnd() const { return expectedEnd; }
    bool hasTracks() const { return hasTracksFlag; }
    int getOutputRate() const { return outRate; }
    int getBlockFrames() const { return blockFrames; }

private:
    // Mixes one block of input frames into `values` (zeroed, frames x 2 floats); true when silent.
    bool mixTracks(float* values, int frames);
    // The converting path; false when the converter yields nothing (the block is then silence).
    bool convertBlock(AudioSampleBuffer& out, bool* mixed, bool* lastSilent);

    int32_t outChannels = 2;
    int32_t outRate = 44100;
    int32_t inChannels = 2;
    int32_t inRate = 44100;
    int32_t formatSize = 4;
    int32_t blockFrames = 1024;
    std::vector<std::unique_ptr<AudioTrackInfo>> tracks;
    bool hasTracksFlag = false;
    int64_t position = 0;
    int64_t expectedEnd = 0;
    AudioResamples resampler;
    bool resampleNeeded = false;
    bool converterFailureLogged = false;
    std::vector<float> scratch;
};
