#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
}

#include "encoder/WritableFrames.h"

using encoder::WritableFrames;

namespace {

struct FrameDeleter {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
using FramePtr = std::unique_ptr<AVFrame, FrameDeleter>;

// The bytes of each plane's row `row` that belong to the picture (no padding).
int RowBytes(const AVFrame* frame, int plane) {
    int linesizes[4] = {0, 0, 0, 0};
    av_image_fill_linesizes(linesizes, static_cast<AVPixelFormat>(frame->format), frame->width);
    return linesizes[plane];
}

int PlaneRows(const AVFrame* frame, int plane) {
    const AVPixFmtDescriptor* descriptor = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(frame->format));
    const bool chroma = plane == 1 || plane == 2;
    return chroma ? AV_CEIL_RSHIFT(frame->height, descriptor->log2_chroma_h) : frame->height;
}

// A picture whose every byte says where it lies, with a second reference held as a decoder holds
// the reference frames it hands out.
FramePtr SharedPicture(AVPixelFormat format, int width, int height, FramePtr* held) {
    FramePtr frame(av_frame_alloc());
    frame->format = format;
    frame->width = width;
    frame->height = height;
    EXPECT_GE(av_frame_get_buffer(frame.get(), 0), 0);
    for (int plane = 0; plane < 4 && frame->data[plane] != nullptr; ++plane) {
        if (format == AV_PIX_FMT_PAL8 && plane == 1) {
            continue;  // the palette
        }
        for (int row = 0; row < PlaneRows(frame.get(), plane); ++row) {
            uint8_t* line = frame->data[plane] + static_cast<ptrdiff_t>(row) * frame->linesize[plane];
            for (int x = 0; x < RowBytes(frame.get(), plane); ++x) {
                line[x] = static_cast<uint8_t>(plane * 71 + row * 13 + x * 7);
            }
        }
    }
    frame->pts = 4242;
    frame->color_range = AVCOL_RANGE_MPEG;
    held->reset(av_frame_clone(frame.get()));
    return frame;
}

bool SamePictures(const AVFrame* a, const AVFrame* b) {
    if (a->format != b->format || a->width != b->width || a->height != b->height) {
        return false;
    }
    for (int plane = 0; plane < 4 && a->data[plane] != nullptr; ++plane) {
        const int bytes = a->format == AV_PIX_FMT_PAL8 && plane == 1 ? 1024 : RowBytes(a, plane);
        const int rows = a->format == AV_PIX_FMT_PAL8 && plane == 1 ? 1 : PlaneRows(a, plane);
        for (int row = 0; row < rows; ++row) {
            if (std::memcmp(a->data[plane] + static_cast<ptrdiff_t>(row) * a->linesize[plane],
                            b->data[plane] + static_cast<ptrdiff_t>(row) * b->linesize[plane], bytes) != 0) {
                return false;
            }
        }
    }
    return true;
}

// Writes over every byte of the picture.
void Scribble(AVFrame* frame) {
    for (int plane = 0; plane < 4 && frame->data[plane] != nullptr; ++plane) {
        if (frame->format == AV_PIX_FMT_PAL8 && plane == 1) {
            continue;
        }
        for (int row = 0; row < PlaneRows(frame, plane); ++row) {
            std::memset(frame->data[plane] + static_cast<ptrdiff_t>(row) * frame->linesize[plane], 0xA5,
                        RowBytes(frame, plane));
        }
    }
}

}  // namespace

// A picture its decoder still holds is copied whole, with its properties, into a buffer of its
// own: writing onto the copy leaves the decoder's picture as it was. Odd sizes (chroma rounded
// up), semi-planar, packed and palette formats.
TEST(WritableFrames, SharedPictureIsCopiedAndTheOriginalStaysUntouched) {
    struct Case {
        AVPixelFormat format;
        int width;
        int height;
    };
    const Case cases[] = {{AV_PIX_FMT_YUV420P, 1920, 1080}, {AV_PIX_FMT_YUV420P, 33, 17},
                          {AV_PIX_FMT_NV12, 64, 35},         {AV_PIX_FMT_YUV422P, 30, 21},
                          {AV_PIX_FMT_YUVJ444P, 7, 5},       {AV_PIX_FMT_RGBA, 13, 7},
                          {AV_PIX_FMT_PAL8, 9, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(av_get_pix_fmt_name(c.format)) + " " + std::to_string(c.width) + "x" +
                     std::to_string(c.height));
        WritableFrames frames;
        FramePtr held;
        FramePtr frame = SharedPicture(c.format, c.width, c.height, &held);
        ASSERT_FALSE(av_frame_is_writable(frame.get()));
        ASSERT_TRUE(frames.makeWritable(frame.get()));
        EXPECT_TRUE(av_frame_is_writable(frame.get()));
        EXPECT_NE(frame->data[0], held->data[0]);
        EXPECT_TRUE(SamePictures(frame.get(), held.get()));
        EXPECT_EQ(frame->pts, 4242);
        EXPECT_EQ(frame->color_range, AVCOL_RANGE_MPEG);
        for (int plane = 0; plane < 4 && frame->data[plane] != nullptr; ++plane) {
            EXPECT_EQ(reinterpret_cast<uintptr_t>(frame->data[plane]) % 32, 0u) << "plane " << plane;
            EXPECT_EQ(frame->linesize[plane] % 32, 0) << "plane " << plane;
        }
        FramePtr before(av_frame_clone(held.get()));
        Scribble(frame.get());
        EXPECT_TRUE(SamePictures(held.get(), before.get()));
    }
}

