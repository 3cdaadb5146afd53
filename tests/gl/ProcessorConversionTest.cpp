// The preview's processor conversion of an 8-bit 4:2:0 picture shown at its own size (or enlarged
// onto an output of its shape up to twice its size), over real GL
// (EGL surfaceless on llvmpipe): it fills the output with what the painter's NV12 program draws texel
// for pixel, for real testsrc2 pictures and for noise (the hardest case for the chroma filter), in
// every 8-bit layout and colour description the program reads; the renderer takes it for an untouched
// clip of the output's size or one it enlarges linearly, and leaves every other picture to the program.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "GlTestSupport.h"
#include "attr/AttributeRenderChain.h"
#include "frame/CColorParameter.h"
#include "frame/FrameNode.h"
#include "gl/CFrameRenderer.h"
#include "gl/FrameBufferObject.h"
#include "gl/VideoTexture.h"
#include "gl/YuvToRgba.h"
#include "gl/color_util.h"
#include "support/MediaFixtures.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

namespace {

class ProcessorConversion : public GlFixture {
protected:
    void TearDown() override {
        if (current_) {
            for (auto& texture : textures_) {
                texture->releaseGL();
            }
            renderers_.clear();
        }
        for (FrameNode* node : nodes_) {
            FrameNode::deleteNode(&node);
        }
        GlFixture::TearDown();
    }

    VideoTexture* texture() {
        textures_.push_back(std::make_unique<VideoTexture>(false));
        return textures_.back().get();
    }
    FrameNode* media(AVFrame* frame, const CColorParameter& colour) {
        auto* node = new FrameNode();
        node->frame = frame;
        node->colour = colour;
        node->setTexture(texture());
        node->getTexture()->upload(node);
        nodes_.push_back(node);
        return node;
    }
    // What the NV12 program draws from the node's uploaded planes into an output of the frame's size
    // (or of width x height: it samples the planes linearly over the whole output).
    std::vector<uint8_t> drawnByProgram(FrameNode* node, int width = 0, int height = 0) {
        VideoTexture* target = texture();
        target->allocateRGBA(width > 0 ? width : node->frame->width, height > 0 ? height : node->frame->height);
        FrameBufferObject fbo(&painter());
        std::vector<uint8_t> pixels;
        if (fbo.bind(target, true, false, 0, 0, 0, 1)) {
            painter().drawNv12(node->getTexture()->yTexture(), node->getTexture()->uTexture(),
                               eightBitColour(node->colour, node->frame->format));
            fbo.unbind(true);
            pixels = readTexture(target);
        }
        return pixels;
    }
    std::vector<uint8_t> convertedOnProcessor(FrameNode* node) {
        VideoTexture* target = texture();
        target->allocateRGBA(node->frame->width, node->frame->height);
        EXPECT_TRUE(target->fillFromYuv(node->frame, eightBitColour(node->colour, node->frame->format)));
        EXPECT_FALSE(target->isEmpty());
        return readTexture(target);
    }
    CFrameRenderer& renderer(int canvasWidth, int canvasHeight) {
        renderers_.push_back(std::make_unique<CFrameRenderer>(false, AttributeRenderChain::make()));
        renderers_.back()->setCanvasSize(canvasWidth, canvasHeight);
        return *renderers_.back();
    }

