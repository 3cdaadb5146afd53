// Waveform speed of the audio editor's store and of the timeline's peak files, on 10 minutes of
// audio, each beside ffmpeg's showwavespic (2000x120) drawn from the same file in the same run (the
// machines are noisy, so only the ratio means something):
//   a 2000-column store-thumb query over a 10-minute track (target: under 5 ms),
//   peak-file generation of a 10-minute stereo WAV file, in times real time;
// and the thumb generation of the cache file with and without the in-memory summary that the
// waveform columns read (its cost at load time, and its size).
// Run: build/<kind>/stage/bin/bench_audio_store [scratch folder]

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "TimeProgram.h"
#include "audioeditor/AudioThumb.h"
#include "audioeditor/FileNameManage.h"
#include "audioeditor/WavSequence.h"
#include "audioeditor/WavThumb.h"
#include "audioeditor/WavWriter.h"
#include "resource/MediaFileResource.h"
#include "support/BenchUsage.h"

namespace {

constexpr int kRateHz = 44100;
constexpr int kSeconds = 600;

class PathOnlyMedia : public MediaFileResource {
public:
    explicit PathOnlyMedia(const std::string& path) : MediaFileResource(nullptr, nullptr) {
        ResetPaht(path.c_str());
    }
};

double secondsSince(std::chrono::steady_clock::time_point begin) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
}

// A 10-minute mono cache file of a slowly swelling tone.
bool writeCacheFile(const std::string& path) {
    WavWriter writer;
    if (!writer.open(path, kRateHz, 1, 32)) {
        return false;
    }
    std::vector<float> block(kRateHz);
    for (int second = 0; second < kSeconds; ++second) {
        for (int i = 0; i < kRateHz; ++i) {
            const double t = second + static_cast<double>(i) / kRateHz;
            block[static_cast<size_t>(i)] =
                static_cast<float>(0.5 * (1 + std::sin(t / 30.0)) * std::sin(2 * M_PI * 440 * t));
        }
        if (writer.write(block.data(), static_cast<int32_t>(block.size() * 4)) < 0) {
            return false;
        }
    }
    writer.close();
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    fwbench::AnswerUsage(argc, argv,
                         "usage: bench_audio_store [SCRATCH]\n"
                         "  SCRATCH  folder for the audio and the cache (default the system's temporary folder)\n"
                         "Prints the store's thumb query, peak-file generation and thumb generation beside ffmpeg's\n"
                         "showwavespic.\n");
    std::string base = argc > 1 ? argv[1] : std::filesystem::temp_directory_path().string();
    std::string folder = base + "/bench-audio-store-XXXXXX";
    if (mkdtemp(folder.data()) == nullptr) {
        std::fprintf(stderr, "cannot make a scratch folder in %s\n", base.c_str());
        return 1;
    }
    const std::string wav = makeCacheFilePath(folder, WAV_PREFIX);
    const std::string thumb = makeCacheFilePath(folder, THUMB_PREFIX);
    if (!writeCacheFile(wav)) {
        std::fprintf(stderr, "cannot write %s\n", wav.c_str());
        return 1;
    }
    GenerateWavThumb generator;
    auto begin = std::chrono::steady_clock::now();
    generator.generate(wav, thumb, nullptr);
    const double thumbOnly = secondsSince(begin);
    auto files = std::make_shared<FileNameManage>();
    files->setPaths(wav, thumb);
    begin = std::chrono::steady_clock::now();
    generator.generate(*files, nullptr);
    const double withSummary = secondsSince(begin);
    const std::shared_ptr<const WavSummary> summary = files->getSummary();
    const size_t summaryBytes = summary != nullptr ? summary->blocks.size() + summary->points.size() : 0;

    // Store thumbs: one track, one piece over the whole file.
    WavTrack track;
    auto clip = std::make_shared<WavClip>();
    clip->length = static_cast<int64_t>(kRateHz) * kSeconds;
    clip->files = files;
    track.appendClip(clip);
    std::vector<double> times;
    std::vector<AudioThumbRecord> columns;
    for (int round = 0; round < 21; ++round) {
        const auto begin = std::chrono::steady_clock::now();
        getWavThumb(columns, WavThumb{}, track, {0, clip->length, 2000});
        times.push_back(secondsSince(begin));
    }
    std::sort(times.begin(), times.end());

    // Peak files: a 10-minute stereo 16-bit WAV made by ffmpeg.
    const std::string media = folder + "/ten-minutes.wav";
    const std::string seconds = std::to_string(kSeconds);
    timeProgram({"ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                 "sine=frequency=440:sample_rate=44100:duration=" + seconds, "-ac", "2", media});
    const double peer =
        timeProgram({"ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-i", media, "-filter_complex",
                     "showwavespic=s=2000x120", "-frames:v", "1", folder + "/w.png"});
    PathOnlyMedia resource(media);
    begin = std::chrono::steady_clock::now();
    const bool made = generateAudioThumb(&resource, folder, nullptr);
    const double ours = secondsSince(begin);

    std::printf("10 min of 44100 Hz audio\n");
    std::printf("%-34s %12s   %-28s %12s\n", "ours", "result", "peer (same file)", "result");
    std::printf("%-34s %9.3f ms   %-28s %9.1f ms\n", "store thumb, 2000 columns (median)",
                times[times.size() / 2] * 1e3, "ffmpeg showwavespic 2000x120", peer * 1e3);
    std::printf("%-34s %10.1f x   %-28s %10.1f x\n", made ? "peak file generation" : "peak file FAILED",
                kSeconds / ours, "ffmpeg showwavespic 2000x120", peer > 0 ? kSeconds / peer : 0.0);
    std::printf("%-34s %9.1f ms   %-28s %9.1f ms\n", "cache thumb with the summary", withSummary * 1e3,
                "the thumb alone", thumbOnly * 1e3);
    std::printf("%-34s %9.0f KB\n", "summary held in memory", static_cast<double>(summaryBytes) / 1024.0);
    std::error_code ignored;
    files.reset();
    clip.reset();
    std::filesystem::remove_all(folder, ignored);
    return 0;
}
