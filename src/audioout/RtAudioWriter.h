#pragma once
// One output stream of interleaved 32-bit float samples on an audio device, through RtAudio (ALSA
// or PulseAudio). When no device can be opened the writer arms a silent sink: a timer thread that
// calls the stream callback every 100 ms with 100 ms of frames (status 2, underflow) into a buffer
// that is thrown away, so that whatever the callback drives keeps running in real time.
//
// FW_AUDIO_OUTPUT=null in the environment forces the sink without asking RtAudio anything (tests,
// machines without a sound server). The owner serialises open, start, stop and close.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <rtaudio/RtAudio.h>

class TimerThread;

class RtAudioWriter {
public:
    using DeviceQuery = std::function<bool(uint32_t* sampleRate, uint32_t* channels)>;

    RtAudioWriter();
    ~RtAudioWriter();
    RtAudioWriter(const RtAudioWriter&) = delete;
    RtAudioWriter& operator=(const RtAudioWriter&) = delete;

    // deviceId < 0: the default output device. False when the stream could not be opened; the
    // silent sink is then armed and `start` runs it.
    bool open(uint32_t channels, uint32_t sampleRate, int32_t deviceId, RtAudioCallback callback,
              RtAudioErrorCallback errorCallback, void* userData);
    bool start();
    bool stop();
    void close();
    // The default output device's preferred rate and output channels; false (outputs unchanged)
    // when it cannot be queried.
    bool getDefaultOutDeviceInfo(uint32_t* sampleRate, uint32_t* channels);
    int getLatencyFrames();
    double getLatencySeconds();

    bool isFallback() const { return fallback; }
    const std::string& getErrorText() const { return errorText; }
    // Replaces the device query (null restores RtAudio's).
    void setDeviceQuery(DeviceQuery query) { deviceQuery = std::move(query); }
    // Whether the environment forces the silent sink.
    static bool nullOutputForced();

private:
    RtAudio* rtAudio();

    std::unique_ptr<RtAudio> audio;
    uint32_t bufferFrames = 1024;
    std::string errorText;
    bool fallback = false;
    std::unique_ptr<TimerThread> timer;
    uint32_t openRate = 0;
    DeviceQuery deviceQuery;
};
