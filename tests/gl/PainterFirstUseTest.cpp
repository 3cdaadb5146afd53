// The painters' programs after start-up's check: a context builds a program when it first draws with
// it, holds only those, and draws with them what the compile context draws.

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "GlTestSupport.h"
#include "gl/CGLDevice.h"
#include "gl/CGLPainter.h"
#include "gl/GLDeviceFactory.h"
#include "gl/ShaderCompiler.h"

namespace {

constexpr int kFirstUseW = 16;
constexpr int kFirstUseH = 12;

std::vector<uint8_t> firstUseFill(CGLPainter& painter) {
    return drawOverlay(painter, kFirstUseW, kFirstUseH, 1.0, {0, 0, 0, 255},
                       [&] { painter.fillColor(1.0f, 0.0f, 0.0f, 1.0f); });
}

std::vector<uint8_t> firstUseDot(CGLPainter& painter) {
    return drawOverlay(painter, kFirstUseW, kFirstUseH, 1.0, {0, 0, 0, 255},
                       [&] { painter.drawDot(0.5, 0.5, 4.0, 0.0f, 1.0f, 0.0f); });
}

using PainterFirstUseGl = GlFixture;

TEST_F(PainterFirstUseGl, AnExportContextBuildsOnlyWhatItDrawsWithAndDrawsAsTheCompileContext) {
    FW_GL_CONTEXT_OR_SKIP();
    EXPECT_TRUE(CGLPainter::checkPrograms()) << "every painter program builds";
    const std::vector<uint8_t> filledHere = firstUseFill(painter());
    const std::vector<uint8_t> dottedHere = firstUseDot(painter());

    // Fetched on the test's thread before the exporter starts, which then makes its own device
    // with it.
    void* share = ShaderCompiler::instance().getShareContext();
    bool current = false;
    int heldAtStart = -1;
    int heldAfterFill = -1;
    int heldAfterDot = -1;
    int heldAfterBoth = -1;
    std::vector<uint8_t> filled;
    std::vector<uint8_t> dotted;
    // The thread only records into the locals above. The checks wait for the join, since a fatal
    // gtest assertion leaves just the function it stands in, and the join makes the thread's
    // writes visible here.
    std::thread exporter([&] {
        std::unique_ptr<CGLDevice> device(genGLDevice(share, true, false));
        device->makeCurrent();
        current = ShaderCompiler::hasCurrentContext();
        {
            // The inner block ends the painter before doneCurrent, so its destructor still runs
            // with the export's context current.
            CGLPainter exportPainter;
            // Counted after the painter is constructed, so 0 shows that construction alone builds
            // no program.
            heldAtStart = CGLPainter::heldProgramCount();
            filled = firstUseFill(exportPainter);
            heldAfterFill = CGLPainter::heldProgramCount();
            dotted = firstUseDot(exportPainter);
            heldAfterDot = CGLPainter::heldProgramCount();
            // Both draws are repeated: the fill took the count to 1 and the dot to 2, and programs
            // built anew for each draw would raise it further.
            firstUseFill(exportPainter);
            firstUseDot(exportPainter);
            heldAfterBoth = CGLPainter::heldProgramCount();
        }
        device->doneCurrent();
    });
    exporter.join();
    ASSERT_TRUE(current) << "the export's device has no context";
    EXPECT_EQ(heldAtStart, 0) << "a new context builds nothing before it draws";
    EXPECT_EQ(heldAfterFill, 1);
    EXPECT_EQ(heldAfterDot, 2);
    EXPECT_EQ(heldAfterBoth, 2) << "a program is built once per context";
    ASSERT_FALSE(filled.empty());
    ASSERT_FALSE(dotted.empty());
    // The middle of the 16x12 target is pixel (8, 6), which both the fill and the dot cover.
    const Rgba fill = pixelAt(filled, kFirstUseW, kFirstUseW / 2, kFirstUseH / 2);
    EXPECT_EQ(fill.r, 255);
    EXPECT_EQ(fill.g, 0);
    const Rgba dot = pixelAt(dotted, kFirstUseW, kFirstUseW / 2, kFirstUseH / 2);
    EXPECT_GT(dot.g, 200);
    EXPECT_EQ(pixelAt(dotted, kFirstUseW, 0, 0).g, 0) << "the dot stays at the centre";
    // A largest difference of 0 demands identical bytes from the two contexts, the dot's edge
    // pixels included.
    EXPECT_EQ(comparePictures(filled, filledHere).largest, 0);
    EXPECT_EQ(comparePictures(dotted, dottedHere).largest, 0);
}

}  // namespace
