// Speed of the text engine on llvmpipe (EGL surfaceless):
// - AssAttributeImpl::render of a text-effect package at 1920x1080 into a framebuffer, libass and
//   SsaRenderer together, per frame (glFinish after each), with the first frame's rebuild apart.
//   Baseline in the same run: ffmpeg's `ass` filter over a lavfi colour source with the same ASS
//   text, minus the same pipeline without the filter.
// - The glyph cache's distance images: ms per glyph for rasterising at 48 px and makeDistanceMap.
//   Baseline in the same run: FreeType's own SDF renderer on the same glyphs.
// Run: build/<dir>/stage/bin/bench_text_engine [frames]

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "support/ScratchRoot.h"
#include "base/FileUtil.h"
#include "gl/ShaderCompiler.h"
#include "resource/TextEffectConfig.h"
#include "resource/TextEffectResource.h"
#include "subtitle/AssAttributeImpl.h"
#include "subtitle/AssExport.h"
#include "support/SubtitleBench.h"
#include "text/GlyphCache.h"
#include "text/SsaRenderer.h"
#include "support/BenchUsage.h"

using fwbench::Clock;

namespace {

// Draws one generated subtitle package with the text engine and prices the same text in ffmpeg,
// then compares two ways of making glyph distance images. main writes the script to a scratch
// folder, lets the attribute build its document from it, and times the render calls into an
// offscreen framebuffer. The finished document is written out as ASS text, so both sides draw the
// same lines. GL objects live strictly between makeCurrent and doneCurrent; the ffmpeg and glyph
// figures come after the context is let go.
const char* const kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// The script asks for the font by family name while the glyph bench opens kFont by path, so a
// change of typeface has to be made in both.
const std::string kScript = fwbench::PackageScript("DejaVu Sans");

struct Target {
    GLuint texture = 0;
    GLuint framebuffer = 0;
};

// Needs a current context. The framebuffer stays bound and the viewport covers it on return, which
// the first render and the clears in main start from. Nothing frees the two names by itself; main
// deletes them.
Target makeTarget(int width, int height) {
    Target target;
    glGenTextures(1, &target.texture);
    glBindTexture(GL_TEXTURE_2D, target.texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenFramebuffers(1, &target.framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target.texture, 0);
    glViewport(0, 0, width, height);
    return target;
}

// Milliseconds per glyph: our distance images, then FreeType's SDF renderer, over the same letters.
void glyphBench() {
    const std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, kFont, 0, &face) != 0) {
        std::printf("  glyph bench: cannot open %s\n", kFont);
        return;
    }
    // A height of 0 tells FreeType to use the width for both.
    FT_Set_Pixel_Sizes(face, glte::kImagePixelSize, 0);
    double ours = 0;
    double theirs = 0;
    int count = 0;
    for (const char c : letters) {
        const FT_UInt index = FT_Get_Char_Index(face, static_cast<FT_ULong>(c));
        // The coverage bitmap is rendered before the clock starts, so `ours` holds only the time
        // of makeGlyphImage.
        if (FT_Load_Glyph(face, index, FT_LOAD_RENDER) != 0) {
            continue;
        }
        const FT_Bitmap& bitmap = face->glyph->bitmap;
        auto begin = Clock::now();
        const auto image = glte::makeGlyphImage(bitmap.buffer, static_cast<int>(bitmap.width),
                                                static_cast<int>(bitmap.rows), bitmap.pitch);
        ours += fwbench::msSince(begin);
        if (!image || image->byteCount() == 0) {
            continue;
        }
        // The first load left a bitmap in the glyph slot. Loading again without rendering puts the
        // outline back, so the SDF renderer starts from that. It also overwrites what `bitmap`
        // refers to, so our image has to be made first.
        FT_Load_Glyph(face, index, FT_LOAD_DEFAULT);
        begin = Clock::now();
        FT_Render_Glyph(face->glyph, FT_RENDER_MODE_SDF);
        theirs += fwbench::msSince(begin);
        ++count;
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    // With no glyph counted there is no average to print, and the division by zero is avoided.
    if (count > 0) {
        std::printf("  distance image per glyph (48 px, makeDistanceMap): %8.3f ms\n", ours / count);
        std::printf("  baseline FreeType SDF renderer per glyph          : %8.3f ms\n", theirs / count);
    }
}

}  // namespace

