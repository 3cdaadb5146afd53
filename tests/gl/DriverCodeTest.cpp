// The driver's code let go between drawings: programs built afterwards, in a context of their own
// (which builds the machine code of every program again), draw exactly what they drew before, and
// the code generator's code is read back in only while it builds.

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

#include "GlTestSupport.h"
#include "gl/CGLPainter.h"
#include "gl/ShaderCompiler.h"
#include "support/ResidentCodeKb.h"

namespace {

constexpr int kDriverCodeW = 96;
constexpr int kDriverCodeH = 54;
// The rasteriser's code generator.
constexpr const char* kDriverCodeGenerator = "libLLVM";

std::vector<uint8_t> drawDriverCodeScene(CGLPainter& painter) {
    return drawOverlay(painter, kDriverCodeW, kDriverCodeH, 1.0, {10, 20, 30, 255}, [&] {
        painter.fillColor(0.2f, 0.1f, 0.05f, 1.0f);
        painter.drawDot(0.3, 0.4, 6.0, 1.0f, 0.5f, 0.0f);
        painter.drawRing(0.7, 0.6, 8.0, 0.0f, 0.75f, 1.0f);
        painter.drawLine(true, 0.1, 0.1, 0.9, 0.8, 0.5f, 1.0f, 0.25f, 1.0f, 3.0f);
        painter.drawDashedLine(true, 0.1, 0.5, 0.9, 0.5, 1.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f);
    });
}

}  // namespace

TEST(DriverCode, ProgramsBuiltAfterItWasLetGoDrawAsBefore) {
    FW_GL_CONTEXT_OR_SKIP();
    std::array<std::vector<uint8_t>, 2> pictures;
    std::array<std::unique_ptr<CGLPainter>, 2> painters;
    long generatorKbLetGo = -1;
    long generatorKbRebuilt = -1;
    // One thread after the other, each in a new context: the second builds every program anew.
    raceOnTwoSharedContexts(
        [&](int index) {
            if (index == 1) {
                ShaderCompiler::releaseDriverCode(true);
                generatorKbLetGo = fwtest::ResidentCodeKb(kDriverCodeGenerator);
            }
            painters[index] = std::make_unique<CGLPainter>();
            pictures[index] = drawDriverCodeScene(*painters[index]);
            if (index == 1) {
                generatorKbRebuilt = fwtest::ResidentCodeKb(kDriverCodeGenerator);
            }
        },
        [](int) {}, [&](int index) { painters[index].reset(); });

    ASSERT_FALSE(pictures[0].empty());
    EXPECT_EQ(pictures[1], pictures[0]) << "drawn after the driver's code was let go";
    FW_GL_UNAVAILABLE_IF(generatorKbLetGo < 0, "the GL driver builds no machine code with libLLVM (not llvmpipe)");
    // What another thread of the process ran meanwhile comes back (a few hundred kilobytes when the
    // machine is busy); the generator's code is some 35 MB resident when it is not let go.
    EXPECT_LE(generatorKbLetGo, 4096);
    EXPECT_GT(generatorKbRebuilt, generatorKbLetGo) << "the new context's programs were built by the generator";
}
