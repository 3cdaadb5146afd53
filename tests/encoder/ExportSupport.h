#pragma once
// What the export tests share: the finish and progress reports of a run, the folders of a test and
// one export of a timeline through the program's encoder, and readings of the written file with
// ffprobe and ffmpeg (stream description, a frame's colour, the sound's level).

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "attr/CVideoAttribute.h"
#include "encoder/CEncoder.h"
#include "encoder/CEncoderPrivate.h"
#include "encoder/CGLEncoder.h"
#include "encoder/CVideoEncoder.h"
#include "encoder/IEncoder.h"
#include "encoder/IEncoderProfile.h"
#include "gl/ShaderCompiler.h"
#include "model/MainTimeline.h"
#include "support/MediaFixtures.h"
#include "support/ScopedEnv.h"
#include "support/ScratchDir.h"
#include "support/SpawnCapture.h"

namespace exporttest {

struct Finish {
    bool videoOk = false;
    std::string videoMessage;
    bool audioOk = false;
    std::string audioMessage;
    bool operator==(const Finish& o) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Finish& f) {
    return out << "(" << f.videoOk << ", \"" << f.videoMessage << "\", " << f.audioOk << ", \"" << f.audioMessage
               << "\")";
}

inline const Finish kSuccess{true, "", true, ""};

// The callbacks of one run, copied as they come (they run on the export's threads).
struct Reports {
    std::mutex mutex;
    std::vector<Finish> finishes;
    std::vector<double> progress;
    int starts = 0;

