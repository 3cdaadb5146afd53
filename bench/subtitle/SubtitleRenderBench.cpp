// Speed of subtitle rendering at 1920x1080: SimpleRenderData::render per frame, for frames that
// change (a fade and a move run through every frame) and frames that do not (the same time again),
// and one package rebuild (script run, ASS text, new script in the renderer). The baseline, in the
// same run: ffmpeg's `ass` filter over a lavfi colour source with the same script, minus the same
// pipeline without the filter. Run: build/<dir>/stage/bin/bench_subtitle_render [frames]

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/FileUtil.h"
#include "subtitle/AssExport.h"
#include "subtitle/AssRenderer.h"
#include "subtitle/LuaScriptSupport.h"
#include "support/RunTool.h"

using namespace morvanta::ass;
using Clock = std::chrono::steady_clock;

namespace {

// The package's script: five styled lines, one with a gradient, animated in.
const char* const kScript = R"LUA(
function init() return true end
function execute(n)
  local doc = document.get()
  local st = style.new() st:set_fname('Liberation Sans') st:set_fsize(60) doc:append(st)
  for i = 0, 4 do
    local d = dialog.new()
    d:set_text('Line ' .. i .. ': the quick brown fox jumps over the lazy dog')
    d:set_time(0, n) d:set_font('Liberation Sans', 56) d:set_xy(0.5, 0.15 + i * 0.17) d:set_alignment(5)
    d:set_border_enable(true) d:set_border_size(3) d:set_shadow_enable(true)
    if i == 2 then d:set_color_mode(1) d:set_gradient_color(util.pack(255, 0, 0), util.pack(0, 0, 255)) end
    d:set_animation(i % 2 == 0 and 13 or 1) d:set_animation_time(n)
    doc:append(d)
    d:start_fmt() d:fmt_all() d:animate_fmt() d:end_fmt()
  end
  return true
end
)LUA";

double msSince(Clock::time_point begin) {
    return std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
}

// Runs the script into a new document and returns its ASS text.
std::string rebuild(std::int64_t durationMs) {
    AssDocument doc = AssDocument::create(1920, 1080);
    auto support = CreateScriptSupport(doc, kScript);
    if (support) {
        support->execute(durationMs);
    }
    return document_format(doc);
}

double ffmpegSeconds(const std::string& filter, int frames) {
    const auto begin = Clock::now();
    const bool ok = fwtest::RunTool({"ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-f", "lavfi", "-i",
                                     "color=black:s=1920x1080:r=25:d=" + std::to_string(frames / 25.0), "-vf", filter,
                                     "-f", "null", "-"});
    return ok ? msSince(begin) / 1000.0 : -1;
}

}  // namespace

int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::max(25, std::atoi(argv[1])) : 250;
    const std::int64_t durationMs = frames * 40LL;
    const std::string ass = rebuild(durationMs);
    if (ass.empty()) {
        std::fprintf(stderr, "the script built no document\n");
        return 1;
    }
    auto renderer = makeSimpleRenderData({1920, 1080}, ass, "");
    bool has = false;

    auto begin = Clock::now();
    std::size_t images = 0;
    for (int i = 0; i < frames; ++i) {
        images += renderer->render(static_cast<std::uint64_t>(i) * 40, has).size();
    }
    const double changed = msSince(begin) / frames;

    begin = Clock::now();
    for (int i = 0; i < frames; ++i) {
        renderer->render(static_cast<std::uint64_t>(durationMs / 2), has);
    }
    const double unchanged = msSince(begin) / frames;

    begin = Clock::now();
    const std::string again = rebuild(durationMs);
    renderer->setScript({1920, 1080}, again);
    renderer->render(0, has);
    const double rebuildMs = msSince(begin);

    char folder[] = "/tmp/bench_subtitle_render-XXXXXX";
    if (mkdtemp(folder) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string file = std::string(folder) + "/x.ass";
    WriteStringToFile(ass, file);
    const double withAss = ffmpegSeconds("ass=" + file, frames);
    const double plain = ffmpegSeconds("null", frames);
    std::remove(file.c_str());
    rmdir(folder);

    std::printf("subtitle render 1920x1080, %d frames, %zu images in all\n", frames, images);
    std::printf("  SimpleRenderData::render, changing frames : %8.3f ms/frame\n", changed);
    std::printf("  SimpleRenderData::render, unchanged frames: %8.3f ms/frame\n", unchanged);
    std::printf("  package rebuild (script, ASS text, reload) : %8.3f ms\n", rebuildMs);
    if (withAss >= 0 && plain >= 0) {
        std::printf("  baseline ffmpeg ass filter                 : %8.3f ms/frame (%.3f with, %.3f without)\n",
                    (withAss - plain) * 1000.0 / frames, withAss * 1000.0 / frames, plain * 1000.0 / frames);
    } else {
        std::printf("  baseline ffmpeg ass filter: ffmpeg failed\n");
    }
    return 0;
}
