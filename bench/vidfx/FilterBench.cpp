// Milliseconds per frame of every timed filter of the library at 256x144 and 1280x720, drawn through
// handleEffect at its defaults and, for the costly ones, at their costliest settings ("glowworm" has
// no setting: its defaults are its cost). Baselines from
// the same run: the host's direct-render copy of the same size, and the ffmpeg tool's bilateral
// filter (the nearest peer of "denoise") over lavfi testsrc2, beside a plain pass of the same input.
// The library is opened from the build's staging tree as the application opens it.
// Run headless with e.g. DISPLAY= LIBGL_ALWAYS_SOFTWARE=1 EGL_PLATFORM=surfaceless.

#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "effectapi/IItemVideoEffect.h"
#include "effectapi/IVEProperty.h"
#include "effectapi/IVideoEffectFilter.h"
#include "gl/CGLDevice.h"
#include "gl/CGLPainter.h"
#include "gl/ShaderCompiler.h"
#include "platform/VideoEffectLibraryOpener.h"

#include "LoadedCatalogue.h"
#include "support/BenchUsage.h"

// Prints a table of frame times for each of two picture sizes. For one size it creates a target
// and a patterned source, times the plain copy, then walks the loaded catalogue: a filter's item
// is created, timed at its defaults, timed again if the costly list names it, and deleted. Two
// ffmpeg runs close the table. The GL rows go through timeFrames and so are measured alike, while
// the ffmpeg rows time a whole child process. The catalogue is loaded once and serves both sizes.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
// At the 25 frames per second requested below, 50 frames make a source lasting 2 seconds.
constexpr int kFfmpegFrames = 50;

// The frame count belongs to the size: the larger picture is timed over fewer frames, 5 against
// 20, which limits the length of the run.
struct Size {
    int width;
    int height;
    int frames;
};

GLuint patternTexture(const Size& size) {
    std::vector<uint8_t> texels(static_cast<size_t>(size.width) * size.height * 4);
    for (int y = 0; y < size.height; ++y) {
        for (int x = 0; x < size.width; ++x) {
            uint8_t* t = &texels[(static_cast<size_t>(y) * size.width + x) * 4];
            // The remainders wrap the gradients, so column 300 stores 44. The largest product,
            // 1279 * 719 = 919601, fits easily in an int.
            t[0] = static_cast<uint8_t>(x % 256);
            t[1] = static_cast<uint8_t>(y % 256);
            t[2] = static_cast<uint8_t>((x * y) % 256);
            t[3] = 255;
        }
    }
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size.width, size.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    return texture;
}

// Milliseconds per frame of the ffmpeg tool running this filter over lavfi testsrc2, or -1.
double ffmpegMs(const Size& size, const std::string& filter) {
    const std::string dims = std::to_string(size.width) + "x" + std::to_string(size.height);
    std::vector<std::string> args = {"ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-f", "lavfi", "-i",
                                     "testsrc2=size=" + dims + ":rate=25:duration=" + std::to_string(kFfmpegFrames / 25.0),
                                     "-vf", filter, "-f", "null", "-"};
    std::vector<char*> argv;
    // argv borrows the buffers of the strings in args, so the loop must go by reference and args
    // must stay unchanged until the spawn. Pointers into loop copies would dangle.
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    // The argument list of a spawned program has to end with a null pointer.
    argv.push_back(nullptr);
    // The clock starts before the spawn, so start-up and exit are spread over the frames: a run of
    // 500 ms counts as 10 ms per frame.
    const auto start = Clock::now();
    pid_t pid = 0;
    // posix_spawnp searches PATH and returns an error number directly, with 0 for success. The
    // child gets this process's environment.
    if (posix_spawnp(&pid, "ffmpeg", nullptr, nullptr, argv.data(), environ) != 0) {
        return -1;
    }
    int status = 0;
    // WEXITSTATUS has meaning only after WIFEXITED holds, so the order of the tests matters. A
    // child ended by a signal or with a nonzero status gives -1, which the table prints as -1.000.
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return -1;
    }
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count() / kFfmpegFrames;
}

// Milliseconds per frame of draw over `frames` frames after one warm-up frame.
double timeFrames(int frames, const std::function<void(int)>& draw) {
    // The untimed frame takes first-use costs such as shader compilation, and the glFinish after
    // it empties the queue so that none of that work runs into the timed part.
    draw(0);
    glFinish();
    const auto start = Clock::now();
    for (int frame = 0; frame < frames; ++frame) {
        draw(frame);
    }
    // One wait after the loop covers the queued frames together. The result is therefore an
    // average, not the delay of a single frame.
    glFinish();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count() / frames;
}

// Sets a property by its position in the item's list. A position past the end is ignored, and an
// integer property drops the fraction, so 6.5 would be stored as 6.
void setValue(IItemVideoEffect* item, size_t index, double value) {
    const std::vector<IVEProperty*> properties = item->getUniversalProperties();
    if (index >= properties.size()) {
        return;
    }
    if (properties[index]->getPropertyType() == VE_PROPERTY_INT) {
        properties[index]->setInt(static_cast<int>(value), nullptr);
    } else {
        properties[index]->setDbl(value, nullptr);
    }
}

