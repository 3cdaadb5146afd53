// Frame buffers, textures, the texture pool, transformed drawing and blending.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "GlTestSupport.h"
#include "gl/CGLPainter.h"
#include "gl/FrameBufferObject.h"
#include "gl/TexturePool.h"
#include "gl/VideoTexture.h"
#include "frame/FrameNode.h"

extern "C" {
#include <libavutil/pixfmt.h>
}

namespace {

class Textures : public GlFixture {};

// Starts at -1 so that a query that wrote nothing is not mistaken for 0, the default framebuffer.
GLint boundFramebuffer() {
    GLint fb = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &fb);
    return fb;
}

// A filled RGBA texture of one colour.
void fillTexture(CGLPainter& painter, VideoTexture& texture, int w, int h, float r, float g, float b,
                 float a) {
    // Allocation leaves the texture empty. The clear done by bind supplies the whole picture,
    // without a draw call, and unbind(true) then marks it as filled.
    texture.allocateRGBA(w, h);
    FrameBufferObject fbo(&painter);
    fbo.bind(&texture, true, false, r, g, b, a);
    fbo.unbind(true);
}

}  // namespace

TEST_F(Textures, BindingRules) {
    FrameBufferObject fbo(&painter());
    EXPECT_EQ(boundFramebuffer(), 0);
    // A null texture is a valid target: bind succeeds and the default framebuffer stays bound.
    EXPECT_TRUE(fbo.bind(nullptr, true, false, 0, 0, 0, 1));
    EXPECT_EQ(boundFramebuffer(), 0);

    VideoTexture texture(false);
    texture.allocateRGBA(8, 4);
    // getTexture() gives 0 for as long as the picture counts as empty, although the storage is
    // there; mainTexture() names that storage.
    EXPECT_EQ(texture.getTexture(), 0u) << "empty after allocateRGBA";
    // The third argument asks for a depth-stencil buffer; the other tests here pass false for it.
    ASSERT_TRUE(fbo.bind(&texture, false, true, 0, 0, 0, 0));
    EXPECT_EQ(boundFramebuffer(), static_cast<GLint>(fbo.getId()));
    const GLuint depth = fbo.depthStencilBuffer();
    EXPECT_NE(depth, 0u);
    ASSERT_TRUE(fbo.bind(&texture, false, true, 0, 0, 0, 0));  // same texture and size: no re-attachment
    EXPECT_EQ(fbo.depthStencilBuffer(), depth);
    EXPECT_EQ(fbo.attachedTexture(), &texture);

    // Reallocated while still attached, so the next bind must notice the change of size from 8x4
    // to 6x3 although the texture object is the same.
    texture.allocateRGBA(6, 3);  // another size: the depth-stencil buffer is made anew
    ASSERT_TRUE(fbo.bind(&texture, false, true, 0, 0, 0, 0));
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 6);
    EXPECT_EQ(viewport[3], 3);
    GLint depthWidth = 0;
    // GL answers the width query for the bound renderbuffer, so the buffer is bound for it and the
    // binding put back to 0.
    glBindRenderbuffer(GL_RENDERBUFFER, fbo.depthStencilBuffer());
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_WIDTH, &depthWidth);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    EXPECT_EQ(depthWidth, 6);
    fbo.unbind(true);
    EXPECT_EQ(boundFramebuffer(), 0);
    // unbind(true) marks the picture as filled, so getTexture() now gives the real name, and the
    // frame buffer lets go of the texture.
    EXPECT_EQ(texture.getTexture(), texture.mainTexture());
    EXPECT_NE(texture.getTexture(), 0u);
    EXPECT_EQ(fbo.attachedTexture(), nullptr);
    texture.releaseGL();
}

TEST_F(Textures, KeepClearColourFlag) {
    FrameBufferObject fbo(&painter());
    fbo.setClearColor(0.1f, 0.2f, 0.3f, 1.0f);
    for (bool keep : {true, false}) {
        VideoTexture texture(false);
        texture.allocateRGBA(4, 4);
        texture.setKeepClearColor(keep);
        // Negative components select the colour stored by setClearColor instead of one given with
        // the call.
        ASSERT_TRUE(fbo.bind(&texture, true, false, -1, -1, -1, -1));
        fbo.unbind(true);
        std::vector<uint8_t> pixels = readTexture(&texture);
        Rgba p = pixelAt(pixels, 4, 1, 1);
        // 0.1 * 255 is 25.5 and 0.3 * 255 is 76.5, so either may round up or down; the tolerance
        // of 1 allows both.
        EXPECT_NEAR(p.r, 26, 1);
        EXPECT_NEAR(p.g, 51, 1);
        EXPECT_NEAR(p.b, 77, 1);
        // The flag touches alpha alone: red, green and blue are cleared to the same values either
        // way, but without it alpha becomes 0.
        EXPECT_EQ(p.a, keep ? 255 : 0);
        texture.releaseGL();
    }
}

