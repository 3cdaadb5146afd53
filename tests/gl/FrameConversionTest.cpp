// Decoded frames uploaded, converted to RGBA by the painter and read back from an off-screen
// framebuffer.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "GlTestSupport.h"
#include "support/MediaFixtures.h"
#include "gl/CGLPainter.h"
#include "gl/FrameBufferObject.h"
#include "gl/VideoTexture.h"
#include "gl/color_util.h"
#include "frame/FrameNode.h"

extern "C" {
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

namespace {

// Both sides are even, so a 4:2:0 frame has chroma planes of 8 by 4 samples; odd sizes have a test
// of their own.
constexpr int kFrameConversionW = 16;
constexpr int kFrameConversionH = 8;

// Uploads `frame` (taken over) into `source` and converts it into an RGBA picture of its size.
std::vector<uint8_t> convertIn(CGLPainter& painter, VideoTexture& source, AVFrame* frame,
                               const CColorParameter& colour) {
    FrameNode node;
    node.frame = frame;
    node.colour = colour;
    source.upload(&node);
    // Called whether or not the source was made with unpack buffers, and before a plane is drawn
    // from.
    source.finishPboUpload();
    // The node is a local of this call while the texture can outlive it:
    // PlanarFramesDrawExactlyAsTheirThreePlanes passes the same texture in for the next frame. The
    // texture must let go of the node before it goes out of scope.
    source.forgetSourceNode();
    VideoTexture target(false);
    // The size is read from the frame after its upload, so the frame has to stay alive up to here.
    target.allocateRGBA(frame->width, frame->height);
    FrameBufferObject fbo(&painter);
    EXPECT_TRUE(fbo.bind(&target, true, false, 0, 0, 0, 1));
    // The switch follows the layout the upload settled on, not the frame's pixel format: an 8-bit
    // planar frame arrives here as VTT_NV12 and has no case of its own. The default branch draws
    // the main texture and ignores colour.
    switch (source.getLayout()) {
        case VTT_NV12:
            painter.drawNv12(source.yTexture(), source.uTexture(), colour);
            break;
        case VTT_YUV420P10LE:
            painter.drawYuv420p10(source.yTexture(), source.uTexture(), source.vTexture(), colour);
            break;
        case VTT_P010LE:
            painter.drawP010(source.yTexture(), source.uTexture(), colour);
            break;
        default:
            painter.drawTexture(source.mainTexture());
            break;
    }
    fbo.unbind(true);
    // The pixels are copied into memory while the target still has its texture; releaseGL comes
    // only after that.
    std::vector<uint8_t> pixels = readTexture(&target);
    target.releaseGL();
    return pixels;
}

// The same through a texture of its own.
std::vector<uint8_t> convert(CGLPainter& painter, AVFrame* frame, const CColorParameter& colour, bool pbo) {
    // A new texture for each call means that no size or layout is left over from an earlier frame.
    // The frame is taken over by convertIn, so callers must not free it.
    VideoTexture source(pbo);
    std::vector<uint8_t> pixels = convertIn(painter, source, frame, colour);
    source.releaseGL();
    return pixels;
}

// The same picture as NV12, its chroma planes interleaved by swscale.
AVFrame* swscaleNv12(const AVFrame* planar) {
    // The input stays with the caller, who also owns the frame returned. Null comes back when
    // either the frame or the converter could not be made.
    AVFrame* nv12 = makeFrame(AV_PIX_FMT_NV12, planar->width, planar->height);
    // Both sides have the same size and the same 4:2:0 subsampling, so the work left is
    // interleaving U and V. The input is read as YUV420P whatever its format field says.
    SwsContext* sws = sws_getContext(planar->width, planar->height, AV_PIX_FMT_YUV420P, planar->width,
                                     planar->height, AV_PIX_FMT_NV12, SWS_POINT, nullptr, nullptr, nullptr);
    // Both free functions accept a null pointer, so one branch cleans up whichever of the two was
    // made.
    if (nv12 == nullptr || sws == nullptr) {
        sws_freeContext(sws);
        av_frame_free(&nv12);
        return nullptr;
    }
    sws_scale(sws, planar->data, planar->linesize, 0, planar->height, nv12->data, nv12->linesize);
    sws_freeContext(sws);
    return nv12;
}

// Where two pictures of that width first differ, for the failure message.
std::string firstDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int width) {
    // The loop below runs over the length of a and indexes b with it, so unequal sizes must be
    // reported before it starts.
    if (a.size() != b.size()) {
        return "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size());
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i] != b[i]) {
            // Four bytes make a pixel. At width 34, byte 1234 is pixel 308, reported as 2,9 with
            // channel 2 (blue). The row is counted in the order read, not from the top of the
            // picture.
            const size_t pixel = i / 4;
            return "pixel " + std::to_string(pixel % width) + "," + std::to_string(pixel / width) + " channel " +
                   std::to_string(i % 4) + ": " + std::to_string(a[i]) + " vs " + std::to_string(b[i]);
        }
    }
    return "none";
}

