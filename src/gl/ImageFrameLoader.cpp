/*
 * Turns the first picture of a local file into an RGBA frame of the same size. load opens the
 * input and a decoder for its first video stream, then gives both up to decodeFirstFrame, which
 * feeds packets until a picture appears, converts it and closes everything. A failure at any of
 * these stages ends in a null result.
 */
#include "gl/ImageFrameLoader.h"

#include "base/CLog.h"
#include "platform/LocalMediaInput.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

namespace {

// Row alignment in bytes. The buffer size and the plane layout must be computed with the same
// value, or rows could run past the allocation. A picture 30 pixels wide has 120 bytes of pixels
// per row but a linesize of 128, so readers must step by linesize, not by width * 4.
constexpr int kRgbaAlignment = 32;

// The first video stream, -1 when there is none.
int firstVideoStream(const AVFormatContext* input) {
    for (unsigned i = 0; i < input->nb_streams; ++i) {
        if (input->streams[i]->codecpar != nullptr &&
            input->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

AVCodecContext* openDecoder(AVFormatContext* input, int streamIndex) {
    const AVCodecParameters* parameters = input->streams[streamIndex]->codecpar;
    const AVCodec* codec = avcodec_find_decoder(parameters->codec_id);
    if (codec == nullptr) {
        FW_LOG(LOG_WARN, "no decoder for codec %d", static_cast<int>(parameters->codec_id));
        return nullptr;
    }
    AVCodecContext* decoder = avcodec_alloc_context3(codec);
    if (decoder == nullptr) {
        return nullptr;
    }
    if (avcodec_parameters_to_context(decoder, parameters) < 0 || avcodec_open2(decoder, codec, nullptr) < 0) {
        FW_LOG(LOG_WARN, "cannot open the %s decoder", codec->name);
        avcodec_free_context(&decoder);
        return nullptr;
    }
    return decoder;
}

// A picture comes out of the decoder: true with `frame` filled.
bool receivePicture(AVCodecContext* decoder, AVFrame* frame) {
    const int result = avcodec_receive_frame(decoder, frame);
    // A negative result also covers AVERROR(EAGAIN), where the decoder merely wants more input;
    // the caller then reads on.
    return result >= 0 && frame->width > 0 && frame->height > 0;
}

AVFrame* convertToRgba(const AVFrame* decoded) {
    const int width = decoded->width;
    const int height = decoded->height;
    // Source and destination sizes are equal, so the picture is not resized, only its pixel format
    // changes.
    SwsContext* scaler = sws_getContext(width, height, static_cast<AVPixelFormat>(decoded->format), width, height,
                                        AV_PIX_FMT_RGBA, SWS_BICUBIC, nullptr, nullptr, nullptr);
    if (scaler == nullptr) {
        FW_LOG(LOG_WARN, "cannot convert pixel format %d to RGBA", decoded->format);
        return nullptr;
    }
    AVFrame* rgba = av_frame_alloc();
    const int size = av_image_get_buffer_size(AV_PIX_FMT_RGBA, width, height, kRgbaAlignment);
    // A size of zero or below signals an error and must not reach the cast to size_t; it leaves
    // the buffer null for the check below.
    AVBufferRef* buffer = size > 0 ? av_buffer_alloc(static_cast<size_t>(size)) : nullptr;
    if (rgba == nullptr || buffer == nullptr) {
        // Both free calls accept a pointer to null, so this releases whichever of the two
        // allocations succeeded.
        av_buffer_unref(&buffer);
        av_frame_free(&rgba);
        sws_freeContext(scaler);
        return nullptr;
    }
    // The frame takes over the only reference to the buffer, so av_frame_free on the result also
    // releases the pixels.
    rgba->buf[0] = buffer;
    rgba->format = AV_PIX_FMT_RGBA;
    rgba->width = width;
    rgba->height = height;
    av_image_fill_arrays(rgba->data, rgba->linesize, buffer->data, AV_PIX_FMT_RGBA, width, height, kRgbaAlignment);
    sws_scale(scaler, decoded->data, decoded->linesize, 0, height, rgba->data, rgba->linesize);
    sws_freeContext(scaler);
    return rgba;
}

}  // namespace

ImageFrameLoader& ImageFrameLoader::instance() {
    static ImageFrameLoader loader;
    return loader;
}

AVFrame* ImageFrameLoader::load(const std::string& path) {
    AVFormatContext* input = nullptr;
    std::string reason;
    if (OpenLocalMediaInput(path, &input, &reason) < 0) {
        FW_LOG(LOG_WARN, "cannot open the picture %s: %s", path.c_str(), reason.c_str());
        return nullptr;
    }
    const int streamIndex = firstVideoStream(input);
    AVCodecContext* decoder = streamIndex >= 0 ? openDecoder(input, streamIndex) : nullptr;
    if (decoder == nullptr) {
        FW_LOG(LOG_WARN, "no decodable picture in %s", path.c_str());
        // decodeFirstFrame is not reached on this path, so the input has to be closed here.
        CloseLocalMediaInput(&input);
        return nullptr;
    }
    return decodeFirstFrame(input, decoder, streamIndex);
}

AVFrame* ImageFrameLoader::decodeFirstFrame(AVFormatContext* input, AVCodecContext* decoder, int streamIndex) {
    AVPacket* packet = av_packet_alloc();
    AVFrame* decoded = av_frame_alloc();
    bool gotPicture = false;
    if (packet != nullptr && decoded != nullptr) {
        bool draining = false;
        // Decoders may hold pictures back, so several packets can go in before one comes out. The
        // loop ends with a picture, after one last receive at the end of the file, or on a send
        // error.
        while (!gotPicture && !draining) {
            if (av_read_frame(input, packet) < 0) {
                // End of the file: ask the decoder for what it still holds.
                avcodec_send_packet(decoder, nullptr);
                draining = true;
            } else {
                const bool ours = packet->stream_index == streamIndex;
                const int sent = ours ? avcodec_send_packet(decoder, packet) : 0;
                // Released before the checks below, so neither continue nor break leaves the
                // packet's data behind; the decoder keeps its own reference to what it needs.
                av_packet_unref(packet);
                if (!ours) {
                    continue;
                }
                // EAGAIN on sending means output is waiting to be taken, so the loop goes on to
                // receive instead of giving up.
                if (sent < 0 && sent != AVERROR(EAGAIN)) {
                    break;
                }
            }
            gotPicture = receivePicture(decoder, decoded);
            if (!gotPicture) {
                av_frame_unref(decoded);
            }
        }
    }
    AVFrame* rgba = gotPicture ? convertToRgba(decoded) : nullptr;
    // The RGBA frame has its own buffer, so the decoded frame and the decoder can go before it is
    // returned.
    av_frame_free(&decoded);
    av_packet_free(&packet);
    avcodec_free_context(&decoder);
    CloseLocalMediaInput(&input);
    return rgba;
}
