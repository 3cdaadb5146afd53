#pragma once
// Opens a stream of a media file with the player's own functions and decodes frames from it, for
// tests that need frames as the decoders see them.

#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include "player/FileFmt.h"

class DecodedStream {
public:
    // Opens `path` and the decoder of its first stream of `type`.
    DecodedStream(const std::string& path, AVMediaType type) {
        if (!openInputFile(path, &context_)) {
            return;
        }
        index_ = av_find_best_stream(context_, type, -1, -1, nullptr, 0);
        if (index_ >= 0 && !openStreamDecoder(context_, index_, "", 1, &codec_, nullptr)) {
            index_ = -1;
        }
    }
    ~DecodedStream() {
        avcodec_free_context(&codec_);
        closeAVInput(&context_);
    }
    DecodedStream(const DecodedStream&) = delete;
    DecodedStream& operator=(const DecodedStream&) = delete;

    bool ok() const { return codec_ != nullptr; }
    AVCodecContext* codec() const { return codec_; }
    AVStream* stream() const { return index_ >= 0 ? context_->streams[index_] : nullptr; }

    // The next decoded frame (owned by the caller), or null at the end.
    AVFrame* next() {
        AVFrame* frame = allocAVFrame();
        while (codec_ != nullptr) {
            const int received = avcodec_receive_frame(codec_, frame);
            if (received >= 0) {
                return frame;
            }
            if (received == AVERROR_EOF) {
                break;
            }
            AVPacket* packet = allocAVPacket();
            int read = 0;
            while ((read = av_read_frame(context_, packet)) >= 0 && packet->stream_index != index_) {
                av_packet_unref(packet);
            }
            avcodec_send_packet(codec_, read >= 0 ? packet : nullptr);
            freeAVPacket(&packet);
        }
        freeAVFrame(&frame);
        return nullptr;
    }

private:
    AVFormatContext* context_ = nullptr;
    AVCodecContext* codec_ = nullptr;
    int index_ = -1;
};
