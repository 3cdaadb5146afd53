/*
 * Plays mixed audio through a stream callback that pulls blocks from the merge, fits them to the
 * clock where needed, scales them and reports their time. Control calls and the device-watch
 * thread serialise on mutex, while the callback is held off by stopping the writer and by the
 * ended and reopening flags. playBuffer, playOffset and framesLeft describe the block being
 * played; pendingBuffer holds one too far from the clock. open comes first, then start and play;
 * after stop, start is needed again before anything sounds.
 */
#include "player/CAudioPlayer.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "AudioSampleBuffer.h"
#include "base/CLog.h"
#include "player/AudioFrameMerge.h"
#include "audioout/DefaultAudioChanger.h"
#include "player/PlayerTime.h"
#include "audioout/RtAudioWriter.h"

namespace {

constexpr int kBytesPerFrame = 8;  // stereo float
constexpr int kMinimumGapFrames = 11;

// In the other modes the callback fits blocks to the clock, and pause fills the gap with silence.
bool audioIsMaster(SYNC_TYPE type) {
    return type == SYNC_AUDIO || type == SYNC_AUDIO_DROP;
}

}  // namespace

CAudioPlayer::CAudioPlayer(SyncTypeFn syncType, TimeReportFn timeReport, MasterClockFn masterClock,
                           Notify audioFinished, PlayerTime& time)
    : CAVPlayer(std::move(syncType), std::move(timeReport), std::move(masterClock)),
      playerTime(time),
      writer(std::make_unique<RtAudioWriter>()),
      onAudioFinished(std::move(audioFinished)),
      merge(std::make_unique<AudioFrameMerge>()),
      deviceChanger(std::make_unique<DefaultAudioChanger>()) {
    deviceChanger->setCallback([this] { onDeviceChanged(); });
}

CAudioPlayer::~CAudioPlayer() {
    FW_LOG(LOG_INFO, "audio-log:CAudioPlayer delete start");
    deviceChanger.reset();  // no more change reports
    {
        std::lock_guard<std::mutex> guard(deviceMutex);
        quit = true;
    }
    deviceCond.notify_all();
    // The watch thread must be gone before the writer closes, or it could open it again.
    if (deviceThread.joinable()) {
        deviceThread.join();
    }
    reopening.store(true);
    // The callback reads from the merge, so the stream closes before the merge is destroyed.
    writer->close();
    merge.reset();
    FW_LOG(LOG_INFO, "audio-log:CAudioPlayer delete end");
}

void CAudioPlayer::openWriter() {
    if (!writer->open(channels, sampleRate.load(), deviceId, &CAudioPlayer::outputCallback,
                      &CAudioPlayer::errorCallback, this)) {
        FW_LOG(LOG_WARN, "audio-log:rtaudio open fail!");
    }
}

bool CAudioPlayer::open() {
    if (deviceThread.joinable()) {
        return true;
    }
    {
        std::lock_guard<std::mutex> guard(deviceMutex);
        quit = false;
    }
    {
        std::lock_guard<std::mutex> guard(mutex);
        state = 0;
        uint32_t rate = 0;
        uint32_t deviceChannels = 0;
        // The rate is settled before sync, merge and writer are set up, since all three use it; if
        // the query fails, the previous rate stays.
        if (writer->getDefaultOutDeviceInfo(&rate, &deviceChannels) && rate > 0) {
            sampleRate.store(rate);
        }
        sync.create(static_cast<int>(channels), static_cast<int>(sampleRate.load()));
        merge->setOutputFormat(static_cast<int>(channels), static_cast<int>(sampleRate.load()));
        // A failed open is only logged; a later device change tries again.
        openWriter();
    }
    deviceThread = std::thread([this] { deviceWatchLoop(); });
    return true;
}

void CAudioPlayer::deleteHeldBlocks() {
    playBuffer.reset();
    pendingBuffer.reset();
    playOffset = 0;
    framesLeft = 0;
}

void CAudioPlayer::start(SourceMap* source, double startTime, double duration, double /*endTime*/) {
    std::lock_guard<std::mutex> guard(mutex);
    reopening.store(true);
    writer->stop();
    reopening.store(false);
    double from = startTime;
    // A start past the content, such as 12 s with a duration of 10 s, is held at 10 s and marked
    // ended, so the callback gives silence.
    if (startTime - duration >= 1e-6) {
        from = duration;
        ended.store(true);
    } else {
        ended.store(false);
    }
    merge->initMerge(source, from, duration);
    deleteHeldBlocks();
    audioEnd = duration;
    // No block has been taken yet; a negative end keeps pause from adding a gap.
    bufferEnd = -1;
}

void CAudioPlayer::play() {
    if (!merge->hasTracks()) {
        return;
    }
    std::lock_guard<std::mutex> guard(mutex);
    state = 1;
    writer->start();
}

