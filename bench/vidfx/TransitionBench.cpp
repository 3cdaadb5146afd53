// Frames per second of every transition of the library at 1280x720, drawn through handleEffect from
// a pair of textures, beside the ffmpeg tool's xfade filter blending the same size in the same run
// (fade, wipeleft, circleopen, pixelize over lavfi colour and testsrc2 inputs, whole-run wall time).
// The library is opened from the build's staging tree as the application opens it.
// Run headless with e.g. DISPLAY= LIBGL_ALWAYS_SOFTWARE=1 EGL_PLATFORM=surfaceless.

#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "effectapi/IItemVideoEffect.h"
#include "effectapi/IVideoEffectFilter.h"
#include "gl/CGLDevice.h"
#include "gl/CGLPainter.h"
#include "gl/ShaderCompiler.h"
#include "platform/VideoEffectLibraryOpener.h"

#include "LoadedCatalogue.h"
#include "support/BenchUsage.h"

// POSIX leaves this declaration to the program. It is handed to posix_spawnp so that the ffmpeg
// process inherits this process's environment.
extern char** environ;

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
// Must stay at least 2, because the progress of a frame is divided by kFrames - 1.
constexpr int kFrames = 20;
constexpr int kFfmpegFrames = 50;

using Clock = std::chrono::steady_clock;

// Fills an RGBA image on the CPU and uploads it as a new texture, which stays bound on return. The
// two variants differ in red and blue, so a blend of them changes the picture. Needs a current GL
// context.
GLuint patternTexture(bool incoming) {
    std::vector<uint8_t> texels(static_cast<size_t>(kWidth) * kHeight * 4);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            uint8_t* t = &texels[(static_cast<size_t>(y) * kWidth + x) * 4];
            // The red ramp restarts every 256 columns and runs backwards in the incoming picture:
            // column 300 gives 44 in the outgoing one and 255 - 44 = 211 in the incoming one.
            t[0] = static_cast<uint8_t>(incoming ? 255 - x % 256 : x % 256);
            t[1] = static_cast<uint8_t>(y % 256);
            t[2] = static_cast<uint8_t>(incoming ? 200 : 40);
            t[3] = 255;
        }
    }
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kWidth, kHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    // The default minifying filter expects mipmaps. With only level 0 uploaded the texture would
    // be incomplete without this setting.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    return texture;
}

// Frames per second of the ffmpeg tool blending kFfmpegFrames frames with xfade, or -1 on failure.
double ffmpegXfadeFps(const std::string& transition) {
    const std::string size = std::to_string(kWidth) + "x" + std::to_string(kHeight);
    // 50 frames at 25 per second make 2 seconds. Both inputs and the xfade get this same length
    // with offset 0, so the blend spans the whole run.
    const std::string seconds = std::to_string(kFfmpegFrames / 25.0);
    std::vector<std::string> args = {"ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error",
                                     "-f", "lavfi", "-i", "color=c=red:size=" + size + ":rate=25:duration=" + seconds,
                                     "-f", "lavfi", "-i", "testsrc2=size=" + size + ":rate=25:duration=" + seconds,
                                     "-filter_complex",
                                     "[0][1]xfade=transition=" + transition + ":duration=" + seconds + ":offset=0",
                                     "-f", "null", "-"};
    // The pointers refer into the strings of args, which must stay alive and unchanged until the
    // spawn call. The list must end with a null pointer.
    std::vector<char*> argv;
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    // Taken before the spawn, so process start and filter setup count towards the result.
    const auto start = Clock::now();
    pid_t pid = 0;
    if (posix_spawnp(&pid, "ffmpeg", nullptr, nullptr, argv.data(), environ) != 0) {
        return -1;
    }
    int status = 0;
    // A child ended by a signal or with a non-zero exit code counts as a failure, so the time of
    // an aborted run is never turned into a rate.
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return -1;
    }
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    return kFfmpegFrames / elapsed;
}

}  // namespace

