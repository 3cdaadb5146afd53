#pragma once
// Read-ahead of one track of the piece store: a producer thread walks a snapshot of the track's
// pieces from a start sample, reads their samples from the WAV cache files (or makes silence) and
// queues them as mono float blocks of at most 4096 bytes in a queue of at most 50 blocks. The
// consumer takes them with `nextBlock`; null means the track has no more samples.
//
// One producer and one consumer per run; `start` and `stop` run on the consumer's side. A cache
// file that cannot be opened ends the track at its piece (logged), so the tracks of a sequence
// never slide against each other; a file shorter than its piece is completed with silence.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "AudioSampleBuffer.h"
#include "audioeditor/WavSequence.h"

class WavTrackReadThr {
public:
    static constexpr size_t kQueueCapacity = 50;
    static constexpr int kBlockBytes = 4096;
    static constexpr int kSampleBytes = 4;

    WavTrackReadThr() = default;
    ~WavTrackReadThr();
    WavTrackReadThr(const WavTrackReadThr&) = delete;
    WavTrackReadThr& operator=(const WavTrackReadThr&) = delete;

    // Ends any earlier run and starts reading the track's current pieces at `startSample`.
    void start(const WavTrack& track, int64_t startSample);
    // The same over a given piece list (positions on the track as in `WavTrack`).
    void start(WavClipList pieces, int64_t startSample);
    // The next block, waiting while the producer is behind; null once the run has delivered its
    // last block, after `stop`, and before any `start`.
    std::unique_ptr<AudioSampleBuffer> nextBlock();
    // Ends the run: the producer is told to stop, queued blocks are dropped and the thread joined.
    void stop();

    // Blocks waiting in the queue, and the most ever queued at once since construction.
    size_t queuedBlocks() const;
    size_t peakQueuedBlocks() const;

private:
    void produce(WavClipList pieces, int64_t startSample);
    // Queues a block, waiting for room; false when the run is being stopped.
    bool push(std::unique_ptr<AudioSampleBuffer> block);
    // Reads one piece from `skip` samples into it; false when the run must end.
    bool readPiece(const WavClip& piece, int64_t skip);
    bool stopping() const;

    mutable std::mutex mutex_;
    std::condition_variable notEmpty_;
    std::condition_variable notFull_;
    std::deque<std::unique_ptr<AudioSampleBuffer>> queue_;
    bool stop_ = false;
    bool done_ = true;  // the producer has queued everything it will queue
    size_t peakQueued_ = 0;
    std::thread producer_;
};

// The block a consumer takes a track's samples from, and how far it got.
struct TrackBlockCursor {
    std::unique_ptr<AudioSampleBuffer> cache;
    size_t offset = 0;  // samples

    void reset() {
        cache.reset();
        offset = 0;
    }
};

// Interleaves up to `frames` frames of `tracks` read-aheads into `out` (one channel per track).
// Returns the frames every track delivered; `ended` tells whether a track ran out.
size_t interleaveTracks(WavTrackReadThr* readers, TrackBlockCursor* cursors, size_t tracks, float* out,
                        size_t frames, bool& ended);
