// A clip made by FFmpeg, uploaded and converted by the GL layer, then turned upright, placed and
// composited over a background by the real filters.

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>

#include "VfilterTestSupport.h"
#include "frame/FrameNode.h"
#include "gl/CGLPainter.h"
#include "gl/VideoTexture.h"
#include "support/MediaFixtures.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

namespace {

// Both sides are even, so each chroma plane is exactly 16 x 9. The canvas is twice the clip in
// each direction, which makes the clip half its width and height.
constexpr int kClipW = 32;
constexpr int kClipH = 18;
constexpr int kCanvasW = 64;
constexpr int kCanvasH = 36;

// One raw 4:2:0 frame of an FFmpeg colour source, as an AVFrame.
AVFrame* ffmpegFrame(const fwtest::TempFolder& folder) {
    const std::string path = folder.File("clip.yuv");
    // The colour is converted with the BT.709 matrix into limited range; the drawing below has to
    // undo that same conversion for the colour to come back within 3 levels.
    if (!fwtest::RunFfmpeg({"-f", "lavfi", "-i", "color=c=0xD04020:size=32x18:rate=1", "-frames:v", "1",
                            "-vf", "scale=out_color_matrix=bt709:out_range=tv", "-pix_fmt", "yuv420p", "-f", "rawvideo", path})) {
        return nullptr;
    }
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A whole frame is 576 luma bytes and two chroma planes of 144, 864 in all. A short or longer
    // file gives null, which the test asserts on, so the copy below can't run past the buffer.
    if (bytes.size() != static_cast<size_t>(kClipW * kClipH * 3 / 2)) {
        return nullptr;
    }
    AVFrame* frame = makeFrame(AV_PIX_FMT_YUV420P, kClipW, kClipH);
    const char* at = bytes.data();
    const int widths[3] = {kClipW, kClipW / 2, kClipW / 2};
    const int heights[3] = {kClipH, kClipH / 2, kClipH / 2};
    for (int p = 0; p < 3; ++p) {
        for (int row = 0; row < heights[p]; ++row) {
            // The file's rows are packed, but an AVFrame row may be padded up to its linesize, so
            // rows are copied singly and each side advances by its own step.
            std::memcpy(frame->data[p] + row * frame->linesize[p], at, widths[p]);
            at += widths[p];
        }
    }
    return frame;
}

using RealChainGl = FilterGlFixture;

TEST_F(RealChainGl, AnFfmpegClipIsPlacedAndBlendedOverTheLayersBelow) {
    fwtest::TempFolder folder;
    FrameNode decoded;
    decoded.frame = ffmpegFrame(folder);
    ASSERT_NE(decoded.frame, nullptr) << "ffmpeg could not make the clip";

    TextureHolder planes;
    TextureHolder picture;
    TextureHolder background;
    TextureHolder a;
    TextureHolder b;
    TextureHolder c;
    planes.get()->upload(&decoded);
    picture.get()->allocateRGBA(kClipW, kClipH);
    ASSERT_TRUE(fbo->bind(picture.get(), true, false, 0, 0, 0, 1));
    painter().drawNv12(planes.get()->yTexture(), planes.get()->uTexture());
    fbo->unbind(true);
    // The converted colour is read back and used as the reference further down, so rounding in the
    // conversion doesn't count against the blend.
    const Rgba clipColour = download(picture.get()).at(kClipW / 2, kClipH / 2);
    EXPECT_NEAR(clipColour.r, 0xD0, 3);
    EXPECT_NEAR(clipColour.g, 0x40, 3);
    EXPECT_NEAR(clipColour.b, 0x20, 3);
    upload(background.get(), makePicture(kCanvasW, kCanvasH, [](int, int) { return Rgba{0, 0, 200, 255}; }));

    ClipChain clip;
    clip.base.setBaseInfo(kClipW, kClipH, 0, true);
    clip.transformer.setBaseInfo(true, kClipW, kClipH, {kCanvasW, kCanvasH}, true);  // half size
    clip.transformer.setPos(0.3, 0.7);
    clip.base.updateScale(kClipW, kClipH, &clip.transformer, kCanvasW, kCanvasH, kCtrlMaskFull);
    clip.compositing.setOverlay(true);
    clip.compositing.setBaseInfo(0.0, 4.0, 4.0, 0.0, 0.0, 4.0);
    clip.compositing.setOpacity(0.5);

    painter().setViewport(kCanvasW, kCanvasH, 1.0);
    VideoTexture* out = renderClip(painter(), *fbo, quad(), clip, picture.get(), kClipW, kClipH, background.get(),
                                   {a.get(), b.get(), c.get()}, 2.0, kCanvasW, kCanvasH);
    ASSERT_NE(out, nullptr);
    const Picture result = download(out);
    ASSERT_EQ(result.width, kCanvasW);
    // The background has no red and the clip at half opacity has about 104, so a threshold of 20
    // separates them.
    const auto clipBounds = boundsOf(result, [](const Rgba& p) { return p.r > 20; });
    // Across, the clip spans 3.2 to 35.2, which covers pixels 3 to 34; down, 16.2 to 34.2 covers
    // 16 to 33. That is the full 32 x 18.
    EXPECT_EQ(clipBounds, coveredPixels(0.3, 0.7, 0.5, 0.5, kCanvasW, kCanvasH));
    // Well inside those bounds, so no edge affects it. For the nominal colour, red is 208 / 2 =
    // 104 and blue (32 + 200) / 2 = 116.
    const Rgba mixed = result.at(19, 25);
    EXPECT_NEAR(mixed.r, clipColour.r / 2.0, 2);
    EXPECT_NEAR(mixed.b, (clipColour.b + 200) / 2.0, 2);
    EXPECT_EQ(mixed.a, 255);
    const Rgba outside = result.at(60, 4);
    EXPECT_EQ(outside.r, 0);
    EXPECT_EQ(outside.b, 200);
}

}  // namespace
