#pragma once
// Audio input: one interface over three sources of captured sound.
//
// - RtAudio input (ALSA or PulseAudio, the interface the output uses): the devices with input
//   channels. A device is named by "<api>:<device name>", since RtAudio's indexes shift as
//   devices come and go.
// - A file-fed input: one device, "File input (<file name>)", that feeds the decoded file at
//   real-time pace from a thread of its own, from the file's start at each `restartSource`, then
//   silence.
// - None: no device.
//
// FW_AUDIO_INPUT chooses: "none", "file:<absolute path>", or unset for RtAudio.
//
// Once opened, a capture calls its data callback with interleaved float frames on its own thread
// until `close`, which returns only when no callback runs any more. A failure of the running
// stream (a device lost) is reported once through the error callback, from any thread.

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct AudioInputDevice {
    std::string localized;  // shown to the user
    std::string unique;     // what `open` takes
    bool isDefault = false;
};

class AudioCapture {
public:
    using DataCallback = std::function<void(const float* samples, unsigned frames)>;
    using ErrorCallback = std::function<void(const std::string& reason)>;

    virtual ~AudioCapture() = default;

    virtual std::vector<AudioInputDevice> devices() = 0;
    // Opens and starts the device named `unique` (closing an open one first). False with a reason
    // when it cannot be opened.
    virtual bool open(const std::string& unique, DataCallback data, ErrorCallback error,
                      std::string* reason) = 0;
    // Stops and closes; no callback runs after it returns.
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    // Format of the open stream.
    virtual int channels() const = 0;
    virtual int sampleRate() const = 0;
    // A recording starts: a source with a beginning starts again from it.
    virtual void restartSource() {}
};

// The capture FW_AUDIO_INPUT asks for.
std::unique_ptr<AudioCapture> MakeAudioCapture();
std::unique_ptr<AudioCapture> MakeNoAudioCapture();
std::unique_ptr<AudioCapture> MakeFileAudioCapture(const std::string& path);
std::unique_ptr<AudioCapture> MakeRtAudioCapture();

// Root mean square of each channel of an interleaved block, in dB (-inf for silence is reported
// as -200).
std::vector<double> ChannelLevelsDb(const float* samples, unsigned frames, int channels);