TEST_F(Textures, ClearAndCopyTexture) {
    FrameBufferObject fbo(&painter());
    VideoTexture source(false);
    fillTexture(painter(), source, 5, 3, 1, 0, 0, 1);
    VideoTexture copy(false);
    // The copy has no storage yet: copyTexture gives it the source's size, fills it and leaves the
    // default framebuffer bound.
    fbo.copyTexture(&source, &copy);
    EXPECT_EQ(copy.getWidth(), 5);
    EXPECT_NE(copy.getTexture(), 0u);
    EXPECT_EQ(boundFramebuffer(), 0);
    // (4, 2) is the far corner of the 5x3 picture, so a copy that stopped short would show here.
    Rgba p = pixelAt(readTexture(&copy), 5, 4, 2);
    EXPECT_EQ(p.r, 255);
    EXPECT_EQ(p.g, 0);

    EXPECT_TRUE(fbo.clearTexture(&copy, 0, 1, 0, 1));
    EXPECT_EQ(copy.getTexture(), 0u) << "left empty";
    // clearTexture wrote the green but left the texture marked empty. setFilled changes only the
    // mark, so the pixels read next are those of the clear.
    copy.setFilled();
    Rgba q = pixelAt(readTexture(&copy), 5, 0, 0);
    EXPECT_EQ(q.g, 255);
    EXPECT_EQ(q.r, 0);
    source.releaseGL();
    copy.releaseGL();
}

TEST_F(Textures, PoolReusesLastInFirstOut) {
    TexturePool pool;
    VideoTexture* a = pool.acquire(false);
    VideoTexture* b = pool.acquire(true);
    VideoTexture* c = pool.acquire(false);
    EXPECT_TRUE(b->usesPbo());
    pool.release(a);
    // Releasing null must add nothing to the free list: the next acquire takes the last entry and
    // still has to get a.
    pool.release(nullptr);
    EXPECT_EQ(pool.acquire(true), a);
    // The texture was created without unpack buffers; the latest acquire decides the mode of a
    // reused one.
    EXPECT_TRUE(a->usesPbo());
    // Takes back all three textures at once without a release for each. They then come out as c,
    // b, a, the reverse of their creation, and the created count stays at 3.
    pool.recycleAll();
    EXPECT_EQ(pool.acquire(false), c) << "most recently created first";
    EXPECT_EQ(pool.acquire(false), b);
    EXPECT_EQ(pool.acquire(false), a);
    EXPECT_EQ(pool.createdCount(), 3u);
    // The free list is empty by now, so this request has to create the fourth texture.
    pool.acquire(false);
    EXPECT_EQ(pool.createdCount(), 4u);
}

TEST_F(Textures, PoolPreparesAFrameTree) {
    TexturePool pool;
    FrameNode* root = FrameNode::create(1.0);
    root->isGroup = true;
    FrameNode* media = FrameNode::create(1.0);
    media->frame = makeFrame(AV_PIX_FMT_NV12, 16, 8);
    fillYuv8(media->frame, 235, 128, 128);
    FrameNode* text = FrameNode::create(1.0);
    root->children = {media, text};
    FrameNode* input = FrameNode::create(1.0);
    // This node hangs below a group effect and not among the children, so the pool must walk both
    // lists to reach it.
    root->groupEffects.push_back(EffectLayer{nullptr, 0.5, 1.0, {input}});

    pool.prepareFrame(root);
    ASSERT_NE(root->getTexture(), nullptr);
    ASSERT_NE(media->getTexture(), nullptr);
    ASSERT_NE(text->getTexture(), nullptr);
    ASSERT_NE(input->getTexture(), nullptr);
    // The node with a frame gets a texture with unpack buffers and its picture is uploaded at
    // once; the text node has no frame and gets a texture that stays empty.
    EXPECT_TRUE(media->getTexture()->usesPbo());
    EXPECT_EQ(media->getTexture()->getLayout(), VTT_NV12);
    EXPECT_EQ(media->getTexture()->getWidth(), 16);
    EXPECT_EQ(text->getTexture()->getTexture(), 0u);
    std::vector<VideoTexture*> textures;
    // The pointers are collected while the tree still holds them: root, media, text and input make
    // 4. They go back to the pool before the nodes are deleted.
    root->collectTextures(textures);
    EXPECT_EQ(textures.size(), 4u);
    EXPECT_EQ(pool.createdCount(), 4u);
    for (VideoTexture* t : textures) {
        pool.release(t);
    }
    // deleteNode takes the pointer's address and sets it to null, so the caller keeps no dangling
    // root.
    FrameNode::deleteNode(&root);
    EXPECT_EQ(root, nullptr);
}

