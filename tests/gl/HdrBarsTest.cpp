// HLG and PQ clips as FFmpeg writes them (10-bit HEVC tagged BT.2020 primaries and matrix): the
// colour bars of FFmpeg's testsrc2, decoded, their colour description read as the program reads a
// stream's, and drawn by the painter's HDR program. Every bar keeps its hue against the BT.2100
// conversion written out below, and the saturated primaries against FFmpeg's own reading (zscale to
// linear light and to BT.709 primaries, then its tonemap filter).

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "GlTestSupport.h"
#include "app/FFmpegColorParameter.h"
#include "frame/FrameNode.h"
#include "gl/CGLPainter.h"
#include "gl/FrameBufferObject.h"
#include "gl/VideoTexture.h"
#include "support/RunTool.h"
#include "support/ScratchDir.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/pixfmt.h>
}

namespace {

constexpr int kBarsW = 320;
constexpr int kBarsH = 240;

using Levels = std::array<double, 3>;

// BT.2100 from the 10-bit samples to the BT.709 display colour in 8-bit levels.
//   Y'CbCr (narrow range) to R'G'B' with the BT.2020 non-constant-luminance matrix;
//   HLG: the inverse OETF, then the OOTF for a display peak Lw (gamma 1.2 + 0.42 log10(Lw / 1000));
//   PQ: the EOTF; both in units of reference white (203 cd/m2);
//   BT.2020 to BT.709 primaries in linear light (ITU-R BT.2087);
//   the tone map: the largest channel through the curve that takes the peak to white and leaves
//   levels up to 0.3 alone, the colour scaled with it, bright colours mixed towards the curve applied
//   to each channel;
//   out of gamut: a colour above white scaled down by its largest channel, negative channels to 0;
//   the sRGB curve.
// `peak` is the signal peak relative to reference white: the display peak of the HLG OOTF and the
// top of the tone map.
Levels bt2100ToBt709(int y10, int u10, int v10, bool hlg, double peak) {
    const double kr = 0.2627;
    const double kb = 0.0593;
    const double kg = 1.0 - kr - kb;
    const double y = (y10 - 64) / 876.0;
    const double cb = (u10 - 512) / 896.0;
    const double cr = (v10 - 512) / 896.0;
    const double rs = y + 2.0 * (1.0 - kr) * cr;
    const double bs = y + 2.0 * (1.0 - kb) * cb;
    const double gs = (y - kr * rs - kb * bs) / kg;
    std::array<double, 3> e{std::max(rs, 0.0), std::max(gs, 0.0), std::max(bs, 0.0)};
    std::array<double, 3> light{};
    if (hlg) {
        const double a = 0.17883277;
        const double b = 1.0 - 4.0 * a;
        const double c = 0.5 - a * std::log(4.0 * a);
        for (int i = 0; i < 3; ++i) {
            light[i] = e[i] <= 0.5 ? e[i] * e[i] / 3.0 : (std::exp((e[i] - c) / a) + b) / 12.0;
        }
        const double lw = peak * 203.0;
        const double gamma = 1.2 + 0.42 * std::log10(lw / 1000.0);
        const double ys = kr * light[0] + kg * light[1] + kb * light[2];
        for (double& l : light) {
            l = lw * std::pow(ys, gamma - 1.0) * l / 203.0;
        }
    } else {
        const double m1 = 2610.0 / 16384.0;
        const double m2 = 2523.0 / 4096.0 * 128.0;
        const double c1 = 3424.0 / 4096.0;
        const double c2 = 2413.0 / 4096.0 * 32.0;
        const double c3 = 2392.0 / 4096.0 * 32.0;
        for (int i = 0; i < 3; ++i) {
            const double p = std::pow(e[i], 1.0 / m2);
            light[i] = 10000.0 * std::pow(std::max(p - c1, 0.0) / (c2 - c3 * p), 1.0 / m1) / 203.0;
        }
    }
    const double toBt709[3][3] = {{1.6605, -0.5876, -0.0728}, {-0.1246, 1.1329, -0.0083}, {-0.0182, -0.1006, 1.1187}};
    std::array<double, 3> rgb{};
    for (int row = 0; row < 3; ++row) {
        rgb[row] = toBt709[row][0] * light[0] + toBt709[row][1] * light[1] + toBt709[row][2] * light[2];
    }
    // The curve: identity up to j, then s (x + a) / (x + b) with M(j) = j, M'(j) = 1, M(peak) = 1.
    const double j = 0.3;
    const double a = -j * j * (peak - 1.0) / (j * j - 2.0 * j + peak);
    const double b = (j * j - 2.0 * j * peak + peak) / (peak - 1.0);
    const double s = (b * b + 2.0 * b * j + j * j) / (b - a);
    auto curve = [&](double x) { return x <= j ? x : s * (x + a) / (x + b); };
    const double largest = std::max({rgb[0], rgb[1], rgb[2]});
    const double mapped = curve(std::min(largest, peak));
    const double weight = 0.75 * std::pow(std::max(mapped - 0.18, 1e-6) / std::max(mapped, 1.0), 1.5);
    for (double& channel : rgb) {
        const double scaled = largest > 0.0 ? channel * mapped / largest : 0.0;
        channel = scaled + (curve(std::min(channel, peak)) - scaled) * weight;
    }
    const double top = std::max({rgb[0], rgb[1], rgb[2]});
    Levels out{};
    for (int i = 0; i < 3; ++i) {
        const double v = std::max(top > 1.0 ? rgb[i] / top : rgb[i], 0.0);
        out[i] = 255.0 * (v < 0.0031308 ? 12.92 * v : 1.055 * std::pow(v, 1.0 / 2.4) - 0.055);
    }
    return out;
}

// The first picture of a media file with its stream's colour description, as the program reads it.
struct Decoded {
    AVFrame* frame = nullptr;
    FFmpegColorParameter colour;
};

Decoded decodeFirst(const std::string& path) {
    Decoded decoded;
    AVFormatContext* input = nullptr;
    if (avformat_open_input(&input, path.c_str(), nullptr, nullptr) != 0) {
        return decoded;
    }
    const int index = avformat_find_stream_info(input, nullptr) >= 0
                          ? av_find_best_stream(input, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0)
                          : -1;
    const AVCodec* codec = index >= 0 ? avcodec_find_decoder(input->streams[index]->codecpar->codec_id) : nullptr;
    AVCodecContext* decoder = codec != nullptr ? avcodec_alloc_context3(codec) : nullptr;
    if (decoder != nullptr && avcodec_parameters_to_context(decoder, input->streams[index]->codecpar) >= 0 &&
        avcodec_open2(decoder, codec, nullptr) == 0) {
        decoded.colour.SetFromStream(input->streams[index]);
        AVPacket* packet = av_packet_alloc();
        AVFrame* frame = av_frame_alloc();
        bool got = false;
        while (!got && av_read_frame(input, packet) >= 0) {
            if (packet->stream_index == index && avcodec_send_packet(decoder, packet) >= 0) {
                got = avcodec_receive_frame(decoder, frame) == 0;
            }
            av_packet_unref(packet);
        }
        if (!got && avcodec_send_packet(decoder, nullptr) >= 0) {
            got = avcodec_receive_frame(decoder, frame) == 0;
        }
        if (got) {
            decoded.frame = frame;
        } else {
            av_frame_free(&frame);
        }
        av_packet_free(&packet);
    }
    avcodec_free_context(&decoder);
    avformat_close_input(&input);
    return decoded;
}

int sample10(const AVFrame* frame, int plane, int x, int y) {
    const auto* row = reinterpret_cast<const uint16_t*>(frame->data[plane] + static_cast<ptrdiff_t>(y) * frame->linesize[plane]);
    return row[x];
}

class HdrBars : public GlFixture {};

}  // namespace

