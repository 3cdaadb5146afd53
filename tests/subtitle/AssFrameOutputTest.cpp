/*
 * Writes frames as PNG and GIF files and decodes them with separate libraries, libpng and FFmpeg,
 * so the result is judged by an independent reader. The PNG check compares pixel bytes, while the
 * GIF check looks at codec, size and frame timing. Both also cover unwritable paths, where failure
 * is a false return plus a message on stderr.
 */
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include "subtitle/AssFrame.h"
#include "support/ScratchDir.h"

using namespace morvanta::ass;

namespace {

// Reads a PNG back with libpng as RGBA bytes; empty when it cannot.
std::vector<std::uint8_t> ReadPngRgba(const std::string& path, int& width, int& height) {
    // libpng needs the structure zeroed and its version set before the first call.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0) {
        return {};
    }
    // The format must be chosen before the buffer is sized, since PNG_IMAGE_SIZE derives the byte
    // count from it.
    image.format = PNG_FORMAT_RGBA;
    std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
    // A row stride of 0 means tightly packed rows, top row first.
    if (png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) == 0) {
        return {};
    }
    // The sizes are set only on success; after a failure the caller's values stay as they were.
    width = static_cast<int>(image.width);
    height = static_cast<int>(image.height);
    return pixels;
}

}  // namespace

TEST(AssFrameOutputTest, FramesAreWrittenAsPngFiles) {
    ScratchDir dir;
    AssFrame frame = AssFrame::create(16, 9);
    frame.fill(packArgb(255, 0, 0, 128));
    frame.bits()[0] = 7;  // one different byte: rows and order must survive
    ASSERT_TRUE(frame.writePNG(dir / "frame.png"));
    int width = 0;
    int height = 0;
    const std::vector<std::uint8_t> pixels = ReadPngRgba(dir / "frame.png", width, height);
    EXPECT_EQ(width, 16);
    EXPECT_EQ(height, 9);
    // 16 by 9 pixels of 4 bytes make 576 bytes without row padding, and alpha 128 must survive
    // along with the colour.
    EXPECT_EQ(pixels, std::vector<std::uint8_t>(frame.constData(), frame.constData() + 16 * 9 * 4));

    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(frame.writePNG(dir / "missing/frame.png"));
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("missing/frame.png"), std::string::npos);
}

TEST(AssFrameOutputTest, FramesAreCollectedIntoAnAnimatedGif) {
    ScratchDir dir;
    EXPECT_EQ(AssGifWriter::create("", 10, 0), nullptr);
    EXPECT_EQ(AssGifWriter::create(dir / "x.gif", 0, 0), nullptr);

    // A negative third argument is accepted, unlike a zero second one.
    std::unique_ptr<AssGifWriter> writer = AssGifWriter::create(dir / "anim.gif", 10, -3);
    ASSERT_NE(writer, nullptr);
    for (AssColor colour : {packRgb(255, 0, 0), packRgb(0, 255, 0), packRgb(0, 0, 255)}) {
        AssFrame frame = AssFrame::create(32, 18);
        frame.fill(colour);
        writer->write_gif_frame(frame);
    }
    // The writer is still alive when the file is read below, so finish itself must complete the
    // file.
    ASSERT_TRUE(writer->finish());

    // FFmpeg reads it back: three 32x18 frames, 0.1 s apart.
    AVFormatContext* input = nullptr;
    ASSERT_EQ(avformat_open_input(&input, (dir / "anim.gif").c_str(), nullptr, nullptr), 0);
    ASSERT_GE(avformat_find_stream_info(input, nullptr), 0);
    ASSERT_EQ(input->nb_streams, 1u);
    EXPECT_EQ(input->streams[0]->codecpar->codec_id, AV_CODEC_ID_GIF);
    EXPECT_EQ(input->streams[0]->codecpar->width, 32);
    EXPECT_EQ(input->streams[0]->codecpar->height, 18);
    AVPacket* packet = av_packet_alloc();
    std::vector<double> times;
    while (av_read_frame(input, packet) >= 0) {
        // Multiplying by the stream's time base gives seconds, so the check holds for whatever
        // tick unit the demuxer picks.
        times.push_back(static_cast<double>(packet->pts) * av_q2d(input->streams[0]->time_base));
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    avformat_close_input(&input);
    // Stops here on a wrong count, because the next lines index three entries.
    ASSERT_EQ(times.size(), 3u);
    EXPECT_NEAR(times[1] - times[0], 0.1, 1e-6);
    EXPECT_NEAR(times[2] - times[1], 0.1, 1e-6);

    // Creation still yields a writer for a path in a missing directory; the failure is reported by
    // finish.
    std::unique_ptr<AssGifWriter> nowhere = AssGifWriter::create(dir / "missing/anim.gif", 10, 0);
    AssFrame frame = AssFrame::create(4, 4);
    nowhere->write_gif_frame(frame);
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(nowhere->finish());
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "failed to finalize image destination\n");
}
