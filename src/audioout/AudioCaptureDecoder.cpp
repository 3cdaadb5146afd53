/*
 * Turns one audio stream of a media file into a single float buffer with FFmpeg. Packets are read
 * from the container, decoded into frames, and converted by the resampler to the wanted rate,
 * channel count and sample format, then appended to the output. The whole result is held in
 * memory, so it grows with the length of the file. At the end the decoder is flushed before the
 * resampler, because the decoder's last frames still have to pass through it.
 */
#include "audioout/AudioCaptureDecoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include <algorithm>

#include "platform/LocalMediaInput.h"

namespace {

// Owns the FFmpeg objects of one decode, so each early return in DecodeAudioFile releases whatever
// was made by then. The members start null because the destructor may run before they are set.
struct DecodeState {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    SwrContext* swr = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    ~DecodeState() {
        av_packet_free(&packet);
        av_frame_free(&frame);
        swr_free(&swr);
        avcodec_free_context(&codec);
        CloseLocalMediaInput(&format);
    }
};

// Returns false in every case, so a caller can set the reason and leave in one statement.
bool Fail(std::string* reason, const std::string& text) {
    if (reason != nullptr) {
        *reason = text;
    }
    return false;
}

// Converts one decoded frame (or, with null, the resampler's tail) and appends it.
bool Append(DecodeState& state, const AVFrame* frame, DecodedAudio* out) {
    const int inFrames = frame != nullptr ? frame->nb_samples : 0;
    // This is an upper bound on the output, so the buffer is grown by it and trimmed afterwards.
    // For stereo, a bound of 1056 frames adds 2112 floats; if 1024 frames come out, 2048 of them
    // stay.
    const int room = swr_get_out_samples(state.swr, inFrames);
    if (room < 0) {
        return false;
    }
    if (room == 0) {
        return true;
    }
    const size_t start = out->samples.size();
    out->samples.resize(start + static_cast<size_t>(room) * static_cast<size_t>(out->channels));
    // Packed float output has a single plane, hence one pointer. It is taken after the resize,
    // which may move the buffer.
    uint8_t* dst[1] = {reinterpret_cast<uint8_t*>(out->samples.data() + start)};
    // extended_data also reaches the planes of planar audio with more channels than the frame's
    // fixed data array holds. A null input with zero frames asks the resampler for what it still
    // buffers.
    const int got =
        swr_convert(state.swr, dst, room,
                    frame != nullptr ? const_cast<const uint8_t**>(frame->extended_data) : nullptr, inFrames);
    if (got < 0) {
        // Drops the unfilled room, so the output again ends with the last converted frame.
        out->samples.resize(start);
        return false;
    }
    out->samples.resize(start + static_cast<size_t>(got) * static_cast<size_t>(out->channels));
    return true;
}

}  // namespace

// `out` must not be null. Its samples are cleared at once, and after a failure partway through it
// may still hold what was decoded up to then.
bool DecodeAudioFile(const std::string& path, int outChannels, int outRate, DecodedAudio* out,
                     std::string* reason) {
    out->samples.clear();
    DecodeState state;
    std::string openReason;
    if (OpenLocalMediaInput(path, &state.format, &openReason) < 0) {
        return Fail(reason, openReason.empty() ? "the file cannot be opened" : openReason);
    }
    if (avformat_find_stream_info(state.format, nullptr) < 0) {
        return Fail(reason, "the file cannot be read");
    }
    const int stream = av_find_best_stream(state.format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (stream < 0) {
        return Fail(reason, "the file holds no audio");
    }
    const AVCodecParameters* parameters = state.format->streams[stream]->codecpar;
    const AVCodec* decoder = avcodec_find_decoder(parameters->codec_id);
    if (decoder == nullptr || (state.codec = avcodec_alloc_context3(decoder)) == nullptr ||
        avcodec_parameters_to_context(state.codec, parameters) < 0) {
        return Fail(reason, "no decoder for the file's audio");
    }
    // Some streams state a channel count but no layout. The default layout for that count, such as
    // stereo for 2, gives the resampler defined speaker positions to convert from.
    if (state.codec->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC && state.codec->ch_layout.nb_channels > 0) {
        const int count = state.codec->ch_layout.nb_channels;
        av_channel_layout_uninit(&state.codec->ch_layout);
        av_channel_layout_default(&state.codec->ch_layout, count);
    }
    if (avcodec_open2(state.codec, decoder, nullptr) < 0 || state.codec->ch_layout.nb_channels <= 0 ||
        state.codec->sample_rate <= 0) {
        return Fail(reason, "the file's audio cannot be decoded");
    }
    // With outChannels 0, a 6-channel stream is mixed down to 2 while a mono one stays at 1.
    out->channels = outChannels > 0 ? outChannels : std::min(2, state.codec->ch_layout.nb_channels);
    out->sampleRate = outRate > 0 ? outRate : state.codec->sample_rate;
    AVChannelLayout outLayout;
    av_channel_layout_default(&outLayout, out->channels);
    const int made = swr_alloc_set_opts2(&state.swr, &outLayout, AV_SAMPLE_FMT_FLT, out->sampleRate,
                                         &state.codec->ch_layout, state.codec->sample_fmt,
                                         state.codec->sample_rate, 0, nullptr);
    av_channel_layout_uninit(&outLayout);
    if (made < 0 || swr_init(state.swr) < 0) {
        return Fail(reason, "the file's audio cannot be converted");
    }
    state.frame = av_frame_alloc();
    state.packet = av_packet_alloc();
    if (state.frame == nullptr || state.packet == nullptr) {
        return Fail(reason, "out of memory");
    }
    bool ok = true;
    // One packet may yield no frame or several, so frames are taken until the decoder reports that
    // it needs more input or has ended. A failed conversion clears `ok`, which also ends the
    // reading loop.
    auto receive = [&] {
        while (ok && avcodec_receive_frame(state.codec, state.frame) >= 0) {
            ok = Append(state, state.frame, out);
            av_frame_unref(state.frame);
        }
    };
    while (ok && av_read_frame(state.format, state.packet) >= 0) {
        // A packet the decoder rejects is skipped and reading goes on, so a damaged stretch does
        // not fail the whole file.
        if (state.packet->stream_index == stream && avcodec_send_packet(state.codec, state.packet) >= 0) {
            receive();
        }
        av_packet_unref(state.packet);
    }
    if (ok) {
        // A null packet tells the decoder that the input has ended, which makes it give up the
        // frames it was holding back.
        avcodec_send_packet(state.codec, nullptr);
        receive();
    }
    if (ok) {
        ok = Append(state, nullptr, out);
    }
    if (!ok) {
        return Fail(reason, "the file's audio cannot be decoded");
    }
    if (out->samples.empty()) {
        return Fail(reason, "the file holds no audio samples");
    }
    return true;
}
