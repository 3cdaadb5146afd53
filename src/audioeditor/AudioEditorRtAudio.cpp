/*
 * Plays a WavSequence through an RtAudio output and reports position, state and level. The audio
 * callback reads samples and only raises flags at the end or at a range to skip; a 10 ms ticker
 * acts on them. Requests such as play, pause and seek take requestMutex_ first, then
 * rendererMutex_. The ticker takes rendererMutex_ too, so a request must release it before
 * starting or stopping the ticker. A watch thread reopens the output when the default device
 * changes.
 */
#include "audioeditor/AudioEditorRtAudio.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "audioout/DefaultAudioChanger.h"
#include "audioout/RtAudioWriter.h"
#include "audioout/TimerThread.h"
#include "base/CLog.h"

namespace {
constexpr int kTickMs = 10;
constexpr double kNextStepSec = 0.055;
constexpr double kPrevStepSec = 0.05;
}  // namespace

AudioEditorRtAudio::AudioEditorRtAudio()
    : writer_(std::make_unique<RtAudioWriter>()),
      deviceChanger_(std::make_unique<DefaultAudioChanger>()),
      ticker_(std::make_unique<TimerThread>(std::string())) {
    // This callback and the ticker task both capture this, so the destructor has to end them
    // before the members go.
    deviceChanger_->setCallback([this] { onDefaultDeviceChanged(); });
    ticker_->periodMs = kTickMs;
    ticker_->task = [this] { return tick(); };
}

AudioEditorRtAudio::~AudioEditorRtAudio() {
    std::lock_guard<std::mutex> request(requestMutex_);
    // The ticker and the watch thread may wait for the renderer lock: join them without it.
    ticker_->stop();
    {
        std::lock_guard<std::mutex> lock(rendererMutex_);
        stopOutput();
    }
    endWatchThread();
    deviceChanger_.reset();
    ticker_.reset();
    // Closed last: until the watch thread is joined it could still open the output again.
    writer_->close();
}

void AudioEditorRtAudio::setEqualizer(AudioEqualizer* equalizer) {
    std::lock_guard<std::mutex> request(requestMutex_);
    std::lock_guard<std::mutex> lock(rendererMutex_);
    reader_.setEqualizer(equalizer);
}

void AudioEditorRtAudio::setPreviewEffect(AudioEffect* effect) {
    previewActive_ = effect != nullptr;
    reader_.setPreviewEffect(effect);
}

// If the query fails or gives a zero, the previous rate and channel count stay in use. render
// sizes its buffers by outChannels_, the count the reader settled on, so it must be refreshed with
// each format change.
void AudioEditorRtAudio::queryDevice() {
    uint32_t rate = static_cast<uint32_t>(rateHz_);
    uint32_t channels = static_cast<uint32_t>(channels_);
    if (writer_->getDefaultOutDeviceInfo(&rate, &channels) && rate > 0 && channels > 0) {
        rateHz_ = static_cast<int>(rate);
        channels_ = static_cast<int>(channels);
    }
    reader_.setOutputFormat(rateHz_, channels_);
    outChannels_ = reader_.getOutputChannels();
}

// A failure is only logged and open still returns true; the next device change tries again through
// watchLoop.
void AudioEditorRtAudio::openOutput() {
    if (!writer_->open(static_cast<uint32_t>(channels_), static_cast<uint32_t>(rateHz_), deviceId_,
                       &AudioEditorRtAudio::outputCallback, &AudioEditorRtAudio::errorCallback, this)) {
        FW_LOG(LOG_WARN, "audio-log:AudioEditorRtAudio rtaudio open fail!");
    }
}

bool AudioEditorRtAudio::open(WavSequence* sequence) {
    std::lock_guard<std::mutex> request(requestMutex_);
    // A second open replaces the earlier device watch.
    endWatchThread();
    ticker_->stop();
    {
        std::lock_guard<std::mutex> lock(rendererMutex_);
        stopOutput();
        writer_->close();
        // Assigned directly instead of through setState, so stateCallback is not called.
        state_ = kStopped;
        reader_.setSequence(sequence);
        queryDevice();
        openOutput();
    }
    {
        // endWatchThread left watchQuit_ true, which would end the new thread at once. An older
        // device notice is dropped as well, since the device has just been queried.
        std::lock_guard<std::mutex> watch(watchMutex_);
        watchQuit_ = false;
        deviceChanged_ = false;
    }
    watchThread_ = std::thread([this] { watchLoop(); });
    return true;
}

