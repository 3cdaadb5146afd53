/*
 * Runs exports as tasks on one thread, so starting, finishing, cancelling and the GIF hand-over
 * never overlap. A start task takes over the pending maps, opens the output and launches the
 * decoder and the feeds, then returns while they work. The feeds report back through callbacks,
 * and the last one to finish, or the first to fail, queues the task that ends the run. That task
 * stops and waits for each part, closes the file and calls the finish handler. Run numbers keep
 * late reports from touching a newer run, and separate locks guard tasks, state, maps, callbacks,
 * progress and the hold.
 */
#include "encoder/CEncoderPrivate.h"

#include <algorithm>
#include <cmath>
#include <utility>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/pixfmt.h>
#include <libavutil/samplefmt.h>
}

#include "audioeditor/Directory.h"
#include "base/CLog.h"
#include "base/FileUtil.h"
#include "encoder/CAudioEncoder.h"
#include "encoder/CGifTransformer.h"
#include "encoder/CVideoEncoder.h"
#include "encoder/IExportDecoder.h"
#include "encoder/OutputMediaFile.h"
#include "player/PlayerSource.h"
#include "player/TimelineDecoder.h"
#include "player/SourceMap.h"

namespace {

constexpr int kTaskStart = 0;
constexpr int kTaskGif = 1;
constexpr int kTaskStop = 2;
// Differs from kTaskStop in that it clears nothing from the queue and carries a run number: the
// natural end of one run must not throw away a start that is already waiting.
constexpr int kTaskRunStop = 3;
constexpr double kEpsilon = 1e-6;
constexpr const char* kCancelled = "cancelled";

// A failure's text followed by its cause on a line of its own, when one is known.
std::string withReason(const std::string& text, const std::string& reason) {
    return reason.empty() ? text : text + "\n" + reason;
}

// Lengths under a microsecond count as zero, so a rounding remainder such as 0.0000004 does not
// open a stream.
bool positive(double seconds) { return seconds > 0.0 && std::fabs(seconds) >= kEpsilon; }

ExportDecoderFactory gDecoderFactory = nullptr;
std::mutex gDecoderFactoryLock;

}  // namespace

void setExportDecoderFactory(ExportDecoderFactory factory) {
    std::lock_guard<std::mutex> guard(gDecoderFactoryLock);
    gDecoderFactory = factory;
}

std::unique_ptr<IExportDecoder> makeExportDecoder() {
    {
        std::lock_guard<std::mutex> guard(gDecoderFactoryLock);
        if (gDecoderFactory != nullptr) {
            // The factory is called with the lock held and the mutex is not recursive, so a
            // factory must not call back into either of these two functions.
            return gDecoderFactory();
        }
    }
    return std::make_unique<ExportDecoderOf<TimelineDecoder>>(true, nullptr);
}

VideoFPS CEncoderPrivate::validFrameRate(VideoFPS requested, VideoFPS fallback) {
    // The denominator is tested before the division, so zero never divides. The division is an
    // integer one: 30000/1001 gives 29 and passes, 1999/2 gives 999 and passes, 1000/1 is refused.
    auto valid = [](VideoFPS rate) { return rate.num >= 1 && rate.den >= 1 && rate.num / rate.den <= 999; };
    if (valid(requested)) {
        return requested;
    }
    return valid(fallback) ? fallback : VideoFPS{25, 1};
}

CEncoderPrivate::CEncoderPrivate(std::unique_ptr<IExportDecoder> decoder, std::unique_ptr<CGifTransformer> gif,
                                 const std::string& settingsFolder)
    : decoder_(decoder ? std::move(decoder) : makeExportDecoder()),
      gifTransformer_(gif ? std::move(gif) : std::make_unique<CProcessGifTransformer>()),
      profile_(settingsFolder) {
    // An installed factory may return null. The driver is then still usable for its settings, and
    // startTask reports the failure when an export is tried.
    if (decoder_ != nullptr) {
        // This format must match audioInput_ in setupEncoding, which describes the same samples to
        // the audio filter. Changing one without the other would make the filter misread the
        // sound.
        decoder_->setAudioParameters(AV_CH_LAYOUT_STEREO, sampleRate_, AV_SAMPLE_FMT_FLT);
    }
    videoEncoder_ = std::make_unique<CVideoEncoder>(
        [this](double t) { onMergePosition(t); },
        [this](double p, double fps, double average) { onVideoProgress(p, fps, average); },
        [this](double t) { onVideoTime(t); },
        [this](bool ok, const std::string& message) { onStreamFinished(true, ok, message); });
    audioEncoder_ = std::make_unique<CAudioEncoder>(
        [this](double p) { onAudioProgress(p); },
        [this](bool ok, const std::string& message) { onStreamFinished(false, ok, message); },
        [this](bool* finished) { return videoState(finished); });
    gifTransformer_->setCallback(
        [this](double progress, bool finished, const std::string& message) { onGifEvent(progress, finished, message); });
    // Started last, because the loop runs tasks that use the feeds, the converter and the
    // callbacks set up above.
    taskThread_ = std::thread([this] { taskLoop(); });
}

