// Speed of subtitle rendering at 1920x1080: SimpleRenderData::render per frame, for frames that
// change (a fade and a move run through every frame) and frames that do not (the same time again),
// and one package rebuild (script run, ASS text, new script in the renderer). The baseline, in the
// same run: ffmpeg's `ass` filter over a lavfi colour source with the same script, minus the same
// pipeline without the filter. Run: build/<dir>/stage/bin/bench_subtitle_render [frames]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/FileUtil.h"
#include "subtitle/AssExport.h"
#include "subtitle/AssRenderer.h"
#include "subtitle/LuaScriptSupport.h"
#include "support/SubtitleBench.h"
#include "support/BenchUsage.h"

using namespace morvanta::ass;
using fwbench::Clock;

namespace {

const std::string kScript = fwbench::PackageScript("Liberation Sans");

// Runs the script into a new document and returns its ASS text.
std::string rebuild(std::int64_t durationMs) {
    AssDocument doc = AssDocument::create(1920, 1080);
    auto support = CreateScriptSupport(doc, kScript);
    if (support) {
        support->execute(durationMs);
    }
    return document_format(doc);
}

}  // namespace

int main(int argc, char** argv) {
    fwbench::AnswerUsage(argc, argv,
                         "usage: bench_subtitle_render [FRAMES]\n"
                         "  FRAMES  frames rendered (default 250, at least 25)\n"
                         "Prints the time per changing and unchanged frame and of a package rebuild beside ffmpeg's ass\n"
                         "filter.\n");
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
    const double changed = fwbench::msSince(begin) / frames;

    begin = Clock::now();
    for (int i = 0; i < frames; ++i) {
        renderer->render(static_cast<std::uint64_t>(durationMs / 2), has);
    }
    const double unchanged = fwbench::msSince(begin) / frames;

    begin = Clock::now();
    const std::string again = rebuild(durationMs);
    renderer->setScript({1920, 1080}, again);
    renderer->render(0, has);
    const double rebuildMs = fwbench::msSince(begin);

    std::printf("subtitle render 1920x1080, %d frames, %zu images in all\n", frames, images);
    std::printf("  SimpleRenderData::render, changing frames : %8.3f ms/frame\n", changed);
    std::printf("  SimpleRenderData::render, unchanged frames: %8.3f ms/frame\n", unchanged);
    std::printf("  package rebuild (script, ASS text, reload) : %8.3f ms\n", rebuildMs);
    fwbench::PrintAssFilterBaseline(ass, frames);
    return 0;
}