// The copies of a run of frames reuse the buffers the encoder has let go: one frame at a time
// takes one buffer over and over, frames alive together each have their own.
TEST(WritableFrames, BuffersLetGoAreReusedAndThoseAliveAreNot) {
    WritableFrames frames;
    std::vector<uint8_t*> seen;
    for (int i = 0; i < 5; ++i) {
        FramePtr held;
        FramePtr frame = SharedPicture(AV_PIX_FMT_YUV420P, 640, 360, &held);
        ASSERT_TRUE(frames.makeWritable(frame.get()));
        seen.push_back(frame->data[0]);
    }
    for (uint8_t* data : seen) {
        EXPECT_EQ(data, seen.front());
    }

    FramePtr heldA;
    FramePtr heldB;
    FramePtr a = SharedPicture(AV_PIX_FMT_YUV420P, 640, 360, &heldA);
    FramePtr b = SharedPicture(AV_PIX_FMT_YUV420P, 640, 360, &heldB);
    ASSERT_TRUE(frames.makeWritable(a.get()));
    ASSERT_TRUE(frames.makeWritable(b.get()));
    EXPECT_NE(a->data[0], b->data[0]);
    Scribble(b.get());
    EXPECT_TRUE(SamePictures(a.get(), heldA.get()));
}

// A picture of another size gets buffers of its size, while a copy of the old size still held
// (by the encoder, on its own thread) stays whole until it is freed; so do copies that outlive
// the pool.
TEST(WritableFrames, CopiesOutliveASizeChangeAndThePool) {
    FramePtr oldHeld;
    FramePtr old = SharedPicture(AV_PIX_FMT_YUV420P, 1280, 720, &oldHeld);
    FramePtr lastHeld;
    FramePtr last;
    {
        WritableFrames frames;
        ASSERT_TRUE(frames.makeWritable(old.get()));
        const size_t oldSize = frames.bufferSize();
        FramePtr bigHeld;
        FramePtr big = SharedPicture(AV_PIX_FMT_YUV420P, 1920, 1080, &bigHeld);
        ASSERT_TRUE(frames.makeWritable(big.get()));
        EXPECT_GT(frames.bufferSize(), oldSize);
        EXPECT_TRUE(SamePictures(big.get(), bigHeld.get()));
        Scribble(big.get());
        last = SharedPicture(AV_PIX_FMT_YUV420P, 1920, 1080, &lastHeld);
        ASSERT_TRUE(frames.makeWritable(last.get()));
    }
    EXPECT_TRUE(SamePictures(old.get(), oldHeld.get()));
    std::thread([&] {
        EXPECT_TRUE(SamePictures(last.get(), lastHeld.get()));
        last.reset();
        old.reset();
    }).join();
}

// A picture no one else holds is drawn onto where it is; nothing to copy from is refused.
TEST(WritableFrames, WritablePictureStaysAndNoFrameIsRefused) {
    WritableFrames frames;
    FramePtr frame(av_frame_alloc());
    frame->format = AV_PIX_FMT_YUV420P;
    frame->width = 32;
    frame->height = 16;
    ASSERT_GE(av_frame_get_buffer(frame.get(), 0), 0);
    uint8_t* data = frame->data[0];
    ASSERT_TRUE(frames.makeWritable(frame.get()));
    EXPECT_EQ(frame->data[0], data);
    EXPECT_EQ(frames.bufferSize(), 0u);
    EXPECT_FALSE(frames.makeWritable(nullptr));
}

// New frames for a converter to write: every sample of each plane may be written (odd sizes, chroma
// rounded up), a frame is writable and on a buffer of its own while alive, and a buffer let go
// serves the next frame. A palette picture, which the pool does not hold, gets FFmpeg's buffers.
TEST(WritableFrames, NewFramesAreWholeWritableAndReused) {
    const struct {
        AVPixelFormat format;
        int width;
        int height;
        bool pooled;
    } cases[] = {
        {AV_PIX_FMT_YUV420P, 1921, 1081, true},
        {AV_PIX_FMT_NV12, 641, 361, true},
        {AV_PIX_FMT_YUV444P, 64, 3, true},
        {AV_PIX_FMT_PAL8, 33, 17, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(av_get_pix_fmt_name(c.format));
        WritableFrames frames;
        FramePtr a(frames.frame(c.format, c.width, c.height));
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->format, c.format);
        EXPECT_EQ(a->width, c.width);
        EXPECT_EQ(a->height, c.height);
        EXPECT_NE(av_frame_is_writable(a.get()), 0);
        FramePtr b(frames.frame(c.format, c.width, c.height));
        ASSERT_NE(b, nullptr);
        EXPECT_NE(a->data[0], b->data[0]);
        Scribble(b.get());
        FramePtr copy(av_frame_clone(b.get()));
        ASSERT_GE(av_frame_make_writable(copy.get()), 0);
        Scribble(a.get());
        EXPECT_TRUE(SamePictures(b.get(), copy.get()));
        EXPECT_EQ(frames.bufferSize() != 0, c.pooled);
        if (c.pooled) {
            uint8_t* freed = b->data[0];
            b.reset();
            FramePtr next(frames.frame(c.format, c.width, c.height));
            ASSERT_NE(next, nullptr);
            EXPECT_EQ(next->data[0], freed);
        }
    }
}