CEncoderPrivate::~CEncoderPrivate() {
    FW_LOG(LOG_DEBUG, "\33[32mrelease player\33[0m");
    // The cancel is queued and waited for before quit_ is set. With quit_ alone the loop would
    // drop the waiting stop task, and a running export would be neither ended nor reported.
    postStop(false);
    FW_LOG(LOG_DEBUG, "player wait start");
    waitIdle();
    FW_LOG(LOG_DEBUG, "player wait finished");
    {
        std::lock_guard<std::mutex> guard(taskLock_);
        quit_ = true;
    }
    taskSignal_.notify_all();
    taskThread_.join();
    // The task thread has been joined, so no task can start anything while the parts go. The maps
    // are deleted last, since the media lists given to the decoder come from them.
    gifTransformer_->stop();
    gifTransformer_->join();
    gifTransformer_.reset();
    videoEncoder_.reset();
    audioEncoder_.reset();
    decoder_.reset();
    deleteMaps();
}

// The function and its user pointer change under one lock, so a report never pairs a new function
// with an old pointer. Reports copy the pair and call it after releasing this lock, so a call
// already under way may still reach the old handler after the setter returns.
void CEncoderPrivate::setStartCallback(IEncoder::StartFn fn, void* user) {
    std::lock_guard<std::mutex> guard(callbackLock_);
    startFn_ = fn;
    startUser_ = user;
}

void CEncoderPrivate::setProgressCallback(IEncoder::ProgressFn fn, void* user) {
    std::lock_guard<std::mutex> guard(callbackLock_);
    progressFn_ = fn;
    progressUser_ = user;
}

void CEncoderPrivate::setFinishCallback(IEncoder::FinishFn fn, void* user) {
    std::lock_guard<std::mutex> guard(callbackLock_);
    finishFn_ = fn;
    finishUser_ = user;
}

// ---- Maps

void CEncoderPrivate::setResource(SourceMap* videoMap, SourceMap* audioMap, VideoFPS frameRate, bool passThrough,
                                  double videoDurationSec, double audioDurationSec) {
    // Takes ownership of both maps but replaces only the pending pair. A running export goes on
    // with the prepared pair until the next start task moves these over, which is why this can be
    // called during a run.
    std::lock_guard<std::mutex> guard(resourceLock_);
    delete videoMap_;
    delete audioMap_;
    videoMap_ = videoMap;
    audioMap_ = audioMap;
    frameRate_ = frameRate;
    passThrough_ = passThrough;
    videoDuration_ = videoDurationSec;
    audioDuration_ = audioDurationSec;
    resourcesChanged_ = true;
}

void CEncoderPrivate::deleteMaps() {
    std::lock_guard<std::mutex> guard(resourceLock_);
    delete videoMap_;
    delete audioMap_;
    delete preparedVideoMap_;
    delete preparedAudioMap_;
    videoMap_ = audioMap_ = preparedVideoMap_ = preparedAudioMap_ = nullptr;
}

// Moves the pending maps and their facts into the prepared set a run works from, then rebuilds the
// media lists from them. It deletes the previous prepared maps, so startTask calls it only after
// the old run has been torn down. False means there were no maps or that their length is zero.
bool CEncoderPrivate::refreshData(double* lengthSec) {
    {
        std::lock_guard<std::mutex> guard(resourceLock_);
        resourcesChanged_ = false;
        if (videoMap_ == nullptr || audioMap_ == nullptr) {
            FW_LOG(LOG_ERROR, "an export started without a timeline");
            return false;
        }
        delete preparedVideoMap_;
        delete preparedAudioMap_;
        // Leaves the pending pointers null, so each map has one owner and the next setResource
        // cannot delete one that is in use.
        preparedVideoMap_ = std::exchange(videoMap_, nullptr);
        preparedAudioMap_ = std::exchange(audioMap_, nullptr);
        preparedVideoDuration_ = videoDuration_;
        preparedAudioDuration_ = audioDuration_;
        preparedFrameRate_ = frameRate_;
        preparedPassThrough_ = passThrough_;
    }
    if (decoder_ != nullptr) {
        decoder_->clear();
    }
    videoEncoder_->releaseMergeTools();
    videoLists_ = preparedVideoMap_->getSources(nullptr);
    audioLists_ = preparedAudioMap_->getSources(nullptr);
    preparedVideoMap_->prepare(nullptr);
    preparedAudioMap_->prepare(nullptr);
    *lengthSec = std::max(preparedVideoMap_->getFileDuration(), preparedAudioMap_->getFileDuration());
    return positive(*lengthSec);
}

// ---- Tasks

void CEncoderPrivate::clearTasks() { tasks_.clear(); }

void CEncoderPrivate::appendTask(int type, std::function<void()> run) {
    {
        std::lock_guard<std::mutex> guard(taskLock_);
        // A new start or an outside stop overrides whatever is waiting: start, stop, start queued
        // behind a running task leaves just the last start. The task that is running has already
        // left the queue and is not affected.
        if (type == kTaskStart || type == kTaskStop) {
            clearTasks();
        }
        tasks_.push_back(Task{type, std::move(run)});
    }
    // The loop and the callers of waitIdle share this condition variable, so all are woken; waking
    // one could pick a waiter that has nothing to do and leave the loop asleep.
    taskSignal_.notify_all();
}

void CEncoderPrivate::postStart(double startSec, double lengthSec) {
    {
        std::lock_guard<std::mutex> guard(holdLock_);
        // Cleared when the start is posted, not when its task runs. Otherwise a stop asked for
        // between the two would be forgotten.
        stopAsked_ = false;
    }
    appendTask(kTaskStart, [this, startSec, lengthSec] { startTask(startSec, lengthSec); });
}

