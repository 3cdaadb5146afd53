/*
 * Checks how colour codes and HDR values travel from FFmpeg packets and frames into
 * FFmpegColorParameter. A shared helper fills a mastering display record with known fractions,
 * which the tests attach as side data and then read back. Packets supply only the HDR values,
 * while frames supply the colour codes too. Primaries and luminance are each taken over only when
 * the record's own flag says they are present.
 */
#include "app/FFmpegColorParameter.h"

extern "C" {
#include <libavcodec/packet.h>
#include <libavutil/frame.h>
#include <libavutil/mastering_display_metadata.h>
}

#include <gtest/gtest.h>

namespace {

// Every value is filled in whatever the flags say, so a reader that ignored a flag would be caught
// copying numbers it should have left. The numerators run 1 to 3 for x and 4 to 6 for y, which
// makes a swapped colour or axis show.
void FillMastering(AVMasteringDisplayMetadata* display, bool primaries, bool luminance) {
    for (int c = 0; c < 3; ++c) {
        display->display_primaries[c][0] = {c + 1, 50000};
        display->display_primaries[c][1] = {c + 4, 50000};
    }
    display->white_point[0] = {15635, 50000};
    display->white_point[1] = {16450, 50000};
    display->min_luminance = {50, 10000};
    display->max_luminance = {10000000, 10000};
    display->has_primaries = primaries ? 1 : 0;
    display->has_luminance = luminance ? 1 : 0;
}

TEST(FFmpegColorParameterTest, PacketSideDataFillsHdrFields) {
    AVPacket* packet = av_packet_alloc();
    auto* light = reinterpret_cast<AVContentLightMetadata*>(
        av_packet_new_side_data(packet, AV_PKT_DATA_CONTENT_LIGHT_LEVEL, sizeof(AVContentLightMetadata)));
    ASSERT_NE(nullptr, light);
    light->MaxCLL = 1000;
    light->MaxFALL = 400;
    auto* display = reinterpret_cast<AVMasteringDisplayMetadata*>(av_packet_new_side_data(
        packet, AV_PKT_DATA_MASTERING_DISPLAY_METADATA, sizeof(AVMasteringDisplayMetadata)));
    ASSERT_NE(nullptr, display);
    FillMastering(display, true, false);

    FFmpegColorParameter colour;
    colour.UpdateFromPacket(packet);
    EXPECT_EQ(1000u, colour.maxCLL);
    EXPECT_EQ(400u, colour.maxFALL);
    EXPECT_TRUE(colour.hasPrimaries);
    EXPECT_FALSE(colour.hasLuminance);
    // Index 2 gets 2 + 1 = 3 as its x numerator.
    EXPECT_EQ(3, colour.displayPrimaries[2].x.num);
    EXPECT_EQ(50000, colour.displayPrimaries[2].x.den);
    EXPECT_EQ(16450, colour.whitePoint.y.num);
    // The record holds 10000000/10000, but its luminance flag is off, so the default 0/1 must
    // remain.
    EXPECT_EQ(0, colour.maxLuminance.num);
    EXPECT_EQ(1, colour.maxLuminance.den);
    // Packets carry no colour codes.
    EXPECT_EQ(23, colour.primaries);
    av_packet_free(&packet);
}

TEST(FFmpegColorParameterTest, FrameGivesCodesAndSideData) {
    AVFrame* frame = av_frame_alloc();
    frame->color_primaries = AVCOL_PRI_BT2020;
    frame->color_trc = AVCOL_TRC_SMPTE2084;
    frame->colorspace = AVCOL_SPC_BT2020_NCL;
    frame->color_range = AVCOL_RANGE_MPEG;
    AVMasteringDisplayMetadata* display = av_mastering_display_metadata_create_side_data(frame);
    ASSERT_NE(nullptr, display);
    // The flags are the reverse of the packet test's, so between them each group is seen both
    // taken and left out.
    FillMastering(display, false, true);

    FFmpegColorParameter colour;
    colour.SetFromFrame(frame);
    EXPECT_EQ(AVCOL_PRI_BT2020, colour.primaries);
    EXPECT_EQ(AVCOL_TRC_SMPTE2084, colour.transfer);
    EXPECT_EQ(AVCOL_SPC_BT2020_NCL, colour.matrix);
    EXPECT_EQ(AVCOL_RANGE_MPEG, colour.range);
    EXPECT_TRUE(colour.hasLuminance);
    EXPECT_FALSE(colour.hasPrimaries);
    EXPECT_EQ(10000000, colour.maxLuminance.num);
    EXPECT_EQ(10000, colour.maxLuminance.den);
    av_frame_free(&frame);
}

// Side data shorter than its record (a damaged file) is ignored rather than read past its end.
TEST(FFmpegColorParameterTest, ShortSideDataIsIgnored) {
    AVPacket* packet = av_packet_alloc();
    // A content light record is two unsigned numbers, so 2 bytes cannot hold it; 8 bytes are
    // likewise too few for the mastering record's many fractions.
    ASSERT_NE(nullptr, av_packet_new_side_data(packet, AV_PKT_DATA_CONTENT_LIGHT_LEVEL, 2));
    ASSERT_NE(nullptr, av_packet_new_side_data(packet, AV_PKT_DATA_MASTERING_DISPLAY_METADATA, 8));
    FFmpegColorParameter colour;
    colour.UpdateFromPacket(packet);
    // Null sources must change nothing, so the fields below still have their defaults after all
    // four calls.
    colour.UpdateFromPacket(nullptr);
    colour.SetFromFrame(nullptr);
    colour.SetFromStream(nullptr);
    EXPECT_EQ(0u, colour.maxCLL);
    EXPECT_FALSE(colour.hasPrimaries || colour.hasLuminance);
    av_packet_free(&packet);
}

}  // namespace
