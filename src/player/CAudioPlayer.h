#pragma once
// The audio output of a player: pulls mixed blocks from an AudioFrameMerge, plays them on the
// default output device (or the silent real-time sink) with a volume factor, keeps them in step
// with the master clock when the audio is not itself the master, reports the time of every block
// it starts, reopens the device when the default output device changes, and signals the end.
//
// The stream callback takes no lock: every operation that touches the blocks stops the stream
// first under `mutex`, with `reopening` set so that a callback still in flight writes silence.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include <rtaudio/RtAudio.h>

#include "player/AudioSynchronize.h"
#include "player/CAVPlayer.h"

class AudioFrameMerge;
class AudioSampleBuffer;
class DefaultAudioChanger;
class PlayerTime;
class RtAudioWriter;

class CAudioPlayer : public CAVPlayer {
public:
    using Notify = std::function<void()>;

    CAudioPlayer(SyncTypeFn syncType, TimeReportFn timeReport, MasterClockFn masterClock, Notify onAudioFinished,
                 PlayerTime& playerTime);
    ~CAudioPlayer() override;

    // Called once after construction: reads the device's rate, opens the output (or arms the sink)
    // and starts the device-watch thread.
    bool open();
    void start(SourceMap* source, double startTime, double duration, double endTime) override;
    void play() override;
    void pause() override;
    void waitPaused() override {}
    void stop() override;
    void waitStopped() override {}
    // After a frame step of the video: drops the blocks that lie before the master clock.
    void stepToClock();
    void setVolume(double value) { volume.store(value); }
    double getVolume() const { return volume.load(); }

    // RtAudio's stream callback (userData is the player).
    static int outputCallback(void* outputBuffer, void* inputBuffer, unsigned int frames, double streamTime,
                              RtAudioStreamStatus status, void* userData);
    static void errorCallback(RtAudioError::Type type, const std::string& text);

    uint32_t getSampleRate() const { return sampleRate.load(); }
    int32_t getState();
    RtAudioWriter& getWriter() { return *writer; }
    DefaultAudioChanger& getDeviceChanger() { return *deviceChanger; }
    // The merge's next position, read under the player's mutex.
    int64_t getMergePosition();

private:
    void fillOutput(float* out, int frames);
    // Silence over the rest of `out`, the end time, the end callback.
    void endOfStream(AudioSampleBuffer* endBlock, float* out, int frames, bool synchronising);
    // The next block to play, or null when the stream ended (handled) or a block came empty.
    AudioSampleBuffer* nextBlock(float* out, int frames, bool* stop);
    void deleteHeldBlocks();
    void deviceWatchLoop();
    void onDeviceChanged();
    void openWriter();

    bool deviceChanged = false;
    std::unique_ptr<AudioSampleBuffer> playBuffer;
    int32_t playOffset = 0;
    int32_t framesLeft = 0;
    std::unique_ptr<AudioSampleBuffer> pendingBuffer;
    int64_t bufferEnd = -1;
    PlayerTime& playerTime;
    std::unique_ptr<RtAudioWriter> writer;
    Notify onAudioFinished;
    std::atomic<uint32_t> sampleRate{44100};
    uint32_t channels = 2;
    int32_t deviceId = -1;
    int32_t state = 0;
    std::unique_ptr<AudioFrameMerge> merge;
    AudioSynchronize sync;
    std::unique_ptr<DefaultAudioChanger> deviceChanger;
    std::thread deviceThread;
    bool quit = false;
    std::mutex deviceMutex;
    std::condition_variable deviceCond;
    std::mutex mutex;
    std::atomic<bool> ended{true};
    std::atomic<double> volume{1.0};
    double audioEnd = 0.0;
    std::atomic<bool> reopening{false};
};