void CAudioPlayer::pause() {
    std::lock_guard<std::mutex> guard(mutex);
    reopening.store(true);
    writer->stop();
    reopening.store(false);
    if (state == 1) {
        state = 2;
    }
    if (audioIsMaster(syncType())) {
        return;
    }
    const uint32_t rate = sampleRate.load();
    const double now = playerTime.seconds();
    // At most as much silence as the synchronisation would hold a block back for (2 s).
    const double gapFrames = std::min(static_cast<double>(bufferEnd) - now * rate, 2.0 * rate);
    const auto gap = static_cast<int32_t>(gapFrames);
    // bufferEnd is where the last block taken ends. Silence stands in from the clock up to there,
    // so the following audio is still on time after resuming: an end of 48000 and a clock of 0.9 s
    // at 48000 Hz give 4800 frames.
    if (gap >= kMinimumGapFrames) {
        playBuffer = std::make_unique<AudioSampleBuffer>();
        playBuffer->resize(static_cast<size_t>(gap) * kBytesPerFrame);
        playBuffer->samplePosition = static_cast<int64_t>(now * rate);
        framesLeft = gap;
        playOffset = 0;
    }
}

void CAudioPlayer::stop() {
    std::lock_guard<std::mutex> guard(mutex);
    state = 0;
    // Only start clears this, so play alone gives silence after a stop.
    ended.store(true);
    reopening.store(true);
    writer->stop();
    reopening.store(false);
    deleteHeldBlocks();
}

int32_t CAudioPlayer::getState() {
    std::lock_guard<std::mutex> guard(mutex);
    return state;
}

int64_t CAudioPlayer::getMergePosition() {
    std::lock_guard<std::mutex> guard(mutex);
    return merge->getPosition();
}

void CAudioPlayer::stepToClock() {
    if (!merge->hasTracks()) {
        return;
    }
    std::lock_guard<std::mutex> guard(mutex);
    const double rate = sampleRate.load();
    // Takes ownership of the block and resets the playing position with it, as these fields must
    // agree.
    auto adopt = [this](AudioSampleBuffer* block) {
        playBuffer.reset(block);
        playOffset = 0;
        framesLeft = static_cast<int32_t>(block->size() / kBytesPerFrame);
        bufferEnd = block->samplePosition + framesLeft;
    };
    if (playBuffer == nullptr) {
        adopt(merge->getNextAudioSampleBuffer());
    }
    // A block is judged by its start, so one that straddles the clock goes too: with 1024-frame
    // blocks at 48000 Hz and a clock of 0.05 s (sample 2400), those at 0, 1024 and 2048 are
    // dropped and 3072 stays.
    while (static_cast<double>(playBuffer->samplePosition) / rate < masterClock()) {
        if (playBuffer->getIsEndFrame()) {
            deleteHeldBlocks();
            if (onAudioFinished) {
                // Runs with mutex held, so it must not call this player's locking methods on the
                // same thread.
                onAudioFinished();
            }
            FW_LOG(LOG_DEBUG, "audio-log: nextFrame getIsEndFrame");
            return;
        }
        pendingBuffer.reset();
        adopt(merge->getNextAudioSampleBuffer());
    }
}

int CAudioPlayer::outputCallback(void* outputBuffer, void* /*inputBuffer*/, unsigned int frames, double /*streamTime*/,
                                 RtAudioStreamStatus /*status*/, void* userData) {
    static_cast<CAudioPlayer*>(userData)->fillOutput(static_cast<float*>(outputBuffer), static_cast<int>(frames));
    // Zero keeps the RtAudio stream running; the end of the content shows in the ended flag and in
    // silence.
    return 0;
}

void CAudioPlayer::errorCallback(RtAudioError::Type type, const std::string& text) {
    FW_LOG(LOG_WARN, "audio-log:RtAudio error:%s  type:%d", text.c_str(), static_cast<int>(type));
}

// Takes ownership of endBlock and frees it without playing its samples. Once ended is set, later
// callbacks write silence instead of pulling blocks. The end callback runs on the stream thread.
void CAudioPlayer::endOfStream(AudioSampleBuffer* endBlock, float* out, int frames, bool synchronising) {
    std::memset(out, 0, static_cast<size_t>(frames) * kBytesPerFrame);
    FW_LOG(LOG_DEBUG, synchronising ? "audio-log:audio buffer merge queue end" : "audio-log:audio buffer merge queue end:");
    ended.store(true);
    reportTime(false, audioEnd);
    delete endBlock;
    deleteHeldBlocks();
    if (onAudioFinished) {
        onAudioFinished();
    }
}

