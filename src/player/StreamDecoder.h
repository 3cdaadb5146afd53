#pragma once
// What the forward and the reverse clip decoder share: one stream of one media file, its opened
// decoder, the decode thread that sleeps between ranges, the timestamp rules of received frames,
// the start-time probe of a freshly opened input, seeking and the frame conversion.
//
// Life of a range: `start` (in the derived class, under `lock`) prepares and wakes the decode
// thread, which runs `run` without the lock and goes idle afterwards. `stop` waits until idle,
// frees the decoder state and joins the thread; a later `start` makes a new one.
//
// Still pictures are opened privately by the decoder on every start and closed after the run, so
// placeholder records shared between lanes are never closed under another decoder.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "player/FrameConverter.h"
#include "player/PlayerSource.h"

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct AVStream;
class ItemWatcher;

// Replaceable demuxer and decoder calls, so tests can make a seek land late or a hardware decoder
// refuse a packet. Empty members use FFmpeg directly.
struct DecoderIo {
    std::function<int(AVCodecContext*, const AVPacket*)> sendPacket;
    // (input, stream index, target in microseconds, target in stream ticks) -> av_seek_frame result
    std::function<int(AVFormatContext*, int, int64_t, int64_t)> seek;
};

// The decoder threads a clip's decoder opens with for a file that asks for `requested` (see
// FileFmt::threadCount) when the process may run on `processors` (by default the usable ones): an
// export's decoders use at most two, one on two processors or fewer.
int DecoderThreadsFor(bool exportMode, int32_t requested);
int DecoderThreadsFor(bool exportMode, int32_t requested, int processors);

class StreamDecoder {
public:
    StreamDecoder(ItemWatcher* itemWatcher, bool exportMode, FrameConverter::Mode mode);
    virtual ~StreamDecoder();
    StreamDecoder(const StreamDecoder&) = delete;
    StreamDecoder& operator=(const StreamDecoder&) = delete;

    void setVideoParameters(int32_t pixelFormat, double frameRate);
    // The size the preview shows the next range's frames at (see FrameConverter::setPreviewBox).
    void setPreviewBox(int width, int height);
    void setAudioParameters(int64_t channelLayout, int32_t sampleRate, int32_t sampleFormat);
    void waitIdle();
    bool isIdle();
    // Waits until idle, frees the decoder state, forgets the files and the queue, ends the thread.
    void stop();

    void setIo(DecoderIo io);
    // Every seek of the current run as a target in stream ticks relative to the stream start.
    std::vector<int64_t> seekTargets();

protected:
    // One range, on the decode thread, without `lock`.
    virtual void run() = 0;
    // Frees what the derived class keeps between ranges; under `lock`, from `stop`.
    virtual void releaseState() {}
    // True when a still picture can be served again without decoding.
    virtual bool hasCachedPicture(const FileFmt*) const { return false; }

    // Common preparation of a range (under `lock`); false when the file or its decoder fails.
    // When the range opens the stream's decoder: on every start; only for another file or without
    // watcher; or never, the input and decoder having been handed over open (see DecoderHandover).
    enum class DecoderOpening { Always, WhenNeeded, HandedOver };
    bool prepareRange(FileFmt* file, FrameQueue* queue, double fileStart, double length, DecoderOpening opening);
    // After a failed `prepareRange`: everything back to idle, the queue finished.
    void failStart(FrameQueue* queue);
    // Wakes (or creates) the decode thread for the prepared range; under `lock`.
    void launch();

    bool openDecoder();
    void freeDecoder();
    void probeStartTime();
    AVFormatContext* input() const;
    bool isPicture() const;
    int64_t streamStartTime() const;
    // The picture stream the sound of a movie counts from; null for a picture or a sound-only file.
    const AVStream* soundsPicture() const;
    // Seeks to `ticks` (stream ticks, absolute) with the microsecond form first.
    void seekTicks(int64_t ticks, int64_t micro);
    void flushDecoder();
    int sendPacket(const AVPacket* packet);
    // avcodec_receive_frame with the timestamp rules; the frame's pts ends up relative to the stream.
    int receiveFrame(AVFrame* frame);
    // The next decoded frame after the packets sent so far (the frame then has a pts), a request for
    // more packets (the decoder is flushed after threadCount + 50 of them in a row), or the end
    // (the frame is freed).
    enum class Received { Frame, NeedsPackets, End };
    Received receiveNext(AVFrame*& frame, int& needsPacketsInARow);
    // After a failed read other than the end of the file: true when reading cannot go on.
    bool readFailureEnds(int& failures) const;
    // One read of `packet`: a packet to look at, a retry (after a read error that reading survives),
    // the end of the file (the decoder may seek back, else drains), or the end of reading (an
    // unrecoverable error). drainAtEndOfFile gives the drain's answer.
    enum class PacketRead { Packet, Retry, EndOfFile, Drained, End };
    PacketRead readPacket(AVFormatContext* context, int& readErrors);
    // At the end of the file: the drain packet sent (`drained` set, frames pending), or the end of
    // reading when the decoder was drained already.
    PacketRead drainAtEndOfFile(bool& drained);
    void closeInputAfterRun();
    void noteSeek(int64_t relativeTicks);

    ItemWatcher* itemWatcher = nullptr;
    bool exportMode = false;
    FileFmt* loadedFile = nullptr;
    FileFmt* currentFile = nullptr;
    AVFormatContext* pictureInput = nullptr;
    AVCodecContext* codecContext = nullptr;
    AVBufferRef* hwDeviceRef = nullptr;
    double timeBaseSeconds = 0.0;
    int64_t frameDuration = 0;
    int64_t startPts = 0;
    int64_t endPts = 0;
    AVStream* stream = nullptr;
    bool isVideo = true;
    double sourceFrameRate = 25.0;

    std::thread thread;
    std::mutex lock;
    std::condition_variable stateChanged;
    bool stopRequested = false;
    bool idle = true;

    FrameConverter converter;
    double frameRate = 25.0;
    int32_t pixelFormat = -1;
    int64_t channelLayout = -1;
    int32_t sampleRate = -1;
    int32_t sampleFormat = -1;
    int64_t nextAudioPts = -1;

    AVPacket* packet = nullptr;
    FrameQueue* queue = nullptr;
    AVFrame* lastFrame = nullptr;
    int64_t lastPacketPts = 0;
    bool receivePending = false;
    bool delivered = false;
    DecoderIo io;

private:
    void threadMain();

    std::mutex seekLogLock;
    std::vector<int64_t> seekLog;
};
