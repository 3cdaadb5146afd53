/*
 * Plays what a caller's callback produces, either through an RtAudio stream or, when that cannot
 * be opened, through a timer that calls the same callback and drops the samples. open decides
 * between the two and records the choice in fallback, which start, stop, close and the latency
 * methods then follow. The RtAudio instance is made on first need and shared by opening and by the
 * query for the default device.
 */
#include "audioout/RtAudioWriter.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "audioout/AudioApiChoice.h"
#include "audioout/TimerThread.h"
#include "base/CLog.h"

bool RtAudioWriter::nullOutputForced() {
    const char* value = std::getenv("FW_AUDIO_OUTPUT");
    return value != nullptr && std::strcmp(value, "null") == 0;
}

RtAudioWriter::RtAudioWriter() : timer(std::make_unique<TimerThread>(std::string())) {}

RtAudioWriter::~RtAudioWriter() {
    // Comes first, to stop whichever of the timer and the stream calls the callback before its
    // object goes.
    close();
    timer.reset();
    audio.reset();
}

RtAudio* RtAudioWriter::rtAudio() {
    // The environment is read again on each call, so a forced sink wins even over an instance that
    // already exists.
    if (nullOutputForced()) {
        return nullptr;
    }
    if (audio == nullptr) {
        audio = MakePreferredRtAudio("rtAudio create");
    }
    return audio.get();
}

bool RtAudioWriter::open(uint32_t channels, uint32_t sampleRate, int32_t deviceId, RtAudioCallback callback,
                         RtAudioErrorCallback errorCallback, void* userData) {
    try {
        RtAudio* device = rtAudio();
        if (device == nullptr) {
            // Thrown inside the try so that a missing interface or device takes the same path as a
            // failed openStream: text kept, warning logged, sink armed.
            throw RtAudioError(nullOutputForced() ? "audio output disabled (FW_AUDIO_OUTPUT=null)"
                                                  : "no audio interface",
                               RtAudioError::NO_DEVICES_FOUND);
        }
        if (device->getDeviceCount() == 0) {
            throw RtAudioError("no audio output device", RtAudioError::NO_DEVICES_FOUND);
        }
        RtAudio::StreamParameters output;
        output.deviceId = deviceId < 0 ? device->getDefaultOutputDevice() : static_cast<unsigned int>(deviceId);
        output.nChannels = channels;
        output.firstChannel = 0;
        // openStream writes the granted size back into bufferFrames, so the request is set anew
        // before each open.
        bufferFrames = 1024;
        device->openStream(channels == 0 ? nullptr : &output, nullptr, RTAUDIO_FLOAT32, sampleRate,
                           &bufferFrames, callback, userData, nullptr, errorCallback);
        fallback = false;
        openRate = sampleRate;
        return true;
    } catch (const RtAudioError& error) {
        errorText = std::string("Exception catched opening stream:") + error.what();
        FW_LOG(LOG_WARN, "rtAudio openStream:%s", errorText.c_str());
    }
    // userData is captured as a bare pointer and must outlive the running sink. At 48000 Hz a call
    // gets 4800 frames, which for stereo is a buffer of 9600 zeroed floats. TimerThread runs this
    // with its mutex held, so the callback must not call stop or close on this writer.
    timer->task = [callback, channels, sampleRate, userData]() {
        const int frames = static_cast<int>(sampleRate * 0.1);
        std::vector<float> buffer(static_cast<size_t>(channels) * static_cast<size_t>(frames > 0 ? frames : 0));
        callback(buffer.data(), nullptr, static_cast<unsigned int>(frames > 0 ? frames : 0), 0.0,
                 RTAUDIO_OUTPUT_UNDERFLOW, userData);
        return true;
    };
    timer->periodMs = 100;
    fallback = true;
    return false;
}

bool RtAudioWriter::start() {
    if (fallback) {
        timer->start();
        return true;
    }
    if (audio == nullptr || !audio->isStreamOpen()) {
        return false;
    }
    try {
        audio->startStream();
        return true;
    } catch (const RtAudioError& error) {
        errorText = std::string("Exception catched starting stream:") + error.what();
        FW_LOG(LOG_WARN, "rtAudio startStream:%s", errorText.c_str());
        return false;
    }
}

bool RtAudioWriter::stop() {
    if (fallback) {
        timer->stop();
        return true;
    }
    if (audio != nullptr && audio->isStreamRunning()) {
        try {
            // stopStream lets the frames already queued play out, so this call can block for a
            // moment.
            audio->stopStream();
        } catch (const RtAudioError& error) {
            FW_LOG(LOG_WARN, "rtAudio stopStream:%s", error.what());
        }
    }
    return true;
}

void RtAudioWriter::close() {
    if (fallback) {
        timer->stop();
        return;
    }
    if (audio != nullptr) {
        StopAndCloseStream(*audio, "rtAudio closeStream");
    }
}

bool RtAudioWriter::getDefaultOutDeviceInfo(uint32_t* sampleRate, uint32_t* channels) {
    // An installed query replaces RtAudio entirely, so it answers even while the environment
    // forces the sink.
    if (deviceQuery) {
        return deviceQuery(sampleRate, channels);
    }
    RtAudio* device = rtAudio();
    if (device == nullptr) {
        return false;
    }
    try {
        if (device->getDeviceCount() == 0) {
            return false;
        }
        const unsigned int id = device->getDefaultOutputDevice();
        const RtAudio::DeviceInfo info = device->getDeviceInfo(id);
        // An unprobed entry has no usable rate or channel count, so the outputs are left
        // untouched.
        if (!info.probed) {
            return false;
        }
        FW_LOG(LOG_INFO, "audio-log:DefaultOutDeviceInfo: max channels=%d,rate=%d,formats=%d,device count=%d",
               static_cast<int>(info.outputChannels), static_cast<int>(info.preferredSampleRate),
               static_cast<int>(info.nativeFormats), static_cast<int>(device->getDeviceCount()));
        if (info.outputChannels == 0 || (info.nativeFormats & RTAUDIO_FLOAT32) == 0) {
            FW_LOG(LOG_ERROR, "audio-log:channels or format not supported.");
        }
        *sampleRate = info.preferredSampleRate;
        *channels = info.outputChannels;
        return true;
    } catch (const RtAudioError& error) {
        FW_LOG(LOG_WARN, "rtAudio getDeviceInfo:%s", error.what());
        return false;
    }
}

int RtAudioWriter::getLatencyFrames() {
    if (fallback || audio == nullptr || !audio->isStreamOpen()) {
        return 0;
    }
    try {
        return static_cast<int>(audio->getStreamLatency());
    } catch (const RtAudioError&) {
        return 0;
    }
}

double RtAudioWriter::getLatencySeconds() {
    // openRate is 0 until the first successful open and would break the division. 480 frames at
    // 48000 Hz give 0.01 s.
    if (openRate == 0) {
        return 0.0;
    }
    return static_cast<double>(getLatencyFrames()) / openRate;
}
