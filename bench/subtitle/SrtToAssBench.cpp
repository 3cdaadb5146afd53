// Speed of SubRip to ASS conversion (read, sort, format, write) on a generated 20,000-cue file, with
// `ffmpeg -i x.srt x.ass` on the same file in the same run as the baseline. Run:
// build/<dir>/stage/bin/bench_srt_to_ass [cues] [rounds]

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/ScratchRoot.h"
#include "base/FileUtil.h"
#include "subtitle/SubtitleReaders.h"
#include "support/RunTool.h"
#include "support/BenchUsage.h"

namespace {

// Divides `ms` down to each unit and keeps the remainder, for times from 0 up. The last cue of a
// 20000-cue file starts at 49997500 ms, which gives 13:53:17,500. Hours are not wrapped, and a
// count above 99 simply takes more digits.
std::string clock(long long ms) {
    char text[32];
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld,%03lld", ms / 3600000, ms / 60000 % 60, ms / 1000 % 60,
                  ms % 1000);
    return text;
}

std::string makeSrt(int cues) {
    std::string out;
    // A size hint only, since the string still grows when cues are longer. The cast makes the
    // product a size_t rather than an int.
    out.reserve(static_cast<std::size_t>(cues) * 96);
    for (int i = 0; i < cues; ++i) {
        // Cues start 2.5 s apart and last 2 s, so they never overlap and are already in time
        // order. The LL matters for large counts: an int product would overflow past cue 858993.
        const long long start = i * 2500LL;
        out += std::to_string(i + 1) + "\n" + clock(start) + " --> " + clock(start + 2000) + "\n";
        out += "Line " + std::to_string(i) + " of the generated subtitles, with some words\n";
        // Cues 0, 3, 6 and so on get a second line with multi-byte UTF-8, so the input is not
        // plain ASCII throughout.
        out += (i % 3 == 0 ? "and a second line, \xC3\xA9t\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC\n" : "");
        out += "\n";
    }
    return out;
}

bool runFfmpeg(const std::string& in, const std::string& out) {
    // Without -y the rounds after the first would stop at the output file the first one left.
    return fwtest::RunTool({"ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-y", "-i", in, out});
}

// The median of `rounds` timed runs, in milliseconds; negative when a run failed.
double medianMs(int rounds, const std::function<bool()>& run) {
    std::vector<double> times;
    for (int i = 0; i < rounds; ++i) {
        const auto begin = std::chrono::steady_clock::now();
        if (!run()) {
            return -1;
        }
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count());
    }
    std::sort(times.begin(), times.end());
    // For an even count this is the upper of the two middle values: 4 rounds give index 2, the
    // third smallest. `rounds` must be at least 1, which main() ensures.
    return times[times.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    fwbench::AnswerUsage(argc, argv,
                         "usage: bench_srt_to_ass [CUES] [ROUNDS]\n"
                         "  CUES    cues of the generated file (default 20000)\n"
                         "  ROUNDS  conversions timed (default 5)\n"
                         "Prints the time of a conversion beside ffmpeg converting the same file.\n");
    // atoi gives 0 for text that is no number, so both "abc" and "-5" end up as 1.
    const int cues = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20000;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    const std::string folder = fwbench::MakeScratchFolder("bench_srt_to_ass-");
    if (folder.empty()) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string dir = folder;
    const std::string srt = dir + "/x.srt";
    if (!WriteStringToFile(makeSrt(cues), srt)) {
        std::fprintf(stderr, "cannot write %s\n", srt.c_str());
        return 1;
    }
    const double ours = medianMs(rounds, [&] {
        return morvanta::ass::convert_subtitle_to_ass_file(srt, dir + "/ours.ass");
    });
    const double ffmpeg = medianMs(rounds, [&] { return runFfmpeg(srt, dir + "/ffmpeg.ass"); });
    std::printf("SRT -> ASS, %d cues, median of %d rounds\n", cues, rounds);
    std::printf("  framewick convert_subtitle_to_ass_file : %9.1f ms\n", ours);
    if (ffmpeg >= 0) {
        std::printf("  baseline  ffmpeg -i x.srt x.ass        : %9.1f ms (process start included)\n", ffmpeg);
        std::printf("  ratio ours / ffmpeg                    : %9.2f\n", ours / ffmpeg);
    } else {
        std::printf("  baseline  ffmpeg: failed to run\n");
    }
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
    // Only the program's own conversion decides the exit status; a failed baseline is just
    // printed.
    return ours >= 0 ? 0 : 1;
}
