// Painters of two GL contexts drawing at the same time on two threads, as the preview and an export
// do: each must draw exactly what it draws alone, whatever the other sets meanwhile.

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

#include "GlTestSupport.h"
#include "gl/CGLPainter.h"

namespace {

constexpr int kPainterContextsW = 64;
constexpr int kPainterContextsH = 36;
constexpr int kRounds = 300;

// One thread's picture: every primitive sets uniforms of its own (camera, model, colours, widths), so
// another thread's values show up in whichever the race hits.
struct Scene {
    float r;
    float g;
    float b;
    double x;
    double y;
};

std::vector<uint8_t> drawScene(CGLPainter& painter, const Scene& s) {
    return drawOverlay(painter, kPainterContextsW, kPainterContextsH, 1.0, {0, 0, 0, 255}, [&] {
        painter.fillColor(s.r * 0.25f, s.g * 0.25f, s.b * 0.25f, 1.0f);
        painter.drawDot(s.x, s.y, 5.0, s.r, s.g, s.b);
        painter.drawRing(1.0 - s.x, s.y, 6.0, s.b, s.r, s.g);
        painter.drawLine(true, s.x, 0.1, 1.0 - s.x, 0.9, s.g, s.b, s.r, 1.0f, 3.0f);
        painter.drawCross(s.x, 1.0 - s.y, 4.0, s.r, s.b, s.g, 1.0f, 2.0f);
        painter.drawDashedLine(true, 0.1, s.y, 0.9, s.y, s.r, s.g, s.b, 1.0f, s.b, s.g, s.r, 1.0f);
    });
}

struct ThreadResult {
    bool ready = false;
    int mismatches = 0;
    GLuint solidProgram = 0;
};

}  // namespace

TEST(PainterContexts, TwoContextsDrawingAtOnceNeverSeeEachOthersUniforms) {
    FW_GL_CONTEXT_OR_SKIP();
    const std::array<Scene, 2> scenes = {Scene{1.0f, 0.0f, 0.0f, 0.25, 0.4}, Scene{0.0f, 0.5f, 1.0f, 0.7, 0.65}};
    std::array<ThreadResult, 2> results{};
    std::array<std::vector<uint8_t>, 2> references;
    std::array<std::unique_ptr<CGLPainter>, 2> painters;
    raceOnTwoSharedContexts(
        [&](int index) {
            painters[index] = std::make_unique<CGLPainter>();
            references[index] = drawScene(*painters[index], scenes[index]);
            results[index].solidProgram = CGLPainter::program(CGLPainter::PROG_SOLID);
        },
        [&](int index) {
            results[index].ready = !references[index].empty();
            for (int round = 0; round < kRounds && results[index].ready; ++round) {
                if (drawScene(*painters[index], scenes[index]) != references[index]) {
                    ++results[index].mismatches;
                }
            }
        },
        [&](int index) { painters[index].reset(); });

    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(results[i].ready) << "thread " << i << " has no context";
        EXPECT_EQ(results[i].mismatches, 0) << "thread " << i << ": pictures that differ from the one drawn alone";
        EXPECT_NE(results[i].solidProgram, 0u);
    }
    EXPECT_NE(results[0].solidProgram, results[1].solidProgram) << "each context draws with programs of its own";
}
