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
#include <deque>
#include <map>

#include "player/DecoderHandover.h"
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
    //
    // An export's decoder given a handover takes what it holds when that is the state of a range of
    // the same file ending just before this one (decoding on, without a seek), and lets go of it
    // otherwise; with `parkAtEnd` it parks its own state there when its range has been decoded to its
    // end (or to the end of the file), for the range that follows.
    bool start(FileFmt* file, FrameQueue* queue, double fileStart, double length, DecoderHandover* handover = nullptr,
               bool parkAtEnd = false);

    // Diagnostics for tests: frames the cache holds, whether the last start seeked, and whether it
    // decoded on with a handed-over decoder.
    size_t cachedFrames();
    bool lastStartSeeked();
    bool lastStartDecodedOn();

protected:
    void run() override;
    void releaseState() override;
    bool hasCachedPicture(const FileFmt* file) const override;

private:
    AVFrame* getFrame();
    AVFrame* readAndDecode(int& reseeks);
    void seekRangeStart(int64_t ticks);
    // Prepares the range on the handed-over state; false, the state let go, when the range does not
    // follow on from it.
    bool adopt(FileFmt* file, FrameQueue* queue, double fileStart, double length, DecoderHandover::State& state);
    // Keeps a received frame while it is one of the last of the range (see DecoderHandover).
    void keepTail(const AVFrame* frame);
    // At the end of a run: the state parked for the next range, or the kept frames let go.
    void parkOrDropTail();
    static void FreeFrames(std::deque<AVFrame*>& frames);

    FrameCache frameCache{30};
    bool skipToggle = false;
    bool startReached = false;
    bool gotFirstFrame = false;
    bool seeking = true;
    bool startSeeked = false;
    int64_t expectedSamples = 0;

    DecoderHandover* parkInto = nullptr;  // where this range parks its state at its end
    std::deque<AVFrame*> tail;            // the range's last received frames, for parking
    std::deque<AVFrame*> replay;          // handed-over frames not yet gone through the selection
    bool decodedOn = false;
    bool sawEndOfFile = false;
    bool reachedRangeEnd = false;  // decoding stopped at the range's end or at the end of the file
};