void CEncoderPrivate::postStop(bool completed) {
    if (!completed) {
        // The stop ends the hold too.
        std::lock_guard<std::mutex> guard(holdLock_);
        // Stays set until the next postStart, so a hold placed after the stop cannot block the
        // task thread again.
        stopAsked_ = true;
        finishHeld_ = false;
    }
    // A run that waits on the hold is the task running now: it ends as cancelled.
    holdSignal_.notify_all();
    appendTask(kTaskStop, [this, completed] { stopTask(completed, false); });
}

// Queues the end of one particular run, on behalf of a feed or the converter. If a newer run has
// begun by the time the task is reached, the numbers differ and stopTask does nothing: a stop for
// run 4 leaves run 5 alone.
void CEncoderPrivate::postRunStop(bool completed, std::uint64_t run) {
    appendTask(kTaskRunStop, [this, completed, run] { stopTask(completed, false, run); });
}

void CEncoderPrivate::holdFinish(bool hold) {
    {
        std::lock_guard<std::mutex> guard(holdLock_);
        finishHeld_ = hold;
    }
    holdSignal_.notify_all();
}

// Blocks the task thread, not the caller that placed the hold. The thread cannot take a stop task
// meanwhile, so postStop has to reach it through stopAsked_ and the signal. False means that a
// stop ended the wait.
bool CEncoderPrivate::waitWhileFinishHeld() {
    std::unique_lock<std::mutex> guard(holdLock_);
    if (finishHeld_ && !stopAsked_) {
        FW_LOG(LOG_INFO, "the export has ended; its file waits for the answer to the stop question");
    }
    holdSignal_.wait(guard, [this] { return !finishHeld_ || stopAsked_; });
    return !stopAsked_;
}

void CEncoderPrivate::waitIdle() {
    std::unique_lock<std::mutex> guard(taskLock_);
    taskSignal_.notify_all();
    // Both parts are needed: the queue is already empty while the last task still runs, and idle_
    // is still true for a moment after a task is queued. A task must not wait here itself, since
    // idle_ stays false until it returns.
    taskSignal_.wait(guard, [this] { return quit_ || (idle_ && tasks_.empty()); });
}

void CEncoderPrivate::taskLoop() {
    std::unique_lock<std::mutex> guard(taskLock_);
    while (true) {
        idle_ = true;
        taskSignal_.notify_all();
        taskSignal_.wait(guard, [this] { return quit_ || !tasks_.empty(); });
        if (quit_) {
            // Tasks that are still waiting are dropped here, not run.
            clearTasks();
            taskSignal_.notify_all();
            return;
        }
        idle_ = false;
        Task task = std::move(tasks_.front());
        tasks_.pop_front();
        // Tasks append further tasks, as gifHandOver does through postRunStop. That takes the same
        // lock, so running them with it held would deadlock.
        guard.unlock();
        task.run();
        guard.lock();
    }
}

// The handler is called without the callback lock, so it may set callbacks again. It runs on the
// task thread inside a task: destroying the driver from it would wait forever for that very task
// to end.
void CEncoderPrivate::finish(bool videoOk, const std::string& videoMessage, bool audioOk,
                             const std::string& audioMessage) {
    IEncoder::FinishFn fn = nullptr;
    void* user = nullptr;
    {
        std::lock_guard<std::mutex> guard(callbackLock_);
        fn = finishFn_;
        user = finishUser_;
    }
    if (fn != nullptr) {
        const std::string videoCopy = videoMessage;
        const std::string audioCopy = audioMessage;
        fn(user, videoOk, videoCopy, audioOk, audioCopy);
    }
}

void CEncoderPrivate::setQueuesActive(bool active) {
    for (auto* lists : {&videoLists_, &audioLists_}) {
        for (MediaList* list : *lists) {
            list->frameQueue().setActive(active);
        }
    }
}

