// The RtAudio input of AudioCapture: devices with input channels of the interface the output uses.

#include <rtaudio/RtAudio.h>

#include <algorithm>
#include <mutex>

#include "audioout/AudioApiChoice.h"
#include "audioout/AudioCapture.h"
#include "base/CLog.h"

namespace {

// Declared ahead so that gActive can point to the class before its definition.
class RtAudioCapture;

// RtAudio's error callback carries no user data: the one open capture is reached through this.
std::mutex gActiveMutex;
// Guarded by gActiveMutex. open() sets it, and close() clears it only when it still points to the
// closing object, so closing one capture does not unregister another.
RtAudioCapture* gActive = nullptr;

// Holds one RtAudio object, created at first use and kept across close(), so listing devices and
// reopening share it. The capture's address is handed to the stream as user data, so the object
// must outlive the stream; the destructor closes it for that reason.
class RtAudioCapture : public AudioCapture {
public:
    ~RtAudioCapture() override { close(); }

    std::vector<AudioInputDevice> devices() override {
        std::vector<AudioInputDevice> result;
        RtAudio* audio = rtAudio();
        if (audio == nullptr) {
            return result;
        }
        try {
            const std::string api = RtAudio::getApiName(audio->getCurrentApi());
            const unsigned int count = audio->getDeviceCount();
            for (unsigned int i = 0; i < count; ++i) {
                const RtAudio::DeviceInfo info = audio->getDeviceInfo(i);
                // When a probe failed, the other fields of the device info are not meaningful, so
                // such a device is left out.
                if (info.probed && info.inputChannels > 0) {
                    result.push_back(AudioInputDevice{info.name, api + ":" + info.name, info.isDefaultInput});
                }
            }
        } catch (const RtAudioError& error) {
            // The devices gathered before the exception are still returned.
            FW_LOG(LOG_WARN, "audio input devices: %s", error.what());
        }
        return result;
    }

    bool open(const std::string& unique, DataCallback data, ErrorCallback error,
              std::string* reason) override {
        close();
        RtAudio* audio = rtAudio();
        std::string why = "No audio input device found.";
        if (audio != nullptr) {
            try {
                const std::string api = RtAudio::getApiName(audio->getCurrentApi());
                const unsigned int count = audio->getDeviceCount();
                for (unsigned int i = 0; i < count; ++i) {
                    const RtAudio::DeviceInfo info = audio->getDeviceInfo(i);
                    // The index is looked up afresh from the name at each open. If two devices
                    // share a name, the first one is taken.
                    if (!info.probed || info.inputChannels == 0 || api + ":" + info.name != unique) {
                        continue;
                    }
                    RtAudio::StreamParameters input;
                    input.deviceId = i;
                    // At most two channels are asked for: a mono microphone gives 1, an interface
                    // with 8 inputs gives 2.
                    input.nChannels = std::min(2u, info.inputChannels);
                    unsigned int rate = info.preferredSampleRate != 0 ? info.preferredSampleRate : 48000;
                    // A request that RtAudio may change; the data callback therefore passes on the
                    // frame count it is given.
                    unsigned int frames = 512;
                    // The callbacks, the format and gActive are all set before the stream is
                    // opened, since RtAudio may call back from its own thread as soon as the
                    // stream starts.
                    data_ = std::move(data);
                    error_ = std::move(error);
                    channels_ = static_cast<int>(input.nChannels);
                    rate_ = static_cast<int>(rate);
                    {
                        const std::lock_guard<std::mutex> lock(gActiveMutex);
                        gActive = this;
                    }
                    // The null output parameters make this an input-only stream.
                    audio->openStream(nullptr, &input, RTAUDIO_FLOAT32, rate, &frames,
                                      &RtAudioCapture::callback, this, nullptr,
                                      &RtAudioCapture::errorCallback);
                    audio->startStream();
                    return true;
                }
                why = "The audio input device is not available.";
            } catch (const RtAudioError& failure) {
                why = failure.getMessage();
                // The callbacks and gActive were already set when opening threw, so they are taken
                // back here.
                close();
            }
        }
        if (reason != nullptr) {
            *reason = why;
        }
        return false;
    }

    void close() override {
        if (audio_ != nullptr) {
            // The stream is shut down before data_ is cleared, because the audio callback reads
            // data_ without a lock.
            StopAndCloseStream(*audio_, "audio input close");
        }
        {
            // Unregistering comes before error_ is cleared. errorCallback holds this mutex while
            // it uses error_, so afterwards it can no longer reach this object.
            const std::lock_guard<std::mutex> lock(gActiveMutex);
            if (gActive == this) {
                gActive = nullptr;
            }
        }
        data_ = nullptr;
        error_ = nullptr;
    }

    bool isOpen() const override { return audio_ != nullptr && audio_->isStreamOpen(); }
    int channels() const override { return channels_; }
    int sampleRate() const override { return rate_; }

private:
    // Returns null when no RtAudio object could be made; nothing is cached then, so the next call
    // tries again.
    RtAudio* rtAudio() {
        if (audio_ == nullptr) {
            audio_ = MakePreferredRtAudio("audio input");
            if (audio_ != nullptr) {
                audio_->showWarnings(false);
            }
        }
        return audio_.get();
    }

    static int callback(void*, void* input, unsigned int frames, double, RtAudioStreamStatus, void* user) {
        auto* self = static_cast<RtAudioCapture*>(user);
        if (input != nullptr && self->data_) {
            self->data_(static_cast<const float*>(input), frames);
        }
        // Zero tells RtAudio to keep the stream running.
        return 0;
    }

    static void errorCallback(RtAudioError::Type type, const std::string& text) {
        if (type == RtAudioError::WARNING || type == RtAudioError::DEBUG_WARNING) {
            return;
        }
        // The mutex stays held while the handler runs, so the capture cannot be unregistered under
        // it. The handler must not call open() or close() itself, as both lock this non-recursive
        // mutex.
        const std::lock_guard<std::mutex> lock(gActiveMutex);
        if (gActive != nullptr && gActive->error_) {
            gActive->error_(text);
        }
    }

    std::unique_ptr<RtAudio> audio_;
    DataCallback data_;
    ErrorCallback error_;
    int channels_ = 0;
    int rate_ = 0;
};

}  // namespace

std::unique_ptr<AudioCapture> MakeRtAudioCapture() {
    return std::make_unique<RtAudioCapture>();
}
