#pragma once
// The muxer side of an export run: one output file, its video and audio encoder stages with their
// optional filter stages, the two input queues the feeds push raw frames into, and five worker
// threads (video filter, audio filter, video encode, audio encode, mux).
//
// The file is written under a unique temporary name beside the target (same extension) and only
// `close(true)` renames it onto the target; otherwise it is removed. Failures are returned (with
// their text) and logged; nothing throws out of this class.

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "encoder/EncoderStages.h"

class OutputMediaFile {
public:
    OutputMediaFile();
    ~OutputMediaFile();
    OutputMediaFile(const OutputMediaFile&) = delete;
    OutputMediaFile& operator=(const OutputMediaFile&) = delete;

    bool open(const std::string& path, std::string* error = nullptr);
    // A null parameter is ignored (true).
    bool addStream(const encoder::MediaParameter* parameter, std::string* error = nullptr);
    bool addFilter(const encoder::MediaParameter* input, const encoder::MediaParameter* output,
                   std::string* error = nullptr);
    bool start(std::string* error = nullptr);
    // Ownership of the frame passes on true; false (stopped or failed) leaves it with the caller.
    bool addVideoFrame(AVFrame* frame);
    bool addAudioFrame(AVFrame* frame);
    // Waits until the video queue would take a frame like the last one added, and the video filter's
    // stage would pass one on to the encoder (at once when stopped or failed): a caller that waits
    // here before it makes its next picture holds none meanwhile, and full-size pictures wait for the
    // encoder one at a time.
    void waitForVideoRoom();
    void stop(bool now);
    void join();
    // Writes the trailer when a stream received frames and closes the file. With `completed` the
    // file is renamed onto the target name; otherwise it is removed. True when the target was
    // written.
    bool close(bool completed);

    bool failed();
    // Why the file failed, as the system or FFmpeg says it (the first cause; empty when none is known).
    std::string failureReason();
    bool hasVideo() const { return videoEncoder_ != nullptr; }
    bool hasAudio() const { return audioEncoder_ != nullptr; }
    // The temporary file being written, empty when not open.
    const std::string& temporaryPath() const { return temporaryPath_; }
    // The mux order: true when the video packet at `videoPts` is written before the audio packet
    // at `audioPts` (each in its codec time base); ties go to video.
    static bool videoGoesFirst(int64_t videoPts, encoder::Ratio videoBase, int64_t audioPts, encoder::Ratio audioBase);

private:
    void runStage(encoder::Filter* filter);
    void runStage(encoder::Encoder* encoder, encoder::Filter* before);
    void runMux();
    bool writePacket(encoder::Encoder* encoder, AVPacket* packet);
    void stopQueues();
    void setFailed(const std::string& reason);
    bool isStopped();
    // For Matroska: keeps the audio encoder's priming before 0 instead of letting the muxer shift
    // every stream after it, and notes that packets holding only priming get marked for discarding.
    void keepPrimingBeforeZero();
    // Marks an audio packet (in the codec's time base) that holds priming only, so that readers drop
    // its samples.
    void markPriming(encoder::Encoder* encoder, AVPacket* packet) const;

    AVFormatContext* format_ = nullptr;
    std::unique_ptr<encoder::VideoEncoder> videoEncoder_;
    std::unique_ptr<encoder::AudioEncoder> audioEncoder_;
    std::unique_ptr<encoder::VideoFilter> videoFilter_;
    std::unique_ptr<encoder::AudioFilter> audioFilter_;
    encoder::FrameQueue videoQueue_;
    encoder::FrameQueue audioQueue_;
    std::thread videoEncodeThread_;
    std::thread audioEncodeThread_;
    std::thread videoFilterThread_;
    std::thread audioFilterThread_;
    std::thread muxThread_;
    bool stopped_ = false;
    std::mutex stoppedMutex_;
    std::condition_variable stoppedCondition_;
    bool failed_ = false;
    std::string failureReason_;
    std::mutex failedMutex_;
    std::string targetPath_;
    std::string temporaryPath_;
    bool markPriming_ = false;
};