// Sets the range and leaves the other colour fields at their defaults. The tests pass 1 for
// limited and 2 for full range.
CColorParameter rangeOnly(int range) {
    CColorParameter c;
    c.range = range;
    return c;
}

// Used for failure labels only; a format without a case, such as YUVJ420P, is shown as "other".
const char* formatName(int format) {
    switch (format) {
        case AV_PIX_FMT_YUV420P:
            return "YUV420P";
        case AV_PIX_FMT_NV12:
            return "NV12";
        case AV_PIX_FMT_YUV420P10LE:
            return "YUV420P10";
        case AV_PIX_FMT_P010LE:
            return "P010";
        default:
            return "other";
    }
}

// Both formats keep each sample in a 16-bit word, so this decides the bytes per sample as well as
// the scale of the fill values.
bool isTenBit(int format) {
    return format == AV_PIX_FMT_YUV420P10LE || format == AV_PIX_FMT_P010LE;
}

class FrameConversion : public GlFixture {};

}  // namespace

// Four formats, two ranges, three levels and two ways of uploading give 48 conversions, and every
// pixel of each is checked. Chroma is neutral throughout, so a tint points to the chroma planes or
// the matrix.
TEST_F(FrameConversion, BlackWhiteAndGreyInEveryLayoutAndRange) {
    struct Level {
        const char* what;
        int y8;  // 8-bit sample; 10-bit frames use 4 times it (full range: scaled to 1023)
        int expected;
    };
    // Limited range maps 16..235 onto 0..255: grey 126 gives (126 - 16) * 255 / 219, which is
    // about 128. In full range the sample is already the expected value.
    const Level limited[] = {{"black", 16, 0}, {"white", 235, 255}, {"grey", 126, 128}};
    const Level full[] = {{"black", 0, 0}, {"white", 255, 255}, {"grey", 128, 128}};
    for (int format : {AV_PIX_FMT_YUV420P, AV_PIX_FMT_NV12, AV_PIX_FMT_YUV420P10LE, AV_PIX_FMT_P010LE}) {
        for (int range : {1, 2}) {
            for (const Level& level : range == 2 ? full : limited) {
                for (bool pbo : {false, true}) {
                    AVFrame* frame = makeFrame(format, kFrameConversionW, kFrameConversionH);
                    ASSERT_NE(frame, nullptr);
                    // linesize counts bytes, so a 10-bit row of 16 samples needs 32. It must be
                    // strictly longer than that: with unpadded rows, an upload that ignored the
                    // stride would still pass.
                    ASSERT_GT(frame->linesize[0], kFrameConversionW * (isTenBit(format) ? 2 : 1)) << "rows must be padded";
                    if (isTenBit(format)) {
                        // The full-range scaling rounds to nearest: 128 becomes (128 * 1023 + 127)
                        // / 255 = 514 and 255 becomes 1023. In limited range 235 becomes 940.
                        // Neutral chroma is 512 here, as 128 is in 8 bits.
                        int y = range == 2 ? (level.y8 * 1023 + 127) / 255 : level.y8 * 4;
                        fillYuv10(frame, y, 512, 512);
                    } else {
                        fillYuv8(frame, level.y8, 128, 128);
                    }
                    std::vector<uint8_t> pixels = convert(painter(), frame, rangeOnly(range), pbo);
                    ASSERT_EQ(pixels.size(), static_cast<size_t>(kFrameConversionW * kFrameConversionH * 4));
                    std::string label = std::string(formatName(format)) +
                                        (range == 2 ? " full " : " limited ") + level.what +
                                        (pbo ? " pbo" : " direct");
                    // 10-bit grey goes through the BT.1886 to sRGB path and is checked for neutrality only.
                    const bool exact = !(isTenBit(format) && std::string(level.what) == "grey");
                    for (int y = 0; y < kFrameConversionH; ++y) {
                        for (int x = 0; x < kFrameConversionW; ++x) {
                            Rgba p = pixelAt(pixels, kFrameConversionW, x, y);
                            // Neutrality is checked for every level, 10-bit grey included; one
                            // step of rounding between the channels is allowed.
                            EXPECT_LE(std::abs(p.r - p.g), 1) << label;
                            EXPECT_LE(std::abs(p.b - p.g), 1) << label;
                            EXPECT_EQ(p.a, 255) << label;
                            if (exact) {
                                EXPECT_NEAR(p.g, level.expected, 1) << label << " at " << x << "," << y;
                            }
                        }
                    }
                }
            }
        }
    }
}

