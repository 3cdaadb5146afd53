#pragma once
// One hardware-encoder test configuration and its outcome: which encoder, at which picture size, the
// ffmpeg argument list that tries it, and whether it passed.
//
// The outcomes are written by the thread that runs the test while the GUI thread may read them for a
// table refresh, so each is an atomic value. The other fields are set when the configuration is made
// and never change.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// One row of the encoder table: the codec a test configuration tries and the encoder that does it.
struct AccelEncoder {
    std::string encoder;      // the name ffmpeg knows it by ("h264_vaapi")
    std::string codec;        // shown to the user: "H.264" or "H.265"
    std::string profile;      // "high" or "main"
    std::string level;        // shown: "5.1" or "auto"
    std::string levelArgument;  // given to the tool after "-level:v"; empty: no level argument
    std::string duration;     // seconds of video encoded ("-t")
    bool usesDevice = true;   // a VAAPI encoder: needs a render node and the frames uploaded to it
};

class AccelConfig {
public:
    // The outcomes: not yet tested, failed, passed.
    static constexpr int64_t kUntested = -1;
    static constexpr int64_t kFailed = 0;
    static constexpr int64_t kPassed = 1;

    // The GPU encoder of a codec index: 0 is H.264, any other value H.265.
    static AccelEncoder EncoderOfCodec(unsigned codecIndex);
    // A size index 0, 1 or 2 ("1080P", "UHD", "4K"); a larger one counts as 2.
    static void SizeOfIndex(unsigned sizeIndex, std::string* name, int* width, int* height);
    // "1080P (1920x1080)".
    static std::string DimsText(const std::string& sizeName, int width, int height);
    // The argument list that tries `encoder` at the size, without the render-node option (the test
    // puts "-vaapi_device NODE" in front of the input when the encoder uses a device).
    static std::vector<std::string> CommandFor(const AccelEncoder& encoder, unsigned sizeIndex);

    // A fresh configuration (all outcomes untested) of the GPU encoder of the codec index at the size.
    static std::shared_ptr<AccelConfig> accel(unsigned codecIndex, unsigned sizeIndex);
    // The same with any encoder of the table's form (tests put a software encoder in).
    static std::shared_ptr<AccelConfig> withEncoder(const AccelEncoder& encoder, unsigned sizeIndex);
    // The six configurations of a test series, in test order: H.264 at 1080P, UHD and 4K, then H.265.
    static std::vector<std::shared_ptr<AccelConfig>> testSeries();

    // A record without a command (read back from the cache, or the software records).
    AccelConfig(std::string codec, std::string dims, std::string profile, std::string level, int64_t available,
                int64_t allowDecode, int64_t allowEncode);

    const std::string& codec() const { return codec_; }
    const std::string& dims() const { return dims_; }
    const std::string& profile() const { return profile_; }
    const std::string& level() const { return level_; }
    const std::vector<std::string>& command() const { return command_; }
    bool usesDevice() const { return usesDevice_; }

    int64_t available() const { return available_.load(); }
    int64_t allowDecode() const { return allowDecode_.load(); }
    int64_t allowEncode() const { return allowEncode_.load(); }
    // Sets all three outcomes (a test decides them together).
    void setOutcome(int64_t outcome);

private:
    AccelConfig() = default;

    std::string codec_;
    std::string dims_;
    std::string profile_;
    std::string level_;
    std::vector<std::string> command_;
    bool usesDevice_ = false;
    std::atomic<int64_t> available_{kUntested};
    std::atomic<int64_t> allowDecode_{kUntested};
    std::atomic<int64_t> allowEncode_{kUntested};
};
