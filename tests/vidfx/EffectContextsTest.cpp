// One effect drawn by two GL contexts at the same time on two threads, as the preview and an export
// do when both show the same transition: the effect's program belongs to the whole share group, so
// each draw must show its own item's values whatever the other thread sets meanwhile.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "EffectGlTest.h"
#include "EffectTestDoubles.h"
#include "gl/CGLPainter.h"
#include "gl/SharedEffectDraw.h"

namespace {

constexpr int kW = 16;
constexpr int kH = 9;
constexpr int kRounds = 300;

// Three of the item's uniforms as colours; each is set before the draw on every pass.
const char* const kThreeUniforms = R"(#version 330
uniform float uDeviation;
uniform int uSize;
uniform vec2 uCentre;
in vec2 texuv;
out vec4 out_color;
void main() { out_color = vec4(uDeviation, float(uSize) / 10.0, uCentre.x, 1.0); }
)";

struct Values {
    double deviation;
    int size;
    double centreX;
};

struct ThreadResult {
    bool ready = false;
    int mismatches = 0;
};

// A float target of its own in the thread's context, drawn into and read back.
class ThreadTarget {
public:
    ThreadTarget() {
        glGenTextures(1, &texture_);
        glBindTexture(GL_TEXTURE_2D, texture_);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, kW, kH, 0, GL_RGBA, GL_FLOAT, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glGenFramebuffers(1, &framebuffer_);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture_, 0);
        complete_ = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    ~ThreadTarget() {
        glDeleteFramebuffers(1, &framebuffer_);
        glDeleteTextures(1, &texture_);
    }
    bool complete() const { return complete_; }
    // Draws `item` over a cleared target and reads the middle pixel.
    std::array<float, 4> draw(IItemVideoEffect& item, GLuint vertexArray) {
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer_);
        glViewport(0, 0, kW, kH);
        const float sentinel[] = {-1.0f, -1.0f, -1.0f, -1.0f};
        glClearBufferfv(GL_COLOR, 0, sentinel);
        DrawSharedEffect(item, framebuffer_, vertexArray, {texture_}, 0.5, 2.0, kW, kH);
        std::array<float, 4> pixel{};
        glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
        glReadPixels(kW / 2, kH / 2, 1, 1, GL_RGBA, GL_FLOAT, pixel.data());
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return pixel;
    }

private:
    GLuint texture_ = 0;
    GLuint framebuffer_ = 0;
    bool complete_ = false;
};

bool Shows(const std::array<float, 4>& pixel, const Values& v) {
    return std::abs(pixel[0] - v.deviation) < 1e-4 && std::abs(pixel[1] - v.size / 10.0) < 1e-4 &&
           std::abs(pixel[2] - v.centreX) < 1e-4;
}

}  // namespace

class EffectContexts : public EffectGlTest {};

TEST_F(EffectContexts, TwoContextsDrawingOneEffectAtOnceEachShowTheirOwnItem) {
    PropertyFilter filter(VE_TYPE_FILTER, kThreeUniforms);
    filter.init("test", "");  // built once, in the compile context, for the whole share group
    ASSERT_NE(filter.getProgram(), 0u);
    const std::array<Values, 2> values = {Values{0.2, 2, 0.1}, Values{0.8, 8, 0.9}};
    std::array<std::unique_ptr<IItemVideoEffect>, 2> items;
    for (size_t i = 0; i < items.size(); ++i) {
        items[i].reset(filter.createItemVideoEffect());
        const auto properties = items[i]->getUniversalProperties();
        ASSERT_GE(properties.size(), 4u);
        ASSERT_TRUE(properties[0]->setDbl(values[i].deviation, nullptr));
        ASSERT_TRUE(properties[2]->setInt(values[i].size, nullptr));
        ASSERT_TRUE(properties[3]->setVec2(values[i].centreX, 0.5, nullptr));
    }

    std::array<ThreadResult, 2> results{};
    std::array<std::unique_ptr<CGLPainter>, 2> painters;  // each context's own quad
    std::array<std::unique_ptr<ThreadTarget>, 2> targets;
    raceOnTwoSharedContexts(
        [&](int index) {
            painters[index] = std::make_unique<CGLPainter>();
            targets[index] = std::make_unique<ThreadTarget>();
        },
        [&](int index) {
            results[index].ready = targets[index]->complete();
            for (int round = 0; round < kRounds && results[index].ready; ++round) {
                if (!Shows(targets[index]->draw(*items[index], painters[index]->quadVertexArray()), values[index])) {
                    ++results[index].mismatches;
                }
            }
        },
        [&](int index) {
            targets[index].reset();
            painters[index].reset();
        });

    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(results[i].ready) << "thread " << i << " has no context";
        EXPECT_EQ(results[i].mismatches, 0) << "thread " << i << ": draws that showed the other item's values";
    }
}