// Sets up one export and returns while it is still running; the end arrives later as a task of its
// own. The order matters: settings are saved and the start is reported, the old run is torn down,
// and only then are the maps replaced, the output opened and the decoder and feeds started.
void CEncoderPrivate::startTask(double startSec, double lengthSec) {
    std::string name = "recently";
    profile_.saveProfile(name);
    // Set again before each save, because the save functions take the name by reference and may
    // change it.
    name = "recently";
    profile_.saveVideoOptionSet(name);
    name = "recently";
    profile_.saveAudioOptionSet(name);
    FW_LOG(LOG_DEBUG, "encoder start task start");
    IEncoder::StartFn startFn = nullptr;
    void* startUser = nullptr;
    {
        std::lock_guard<std::mutex> guard(callbackLock_);
        startFn = startFn_;
        startUser = startUser_;
    }
    // Called without the lock, like the other reports: a running export's progress never waits
    // for the caller's start handler.
    if (startFn != nullptr) {
        startFn(startUser);
    }
    // The reset form clears away whatever the last run left, without a finish report. It must come
    // before the run number and the maps change.
    stopTask(false, true);
    {
        // running_ has to be true before a feed starts, since reports that arrive while it is
        // false are dropped.
        std::lock_guard<std::mutex> guard(stateLock_);
        running_ = true;
        handedOver_ = false;
        ++run_;
    }
    lastProgress_ = 0.0;
    bool resourcesChanged = false;
    {
        std::lock_guard<std::mutex> guard(resourceLock_);
        // Exporting the same timeline again reuses the prepared maps. The null test covers a first
        // start without a timeline, which refreshData then turns into a failure.
        resourcesChanged = resourcesChanged_ || preparedVideoMap_ == nullptr;
    }
    if (resourcesChanged) {
        double length = 0.0;
        if (!refreshData(&length)) {
            running_ = false;
            finish(false, "None video.", false, "None audio.");
            return;
        }
    }
    // The profile's rate is used if it is valid, then the rate of the converted timeline, and 25/1
    // as the last resort.
    outputFrameRate_ = validFrameRate(profile_.frameRate(), preparedFrameRate_);
    int width = 0;
    int height = 0;
    profile_.videoSize(&width, &height);
    videoEncoder_->setCanvasSize(width, height);
    // Only a clearly negative length asks for the rest. Starting at 4 with a longest stream of 10
    // gives 6; starting beyond the end gives 0, not a negative length.
    if (lengthSec < 0.0 && std::fabs(lengthSec) >= kEpsilon) {
        // The rest of the timeline.
        lengthSec = std::max(0.0, std::max(preparedAudioDuration_, preparedVideoDuration_) - startSec);
    }
    // Where the run ends on the timeline: the feeds fill up to it with empty frames and silence.
    const double runEnd = startSec + lengthSec;
    // A stream is encoded when the profile uses it and the run starts before its end.
    auto decide = [startSec](bool used, double durationSec) {
        // With 10 seconds of audio a start at 12 leaves audio out. The margin lets a start at
        // exactly 10 still pass.
        return used && positive(durationSec) && startSec < durationSec + kEpsilon;
    };
    const bool encodeVideo = decide(profile_.isUsingVideo(), preparedVideoDuration_);
    const bool encodeAudio = decide(profile_.isUsingAudio(), preparedAudioDuration_);
    // A stream that is left out is finished from the beginning, so checkFinished does not wait for
    // a report that will not come.
    videoFinished_ = !encodeVideo;
    audioFinished_ = !encodeAudio;
    videoProgress_ = encodeVideo ? 0.0 : 1.0;
    videoTime_ = encodeVideo ? startSec : 0.0;
    audioProgress_ = encodeAudio ? 0.0 : 1.0;
    if (!encodeVideo && !encodeAudio) {
        {
            std::lock_guard<std::mutex> guard(stateLock_);
            videoOk_ = audioOk_ = false;
            videoMessage_ = "None Video";
            audioMessage_ = "None Audio";
            running_ = false;
        }
        finish(false, "None Video", false, "None Audio");
        return;
    }
    {
        std::lock_guard<std::mutex> guard(stateLock_);
        // A stream that is not encoded counts as done.
        videoOk_ = videoFinished_;
        audioOk_ = audioFinished_;
        videoMessage_.clear();
        audioMessage_.clear();
    }
    std::string setupError;
    if (decoder_ == nullptr || !setupEncoding(encodeVideo, encodeAudio, &setupError)) {
        if (decoder_ == nullptr) {
            FW_LOG(LOG_ERROR, "the export has no timeline decoder");
        }
        if (output_ != nullptr) {
            // The half-built output is ended here because running_ is cleared below, after which
            // an ordinary stop task returns without touching it. close(false) does not keep the
            // file.
            output_->stop(true);
            output_->join();
            output_->close(false);
            output_.reset();
        }
        running_ = false;
        finish(false, withReason("Export initialization failed!", setupError), false, "");
        return;
    }
    // The teardown at the top switched off the queues of the lists in use, so they go on again
    // before the decoder and the feeds use them.
    setQueuesActive(true);
    // Outside pass-through no pixel format is named: -1 is the value of AV_PIX_FMT_NONE.
    decoder_->setVideoParameters(width, height, preparedPassThrough_ ? AV_PIX_FMT_YUV420P : -1,
                                 static_cast<double>(outputFrameRate_.num) / outputFrameRate_.den);
    decoder_->decode(encodeVideo ? &videoLists_ : nullptr, encodeAudio ? &audioLists_ : nullptr, startSec, lengthSec);
    if (encodeVideo) {
        videoEncoder_->setPassThrough(preparedPassThrough_);
        // Pictures that need no compositing go straight to the encoder's format, which the video
        // filter then hands on unchanged.
        const bool direct = !preparedPassThrough_ && videoInput_.pixelFormat != videoOutput_.pixelFormat &&
                            videoInput_.width == videoOutput_.width && videoInput_.height == videoOutput_.height;
        videoEncoder_->setDirectFormat(direct ? videoOutput_.pixelFormat : -1);
        videoEncoder_->setFrameRate(static_cast<double>(outputFrameRate_.num) / outputFrameRate_.den);
        videoEncoder_->setOutput(output_.get());
        videoEncoder_->prepare(preparedVideoMap_, startSec, std::min(runEnd, preparedVideoDuration_), runEnd);
    }
    if (encodeAudio) {
        audioEncoder_->setOutput(output_.get());
        // The stream's own end and the run's end are passed separately. In a run from 0 to 10 with
        // 8 seconds of audio, they are 8 and 10, and the last 2 seconds are silence.
        audioEncoder_->prepare(preparedAudioMap_, startSec, std::min(runEnd, preparedAudioDuration_), runEnd);
    }
    // Neither feed starts before both are prepared, as the audio feed asks for the video's
    // position through videoState while it works.
    if (encodeVideo) {
        videoEncoder_->start();
    }
    if (encodeAudio) {
        audioEncoder_->start();
    }
    FW_LOG(LOG_DEBUG, "encode start task finished");
}

