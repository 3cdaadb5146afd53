// Frames per second of the library's Fade transition drawn through handleEffect at 1920x1080, against
// the host's direct-render program drawing the same quad from the same texture (the baseline, measured
// in the same run). The library is opened from the build's staging tree as the application opens it.
// Run headless with e.g. DISPLAY= LIBGL_ALWAYS_SOFTWARE=1 EGL_PLATFORM=surfaceless.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "base/BuildPlace.h"
#include "effectapi/IItemVideoEffect.h"
#include "effectapi/IVideoEffectFilter.h"
#include "gl/CGLDevice.h"
#include "gl/CGLPainter.h"
#include "gl/ShaderCompiler.h"
#include "platform/VideoEffectLibraryOpener.h"

namespace {

// Times two draws into the same off-screen target, a plain copy and the Fade effect, and reports
// each in milliseconds and frames per second. The shared steps sit in measure: it makes the
// compile context current, fetches the scene, repeats the given draw and releases the context. The
// scene is built by the first benchmark that reaches it and reused afterwards, so a failed build
// skips later benchmarks with the same error.
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

// The GL names belong to the compile context and mean nothing unless it is current. When ready is
// false, error holds the reason and the other members may be unset.
struct Scene {
    bool ready = false;
    std::string error;
    GLuint framebuffer = 0;
    GLuint target = 0;
    GLuint vertexArray = 0;
    GLuint from = 0;
    GLuint to = 0;
    GLuint directProgram = 0;
    IItemVideoEffect* fade = nullptr;
};

GLuint solidTexture(uint8_t r, uint8_t g, uint8_t b) {
    std::vector<uint8_t> texels(static_cast<size_t>(kWidth) * kHeight * 4);
    for (size_t i = 0; i < texels.size(); i += 4) {
        texels[i] = r;
        texels[i + 1] = g;
        texels[i + 2] = b;
        texels[i + 3] = 255;
    }
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kWidth, kHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    // The default minifying filter expects mipmaps. This texture has level 0 alone, so without a
    // plain linear filter it would be incomplete and would not sample its colour.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    return texture;
}

// Built once in the compile context, kept for the process (the library's effects live as long).
Scene makeScene() {
    Scene scene;
    VideoEffectLibrary library;
    if (!OpenVideoEffectLibrary(FW_VIDFX_LIBRARY, &library, &scene.error)) {
        return scene;
    }
    ShaderCompiler& compiler = ShaderCompiler::instance();
    scene.directProgram = compiler.getDirectRenderProgram();
    IVideoEffectFilter** filters = nullptr;
    int64_t count = 0;
    // parent_path drops the final separator, so it is added back: "/a/b/lib.so" gives "/a/b/".
    const std::string folder = std::filesystem::path(FW_VIDFX_LIBRARY).parent_path().string() + "/";
    library.getVideoEffectFilters(nullptr, scene.directProgram, &filters, &count, folder, "en");
    for (int64_t i = 0; i < count; ++i) {
        if (filters[i]->getId() == "basic_Fade") {
            scene.fade = filters[i]->createItemVideoEffect();
        }
    }
    // This releases just the array of pointers, not the filters they point to. The effect created
    // above stays in use after it.
    std::free(filters);
    if (scene.fade == nullptr) {
        scene.error = "the library has no Fade";
        return scene;
    }

    glGenTextures(1, &scene.target);
    glBindTexture(GL_TEXTURE_2D, scene.target);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kWidth, kHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glGenFramebuffers(1, &scene.framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, scene.framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, scene.target, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    scene.from = solidTexture(255, 0, 0);
    scene.to = solidTexture(0, 0, 255);

    // The scene keeps the vertex array's name long after this function returns, so the painter
    // that supplied it must not end with the function.
    static CGLPainter* painter = new CGLPainter();  // the host's quad, kept like the effects
    scene.vertexArray = painter->quadVertexArray();
    // Set last, so an early return above leaves the scene marked as unusable.
    scene.ready = true;
    return scene;
}

Scene& scene() {
    // makeScene issues GL calls, so the first call must come with the context current; measure
    // sees to that. The result is kept even when it is a failure, and no second attempt is made.
    static Scene built = makeScene();
    return built;
}

template <typename Draw>
void measure(benchmark::State& state, Draw draw) {
    ShaderCompiler& compiler = ShaderCompiler::instance();
    if (!compiler.device()->isReady()) {
        state.SkipWithError("no EGL context");
        return;
    }
    compiler.makeCurrent();
    Scene& s = scene();
    if (!s.ready) {
        state.SkipWithError(s.error.c_str());
        compiler.doneCurrent();
        return;
    }
    for (auto _ : state) {
        // The target and viewport are set again in each iteration, so a draw that changes them
        // cannot affect the next one.
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, s.framebuffer);
        glViewport(0, 0, kWidth, kHeight);
        draw(s);
        // Waits until the frame is really drawn; otherwise the loop would mostly time the queueing
        // of commands.
        glFinish();
    }
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // kIsRate divides the count by the elapsed time: 200 iterations in 0.5 s give 400 fps.
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    compiler.doneCurrent();
}

// Baseline: the host's own program copies one texture onto the target.
void directRender(benchmark::State& state) {
    measure(state, [](Scene& s) {
        glUseProgram(s.directProgram);
        glUniform1i(glGetUniformLocation(s.directProgram, "TexSrc"), 0);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, s.from);
        glBindVertexArray(s.vertexArray);
        glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
        glBindVertexArray(0);
        glUseProgram(0);
    });
}

void fadeHandleEffect(benchmark::State& state) {
    measure(state, [](Scene& s) {
        // The textures go in as outgoing, then incoming. The arguments stay constant, so each
        // iteration asks for the same blend.
        s.fade->handleEffect(s.framebuffer, s.vertexArray, {s.from, s.to}, 0.5, 2.0, kWidth, kHeight);
    });
}

}  // namespace

// Wall-clock time is used because work done by the GPU or by driver threads does not show in this
// thread's CPU time.
BENCHMARK(directRender)->Name("Baseline_DirectRender_1080p")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(fadeHandleEffect)->Name("Fade_handleEffect_1080p")->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