// The caller holds rendererMutex_. While the flag is up render gives silence and leaves the reader
// alone, even if a block comes in during the stop.
void AudioEditorRtAudio::stopOutput() {
    outputBusy_ = true;
    writer_->stop();
    outputBusy_ = false;
}

// The exchange makes sure only a real change is announced. Callers hold rendererMutex_, which is
// not recursive, so stateCallback must not call play, pause, stop or a seek on the same thread.
void AudioEditorRtAudio::setState(int state, bool notify) {
    if (state_.exchange(state) != state && notify && stateCallback) {
        stateCallback(state);
    }
}

// With start 2 and length 3, kRange plays from 2 to 5, kToRangeEnd goes on from the current
// position to 5, and kSkipRange plays from 0 and jumps from 2 to 5.
void AudioEditorRtAudio::play(int mode, double start, double length) {
    std::lock_guard<std::mutex> request(requestMutex_);
    {
        std::lock_guard<std::mutex> lock(rendererMutex_);
        stopOutput();
        jumpPending_ = false;
        if (mode == kNormal || mode == kToRangeEnd) {
            // During playback the reader is already in place, and position_ may lag behind it.
            if (state_ != kPlaying) {
                reader_.seek(position_);
            }
        } else if (mode == kRange) {
            reader_.seek(start);
            position_ = start;
        } else if (mode == kSkipRange) {
            reader_.seek(0.0);
            position_ = 0.0;
        }
        playMode_ = mode;
        rangeStart_ = start;
        rangeLength_ = length;
    }
    // The ticker may be waiting for the renderer lock in its end handling: restart it without it.
    ticker_->start();
    std::lock_guard<std::mutex> lock(rendererMutex_);
    // Left over from a finished run, this flag would keep render silent.
    endReached_ = false;
    writer_->start();
    setState(kPlaying, true);
}

// The output stops in every state, but only playback turns into kPaused; a stopped player stays
// stopped.
void AudioEditorRtAudio::pause() {
    std::lock_guard<std::mutex> request(requestMutex_);
    bool stopTicker = false;
    {
        std::lock_guard<std::mutex> lock(rendererMutex_);
        stopOutput();
        stopTicker = state_ == kPlaying;
    }
    if (!stopTicker) {
        return;
    }
    ticker_->stop();
    std::lock_guard<std::mutex> lock(rendererMutex_);
    setState(kPaused, true);
}

void AudioEditorRtAudio::stop() {
    std::lock_guard<std::mutex> request(requestMutex_);
    bool stopTicker = false;
    {
        std::lock_guard<std::mutex> lock(rendererMutex_);
        stopOutput();
        position_ = 0.0;
        stopTicker = state_ != kStopped;
    }
    if (!stopTicker) {
        return;
    }
    ticker_->stop();
    std::lock_guard<std::mutex> lock(rendererMutex_);
    // The last tick may have written position_ while the lock was free, so it is reset again.
    position_ = 0.0;
    setState(kStopped, true);
}

void AudioEditorRtAudio::seekTo(double seconds) {
    std::lock_guard<std::mutex> request(requestMutex_);
    std::lock_guard<std::mutex> lock(rendererMutex_);
    stopOutput();
    // A jump requested from the old position must not move the new one.
    jumpPending_ = false;
    position_ = seconds;
    reader_.seek(seconds);
    // Without a preview the old range is dropped, so it can no longer end or skip playback after
    // the seek.
    if (!previewActive_) {
        playMode_ = kNormal;
    }
    if (state_ == kStopped) {
        state_ = kPaused;
    } else if (state_ == kPlaying) {
        writer_->start();
    }
}