// Describes both ends of each stream, the input being what the feed delivers and the output what
// the encoder takes. Then it opens the file, adds the streams, connects the ends with filters and
// starts the output. On false, failure holds the reason and output_ may be half built; the caller
// closes it.
bool CEncoderPrivate::setupEncoding(bool video, bool audio, std::string* failure) {
    videoInput_ = {};
    videoOutput_ = {};
    audioInput_ = {};
    audioOutput_ = {};
    int width = 0;
    int height = 0;
    profile_.videoSize(&width, &height);
    const encoder::Ratio rate{outputFrameRate_.num, outputFrameRate_.den};
    // The inverse of the frame rate, so one tick is one frame: 30000/1001 gives 1001/30000.
    const encoder::Ratio timeBase{outputFrameRate_.den, outputFrameRate_.num};
    EncoderOptionSet forced;
    if (video) {
        profile_.encoderCandidates(&videoOutput_.encoderName, nullptr);
        videoOutput_.width = width;
        videoOutput_.height = height;
        videoOutput_.aspect = encoder::Ratio{width, height};
        videoOutput_.frameRate = rate;
        videoOutput_.timeBase = timeBase;
        // A default range; the branches that send a crf replace it, while the others keep it.
        videoOutput_.qmin = 10;
        videoOutput_.qmax = 51;
        videoOutput_.pixelFormat = CEncodeProfle::isHardwareEncoderName(videoOutput_.encoderName) ? AV_PIX_FMT_NV12
                                                                                                 : AV_PIX_FMT_YUV420P;
        // These encoders get no crf. Constant quality is set as a fixed quantiser for each picture
        // type instead, so a crf text of "23" becomes qp_i, qp_p and qp_b of 23.
        const bool amf = videoOutput_.encoderName == "h264_amf" || videoOutput_.encoderName == "hevc_amf";
        auto setQp = [&forced](const std::string& value) {
            for (const char* key : {"qp_i", "qp_p", "qp_b"}) {
                forced.options.emplace_back(key, value);
            }
        };
        if (profile_.isHighQualityEngine()) {
            videoOutput_.bitRateMode = 0;
            // High quality mode ignores the chosen rate mode and bitrate. The call can also store
            // its estimate in the profile; the "recently" profile was saved earlier in startTask,
            // so this estimate is not part of that save.
            videoOutput_.bitRate = profile_.estimateBitrate(5);
            if (amf) {
                forced.options.emplace_back("rc", "cqp");
                setQp("8");
            } else {
                forced.options.emplace_back("crf", "8");
                videoOutput_.qmin = 2;
                videoOutput_.qmax = 12;
            }
        } else {
            videoOutput_.bitRateMode = profile_.bitrateMode();
            videoOutput_.bitRate = profile_.bitrate(nullptr);
            if (videoOutput_.bitRateMode == 1) {
                // A constant rate is held on simple pictures too: the software encoders fill what
                // the pictures leave of the rate.
                if (videoOutput_.encoderName == "libx264") {
                    forced.options.emplace_back("nal-hrd", "cbr");
                } else if (videoOutput_.encoderName == "libx265") {
                    forced.options.emplace_back("x265-params", "strict-cbr=1");
                } else {
                    forced.options.emplace_back("rc", "cbr");
                }
            } else if (videoOutput_.bitRateMode == 0) {
                int qmin = 0;
                int qmax = 0;
                const std::string crf = profile_.crfForQuality(&qmin, &qmax);
                if (amf) {
                    forced.options.emplace_back("rc", "cqp");
                    setQp(crf);
                } else {
                    forced.options.emplace_back("crf", crf);
                    videoOutput_.qmin = qmin;
                    videoOutput_.qmax = qmax;
                }
            }
        }
        if (profile_.outputFormat() == EXPORT_FORMAT_AVI) {
            const std::pair<const char*, const char*> avi[] = {
                {"mbd", "2"},  {"flags", "+mv4+aic"}, {"trellis", "2"}, {"cmp", "2"},   {"subcmp", "2"},
                {"bf", "0"},   {"tag", "DIVX"},       {"qscale", "3"},  {"profile", "0"}, {"level", "3"},
            };
            for (const auto& [key, value] : avi) {
                forced.options.emplace_back(key, value);
            }
        }
        videoOutput_.flip = !preparedPassThrough_;
        // Every export is BT.709 in limited range: the compositor's RGBA goes back with that matrix, and
        // pictures that go on as decoded (pass-through, direct) are only those that read so.
        videoOutput_.bt709 = true;
        videoInput_.width = width;
        videoInput_.height = height;
        videoInput_.aspect = encoder::Ratio{width, height};
        videoInput_.timeBase = timeBase;
        videoInput_.frameRate = rate;
        videoInput_.pixelFormat = preparedPassThrough_ ? AV_PIX_FMT_YUV420P : AV_PIX_FMT_RGBA;
    }
    if (audio) {
        // Without an encoder for the codec the name and sample format keep the defaults from the
        // reset at the top, not values left by the previous run.
        profile_.resolveAudioEncoder(&audioOutput_.encoderName, &audioOutput_.sampleFormat);
        audioOutput_.sampleRate = profile_.sampleRate();
        audioOutput_.bitRate = profile_.audioBitrate();
        audioOutput_.bitRateMode = profile_.audioBitrateModeFlag();
        audioOutput_.channelLayout = profile_.channelLayout() == kExportLayoutMono ? AV_CH_LAYOUT_MONO
                                                                                  : AV_CH_LAYOUT_STEREO;
        audioOutput_.channels = profile_.channelLayout() == kExportLayoutMono ? 1 : 2;
        audioOutput_.compressionLevel = profile_.compressionLevel();
        audioOutput_.globalQuality = profile_.audioQuality();
        audioOutput_.timeBase = encoder::Ratio{1, audioOutput_.sampleRate};
        audioInput_.channelLayout = AV_CH_LAYOUT_STEREO;
        audioInput_.sampleFormat = AV_SAMPLE_FMT_FLT;
        audioInput_.sampleRate = sampleRate_;
        audioInput_.timeBase = encoder::Ratio{1, sampleRate_};
    }
    const std::string folder = profile_.outputFolder();
    if (!folder.empty() && !Directory::pathExists(folder)) {
        Directory::makePath(folder);
    }
    output_.reset();
    output_ = std::make_unique<OutputMediaFile>();
    std::string path = profile_.outputFilePath();
    // stopTask deletes the file named here, so it must stay empty for the other formats and never
    // hold the real target.
    intermediatePath_.clear();
    if (profile_.outputFormat() == EXPORT_FORMAT_GIF) {
        // The intermediate video goes to the converter's private folder, never beside the GIF.
        const std::string work = gifTransformer_->workFolder();
        if (work.empty()) {
            FW_LOG(LOG_ERROR, "no private folder for the GIF export");
            *failure = "no private folder for the GIF export";
            return false;
        }
        path = intermediatePath_ = work + "/video.mp4";
    }
    std::string error;
    if (!output_->open(path, &error)) {
        FW_LOG(LOG_ERROR, "export: %s", error.c_str());
        *failure = error;
        return false;
    }
    if (video) {
        EncoderOptionSet options = forced;
        CEncodeProfle::appendOptions(options, profile_.videoOptionsFor(videoOutput_.encoderName));
        videoOutput_.clearOptions();
        for (const auto& [key, value] : options.options) {
            videoOutput_.setOption(key.c_str(), value.c_str());
        }
        FW_LOG(LOG_INFO, "OmfInit Video: codec: %s, bitratemode: %d, bitrate: %d,", videoOutput_.encoderName.c_str(),
               videoOutput_.bitRateMode, videoOutput_.bitRate);
        // The entry is looked for before it is read, because reading a missing key with the index
        // operator would add an empty crf to the options.
        if (videoOutput_.bitRateMode == 0 && videoOutput_.options.count("crf") != 0) {
            FW_LOG(LOG_INFO, "crf: %s, qmin: %d, qmax: %d", videoOutput_.options["crf"].c_str(), videoOutput_.qmin,
                   videoOutput_.qmax);
        }
        FW_LOG(LOG_INFO, "encoder options:\n");
        for (const auto& [key, value] : videoOutput_.options) {
            FW_LOG(LOG_INFO, "%s %s\n", key.c_str(), value.c_str());
        }
        FW_LOG(LOG_INFO, "encoder end\n");
        if (!output_->addStream(&videoOutput_, &error)) {
            FW_LOG(LOG_ERROR, "export: %s", error.c_str());
            *failure = error;
            return false;
        }
    }
    if (audio) {
        EncoderOptionSet options;
        CEncodeProfle::appendOptions(options, profile_.audioOptionsFor(audioOutput_.encoderName));
        audioOutput_.clearOptions();
        for (const auto& [key, value] : options.options) {
            audioOutput_.setOption(key.c_str(), value.c_str());
        }
        if (!output_->addStream(&audioOutput_, &error)) {
            FW_LOG(LOG_ERROR, "export: %s", error.c_str());
            *failure = error;
            return false;
        }
    }
    // Filters need the output descriptions that addStream has already worked on, and the output
    // starts last. The chain ends at the first failure, so error describes that one.
    if ((video && !output_->addFilter(&videoInput_, &videoOutput_, &error)) ||
        (audio && !output_->addFilter(&audioInput_, &audioOutput_, &error)) || !output_->start(&error)) {
        FW_LOG(LOG_ERROR, "export: %s", error.c_str());
        *failure = error;
        return false;
    }
    return true;
}

