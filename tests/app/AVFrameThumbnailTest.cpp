/*
 * These tests feed synthetic frames to AVFrameThumbnail and check the size, stride, pixels and
 * buffer that come out. MakeFrame writes each RGBA pixel's own coordinates into its colour, so a
 * pixel found in the result tells where it came from. The size tests use flat YUV frames instead,
 * since only the dimensions matter there.
 */
#include "app/AVFrameThumbnail.h"

extern "C" {
#include <libavutil/frame.h>
}

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "support/LogCapture.h"

namespace {

// av_frame_free wants the address of the pointer and sets it to null; here that is the by-value
// parameter, which is enough because unique_ptr has already let go of its own.
struct FrameDeleter {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
using FramePtr = std::unique_ptr<AVFrame, FrameDeleter>;

// A frame of the given format whose RGBA pixel (x, y) is (x, y, x + y, 255).
FramePtr MakeFrame(int width, int height, AVPixelFormat format = AV_PIX_FMT_RGBA) {
    FramePtr frame(av_frame_alloc());
    frame->format = format;
    frame->width = width;
    frame->height = height;
    // Format, width and height must be set before this call, which sizes the planes from them.
    // Alignment 0 lets FFmpeg choose, so a row may be longer than 4 x width and has to be stepped
    // by linesize.
    EXPECT_EQ(0, av_frame_get_buffer(frame.get(), 0));
    if (format == AV_PIX_FMT_RGBA) {
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                uint8_t* pixel = frame->data[0] + y * frame->linesize[0] + x * 4;
                // The casts wrap at 256: column 300 stores 44. Coordinates are therefore unique
                // only in frames up to 256 pixels a side.
                pixel[0] = static_cast<uint8_t>(x);
                pixel[1] = static_cast<uint8_t>(y);
                pixel[2] = static_cast<uint8_t>(x + y);
                pixel[3] = 255;
            }
        }
    } else {
        // This branch assumes three planes with chroma at half height, as in YUV420P. The memset
        // covers whole rows, padding included.
        for (int plane = 0; plane < 3; ++plane) {
            const int rows = plane == 0 ? height : height / 2;
            std::memset(frame->data[plane], 128, static_cast<size_t>(frame->linesize[plane]) * rows);
        }
    }
    return frame;
}

const uint8_t* PixelAt(const Thumbnail& thumbnail, int x, int y) {
    return thumbnail.GetData() + y * thumbnail.GetLineSize() + x * 4;
}

// The "cover" rule fills the box in one dimension; rows are packed (stride = 4 x width).
TEST(AVFrameThumbnailTest, CoversTheBox) {
    struct Case {
        int width, height, boxWidth, boxHeight;
        int expectedWidth, expectedHeight;
    };
    // The larger of the two scale factors wins and the other side is truncated: for 1920x1080 the
    // height needs 200/1080, giving a width of 355.6, kept as 355. 160x90 gives the same size,
    // which shows that small frames are enlarged too.
    const Case cases[] = {
        {1920, 1080, 300, 200, 355, 200}, {1080, 1920, 300, 200, 300, 533}, {300, 200, 300, 200, 300, 200},
        {160, 90, 300, 200, 355, 200},    {90, 90, 300, 200, 300, 300},
    };
    for (const Case& c : cases) {
        const FramePtr frame = MakeFrame(c.width, c.height, AV_PIX_FMT_YUV420P);
        AVFrameThumbnail thumbnail;
        ASSERT_TRUE(thumbnail.MakeFromFrame(frame.get(), c.boxWidth, c.boxHeight, 0)) << c.width;
        EXPECT_EQ(c.expectedWidth, thumbnail.GetWidth()) << c.width << "x" << c.height;
        EXPECT_EQ(c.expectedHeight, thumbnail.GetHeight()) << c.width << "x" << c.height;
        EXPECT_EQ(4 * c.expectedWidth, thumbnail.GetLineSize());
        ASSERT_NE(nullptr, thumbnail.GetData());
    }
}

