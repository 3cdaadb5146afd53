// The built-in filters' programs: start-up builds each once to check it (a program that does not build
// is reported then) and releases it; a program is built again on its first use, in the context that
// draws (an export's own), draws there what the filter should, and outlives that context.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "PixelReference.h"
#include "VfilterTestSupport.h"
#include "base/CLog.h"
#include "gl/CGLDevice.h"
#include "gl/CGLPainter.h"
#include "gl/GLDeviceFactory.h"
#include "gl/ShaderCompiler.h"
#include "support/LogCapture.h"
#include "vfilter/CSharpen.h"
#include "vfilter/FilterProgramSet.h"

namespace {

// A fragment stage writing a colour of its own per index.
std::string firstUseSolidFragment(std::size_t index) {
    return "#version 330\nout vec4 out_color;\nvoid main() { out_color = vec4(" + std::to_string(0.25 * index) +
           ", 0.5, 1.0, 1.0); }\n";
}

constexpr const char* kFirstUseBrokenFragment =
    "#version 330\nout vec4 out_color;\nvoid main() { out_color = undeclaredColour; }\n";

using ProgramFirstUseGl = FilterGlFixture;

TEST_F(ProgramFirstUseGl, StartUpChecksEveryProgramReportsAFailureAndHoldsNone) {
    FW_GL_CONTEXT_OR_SKIP();
    FilterProgramSet never(2);
    EXPECT_EQ(never.get(0), 0u) << "a set that was never checked has no programs";

    std::vector<std::size_t> builds;
    std::vector<GLuint> checked;
    const FilterProgramSet::Builder build = [&](std::size_t i) {
        builds.push_back(i);
        const std::string solid = firstUseSolidFragment(i);
        const GLuint program =
            i == 1 ? ShaderCompiler::instance().createProgram(nullptr, kFirstUseBrokenFragment, "FirstUseBroken")
                   : ShaderCompiler::instance().createProgram(nullptr, solid.c_str(), "FirstUseSolid");
        checked.push_back(program);
        return program;
    };
    FilterProgramSet set(3);
    const std::size_t heldBefore = FilterProgramSet::heldCount();
    LogCapture log;
    set.createOnce(build);
    EXPECT_EQ(builds, (std::vector<std::size_t>{0, 1, 2}));
    EXPECT_TRUE(log.Has(LOG_WARN, "Error fragment shader module name: FirstUseBroken"))
        << "the program that does not build is reported at the check";
    ASSERT_EQ(checked.size(), 3u);
    for (GLuint program : checked) {
        if (program != 0) {
            EXPECT_FALSE(glIsProgram(program)) << "the check released what it built";
        }
    }
    for (long long i = 0; i < 3; ++i) {
        EXPECT_FALSE(set.isHeld(i)) << i;
    }
    EXPECT_EQ(FilterProgramSet::heldCount(), heldBefore);

    log.Reset();
    const GLuint first = set.get(0);
    ASSERT_NE(first, 0u);
    EXPECT_TRUE(glIsProgram(first));
    EXPECT_TRUE(set.isHeld(0));
    EXPECT_FALSE(set.isHeld(2)) << "only the program asked for is built";
    EXPECT_EQ(set.get(0), first);
    EXPECT_EQ(builds.size(), 4u) << "built once on first use, then kept";
    EXPECT_EQ(set.get(1), 0u);
    EXPECT_EQ(builds.size(), 4u) << "a program that failed the check is not tried again";
    EXPECT_EQ(log.Count(), 0u) << "nor reported again";
    EXPECT_EQ(set.get(3), 0u);
    EXPECT_EQ(set.get(-1), 0u);
    EXPECT_EQ(FilterProgramSet::heldCount(), heldBefore + 1);
    set.createOnce(build);
    EXPECT_EQ(builds.size(), 4u) << "the check runs once";
    EXPECT_EQ(set.get(0), first);
}

// Draws `program` over a width x height target and reads it back (the current context's objects).
std::optional<Picture> firstUseDraw(CGLPainter& painter, FrameBufferObject& fbo, GLuint program, int width,
                                    int height) {
    TextureHolder source;
    TextureHolder target;
    upload(source.get(), makePicture(width, height, [](int, int) { return Rgba{0, 0, 0, 255}; }));
    if (!CVideoProperty::drawQuad(&fbo, painter.quadVertexArray(), program, width, height, source.get(), target.get(),
                                  false, false)) {
        return std::nullopt;
    }
    return download(target.get());
}

// The export's device is made and destroyed on its own thread, as an export's is.
TEST_F(ProgramFirstUseGl, AProgramBuiltOnFirstUseInAnExportDrawsRightAndOutlivesTheExportsContext) {
    FW_GL_CONTEXT_OR_SKIP();
    FilterProgramSet set(2);
    set.createOnce([](std::size_t i) {
        const std::string solid = firstUseSolidFragment(i);
        return ShaderCompiler::instance().createProgram(nullptr, solid.c_str(), "FirstUseSolid");
    });
    const Color4 solidOne{0.25, 0.5, 1.0, 1.0};  // firstUseSolidFragment(1)
    // A filter of the chain draws the same there: the sharpen's passes against its formula.
    constexpr int kRadius = 6;
    constexpr int kAmount = 250;
    constexpr int kThreshold = 60;
    constexpr double kTolerance = 2.0;  // the two-pass blur's rounding at this amount, as the sharpen tests
    const Picture input = randomPicture(32, 24, 9);
    const auto expected = [&](int x, int y) { return reference::sharpen(input, x, y, kRadius, kAmount, kThreshold); };
    CSharpen sharpen;
    sharpen.setEnabled(true);
    sharpen.setValue(CSharpen::kRadius, kRadius, nullptr);
    sharpen.setValue(CSharpen::kAmount, kAmount, nullptr);
    sharpen.setValue(CSharpen::kThreshold, kThreshold, nullptr);

    void* share = ShaderCompiler::instance().getShareContext();
    std::optional<Picture> exportedSolid;
    std::optional<Picture> exportedSharpen;
    GLuint exportProgram = 0;
    bool exportCurrent = false;
    bool heldInExport = false;
    std::thread exporter([&] {
        std::unique_ptr<CGLDevice> device(genGLDevice(share, true, false));
        device->makeCurrent();
        exportCurrent = ShaderCompiler::hasCurrentContext();
        {
            CGLPainter exportPainter;
            FrameBufferObject exportFbo(&exportPainter);
            exportFbo.setClearColor(0.0f, 0.0f, 0.0f, 0.0f);
            exportProgram = set.get(1);
            heldInExport = set.isHeld(1);
            exportedSolid = firstUseDraw(exportPainter, exportFbo, exportProgram, 8, 6);
            exportedSharpen = runPass(sharpen, exportFbo, exportPainter.quadVertexArray(), input);
        }
        device->doneCurrent();
    });
    exporter.join();
    ASSERT_TRUE(exportCurrent) << "the export's device has no context";
    ASSERT_NE(exportProgram, 0u);
    EXPECT_TRUE(heldInExport);
    EXPECT_FALSE(set.isHeld(0)) << "the program the export did not draw with is not built";
    ASSERT_TRUE(exportedSolid.has_value());
    EXPECT_LE(byteDistance(exportedSolid->at(3, 2), solidOne), 1.0);
    ASSERT_TRUE(exportedSharpen.has_value()) << "the sharpen declined in the export";
    expectMatches(*exportedSharpen, input, expected, kTolerance);

    // The export's context is gone; the program belongs to the share group and still draws here, as the
    // preview draws with it, without being built again.
    const std::size_t held = FilterProgramSet::heldCount();
    EXPECT_TRUE(glIsProgram(exportProgram));
    EXPECT_EQ(set.get(1), exportProgram);
    const auto here = firstUseDraw(painter(), *fbo, exportProgram, 8, 6);
    ASSERT_TRUE(here.has_value());
    EXPECT_LE(byteDistance(here->at(3, 2), solidOne), 1.0);
    const auto again = runPass(sharpen, *fbo, quad(), input);
    ASSERT_TRUE(again.has_value());
    expectMatches(*again, input, expected, kTolerance);
    EXPECT_EQ(FilterProgramSet::heldCount(), held) << "nothing was built again";
}

}  // namespace