// Ends a run in one of three ways: completed keeps the file, not completed is a cancel or a
// failure, and reset clears up before a new start without reporting. A run of 0 means whichever is
// current; any other number must match run_. Every part is first told to stop and then waited for,
// after which the file is closed and the result reported.
void CEncoderPrivate::stopTask(bool completed, bool reset, std::uint64_t run) {
    // A run's own end waits while it is held; a stop meanwhile makes it a cancel.
    if (completed && !reset) {
        // Checked before waiting, so the end of an old run does not sit on a hold meant for a
        // newer one. The state lock is released first, because feed reports need it while this
        // thread waits.
        bool current = false;
        {
            std::lock_guard<std::mutex> guard(stateLock_);
            current = running_ && (run == 0 || run == run_);
        }
        if (current && !waitWhileFinishHeld()) {
            completed = false;
        }
    }
    {
        std::lock_guard<std::mutex> guard(stateLock_);
        if (!reset) {
            // A second stop for the same run, or one for an older run, leaves here. That is what
            // keeps a run from being reported twice.
            if (!running_ || (run != 0 && run != run_)) {
                return;
            }
            if (!completed) {
                // A cancel or a failure: nothing was exported. A failed stream keeps its message.
                for (auto [ok, message] : {std::pair{&videoOk_, &videoMessage_}, std::pair{&audioOk_, &audioMessage_}}) {
                    *ok = false;
                    if (message->empty()) {
                        *message = kCancelled;
                    }
                }
            }
        }
        // Cleared before the feeds are stopped, so whatever they report while ending is dropped
        // instead of queueing another stop.
        running_ = false;
    }
    FW_LOG(LOG_DEBUG, "stop task start");
    // All parts get the request to stop before any is waited for. They depend on one another
    // through the frame queues and the output, so waiting for one while another still runs as
    // normal could block for good.
    setQueuesActive(false);
    FW_LOG(LOG_DEBUG, "pPlayerTime stopped");
    videoEncoder_->stop();
    FW_LOG(LOG_DEBUG, "vEncoder stopped");
    audioEncoder_->stop();
    FW_LOG(LOG_DEBUG, "aEncoder stopped");
    if (decoder_ != nullptr) {
        decoder_->stop();
    }
    FW_LOG(LOG_DEBUG, "decoder stopped");
    if (output_ != nullptr) {
        output_->stop(!completed);
    }
    FW_LOG(LOG_DEBUG, "omf stopped");
    gifTransformer_->stop();
    FW_LOG(LOG_DEBUG, "gif stopped");
    if (decoder_ != nullptr) {
        decoder_->wait();
    }
    FW_LOG(LOG_DEBUG, "decoder wait finished");
    videoEncoder_->wait();
    FW_LOG(LOG_DEBUG, "vEncoder wait finished");
    audioEncoder_->wait();
    FW_LOG(LOG_DEBUG, "aEncoder wait finished");
    // Stays true when there is no output left, as after a GIF hand-over that already closed it.
    // Starting from false would report a good GIF export as a failed write.
    bool written = true;
    bool outputFailed = false;
    std::string outputFailure;
    if (output_ != nullptr) {
        // Joined only after both feeds have ended, since they hold a raw pointer to this output,
        // which is destroyed below.
        output_->join();
        FW_LOG(LOG_DEBUG, "omf wait finished");
        outputFailed = output_->failed();
        // The file is kept only after a completed run without a write error. Finishing the file
        // can fail as well, so failed() is asked again after close.
        const bool keep = completed && !reset && !outputFailed;
        written = output_->close(keep) && keep;
        outputFailed = outputFailed || (keep && output_->failed());
        outputFailure = output_->failureReason();
        FW_LOG(LOG_DEBUG, "omf close finished");
        output_.reset();
    }
    gifTransformer_->join();
    FW_LOG(LOG_DEBUG, "gif wait finished");
    // The intermediate video of a GIF export goes once the converter has been joined and no longer
    // reads it. This also happens on a cancel and on a reset.
    if (!intermediatePath_.empty() && FileExists(intermediatePath_)) {
        RemoveFile(intermediatePath_);
    }
    // The run that is being replaced gets no finish report; the next one the caller sees belongs
    // to the new run.
    if (reset) {
        return;
    }
    bool videoOk = false;
    bool audioOk = false;
    std::string videoMessage;
    std::string audioMessage;
    {
        std::lock_guard<std::mutex> guard(stateLock_);
        if (outputFailed) {
            // The file itself failed (a full disk, a write or a trailer error): that is the one
            // cause to report, not the cancel or the feed error that followed from it.
            videoOk_ = false;
            audioOk_ = false;
            videoMessage_ = withReason("Writing the output file failed!", outputFailure);
            audioMessage_.clear();
        } else if (!written) {
            // The file could not be finished: what was encoded never reached the target.
            for (auto [ok, message] : {std::pair{&videoOk_, &videoMessage_}, std::pair{&audioOk_, &audioMessage_}}) {
                // Only a stream that claimed success is changed. A cancel also arrives here with
                // written false, but both flags are false by then, so the "cancelled" text stays.
                if (*ok) {
                    *ok = false;
                    *message = "Writing the output file failed!";
                }
            }
        }
        videoOk = videoOk_;
        audioOk = audioOk_;
        videoMessage = videoMessage_;
        audioMessage = audioMessage_;
    }
    if (videoOk && audioOk) {
        reportProgress();  // both streams are done: the progress reaches 1
    }
    finish(videoOk, videoMessage, audioOk, audioMessage);
}

