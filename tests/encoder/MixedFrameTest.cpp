// The export's processor mix over real GL: for two decoded pictures, the RGBA picture the processor
// draws is the one the compositor's mix pass draws from the same pictures (crossfades and dips, both
// sides with their own matrix and range, planar and NV12), and the frame the encoder gets is that
// picture in its YUV format. Pictures that cannot be mixed so are refused, never drawn half.

#include <gtest/gtest.h>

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

constexpr int kW = 96;
constexpr int kH = 70;  // rows that do not fall into whole batches of the mix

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
    // What the compositor's mix pass draws from both uploaded pictures into an output of their size.
    std::vector<uint8_t> drawnByPass(const FrameNode* from, const FrameNode* to, const TransitionMix& mix,
                                     double progress) {
        VideoTexture* sources[2] = {texture(), texture()};
        sources[0]->upload(const_cast<FrameNode*>(from));
        sources[1]->upload(const_cast<FrameNode*>(to));
        VideoTexture* target = texture();
        target->allocateRGBA(kW, kH);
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
                                           double progress) {
        encoder::MixedPictures pictures;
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

TransitionMix crossfade() { return TransitionMix{}; }

TransitionMix dip(std::array<float, 3> colour, float phase) {
    TransitionMix mix;
    mix.kind = TransitionMix::Kind::Dip;
    mix.colour = colour;
    mix.phase = phase;
    return mix;
}

TEST_F(MixedFrame, TheProcessorDrawsWhatTheMixPassDraws) {
    const struct Case {
        const char* name;
        int toFormat;
        CColorParameter fromColour;
        CColorParameter toColour;
        TransitionMix mix;
        double progress;
    } cases[] = {
        {"crossfade early, undescribed streams", AV_PIX_FMT_YUV420P, {}, {}, crossfade(), 0.1},
        {"crossfade halfway, BT.601 limited into BT.709 full", AV_PIX_FMT_YUV420P,
         described(AVCOL_SPC_BT470BG, AVCOL_RANGE_MPEG), described(AVCOL_SPC_BT709, AVCOL_RANGE_JPEG), crossfade(),
         0.5},
        {"crossfade late into NV12", AV_PIX_FMT_NV12, {}, {}, crossfade(), 0.9},
        {"dip to a colour, going out", AV_PIX_FMT_YUV420P, {}, {}, dip({0.2f, 0.5f, 0.9f}, 0.3f), 0.3},
        {"dip to a colour, coming in", AV_PIX_FMT_NV12, {}, {}, dip({1.0f, 0.0f, 0.25f}, 0.3f), 0.8},
    };
    unsigned seed = 7;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FrameNode* from = media(testsrc2Frame(AV_PIX_FMT_YUV420P, kW, kH, folder_.Path()), c.fromColour);
        FrameNode* to = media(noiseFrame(c.toFormat, kW, kH, seed++), c.toColour);
        ASSERT_NE(from->frame, nullptr);
        const std::vector<uint8_t> byPass = drawnByPass(from, to, c.mix, c.progress);
        ASSERT_EQ(byPass.size(), static_cast<size_t>(kW) * kH * 4);
        encoder::MixedFrameConverter mixer;
        const uint8_t* drawn = mixer.draw(pictures(from, to, c.mix, c.progress));
        ASSERT_NE(drawn, nullptr);
        const std::vector<uint8_t> byProcessor(drawn, drawn + byPass.size());
        // The pass mixes each side's unrounded colour, the processor its 8-bit one: a level apart at most.
        const PictureDifference d = comparePictures(byProcessor, byPass);
        EXPECT_LE(d.largest, 1);
        EXPECT_LE(d.mean, 0.25);
        // The mix is not one of its sides.
        const std::vector<uint8_t> alone = drawnByPass(from, to, crossfade(), 0.0);
        EXPECT_GT(comparePictures(byProcessor, alone).mean, 1.0);
    }
}

TEST_F(MixedFrame, TheEncoderGetsTheMixInItsFormatAndRefusedPicturesGiveNoFrame) {
    FrameNode* from = media(testsrc2Frame(AV_PIX_FMT_YUV420P, kW, kH, folder_.Path()), {});
    FrameNode* to = media(noiseFrame(AV_PIX_FMT_YUV420P, kW, kH, 3), {});
    encoder::MixedFrameConverter mixer;
    std::string error;
    AVFrame* frame = mixer.convert(pictures(from, to, crossfade(), 0.5), AV_PIX_FMT_YUV420P, &error);
    ASSERT_NE(frame, nullptr) << error;
    EXPECT_EQ(frame->format, AV_PIX_FMT_YUV420P);
    EXPECT_EQ(frame->width, kW);
    EXPECT_EQ(frame->height, kH);
    EXPECT_EQ(frame->colorspace, AVCOL_SPC_BT709);
    EXPECT_EQ(frame->color_range, AVCOL_RANGE_MPEG);
    av_frame_free(&frame);
    EXPECT_TRUE(mixer.holdsMemory());
    mixer.release();
    EXPECT_FALSE(mixer.holdsMemory());

    // Sides of different sizes, and a side of a format the conversion does not take.
    FrameNode* small = media(noiseFrame(AV_PIX_FMT_YUV420P, kW, kH, 4), {});
    small->frame->width = kW - 2;
    FrameNode* tenBit = media(makeFrame(AV_PIX_FMT_YUV420P10LE, kW, kH), {});
    for (const FrameNode* other : {small, tenBit}) {
        error.clear();
        EXPECT_EQ(mixer.draw(pictures(from, other, crossfade(), 0.5)), nullptr);
        EXPECT_EQ(mixer.convert(pictures(from, other, crossfade(), 0.5), AV_PIX_FMT_YUV420P, &error), nullptr);
        EXPECT_FALSE(error.empty());
    }
}

}  // namespace