TEST_F(Textures, AsynchronousReadbackDeliversThePreviousFrame) {
    // Frame N starts its read-back; frame N-1's result is collected meanwhile.
    const float colours[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    // Each frame has a texture of its own, so drawing frame n leaves the pending read-back of
    // frame n-1 alone.
    VideoTexture frames[3] = {VideoTexture(false), VideoTexture(false), VideoTexture(false)};
    FrameBufferObject fbo(&painter());
    std::vector<uint8_t> out(4 * 2 * 4);
    VideoTexture* previous = nullptr;
    for (int n = 0; n < 3; ++n) {
        frames[n].allocateRGBA(4, 2);
        ASSERT_TRUE(fbo.bind(&frames[n], true, false, colours[n][0], colours[n][1], colours[n][2], 1));
        // Started before unbind, while the frame is still attached to the bound frame buffer.
        frames[n].beginReadback();
        fbo.unbind(true);
        // The first round has nothing to collect. Round 1 then reads the red frame and round 2 the
        // green one; the blue one serves the refusals below.
        if (previous != nullptr) {
            ASSERT_TRUE(previous->readPixels(out.data(), out.size()));
            Rgba p = pixelAt(out, 4, 0, 0);
            EXPECT_EQ(p.r, colours[n - 1][0] * 255);
            EXPECT_EQ(p.g, colours[n - 1][1] * 255);
            EXPECT_EQ(p.b, colours[n - 1][2] * 255);
        }
        previous = &frames[n];
    }
    VideoTexture never(false);
    EXPECT_FALSE(never.readPixels(out.data(), out.size())) << "nothing was read";
    EXPECT_FALSE(previous->readPixels(nullptr, out.size()));
    // Asks for 36 bytes where the 4x2 picture has 32. The refusal must come before any write,
    // since the vector holds only 32 as well.
    EXPECT_FALSE(previous->readPixels(out.data(), out.size() + 4)) << "more than the picture holds";
    // Junk values, never dereferenced: they show that a failed call itself sets the pointer to
    // null and the length to 0.
    uint8_t* bytes = reinterpret_cast<uint8_t*>(1);
    size_t length = 7;
    EXPECT_FALSE(never.readPixelsAlloc(&bytes, &length));
    EXPECT_EQ(bytes, nullptr);
    EXPECT_EQ(length, 0u);
    for (VideoTexture& t : frames) {
        t.releaseGL();
    }
}

TEST_F(Textures, ResetEmptiesAndUnknownFormatKeepsTheLayout) {
    VideoTexture texture(false);
    FrameNode node;
    node.frame = makeFrame(AV_PIX_FMT_YUV420P, 16, 8);
    fillYuv8(node.frame, 16, 128, 128);
    texture.upload(&node);
    EXPECT_EQ(texture.getLayout(), VTT_NV12);
    // The stride recorded is the frame's own line size, which may be larger than the picture's
    // width because of padding.
    EXPECT_EQ(texture.lineSizes()[0], node.frame->linesize[0]);

    FrameNode other;
    other.frame = makeFrame(AV_PIX_FMT_GRAY8, 4, 4);
    texture.upload(&other);
    // The layout is left over from the upload before, while the width already follows the new
    // frame.
    EXPECT_EQ(texture.getLayout(), VTT_NV12) << "an unlisted format converts nothing";
    EXPECT_EQ(texture.getWidth(), 4);

    FrameNode none;
    // A node without a frame empties the texture, so the earlier picture cannot be shown again.
    texture.upload(&none);
    EXPECT_EQ(texture.getTexture(), 0u);
    // Marked as filled first, because after the empty upload getTexture() would give 0 even if
    // reset did nothing.
    texture.setFilled();
    texture.reset();
    EXPECT_EQ(texture.getTexture(), 0u);
    texture.releaseGL();
}

TEST_F(Textures, DrawTransformedRotatesAndFills) {
    // A 1920x1080 picture, red, turned by 90 degrees fills a 1080x1920 target.
    VideoTexture source(false);
    fillTexture(painter(), source, 1920, 1080, 1, 0, 0, 1);
    int w = 1920;
    int h = 1080;
    VideoTexture target(false);
    // Width and height are exchanged here by hand, while w and h still describe the source;
    // drawTransformed swaps the variables themselves later.
    target.allocateRGBA(h, w);
    FrameBufferObject fbo(&painter());
    // The target is cleared to blue, so a pixel the turned picture misses has blue 255 and is
    // counted below.
    ASSERT_TRUE(fbo.bind(&target, true, false, 0, 0, 1, 1));
    // w and h are passed by reference and come back as the size after the turn: 1920x1080 becomes
    // 1080x1920.
    painter().drawTransformed(source.getTexture(), w, h, false, 90);
    fbo.unbind(true);
    EXPECT_EQ(w, 1080);
    EXPECT_EQ(h, 1920);
    std::vector<uint8_t> pixels = readTexture(&target);
    ASSERT_EQ(pixels.size(), 1080u * 1920u * 4u);
    // Counting gives one failure at the end instead of up to 2073600 separate ones.
    size_t notRed = 0;
    for (size_t i = 0; i < pixels.size(); i += 4) {
        notRed += (pixels[i] != 255 || pixels[i + 2] != 0) ? 1 : 0;
    }
    EXPECT_EQ(notRed, 0u);
    source.releaseGL();
    target.releaseGL();
}

TEST_F(Textures, DrawTransformedOrientation) {
    // A 4x2 picture: bottom row (GL row 0) black, top row white.
    VideoTexture source(false);
    source.allocateRGBA(4, 2);
    const uint8_t rows[2 * 4 * 4] = {0,   0,   0,   255, 0,   0,   0,   255, 0,   0,   0,
                                     255, 0,   0,   0,   255, 255, 255, 255, 255, 255, 255,
                                     255, 255, 255, 255, 255, 255, 255, 255, 255, 255};
    glBindTexture(GL_TEXTURE_2D, source.mainTexture());
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 4, 2, GL_RGBA, GL_UNSIGNED_BYTE, rows);
    glBindTexture(GL_TEXTURE_2D, 0);
    // The pixels were written straight through GL, which leaves the texture's own mark unchanged;
    // unmarked, getTexture() would give 0 to the draw below.
    source.setFilled();
    // Each row is a single colour, so a half turn and a vertical flip give the same result: white
    // moves to the bottom row.
    struct Case {
        bool flip;
        int angle;
        bool bottomWhite;
    } cases[] = {{false, 0, false}, {false, 180, true}, {true, 0, true}};
    for (const Case& c : cases) {
        // Fresh copies for each case, since drawTransformed can change them.
        int w = 4;
        int h = 2;
        VideoTexture target(false);
        target.allocateRGBA(4, 2);
        FrameBufferObject fbo(&painter());
        ASSERT_TRUE(fbo.bind(&target, true, false, 0, 0, 0, 1));
        painter().drawTransformed(source.getTexture(), w, h, c.flip, c.angle);
        fbo.unbind(true);
        EXPECT_EQ(w, 4);
        std::vector<uint8_t> pixels = readTexture(&target);
        EXPECT_EQ(pixelAt(pixels, 4, 1, 0).r, c.bottomWhite ? 255 : 0) << c.flip << " " << c.angle;
        EXPECT_EQ(pixelAt(pixels, 4, 1, 1).r, c.bottomWhite ? 0 : 255) << c.flip << " " << c.angle;
        target.releaseGL();
    }
    source.releaseGL();
}

