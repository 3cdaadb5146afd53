// Speed of titles on llvmpipe (EGL surfaceless):
// - MarkRenderer::rendering of a 3-line title at 1920x1080, frames per second (glFinish after each;
//   the first frame, which lays out and uploads the glyphs, apart).
//   Baseline in the same run: ffmpeg's `drawtext` filter drawing the same three lines over a lavfi
//   colour source, minus the same pipeline without the filter.
// - TextView::_layout of 2,000 characters from line 0, ms per layout (glyphs already cached).
// Run: build/<dir>/stage/bin/bench_titles [frames]

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/ScratchRoot.h"
#include "gl/ShaderCompiler.h"
#include "support/SubtitleBench.h"
#include "text/LocalFontDB.h"
#include "text/MarkRenderer.h"
#include "text/SsaRenderer.h"
#include "text/TextView.h"
#include "support/BenchUsage.h"

using fwbench::Clock;

namespace {

const char* const kFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* const kLines[3] = {"The quick brown fox", "jumps over the lazy dog", "while the title renders"};

void drawtextBaseline(int frames) {
    std::string filter;
    for (int i = 0; i < 3; ++i) {
        filter += std::string(i == 0 ? "" : ",") + "drawtext=fontfile=" + kFontFile + ":text='" + kLines[i] +
                  "':fontsize=96:fontcolor=white:borderw=2:x=100:y=" + std::to_string(200 + i * 130);
    }
    const double with = fwbench::FfmpegSeconds(filter, frames);
    const double plain = fwbench::FfmpegSeconds("null", frames);
    if (with >= 0 && plain >= 0) {
        const double perFrame = (with - plain) / frames;
        std::printf("  baseline ffmpeg drawtext, 3 lines            : %8.1f fps (%.3f ms per frame)\n",
                    perFrame > 0 ? 1.0 / perFrame : 0.0, perFrame * 1000.0);
    } else {
        std::printf("  baseline ffmpeg drawtext: ffmpeg failed\n");
    }
}

}  // namespace

int main(int argc, char** argv) {
    fwbench::AnswerUsage(argc, argv,
                         "usage: bench_titles [FRAMES]\n"
                         "  FRAMES  title frames rendered (default 100, at least 10)\n"
                         "Prints frames per second of a 3-line title beside ffmpeg's drawtext, and the time of a layout of\n"
                         "2,000 characters.\n");
    setenv("EGL_PLATFORM", "surfaceless", 0);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    const int frames = argc > 1 ? std::max(10, std::atoi(argv[1])) : 100;
    const std::string folder = fwbench::MakeScratchFolder("bench_titles-");
    if (folder.empty()) {
        std::perror("mkdtemp");
        return 1;
    }
    // The DejaVu font alone, so every run measures the same glyphs.
    const std::string fonts = std::string(folder) + "/fonts";
    if (!fwtest::RunTool({"/bin/mkdir", "-p", fonts}) || !fwtest::RunTool({"/bin/cp", kFontFile, fonts})) {
        std::fprintf(stderr, "cannot copy the font\n");
        return 1;
    }
    LocalFontDB::setScanDirectories({fonts});

    ShaderCompiler& compiler = ShaderCompiler::instance();
    if (!compiler.checkGL()) {
        std::fprintf(stderr, "no OpenGL 3.3 context\n");
        return 1;
    }
    compiler.makeCurrent();
    GLuint texture = 0;
    GLuint framebuffer = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1920, 1080, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    glViewport(0, 0, 1920, 1080);

    {
        TextView view;
        view.setFrame({100, 300, 1700, 500});
        view.setTextUtf8(std::string(kLines[0]) + "\n" + kLines[1] + "\n" + kLines[2]);
        view.setFontSize(96);
        view.setBorderSize(2);
        view.setShadowSize(3);
        MarkRenderer renderer;
        RendererPriv* slot = nullptr;
        auto begin = Clock::now();
        renderer.rendering(&slot, view, 1920, 1080, 0, 1.0f, 0.0f);
        glFinish();
        const double firstMs = fwbench::msSince(begin);
        begin = Clock::now();
        for (int i = 0; i < frames; ++i) {
            glClear(GL_COLOR_BUFFER_BIT);
            view.markGeometryChanged();  // as a moving title: quads rewritten every frame
            renderer.rendering(&slot, view, 1920, 1080, i % 2 == 0 ? 0 : 1, 1.0f, 0.5f);
            glFinish();
        }
        const double perFrame = fwbench::msSince(begin) / frames;
        std::printf("title render 1920x1080, 3 lines, %d frames:\n", frames);
        std::printf("  first frame (layout, glyph upload)           : %8.1f ms\n", firstMs);
        std::printf("  MarkRenderer::rendering                      : %8.1f fps (%.3f ms per frame)\n",
                    1000.0 / perFrame, perFrame);
        drawtextBaseline(frames);
        delete slot;
    }
    {
        TextView view;
        view.setFrame({0, 0, 1800, 100000});
        std::string text;
        while (text.size() < 2000) {
            text += "Lorem ipsum dolor sit amet, consectetur adipiscing elit. ";
        }
        text.resize(2000);
        view.setTextUtf8(text);
        view.setFontSize(48);
        view._layout(0);  // glyphs cached
        const int rounds = 50;
        const auto begin = Clock::now();
        for (int i = 0; i < rounds; ++i) {
            view._layout(0);
        }
        std::printf("layout of 2,000 characters                     : %8.3f ms (%zu lines)\n",
                    fwbench::msSince(begin) / rounds, view.lines().size());
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteTextures(1, &texture);
    ReleaseTextEngineResources();
    compiler.doneCurrent();
    fwtest::RunTool({"/bin/rm", "-rf", folder});
    return 0;
}
