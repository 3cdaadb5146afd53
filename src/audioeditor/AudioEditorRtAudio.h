#pragma once
// Plays the audio editor's piece store on the default output device. A sequence reader mixes the
// tracks for the device; the output stream's real-time callback pulls from it; a 10 ms ticker
// reports the play position, ends playback and makes the jump over a skipped range; a watch thread
// reopens the output when the default device changes.
//
// Requests are serialised by a request lock; the ticker's end handling and the watch thread's
// reopening take the inner renderer lock only, so a request can stop (join) the ticker without
// waiting on a thread that waits on it. The real-time callback takes no lock and never starts or
// joins a thread: past a range boundary it outputs silence until the ticker acts.
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include <rtaudio/RtAudio.h>

#include "audioeditor/WavSequenceRead.h"

class AudioEffect;
class AudioEqualizer;
class DefaultAudioChanger;
class RtAudioWriter;
class TimerThread;
class WavSequence;

class AudioEditorRtAudio {
public:
    enum State { kStopped = 0, kPlaying = 1, kPaused = 2 };
    enum PlayMode { kNormal = 0, kRange = 1, kSkipRange = 2, kToRangeEnd = 3 };

    AudioEditorRtAudio();
    ~AudioEditorRtAudio();
    AudioEditorRtAudio(const AudioEditorRtAudio&) = delete;
    AudioEditorRtAudio& operator=(const AudioEditorRtAudio&) = delete;

    std::function<void(int state)> stateCallback;
    std::function<void(double seconds)> positionCallback;
    std::function<void(double level, double peak, int samples)> levelCallback;

    void setEqualizer(AudioEqualizer* equalizer);
    bool open(WavSequence* sequence);
    void play(int mode, double start, double length);
    void pause();
    void stop();
    void seekTo(double seconds);
    void seekMove(double seconds);
    void seekEnd(double seconds);
    void nextStep(double limit);
    void prevStep();
    void setPreviewEffect(AudioEffect* effect);
    int getPlayMode() const { return playMode_.load(); }
    double getPosition() const { return position_.load(); }
    int getState() const { return state_.load(); }

    // Called by the default-device listener: wakes the watch thread to reopen the output.
    void onDefaultDeviceChanged();

    RtAudioWriter& getWriter() { return *writer_; }
    DefaultAudioChanger& getDeviceChanger() { return *deviceChanger_; }

    // Level of a buffer in [0, 1] from its root mean square: -60 dBFS and below is 0, 0 dBFS is 1.
    static double levelFromRms(double rms);

private:
    static int outputCallback(void* outputBuffer, void* inputBuffer, unsigned int frames, double streamTime,
                              RtAudioStreamStatus status, void* userData);
    static void errorCallback(RtAudioError::Type type, const std::string& text);
    int render(float* out, unsigned int frames);
    bool tick();
    void stopOutput();
    // Moves to `seconds` (renderer lock held): plays on from there or reports it at once.
    void stepTo(double seconds);
    void openOutput();
    void queryDevice();
    void watchLoop();
    void endWatchThread();
    void setState(int state, bool notify);

    std::unique_ptr<RtAudioWriter> writer_;
    WavSequenceRead reader_;
    std::unique_ptr<DefaultAudioChanger> deviceChanger_;
    std::unique_ptr<TimerThread> ticker_;

    std::mutex requestMutex_;   // serialises the requests (outer)
    std::mutex rendererMutex_;  // requests' work, the ticker's end and jump, the reopening (inner)

    std::thread watchThread_;
    std::mutex watchMutex_;
    std::condition_variable watchCond_;
    bool watchQuit_ = false;
    bool deviceChanged_ = false;

    int rateHz_ = 44100;
    int channels_ = 2;
    const int deviceId_ = -1;

    std::atomic<int> state_{kPaused};
    std::atomic<double> position_{0.0};
    std::atomic<bool> endReached_{false};
    std::atomic<bool> outputBusy_{false};
    std::atomic<bool> jumpPending_{false};
    std::atomic<int> playMode_{kNormal};
    std::atomic<double> rangeStart_{0.0};
    std::atomic<double> rangeLength_{0.0};
    std::atomic<bool> previewActive_{false};
    std::atomic<int> outChannels_{2};
};
