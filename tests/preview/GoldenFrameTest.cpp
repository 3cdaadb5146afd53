// A three-layer frame composited by the real renderer and the clips' real attribute chains (a main
// clip, a half-size overlay at opacity 0.5 moved to the right, a statically cropped overlay moved to
// the left), read back and compared with the same layers composed by the ffmpeg command line
// (colour conversion, crop, scale, overlay).
//
// Tolerance: the GPU upsamples chroma and samples the scaled layers with single bilinear taps where
// swscale uses its own filters, so sharp colour edges differ by some levels. The frame must match
// with a mean absolute difference of at most 4 levels per channel (at most 6 within each placed
// layer's rectangle), and at least 90% of the pixels within 24 levels on every channel.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "GlTestSupport.h"
#include "attr/AttributeRenderChain.h"
#include "attr/CVideoAttribute.h"
#include "frame/FrameNode.h"
#include "gl/CFrameRenderer.h"
#include "gl/VideoTexture.h"
#include "support/MediaFixtures.h"
#include "vfilter/CCompositing.h"
#include "vfilter/CVideoCropper.h"
#include "vfilter/CVideoTransformer.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

namespace {

constexpr int kW = 64;
constexpr int kH = 36;

std::vector<uint8_t> readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// One 4:2:0 picture of a lavfi source, written raw so that ffmpeg reads the very same samples.
bool makeRawPicture(const std::string& source, const std::string& path) {
    return fwtest::RunFfmpeg({"-f", "lavfi", "-i", source + "=s=64x36:r=25", "-frames:v", "1", "-pix_fmt", "yuv420p",
                              "-f", "rawvideo", path});
}

AVFrame* loadRawPicture(const std::string& path) {
    const std::vector<uint8_t> raw = readAll(path);
    if (raw.size() != static_cast<size_t>(kW * kH * 3 / 2)) {
        return nullptr;
    }
    AVFrame* frame = makeFrame(AV_PIX_FMT_YUV420P, kW, kH);
    const uint8_t* p = raw.data();
    for (int plane = 0; plane < 3; ++plane) {
        const int w = plane == 0 ? kW : kW / 2;
        const int h = plane == 0 ? kH : kH / 2;
        for (int row = 0; row < h; ++row) {
            std::copy(p, p + w, frame->data[plane] + static_cast<ptrdiff_t>(row) * frame->linesize[plane]);
            p += w;
        }
    }
    return frame;
}

class GoldenFrame : public GlFixture {
protected:
    void TearDown() override {
        if (current_) {
            for (auto& texture : textures_) {
                texture->releaseGL();
            }
            renderer_.reset();
        }
        FrameNode::deleteNode(&root_);
        GlFixture::TearDown();
    }

    FrameNode* clip(AVFrame* frame, CVideoAttribute* attribute) {
        auto* node = new FrameNode();
        node->frame = frame;
        node->videoAttribute = attribute;
        textures_.push_back(std::make_unique<VideoTexture>(false));
        node->setTexture(textures_.back().get());
        node->getTexture()->upload(node);
        return node;
    }

