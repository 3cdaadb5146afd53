#pragma once
// FFmpeg steps that the media probe and the thumbnail decode tasks share: opening a stream's decoder
// and building the "in" -> description -> "out" filter graph that turns decoded frames into RGB24.

#include <memory>
#include <string>

extern "C" {
#include <libavcodec/packet.h>
#include <libavutil/frame.h>
}

struct AVCodecContext;
struct AVFilterContext;
struct AVFilterGraph;
struct AVStream;

// Owning pointers of FFmpeg frames and packets.
struct FrameDeleter {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
using FramePtr = std::unique_ptr<AVFrame, FrameDeleter>;
struct PacketDeleter {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
using PacketPtr = std::unique_ptr<AVPacket, PacketDeleter>;

// The FFmpeg error text of a code (at most 64 bytes).
std::string FFmpegErrorText(int code);

// An open decoder for the stream, or null (each failure logged at level 2). The decoder is found by
// codec id, else by the lower-cased codec tag. `threadCount` > 0 sets the decoder's thread count.
// With `allowHardware`, large HEVC (above 1280x720) and H.264 (above 1920x1080) streams get a VAAPI
// device when a render node opens; otherwise, or when that fails, decoding stays in software, and a
// video stream of more than 1280x720 pixels then gets at least two decoder threads (half the
// processors, at most four).
AVCodecContext* OpenStreamDecoder(const AVStream* stream, int threadCount, bool allowHardware);

// What the graph's buffer source is fed with.
struct FilterInput {
    int width = 0;
    int height = 0;
    int pixelFormat = -1;
    int timeBaseNum = 0;
    int timeBaseDen = 1;
    int aspectNum = 0;
    int aspectDen = 1;
};

// The input a decoder of `stream` delivers (its software format for a hardware decoder).
FilterInput DecoderFilterInput(const AVCodecContext* decoder, const AVStream* stream);

// Builds the graph "in" (a buffer source fed with `input`) -> description -> "out" (a buffer sink
// giving RGB24), replacing *graph. On failure frees what it made, leaves the outputs null and
// answers false.
bool BuildRgbFilterGraph(const FilterInput& input, const char* description, AVFilterGraph** graph,
                         AVFilterContext** source, AVFilterContext** sink);
