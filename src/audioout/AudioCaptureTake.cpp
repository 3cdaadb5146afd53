/*
 * Carries captured float frames from the capture thread to a WAV file without making that thread
 * wait for the disk. push copies into a ring; the writer thread wakes regularly, empties it,
 * resamples, converts to 16 bits and appends to the file. The ring needs no lock because each of
 * its indexes has a single writer, while the mutex covers the stop and finished flags and the
 * error text. The header is first written with a length of zero and rewritten by finish, after the
 * writer has ended and the frame count is final.
 */
#include "audioout/AudioCaptureTake.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

#include "AudioSampleBuffer.h"
#include "audioout/AudioResamples.h"
#include "base/AtomicFile.h"
#include "base/CLog.h"

// One slot stays empty, because head equal to tail already means an empty ring. A capacity of 4
// therefore takes 5 slots.
AudioCaptureRing::AudioCaptureRing(size_t capacity) : buffer_(capacity + 1) {}

size_t AudioCaptureRing::available() const {
    const size_t head = head_.load(std::memory_order_acquire);
    const size_t tail = tail_.load(std::memory_order_acquire);
    // When head has wrapped, the two stretches are added: with 5 slots, tail 3 and head 1, that is
    // 5 - 3 + 1 = 3 values. While the other side is running the result is only a snapshot.
    return head >= tail ? head - tail : buffer_.size() - tail + head;
}

// For the producer thread only. It reads its own index relaxed and the consumer's with acquire,
// which ensures that the consumer has finished copying a slot before it is overwritten.
size_t AudioCaptureRing::write(const float* values, size_t count) {
    const size_t size = buffer_.size();
    size_t head = head_.load(std::memory_order_relaxed);
    const size_t tail = tail_.load(std::memory_order_acquire);
    const size_t used = head >= tail ? head - tail : size - tail + head;
    const size_t n = std::min(count, size - 1 - used);
    for (size_t i = 0; i < n; ++i) {
        buffer_[head] = values[i];
        head = head + 1 == size ? 0 : head + 1;
    }
    // The release store comes after the values are in place, so a reader that sees the new head
    // also sees them.
    head_.store(head, std::memory_order_release);
    return n;
}

// For the consumer thread only, the mirror of write: acquiring head makes the values visible, and
// releasing tail gives the slots back once they are copied.
size_t AudioCaptureRing::read(float* values, size_t count) {
    const size_t size = buffer_.size();
    const size_t head = head_.load(std::memory_order_acquire);
    size_t tail = tail_.load(std::memory_order_relaxed);
    const size_t used = head >= tail ? head - tail : size - tail + head;
    const size_t n = std::min(count, used);
    for (size_t i = 0; i < n; ++i) {
        values[i] = buffer_[tail];
        tail = tail + 1 == size ? 0 : tail + 1;
    }
    tail_.store(tail, std::memory_order_release);
    return n;
}

namespace {

// Writes the lowest byte first whatever the machine's byte order: 48000, which is 0xBB80, becomes
// 80 BB 00 00.
void PutLE(unsigned char* at, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        at[i] = static_cast<unsigned char>((value >> (8 * i)) & 0xff);
    }
}

// The 44-byte header of a PCM WAV file holding `dataBytes` bytes of sound.
std::vector<unsigned char> WavHeader(uint32_t dataBytes) {
    std::vector<unsigned char> header(AudioCaptureTake::kHeaderBytes, 0);
    const int channels = AudioCaptureTake::kChannels;
    const int rate = AudioCaptureTake::kRate;
    std::memcpy(header.data(), "RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes, so it is 44 - 8 = 36 plus the sound.
    PutLE(&header[4], 36 + dataBytes, 4);
    std::memcpy(&header[8], "WAVEfmt ", 8);
    PutLE(&header[16], 16, 4);
    PutLE(&header[20], 1, 2);  // PCM
    PutLE(&header[22], channels, 2);
    PutLE(&header[24], rate, 4);
    // Bytes per second: 48000 * 2 channels * 2 bytes = 192000. The next field is the size of one
    // frame, 4 bytes.
    PutLE(&header[28], rate * channels * 2, 4);
    PutLE(&header[32], channels * 2, 2);
    PutLE(&header[34], 16, 2);
    std::memcpy(&header[36], "data", 4);
    PutLE(&header[40], dataBytes, 4);
    return header;
}

}  // namespace

