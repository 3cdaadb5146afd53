// The preview's short way for an untouched clip, over real GL (EGL surfaceless on llvmpipe) and the
// clips' real attribute chain: a tree that shows one clip's picture unchanged is converted once,
// straight into the output, and comes out as the clip chain's full composite does; every other tree
// still goes through the chain.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "CountingChain.h"
#include "GlTestSupport.h"
#include "attr/AttributeRenderChain.h"
#include "attr/CVideoAttribute.h"
#include "frame/CColorParameter.h"
#include "frame/FrameNode.h"
#include "gl/CFrameRenderer.h"
#include "gl/VideoTexture.h"
#include "support/MediaFixtures.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

namespace {

constexpr int kUnchangedClipRenderW = 64;
constexpr int kUnchangedClipRenderH = 36;

class UnchangedClipRender : public GlFixture {
protected:
    void TearDown() override {
        if (current_) {
            for (auto& texture : textures_) {
                texture->releaseGL();
            }
            renderers_.clear();
        }
        for (FrameNode* node : roots_) {
            FrameNode::deleteNode(&node);
        }
        GlFixture::TearDown();
    }

    CFrameRenderer& renderer(bool shortWay, CountingChain** chainOut, bool readBack = false) {
        auto chain = std::make_unique<CountingChain>(ShortWays{shortWay, false, false});
        *chainOut = chain.get();
        renderers_.push_back(std::make_unique<CFrameRenderer>(readBack, std::move(chain)));
        renderers_.back()->setCanvasSize(kUnchangedClipRenderW, kUnchangedClipRenderH);
        return *renderers_.back();
    }
    // A media node holding `frame`, uploaded into a texture of its own.
    FrameNode* media(AVFrame* frame) {
        auto* node = new FrameNode();
        node->frame = frame;
        textures_.push_back(std::make_unique<VideoTexture>(false));
        node->setTexture(textures_.back().get());
        node->getTexture()->upload(node);
        return node;
    }
    FrameNode* root(FrameNode* node) {
        roots_.push_back(node);
        return node;
    }
    AVFrame* testsrc2(int width, int height) {
        AVFrame* frame = testsrc2Frame(AV_PIX_FMT_YUV420P, width, height, folder_.Path());
        EXPECT_NE(frame, nullptr);
        return frame;
    }
    // The output of `tree` drawn at (width, height) by the short way and by the full chain, with the
    // number of chain renders each took.
    struct Both {
        std::vector<uint8_t> shortWay;
        std::vector<uint8_t> chain;
        int shortWayRenders = -1;
        int chainRenders = -1;
    };
    Both drawBoth(FrameNode* tree, int width, int height) {
        Both both;
        CountingChain* fast = nullptr;
        CFrameRenderer& direct = renderer(true, &fast);
        EXPECT_TRUE(direct.render(tree, width, height, {}, 1.0));
        both.shortWay = readTexture(direct.getOutputTexture());
        both.shortWayRenders = fast->renders;
        CountingChain* full = nullptr;
        CFrameRenderer& composited = renderer(false, &full);
        EXPECT_TRUE(composited.render(tree, width, height, {}, 1.0));
        both.chain = readTexture(composited.getOutputTexture());
        both.chainRenders = full->renders;
        EXPECT_EQ(direct.getOutputTexture()->getWidth(), width);
        EXPECT_EQ(direct.getOutputTexture()->getHeight(), height);
        return both;
    }