    fwtest::TempFolder folder_;
    std::vector<std::unique_ptr<CFrameRenderer>> renderers_;
    std::vector<std::unique_ptr<VideoTexture>> textures_;
    std::vector<FrameNode*> nodes_;
};

TEST_F(ProcessorConversion, MatchesTheNv12ProgramTexelForPixel) {
    FW_GL_CONTEXT_OR_SKIP();
    struct Case {
        const char* name;
        std::function<AVFrame*()> frame;
        CColorParameter colour;
    };
    const Case cases[] = {
        {"a real full-HD testsrc2 picture, undescribed (BT.709, limited)",
         [&] { return testsrc2Frame(AV_PIX_FMT_YUV420P, 1920, 1080, folder_.Path()); }, CColorParameter()},
        {"a real testsrc2 picture in a J format (full range)",
         [&] { return testsrc2Frame(AV_PIX_FMT_YUVJ420P, 320, 180, folder_.Path()); }, CColorParameter()},
        {"planar noise, BT.709 limited", [] { return noiseFrame(AV_PIX_FMT_YUV420P, 66, 38, 1); },
         described(AVCOL_SPC_BT709, AVCOL_RANGE_MPEG)},
        {"planar noise, BT.601 full range", [] { return noiseFrame(AV_PIX_FMT_YUV420P, 66, 38, 2); },
         described(AVCOL_SPC_BT470BG, AVCOL_RANGE_JPEG)},
        {"NV12 noise, BT.2020 limited", [] { return noiseFrame(AV_PIX_FMT_NV12, 66, 38, 3); },
         described(AVCOL_SPC_BT2020_NCL, AVCOL_RANGE_MPEG)},
        {"a two-pixel-high strip of noise (every row at an edge)",
         [] { return noiseFrame(AV_PIX_FMT_YUV420P, 40, 2, 4); }, CColorParameter()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AVFrame* frame = c.frame();
        ASSERT_NE(frame, nullptr);
        FrameNode* node = media(frame, c.colour);
        const std::vector<uint8_t> program = drawnByProgram(node);
        const std::vector<uint8_t> processor = convertedOnProcessor(node);
        ASSERT_EQ(program.size(), static_cast<size_t>(frame->width) * frame->height * 4);
        const PictureDifference d = comparePictures(processor, program);
        EXPECT_LE(d.largest, 1);
        EXPECT_LE(d.mean, 0.05);
        for (size_t i = 3; i < processor.size(); i += 4) {
            ASSERT_EQ(processor[i], 255) << "pixel " << i / 4;
        }
        // The plain loops (processors without AVX2) draw the same bytes as the AVX2 ones.
        yuvrgba::setAvx2Allowed(false);
        const std::vector<uint8_t> plain = convertedOnProcessor(node);
        yuvrgba::setAvx2Allowed(true);
        EXPECT_TRUE(plain == processor);
    }
}

TEST_F(ProcessorConversion, RefusesWhatItCannotConvertAndLeavesThePicture) {
    FW_GL_CONTEXT_OR_SKIP();
    struct Case {
        const char* name;
        int format;
        int width;
        int height;
        int pictureWidth;
        int pictureHeight;
    };
    const Case cases[] = {
        {"an odd width", AV_PIX_FMT_YUV420P, 33, 18, 33, 18},
        {"an odd height", AV_PIX_FMT_YUV420P, 32, 17, 32, 17},
        {"a picture of another size", AV_PIX_FMT_YUV420P, 32, 18, 64, 36},
        {"10-bit samples", AV_PIX_FMT_YUV420P10LE, 32, 18, 32, 18},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AVFrame* frame = makeFrame(c.format, c.width, c.height);
        if (c.format == AV_PIX_FMT_YUV420P10LE) {
            fillYuv10(frame, 500, 300, 700);
        } else {
            fillYuv8(frame, 81, 90, 240);
        }
        FrameNode* node = media(frame, CColorParameter());
        VideoTexture* target = texture();
        target->allocateRGBA(c.pictureWidth, c.pictureHeight);
        EXPECT_FALSE(target->fillFromYuv(frame, CColorParameter()));
        EXPECT_TRUE(target->isEmpty()) << "a refused picture must not count as drawn";
        (void)node;
    }
    // The rows asked for must lie inside the picture, and the rows given room for a whole row.
    AVFrame* frame = makeFrame(AV_PIX_FMT_YUV420P, 8, 4);
    fillYuv8(frame, 81, 90, 240);
    media(frame, CColorParameter());
    std::vector<uint8_t> rows(8 * 4 * 4, 7);
    const std::array<float, 16> matrix = getYuvToRgbMatrix(MATRIX_BT709, RANGE_LIMITED);
    EXPECT_FALSE(yuvrgba::convert(frame, matrix, rows.data(), 32, 3, 2));
    EXPECT_FALSE(yuvrgba::convert(frame, matrix, rows.data(), 31, 0, 4));
    EXPECT_FALSE(yuvrgba::convert(nullptr, matrix, rows.data(), 32, 0, 4));
    EXPECT_TRUE(std::all_of(rows.begin(), rows.end(), [](uint8_t b) { return b == 7; }));
    EXPECT_TRUE(yuvrgba::convert(frame, matrix, rows.data(), 32, 1, 2));
    EXPECT_EQ(rows[8 * 4 * 2], 7) << "only the two rows asked for are written";
    EXPECT_NE(rows[0], 7);
}

// The renderer shows an untouched clip of the output's size through the processor: from the decoded
// frame, not from the planes uploaded for the program (here made stale on purpose, so that the two ways
// differ).
TEST_F(ProcessorConversion, TheRendererConvertsAnUntouchedClipOfTheOutputsSizeOnTheProcessor) {
    FW_GL_CONTEXT_OR_SKIP();
    FrameNode* node = media(noiseFrame(AV_PIX_FMT_YUV420P, 64, 36, 5), CColorParameter());
    const std::vector<uint8_t> stale = drawnByProgram(node);
    av_frame_free(&node->frame);
    node->frame = noiseFrame(AV_PIX_FMT_YUV420P, 64, 36, 6);
    node->uploaded = true;
    const std::vector<uint8_t> processor = convertedOnProcessor(node);
    ASSERT_NE(processor, stale);

    CFrameRenderer& same = renderer(64, 36);
    ASSERT_TRUE(same.render(node, 64, 36, {}, 1.0));
    EXPECT_EQ(readTexture(same.getOutputTexture()), processor);
}

// An untouched clip smaller than the output (its shape, enlarged 1.5 and 2 times) is enlarged and
// converted on the processor: the stale texture of another picture is not what the output shows,
// and the output is what the program draws from the planes of the clip's own picture, sampled
// linearly over the whole output, within 2 levels inside areas of one colour (two pixels each way,
// the chroma's reach) and on average (the processor resamples the chroma in two bilinear steps). A
// clip enlarged more than twice is left to the clip chain.
TEST_F(ProcessorConversion, TheRendererEnlargesAnUntouchedSmallerClipOnTheProcessorAsTheProgramSamplesIt) {
    FW_GL_CONTEXT_OR_SKIP();
    const struct Case {
        const char* name;
        int width;
        int height;
        CColorParameter colour;
    } cases[] = {
        {"1.5 times, undescribed", 96, 54, CColorParameter()},
        {"twice, BT.601", 128, 72, described(AVCOL_SPC_BT470BG, AVCOL_RANGE_MPEG)},
        {"1.5 times, BT.709 full range", 96, 54, described(AVCOL_SPC_BT709, AVCOL_RANGE_JPEG)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FrameNode* node = media(noiseFrame(AV_PIX_FMT_YUV420P, 64, 36, 9), c.colour);
        const std::vector<uint8_t> stale = drawnByProgram(node, c.width, c.height);
        // The clip's own picture, its planes uploaded for the reference only.
        FrameNode* own = media(testsrc2Frame(AV_PIX_FMT_YUV420P, 64, 36, folder_.Path()), c.colour);
        ASSERT_NE(own->frame, nullptr);
        const std::vector<uint8_t> byProgram = drawnByProgram(own, c.width, c.height);
        av_frame_free(&node->frame);
        node->frame = av_frame_clone(own->frame);
        node->uploaded = true;

        CFrameRenderer& renderer = this->renderer(c.width, c.height);
        ASSERT_TRUE(renderer.render(node, c.width, c.height, {}, 1.0));
        const std::vector<uint8_t> shown = readTexture(renderer.getOutputTexture());
        ASSERT_EQ(shown.size(), byProgram.size());
        EXPECT_GT(comparePictures(shown, stale).mean, 10.0) << "the stale texture was drawn";
        const FlatDifference flat = compareFlatAreas(byProgram, shown, c.width, c.height, 2);
        EXPECT_LE(flat.largest, 2);
        EXPECT_GT(flat.count, 300) << "the picture has areas of one colour";
        EXPECT_LE(comparePictures(shown, byProgram).mean, 2.0);
    }

    // Four times: the chain's cubic kernel draws it from the uploaded (here stale) planes.
    FrameNode* node = media(noiseFrame(AV_PIX_FMT_YUV420P, 32, 18, 10), CColorParameter());
    FrameNode* own = media(testsrc2Frame(AV_PIX_FMT_YUV420P, 32, 18, folder_.Path()), CColorParameter());
    ASSERT_NE(own->frame, nullptr);
    av_frame_free(&node->frame);
    node->frame = av_frame_clone(own->frame);
    node->uploaded = true;
    CFrameRenderer& renderer = this->renderer(128, 72);
    ASSERT_TRUE(renderer.render(node, 128, 72, {}, 1.0));
    const std::vector<uint8_t> shown = readTexture(renderer.getOutputTexture());
    EXPECT_GT(comparePictures(shown, drawnByProgram(own, 128, 72)).mean, 10.0)
        << "a clip enlarged four times went to the processor";
}

}  // namespace