// The id is written without the catalogue prefix. Values are matched by position, so their order
// must follow getUniversalProperties; properties beyond the last value keep their defaults.
struct Costly {
    const char* id;
    std::vector<double> values;  // property values in order
};

}  // namespace

int main(int argc, char** argv) {
    fwbench::AnswerUsage(argc, argv,
                         "usage: bench_vidfx_filters\n"
                         "Prints milliseconds per frame of every timed filter of the effect library at 256x144 and 1280x720\n"
                         "beside the host's copy and ffmpeg's bilateral filter.\n");

    LoadedCatalogue loaded;
    // main never calls makeCurrent itself but issues GL calls from here on and ends with
    // doneCurrent, so a successful load has to leave the compile context current.
    if (!LoadCatalogue(loaded)) {
        return 1;
    }
    ShaderCompiler& compiler = ShaderCompiler::instance();
    IVideoEffectFilter** filters = loaded.filters;
    const int64_t count = loaded.count;
    const GLuint directProgram = compiler.getDirectRenderProgram();
    static CGLPainter* painter = new CGLPainter();  // the host's quad, kept like the effects
    const GLuint vertexArray = painter->quadVertexArray();
    const Costly costly[] = {{"rain_storm", {100, 100}},
                             {"denoise", {6.5, 3.5}},
                             {"fireworks_1", {10, 100}},
                             {"snow_2", {100}}};

    for (const Size size : {Size{256, 144, 20}, Size{1280, 720, 5}}) {
        GLuint target = 0;
        glGenTextures(1, &target);
        glBindTexture(GL_TEXTURE_2D, target);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size.width, size.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        GLuint framebuffer = 0;
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target, 0);
        const GLuint source = patternTexture(size);
        // Run before each draw, the warm-up included, so that bindings or a viewport changed by
        // one draw do not reach the next.
        const auto bindTarget = [&] {
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
            glViewport(0, 0, size.width, size.height);
        };

        std::printf("\nFilters through handleEffect at %dx%d, %d frames each over the effect (ms per frame)\n",
                    size.width, size.height, size.frames);
        // The copy is averaged over four times as many frames as an effect, 80 at the small size
        // and 20 at the large one, which steadies a very short time.
        const double copyMs = timeFrames(size.frames * 4, [&](int) {
            bindTarget();
            glUseProgram(directProgram);
            glUniform1i(glGetUniformLocation(directProgram, "TexSrc"), 0);
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, source);
            glBindVertexArray(vertexArray);
            glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
            glBindVertexArray(0);
            glUseProgram(0);
        });
        std::printf("  %-30s %10.3f   (baseline: the host's direct-render copy)\n", "direct-render copy", copyMs);
        for (int64_t i = 0; i < count; ++i) {
            // Skipped entries never get an item, so there is nothing to delete on this path.
            if (filters[i]->getType() != 2) {
                continue;
            }
            const std::string id = filters[i]->getId();
            IItemVideoEffect* item = filters[i]->createItemVideoEffect();
            const auto run = [&] {
                return timeFrames(size.frames, [&](int frame) {
                    bindTarget();
                    // The cast avoids integer division, which would give 0 for each frame. With 5
                    // frames the values are 0, 0.2, 0.4, 0.6 and 0.8; 1 is never reached.
                    item->handleEffect(framebuffer, vertexArray, {source}, frame / double(size.frames), 5.0,
                                       size.width, size.height);
                });
            };
            // The defaults must be timed first, because setValue below changes this same item and
            // nothing sets it back.
            std::printf("  %-30s %10.3f\n", id.c_str(), run());
            for (const Costly& c : costly) {
                // Catalogue identifiers carry the library's "basic_" prefix.
                if (id == std::string("basic_") + c.id && !c.values.empty()) {
                    // For "basic_denoise" the first property gets 6.5 and the second 3.5.
                    for (size_t v = 0; v < c.values.size(); ++v) {
                        setValue(item, v, c.values[v]);
                    }
                    // This second run has its own warm-up frame, so work that the new settings
                    // cause on their first draw stays out of the figure.
                    std::printf("  %-30s %10.3f\n", (id + " (costliest)").c_str(), run());
                }
            }
            // The item goes back to the filter that created it, after both runs are done with it.
            filters[i]->deleteItemVideoEffect(item);
        }
        std::printf("  Peer in the same run, the ffmpeg tool over lavfi testsrc2 (%d frames, whole run):\n",
                    kFfmpegFrames);
        // This pass carries the cost of start-up and of the source alone. If it shows 4 ms and the
        // bilateral row 12 ms, the filter itself accounts for about 8 ms.
        std::printf("  %-30s %10.3f\n", "ffmpeg null pass", ffmpegMs(size, "null"));
        std::printf("  %-30s %10.3f\n", "ffmpeg bilateral (denoise)", ffmpegMs(size, "bilateral=sigmaS=5:sigmaR=0.3"));
        // These objects are made anew for each size, so they are deleted here while the context is
        // current.
        glDeleteFramebuffers(1, &framebuffer);
        glDeleteTextures(1, &target);
        glDeleteTextures(1, &source);
    }
    // Both sizes walk this array, so it is freed only after the loop. The call releases the array
    // of pointers, not the filters.
    std::free(filters);
    compiler.doneCurrent();
    return 0;
}
