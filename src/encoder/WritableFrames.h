#pragma once
// Writable copies of decoded pictures for an export that draws onto them (the kept title blended
// on the processor). A decoded picture is most often still held by its decoder (a reference frame),
// so drawing onto it needs a copy; the copies come from a pool whose buffers go back to it when the
// encoder lets a frame go, instead of a new full-size buffer mapped and zeroed for every frame.
//
// makeWritable is called from one thread; the frames it gives may be freed on any thread.

#include <cstddef>

extern "C" {
struct AVBufferPool;
struct AVFrame;
}

namespace encoder {

class WritableFrames {
public:
    WritableFrames() = default;
    WritableFrames(const WritableFrames&) = delete;
    WritableFrames& operator=(const WritableFrames&) = delete;
    // Buffers still held by frames stay valid until those frames are freed.
    ~WritableFrames();

    // Leaves a writable `frame` as it is; otherwise replaces its buffers with a copy of its pictures
    // (and keeps its properties). False, the frame unchanged, when no copy could be made.
    bool makeWritable(AVFrame* frame);
    // A new frame of `format` at width x height on a buffer of the pool, its pictures not set (the
    // caller writes every sample). Falls back to FFmpeg's own buffers for a format the pool does not
    // hold; null when no frame can be made.
    AVFrame* frame(int format, int width, int height);
    // The size of the buffers the pool gives now (0 before the first copy).
    size_t bufferSize() const { return bufferSize_; }

private:
    // A frame on a buffer of the pool laid out as Layout says, its properties those of no picture.
    AVFrame* pooledFrame(int format, int width, int height, const int linesizes[4], const size_t planeSizes[4],
                         size_t total);

    AVBufferPool* pool_ = nullptr;
    size_t bufferSize_ = 0;
};

}  // namespace encoder