TEST_F(FrameConversion, RowsComeBackBottomFirst) {
    for (int format : {AV_PIX_FMT_YUV420P, AV_PIX_FMT_NV12, AV_PIX_FMT_YUV420P10LE, AV_PIX_FMT_P010LE}) {
        AVFrame* frame = makeFrame(format, kFrameConversionW, kFrameConversionH);
        ASSERT_NE(frame, nullptr);
        // Top row white, the rest black.
        if (isTenBit(format)) {
            // fillYuv10 takes the plain 10-bit value for both formats. The top row written by hand
            // below has to apply the format's own shift.
            fillYuv10(frame, 64, 512, 512);
            // P010 keeps its ten bits at the top of the 16-bit word, so white is 940 << 6 = 60160;
            // YUV420P10LE keeps them at the bottom and is not shifted.
            const int shift = format == AV_PIX_FMT_P010LE ? 6 : 0;
            auto* top = reinterpret_cast<uint16_t*>(frame->data[0]);
            for (int x = 0; x < kFrameConversionW; ++x) {
                top[x] = static_cast<uint16_t>(940 << shift);
            }
        } else {
            fillYuv8(frame, 16, 128, 128);
            std::fill(frame->data[0], frame->data[0] + kFrameConversionW, 235);
        }
        // Default colour parameters have to act as limited range here, since 16 is expected back
        // as black and 235 as white.
        std::vector<uint8_t> pixels = convert(painter(), frame, CColorParameter(), false);
        EXPECT_LE(pixelAt(pixels, kFrameConversionW, 3, 0).g, 1) << formatName(format) << ": first row read is the bottom";
        EXPECT_GE(pixelAt(pixels, kFrameConversionW, 3, kFrameConversionH - 1).g, 254)
            << formatName(format) << ": last row read is the top";
    }
}

// A 17 by 9 picture needs chroma planes of 9 by 5. Halving rounded down would give 8 by 4 and drop
// exactly the sample this test colours.
TEST_F(FrameConversion, OddSizesKeepTheLastChromaRowAndColumn) {
    const int w = 17;
    const int h = 9;
    for (int format : {AV_PIX_FMT_YUV420P, AV_PIX_FMT_NV12}) {
        for (bool pbo : {false, true}) {
            AVFrame* frame = makeFrame(format, w, h);
            ASSERT_NE(frame, nullptr);
            fillYuv8(frame, 126, 128, 128);
            // Only the last chroma sample (bottom-right corner) is red.
            const int cx = (w + 1) / 2 - 1;
            // With h = 9 this is row 4, and cx is column 8 for w = 17: the last sample of the
            // plane rounded up.
            const int cy = (h + 1) / 2 - 1;
            if (format == AV_PIX_FMT_NV12) {
                // NV12 stores U and V in pairs, U first, so the V of column 8 is byte 2 * 8 + 1 =
                // 17 of its row.
                frame->data[1][cy * frame->linesize[1] + 2 * cx + 1] = 240;
            } else {
                frame->data[2][cy * frame->linesize[2] + cx] = 240;
            }
            std::vector<uint8_t> pixels = convert(painter(), frame, CColorParameter(), pbo);
            ASSERT_EQ(pixels.size(), static_cast<size_t>(w * h * 4));
            Rgba corner = pixelAt(pixels, w, w - 1, 0);  // bottom-right, first row read
            Rgba other = pixelAt(pixels, w, 0, h - 1);
            // The corner pixel takes its chroma from the changed sample and must be clearly red,
            // while the opposite corner has to stay grey.
            EXPECT_GT(corner.r, corner.g + 80) << formatName(format) << (pbo ? " pbo" : "");
            EXPECT_LE(std::abs(other.r - other.g), 1) << formatName(format);
        }
    }
}