TEST_F(Textures, BlendAtStrengthZeroAndOne) {
    VideoTexture src(false);
    VideoTexture tar(false);
    fillTexture(painter(), src, 4, 4, 0.2f, 0.4f, 0.6f, 1.0f);
    fillTexture(painter(), tar, 4, 4, 1.0f, 0.0f, 0.5f, 1.0f);
    struct Case {
        float strength;
        int r, g, b;
    } cases[] = {{0.0f, 51, 102, 153}, {1.0f, 255, 0, 128}};
    // Strength 0 gives the first texture and 1 the second. 0.2, 0.4 and 0.6 times 255 are 51, 102
    // and 153; 0.5 gives 127.5, hence the tolerance of 1.
    for (const Case& c : cases) {
        VideoTexture out(false);
        out.allocateRGBA(4, 4);
        FrameBufferObject fbo(&painter());
        ASSERT_TRUE(fbo.bind(&out, true, false, 0, 0, 0, 0));
        painter().blendTextures(src.getTexture(), tar.getTexture(), c.strength);
        fbo.unbind(true);
        Rgba p = pixelAt(readTexture(&out), 4, 2, 2);
        EXPECT_NEAR(p.r, c.r, 1) << c.strength;
        EXPECT_NEAR(p.g, c.g, 1) << c.strength;
        EXPECT_NEAR(p.b, c.b, 1) << c.strength;
        // The output was cleared with alpha 0, so 255 must come from the blend itself.
        EXPECT_EQ(p.a, 255);
        out.releaseGL();
    }
    src.releaseGL();
    tar.releaseGL();
}