    std::unique_ptr<CFrameRenderer> renderer_;
    std::vector<std::unique_ptr<VideoTexture>> textures_;
    FrameNode* root_ = nullptr;
};

TEST_F(GoldenFrame, ThreeLayersMatchTheFfmpegComposition) {
    FW_GL_CONTEXT_OR_SKIP();
    fwtest::TempFolder folder;
    const std::string main = folder.File("main.yuv");
    const std::string over = folder.File("over.yuv");
    const std::string cut = folder.File("cut.yuv");
    const std::string reference = folder.File("reference.rgba");
    ASSERT_TRUE(makeRawPicture("testsrc2", main));
    ASSERT_TRUE(makeRawPicture("smptebars", over));
    ASSERT_TRUE(makeRawPicture("testsrc", cut));

    // The reference: every layer to RGBA as BT.709 limited range with chroma sited at the centre and
    // interpolated bilinearly (as the GPU samples it), then placed and blended.
    const std::string toRgba =
        "scale=w=iw:h=ih:in_color_matrix=bt709:in_range=tv:in_h_chr_pos=128:in_v_chr_pos=128:"
        "flags=bilinear+full_chroma_int+accurate_rnd,format=rgba";
    ASSERT_TRUE(fwtest::RunFfmpeg(
        {"-f", "rawvideo", "-pix_fmt", "yuv420p", "-s", "64x36", "-i", main,
         "-f", "rawvideo", "-pix_fmt", "yuv420p", "-s", "64x36", "-i", over,
         "-f", "rawvideo", "-pix_fmt", "yuv420p", "-s", "64x36", "-i", cut,
         "-filter_complex",
         "[0]" + toRgba + "[m];"
         "[2]" + toRgba + ",crop=32:36:16:0,scale=16:18:flags=area[c];"
         "[1]" + toRgba + ",scale=32:18:flags=area,colorchannelmixer=aa=0.5[o];"
         "[m][c]overlay=8:9:format=rgb[mc];[mc][o]overlay=32:9:format=rgb,format=rgba",
         "-frames:v", "1", "-f", "rawvideo", "-pix_fmt", "rgba", reference}));
    const std::vector<uint8_t> expected = readAll(reference);
    ASSERT_EQ(expected.size(), static_cast<size_t>(kW * kH * 4));

    // The built-in filters' programs, as the application compiles them at start.
    CVideoAttribute programs(nullptr, -1);
    for (CVideoProperty* filter : programs.getFilters()) {
        filter->createProgram();
    }
    // The same layers as the player hands them over.
    CVideoAttribute mainAttr(nullptr, 0);
    mainAttr.initBaseInfo(false, kW, kH, {kW, kH}, 0);

    CVideoAttribute overAttr(nullptr, 0);
    overAttr.initBaseInfo(true, kW, kH, {kW, kH}, 0);  // an overlay starts at half its fit size
    overAttr.setBaseInfo(0.0, 10.0, 10.0, 0.0, 0.0, 10.0);
    overAttr.getCompositing()->setFadeEnabled(true, false);
    overAttr.getCompositing()->setFadeEnabled(false, false);
    overAttr.getCompositing()->setOpacity(0.5);
    overAttr.getTransformer()->setPos(0.75, 0.5);

    CVideoAttribute cutAttr(nullptr, 0);
    cutAttr.initBaseInfo(true, kW, kH, {kW, kH}, 0);
    cutAttr.setBaseInfo(0.0, 10.0, 10.0, 0.0, 0.0, 10.0);
    cutAttr.getCompositing()->setFadeEnabled(true, false);
    cutAttr.getCompositing()->setFadeEnabled(false, false);
    cutAttr.getCropper()->initBaseInfo(kW, kH);
    cutAttr.startCrop(nullptr, nullptr, nullptr, nullptr, true);
    cutAttr.getCropper()->setCropWidth(32.0, -1.0);  // the middle half, full height
    cutAttr.stopCrop();                                // commits 32 x 36 as the placed size
    ASSERT_DOUBLE_EQ(cutAttr.getCropper()->getStaticSize().first, 0.5);
    cutAttr.getTransformer()->setPos(0.25, 0.5);

    AVFrame* mainFrame = loadRawPicture(main);
    AVFrame* overFrame = loadRawPicture(over);
    AVFrame* cutFrame = loadRawPicture(cut);
    ASSERT_TRUE(mainFrame != nullptr && overFrame != nullptr && cutFrame != nullptr);
    root_ = new FrameNode();
    root_->isGroup = true;
    root_->children = {clip(mainFrame, &mainAttr), clip(cutFrame, &cutAttr), clip(overFrame, &overAttr)};
    textures_.push_back(std::make_unique<VideoTexture>(false));
    root_->setTexture(textures_.back().get());

    renderer_ = std::make_unique<CFrameRenderer>(false, AttributeRenderChain::make());
    renderer_->setCanvasSize(kW, kH);
    renderer_->setCtrlMask(0xffff);  // the main preview and the export: every placement applies
    ASSERT_TRUE(renderer_->render(root_, kW, kH, {}, 1.0));
    VideoTexture* out = renderer_->getOutputTexture();
    ASSERT_EQ(out->getWidth(), kW);
    ASSERT_EQ(out->getHeight(), kH);
    const std::vector<uint8_t> pixels = readTexture(out);  // bottom row first
    ASSERT_EQ(pixels.size(), expected.size());

    // Mean absolute difference per channel over a region of the canvas (x0..x1, y0..y1 from the top).
    const auto meanDifference = [&](int x0, int x1, int y0, int y1, int* close) {
        double total = 0.0;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                const Rgba got = pixelAt(pixels, kW, x, kH - 1 - y);
                const uint8_t* want = &expected[static_cast<size_t>((y * kW + x) * 4)];
                const int d[3] = {std::abs(got.r - want[0]), std::abs(got.g - want[1]), std::abs(got.b - want[2])};
                total += d[0] + d[1] + d[2];
                if (close != nullptr && d[0] <= 24 && d[1] <= 24 && d[2] <= 24) {
                    ++*close;
                }
            }
        }
        return total / ((x1 - x0) * (y1 - y0) * 3);
    };
    int close = 0;
    EXPECT_LE(meanDifference(0, kW, 0, kH, &close), 4.0);
    EXPECT_GE(close, kW * kH * 90 / 100);
    // Each placed layer on its own, so that a misplaced or opaque layer cannot hide in the average.
    EXPECT_LE(meanDifference(8, 24, 9, 27, nullptr), 6.0) << "the cropped layer";
    EXPECT_LE(meanDifference(32, 64, 9, 27, nullptr), 6.0) << "the translucent layer";
}

}  // namespace
