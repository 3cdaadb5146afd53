/*
 * Turns a media file's best audio stream into mono 8-bit samples and passes them to a sink. open()
 * must succeed first and seek() is optional; run() then reads packets, decodes them and sends each
 * frame through deliver(), which converts it and calls the sink. All steps share the FFmpeg
 * objects held by the decoder, which the destructor frees. deliver() returns End to mean "carry
 * on", and another result ends run().
 */
#include "audioeditor/PeakDecoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include "platform/LocalMediaInput.h"

// FFmpeg's free functions accept null pointers, so this also cleans up after an open() that failed
// halfway.
PeakDecoder::~PeakDecoder() {
    av_packet_free(&packet_);
    av_frame_free(&frame_);
    av_frame_free(&converted_);
    swr_free(&swr_);
    avcodec_free_context(&codec_);
    CloseLocalMediaInput(&format_);
}

bool OpenAudioDecoder(const std::string& path, LOGLEVEL level, LOGLEVEL noStreamLevel, AVFormatContext** format,
                      AVCodecContext** codec, int* stream) {
    std::string reason;
    if (OpenLocalMediaInput(path, format, &reason) < 0) {
        FW_LOG(level, "Decoder: Failed to open media: %s (%s)", path.c_str(), reason.c_str());
        return false;
    }
    if (avformat_find_stream_info(*format, nullptr) < 0) {
        FW_LOG(level, "Decoder: Failed to find stream info for %s", path.c_str());
        return false;
    }
    *stream = av_find_best_stream(*format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    // The result may be a negative error code, so it is reset to -1 before the plain search for
    // the first audio stream.
    if (*stream < 0) {
        *stream = -1;
        for (unsigned i = 0; i < (*format)->nb_streams; ++i) {
            if ((*format)->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) {
                *stream = static_cast<int>(i);
                break;
            }
        }
    }
    if (*stream < 0) {
        FW_LOG(noStreamLevel, "Decoder: Failed to find best stream  %s", path.c_str());
        return false;
    }
    const AVStream* audio = (*format)->streams[*stream];
    const AVCodec* decoder = avcodec_find_decoder(audio->codecpar->codec_id);
    if (decoder == nullptr) {
        FW_LOG(level, "Decoder: Failed to find %s codec", av_get_media_type_string(AVMEDIA_TYPE_AUDIO));
        return false;
    }
    *codec = avcodec_alloc_context3(decoder);
    if (*codec == nullptr) {
        FW_LOG(level, "Decoder: Failed to allocate context");
        return false;
    }
    if (avcodec_parameters_to_context(*codec, audio->codecpar) < 0) {
        FW_LOG(level, "Decoder: Failed to copy codec parameters of %s", path.c_str());
        return false;
    }
    // The resampler needs a real channel layout. A stream that gives only a count, say 2, gets the
    // default for it, here stereo, before the decoder opens.
    AVChannelLayout& layout = (*codec)->ch_layout;
    if (layout.order == AV_CHANNEL_ORDER_UNSPEC && layout.nb_channels > 0) {
        const int channels = layout.nb_channels;
        av_channel_layout_uninit(&layout);
        av_channel_layout_default(&layout, channels);
    }
    if (avcodec_open2(*codec, decoder, nullptr) < 0) {
        FW_LOG(level, "Decoder: Failed to open the audio decoder of %s", path.c_str());
        return false;
    }
    return true;
}

bool PeakDecoder::open(const std::string& path, LOGLEVEL noStreamLevel) {
    if (!OpenAudioDecoder(path, LOG_ERROR, noStreamLevel, &format_, &codec_, &stream_)) {
        return false;
    }
    // Seconds per timestamp tick: with a time base of 1/48000, a pts of 96000 is 2.0 s.
    timeBase_ = av_q2d(format_->streams[stream_]->time_base);
    swr_ = swr_alloc();
    frame_ = av_frame_alloc();
    converted_ = av_frame_alloc();
    packet_ = av_packet_alloc();
    return swr_ != nullptr && frame_ != nullptr && converted_ != nullptr && packet_ != nullptr;
}

bool PeakDecoder::seek(double seconds) {
    if (format_ == nullptr || stream_ < 0 || timeBase_ <= 0.0) {
        return false;
    }
    // The inverse of the conversion in deliver(): 2.5 s at a time base of 1/48000 is about tick
    // 120000. A backward seek may land earlier than asked; the skipBeforeSec of run() drops the
    // surplus frames.
    const auto target = static_cast<int64_t>(seconds / timeBase_);
    if (av_seek_frame(format_, stream_, target, AVSEEK_FLAG_BACKWARD) < 0) {
        return false;
    }
    // Frames still buffered in the decoder belong to the old position and must not come out after
    // the seek.
    avcodec_flush_buffers(codec_);
    return true;
}

PeakDecoder::Result PeakDecoder::deliver(AVFrame* frame, const Sink& sink, double skipBeforeSec,
                                         bool strict) {
    double frameSec = 0.0;
    if (frame != nullptr) {
        const int64_t pts =
            frame->best_effort_timestamp != AV_NOPTS_VALUE ? frame->best_effort_timestamp : frame->pts;
        // A frame without a timestamp is never skipped and reaches the sink with time 0.0, as does
        // the final flush, which has no frame.
        if (pts != AV_NOPTS_VALUE) {
            frameSec = static_cast<double>(pts) * timeBase_;
            // The start alone decides: with skipBeforeSec 2.0, a 1024-sample frame at 44100 Hz
            // starting at 1.99 s is dropped whole, though it lasts until about 2.013 s.
            if (frameSec < skipBeforeSec) {
                return Result::End;
            }
        }
        if (frame->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC && frame->ch_layout.nb_channels > 0) {
            const int channels = frame->ch_layout.nb_channels;
            av_channel_layout_uninit(&frame->ch_layout);
            av_channel_layout_default(&frame->ch_layout, channels);
        }
    }
    // Unref resets format, rate and layout too, so they are set again for every call;
    // swr_convert_frame then allocates the output buffer itself.
    av_frame_unref(converted_);
    converted_->format = AV_SAMPLE_FMT_U8;
    converted_->sample_rate = 44100;
    av_channel_layout_default(&converted_->ch_layout, 1);
    // The first call sets up the converter from the two frames. A null frame asks for the samples
    // it still holds.
    int result = swr_convert_frame(swr_, converted_, frame);
    // The stream changed its format, rate or layout midway: set the converter up again from this
    // frame and retry once.
    if (result == AVERROR_INPUT_CHANGED || result == AVERROR_OUTPUT_CHANGED) {
        swr_close(swr_);
        if (swr_config_frame(swr_, converted_, frame) >= 0) {
            result = swr_convert_frame(swr_, converted_, frame);
        }
    }
    if (result < 0) {
        FW_LOG(strict ? LOG_WARN : LOG_ERROR, "swr_convert_frame fail");
        return strict ? Result::Failed : Result::End;
    }
    // The converter may hold samples back and give none; the sink is not called then.
    if (converted_->nb_samples > 0 && !sink(converted_->data[0], converted_->nb_samples, frameSec)) {
        return Result::Stopped;
    }
    return Result::End;
}

PeakDecoder::Result PeakDecoder::run(const Sink& sink, const std::atomic<bool>* cancel, double skipBeforeSec,
                                     bool strict) {
    if (codec_ == nullptr || packet_ == nullptr) {
        return Result::Failed;
    }
    auto drain = [&]() -> Result {
        // A negative result ends the loop, be it "needs more input" or the end of the stream.
        // Emptying the decoder after each packet lets it accept the next one.
        while (avcodec_receive_frame(codec_, frame_) >= 0) {
            const Result delivered = deliver(frame_, sink, skipBeforeSec, strict);
            av_frame_unref(frame_);
            if (delivered != Result::End) {
                return delivered;
            }
        }
        return Result::End;
    };
    while (av_read_frame(format_, packet_) >= 0) {
        if (packet_->stream_index == stream_) {
            avcodec_send_packet(codec_, packet_);
            av_packet_unref(packet_);
            if (const Result result = drain(); result != Result::End) {
                return result;
            }
        } else {
            av_packet_unref(packet_);
        }
        // Tested after packets of other streams too, so a long stretch of video does not delay a
        // cancel.
        if (cancel != nullptr && cancel->load()) {
            return Result::Cancelled;
        }
    }
    // A null packet makes the decoder hand out the frames it kept for reordering or delay. Another
    // run() needs a seek() first, since its flush is what ends this draining state.
    avcodec_send_packet(codec_, nullptr);
    if (const Result result = drain(); result != Result::End) {
        return result;
    }
    // What the converter still holds.
    if (swr_is_initialized(swr_) > 0) {
        // Reached only when at least one frame has set up the converter; without any there is
        // nothing to flush.
        return deliver(nullptr, sink, skipBeforeSec, strict);
    }
    return Result::End;
}