// A texture keeps its storage while pictures of one size follow each other and is specified anew at
// another size or after a reset: every upload shows its own picture at its own size, with and without
// unpack buffers.
TEST_F(Textures, EachUploadShowsItsOwnPictureWhetherTheStorageIsKeptOrMadeAnew) {
    struct Step {
        int width;
        int height;
        int y;  // luma of a grey picture
        bool resetBefore;
    };
    // In order: first storage, same size kept, smaller size, back to the first size, the same size
    // after a reset, and kept once more.
    const Step steps[] = {{8, 4, 40, false}, {8, 4, 200, false}, {6, 2, 120, false},
                          {8, 4, 60, false}, {8, 4, 180, true},  {8, 4, 90, false}};
    for (const bool unpackBuffers : {false, true}) {
        SCOPED_TRACE(unpackBuffers ? "unpack buffers" : "direct uploads");
        // One texture lives through all six steps, so each upload meets the storage the step
        // before left behind.
        VideoTexture texture(unpackBuffers);
        VideoTexture target(false);
        FrameBufferObject fbo(&painter());
        for (const Step& step : steps) {
            SCOPED_TRACE(std::to_string(step.width) + "x" + std::to_string(step.height) + " luma " +
                         std::to_string(step.y));
            if (step.resetBefore) {
                texture.reset();
            }
            FrameNode node;
            node.frame = makeFrame(AV_PIX_FMT_YUV420P, step.width, step.height);
            fillYuv8(node.frame, step.y, 128, 128);
            texture.upload(&node);
            // Called in both modes, so it must also be harmless for a texture that uploads
            // directly.
            texture.finishPboUpload();
            glBindTexture(GL_TEXTURE_2D, texture.yTexture());
            GLint width = 0;
            GLint height = 0;
            // The size is asked of GL for the luma texture itself, so storage left at an earlier
            // size shows even if the object's own fields are right.
            glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
            glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
            glBindTexture(GL_TEXTURE_2D, 0);
            EXPECT_EQ(width, step.width);
            EXPECT_EQ(height, step.height);
            target.allocateRGBA(step.width, step.height);
            // Cleared to red, so a pixel the program does not draw fails against the grey
            // expected.
            ASSERT_TRUE(fbo.bind(&target, true, false, 1.0f, 0.0f, 0.0f, 1.0f));
            painter().drawNv12(texture.yTexture(), texture.uTexture(), node.colour);
            fbo.unbind(true);
            const std::vector<uint8_t> pixels = readTexture(&target);
            // Limited-range grey: (y - 16) * 255 / 219 on every channel.
            const int expected = (step.y - 16) * 255 / 219;
            // Opposite corners are probed, so a picture that covers only part of the target is
            // noticed.
            for (const auto& [x, y] : {std::pair{0, 0}, std::pair{step.width - 1, step.height - 1}}) {
                const Rgba c = pixelAt(pixels, step.width, x, y);
                EXPECT_NEAR(c.r, expected, 2) << x << "," << y;
                EXPECT_NEAR(c.g, expected, 2);
                EXPECT_NEAR(c.b, expected, 2);
            }
            // The node ends with this step while the texture lives on, so it is left holding none.
            node.setTexture(nullptr);
        }
        target.releaseGL();
        texture.releaseGL();
    }
}
