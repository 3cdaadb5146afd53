#pragma once
// The export driver behind IEncoder: it owns the task thread on which every change of a run's state
// happens (start, stop, the GIF hand-over and pass), the timeline decoder, the video and audio
// feeds, the output media file of the current run, the GIF converter and the export profile.
//
// A run: the start task takes up the maps handed over by setResource, sets the encoder pipeline up
// from the profile, starts decoding and both feeds. The feeds report their ends; when every stream
// has ended the stop task drains and closes the file (renaming it onto the target) and calls the
// finish callback once. A cancel or a failure removes the partial output and is never reported as
// success: a failed stream keeps its message, and a stream cut short reports "cancelled".

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "encoder/CEncodeProfle.h"
#include "encoder/CGifTransformer.h"
#include "encoder/EncoderStages.h"
#include "encoder/IEncoder.h"
#include "encoder/IExportDecoder.h"

class CAudioEncoder;
class CVideoEncoder;
class MediaList;
class OutputMediaFile;
class SourceMap;

class CEncoderPrivate {
public:
    // Null decoder: makeExportDecoder's. Null GIF converter: the ffmpeg tool's.
    explicit CEncoderPrivate(std::unique_ptr<IExportDecoder> decoder = nullptr,
                             std::unique_ptr<CGifTransformer> gif = nullptr, const std::string& settingsFolder = {});
    ~CEncoderPrivate();
    CEncoderPrivate(const CEncoderPrivate&) = delete;
    CEncoderPrivate& operator=(const CEncoderPrivate&) = delete;

    void setStartCallback(IEncoder::StartFn fn, void* user);
    void setProgressCallback(IEncoder::ProgressFn fn, void* user);
    void setFinishCallback(IEncoder::FinishFn fn, void* user);

    CEncodeProfle& profile() { return profile_; }
    IExportDecoder* decoder() { return decoder_.get(); }
    CVideoEncoder& videoFeed() { return *videoEncoder_; }

    // Hands over the maps of a conversion (ownership passes); they are taken up by the next start.
    void setResource(SourceMap* videoMap, SourceMap* audioMap, VideoFPS frameRate, bool passThrough,
                     double videoDurationSec, double audioDurationSec);
    // start and length in seconds (length negative: to the end). The newest start or stop wins.
    void postStart(double startSec, double lengthSec);
    void postStop(bool completed);
    // See IEncoder::holdFinish.
    void holdFinish(bool hold);

    // Waits until no task is queued or running.
    void waitIdle();
    bool isRunning() const { return running_.load(); }
    // The output frame rate of the last start.
    VideoFPS outputFrameRate() const { return outputFrameRate_; }
    const encoder::VideoParameter& videoOutput() const { return videoOutput_; }

    // The frame rate used for a requested one: valid is num >= 1, den >= 1 and num / den <= 999.
    static VideoFPS validFrameRate(VideoFPS requested, VideoFPS fallback);

private:
    struct Task {
        int type = 0;  // 0 start, 1 GIF, 2 stop, 3 a run's own end
        std::function<void()> run;
    };

    void taskLoop();
    void clearTasks();
    // A task of the user's (start, stop) replaces the queued ones; one a run posts for itself (its
    // end, its GIF pass) joins the queue.
    void appendTask(int type, std::function<void()> run);
    // The end of run `run`, posted by its own feeds: dropped when another run has begun since.
    void postRunStop(bool completed, std::uint64_t run);
    bool refreshData(double* lengthSec);
    void startTask(double startSec, double lengthSec);
    // run 0: whatever runs; else only that run.
    void stopTask(bool completed, bool reset, std::uint64_t run = 0);
    // Waits while the finish is held; false when a stop came meanwhile (or before).
    bool waitWhileFinishHeld();
    // On failure `error` holds the cause (the system's or FFmpeg's words).
    bool setupEncoding(bool video, bool audio, std::string* error);
    void gifHandOver(std::uint64_t run);
    void gifTask(std::uint64_t run);
    void reportProgress();
    void checkFinished(std::uint64_t run);
    void finish(bool videoOk, const std::string& videoMessage, bool audioOk, const std::string& audioMessage);
    void setQueuesActive(bool active);
    void deleteMaps();

    void onGifEvent(double progress, bool finished, const std::string& message);
    void onMergePosition(double seconds);
    void onVideoTime(double seconds);
    void onAudioProgress(double progress);
    void onVideoProgress(double progress, double fps, double averageFps);
    void onStreamFinished(bool video, bool ok, const std::string& message);
    double videoState(bool* finished);

    // Handed over, not yet taken up (resourceLock_).
    SourceMap* videoMap_ = nullptr;
    SourceMap* audioMap_ = nullptr;
    double videoDuration_ = 0.0;
    double audioDuration_ = 0.0;
    VideoFPS frameRate_;
    bool passThrough_ = false;
    bool resourcesChanged_ = false;
    std::mutex resourceLock_;

    // The current run's (task thread).
    SourceMap* preparedVideoMap_ = nullptr;
    SourceMap* preparedAudioMap_ = nullptr;
    double preparedVideoDuration_ = 0.0;
    double preparedAudioDuration_ = 0.0;
    VideoFPS preparedFrameRate_;
    bool preparedPassThrough_ = false;
    std::vector<MediaList*> videoLists_;
    std::vector<MediaList*> audioLists_;
    const int sampleRate_ = 44100;

    std::thread taskThread_;
    bool quit_ = false;
    // The hold on a finished run and a stop asked by the user since the last start (holdLock_).
    bool finishHeld_ = false;
    bool stopAsked_ = false;
    std::mutex holdLock_;
    std::condition_variable holdSignal_;
    bool idle_ = true;
    std::deque<Task> tasks_;
    std::mutex taskLock_;
    std::condition_variable taskSignal_;

    // The run's state: running, the end reports and the GIF hand-over (stateLock_).
    std::mutex stateLock_;
    std::atomic<bool> running_{false};
    bool videoOk_ = true;
    bool audioOk_ = true;
    std::string videoMessage_;
    std::string audioMessage_;
    bool handedOver_ = false;
    // Counts the starts, so a report of an earlier run (a queued end, a GIF pass) never ends a
    // later one.
    std::uint64_t run_ = 0;
    std::atomic<bool> videoFinished_{true};
    std::atomic<bool> audioFinished_{true};

    std::atomic<double> videoProgress_{0.0};
    std::atomic<double> audioProgress_{0.0};
    std::atomic<double> fps_{0.0};
    std::atomic<double> averageFps_{0.0};
    std::atomic<double> videoTime_{0.0};
    std::atomic<double> lastProgress_{0.0};
    std::mutex progressLock_;

    std::unique_ptr<IExportDecoder> decoder_;
    std::unique_ptr<CVideoEncoder> videoEncoder_;
    std::unique_ptr<CAudioEncoder> audioEncoder_;
    std::unique_ptr<CGifTransformer> gifTransformer_;
    std::string intermediatePath_;  // the GIF export's video, in the converter's private folder

    IEncoder::StartFn startFn_ = nullptr;
    void* startUser_ = nullptr;
    IEncoder::ProgressFn progressFn_ = nullptr;
    void* progressUser_ = nullptr;
    IEncoder::FinishFn finishFn_ = nullptr;
    void* finishUser_ = nullptr;
    std::mutex callbackLock_;

    CEncodeProfle profile_;
    VideoFPS outputFrameRate_;
    encoder::VideoParameter videoInput_;
    encoder::VideoParameter videoOutput_;
    encoder::AudioParameter audioInput_;
    encoder::AudioParameter audioOutput_;
    std::unique_ptr<OutputMediaFile> output_;
};