// One scrub step. state_ stays as it was, which is how seekEnd knows whether to resume; the reader
// is moved only there.
void AudioEditorRtAudio::seekMove(double seconds) {
    std::lock_guard<std::mutex> request(requestMutex_);
    {
        std::lock_guard<std::mutex> lock(rendererMutex_);
        if (!previewActive_) {
            playMode_ = kNormal;
        }
        stopOutput();
        jumpPending_ = false;
        position_ = seconds;
    }
    ticker_->stop();
}

void AudioEditorRtAudio::seekEnd(double seconds) {
    std::lock_guard<std::mutex> request(requestMutex_);
    bool playing = false;
    {
        std::lock_guard<std::mutex> lock(rendererMutex_);
        // The output may still run when no scrub step stopped it: the reader must be left alone.
        stopOutput();
        jumpPending_ = false;
        position_ = seconds;
        reader_.seek(seconds);
        if (state_ == kStopped) {
            state_ = kPaused;
        }
        playing = state_ == kPlaying;
    }
    if (!playing) {
        return;
    }
    ticker_->start();
    std::lock_guard<std::mutex> lock(rendererMutex_);
    writer_->start();
}

void AudioEditorRtAudio::nextStep(double limit) {
    std::lock_guard<std::mutex> request(requestMutex_);
    std::lock_guard<std::mutex> lock(rendererMutex_);
    // At 9.98 with a limit of 10 the step would reach 10.035 and is cut to 10.
    stepTo(std::min(limit, position_ + kNextStepSec));
}

void AudioEditorRtAudio::prevStep() {
    std::lock_guard<std::mutex> request(requestMutex_);
    std::lock_guard<std::mutex> lock(rendererMutex_);
    stepTo(std::max(0.0, position_ - kPrevStepSec));
}

// Needs both mutexes held by the caller. During playback the ticker reports the position;
// otherwise it is reported here.
void AudioEditorRtAudio::stepTo(double seconds) {
    stopOutput();
    jumpPending_ = false;
    position_ = seconds;
    reader_.seek(seconds);
    if (state_ == kPlaying) {
        writer_->start();
    } else if (positionCallback) {
        positionCallback(seconds);
    }
}

bool AudioEditorRtAudio::tick() {
    if (!positionCallback) {
        return true;
    }
    if (jumpPending_ && !endReached_) {
        std::lock_guard<std::mutex> lock(rendererMutex_);
        // Tested again under the lock, because a seek may have cleared the jump while this thread
        // waited.
        if (jumpPending_ && state_ == kPlaying) {
            stopOutput();
            const double to = rangeStart_ + rangeLength_;
            reader_.seek(to);
            // render skips only times strictly inside the range, so landing exactly on its end
            // does not cause another jump.
            position_ = to;
            jumpPending_ = false;
            writer_->start();
        }
    }
    if (!endReached_) {
        positionCallback(position_);
        return true;
    }
    std::lock_guard<std::mutex> lock(rendererMutex_);
    stopOutput();
    // The end position is reported before the reset to zero, so the listener sees where playback
    // ended.
    positionCallback(position_);
    position_ = 0.0;
    setState(kStopped, true);
    return false;
}

// Maps -60 to 0 dB onto 0 to 1: an rms of 0.1 is -20 dB and gives 40/60, about 0.67. The negated
// test catches NaN as well as zero, whose logarithm is not finite.
double AudioEditorRtAudio::levelFromRms(double rms) {
    if (!(rms > 0.0)) {
        return 0.0;
    }
    return std::clamp((20.0 * std::log10(rms) + 60.0) / 60.0, 0.0, 1.0);
}

int AudioEditorRtAudio::outputCallback(void* outputBuffer, void* /*inputBuffer*/, unsigned int frames,
                                       double /*streamTime*/, RtAudioStreamStatus /*status*/, void* userData) {
    return static_cast<AudioEditorRtAudio*>(userData)->render(static_cast<float*>(outputBuffer), frames);
}

void AudioEditorRtAudio::errorCallback(RtAudioError::Type type, const std::string& text) {
    FW_LOG(LOG_ERROR, "rtAudioErrorCallback:type=%d,errorText=%s", static_cast<int>(type), text.c_str());
}

