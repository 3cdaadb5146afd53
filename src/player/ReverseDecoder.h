#pragma once
// Plays a range of one stream of a media file backwards. FFmpeg decodes only forwards, so the
// range is cut into chunks from its end towards its start (50 frames of video, 5 seconds of
// audio): the decode thread seeks before a chunk and decodes it forwards into a chunk buffer,
// while an output thread hands the previous chunk out last frame first. Audio frames also have
// their samples reversed. Video timestamps are mirrored through the clip's speed attribute, so
// the reversed frames carry the times at which they are shown; audio pts count output samples
// from 0.

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "player/StreamDecoder.h"

class CSpeedAttribute;
struct AVFrame;

// Decoded frames in decode order with a capacity: pushing beyond it frees the oldest.
class FrameChunk {
public:
    explicit FrameChunk(size_t capacity) : capacity_(capacity) {}
    ~FrameChunk() { clear(true); }
    FrameChunk(const FrameChunk&) = delete;
    FrameChunk& operator=(const FrameChunk&) = delete;

    void push(AVFrame* frame);
    AVFrame* popBack();
    bool isEmpty() const { return frames_.empty(); }
    int64_t frontPts() const;
    void dropBefore(int64_t pts);
    void clear(bool free);
    size_t size() const { return frames_.size(); }
    void swap(FrameChunk& other) {
        frames_.swap(other.frames_);
        std::swap(capacity_, other.capacity_);
    }

private:
    size_t capacity_;
    std::vector<AVFrame*> frames_;
};

// Reverses the order of the samples of `frame` in place (whole multi-channel sample frames for
// interleaved formats); other sample formats stay as they are.
void ReverseAudioSamples(AVFrame* frame);

class ReverseDecoder : public StreamDecoder {
public:
    static constexpr int kVideoChunkFrames = 50;
    static constexpr double kAudioChunkSeconds = 5.0;

    ReverseDecoder(ItemWatcher* itemWatcher, bool exportMode);
    ~ReverseDecoder() override;

    // Begins decoding [fileStart, fileStart + length] backwards. `speed` may be null (no mirroring).
    bool start(CSpeedAttribute* speed, FileFmt* file, FrameQueue* queue, double fileStart, double length);

    // Chunks decoded in the last run (diagnostics and tests).
    int chunkCount() const { return chunks.load(); }

protected:
    void run() override;
    void releaseState() override;

private:
    AVFrame* getFrame();
    // Seeks to `ticks` (absolute stream ticks) and resets the per-seek state.
    void seekTo(int64_t ticks);
    // Seeks for a chunk that is decoded from `point` (relative to the stream start).
    void seekChunk(int64_t point);
    void runVideo();
    void runAudio();
    void outputVideo(int64_t nextPts, int64_t chunkEndPts);
    void outputAudio();
    void joinOutput();
    int64_t ticksOf(double seconds) const { return static_cast<int64_t>(seconds / timeBaseSeconds); }

    CSpeedAttribute* speedAttribute = nullptr;
    FrameChunk fillChunk;
    FrameChunk outputChunk;
    std::thread outputThread;
    std::atomic<bool> outputFailed{false};
    std::atomic<int> chunks{0};
    bool packetSent = false;
    bool started = false;
    int64_t chunkEnd = 0;
    int64_t chunkPoint = 0;  // where the chunk is decoded from, relative to the stream start
    int64_t rangeEnd = 0;    // the last tick of the range (audio is cut there)
};