int main(int argc, char** argv) {
    fwbench::AnswerUsage(argc, argv,
                         "usage: bench_vidfx_transitions\n"
                         "Prints frames per second of every transition of the effect library at 1280x720 beside ffmpeg's\n"
                         "xfade.\n");

    LoadedCatalogue loaded;
    // Has to come before the GL calls below, since it makes the context current.
    if (!LoadCatalogue(loaded)) {
        return 1;
    }
    ShaderCompiler& compiler = ShaderCompiler::instance();
    IVideoEffectFilter** filters = loaded.filters;
    const int64_t count = loaded.count;

    GLuint target = 0;
    glGenTextures(1, &target);
    glBindTexture(GL_TEXTURE_2D, target);
    // Null data reserves the storage without filling it; the effects draw into it through the
    // framebuffer.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kWidth, kHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target, 0);
    const GLuint from = patternTexture(false);
    const GLuint to = patternTexture(true);
    static CGLPainter* painter = new CGLPainter();  // the host's quad, kept like the effects
    const GLuint vertexArray = painter->quadVertexArray();

    // Rates by effect id, filled by the timing loop and read again for the comparison table.
    std::map<std::string, double> libraryFps;
    std::printf("Library transitions through handleEffect at %dx%d, %d frames each at progress 0..1\n", kWidth,
                kHeight, kFrames);
    for (int64_t i = 0; i < count; ++i) {
        if (filters[i]->getType() != 65542) {
            continue;
        }
        IItemVideoEffect* item = filters[i]->createItemVideoEffect();
        // Set again for each effect, so that its drawing does not depend on the binding or
        // viewport left by the one before.
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
        glViewport(0, 0, kWidth, kHeight);
        // One untimed draw at half progress keeps first-use costs out of the measurement.
        item->handleEffect(framebuffer, vertexArray, {from, to}, 0.5, 2.0, kWidth, kHeight);  // warm-up
        // Waits until the warm-up has been executed; otherwise its remaining work would fall into
        // the timed span.
        glFinish();
        const auto start = Clock::now();
        for (int frame = 0; frame < kFrames; ++frame) {
            // Progress runs from 0/19 = 0 to 19/19 = 1, both ends included. The conversion to
            // double prevents an integer division, which would give 0 for every frame but the
            // last.
            item->handleEffect(framebuffer, vertexArray, {from, to}, frame / double(kFrames - 1), 2.0, kWidth,
                               kHeight);
        }
        // GL calls may return before the drawing is done, so the clock is read only after
        // everything has finished.
        glFinish();
        const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        libraryFps[filters[i]->getId()] = kFrames / elapsed;
        std::printf("  %-28s %8.1f fps\n", filters[i]->getId().c_str(), kFrames / elapsed);
        // The item goes back to the filter that created it, once its last draw has finished.
        filters[i]->deleteItemVideoEffect(item);
    }

    std::printf("\nBaseline in the same run: the ffmpeg tool's xfade, %d frames of lavfi colour + testsrc2 at "
                "%dx%d (whole run, decoding included)\n",
                kFfmpegFrames, kWidth, kHeight);
    std::printf("  %-12s %12s   %-22s %12s\n", "xfade", "ffmpeg fps", "library", "library fps");
    const std::pair<const char*, const char*> pairs[] = {
        {"fade", "basic_Fade"}, {"wipeleft", "basic_WipeLeft"}, {"circleopen", "basic_Circleopen"},
        {"pixelize", "basic_Pixelize"}};
    for (const auto& [xfade, ours] : pairs) {
        // A failed ffmpeg run shows as -1.0. An id that was not timed shows as 0.0, because the
        // map lookup inserts a zero for an unknown key.
        std::printf("  %-12s %12.1f   %-22s %12.1f\n", xfade, ffmpegXfadeFps(xfade), ours, libraryFps[ours]);
    }
    std::free(filters);
    compiler.doneCurrent();
    return 0;
}
