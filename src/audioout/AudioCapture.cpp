/*
 * Measures the level of sound blocks, implements the two capture sources that need no sound
 * device, and picks the source to use. MakeAudioCapture reads the environment and returns one of
 * three implementations of the same interface. The file-fed source decodes its file when it is
 * first needed, keeps the samples, and lets a thread hand them out block by block against a steady
 * clock. That thread shares a mutex-guarded stop flag and an atomic frame position with open,
 * close and restartSource.
 */
#include "audioout/AudioCapture.h"

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#include "audioout/AudioCaptureDecoder.h"
#include "base/CLog.h"

std::vector<double> ChannelLevelsDb(const float* samples, unsigned frames, int channels) {
    // A negative count cast to size_t would ask for a huge vector, so it is clamped to zero and
    // yields an empty result.
    std::vector<double> levels(static_cast<size_t>(std::max(channels, 0)), -200.0);
    // With no frames, the levels stay at the -200 floor and the division by `frames` below is not
    // reached.
    if (frames == 0 || channels <= 0) {
        return levels;
    }
    for (int c = 0; c < channels; ++c) {
        double sum = 0;
        for (unsigned i = 0; i < frames; ++i) {
            const double v =
                samples[static_cast<size_t>(i) * static_cast<size_t>(channels) + static_cast<size_t>(c)];
            sum += v * v;
        }
        const double rms = std::sqrt(sum / frames);
        // An RMS of 0.5 gives 20 * log10(0.5), about -6 dB. The threshold 1e-10 is itself -200 dB,
        // so the floor joins the curve without a jump and log10(0) is never taken.
        levels[static_cast<size_t>(c)] = rms > 1e-10 ? 20.0 * std::log10(rms) : -200.0;
    }
    return levels;
}

namespace {

class NoAudioCapture : public AudioCapture {
public:
    std::vector<AudioInputDevice> devices() override { return {}; }
    bool open(const std::string&, DataCallback, ErrorCallback, std::string* reason) override {
        if (reason != nullptr) {
            *reason = "No audio input device found.";
        }
        return false;
    }
    void close() override {}
    bool isOpen() const override { return false; }
    int channels() const override { return 0; }
    int sampleRate() const override { return 0; }
};

// Feeds a decoded file in 10 ms blocks at real-time pace, then silence.
class FileAudioCapture : public AudioCapture {
public:
    explicit FileAudioCapture(std::string path) : path_(std::move(path)) {}
    ~FileAudioCapture() override { close(); }

    // Decodes the file first, so one that cannot be decoded is not offered as a device. For
    // "/tmp/a.wav" the shown name is "File input (a.wav)" and the unique name "file:/tmp/a.wav".
    std::vector<AudioInputDevice> devices() override {
        if (!decode(nullptr)) {
            return {};
        }
        const size_t slash = path_.find_last_of('/');
        const std::string name = slash == std::string::npos ? path_ : path_.substr(slash + 1);
        return {AudioInputDevice{"File input (" + name + ")", "file:" + path_, true}};
    }

    bool open(const std::string& unique, DataCallback data, ErrorCallback, std::string* reason) override {
        // Must come before the new thread is assigned: assigning to a std::thread that is still
        // joinable ends the program.
        close();
        if (unique != "file:" + path_) {
            if (reason != nullptr) {
                *reason = "The audio input device is not available.";
            }
            return false;
        }
        if (!decode(reason)) {
            return false;
        }
        // The callback, position and stop flag are set before the thread exists, so it starts with
        // all three in place.
        data_ = std::move(data);
        position_.store(0);
        stop_ = false;
        thread_ = std::thread([this] { run(); });
        return true;
    }

    void close() override {
        {
            // The flag changes under the mutex so that the feeding thread cannot check it, miss
            // the notification and then sleep on.
            const std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        if (thread_.joinable()) {
            thread_.join();
        }
        // Cleared only after the join, because run() calls data_ without holding the lock. For the
        // same join, close must not be called from the data callback.
        data_ = nullptr;
    }

    bool isOpen() const override { return thread_.joinable(); }
    int channels() const override { return audio_.channels; }
    int sampleRate() const override { return audio_.sampleRate; }
    void restartSource() override { position_.store(0); }

private:
    // Decodes once and keeps the result. A failure is not remembered, so the next devices() or
    // open() tries the file again.
    bool decode(std::string* reason) {
        if (decoded_) {
            return true;
        }
        std::string why;
        if (path_.empty() || path_[0] != '/') {
            why = "the input file must be named by an absolute path";
        } else if (DecodeAudioFile(path_, 0, 0, &audio_, &why)) {
            decoded_ = true;
            return true;
        }
        FW_LOG(LOG_WARN, "audio input file %s: %s", path_.c_str(), why.c_str());
        if (reason != nullptr) {
            *reason = why;
        }
        return false;
    }

    void run() {
        // Ten milliseconds of frames: 441 at 44100 Hz. The minimum of 1 keeps the block from being
        // empty at rates below 100 Hz.
        const int block = std::max(1, audio_.sampleRate / 100);
        const size_t channels = static_cast<size_t>(audio_.channels);
        std::vector<float> buffer(static_cast<size_t>(block) * channels);
        const long long total = audio_.frames();
        auto next = std::chrono::steady_clock::now();
        std::unique_lock<std::mutex> lock(mutex_);
        while (!stop_) {
            // The lock is released while the block is built and delivered, so close() can set the
            // flag during a slow callback.
            lock.unlock();
            const long long at = position_.load();
            // Zeroing first pads the last block and makes the silence after the end. With 1000
            // frames in total and blocks of 441, the third block starts at 882, copies 118 frames
            // and leaves 323 silent.
            std::fill(buffer.begin(), buffer.end(), 0.0f);
            if (at < total) {
                const long long n = std::min<long long>(block, total - at);
                std::memcpy(buffer.data(), audio_.samples.data() + static_cast<size_t>(at) * channels,
                            static_cast<size_t>(n) * channels * sizeof(float));
            }
            // A restart between the load and this store wins: it is only kept when unchanged.
            long long expected = at;
            position_.compare_exchange_strong(expected, at + block);
            data_(buffer.data(), static_cast<unsigned>(block));
            // The deadline advances from the previous deadline, not from the current time, so time
            // spent in the callback does not add up to drift. A late block is followed by the next
            // one without a wait.
            next += std::chrono::milliseconds(10);
            lock.lock();
            wake_.wait_until(lock, next, [this] { return stop_; });
        }
    }

    std::string path_;
    DecodedAudio audio_;
    bool decoded_ = false;
    DataCallback data_;
    std::atomic<long long> position_{0};
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stop_ = true;
    std::thread thread_;
};

}  // namespace

std::unique_ptr<AudioCapture> MakeNoAudioCapture() {
    return std::make_unique<NoAudioCapture>();
}

std::unique_ptr<AudioCapture> MakeFileAudioCapture(const std::string& path) {
    return std::make_unique<FileAudioCapture>(path);
}

std::unique_ptr<AudioCapture> MakeAudioCapture() {
    const char* value = std::getenv("FW_AUDIO_INPUT");
    if (value != nullptr) {
        const std::string choice(value);
        if (choice == "none") {
            return MakeNoAudioCapture();
        }
        // A prefix test: rfind with position 0 can match only at the start. "file:/a/b.wav" passes
        // "/a/b.wav" on.
        if (choice.rfind("file:", 0) == 0) {
            return MakeFileAudioCapture(choice.substr(5));
        }
        FW_LOG(LOG_WARN, "FW_AUDIO_INPUT=%s is not understood; using the audio devices", value);
    }
    return MakeRtAudioCapture();
}
