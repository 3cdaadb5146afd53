// libFuzzer target of the HEIC loader: every input is written to a scratch file and loaded; any
// outcome but a MyException or a frame (a crash, a leak, a sanitizer report) is a finding.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

extern "C" {
#include <libavutil/frame.h>
}

#include "app/HeicLoader.h"
#include "base/CLog.h"

namespace {

const std::string& ScratchPath() {
    static const std::string path = [] {
        char pattern[] = "/tmp/fuzz-heic-XXXXXX";
        const int fd = mkstemp(pattern);
        if (fd >= 0) {
            close(fd);
        }
        return std::string(pattern);
    }();
    return path;
}

void Silent(LOGLEVEL, const char*, const char*, int) {}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        CLogSetLogFunc(&Silent);
        return true;
    }();
    (void)quiet;
    FILE* file = std::fopen(ScratchPath().c_str(), "wb");
    if (file == nullptr) {
        return 0;
    }
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    try {
        HeicLoader loader;
        loader.Open(ScratchPath());
        loader.GetRotation();
        AVFrame* frame = loader.GetFrame();
        av_frame_free(&frame);
    } catch (const MyException&) {
    }
    return 0;
}
