// A preview (this thread, the compile context) and an export (its own thread and context) render the
// same two overlay clips at the same time, each at its own clip time: each must place the clips
// where its own time puts them.

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "VfilterTestSupport.h"
#include "gl/CGLDevice.h"
#include "gl/CGLPainter.h"
#include "gl/GLDeviceFactory.h"
#include "gl/ShaderCompiler.h"
#include "gl/VideoTexture.h"

namespace {

constexpr int kW = 48;
constexpr int kH = 27;
constexpr int kFrames = 24;

// Two clips sliding in from opposite sides over 2 s, fading in over the same time.
struct Scene {
    Scene() {
        setUp(left, 0.25, 0);
        setUp(right, 0.75, 3);
    }

    static void setUp(ClipChain& clip, double x, int direction) {
        clip.base.setBaseInfo(16, 16, 0, true);
        clip.base.updateScale(16, 16, nullptr, kW, kH, kCtrlMaskPixelFilters);
        clip.transformer.setBaseInfo(true, 16, 16, {kW, kH}, true);
        clip.transformer.setBaseInfo(0.0, 4.0, 4.0, 0.0, 0.0, 4.0);
        clip.transformer.setPos(x, 0.5);
        clip.transformer.setFadeDuration(true, 2.0);
        clip.transformer.setFadeDirection(true, direction);
        clip.compositing.setOverlay(true);
        clip.compositing.setBaseInfo(0.0, 4.0, 4.0, 0.0, 0.0, 4.0);
        clip.compositing.setFadeDuration(true, nullptr, 2.0);
        clip.compositing.setFadeEnabled(true, true);
    }

    ClipChain left;
    ClipChain right;
};

// The GL objects of one rendering context.
struct Renderer {
    Renderer() : fbo(&painter) {
        painter.setViewport(kW, kH, 1.0);
        upload(red.get(), makePicture(16, 16, [](int, int) { return Rgba{255, 0, 0, 255}; }));
        upload(green.get(), makePicture(16, 16, [](int, int) { return Rgba{0, 255, 0, 255}; }));
        upload(background.get(), makePicture(kW, kH, [](int, int) { return Rgba{0, 0, 0, 255}; }));
    }

    // Renders both clips at clip time t; an empty string when each lies where t puts it.
    std::string frame(Scene& scene, double t) {
        VideoTexture* canvas = renderClip(painter, fbo, painter.quadVertexArray(), scene.left, red.get(), 16, 16,
                                          background.get(), {a.get(), b.get(), c.get()}, t, kW, kH);
        if (canvas == nullptr) {
            return "left clip not drawn";
        }
        VideoTexture* pool[3] = {a.get(), b.get(), c.get()};
        VideoTexture* spare[3] = {nullptr, nullptr, nullptr};
        int n = 0;
        for (VideoTexture* texture : pool) {
            if (texture != canvas) {
                spare[n++] = texture;
            }
        }
        spare[2] = d.get();
        canvas = renderClip(painter, fbo, painter.quadVertexArray(), scene.right, green.get(), 16, 16, canvas,
                            {spare[0], spare[1], spare[2]}, t, kW, kH);
        if (canvas == nullptr) {
            return "right clip not drawn";
        }
        const Picture out = download(canvas);
        std::ostringstream problems;
        check(out, scene.left, t, [](const Rgba& p) { return p.r > 3; }, "left", problems);
        check(out, scene.right, t, [](const Rgba& p) { return p.g > 3; }, "right", problems);
        return problems.str();
    }

    template <typename Match>
    static void check(const Picture& out, const ClipChain& clip, double t, Match&& match, const char* name,
                      std::ostringstream& problems) {
        const auto [cx, cy] = clip.transformer.animatedCenter(t);
        const auto [sx, sy] = clip.transformer.getSize();
        const auto want = coveredPixels(cx, cy, sx, sy, kW, kH);
        const auto got = boundsOf(out, match);
        for (int i = 0; i < 4; ++i) {
            if (std::abs(got[i] - want[i]) > 1) {
                problems << name << " clip at t=" << t << ": bound " << i << " is " << got[i] << ", want " << want[i]
                         << "; ";
            }
        }
    }

    CGLPainter painter;
    FrameBufferObject fbo;
    TextureHolder red;
    TextureHolder green;
    TextureHolder background;
    TextureHolder a;
    TextureHolder b;
    TextureHolder c;
    TextureHolder d;
};

using ConcurrentRenderGl = FilterGlFixture;

TEST_F(ConcurrentRenderGl, PreviewAndExportEachPlaceTheirOwnFrames) {
    Scene scene;
    void* share = ShaderCompiler::instance().getShareContext();
    std::atomic<bool> go{false};
    std::vector<std::string> exportProblems;
    std::thread exporter([&] {
        // The export makes its own off-screen device on its own thread.
        std::unique_ptr<CGLDevice> exportDevice(genGLDevice(share, true, false));
        exportDevice->makeCurrent();
        {
            Renderer renderer;
            while (!go.load()) {
                std::this_thread::yield();
            }
            for (int i = 0; i < kFrames; ++i) {
                const std::string problem = renderer.frame(scene, 1.9 - 0.07 * i);
                if (!problem.empty()) {
                    exportProblems.push_back(problem);
                }
            }
        }
        exportDevice->doneCurrent();
    });

    std::vector<std::string> previewProblems;
    {
        Renderer renderer;
        go.store(true);
        for (int i = 0; i < kFrames; ++i) {
            // The diagnostic override is read by every render; the preference may change it meanwhile.
            CBaseTransform::setScaleFunctionOverride(i % 2);
            const std::string problem = renderer.frame(scene, 0.1 + 0.07 * i);
            if (!problem.empty()) {
                previewProblems.push_back(problem);
            }
        }
        CBaseTransform::setScaleFunctionOverride(0);
    }
    exporter.join();
    EXPECT_TRUE(previewProblems.empty()) << previewProblems.front();
    EXPECT_TRUE(exportProblems.empty()) << exportProblems.front();
    // The clips' own placements are untouched by either render.
    EXPECT_DOUBLE_EQ(scene.left.transformer.centerPosX, 0.25);
    EXPECT_DOUBLE_EQ(scene.right.transformer.centerPosX, 0.75);
}

}  // namespace