// Planar 8-bit frames reach GL with their chroma planes interleaved into one two-channel texture and
// are drawn as NV12: the picture must be, byte for byte, the one the three-plane program draws from
// the planes as decoded, in limited and in full range, with and without unpack buffers, at even and
// odd sizes. One texture takes every frame in turn, as a pooled texture does (an NV12 frame with
// padded rows between planar ones, a smaller frame after a larger one).
TEST_F(FrameConversion, PlanarFramesDrawExactlyAsTheirThreePlanes) {
    fwtest::TempFolder folder;
    struct Case {
        const char* what;
        int format;
        int range;
    };
    // The order counts. A limited-range case comes first because the full-range one is compared
    // with its reference, and planar limited frames return at the end to show that the NV12 and
    // full-range frames left nothing behind in the texture.
    const Case cases[] = {
        {"YUV420P", AV_PIX_FMT_YUV420P, 1},
        {"NV12 by swscale", AV_PIX_FMT_NV12, 1},
        {"YUVJ420P", AV_PIX_FMT_YUVJ420P, 2},
        {"YUV420P again", AV_PIX_FMT_YUV420P, 1},
    };
    for (bool pbo : {false, true}) {
        VideoTexture source(pbo);
        // Both sizes have chroma of 17 by 9, from 34 / 2 and (33 + 1) / 2 across, so the step from
        // the first to the second shrinks the luma plane alone.
        for (auto [w, h] : {std::pair{34, 18}, std::pair{33, 17}}) {
            AVFrame* picture = testsrc2Frame(AV_PIX_FMT_YUV420P, w, h, folder.Path());
            ASSERT_NE(picture, nullptr) << "ffmpeg could not make the picture";
            // The fixture must tell the planes apart: U and V differ, and the chroma varies.
            int uvDiffer = 0;
            int uVaries = 0;
            for (int y = 0; y < (h + 1) / 2; ++y) {
                for (int x = 0; x < (w + 1) / 2; ++x) {
                    const uint8_t u = picture->data[1][y * picture->linesize[1] + x];
                    // Each comparison adds 0 or 1. If U and V were equal, a swap of the two would
                    // go unnoticed; if U were flat, so would a shifted or wrongly strided chroma
                    // plane.
                    uvDiffer += u != picture->data[2][y * picture->linesize[2] + x];
                    uVaries += u != picture->data[1][0];
                }
            }
            ASSERT_GT(uvDiffer, 0);
            ASSERT_GT(uVaries, 0);
            std::vector<uint8_t> limitedReference;
            for (const Case& c : cases) {
                const std::string label = std::string(c.what) + " " + std::to_string(w) + "x" + std::to_string(h) +
                                          (pbo ? " pbo" : " direct");
                const CColorParameter colour = rangeOnly(c.range);
                // The reference is drawn from the original planes for each case; picture stays
                // with the test and is freed after the last one.
                const std::vector<uint8_t> reference = drawThreePlanes(painter(), picture, colour);
                ASSERT_EQ(reference.size(), static_cast<size_t>(w * h * 4)) << label;
                if (c.range == 1) {
                    limitedReference = reference;
                } else {
                    // Had the range no effect, the reference and the tested drawing could both
                    // ignore it and still agree.
                    EXPECT_NE(reference, limitedReference) << label << ": the range must show";
                }
                AVFrame* frame = nullptr;
                if (c.format == AV_PIX_FMT_NV12) {
                    frame = swscaleNv12(picture);
                } else {
                    // The clone shares the picture's samples but has its own fields, so marking it
                    // YUVJ420P leaves picture itself as YUV420P for the next case.
                    frame = av_frame_clone(picture);
                    frame->format = c.format;
                }
                ASSERT_NE(frame, nullptr) << label;
                const std::vector<uint8_t> pixels = convertIn(painter(), source, frame, colour);
                // Shows that the planar cases really took the interleaved path, and not three
                // planes that would match the reference trivially.
                EXPECT_EQ(source.getLayout(), VTT_NV12) << label;
                // Compared inside EXPECT_TRUE so that a failure prints the first differing pixel
                // and not two whole pictures.
                EXPECT_TRUE(pixels == reference) << label << ": first difference at "
                                                 << firstDifference(pixels, reference, w);
            }
            av_frame_free(&picture);
        }
        source.releaseGL();
    }
}

TEST_F(FrameConversion, RgbaFramesPassThrough) {
    AVFrame* frame = makeFrame(AV_PIX_FMT_RGBA, 5, 3);
    ASSERT_NE(frame, nullptr);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 5; ++x) {
            uint8_t* p = frame->data[0] + y * frame->linesize[0] + x * 4;
            // The largest values are 4 * 50 and 2 * 100, both 200, so none wraps in a byte. Each
            // pixel has its own pair of red and green, which shows a moved row or column.
            p[0] = static_cast<uint8_t>(x * 50);
            p[1] = static_cast<uint8_t>(y * 100);
            p[2] = 7;
            p[3] = 255;
        }
    }
    for (bool pbo : {false, true}) {
        // convert takes its frame over, so each pass gets a clone. Making it writable gives it
        // samples of its own, and the original serves the second pass unchanged.
        AVFrame* copy = av_frame_clone(frame);
        av_frame_make_writable(copy);
        std::vector<uint8_t> pixels = convert(painter(), copy, CColorParameter(), pbo);
        ASSERT_EQ(pixels.size(), 5u * 3u * 4u);
        // The passthrough draws texture row 0 at the bottom: rows keep their order.
        for (int y = 0; y < 3; ++y) {
            for (int x = 0; x < 5; ++x) {
                Rgba p = pixelAt(pixels, 5, x, y);
                EXPECT_EQ(p.r, x * 50);
                EXPECT_EQ(p.g, y * 100);
                EXPECT_EQ(p.b, 7);
            }
        }
    }
    av_frame_free(&frame);
}