    static void onStart(void* user) {
        auto* self = static_cast<Reports*>(user);
        std::lock_guard<std::mutex> guard(self->mutex);
        ++self->starts;
    }
    static void onProgress(void* user, double p, double, double) {
        auto* self = static_cast<Reports*>(user);
        std::lock_guard<std::mutex> guard(self->mutex);
        self->progress.push_back(p);
    }
    static void onFinish(void* user, bool vOk, const std::string& vMsg, bool aOk, const std::string& aMsg) {
        auto* self = static_cast<Reports*>(user);
        std::lock_guard<std::mutex> guard(self->mutex);
        self->finishes.push_back({vOk, vMsg, aOk, aMsg});
    }
    size_t finishCount() {
        std::lock_guard<std::mutex> guard(mutex);
        return finishes.size();
    }
    size_t progressCount() {
        std::lock_guard<std::mutex> guard(mutex);
        return progress.size();
    }
    bool waitFinished(int seconds = 60) {
        for (int i = 0; i < seconds * 100 && finishCount() == 0; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return finishCount() > 0;
    }
    bool waitProgress(int seconds = 60) {
        for (int i = 0; i < seconds * 100 && progressCount() == 0 && finishCount() == 0; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return progressCount() > 0;
    }
    // Every report before the last is at most 0.99 and none falls; the last is 1.
    void expectRisingToOne() {
        std::lock_guard<std::mutex> guard(mutex);
        ASSERT_GE(progress.size(), 2u);
        EXPECT_DOUBLE_EQ(progress.back(), 1.0);
        for (size_t i = 0; i + 1 < progress.size(); ++i) {
            EXPECT_LE(progress[i], 0.99);
            EXPECT_LE(progress[i], progress[i + 1]) << "progress never falls";
        }
    }
};

// The clips' programs, built in the share group's compile context as the program does.
inline void BuildClipPrograms() {
    ShaderCompiler::instance().makeCurrent();
    CVideoAttribute::createBuiltinPrograms();
    ShaderCompiler::instance().doneCurrent();
}

// A test of exports: a scratch folder stands for the user's config and data folders (the stored
// profiles and option sets go there) and holds out/ for the written files; the clips a test makes
// go to their own folder.
class ExportFixture : public ::testing::Test {
protected:
    ScratchDir scratch_;
    ScopedEnv config_{"XDG_CONFIG_HOME", (scratch_ / "config").c_str()};
    ScopedEnv data_{"XDG_DATA_HOME", (scratch_ / "data").c_str()};
    const std::string out_ = scratch_ / "out";
    fwtest::TempFolder media_;
};

// One export of a timeline through the program's encoder (CreateEncoder) at width x height and
// 25 fps to "<name>.mp4" in `folder`. The encoder is set up at once, so that a test may change its
// driver before run(); it is deleted with this, before the reports it writes to.
class TimelineExport {
public:
    TimelineExport(MainTimeline* timeline, int width, int height, const std::string& folder,
                   const std::string& name)
        : encoder_(CreateEncoder()), file_(folder + "/" + name + ".mp4") {
        encoder_->setStartCallback(&Reports::onStart, &reports_);
        encoder_->setProgressCallback(&Reports::onProgress, &reports_);
        encoder_->setFinishCallback(&Reports::onFinish, &reports_);
        std::pair<int, int> rate{25, 1};
        encoder_->setTimeline(timeline, width, height, &rate, 5, 0.0f, 0.0f, 0.0f, 1.0f, {}, false);
        IEncoderProfile* profile = encoder_->getProfile();
        profile->setOutputDir(folder);
        profile->setOutputName(name);
    }
    TimelineExport(const TimelineExport&) = delete;
    TimelineExport& operator=(const TimelineExport&) = delete;

    CEncoderPrivate& driver() { return static_cast<CEncoder&>(*encoder_).driver(); }

    // Runs the export (whole, or `lengthMs` from `startSec`) and waits until it has finished and its
    // driver is idle. Whether it wrote the video: one finish, its video written; a failure otherwise.
    bool run(double startSec = 0.0, double lengthMs = -1.0) {
        EXPECT_TRUE(encoder_->start(startSec, lengthMs));
        EXPECT_TRUE(reports_.waitFinished(240));
        driver().waitIdle();
        std::lock_guard<std::mutex> guard(reports_.mutex);
        EXPECT_EQ(reports_.finishes.size(), 1u);
        if (reports_.finishes.empty()) {
            return false;
        }
        EXPECT_TRUE(reports_.finishes[0].videoOk) << reports_.finishes[0];
        return reports_.finishes.size() == 1 && reports_.finishes[0].videoOk;
    }

    // The path of the file the export writes.
    const std::string& file() const { return file_; }

private:
    struct EncoderDeleter {
        void operator()(IEncoder* encoder) const { DeleteEncoder(encoder); }
    };
    Reports reports_;  // outlives the encoder that reports to it
    std::unique_ptr<IEncoder, EncoderDeleter> encoder_;
    std::string file_;
};

// One export of `timeline` to "<name>.mp4" in `folder` at width x height, with frames the processor
// can draw drawn there or not: the file, the video feed's counts of each path, and whether the feed
// still held GL memory at the end.
struct FeedExport {
    std::string file;
    CGLEncoder::FrameCounts counts;
    bool heldGl = true;
};
inline FeedExport ExportThroughFeed(MainTimeline* timeline, int width, int height, const std::string& folder,
                                    const std::string& name, bool onProcessor) {
    TimelineExport exported(timeline, width, height, folder, name);
    exported.driver().videoFeed().setMixOnProcessor(onProcessor);
    exported.run();
    return {exported.file(), exported.driver().videoFeed().frameCounts(),
            exported.driver().videoFeed().holdsCompositingMemory()};
}

// The threads of this process.
inline size_t threadCount() {
    size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
        ++count;
    }
    return count;
}

inline std::vector<std::string> filesIn(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        if (entry.is_regular_file()) {
            names.push_back(entry.path().filename().string());
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

// ffprobe's description of the streams ("key=value" lines) and the duration, frames counted.
inline std::string probe(const std::string& path) {
    auto out = fwtest::RunCapture({"ffprobe", "-v", "error", "-count_frames", "-show_entries",
                                   "stream=codec_type,codec_name,pix_fmt,width,height,channels,sample_rate,"
                                   "nb_read_frames:format=duration",
                                   "-of", "default=nw=1", path});
    return out ? *out : std::string("(ffprobe failed)");
}

inline double probedDuration(const std::string& text) {
    const auto at = text.find("duration=");
    return at == std::string::npos ? -1 : std::stod(text.substr(at + 9));
}

struct Rgb {
    int r = -1;
    int g = -1;
    int b = -1;
};

inline std::ostream& operator<<(std::ostream& out, const Rgb& c) {
    return out << "rgb(" << c.r << "," << c.g << "," << c.b << ")";
}

// Every pixel of the frame of a width x height video shown at `seconds` as FFmpeg turns it into RGB,
// three bytes each; empty when it cannot be read or has another size.
inline std::string rgbFrame(const std::string& path, double seconds, int width, int height) {
    auto out = fwtest::RunCapture({"ffmpeg", "-v", "error", "-ss", std::to_string(seconds), "-i", path, "-frames:v",
                                   "1", "-f", "rawvideo", "-pix_fmt", "rgb24", "-"});
    return out && out->size() == static_cast<size_t>(width) * height * 3 ? *out : std::string();
}

// The mean of |a - b| over the bytes both have (0 for an empty `a`).
inline double meanByteDifference(const std::string& a, const std::string& b) {
    long total = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        total += std::abs(static_cast<int>(static_cast<unsigned char>(a[i])) -
                          static_cast<int>(static_cast<unsigned char>(b[i])));
    }
    return a.empty() ? 0.0 : static_cast<double>(total) / static_cast<double>(a.size());
}

// The colour in the middle of the frame of a width x height video shown at `seconds`.
inline Rgb rgbAt(const std::string& path, double seconds, int width, int height) {
    const std::string frame = rgbFrame(path, seconds, width, height);
    if (frame.empty()) {
        return {};
    }
    const size_t at = (static_cast<size_t>(height / 2) * width + width / 2) * 3;
    return {static_cast<uint8_t>(frame[at]), static_cast<uint8_t>(frame[at + 1]), static_cast<uint8_t>(frame[at + 2])};
}

// "red", "blue" or "other r,g,b".
inline std::string colourAt(const std::string& path, double seconds, int width, int height) {
    const Rgb c = rgbAt(path, seconds, width, height);
    if (c.r > 180 && c.g < 80 && c.b < 80) {
        return "red";
    }
    if (c.b > 180 && c.r < 80 && c.g < 80) {
        return "blue";
    }
    return "other " + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b);
}

// The root mean square of the first audio stream, mixed to mono, on a 16-bit scale; -1 without one.
inline double audioRms(const std::string& path) {
    auto out = fwtest::RunCapture({"ffmpeg", "-v", "error", "-i", path, "-vn", "-ac", "1", "-f", "s16le", "-"});
    if (!out || out->size() < 2) {
        return -1.0;
    }
    const size_t count = out->size() / 2;
    double sum = 0.0;
    for (size_t i = 0; i < count; ++i) {
        int16_t sample = 0;
        std::memcpy(&sample, out->data() + i * 2, 2);
        sum += static_cast<double>(sample) * sample;
    }
    return std::sqrt(sum / static_cast<double>(count));
}

}  // namespace exporttest