AudioSampleBuffer* CAudioPlayer::nextBlock(float* out, int frames, bool* stop) {
    *stop = false;
    const uint32_t rate = sampleRate.load();
    AudioSampleBuffer* block = nullptr;
    bool synchronising = false;
    if (audioIsMaster(syncType())) {
        block = merge->getNextAudioSampleBuffer();
    } else {
        synchronising = true;
        // A block held back earlier goes first, or the audio would play out of order.
        std::unique_ptr<AudioSampleBuffer> candidate(pendingBuffer != nullptr ? pendingBuffer.release()
                                                                               : merge->getNextAudioSampleBuffer());
        if (candidate->getIsEndFrame()) {
            endOfStream(candidate.release(), out, frames, true);
            *stop = true;
            return nullptr;
        }
        block = new AudioSampleBuffer();
        // Positive when the block is ahead: position 48000 less a latency of 480 at 48000 Hz is
        // 0.99 s, 40 ms ahead of a clock at 0.95 s.
        const double diff =
            static_cast<double>(candidate->samplePosition - writer->getLatencyFrames()) / rate - masterClock();
        if (sync.process(*candidate, *block, diff) >= 0) {
            block->samplePosition = candidate->samplePosition;
        } else {
            pendingBuffer = std::move(candidate);
            // The silence carries the clock's own time, so reports and bufferEnd follow the clock
            // while the held block waits for the next call.
            block->samplePosition = static_cast<int64_t>(masterClock() * rate);
        }
    }
    if (block->getIsEndFrame()) {
        endOfStream(block, out, frames, synchronising);
        *stop = true;
        return nullptr;
    }
    if (block->isEmpty()) {
        // playBuffer stays null, so the next callback asks the merge again.
        delete block;
        std::memset(out, 0, static_cast<size_t>(frames) * kBytesPerFrame);
        *stop = true;
        return nullptr;
    }
    return block;
}

void CAudioPlayer::fillOutput(float* out, int frames) {
    // While reopening is set another thread may be replacing the blocks, so the test comes before
    // they are touched.
    if (ended.load() || reopening.load()) {
        std::memset(out, 0, static_cast<size_t>(frames) * kBytesPerFrame);
        return;
    }
    const double factor = volume.load();
    const uint32_t rate = sampleRate.load();
    int written = 0;
    while (written < frames) {
        if (playBuffer == nullptr) {
            bool stopHere = false;
            // Only the unwritten rest is handed over, so samples already placed survive when
            // nextBlock fills with silence.
            AudioSampleBuffer* block = nextBlock(out + static_cast<size_t>(written) * channels, frames - written,
                                                 &stopHere);
            if (stopHere) {
                return;
            }
            playBuffer.reset(block);
            playOffset = 0;
            framesLeft = static_cast<int32_t>(block->size() / kBytesPerFrame);
            // Samples are heard only after the output latency, so the reported time lies that much
            // before the block's.
            reportTime(false, static_cast<double>(block->samplePosition) / rate - writer->getLatencySeconds());
            bufferEnd = block->samplePosition + framesLeft;
        }
        // Callback and block lengths need not match: for 512 frames with 300 left, 300 are copied,
        // then 212 of the next block, leaving playOffset at 1696 bytes.
        const int n = std::min(frames - written, framesLeft);
        const auto* source = reinterpret_cast<const float*>(playBuffer->data() + playOffset);
        float* target = out + static_cast<size_t>(written) * channels;
        for (int i = 0; i < n * static_cast<int>(channels); ++i) {
            target[i] = static_cast<float>(static_cast<double>(source[i]) * factor);
        }
        written += n;
        if (n >= framesLeft) {
            playBuffer.reset();
            playOffset = 0;
            framesLeft = 0;
        } else {
            playOffset += n * kBytesPerFrame;
            framesLeft -= n;
        }
    }
}

// Only sets a flag; the reopening runs on the watch thread, and several reports before it wakes
// become one.
void CAudioPlayer::onDeviceChanged() {
    {
        std::lock_guard<std::mutex> guard(deviceMutex);
        deviceChanged = true;
    }
    deviceCond.notify_all();
}

void CAudioPlayer::deviceWatchLoop() {
    while (true) {
        {
            std::unique_lock<std::mutex> guard(deviceMutex);
            deviceCond.wait(guard, [this] { return deviceChanged || quit; });
            deviceChanged = false;
            if (quit) {
                return;
            }
        }
        // deviceMutex is released by now, so new reports are not blocked while the device is
        // reopened.
        std::lock_guard<std::mutex> guard(mutex);
        reopening.store(true);
        writer->close();
        reopening.store(false);
        const uint32_t oldRate = sampleRate.load();
        uint32_t rate = oldRate;
        uint32_t deviceChannels = 0;
        writer->getDefaultOutDeviceInfo(&rate, &deviceChannels);
        if (rate != oldRate && rate > 0) {
            sampleRate.store(rate);
            merge->setOutputFormat(static_cast<int>(channels), static_cast<int>(rate));
            // Held blocks were made for the old rate and would play at the wrong speed.
            deleteHeldBlocks();
            sync.close();
            sync.create(static_cast<int>(channels), static_cast<int>(rate));
            FW_LOG(LOG_INFO, "audio-log:oldSampleRate=%d,sampleRate=%d", static_cast<int>(oldRate),
                   static_cast<int>(rate));
        } else if (deviceChannels != 0) {
            deleteHeldBlocks();
        }
        openWriter();
        // A paused or stopped player gets the new device opened but not running.
        if (state == 1) {
            writer->start();
        }
    }
}