// ---- GIF

void CEncoderPrivate::gifHandOver(std::uint64_t run) {
    {
        // Both feeds can find both streams finished and each queue a hand-over. handedOver_ lets
        // the first through and turns the second away.
        std::lock_guard<std::mutex> guard(stateLock_);
        if (!running_ || handedOver_ || output_ == nullptr || run != run_) {
            return;
        }
        handedOver_ = true;
    }
    // The converter opens the intermediate video by its path, so the file must be complete and
    // closed first. Resetting output_ also tells a later stopTask that there is nothing left to
    // close.
    output_->stop(false);
    output_->join();
    const bool written = !output_->failed() && output_->close(true);
    const std::string reason = output_->failureReason();
    output_.reset();
    if (!written) {
        {
            std::lock_guard<std::mutex> guard(stateLock_);
            videoOk_ = false;
            videoMessage_ = withReason("Writing the output file failed!", reason);
            audioMessage_.clear();
        }
        // Posted as completed although the write failed, because the failure is already recorded.
        // A stop with false would also turn the audio result into "cancelled".
        postRunStop(true, run);
        return;
    }
    // Video counts as unfinished again during the conversion. Otherwise reportProgress would see
    // both streams done and send 1 before the GIF exists.
    videoFinished_ = false;
    gifTask(run);
}

// Starts the conversion and returns; the outcome arrives later in onGifEvent. If it cannot start,
// the failure is recorded here and the run ended, as no event would follow to do so.
void CEncoderPrivate::gifTask(std::uint64_t run) {
    int width = 0;
    int height = 0;
    profile_.videoSize(&width, &height);
    const VideoFPS rate = profile_.frameRate();
    const double fps = rate.den > 0 ? static_cast<double>(rate.num) / rate.den : 0.0;
    if (!gifTransformer_->start(intermediatePath_, profile_.gifFilePath(), width, height, fps,
                                preparedVideoDuration_)) {
        {
            std::lock_guard<std::mutex> guard(stateLock_);
            videoFinished_ = true;
            videoOk_ = false;
            videoMessage_ = "GIF export failed!";
        }
        postRunStop(true, run);
    }
}

