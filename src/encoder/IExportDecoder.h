#pragma once
// What the export driver needs of the timeline decoder: it fills the frame queues of the prepared
// maps' lanes with decoded frames (video restamped to the lane's time in microseconds, audio in
// samples at the audio rate), keeping close to the position the video feed consumes.
//
// The driver owns one for its whole life and drives it from its task thread only: set the
// parameters, decode, then stop and wait before the next decode; clear when the maps change.
// The playback engine's timeline decoder (export mode) offers exactly these operations and is the
// decoder of every export unless another factory is installed.

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class MediaList;

class IExportDecoder {
public:
    virtual ~IExportDecoder() = default;
    // A negative pixel format keeps the decoded one.
    virtual void setVideoParameters(int32_t width, int32_t height, int32_t pixelFormat, double frameRate) = 0;
    virtual void setAudioParameters(int64_t channelLayout, int32_t sampleRate, int32_t sampleFormat) = 0;
    // Either list may be null.
    virtual void decode(const std::vector<MediaList*>* videoLists, const std::vector<MediaList*>* audioLists,
                        double start, double duration) = 0;
    virtual void setVideoPosition(double seconds) = 0;
    virtual void stop() = 0;
    virtual void wait() = 0;
    virtual void clear() = 0;
};

using ExportDecoderFactory = std::unique_ptr<IExportDecoder> (*)();

// Replaces the decoder of the exports created afterwards (null: the timeline decoder again). Set
// before any export is created.
void setExportDecoderFactory(ExportDecoderFactory factory);
// The installed factory's decoder, else ExportDecoderOf<TimelineDecoder>(true, nullptr).
std::unique_ptr<IExportDecoder> makeExportDecoder();

// Any decoder class with these operations (the timeline decoder) as an IExportDecoder.
template <typename Decoder>
class ExportDecoderOf : public IExportDecoder {
public:
    template <typename... Args>
    explicit ExportDecoderOf(Args&&... args) : decoder_(std::forward<Args>(args)...) {}

    void setVideoParameters(int32_t width, int32_t height, int32_t pixelFormat, double frameRate) override {
        decoder_.setVideoParameters(width, height, pixelFormat, frameRate);
    }
    void setAudioParameters(int64_t channelLayout, int32_t sampleRate, int32_t sampleFormat) override {
        decoder_.setAudioParameters(channelLayout, sampleRate, sampleFormat);
    }
    void decode(const std::vector<MediaList*>* videoLists, const std::vector<MediaList*>* audioLists, double start,
                double duration) override {
        decoder_.decode(videoLists, audioLists, start, duration);
    }
    void setVideoPosition(double seconds) override { decoder_.setVideoPosition(seconds); }
    void stop() override { decoder_.stop(); }
    void wait() override { decoder_.wait(); }
    void clear() override { decoder_.clear(); }
    // The decoder itself, for diagnostics.
    const Decoder& decoder() const { return decoder_; }

private:
    Decoder decoder_;
};