std::unique_ptr<AudioCaptureTake> AudioCaptureTake::start(const std::string& folder, const std::string& base,
                                                          int inChannels, int inRate, std::string* reason) {
    auto fail = [reason](const std::string& text) {
        if (reason != nullptr) {
            *reason = text;
        }
        return nullptr;
    };
    if (inChannels <= 0 || inRate <= 0) {
        return fail("The audio input has no usable format.");
    }
    // A slash in `base` would put the file outside `folder`.
    if (folder.empty() || base.empty() || base.find('/') != std::string::npos) {
        return fail("The recording file cannot be named.");
    }
    int fd = -1;
    std::string path;
    int error = 0;
    // Tries "<base>.wav", then "-2" up to "-1000". O_EXCL makes the check and the creation one
    // step, so two takes cannot get the same file. An error other than an existing name ends the
    // search, as another number would not help.
    for (int n = 1; n <= 1000 && fd < 0; ++n) {
        path = folder + "/" + base + (n == 1 ? std::string() : "-" + std::to_string(n)) + ".wav";
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        error = errno;
        if (fd < 0 && error != EEXIST) {
            break;
        }
    }
    if (fd < 0) {
        return fail("The recording file cannot be created: " + std::string(std::strerror(error)));
    }
    // A take has the permissions of every other file the program writes for the user.
    if (::fchmod(fd, NewFileMode()) != 0) {
        // The text is made before close and unlink, which may change errno.
        const std::string why = "The recording file cannot be created: " + std::string(std::strerror(errno));
        ::close(fd);
        ::unlink(path.c_str());
        return fail(why);
    }
    // From here the take owns the descriptor, and finish() closes it on the failure paths below.
    std::unique_ptr<AudioCaptureTake> take(new AudioCaptureTake(fd, path, inChannels));
    if (!take->resampler_->init(inChannels, AV_SAMPLE_FMT_FLT, inRate, kChannels, AV_SAMPLE_FMT_FLT, kRate)) {
        take->finish();
        ::unlink(path.c_str());
        return fail("The audio input's format cannot be converted.");
    }
    // Reserves the 44 bytes so that samples can simply be appended behind them.
    const std::vector<unsigned char> header = WavHeader(0);
    if (!take->writeAll(header.data(), header.size())) {
        const std::string why = "The recording file cannot be written: " + std::string(std::strerror(errno));
        take->finish();
        return fail(why);
    }
    // Started last, so the failure paths above have no running thread. The raw pointer stays valid
    // because the destructor goes through finish(), which joins the writer.
    take->writer_ = std::thread([raw = take.get()] { raw->run(); });
    return take;
}

// The ring holds 384000 frames whatever the input rate: 8 seconds at 48 kHz, 4 seconds at 96 kHz.
AudioCaptureTake::AudioCaptureTake(int fd, std::string path, int inChannels)
    : fd_(fd),
      path_(std::move(path)),
      inChannels_(inChannels),
      ring_(static_cast<size_t>(inChannels) * 48000 * 8),
      resampler_(std::make_unique<AudioResamples>()) {}

AudioCaptureTake::~AudioCaptureTake() {
    finish();
}

void AudioCaptureTake::push(const float* samples, unsigned frames) {
    const size_t count = static_cast<size_t>(frames) * static_cast<size_t>(inChannels_);
    // The ring's capacity, each push and each read are whole multiples of the channel count, so a
    // full ring drops whole frames and the channels stay in step.
    const size_t written = ring_.write(samples, count);
    if (written < count) {
        dropped_.fetch_add(static_cast<long long>((count - written) / static_cast<size_t>(inChannels_)));
    }
}

// Repeats after a partial write or an interrupting signal. A write of zero bytes sets no errno, so
// EIO is filled in for the callers that turn errno into text.
bool AudioCaptureTake::writeAll(const void* data, size_t bytes) {
    const char* at = static_cast<const char*>(data);
    while (bytes > 0) {
        const ssize_t n = ::write(fd_, at, bytes);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            if (n == 0) {
                errno = EIO;
            }
            return false;
        }
        at += n;
        bytes -= static_cast<size_t>(n);
    }
    return true;
}

// Keeps the first error and ignores later ones. The log and the handler come after the lock is
// released, so a slow handler does not hold up others that need the mutex.
void AudioCaptureTake::failWith(const std::string& reason) {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (!error_.empty()) {
            return;
        }
        error_ = reason;
    }
    FW_LOG(LOG_WARN, "recording %s: %s", path_.c_str(), reason.c_str());
    if (onWriteError) {
        onWriteError(reason);
    }
}

