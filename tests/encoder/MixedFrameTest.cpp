// The export's processor mix over real GL: for two decoded pictures, the RGBA picture the processor
// draws is the one the compositor's mix pass draws from the same pictures (crossfades and dips, both
// sides with their own matrix and range, planar and NV12, at the canvas size or enlarged onto it),
// and the frame the encoder gets is that picture in its YUV format. Pictures that cannot be mixed so
// are refused, never drawn half.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "GlTestSupport.h"
#include "encoder/DirectFrame.h"
#include "frame/CColorParameter.h"
#include "frame/FrameNode.h"
#include "gl/CGLPainter.h"
#include "gl/FrameBufferObject.h"
#include "gl/MixedClipsPass.h"
#include "gl/TransitionMix.h"
#include "gl/VideoTexture.h"
#include "gl/color_util.h"
#include "support/MediaFixtures.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

namespace {

constexpr int kMixedFrameW = 96;
constexpr int kMixedFrameH = 70;  // rows that do not fall into whole batches of the mix

class MixedFrame : public GlFixture {
protected:
    void TearDown() override {
        if (current_) {
            for (auto& texture : textures_) {
                texture->releaseGL();
            }
            pass_.reset();
        }
        for (FrameNode* node : nodes_) {
            FrameNode::deleteNode(&node);  // frees its frame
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
        nodes_.push_back(node);
        return node;
    }
    // What the compositor's mix pass draws from both uploaded pictures into a width x height output
    // (their size when not given: the pass resamples each over the whole output).
    std::vector<uint8_t> drawnByPass(const FrameNode* from, const FrameNode* to, const TransitionMix& mix,
                                     double progress, int width = kMixedFrameW, int height = kMixedFrameH) {
        VideoTexture* sources[2] = {texture(), texture()};
        sources[0]->upload(const_cast<FrameNode*>(from));
        sources[1]->upload(const_cast<FrameNode*>(to));
        VideoTexture* target = texture();
        target->allocateRGBA(width, height);
        if (!pass_) {
            pass_ = std::make_unique<MixedClipsPass>();
        }
        FrameBufferObject fbo(&painter());
        std::vector<uint8_t> pixels;
        if (fbo.bind(target, true, false, 0, 0, 0, 1)) {
            const MixedClipsPass::Side a{sources[0]->yTexture(), sources[0]->uTexture(),
                                         eightBitColour(from->colour, from->frame->format)};
            const MixedClipsPass::Side b{sources[1]->yTexture(), sources[1]->uTexture(),
                                         eightBitColour(to->colour, to->frame->format)};
            EXPECT_TRUE(pass_->draw(painter().quadVertexArray(), a, b, mix.weightsAt(progress), mix.colour));
            fbo.unbind(true);
            pixels = readTexture(target);
        }
        return pixels;
    }
    static encoder::MixedPictures pictures(const FrameNode* from, const FrameNode* to, const TransitionMix& mix,
                                           double progress, int width = 0, int height = 0) {
        encoder::MixedPictures pictures;
        pictures.width = width;
        pictures.height = height;
        pictures.from = from->frame;
        pictures.to = to->frame;
        pictures.fromColour = eightBitColour(from->colour, from->frame->format);
        pictures.toColour = eightBitColour(to->colour, to->frame->format);
        pictures.weights = mix.weightsAt(progress);
        pictures.colour = mix.colour;
        return pictures;
    }

    fwtest::TempFolder folder_;
    std::unique_ptr<MixedClipsPass> pass_;
    std::vector<std::unique_ptr<VideoTexture>> textures_;
    std::vector<FrameNode*> nodes_;
};

// The planar picture as NV12 (the same samples, U and V interleaved); the planar frame is freed.
AVFrame* asNv12(AVFrame* planar) {
    if (planar == nullptr) {
        return nullptr;
    }
    AVFrame* nv12 = makeFrame(AV_PIX_FMT_NV12, planar->width, planar->height);
    for (int y = 0; y < planar->height; ++y) {
        std::copy_n(planar->data[0] + static_cast<ptrdiff_t>(y) * planar->linesize[0], planar->width,
                    nv12->data[0] + static_cast<ptrdiff_t>(y) * nv12->linesize[0]);
    }
    for (int y = 0; y < planar->height / 2; ++y) {
        uint8_t* out = nv12->data[1] + static_cast<ptrdiff_t>(y) * nv12->linesize[1];
        for (int x = 0; x < planar->width / 2; ++x) {
            out[2 * x] = planar->data[1][static_cast<ptrdiff_t>(y) * planar->linesize[1] + x];
            out[2 * x + 1] = planar->data[2][static_cast<ptrdiff_t>(y) * planar->linesize[2] + x];
        }
    }
    av_frame_free(&planar);
    return nv12;
}

TransitionMix crossfade() { return TransitionMix{}; }


TransitionMix dip(std::array<float, 3> colour, float phase) {
    TransitionMix mix;
    mix.kind = TransitionMix::Kind::Dip;
    mix.colour = colour;
    mix.phase = phase;
    return mix;
}

// Sides at the canvas size, or smaller than a canvas of their shape (enlarged 1.5 times: the pass
// samples them linearly over the whole output, the processor scales them bilinearly first).
enum class Sides { kCanvasSized, kBothEnlarged, kIncomingEnlarged };

TEST_F(MixedFrame, TheProcessorDrawsWhatTheMixPassDraws) {
    const struct Case {
        const char* name;
        int toFormat;
        CColorParameter fromColour;
        CColorParameter toColour;
        TransitionMix mix;
        double progress;
        Sides sides;
    } cases[] = {
        {"crossfade early, undescribed streams", AV_PIX_FMT_YUV420P, {}, {}, crossfade(), 0.1, Sides::kCanvasSized},
        {"crossfade halfway, BT.601 limited into BT.709 full", AV_PIX_FMT_YUV420P,
         described(AVCOL_SPC_BT470BG, AVCOL_RANGE_MPEG), described(AVCOL_SPC_BT709, AVCOL_RANGE_JPEG), crossfade(),
         0.5, Sides::kCanvasSized},
        {"crossfade late into NV12", AV_PIX_FMT_NV12, {}, {}, crossfade(), 0.9, Sides::kCanvasSized},
        {"dip to a colour, going out", AV_PIX_FMT_YUV420P, {}, {}, dip({0.2f, 0.5f, 0.9f}, 0.3f), 0.3,
         Sides::kCanvasSized},
        {"dip to a colour, coming in", AV_PIX_FMT_NV12, {}, {}, dip({1.0f, 0.0f, 0.25f}, 0.3f), 0.8,
         Sides::kCanvasSized},
        {"crossfade halfway, both sides enlarged", AV_PIX_FMT_YUV420P, {}, {}, crossfade(), 0.5,
         Sides::kBothEnlarged},
        {"crossfade, BT.601 at the canvas size into BT.709 full NV12 enlarged", AV_PIX_FMT_NV12,
         described(AVCOL_SPC_BT470BG, AVCOL_RANGE_MPEG), described(AVCOL_SPC_BT709, AVCOL_RANGE_JPEG), crossfade(),
         0.4, Sides::kIncomingEnlarged},
        {"dip to a colour, enlarged sides", AV_PIX_FMT_NV12, {}, {}, dip({0.2f, 0.5f, 0.9f}, 0.3f), 0.6,
         Sides::kBothEnlarged},
    };
    unsigned seed = 7;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool enlarged = c.sides != Sides::kCanvasSized;
        // A 16:9 canvas for the enlarged sides (64x36 onto 96x54).
        const int width = kMixedFrameW;
        const int height = enlarged ? kMixedFrameW * 9 / 16 : kMixedFrameH;
        const int fromWidth = c.sides == Sides::kBothEnlarged ? width * 2 / 3 : width;
        const int fromHeight = c.sides == Sides::kBothEnlarged ? height * 2 / 3 : height;
        const int toWidth = enlarged ? width * 2 / 3 : width;
        const int toHeight = enlarged ? height * 2 / 3 : height;
        FrameNode* from =
            media(testsrc2Frame(AV_PIX_FMT_YUV420P, fromWidth, fromHeight, folder_.Path()), c.fromColour);
        // The noise of the canvas-sized cases; a smooth picture where a side is enlarged, since
        // resampling noise one way or the other is all rounding.
        AVFrame* toPicture = noiseFrame(c.toFormat, toWidth, toHeight, seed++);
        if (enlarged) {
            av_frame_free(&toPicture);
            toPicture = testsrc2Frame(AV_PIX_FMT_YUV420P, toWidth, toHeight, folder_.Path());
            toPicture = c.toFormat == AV_PIX_FMT_NV12 ? asNv12(toPicture) : toPicture;
        }
        FrameNode* to = media(toPicture, c.toColour);
        ASSERT_NE(from->frame, nullptr);
        ASSERT_NE(to->frame, nullptr);
        const std::vector<uint8_t> byPass = drawnByPass(from, to, c.mix, c.progress, width, height);
        ASSERT_EQ(byPass.size(), static_cast<size_t>(width) * height * 4);
        encoder::MixedFrameConverter mixer;
        const uint8_t* drawn = mixer.draw(pictures(from, to, c.mix, c.progress, width, height));
        ASSERT_NE(drawn, nullptr);
        const std::vector<uint8_t> byProcessor(drawn, drawn + byPass.size());
        const PictureDifference d = comparePictures(byProcessor, byPass);
        if (!enlarged) {
            // The pass mixes each side's unrounded colour, the processor its 8-bit one: a level apart at most.
            EXPECT_LE(d.largest, 1);
            EXPECT_LE(d.mean, 0.25);
        } else {
            // Enlarged, the pass samples the chroma once at the output's pixels, the processor in two
            // bilinear steps (the scaler's, then the conversion's): the pictures part at hard colour
            // edges, but inside areas of one colour (two pixels each way, the chroma's reach) they
            // stay within 2 levels, and within 2 levels on average.
            const FlatDifference flat = compareFlatAreas(byPass, byProcessor, width, height, 2);
            EXPECT_LE(flat.largest, 2);
            EXPECT_GT(flat.count, 300) << "the picture has areas of one colour";
            EXPECT_LE(d.mean, 2.0);
        }
        // The mix is not one of its sides.
        const std::vector<uint8_t> alone = drawnByPass(from, to, crossfade(), 0.0, width, height);
        EXPECT_GT(comparePictures(byProcessor, alone).mean, 1.0);
    }
}

TEST_F(MixedFrame, TheEncoderGetsTheMixInItsFormatAndRefusedPicturesGiveNoFrame) {
    FrameNode* from = media(testsrc2Frame(AV_PIX_FMT_YUV420P, kMixedFrameW, kMixedFrameH, folder_.Path()), {});
    FrameNode* to = media(noiseFrame(AV_PIX_FMT_YUV420P, kMixedFrameW, kMixedFrameH, 3), {});
    encoder::MixedFrameConverter mixer;
    std::string error;
    AVFrame* frame = mixer.convert(pictures(from, to, crossfade(), 0.5), AV_PIX_FMT_YUV420P, &error);
    ASSERT_NE(frame, nullptr) << error;
    EXPECT_EQ(frame->format, AV_PIX_FMT_YUV420P);
    EXPECT_EQ(frame->width, kMixedFrameW);
    EXPECT_EQ(frame->height, kMixedFrameH);
    EXPECT_EQ(frame->colorspace, AVCOL_SPC_BT709);
    EXPECT_EQ(frame->color_range, AVCOL_RANGE_MPEG);
    av_frame_free(&frame);
    EXPECT_TRUE(mixer.holdsMemory());
    mixer.release();
    EXPECT_FALSE(mixer.holdsMemory());

    // Sides of different sizes, and a side of a format the conversion does not take.
    FrameNode* small = media(noiseFrame(AV_PIX_FMT_YUV420P, kMixedFrameW, kMixedFrameH, 4), {});
    small->frame->width = kMixedFrameW - 2;
    FrameNode* tenBit = media(makeFrame(AV_PIX_FMT_YUV420P10LE, kMixedFrameW, kMixedFrameH), {});
    for (const FrameNode* other : {small, tenBit}) {
        error.clear();
        EXPECT_EQ(mixer.draw(pictures(from, other, crossfade(), 0.5)), nullptr);
        EXPECT_EQ(mixer.convert(pictures(from, other, crossfade(), 0.5), AV_PIX_FMT_YUV420P, &error), nullptr);
        EXPECT_FALSE(error.empty());
    }
}

}  // namespace