void CEncoderPrivate::onGifEvent(double progress, bool finished, const std::string& message) {
    if (!finished) {
        // The conversion fills the second half of the video's progress: 0.4 of it gives 0.5 + 0.2
        // = 0.7.
        videoProgress_ = 0.5 + progress * 0.5;
        reportProgress();
        return;
    }
    std::uint64_t run = 0;
    {
        std::lock_guard<std::mutex> guard(stateLock_);
        if (!running_) {
            return;  // a stop ended the pass; the stop reports
        }
        videoFinished_ = true;
        // Success is told by an empty message; any text is the reason for a failure.
        videoOk_ = message.empty();
        videoMessage_ = message;
        run = run_;
    }
    postRunStop(true, run);
}

// ---- Feed reports

void CEncoderPrivate::onMergePosition(double seconds) {
    if (decoder_ != nullptr) {
        decoder_->setVideoPosition(seconds);
    }
}

void CEncoderPrivate::onVideoTime(double seconds) { videoTime_ = seconds; }

// Tells the audio feed how far the video has come. The pointer must not be null. In a run without
// video the flag is true and the time is 0.
double CEncoderPrivate::videoState(bool* finished) {
    *finished = videoFinished_.load();
    return videoTime_.load();
}

void CEncoderPrivate::onAudioProgress(double progress) {
    audioProgress_ = progress;
    reportProgress();
}

void CEncoderPrivate::onVideoProgress(double progress, double fps, double averageFps) {
    // Encoding is only the first half of a GIF export, so 0.8 is stored as 0.4.
    videoProgress_ = profile_.outputFormat() == EXPORT_FORMAT_GIF ? progress / 2.0 : progress;
    fps_ = fps;
    averageFps_ = averageFps;
    reportProgress();
}

void CEncoderPrivate::reportProgress() {
    IEncoder::ProgressFn fn = nullptr;
    void* user = nullptr;
    {
        std::lock_guard<std::mutex> guard(callbackLock_);
        fn = progressFn_;
        user = progressUser_;
    }
    if (fn == nullptr) {
        return;
    }
    // Covers the comparison, the store and the call, so reports from the two feeds reach the
    // handler one at a time and in rising order. A slow handler therefore holds up the other feed,
    // and a handler must not cause a new report on its own thread.
    std::lock_guard<std::mutex> guard(progressLock_);
    const bool videoDone = videoFinished_.load();
    const bool audioDone = audioFinished_.load();
    if (videoDone && audioDone) {
        fn(user, 1.0, 0.0, 0.0);
        return;
    }
    double p = 0.0;
    if (!videoDone) {
        // While both streams run the slower one counts: video at 0.6 and audio at 0.3 report 0.3.
        p = audioDone ? videoProgress_.load() : std::min(videoProgress_.load(), audioProgress_.load());
    } else {
        p = audioProgress_.load();
    }
    // Held at 0.99 so that 1 is sent only by the branch above, once both streams are finished.
    p = std::min(p, 0.99);
    // Throttled, never backwards.
    if (p > lastProgress_.load() + 0.0001 - kEpsilon) {
        // The smallest step is a ten-thousandth. After 0.5 a value of 0.50005 is dropped, while
        // 0.5001 passes because kEpsilon makes room for rounding.
        lastProgress_ = p;
        fn(user, p, fps_.load(), averageFps_.load());
    }
}

void CEncoderPrivate::onStreamFinished(bool video, bool ok, const std::string& message) {
    FW_LOG(LOG_INFO, video ? "video encode finished" : "audio encode finished");
    std::uint64_t run = 0;
    {
        std::lock_guard<std::mutex> guard(stateLock_);
        if (!running_) {
            return;  // a report of a stopped feed: the stop task reports
        }
        run = run_;
        (video ? videoFinished_ : audioFinished_) = true;
        (video ? videoOk_ : audioOk_) = ok;
        (video ? videoMessage_ : audioMessage_) = message;
        // Under the state lock: the GIF hand-over and the stop task, which close the output, take
        // it first. (The audio feed ends its stream itself.)
        if (video && output_ != nullptr) {
            // The null frame marks the end of the video stream for the output.
            output_->addVideoFrame(nullptr);
        }
    }
    // The message decides here, not ok. An empty one lets the run go on until the other stream is
    // done; any text ends the whole run.
    if (message.empty()) {
        checkFinished(run);
        return;
    }
    FW_LOG(LOG_WARN, video ? "Video Encode Error: %s" : "Audio Encode Error: %s", message.c_str());
    // The failed stream keeps its own text. If video fails while audio is still running, stopTask
    // finds the audio message empty and reports that stream as "cancelled".
    postRunStop(false, run);
}

void CEncoderPrivate::checkFinished(std::uint64_t run) {
    if (!videoFinished_.load() || !audioFinished_.load()) {
        return;
    }
    FW_LOG(LOG_INFO, "Encode finished!");
    // For the other formats the encoded file is the result and the run can end. For a GIF it is
    // only the source of the conversion, so the run stays open.
    if (profile_.outputFormat() != EXPORT_FORMAT_GIF) {
        postRunStop(true, run);
        return;
    }
    // The hand-over closes the output file: a task, so it never runs beside a stop task.
    appendTask(kTaskGif, [this, run] { gifHandOver(run); });
}