int main(int argc, char** argv) {
    fwbench::AnswerUsage(argc, argv,
                         "usage: bench_text_engine [FRAMES]\n"
                         "  FRAMES  frames rendered (default 100, at least 25)\n"
                         "Prints the text engine's time per frame beside ffmpeg's ass filter, and the glyph cache's distance\n"
                         "images beside FreeType's SDF renderer.\n");
    // The last argument 0 keeps a value the caller already set. Both variables have to be in place
    // before the GL context is made.
    setenv("EGL_PLATFORM", "surfaceless", 0);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    // atoi gives 0 for text that is no number, so "abc" and "10" both run 25 frames, while "200"
    // runs 200.
    const int frames = argc > 1 ? std::max(25, std::atoi(argv[1])) : 100;
    // 40 ms a frame matches the 25 fps of the ffmpeg source: 100 frames make 4000 ms here and d=4
    // there.
    const std::int64_t durationMs = frames * 40LL;

    const std::string folder = fwbench::MakeScratchFolder("bench_text_engine-");
    if (folder.empty()) {
        std::perror("mkdtemp");
        return 1;
    }
    auto* config = new TextEffectConfig();
    config->folder = folder;
    config->type = "text";
    config->init = std::string(folder) + "/init.lua";
    config->initdurMs = static_cast<std::int32_t>(durationMs);
    WriteStringToFile(kScript, config->init);
    TextEffectResource resource(nullptr, config);

    ShaderCompiler& compiler = ShaderCompiler::instance();
    if (!compiler.checkGL()) {
        std::fprintf(stderr, "no OpenGL 3.3 context\n");
        return 1;
    }
    compiler.makeCurrent();
    const Target target = makeTarget(1920, 1080);
    // Each render call gets the address of this one slot, so a renderer stored there carries over
    // between frames. main deletes it.
    RendererPriv* slot = nullptr;
    AssAttributeImpl attribute(&resource, config);
    if (!attribute.Init()) {
        std::fprintf(stderr, "the package built no document\n");
        return 1;
    }
    const SubtitleRenderSize size{1920, 1080, 1920, 1080};

    auto begin = Clock::now();
    attribute.render(&slot, static_cast<int>(target.framebuffer), 0, size);
    // GL may only queue the drawing, so without the wait the clock would stop before the pixels
    // are done.
    glFinish();
    const double firstMs = fwbench::msSince(begin);
    begin = Clock::now();
    // Time 0 was drawn above, so the loop runs from 40 ms to durationMs inclusive. The clear
    // counts towards each frame.
    for (int i = 1; i <= frames; ++i) {
        glClear(GL_COLOR_BUFFER_BIT);
        attribute.render(&slot, static_cast<int>(target.framebuffer), static_cast<std::uint64_t>(i) * 40, size);
        glFinish();
    }
    const double perFrame = fwbench::msSince(begin) / frames;
    const std::string ass = morvanta::ass::document_format(attribute.document());
    // Everything that may hold GL objects goes before doneCurrent, because GL deletions act on the
    // current context.
    delete slot;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &target.framebuffer);
    glDeleteTextures(1, &target.texture);
    ReleaseTextEngineResources();
    compiler.doneCurrent();

    // rmdir removes only an empty folder, so the script goes first.
    std::remove(config->init.c_str());
    rmdir(folder.c_str());

    std::printf("text engine on llvmpipe, 1920x1080, %d frames\n", frames);
    std::printf("  first frame (script, ASS text, libass load, draw)  : %8.3f ms\n", firstMs);
    std::printf("  AssAttributeImpl::render with SsaRenderer per frame: %8.3f ms\n", perFrame);
    fwbench::PrintAssFilterBaseline(ass, frames);
    glyphBench();
    return 0;
}