// Every pixel lands where a clockwise turn puts it. The box equals the frame, so scaling copies.
TEST(AVFrameThumbnailTest, RotationMovesEveryPixel) {
    // Unequal sides make a quarter turn visible in the dimensions, and both stay far below the 256
    // limit of the pixel pattern.
    const int width = 12;
    const int height = 8;
    const FramePtr frame = MakeFrame(width, height);
    for (const int rotation : {0, 90, 180, 270}) {
        AVFrameThumbnail thumbnail;
        ASSERT_TRUE(thumbnail.MakeFromFrame(frame.get(), width, height, rotation)) << rotation;
        const bool quarter = rotation == 90 || rotation == 270;
        ASSERT_EQ(quarter ? height : width, thumbnail.GetWidth()) << rotation;
        ASSERT_EQ(quarter ? width : height, thumbnail.GetHeight()) << rotation;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                int tx = x;
                int ty = y;
                if (rotation == 90) {
                    // Clockwise, the top-left pixel (0, 0) goes to (7, 0), the top-right corner of
                    // the 8x12 result; at 270 degrees it goes to (0, 11), the bottom left.
                    tx = height - 1 - y;
                    ty = x;
                } else if (rotation == 180) {
                    tx = width - 1 - x;
                    ty = height - 1 - y;
                } else if (rotation == 270) {
                    tx = y;
                    ty = width - 1 - x;
                }
                const uint8_t* pixel = PixelAt(thumbnail, tx, ty);
                ASSERT_EQ(x, pixel[0]) << rotation << " at " << x << "," << y;
                ASSERT_EQ(y, pixel[1]) << rotation << " at " << x << "," << y;
            }
        }
    }
}

TEST(AVFrameThumbnailTest, QuarterTurnOfAWideFrame) {
    const FramePtr frame = MakeFrame(355, 200);
    AVFrameThumbnail thumbnail;
    // The box applies to the frame before it is turned: 355x200 already covers 300x200, so nothing
    // is scaled and the turn gives 200x355. Fitting after the turn would give 300x532 instead.
    ASSERT_TRUE(thumbnail.MakeFromFrame(frame.get(), 300, 200, 90));
    EXPECT_EQ(200, thumbnail.GetWidth());
    EXPECT_EQ(355, thumbnail.GetHeight());
    // Source pixel (0, 0) belongs here after the turn, and its red and green are both 0.
    const uint8_t* topRight = PixelAt(thumbnail, 199, 0);
    EXPECT_EQ(0, topRight[0]);
    EXPECT_EQ(0, topRight[1]);
}

// Failures leave no picture: a bad rotation, an empty frame, an unknown pixel format, no box.
TEST(AVFrameThumbnailTest, FailuresLeaveNoPicture) {
    LogCapture log;
    const FramePtr good = MakeFrame(16, 9);
    FramePtr noFormat = MakeFrame(16, 9);
    // Changed after the buffers were allocated, so the format is the only thing wrong with this
    // frame.
    noFormat->format = AV_PIX_FMT_NONE;
    FramePtr empty(av_frame_alloc());

    AVFrameThumbnail thumbnail;
    // A success comes first, so the zeros and the null pointer below prove that a failure clears
    // the earlier picture, not just that none was ever made.
    ASSERT_TRUE(thumbnail.MakeFromFrame(good.get(), 30, 20, 0));
    EXPECT_FALSE(thumbnail.MakeFromFrame(good.get(), 30, 20, 45));
    EXPECT_EQ(0, thumbnail.GetWidth());
    EXPECT_EQ(0, thumbnail.GetHeight());
    EXPECT_EQ(0, thumbnail.GetLineSize());
    EXPECT_EQ(nullptr, thumbnail.GetData());

    EXPECT_FALSE(thumbnail.MakeFromFrame(noFormat.get(), 30, 20, 0));
    EXPECT_TRUE(log.Has(LOG_WARN, "Impossible to create scale context for the conversion"));
    EXPECT_FALSE(thumbnail.MakeFromFrame(empty.get(), 30, 20, 0));
    EXPECT_FALSE(thumbnail.MakeFromFrame(nullptr, 30, 20, 0));
    EXPECT_FALSE(thumbnail.MakeFromFrame(good.get(), 0, 20, 0));
    EXPECT_EQ(nullptr, thumbnail.GetData());
}

TEST(AVFrameThumbnailTest, KeepsACopyOfAGivenFrame) {
    const FramePtr frame = MakeFrame(8, 4);
    AVFrameThumbnail thumbnail(frame.get());
    EXPECT_EQ(8, thumbnail.GetWidth());
    EXPECT_EQ(4, thumbnail.GetHeight());
    EXPECT_EQ(frame->data[0], thumbnail.GetData());  // a reference, not a new buffer
}

}  // namespace
