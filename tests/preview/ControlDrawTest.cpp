// The main preview's draw pass with its controls on a real off-screen device: the shown frame, the
// selected clip's frame and handles, and two reference lines, read back at probe pixels.

#include <gtest/gtest.h>

#include <vector>

#include "ControlBench.h"

namespace {

class PreviewDrawing : public ControlBench {};

}  // namespace

TEST_F(PreviewDrawing, TheSelectedClipsHandlesAndTwoReferenceLinesAreDrawnOverTheFrame) {
    constexpr int w = 160;
    constexpr int h = 90;
    open(w, h);
    // Corners at x 40.5 and 120.5, y 22.5 and 67.5 (pixel centres).
    MediaFileBlock* clip = addClip(80.5 / w, 45.0 / h, 80.0 / w, 45.0 / h);
    show({clip});
    mgr->setSelectedBlock(clip);
    // Line positions are fractions of the view: 80.5 / 90 puts the horizontal line on pixel row 80
    // and 20.5 / 160 the vertical one on column 20, where the probes below read.
    mgr->setRefLines({{true, 80.5 / h, 255, 0, 0}, {false, 20.5 / w, 0, 0, 255}});
    mgr->setRefLinesEnabled(true);

    auto* device = static_cast<EglGLDevice*>(mgr->getDevice());
    // One context is let go before the other is made current; the compile context comes back only
    // after the pixels are read and the GL objects deleted.
    ShaderCompiler::instance().doneCurrent();
    device->makeCurrent();
    GLuint texture = 0;
    GLuint framebuffer = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    device->doneCurrent();

    ASSERT_TRUE(device->displayCycleInto(framebuffer));

    device->makeCurrent();
    std::vector<uint8_t> pixels(static_cast<size_t>(w) * h * 4);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteTextures(1, &texture);
    device->doneCurrent();
    ShaderCompiler::instance().makeCurrent();

    struct Expect {
        int x;
        int y;
        Rgba colour;
        const char* what;
    };
    const Rgba green{0, 204, 0, 255};
    const Rgba blue{60, 157, 254, 255};
    // The box spans 40.5 to 120.5 across and 22.5 to 67.5 down, so handle 3 sits at the middle of
    // the bottom edge (80, 67) and handle 5 at the middle of the right edge (120, 45).
    for (const Expect& e : {Expect{40, 22, green, "handle 0"}, Expect{120, 67, blue, "handle 4"},
                            Expect{80, 67, blue, "handle 3"}, Expect{120, 45, blue, "handle 5"},
                            Expect{150, 80, Rgba{255, 0, 0, 255}, "horizontal line"},
                            Expect{20, 10, Rgba{0, 0, 255, 255}, "vertical line"}}) {
        const Rgba px = pixelAt(pixels, w, e.x, e.y);
        EXPECT_EQ(px.r, e.colour.r) << e.what;
        EXPECT_EQ(px.g, e.colour.g) << e.what;
        EXPECT_EQ(px.b, e.colour.b) << e.what;
    }
    // Away from the overlays the frame shows: its mid grey.
    const Rgba inside = pixelAt(pixels, w, 100, 40);
    // (100, 40) lies inside the clip but off its edges, its handles and both lines. The margin of
    // 8 allows for the YUV conversion; U and V of 128 carry no colour, so red and blue must match.
    EXPECT_NEAR(inside.g, 128, 8);
    EXPECT_EQ(inside.r, inside.b);
}
