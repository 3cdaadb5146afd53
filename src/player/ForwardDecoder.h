#pragma once
// Decodes one stream of one media file over a range of file time and pushes the frames, in file
// order, into a frame queue. The decoder and the demuxer position are kept from one range to the
// next in the same file, and the last 30 decoded video frames are cached, so a nearby range (a
// seek, a step) is served without seeking or decoding again. A hardware decoder that refuses a
// packet is replaced by a software one for the rest of the file's life.
//
// The frame pts leave in stream ticks relative to the stream's start (video), or as counts of
// output samples of the run (audio).

#include <cstdint>
#include <map>

#include "player/StreamDecoder.h"

struct AVFrame;

// The last decoded video frames by pts; owns them.
class FrameCache {
public:
    explicit FrameCache(size_t capacity) : capacity_(capacity) {}
    ~FrameCache() { clear(); }
    FrameCache(const FrameCache&) = delete;
    FrameCache& operator=(const FrameCache&) = delete;

    void insert(AVFrame* frame);
    // Positions the cursor at the frame at or before `pts` when `pts` lies within the cached span;
    // otherwise empties the cache and answers false.
    bool seek(int64_t pts);
    // The frame at the cursor (moving on), or for a picture the first frame; null at the end.
    AVFrame* next(bool picture);
    void clear();
    bool empty() const { return frames_.empty(); }
    size_t size() const { return frames_.size(); }

private:
    size_t capacity_;
    std::map<int64_t, AVFrame*> frames_;
    std::map<int64_t, AVFrame*>::iterator cursor_ = frames_.end();
};

class ForwardDecoder : public StreamDecoder {
public:
    ForwardDecoder(ItemWatcher* itemWatcher, bool exportMode);
    ~ForwardDecoder() override;

    // Begins decoding [fileStart, fileStart + length] (seconds of file time) in the background.
    // False when busy or when the file cannot be opened; the queue is then marked finished.
    bool start(FileFmt* file, FrameQueue* queue, double fileStart, double length);

    // Diagnostics for tests: frames the cache holds, and whether the last start seeked.
    size_t cachedFrames();
    bool lastStartSeeked();

protected:
    void run() override;
    void releaseState() override;
    bool hasCachedPicture(const FileFmt* file) const override;

private:
    AVFrame* getFrame();
    AVFrame* readAndDecode(int& reseeks);
    void seekRangeStart(int64_t ticks);

    FrameCache frameCache{30};
    bool skipToggle = false;
    bool startReached = false;
    bool gotFirstFrame = false;
    bool seeking = true;
    bool startSeeked = false;
    int64_t expectedSamples = 0;
};
