/*
 * Turns a codec index and a size index into a ready ffmpeg test configuration. EncoderOfCodec and
 * SizeOfIndex supply the encoder row and picture size, DimsText and CommandFor derive the shown
 * text and argument list from them, and withEncoder stores the lot in a new object. testSeries
 * runs accel over the codec and size pairs, and setOutcome later records what the test found. The
 * functions that build a configuration are static and share no state.
 */
#include "shell/AccelConfig.h"

#include <cstdio>
#include <utility>

AccelEncoder AccelConfig::EncoderOfCodec(unsigned codecIndex) {
    if (codecIndex == 0) {
        return AccelEncoder{"h264_vaapi", "H.264", "high", "5.1", "5.1", "4", true};
    }
    // The VAAPI HEVC encoder takes no level of the form the H.264 one does; it picks its own.
    return AccelEncoder{"hevc_vaapi", "H.265", "main", "auto", "", "2", true};
}

void AccelConfig::SizeOfIndex(unsigned sizeIndex, std::string* name, int* width, int* height) {
    switch (sizeIndex) {
    case 0:
        *name = "1080P";
        *width = 1920;
        *height = 1080;
        break;
    case 1:
        *name = "UHD";
        *width = 3840;
        *height = 2160;
        break;
    default:
        *name = "4K";
        *width = 4096;
        *height = 2160;
        break;
    }
}

std::string AccelConfig::DimsText(const std::string& sizeName, int width, int height) {
    // Two ints of up to 11 characters each plus the punctuation stay well below 64, so the text is
    // not cut off.
    char size[64];
    std::snprintf(size, sizeof(size), " (%dx%d)", width, height);
    return sizeName + size;
}

std::vector<std::string> AccelConfig::CommandFor(const AccelEncoder& encoder, unsigned sizeIndex) {
    std::string name;
    int width = 0;
    int height = 0;
    SizeOfIndex(sizeIndex, &name, &width, &height);
    char scale[64];
    std::snprintf(scale, sizeof(scale), "scale=%d:%d", width, height);
    std::string filter = scale;
    // The upload filter comes last: scaling and the conversion to nv12 happen in system memory,
    // then the finished frames go to the device.
    if (encoder.usesDevice) {
        filter += ",format=nv12,hwupload";
    }
    // The lavfi life source generates moving 1280x720 pictures, so the test needs no input file;
    // size index 1 then scales them to 3840x2160.
    std::vector<std::string> command = {"-hide_banner", "-f", "lavfi", "-i", "life=rule=S14/B34:s=1280x720",
                                        "-c:v", encoder.encoder, "-r:v", "30000/1001", "-b:v", "5500k",
                                        "-vf", filter, "-profile:v", encoder.profile};
    // With an empty level the option name is left out too, otherwise ffmpeg would take the next
    // word as its value.
    if (!encoder.levelArgument.empty()) {
        command.insert(command.end(), {"-level:v", encoder.levelArgument});
    }
    command.insert(command.end(), {"-an", "-f", "mp4", "-t", encoder.duration, "-y", "/dev/null"});
    return command;
}

std::shared_ptr<AccelConfig> AccelConfig::accel(unsigned codecIndex, unsigned sizeIndex) {
    return withEncoder(EncoderOfCodec(codecIndex), sizeIndex);
}

std::shared_ptr<AccelConfig> AccelConfig::withEncoder(const AccelEncoder& encoder, unsigned sizeIndex) {
    // The default constructor is private, which std::make_shared cannot reach, hence the plain
    // new.
    std::shared_ptr<AccelConfig> config(new AccelConfig());
    std::string name;
    int width = 0;
    int height = 0;
    SizeOfIndex(sizeIndex, &name, &width, &height);
    config->codec_ = encoder.codec;
    config->dims_ = DimsText(name, width, height);
    config->profile_ = encoder.profile;
    config->level_ = encoder.level;
    config->command_ = CommandFor(encoder, sizeIndex);
    config->usesDevice_ = encoder.usesDevice;
    return config;
}

std::vector<std::shared_ptr<AccelConfig>> AccelConfig::testSeries() {
    std::vector<std::shared_ptr<AccelConfig>> series;
    for (unsigned codec = 0; codec < 2; ++codec) {
        for (unsigned size = 0; size < 3; ++size) {
            series.push_back(accel(codec, size));
        }
    }
    return series;
}

AccelConfig::AccelConfig(std::string codec, std::string dims, std::string profile, std::string level,
                         int64_t available, int64_t allowDecode, int64_t allowEncode)
    : codec_(std::move(codec)),
      dims_(std::move(dims)),
      profile_(std::move(profile)),
      level_(std::move(level)),
      available_(available),
      allowDecode_(allowDecode),
      allowEncode_(allowEncode) {}

void AccelConfig::setOutcome(int64_t outcome) {
    allowDecode_.store(outcome);
    allowEncode_.store(outcome);
    // Stored last, so a reader that sees the new available_ value also finds the two others
    // already set.
    available_.store(outcome);
}
