// What the player's input cache saves: the clips of one media stream open and probe the file once
// per player, however many cuts read it. Measures opening N sources of one stream through the item
// watcher against the baseline of FFmpeg opening and probing the file N times, in the same run.
// Run: build/bench/stage/bin/bench_shared_input [sources]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

extern "C" {
#include <libavformat/avformat.h>
}

#include "player/FileFmt.h"
#include "player/ItemWatcher.h"
#include "player/PlayerSource.h"
#include "support/MediaFixtures.h"
#include "support/BenchUsage.h"

namespace {

double Milliseconds(std::chrono::steady_clock::time_point begin) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
}

// FFmpeg alone: open and probe the file `count` times.
double FfmpegOpens(const std::string& path, int count) {
    const auto begin = std::chrono::steady_clock::now();
    for (int i = 0; i < count; ++i) {
        AVFormatContext* context = nullptr;
        if (avformat_open_input(&context, path.c_str(), nullptr, nullptr) < 0) {
            return -1;
        }
        avformat_find_stream_info(context, nullptr);
        avformat_close_input(&context);
    }
    return Milliseconds(begin);
}

// `count` sources of one shared stream opened through one watcher.
double SharedOpens(const std::string& path, int count) {
    const auto begin = std::chrono::steady_clock::now();
    ItemWatcher watcher;
    std::vector<std::unique_ptr<VideoSource>> sources;
    for (int i = 0; i < count; ++i) {
        sources.push_back(std::make_unique<VideoSource>(
            nullptr, nullptr, createFileFmt(5001, FILE_KIND_VIDEO, path, 0, "", 1), nullptr, nullptr));
        if (!sources.back()->open(&watcher)) {
            return -1;
        }
    }
    sources.clear();
    return Milliseconds(begin);
}

}  // namespace

int main(int argc, char** argv) {
    fwbench::AnswerUsage(argc, argv,
                         "usage: bench_shared_input [SOURCES]\n"
                         "  SOURCES  sources of one stream opened (default 50)\n"
                         "Prints the time of opening the sources through the item watcher beside FFmpeg opening the file\n"
                         "as often.\n");
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50;
    fwtest::TempFolder folder;
    const std::string path = folder.File("clip.mp4");
    if (!fwtest::MakeVideoWithAudio(path, 10.0)) {
        std::fprintf(stderr, "could not make the test clip with the ffmpeg tool\n");
        return 1;
    }
    const double baseline = FfmpegOpens(path, count);
    const double shared = SharedOpens(path, count);
    std::printf("%d sources of one stream\n", count);
    std::printf("  baseline, FFmpeg open+probe each: %8.2f ms\n", baseline);
    std::printf("  through the watcher's cache:      %8.2f ms (%.1fx faster)\n", shared,
                shared > 0 ? baseline / shared : 0.0);
    return baseline < 0 || shared < 0 ? 1 : 0;
}