TEST_F(HdrBars, HlgAndPqBarsKeepTheirHue) {
    struct Transfer {
        const char* tag;  // ffmpeg's name of the transfer
        int code;
        bool hlg;
        double peak;  // the renderer's nominal signal peak (no light levels in these files)
    } transfers[] = {
        {"arib-std-b67", AVCOL_TRC_ARIB_STD_B67, true, 10.0},
        {"smpte2084", AVCOL_TRC_SMPTE2084, false, 10000.0 / 203.0},
    };
    // Bar centres of the 320 x 240 picture, on a row the moving parts leave alone.
    struct Bar {
        const char* name;
        int x;
    } bars[] = {{"red", 20}, {"green", 80}, {"yellow", 130}, {"blue", 180}, {"magenta", 240}, {"cyan", 300}};
    constexpr int kRow = 140;
    ScratchDir dir;
    for (const Transfer& transfer : transfers) {
        SCOPED_TRACE(transfer.tag);
        const std::string clip = dir / (std::string(transfer.tag) + ".mp4");
        ASSERT_TRUE(fwtest::RunTool({"ffmpeg", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                                     "testsrc2=s=" + std::to_string(kBarsW) + "x" + std::to_string(kBarsH),
                                     "-frames:v", "1", "-c:v", "libx265", "-x265-params", "log-level=error",
                                     "-pix_fmt", "yuv420p10le", "-color_primaries", "bt2020", "-color_trc",
                                     transfer.tag, "-colorspace", "bt2020nc", clip}));
        // FFmpeg's reading: linear light with reference white at 1, BT.709 primaries, its tone map
        // (without desaturation), the sRGB curve.
        const std::string read = dir / (std::string(transfer.tag) + ".rgb");
        ASSERT_TRUE(fwtest::RunTool({"ffmpeg", "-loglevel", "error", "-y", "-i", clip, "-vf",
                                     "zscale=t=linear:npl=203,format=gbrpf32le,zscale=p=bt709,"
                                     "tonemap=tonemap=mobius:desat=0,zscale=t=iec61966-2-1,format=rgb24",
                                     "-frames:v", "1", "-f", "rawvideo", read}));
        std::ifstream readIn(read, std::ios::binary);
        const std::vector<uint8_t> ffmpegRgb{std::istreambuf_iterator<char>(readIn), std::istreambuf_iterator<char>()};
        ASSERT_EQ(ffmpegRgb.size(), static_cast<size_t>(kBarsW) * kBarsH * 3);

        Decoded decoded = decodeFirst(clip);
        ASSERT_NE(decoded.frame, nullptr);
        ASSERT_EQ(decoded.frame->format, AV_PIX_FMT_YUV420P10LE);
        EXPECT_EQ(decoded.colour.primaries, AVCOL_PRI_BT2020);
        EXPECT_EQ(decoded.colour.matrix, AVCOL_SPC_BT2020_NCL);
        EXPECT_EQ(decoded.colour.transfer, transfer.code);
        FrameNode node;
        node.frame = decoded.frame;
        node.colour = decoded.colour;
        VideoTexture source(true);
        source.upload(&node);
        source.finishPboUpload();
        VideoTexture target(false);
        target.allocateRGBA(kBarsW, kBarsH);
        FrameBufferObject fbo(&painter());
        ASSERT_TRUE(fbo.bind(&target, true, false, 0, 0, 0, 1));
        painter().drawYuv420p10(source.yTexture(), source.uTexture(), source.vTexture(), node.colour);
        fbo.unbind(true);
        const std::vector<uint8_t> drawn = readTexture(&target);
        source.releaseGL();
        target.releaseGL();

        for (const Bar& bar : bars) {
            SCOPED_TRACE(bar.name);
            const Levels expected = bt2100ToBt709(sample10(decoded.frame, 0, bar.x, kRow),
                                                  sample10(decoded.frame, 1, bar.x / 2, kRow / 2),
                                                  sample10(decoded.frame, 2, bar.x / 2, kRow / 2), transfer.hlg,
                                                  transfer.peak);
            // Read back bottom row first.
            const Rgba got = pixelAt(drawn, kBarsW, bar.x, kBarsH - 1 - kRow);
            EXPECT_NEAR(got.r, expected[0], 4.0);
            EXPECT_NEAR(got.g, expected[1], 4.0);
            EXPECT_NEAR(got.b, expected[2], 4.0);
            const std::string name = bar.name;
            if (name == "green") {
                EXPECT_GE(got.g, 200);
                EXPECT_LE(got.b, 8) << "green drawn blue-green";
                EXPECT_LE(got.r, 8);
            }
            if (name == "red") {
                EXPECT_GE(got.r, 200);
                EXPECT_LE(got.g, 40);
                EXPECT_LE(got.b, 40) << "red drawn towards magenta";
            }
            if (name == "red" || name == "green") {
                const uint8_t* theirs = &ffmpegRgb[(static_cast<size_t>(kRow) * kBarsW + bar.x) * 3];
                EXPECT_NEAR(got.r, theirs[0], 10.0);
                EXPECT_NEAR(got.g, theirs[1], 10.0);
                EXPECT_NEAR(got.b, theirs[2], 10.0);
            }
        }
    }
}
