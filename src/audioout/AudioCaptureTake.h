#pragma once
// One recording of captured sound into a WAV file: 16-bit little-endian interleaved stereo at
// 48 kHz, converted from the capture's format.
//
// The capture thread pushes frames into a lock-free ring (it never waits); a writer thread owned by
// the take drains the ring every 20 ms, converts and writes. `finish` writes what is queued,
// completes the header and joins the writer. A failed write stops the writer and is reported once
// through `onWriteError` (from the writer thread); `finish` then returns that error.
//
// The file is created in `folder` as "<base>.wav", or "<base>-2.wav", "<base>-3.wav", ... when the
// name is taken, with O_CREAT|O_EXCL|O_NOFOLLOW: an existing file or a planted link is never
// opened. It then takes the usual permissions of a new file (0666 less the umask, NewFileMode).

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A single-producer single-consumer ring of floats.
class AudioCaptureRing {
public:
    explicit AudioCaptureRing(size_t capacity);
    // Appends up to `count` values; the values that fitted.
    size_t write(const float* values, size_t count);
    // Takes up to `count` values; the values taken.
    size_t read(float* values, size_t count);
    size_t available() const;

private:
    std::vector<float> buffer_;
    std::atomic<size_t> head_{0};  // written by the producer
    std::atomic<size_t> tail_{0};  // written by the consumer
};

class AudioResamples;

class AudioCaptureTake {
public:
    static constexpr int kRate = 48000;
    static constexpr int kChannels = 2;
    static constexpr int kHeaderBytes = 44;

    // Creates the file and starts the writer; null with `reason` when the file cannot be made or the
    // format cannot be converted.
    static std::unique_ptr<AudioCaptureTake> start(const std::string& folder, const std::string& base,
                                                   int inChannels, int inRate, std::string* reason);
    ~AudioCaptureTake();
    AudioCaptureTake(const AudioCaptureTake&) = delete;
    AudioCaptureTake& operator=(const AudioCaptureTake&) = delete;

    const std::string& path() const { return path_; }
    // Capture thread only. Frames that do not fit in the ring are dropped (and counted).
    void push(const float* samples, unsigned frames);
    // Writes the queued frames, completes the header, closes the file and joins the writer. The
    // error text, empty on success. Later calls answer the same.
    std::string finish();

    // Seconds of sound written so far, and the file's size in bytes.
    double seconds() const { return static_cast<double>(framesWritten_.load()) / kRate; }
    long long fileBytes() const { return kHeaderBytes + framesWritten_.load() * kChannels * 2; }
    long long droppedFrames() const { return dropped_.load(); }

    // Set before the first push.
    std::function<void(const std::string& reason)> onWriteError;

private:
    AudioCaptureTake(int fd, std::string path, int inChannels);
    void run();
    // Converts and writes what the ring holds; `last`: the resampler's tail too. False on a write error.
    bool drain(bool last);
    bool writeAll(const void* data, size_t bytes);
    void failWith(const std::string& reason);

    int fd_ = -1;
    std::string path_;
    int inChannels_;
    AudioCaptureRing ring_;
    std::unique_ptr<AudioResamples> resampler_;
    std::vector<float> in_;
    std::vector<float> out_;
    std::vector<int16_t> pcm_;
    std::atomic<long long> framesWritten_{0};
    std::atomic<long long> dropped_{0};
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stop_ = false;
    bool finished_ = false;
    std::string error_;
    std::thread writer_;
};
