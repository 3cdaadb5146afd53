#pragma once
// The pull side of playback: on each request takes blocks of frames from the read-aheads of up to
// eight tracks, interleaves them, runs the live effect preview and the editor's equaliser, applies
// each track's volume and enable flag, converts to the device's rate and channel count and hands
// out as many frames as asked.
//
// `read` runs on the device's thread; `seek`, `setOutputFormat`, `setSequence` and `finish` must
// not run at the same time as `read` (the renderer orders them). `currentTime` and
// `setPreviewEffect` may be called from any thread.

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "AudioSampleBuffer.h"
#include "audioeditor/WavTrackReadThr.h"

class AudioEffect;
class AudioEqualizer;
class WavSequence;

// The effect the user is previewing (not owned; null = none), swapped under its own lock.
class PreviewEffectSlot {
public:
    void set(AudioEffect* effect);
    // Runs the effect's filter on the block in place; the effect may change its length.
    void process(AudioSampleBuffer& block);

private:
    std::mutex mutex_;
    AudioEffect* effect_ = nullptr;
};

class WavSequenceRead {
public:
    static constexpr int kMaxTracks = 8;
    static constexpr int kInputRateHz = 44100;

    WavSequenceRead();
    ~WavSequenceRead();
    WavSequenceRead(const WavSequenceRead&) = delete;
    WavSequenceRead& operator=(const WavSequenceRead&) = delete;

    // Takes the sequence (not owned) and its channel count (the first eight tracks are played).
    void setSequence(WavSequence* sequence);
    // The device's format; a converter is used when it differs from the tracks'. False (logged)
    // when no converter can be made; the output is then silent.
    bool setOutputFormat(int rateHz, int channels);
    // Restarts every track's read-ahead at `seconds`.
    void seek(double seconds);
    // Writes up to `frames` interleaved frames in the output format to `out`. False when all were
    // written; true at the end of the shortest track (the frames before it are written first) and
    // after `finish`. `written`, when given, receives the frames written.
    bool read(float* out, int frames, int* written = nullptr);
    // Seconds of track audio taken since the last seek, plus the seek time.
    double currentTime() const;
    // Every later read reports the end; the read-aheads stop.
    void finish();
    void setPreviewEffect(AudioEffect* effect) { preview_.set(effect); }
    void setEqualizer(AudioEqualizer* equalizer) { equalizer_ = equalizer; }
    int getBlockFrames() const { return blockFrames_; }
    void setBlockFrames(int frames);
    int getChannels() const { return channels_; }
    int getOutputChannels() const { return outputChannels_; }
    int getOutputRate() const { return outputRateHz_; }

    // Interleaves `frames` frames of every track into `block` (sized by the caller). True when a
    // track ran out: the block is then cut to the frames every track delivered.
    bool fillFromTracks(AudioSampleBuffer& block, int frames);

private:
    class Converter;

    // Makes the next pending block; false when nothing more will come.
    void refill();
    void applyTrackGain(AudioSampleBuffer& block) const;
    void dropBlocks();

    WavSequence* sequence_ = nullptr;
    std::array<WavTrackReadThr, kMaxTracks> readers_;
    std::array<TrackBlockCursor, kMaxTracks> caches_;
    int blockFrames_ = 1024;
    std::atomic<int64_t> framesTaken_{0};
    std::atomic<double> seekTimeSec_{0.0};
    std::unique_ptr<Converter> converter_;
    PreviewEffectSlot preview_;
    AudioEqualizer* equalizer_ = nullptr;
    bool finished_ = false;
    bool ended_ = false;
    AudioSampleBuffer pending_;
    size_t pendingOffset_ = 0;  // bytes
    int channels_ = 2;
    int outputChannels_ = 2;
    int outputRateHz_ = 44100;
};
