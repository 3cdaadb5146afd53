// The LUT filter's pass on a 1920x1080 picture on an off-screen context, in frames per second, at full
// strength (one pass) and at half strength (the pass and the mix), beside the ffmpeg tool applying the
// same 17-point ".cube" with lut3d, timed in the same run (its figure includes its colour source and
// the conversion to RGBA, which the first baseline line shows on its own). The filter samples each
// file's tables at their own size, so a 65-point lattice, a 4096-entry 1D file and a shaper with a
// lattice are timed too. Run headless, e.g.:
//   DISPLAY= LIBGL_ALWAYS_SOFTWARE=1 EGL_PLATFORM=surfaceless build/bench/stage/bin/bench_lut [frames]

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "BenchSupport.h"
#include "attr/lut/LutMgr.h"
#include "base/BuildPlace.h"
#include "gl/CGLDevice.h"
#include "gl/CGLPainter.h"
#include "gl/FrameBufferObject.h"
#include "gl/ShaderCompiler.h"
#include "gl/VideoTexture.h"
#include "support/LutFixtures.h"
#include "vfilter/CVideoLUT.h"
#include "support/BenchUsage.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

std::array<double, 3> grade(double r, double g, double b) {
    return {std::pow(r, 0.9) * 0.95 + 0.03, g * 0.98, std::min(1.0, b * 1.05)};
}

}  // namespace

int main(int argc, char** argv) {
    fwbench::AnswerUsage(argc, argv,
                         "usage: bench_lut [FRAMES]\n"
                         "  FRAMES  frames per case (default 20)\n"
                         "Prints frames per second of the LUT filter beside ffmpeg's lut3d on the same file.\n");
    const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    ShaderCompiler& compiler = ShaderCompiler::instance();
    if (!compiler.device()->isReady()) {
        std::fprintf(stderr, "no EGL context\n");
        return 1;
    }
    const std::string root = std::string(FW_TEST_TMP_DIR) + "/lut";
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root);
    const std::string cube = root + "/grade.cube";
    fwtest::writeText(cube, fwtest::cubeText(17, grade));
    const std::string fine = root + "/fine.cube";
    fwtest::writeText(fine, fwtest::cubeText(65, grade));
    std::string curves = "LUT_1D_SIZE 4096\n";
    std::string shaped = "TITLE \"shaped\"\nLUT_1D_SIZE 1024\nLUT_1D_INPUT_RANGE 0 1\nLUT_3D_SIZE 33\n";
    char line[96];
    for (int i = 0; i < 4096; ++i) {
        const double x = i / 4095.0;
        std::snprintf(line, sizeof(line), "%.6f %.6f %.6f\n", std::pow(x, 0.45), std::pow(x, 0.5), std::pow(x, 0.6));
        curves += line;
        if (i < 1024) {
            const double y = std::sqrt(i / 1023.0);
            std::snprintf(line, sizeof(line), "%.6f %.6f %.6f\n", y, y, y);
            shaped += line;
        }
    }
    const std::string lattice = fwtest::cubeText(33, grade);
    shaped += lattice.substr(lattice.find('\n') + 1);
    const std::string oneD = root + "/curves.cube";
    fwtest::writeText(oneD, curves);
    const std::string shaper = root + "/shaped.cube";
    fwtest::writeText(shaper, shaped);

    std::printf("1920x1080, %d frames each\n", frames);
    std::printf("%-52s %10s\n", "", "fps");
    std::printf("%-52s %10.2f\n", "ffmpeg baseline: source + rgba, no filter",
                bench::ffmpegFps("1920x1080", "format=rgba", frames));
    std::printf("%-52s %10.2f\n", "ffmpeg lut3d (trilinear, 17-point cube)",
                bench::ffmpegFps("1920x1080", "format=rgba,lut3d=file=" + cube + ":interp=trilinear", frames));
    {
        fwtest::LutEnvironment env(root, FW_STAGE_DIR);
        LutMgr manager;
        compiler.makeCurrent();
        manager.loadConfig();
        struct File {
            const char* label;
            std::string path;
        };
        const File files[] = {{"17-point cube", cube},
                              {"65-point cube", fine},
                              {"1D cube, 4096 entries", oneD},
                              {"1D shaper and 33-point cube", shaper}};
        for (const File& file : files) {
            std::string path = file.path;
            const std::string name = manager.importLutFile(path, "", false);
            if (name.empty()) {
                std::printf("%-52s %10s\n", file.label, "refused");
                continue;
            }
            CGLPainter painter;
            VideoTexture source(false);
            bench::fillPattern(source, kWidth, kHeight);
            CVideoLUT filter(&manager);
            filter.setLut(name, nullptr);
            std::printf("%-52s %10.2f\n", (std::string("LUT filter, strength 1, ") + file.label).c_str(),
                        bench::filterFps(painter, source, filter, kWidth, kHeight, frames));
            filter.setStrength(0.5f, nullptr);
            std::printf("%-52s %10.2f\n", (std::string("LUT filter, strength 0.5, ") + file.label).c_str(),
                        bench::filterFps(painter, source, filter, kWidth, kHeight, frames));
            source.releaseGL();
        }
        compiler.doneCurrent();
    }
    std::filesystem::remove_all(root);
    return 0;
}
