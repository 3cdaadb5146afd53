#pragma once
// What the recorder tests share: an audio input of the tests' own that feeds a sine from its thread
// and can fail on demand, a recorder and player delegate that keeps what it was told, and the
// fixture files made by ffmpeg.

#include <QCoreApplication>
#include <QString>
#include <QThread>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "audioeditor/ARAudioPlayer.h"
#include "audioeditor/ARAudioRecorder.h"
#include "audioout/AudioCapture.h"
#include "support/MediaFixtures.h"

namespace rectest {

// Feeds a 440 Hz sine of `amplitude` on every channel in 10 ms blocks at 48 kHz stereo; `fail`
// raises the stream's error from the feeding thread, as a lost device does.
class SineCapture : public AudioCapture {
public:
    explicit SineCapture(std::vector<AudioInputDevice> list, double amplitude = 0.5)
        : list_(std::move(list)), amplitude_(amplitude) {}
    ~SineCapture() override { close(); }

    std::vector<AudioInputDevice> devices() override { return list_; }
    bool open(const std::string& unique, DataCallback data, ErrorCallback error,
              std::string* reason) override {
        close();
        opened.push_back(unique);
        if (!refuseReason.empty()) {
            *reason = refuseReason;
            return false;
        }
        data_ = std::move(data);
        error_ = std::move(error);
        stop_ = false;
        thread_ = std::thread([this] { run(); });
        return true;
    }
    void close() override {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        if (thread_.joinable()) {
            thread_.join();
        }
    }
    bool isOpen() const override { return thread_.joinable(); }
    int channels() const override { return 2; }
    int sampleRate() const override { return 48000; }
    void fail(const std::string& reason) {
        const std::lock_guard<std::mutex> lock(mutex_);
        failReason_ = reason;
    }

    std::string refuseReason;         // open fails with this when set
    std::vector<std::string> opened;  // every open asked for (GUI thread)

private:
    void run() {
        std::vector<float> block(480 * 2);
        long long n = 0;
        std::unique_lock<std::mutex> lock(mutex_);
        while (!stop_) {
            if (!failReason_.empty()) {
                const std::string reason = failReason_;
                failReason_.clear();
                lock.unlock();
                error_(reason);
                lock.lock();
                continue;
            }
            lock.unlock();
            for (size_t i = 0; i < 480; ++i, ++n) {
                const float v = static_cast<float>(amplitude_ *
                                                   std::sin(2 * M_PI * 440 * static_cast<double>(n) / 48000));
                block[2 * i] = v;
                block[2 * i + 1] = v;
            }
            data_(block.data(), 480);
            lock.lock();
            wake_.wait_for(lock, std::chrono::milliseconds(10), [this] { return stop_; });
        }
    }

    std::vector<AudioInputDevice> list_;
    double amplitude_;
    DataCallback data_;
    ErrorCallback error_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stop_ = true;
    std::string failReason_;
    std::thread thread_;
};

// Keeps every report (GUI thread only; checks that too).
class RecordingDelegate : public ARAudioRecorderDelegate, public ARAudioPlayerDelegate {
public:
    void recordTimeDuration(const QString& text) override {
        check();
        durations.push_back(text);
    }
    void recordFileSize(const QString& text) override {
        check();
        sizes.push_back(text);
    }
    void refreshAudioLevel(double level) override {
        check();
        levels.push_back(level);
    }
    void exportedAudioFile(const QString& path, const std::optional<RecorderError>& error) override {
        check();
        ends.push_back(path);
        errors.push_back(error);
    }
    void playingAudioMetersUpdate(double level) override {
        check();
        playerLevels.push_back(level);
    }
    void audioPlayerDidFinishedPlay(bool success) override {
        check();
        finished.push_back(success);
    }

    std::vector<QString> durations, sizes, ends;
    std::vector<double> levels, playerLevels;
    std::vector<std::optional<RecorderError>> errors;
    std::vector<bool> finished;
    bool offGuiThread = false;

private:
    void check() {
        offGuiThread = offGuiThread || QThread::currentThread() != QCoreApplication::instance()->thread();
    }
};

// 440 Hz stereo at 44.1 kHz: `amplitude` for `loud` seconds, then a tenth of it for `quiet` seconds.
inline bool MakeStepTone(const std::string& path, double loud, double quiet, double amplitude = 0.9) {
    const std::string expr =
        std::to_string(amplitude) + "*sin(2*PI*440*t)*if(lt(t," + std::to_string(loud) + "),1,0.1)";
    return fwtest::RunFfmpeg(
        {"-f", "lavfi", "-i",
         "aevalsrc='" + expr + "|" + expr + "':s=44100:d=" + std::to_string(loud + quiet), "-c:a",
         "pcm_s16le", path});
}

inline std::vector<AudioInputDevice> OneDevice() {
    return {AudioInputDevice{"Test microphone", "test:mic", true}};
}

}  // namespace rectest