    fwtest::TempFolder folder_;
    std::vector<std::unique_ptr<CFrameRenderer>> renderers_;
    std::vector<std::unique_ptr<VideoTexture>> textures_;
    std::vector<FrameNode*> roots_;
};

// The short way draws what the chain's passes draw: exactly where both resample alike, and within a
// few levels of one linear pass on smooth pictures where the chain resampled twice (a picture decoded
// at the view's size on a larger canvas is shown texel for pixel instead of magnified to the canvas
// and reduced again).
TEST_F(UnchangedClipRender, AnUntouchedClipIsConvertedOnceAndMatchesTheChain) {
    FW_GL_CONTEXT_OR_SKIP();
    struct Case {
        const char* name;
        std::function<FrameNode*()> tree;
        int viewWidth;
        int viewHeight;
        int largest;   // the largest channel difference allowed
        double mean;   // the mean channel difference allowed
    };
    const Case cases[] = {
        {"a real testsrc2 picture at the canvas size, view of the canvas size",
         [&] { return media(testsrc2(kUnchangedClipRenderW, kUnchangedClipRenderH)); }, kUnchangedClipRenderW, kUnchangedClipRenderH, 1, 0.05},
        {"a smooth picture in a view of half the canvas",
         [&] { return media(gradientFrame(AV_PIX_FMT_YUV420P, kUnchangedClipRenderW, kUnchangedClipRenderH)); }, kUnchangedClipRenderW / 2, kUnchangedClipRenderH / 2, 4, 1.0},
        {"a smooth picture decoded at the view's size on a larger canvas",
         [&] { return media(gradientFrame(AV_PIX_FMT_YUV420P, kUnchangedClipRenderW / 2, kUnchangedClipRenderH / 2)); }, kUnchangedClipRenderW / 2, kUnchangedClipRenderH / 2, 4, 1.0},
        {"a smooth picture magnified to a larger view",
         [&] { return media(gradientFrame(AV_PIX_FMT_YUV420P, kUnchangedClipRenderW / 2, kUnchangedClipRenderH / 2)); }, kUnchangedClipRenderW, kUnchangedClipRenderH, 4, 1.0},
        {"a flat NV12 picture",
         [&] {
             AVFrame* frame = makeFrame(AV_PIX_FMT_NV12, kUnchangedClipRenderW, kUnchangedClipRenderH);
             fillYuv8(frame, 81, 90, 240);
             return media(frame);
         },
         kUnchangedClipRenderW, kUnchangedClipRenderH, 1, 0.05},
        {"a flat full-range BT.601 picture",
         [&] {
             AVFrame* frame = makeFrame(AV_PIX_FMT_YUV420P, kUnchangedClipRenderW, kUnchangedClipRenderH);
             fillYuv8(frame, 200, 60, 180);
             FrameNode* node = media(frame);
             node->colour.matrix = AVCOL_SPC_BT470BG;
             node->colour.range = AVCOL_RANGE_JPEG;
             return node;
         },
         kUnchangedClipRenderW, kUnchangedClipRenderH, 1, 0.05},
        {"a flat 10-bit picture",
         [&] {
             AVFrame* frame = makeFrame(AV_PIX_FMT_YUV420P10LE, kUnchangedClipRenderW, kUnchangedClipRenderH);
             fillYuv10(frame, 500, 300, 700);
             return media(frame);
         },
         kUnchangedClipRenderW, kUnchangedClipRenderH, 1, 0.05},
        {"a group of one untouched clip",
         [&] {
             auto* group = new FrameNode();
             group->isGroup = true;
             group->children.push_back(media(testsrc2(kUnchangedClipRenderW, kUnchangedClipRenderH)));
             textures_.push_back(std::make_unique<VideoTexture>(false));
             group->setTexture(textures_.back().get());
             return group;
         },
         kUnchangedClipRenderW, kUnchangedClipRenderH, 1, 0.05},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FrameNode* tree = root(c.tree());
        const Both both = drawBoth(tree, c.viewWidth, c.viewHeight);
        EXPECT_EQ(both.shortWayRenders, 0) << "the short way ran the chain";
        EXPECT_GE(both.chainRenders, 1);
        const PictureDifference d = comparePictures(both.shortWay, both.chain);
        EXPECT_LE(d.largest, c.largest);
        EXPECT_LE(d.mean, c.mean);
        // Opaque over the whole output, as the chain's picture blended over the cleared output is.
        for (size_t i = 3; i < both.shortWay.size(); i += 4) {
            ASSERT_EQ(both.shortWay[i], 255) << "pixel " << i / 4;
        }
    }
}

// Trees the short way must leave to the chain: each of them changes the picture, places it elsewhere
// or resamples it in a way one linear pass would not.
TEST_F(UnchangedClipRender, EveryOtherTreeGoesThroughTheChain) {
    FW_GL_CONTEXT_OR_SKIP();
    CVideoAttribute moved(nullptr, 0);
    moved.initBaseInfo(false, kUnchangedClipRenderW, kUnchangedClipRenderH, {kUnchangedClipRenderW, kUnchangedClipRenderH}, 0);
    moved.setPos(nullptr, 0.3, 0.5);
    CVideoAttribute halfOpaque(nullptr, 0);
    halfOpaque.initBaseInfo(false, kUnchangedClipRenderW, kUnchangedClipRenderH, {kUnchangedClipRenderW, kUnchangedClipRenderH}, 0);
    halfOpaque.setBlendOpacity(nullptr, 0.5);
    struct Case {
        const char* name;
        std::function<FrameNode*()> tree;
        int viewWidth;
        int viewHeight;
        int ctrlMask;
        bool readBack;
    };
    auto plain = [&] { return media(testsrc2(kUnchangedClipRenderW, kUnchangedClipRenderH)); };
    const Case cases[] = {
        {"moved by its transform",
         [&] {
             FrameNode* node = plain();
             node->videoAttribute = &moved;
             return node;
         },
         kUnchangedClipRenderW, kUnchangedClipRenderH, 0xffff, false},
        {"half opaque",
         [&] {
             FrameNode* node = plain();
             node->videoAttribute = &halfOpaque;
             return node;
         },
         kUnchangedClipRenderW, kUnchangedClipRenderH, 0xffff, false},
        {"rotated by its stream",
         [&] {
             FrameNode* node = plain();
             node->rotation = 90;
             return node;
         },
         kUnchangedClipRenderW, kUnchangedClipRenderH, 0xffff, false},
        {"an RGBA picture", [&] { return media(makeFrame(AV_PIX_FMT_RGBA, kUnchangedClipRenderW, kUnchangedClipRenderH)); }, kUnchangedClipRenderW, kUnchangedClipRenderH, 0xffff, false},
        {"larger than the canvas", [&] { return media(testsrc2(kUnchangedClipRenderW * 2, kUnchangedClipRenderH * 2)); }, kUnchangedClipRenderW, kUnchangedClipRenderH, 0xffff, false},
        {"magnified more than twice", [&] { return media(testsrc2(kUnchangedClipRenderW / 4, kUnchangedClipRenderH / 4)); }, kUnchangedClipRenderW, kUnchangedClipRenderH, 0xffff, false},
        {"under a control mask", plain, kUnchangedClipRenderW, kUnchangedClipRenderH, 0x1, false},
        {"for an export's read-back", plain, kUnchangedClipRenderW, kUnchangedClipRenderH, 0xffff, true},
        {"a group of two",
         [&] {
             auto* group = new FrameNode();
             group->isGroup = true;
             group->children = {plain(), plain()};
             textures_.push_back(std::make_unique<VideoTexture>(false));
             group->setTexture(textures_.back().get());
             return group;
         },
         kUnchangedClipRenderW, kUnchangedClipRenderH, 0xffff, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FrameNode* tree = root(c.tree());
        CountingChain* chain = nullptr;
        CFrameRenderer& r = renderer(true, &chain, c.readBack);
        r.setCtrlMask(c.ctrlMask);
        EXPECT_TRUE(r.render(tree, c.viewWidth, c.viewHeight, {}, 1.0));
        EXPECT_GE(chain->renders, 1);
    }
}

// A clip cropped to the middle of its picture, the window in the canvas's shape, is drawn from a view
// of its decoded samples: the window at the view's size, or enlarged once on the processor, as the
// chain's conversion, texel-for-texel crop and linear enlargement draw it (within a few levels of
// one linear resampling on smooth pictures). Crops off the middle, off even pixels or of another
// shape, and the export's read-back, go through the chain.
TEST_F(UnchangedClipRender, AClipCroppedToItsMiddleIsDrawnFromItsDecodedWindow) {
    FW_GL_CONTEXT_OR_SKIP();
    CVideoAttribute::createBuiltinPrograms();
    constexpr int kCanvasW = 64;
    constexpr int kCanvasH = 40;
    std::vector<std::unique_ptr<CVideoAttribute>> attributes;
    // The clip's attribute as the player sets it up, then cropped as the crop editor crops it.
    auto cropped = [&](int width, int height, bool offMiddle = false) {
        attributes.push_back(std::make_unique<CVideoAttribute>(nullptr, 0));
        CVideoAttribute& a = *attributes.back();
        a.initBaseInfo(false, kCanvasW, kCanvasH, {kCanvasW, kCanvasH}, 0);
        a.startCrop(nullptr, nullptr, nullptr, nullptr, true);
        a.setCropWidth(-1.0, width);
        a.setCropHeight(-1.0, height);
        if (offMiddle) {
            double x = 0, y = 0, xMin = 0, xMax = 0, yMin = 0, yMax = 0;
            a.getCropPos(&x, &y, &xMin, &xMax, &yMin, &yMax, -1.0);
            a.setCropPos(-1.0, xMin, yMin);
        }
        a.stopCrop();
        return &a;
    };
    auto clip = [&](AVFrame* frame, CVideoAttribute* a) {
        FrameNode* node = media(frame);
        node->videoAttribute = a;
        return root(node);
    };
    auto draw = [&](FrameNode* tree, bool shortWay, bool readBack, int width, int height, int* renders) {
        CountingChain* chain = nullptr;
        CFrameRenderer& r = renderer(shortWay, &chain, readBack);
        r.setCanvasSize(kCanvasW, kCanvasH);
        EXPECT_TRUE(r.render(tree, width, height, {}, 1.0));
        if (readBack) {
            EXPECT_TRUE(r.render(tree, width, height, {}, 1.0));
        }
        *renders = chain->renders;
        return readTexture(r.getOutputTexture());
    };
    struct Drawn {
        const char* name;
        AVFrame* frame;
        int cropWidth;
        int cropHeight;
        int viewWidth;
        int viewHeight;
    };
    const Drawn drawn[] = {
        {"a smooth picture cropped to its middle half, enlarged twice",
         gradientFrame(AV_PIX_FMT_YUV420P, kCanvasW, kCanvasH), 32, 20, kCanvasW, kCanvasH},
        {"a smooth NV12 picture cropped to its middle half, enlarged twice",
         gradientFrame(AV_PIX_FMT_NV12, kCanvasW, kCanvasH, true), 32, 20, kCanvasW, kCanvasH},
        {"a smooth picture cropped to its middle half in a view of the window's size",
         gradientFrame(AV_PIX_FMT_YUV420P, kCanvasW, kCanvasH), 32, 20, 32, 20},
    };
    for (const Drawn& c : drawn) {
        SCOPED_TRACE(c.name);
        FrameNode* tree = clip(c.frame, cropped(c.cropWidth, c.cropHeight));
        int fast = -1;
        int full = -1;
        const std::vector<uint8_t> shortWay = draw(tree, true, false, c.viewWidth, c.viewHeight, &fast);
        const std::vector<uint8_t> chain = draw(tree, false, false, c.viewWidth, c.viewHeight, &full);
        EXPECT_EQ(fast, 0) << "the short way ran the chain";
        EXPECT_GE(full, 1);
        // The window of a gradient across the picture, enlarged, has its levels twice as far apart
        // as the picture has them: a level more than the untouched clip's enlargement differs by.
        const PictureDifference d = comparePictures(shortWay, chain);
        EXPECT_LE(d.largest, 5);
        EXPECT_LE(d.mean, 1.0);
        for (size_t i = 3; i < shortWay.size(); i += 4) {
            ASSERT_EQ(shortWay[i], 255) << "pixel " << i / 4;
        }
        // The crop shows: the whole picture drawn alike differs.
        int plainRenders = -1;
        FrameNode* whole = clip(av_frame_clone(c.frame), nullptr);
        EXPECT_GT(comparePictures(draw(whole, true, false, c.viewWidth, c.viewHeight, &plainRenders), shortWay).mean,
                  4.0);
    }
    struct Kept {
        const char* name;
        int cropWidth;
        int cropHeight;
        bool offMiddle;
        bool readBack;
    };
    const Kept kept[] = {
        {"cropped off the middle", 32, 20, true, false},
        {"cropped off even pixels", 40, 25, false, false},
        {"cropped to another shape", 32, 32, false, false},
        {"cropped for an export's read-back", 32, 20, false, true},
    };
    for (const Kept& c : kept) {
        SCOPED_TRACE(c.name);
        FrameNode* tree = clip(gradientFrame(AV_PIX_FMT_YUV420P, kCanvasW, kCanvasH),
                               cropped(c.cropWidth, c.cropHeight, c.offMiddle));
        int renders = -1;
        draw(tree, true, c.readBack, kCanvasW, kCanvasH, &renders);
        EXPECT_GE(renders, 1);
    }
}

// A tree for the chain after an untouched clip: the output is cleared again, so nothing of the
// earlier picture shows through the clear pixels of the next one.
TEST_F(UnchangedClipRender, AChainFrameAfterAShortWayFrameStartsFromTheClearedOutput) {
    FW_GL_CONTEXT_OR_SKIP();
    CountingChain* chain = nullptr;
    CFrameRenderer& r = renderer(true, &chain);
    r.setClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    AVFrame* white = makeFrame(AV_PIX_FMT_YUV420P, kUnchangedClipRenderW, kUnchangedClipRenderH);
    fillYuv8(white, 235, 128, 128);
    ASSERT_TRUE(r.render(root(media(white)), kUnchangedClipRenderW, kUnchangedClipRenderH, {}, 1.0));
    EXPECT_EQ(chain->renders, 0);
    EXPECT_GT(pixelAt(readTexture(r.getOutputTexture()), kUnchangedClipRenderW, 1, 1).r, 240);
    // A clear RGBA picture: the chain's way, blended over the output.
    AVFrame* clear = makeFrame(AV_PIX_FMT_RGBA, kUnchangedClipRenderW, kUnchangedClipRenderH);
    for (int y = 0; y < kUnchangedClipRenderH; ++y) {
        std::fill_n(clear->data[0] + static_cast<ptrdiff_t>(y) * clear->linesize[0], kUnchangedClipRenderW * 4, uint8_t{0});
    }
    ASSERT_TRUE(r.render(root(media(clear)), kUnchangedClipRenderW, kUnchangedClipRenderH, {}, 1.0));
    EXPECT_EQ(chain->renders, 1);
    const std::vector<uint8_t> pixels = readTexture(r.getOutputTexture());
    for (const auto& [x, y] : {std::pair{1, 1}, std::pair{kUnchangedClipRenderW / 2, kUnchangedClipRenderH / 2}, std::pair{kUnchangedClipRenderW - 1, kUnchangedClipRenderH - 1}}) {
        const Rgba c = pixelAt(pixels, kUnchangedClipRenderW, x, y);
        EXPECT_LT(c.r, 16) << x << "," << y << ": the earlier picture shows through";
        EXPECT_EQ(c.a, 255);
    }
}

}  // namespace
