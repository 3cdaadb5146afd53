#pragma once
// Turns the media lanes of a source map into streams of decoded frames: one track thread per video
// lane and per audio lane walks the lane's sources in timeline order, runs a clip decoder (forward
// or reverse) on each source's file range, restamps every frame from file time to the lane's time
// and pushes it into the lane's frame queue. Gaps between sources are marked with empty frames
// (no picture, no samples, only a timestamp).
//
// Time bases of what leaves here: video in microseconds of the lane's time; audio in samples at
// the audio sample rate; gap markers before a source in 1/44100 s on audio lanes; the two markers
// over a source that gave no frame in microseconds on every lane.
//
// Video lanes decode at most 3 seconds ahead of the consumer's video position
// (`setVideoPosition`); each lane pre-opens its next source on a second clip decoder 5 seconds
// before the current one ends. An export, which reads ahead anyway and whose memory the decoders'
// frame pools dominate, opens a video source after a gap at most 1 second before the consumer
// reaches it and the source that follows on a lane only once the lane's decoder has delivered its
// last picture (that decoder is let go first), and bounds its video queues by bytes as well (every
// picture waiting holds a buffer of its decoder's pool).
// Clip decoders survive `stop`/`wait` and are reused by the next `decode`; `clear` drops them
// (needed when the source map changes).
//
// One caller thread drives every operation: set the parameters, `decode`, then `stop` and `wait`
// (or a natural end and `wait`) before the next `decode`.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

class ItemWatcher;
class MediaList;
struct TrackDecoderSlot;

// The time given to the first frame of a source (microseconds): never after the reference (the
// later of the source's start and the window start), and at most 1 ms before it.
int64_t StampFirstFrame(int64_t ptsUs, double referenceSec);

class TimelineDecoder {
public:
    // An export's: how long before the consumer reaches a video source after a gap its decoder
    // starts, and the bytes of pictures each video queue holds (its count still applies; one
    // picture always fits).
    static constexpr double kExportLookAheadSec = 1.0;
    static constexpr size_t kExportVideoQueueBytes = 4u << 20;

    // The player passes false and its item watcher; an export passes true and null.
    TimelineDecoder(bool exportMode, ItemWatcher* itemWatcher);
    ~TimelineDecoder();
    TimelineDecoder(const TimelineDecoder&) = delete;
    TimelineDecoder& operator=(const TimelineDecoder&) = delete;

    // A frame rate that is not positive keeps the old one; a negative pixel format (AVPixelFormat)
    // keeps the old one. For a player, width and height are the size the preview composites at
    // (negative keeps the old size, 0 none): frames that a clip shows much smaller than they are
    // come from the clip decoders reduced to the size they are shown at. An export decodes at full
    // size whatever it passes.
    void setVideoParameters(int32_t width, int32_t height, int32_t pixelFormat, double frameRate);
    // Stored as given (FFmpeg channel layout mask, rate, AVSampleFormat).
    void setAudioParameters(int64_t channelLayout, int32_t sampleRate, int32_t sampleFormat);

    // Starts one track thread per lane over the main-timeline window [start, start + duration];
    // either vector may be null. The previous run must have been waited for.
    void decode(const std::vector<MediaList*>* videoLists, const std::vector<MediaList*>* audioLists, double start,
                double duration);

    void setVideoPosition(double seconds);
    void setAudioPosition(double seconds);

    // Makes every track thread and clip decoder come to rest; frames still on their way are freed.
    void stop();
    // Joins the track threads of the last run (after `stop` or a natural end).
    void wait();
    // Drops every slot with its clip decoders.
    void clear();

    // State, for the owner's diagnostics and for tests.
    bool isStopped() const { return stopped.load(); }
    double getFrameRate() const { return frameRate.load(); }
    int32_t getPixelFormat() const { return pixelFormat.load(); }
    // How many clip decoders the slots hold, and how many were ever made.
    size_t clipDecoderCount() const;
    size_t clipDecodersCreated() const { return decodersCreated.load(); }
    // Every video source a clip decoder started on in the last run, in order: its timeline start and
    // the consumer's video position then (seconds).
    struct Opening {
        double sourceStart = 0.0;
        double position = 0.0;
        bool decodedOn = false;  // with the decoder of the source before it (see DecoderHandover)
    };
    std::vector<Opening> videoOpenings() const;

private:
    friend struct TrackRun;

    double lookAheadSeconds() const;
    void runTrack(TrackDecoderSlot* slot, MediaList* list, bool isVideo, double start, double duration);
    static void destroySlot(TrackDecoderSlot* slot);

    std::atomic<double> frameRate{25.0};
    std::atomic<int32_t> pixelFormat{-1};
    std::atomic<int32_t> previewWidth{0};
    std::atomic<int32_t> previewHeight{0};
    std::atomic<int64_t> channelLayout{-1};
    std::atomic<int32_t> sampleRate{44100};
    std::atomic<int32_t> sampleFormat{-1};
    std::atomic<double> videoPosition{0.0};
    std::atomic<double> audioPosition{0.0};
    std::atomic<bool> stopped{true};
    std::mutex positionLock;
    std::condition_variable positionChanged;
    mutable std::mutex slotLock;
    std::vector<TrackDecoderSlot*> videoSlots;
    std::vector<TrackDecoderSlot*> audioSlots;
    ItemWatcher* itemWatcher = nullptr;
    bool exportMode = false;
    std::atomic<size_t> decodersCreated{0};
    mutable std::mutex openingLock;
    std::vector<Opening> openings;
};