// Runs on the audio thread and takes no mutex, so a block does not wait for a request. Every path
// fills the whole buffer, with silence where nothing is played.
int AudioEditorRtAudio::render(float* out, unsigned int frames) {
    const int channels = std::max(1, outChannels_.load());
    const size_t samples = static_cast<size_t>(frames) * static_cast<size_t>(channels);
    if (endReached_ || outputBusy_ || jumpPending_) {
        std::memset(out, 0, samples * sizeof(float));
        return 0;
    }
    const double rangeEnd = rangeStart_ + rangeLength_;
    const double now = reader_.currentTime();
    switch (playMode_.load()) {
        case kRange:
        case kToRangeEnd:
            // The time is checked once per block, before reading, so a block may run past the end.
            // With an end of 5 and a time of 5.004, position_ is set back to 5.
            if (now > rangeEnd) {
                // The ticker finishes playback; until then the output is silent.
                position_ = rangeEnd;
                endReached_ = true;
                std::memset(out, 0, samples * sizeof(float));
                return 0;
            }
            position_ = now;
            break;
        case kSkipRange:
            if (now > rangeStart_ && now < rangeEnd) {
                // The ticker makes the jump over the range.
                jumpPending_ = true;
                std::memset(out, 0, samples * sizeof(float));
                return 0;
            }
            position_ = now;
            break;
        default:
            position_ = now;
            break;
    }
    int written = 0;
    const bool end = reader_.read(out, static_cast<int>(frames), &written);
    // A negative count would turn into a huge size in the memset below.
    written = std::clamp(written, 0, static_cast<int>(frames));
    if (end) {
        // With 512 frames, 2 channels and 200 frames written, 400 samples stay and the other 624
        // become silence.
        std::memset(out + static_cast<size_t>(written) * channels, 0,
                    (samples - static_cast<size_t>(written) * channels) * sizeof(float));
        endReached_ = true;
        return 0;
    }
    if (levelCallback) {
        double sum = 0.0;
        double peak = 0.0;
        for (size_t i = 0; i < samples; ++i) {
            const double s = out[i];
            sum += s * s;
            peak = std::max(peak, std::fabs(s));
        }
        const double rms = samples > 0 ? std::sqrt(sum / static_cast<double>(samples)) : 0.0;
        // Also called on the audio thread, so it has to return quickly. The rms covers the samples
        // of all channels together.
        levelCallback(levelFromRms(rms), std::min(peak, 1.0), static_cast<int>(samples));
    }
    return 0;
}

// Only leaves a note for the watch thread, so the slow reopening does not hold up the notifier.
void AudioEditorRtAudio::onDefaultDeviceChanged() {
    std::lock_guard<std::mutex> watch(watchMutex_);
    deviceChanged_ = true;
    watchCond_.notify_all();
}

void AudioEditorRtAudio::watchLoop() {
    for (;;) {
        {
            std::unique_lock<std::mutex> watch(watchMutex_);
            watchCond_.wait(watch, [this] { return deviceChanged_ || watchQuit_; });
            // Cleared before the work: several notices become one reopening, and one that arrives
            // during it causes another round.
            deviceChanged_ = false;
            if (watchQuit_) {
                return;
            }
        }
        std::lock_guard<std::mutex> lock(rendererMutex_);
        // Set by hand instead of through stopOutput, so render stays silent until the reader has
        // the new format.
        outputBusy_ = true;
        writer_->stop();
        writer_->close();
        reader_.seek(position_);
        queryDevice();
        openOutput();
        outputBusy_ = false;
        if (state_ == kPlaying) {
            writer_->start();
        }
    }
}

// Call it without rendererMutex_: watchLoop may be waiting for that lock, and the join would never
// return.
void AudioEditorRtAudio::endWatchThread() {
    if (!watchThread_.joinable()) {
        return;
    }
    {
        std::lock_guard<std::mutex> watch(watchMutex_);
        // Changed under the mutex, so the thread cannot miss the wake-up between its test and its
        // wait.
        watchQuit_ = true;
        watchCond_.notify_all();
    }
    watchThread_.join();
}
