#pragma once
// Shared by the subtitle and text-engine benchmarks: the package script they render, a stopwatch,
// and the ffmpeg baseline over a 1920x1080 lavfi colour source.

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "support/ScratchRoot.h"
#include "base/FileUtil.h"

#include "support/RunTool.h"

namespace fwbench {

using Clock = std::chrono::steady_clock;

inline double msSince(Clock::time_point begin) {
    return std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
}

// Five styled lines in `font`, one with a gradient, animated in over the script's argument.
inline std::string PackageScript(const std::string& font) {
    return R"LUA(
function init() return true end
function execute(n)
  local doc = document.get()
  local st = style.new() st:set_fname(')LUA" +
           font + R"LUA(') st:set_fsize(60) doc:append(st)
  for i = 0, 4 do
    local d = dialog.new()
    d:set_text('Line ' .. i .. ': the quick brown fox jumps over the lazy dog')
    d:set_time(0, n) d:set_font(')LUA" +
           font + R"LUA(', 56) d:set_xy(0.5, 0.15 + i * 0.17) d:set_alignment(5)
    d:set_border_enable(true) d:set_border_size(3) d:set_shadow_enable(true)
    if i == 2 then d:set_color_mode(1) d:set_gradient_color(util.pack(255, 0, 0), util.pack(0, 0, 255)) end
    d:set_animation(i % 2 == 0 and 13 or 1) d:set_animation_time(n)
    doc:append(d)
    d:start_fmt() d:fmt_all() d:animate_fmt() d:end_fmt()
  end
  return true
end
)LUA";
}

// Seconds ffmpeg takes to run `filter` over `frames` frames of black 1920x1080 at 25 fps; -1 when
// it fails.
inline double FfmpegSeconds(const std::string& filter, int frames) {
    const auto begin = Clock::now();
    const bool ok = fwtest::RunTool({"ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-f", "lavfi", "-i",
                                     "color=black:s=1920x1080:r=25:d=" + std::to_string(frames / 25.0), "-vf", filter,
                                     "-f", "null", "-"});
    return ok ? msSince(begin) / 1000.0 : -1;
}

// Prints ffmpeg's `ass` filter time per frame over the same ASS text (with and without the filter).
inline void PrintAssFilterBaseline(const std::string& assText, int frames) {
    const std::string folder = fwbench::MakeScratchFolder("fw-bench-ass-");
    if (folder.empty()) {
        std::perror("mkdtemp");
        return;
    }
    const std::string file = std::string(folder) + "/x.ass";
    WriteStringToFile(assText, file);
    const double withAss = FfmpegSeconds("ass=" + file, frames);
    const double plain = FfmpegSeconds("null", frames);
    std::remove(file.c_str());
    rmdir(folder.c_str());
    if (withAss >= 0 && plain >= 0) {
        std::printf("  baseline ffmpeg ass filter per frame        : %8.3f ms (%.3f with, %.3f without)\n",
                    (withAss - plain) * 1000.0 / frames, withAss * 1000.0 / frames, plain * 1000.0 / frames);
    } else {
        std::printf("  baseline ffmpeg ass filter: ffmpeg failed\n");
    }
}

}  // namespace fwbench