// Loops until a read finds the ring empty, so frames pushed meanwhile are taken too.
bool AudioCaptureTake::drain(bool last) {
    const size_t chunkFrames = 4800;
    in_.resize(chunkFrames * static_cast<size_t>(inChannels_));
    out_.resize(chunkFrames * 2 * kChannels);
    for (;;) {
        const size_t got = ring_.read(in_.data(), in_.size());
        const int frames = static_cast<int>(got / static_cast<size_t>(inChannels_));
        if (frames > 0) {
            resampler_->push(reinterpret_cast<const uint8_t*>(in_.data()), frames);
        }
        int produced = 0;
        std::vector<float> tail;
        for (;;) {
            produced =
                resampler_->pull(reinterpret_cast<uint8_t*>(out_.data()), static_cast<int>(chunkFrames * 2));
            if (produced <= 0) {
                break;
            }
            tail.insert(tail.end(), out_.begin(), out_.begin() + produced * kChannels);
        }
        // The resampler's remainder is fetched only when the ring has run empty on the last pass;
        // taken earlier, it would land in front of sound still queued.
        if (last && got == 0) {
            AudioSampleBuffer rest;
            const int restFrames = resampler_->drain(rest);
            const float* values = reinterpret_cast<const float*>(rest.data());
            tail.insert(tail.end(), values, values + static_cast<size_t>(restFrames) * kChannels);
        }
        if (!tail.empty()) {
            pcm_.resize(tail.size());
            for (size_t i = 0; i < tail.size(); ++i) {
                // Clamping comes before scaling, since a sample above full scale would not fit in
                // 16 bits: 1.5 becomes 1.0 and is stored as 32767.
                const float v = std::clamp(tail[i], -1.0f, 1.0f);
                pcm_[i] = static_cast<int16_t>(std::lround(v * 32767.0f));
            }
            // The file holds little-endian samples; this machine is little-endian.
            if (!writeAll(pcm_.data(), pcm_.size() * sizeof(int16_t))) {
                failWith("The recording could not be written: " + std::string(std::strerror(errno)));
                return false;
            }
            // Counted after the write succeeded, so the final header does not claim a block that
            // failed.
            framesWritten_.fetch_add(static_cast<long long>(tail.size() / kChannels));
        }
        if (got == 0) {
            return true;
        }
    }
}

void AudioCaptureTake::run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait_for(lock, std::chrono::milliseconds(20), [this] { return stop_; });
        // Read under the lock before draining. If stop comes during a drain, the loop makes one
        // more pass with `last` set, so what was queued before the stop is still written.
        const bool last = stop_;
        // Released because draining may take long and because failWith locks the same mutex.
        lock.unlock();
        const bool ok = drain(last);
        lock.lock();
        if (!ok || last) {
            return;
        }
    }
}

std::string AudioCaptureTake::finish() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        // The destructor also calls finish(), so a second call must not join or close again.
        if (finished_) {
            return error_;
        }
        finished_ = true;
        stop_ = true;
    }
    wake_.notify_all();
    if (writer_.joinable()) {
        // The writer uses fd_ and the frame count without the mutex, so both are touched only
        // after it has ended.
        writer_.join();
    }
    if (fd_ >= 0) {
        const long long bytes = framesWritten_.load() * kChannels * 2;
        // The size fields have 32 bits. The cap leaves room for the 36 added in the header:
        // 0xFFFFFFD0 + 36 = 0xFFFFFFF4 still fits.
        const std::vector<unsigned char> header =
            WavHeader(static_cast<uint32_t>(std::min<long long>(bytes, 0xFFFFFFD0LL)));
        // Overwrites the reserved header at offset 0 without moving the file position.
        if (::pwrite(fd_, header.data(), header.size(), 0) != static_cast<ssize_t>(header.size())) {
            failWith("The recording could not be completed: " + std::string(std::strerror(errno)));
        }
        // Some file systems report a failed write only at close, so its result counts as a failure
        // of the recording too.
        if (::close(fd_) != 0) {
            failWith("The recording could not be completed: " + std::string(std::strerror(errno)));
        }
        fd_ = -1;
    }
    const std::lock_guard<std::mutex> lock(mutex_);
    return error_;
}
