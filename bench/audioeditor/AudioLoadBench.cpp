// Clip loading speed of the audio editor on a 10-minute 48 kHz stereo AAC clip: decode, convert
// to 44100 Hz, write the per-channel cache files and their thumb files, in times real time and
// bytes written to the cache, beside `ffmpeg -i clip -ar 44100 -f f32le -y /dev/null` on the same
// file in the same run (the machines are noisy, so only the ratio means something).
// Run: build/<kind>/stage/bin/bench_audio_load [scratch folder]

#include <stdlib.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

#include "TimeProgram.h"
#include "app/CreateMediaFileResource.h"
#include "audioeditor/LoadAudio.h"
#include "audioeditor/WavSequence.h"
#include "model/MediaFileBlock.h"
#include "resource/MediaFileResource.h"
#include "support/BenchUsage.h"

namespace {

// Has ffmpeg synthesise an AAC clip, times ffmpeg decoding it, then times `LoadAudio` bringing the
// same file into an empty sequence. The load reports through a callback, which `main` waits for on
// a condition variable. The media block works on a raw pointer to the resource, so teardown runs
// in a fixed order: loader and sequence at the end of their scope, then the block, the resource
// and last the folder.
constexpr int kSeconds = 600;

// Sums regular files at every depth; directories add nothing.
uintmax_t folderBytes(const std::string& folder) {
    uintmax_t bytes = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file()) {
            bytes += entry.file_size();
        }
    }
    return bytes;
}

}  // namespace

int main(int argc, char** argv) {
    fwbench::AnswerUsage(argc, argv,
                         "usage: bench_audio_load [SCRATCH]\n"
                         "  SCRATCH  folder for the clip and the cache (default the system's temporary folder)\n"
                         "Prints times real time and cache bytes of loading a 10-minute clip beside ffmpeg decoding it.\n");
    std::string base = argc > 1 ? argv[1] : std::filesystem::temp_directory_path().string();
    std::string folder = base + "/bench-audio-load-XXXXXX";
    if (mkdtemp(folder.data()) == nullptr) {
        std::fprintf(stderr, "cannot make a scratch folder in %s\n", base.c_str());
        return 1;
    }
    const std::string clipPath = folder + "/ten-minutes.m4a";
    // Only the sign of the result matters here, negative meaning failure, since making the clip is
    // not part of the comparison. The `|` in the expression separates the channels, 440 Hz in the
    // first and 660 Hz in the second.
    if (timeProgram({"ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                     "aevalsrc=0.4*sin(2*PI*440*t)|0.3*sin(2*PI*660*t):s=48000:d=" + std::to_string(kSeconds),
                     "-c:a", "aac", "-b:a", "192k", clipPath}) < 0) {
        std::fprintf(stderr, "cannot make %s\n", clipPath.c_str());
        return 1;
    }
    // The peer decodes and resamples but discards its output, whereas our time includes writing
    // the cache files.
    const double peer =
        timeProgram({"ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-i", clipPath, "-ar", "44100", "-f", "f32le",
                     "/dev/null"});

    std::unique_ptr<MediaFileResource> resource(MediaFileResourceFactory(nullptr, clipPath.c_str(), nullptr));
    if (resource == nullptr) {
        std::fprintf(stderr, "cannot probe %s\n", clipPath.c_str());
        return 1;
    }
    // The block gets a plain pointer while `resource` keeps ownership, so the resource has to
    // outlive it.
    auto block = std::make_unique<MediaFileBlock>(resource.get());
    block->InitAttribute();
    double ours = -1.0;
    uintmax_t written = 0;
    {
        WavSequence sequence;
        if (!sequence.setTempFolder(folder)) {
            std::fprintf(stderr, "cannot make the cache folder\n");
            return 1;
        }
        std::mutex mutex;
        std::condition_variable done;
        // Three states: -1 while pending, 0 for a failed load, 1 for success. The wait below ends
        // as soon as the value is no longer negative.
        int result = -1;
        LoadAudio loader;
        loader.resultCallback = [&](bool ok) {
            std::lock_guard lock(mutex);
            result = ok ? 1 : 0;
            done.notify_all();
        };
        const auto begin = std::chrono::steady_clock::now();
        // When `load` returns false there is no wait, `result` normally stays -1 and the run is
        // reported as failed.
        if (loader.load(block.get(), &sequence, 0.0, CutNone)) {
            std::unique_lock lock(mutex);
            done.wait(lock, [&] { return result >= 0; });
        }
        // The lock ended with the block above, so `cancel` is not called while holding the mutex
        // that the callback takes. It runs after a successful load too, and its time counts, as
        // the clock is read afterwards.
        loader.cancel();
        if (result == 1) {
            ours = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
            // Measured while the sequence still exists and after the clock has been read, so
            // walking the folder does not add to the load time.
            written = folderBytes(sequence.getTempFolder());
        }
    }
    std::printf("10 min of 48 kHz stereo AAC\n");
    std::printf("%-40s %10s   %-44s %10s\n", "ours", "result", "peer (same file)", "result");
    std::printf("%-40s %8.1f x   %-44s %8.1f x\n", ours > 0 ? "load into the editor (times real time)" : "load FAILED",
                ours > 0 ? kSeconds / ours : 0.0, "ffmpeg -ar 44100 -f f32le /dev/null", peer > 0 ? kSeconds / peer : 0.0);
    // Megabytes here are 10^6 bytes, not 2^20.
    std::printf("%-40s %10.1f MB\n", "cache bytes written", static_cast<double>(written) / 1e6);
    // The block goes before the resource it points to; swapping these two lines would leave it
    // with a dangling pointer.
    block.reset();
    resource.reset();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return ours > 0 ? 0 : 1;
}
