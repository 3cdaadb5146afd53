/*
 * Runs the stages between raw frames and encoded packets: filters change size, pixel format,
 * sample rate or channel layout, and encoders make packets for a muxer's stream. A stage's run()
 * takes frames from its input queue until a null one marks the end, drains the FFmpeg object
 * behind it, and pushes a null to its own output queue to pass the end on. init() or open() must
 * come before run(); they reopen the output queue, so a stage can be used again. Frames and
 * packets change owner as they pass through the queues, and failures are thrown as
 * std::runtime_error.
 */
#include "encoder/EncoderStages.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <stdexcept>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
#include <libavutil/samplefmt.h>
}

#include "base/CLog.h"
#include "frame/FrameNode.h"

namespace encoder {

// The buffer starts zeroed, so the text is terminated whatever is written. The result of
// av_strerror is not needed: for a code it does not know it still writes a general text.
std::string ffmpegErrorText(int code, size_t bufferSize) {
    std::vector<char> text(bufferSize, '\0');
    av_strerror(code, text.data(), text.size());
    return std::string(text.data());
}

// The output queues are constructed with these two, so that they can free frames and packets they
// still hold.
void discardFrame(AVFrame** frame) { av_frame_free(frame); }
void discardPacket(AVPacket** packet) { av_packet_free(packet); }

// A null key or value changes nothing; a key set twice keeps the later value.
void MediaParameter::setOption(const char* key, const char* value) {
    if (key == nullptr || value == nullptr) {
        return;
    }
    options[key] = value;
}

namespace {

// The one option name that open() handles itself instead of passing it to the codec.
constexpr const char* kCodecTagOption = "tag";

// Being noreturn, it lets a null check end here without a return or an else after it.
[[noreturn]] void fail(const std::string& message) { throw std::runtime_error(message); }

// A mask of 0, or one FFmpeg refuses, falls back to the usual layout for the channel count: 6
// channels give 5.1, and a count of 0 or less is taken as stereo. The caller must uninit the
// layout.
void layoutOf(uint64_t mask, int channels, AVChannelLayout* layout) {
    if (mask == 0 || av_channel_layout_from_mask(layout, mask) < 0) {
        av_channel_layout_default(layout, channels > 0 ? channels : 2);
    }
}

// Gives the name that filter options take, such as "stereo" for two channels without a mask.
// AudioFilter::init also compares these names to spot a downmix.
std::string describeLayout(uint64_t mask, int channels) {
    AVChannelLayout layout{};
    layoutOf(mask, channels, &layout);
    char text[512] = {0};
    av_channel_layout_describe(&layout, text, sizeof text);
    av_channel_layout_uninit(&layout);
    return text;
}

}  // namespace

// ---- Encoder ----

Encoder::Encoder(size_t packetCapacity) : output_(packetCapacity, &discardPacket) {}

// The stream is not freed here, because it belongs to the format context it was made in.
Encoder::~Encoder() {
    avcodec_free_context(&codec_);
    output_.stop();
}

// Adds a stream to `format`, fills a codec context from the parameter, opens it and copies the
// result to the stream. Flags and options must be in place before avcodec_open2, and the stream's
// parameters can be taken only after it. A failure past avformat_new_stream leaves the stream in
// `format`, whose owner frees it.
void Encoder::open(const MediaParameter* parameter, AVFormatContext* format) {
    output_.reopen();
    if (parameter == nullptr || format == nullptr) {
        fail("invalid parameters");
    }
    const AVCodec* codec = avcodec_find_encoder_by_name(parameter->encoderName.c_str());
    if (codec == nullptr) {
        fail("could not find encoder");
    }
    stream_ = avformat_new_stream(format, nullptr);
    if (stream_ == nullptr) {
        fail("could not allocate stream");
    }
    // nb_streams already counts the new stream, so the first one gets id 0.
    stream_->id = static_cast<int>(format->nb_streams) - 1;
    // Drops the context of an earlier open(); null is accepted.
    avcodec_free_context(&codec_);
    codec_ = avcodec_alloc_context3(codec);
    if (codec_ == nullptr) {
        fail("could not allocate an encoding context");
    }
    // The parameter's dynamic type picks the branch, and the encoder found by name must be of the
    // same media type. A parameter of neither type fails below.
    if (const auto* audio = dynamic_cast<const AudioParameter*>(parameter)) {
        if (codec->type != AVMEDIA_TYPE_AUDIO) {
            fail("an invalid audio encoder");
        }
        codec_->sample_fmt = static_cast<AVSampleFormat>(audio->sampleFormat);
        codec_->sample_rate = audio->sampleRate;
        AVChannelLayout layout{};
        layoutOf(audio->channelLayout, audio->channels, &layout);
        // An encoder that lists its layouts gets the wanted one only if it is listed, else the
        // first of the list. ch_layout can then differ from the parameter, which is why
        // AudioEncoder takes its channel count from the codec context. The list ends at an entry
        // with 0 channels.
        if (codec->ch_layouts != nullptr && codec->ch_layouts[0].nb_channels != 0) {
            bool listed = false;
            for (const AVChannelLayout* l = codec->ch_layouts; l->nb_channels != 0; ++l) {
                listed = listed || av_channel_layout_compare(l, &layout) == 0;
            }
            if (!listed) {
                av_channel_layout_uninit(&layout);
                av_channel_layout_copy(&layout, &codec->ch_layouts[0]);
            }
        }
        av_channel_layout_copy(&codec_->ch_layout, &layout);
        av_channel_layout_uninit(&layout);
        // Mode 0 encodes by quality, and the flag makes global_quality count: a quality of 2
        // becomes 2 * 118 = 236 below. For MP3, mode 2 turns average bit rate on and other
        // non-zero modes turn it off.
        if (audio->bitRateMode == 0) {
            codec_->flags |= AV_CODEC_FLAG_QSCALE;
        } else if (codec->id == AV_CODEC_ID_MP3) {
            av_opt_set_int(codec_->priv_data, "abr", audio->bitRateMode == 2 ? 1 : 0, 0);
        }
        codec_->bit_rate = audio->bitRate;
        codec_->compression_level = audio->compressionLevel;
        // A quality scale counts in lambda units: the encoder divides by FF_QP2LAMBDA.
        codec_->global_quality = audio->bitRateMode == 0 ? audio->globalQuality * FF_QP2LAMBDA : audio->globalQuality;
        // Audio timestamps count samples.
        codec_->time_base = AVRational{1, audio->sampleRate > 0 ? audio->sampleRate : 1};
        // A proposal only: the muxer may pick another time base when it writes the header, so
        // codecTimeBase() and streamTimeBase() can differ and packets need rescaling between them.
        stream_->time_base = codec_->time_base;
    } else if (const auto* video = dynamic_cast<const VideoParameter*>(parameter)) {
        if (codec->type != AVMEDIA_TYPE_VIDEO) {
            fail("an invalid video encoder");
        }
        codec_->codec_id = codec->id;
        // A rate the encoder is to hold needs its rate control told in full: a ceiling without a
        // buffer size is ignored by x264, x265 and libvpx alike.
        switch (video->bitRateMode) {
            case 2:
                // An average: short peaks up to twice the rate, over a buffer of two seconds.
                codec_->bit_rate = video->bitRate;
                // A rate of 8,000,000 gives a ceiling and a buffer of 16,000,000 bits. The
                // doubling is done in 64 bits because twice a large int would overflow, and the
                // buffer is capped since its field is an int.
                codec_->rc_max_rate = 2 * static_cast<int64_t>(video->bitRate);
                codec_->rc_buffer_size = static_cast<int>(std::min<int64_t>(2 * static_cast<int64_t>(video->bitRate),
                                                                            std::numeric_limits<int>::max()));
                break;
            case 1:
                // A constant rate over a buffer of one second.
                codec_->bit_rate = video->bitRate;
                // Floor and ceiling both equal the rate, and that is what holds it constant.
                codec_->rc_max_rate = video->bitRate;
                codec_->rc_min_rate = video->bitRate;
                codec_->rc_buffer_size = video->bitRate;
                break;
            case 0:
                codec_->qmin = video->qmin;
                codec_->qmax = video->qmax;
                // The quality decides, below a ceiling of twice the rate estimated for it, so that
                // the size of the file has a bound the export can check the free space against.
                // The ceiling may raise the quantizer past the quality's maximum (which would
                // otherwise overrule it) in pictures that need more.
                if (video->bitRate > 0 && (parameter->encoderName == "libx264" || parameter->encoderName == "libx265")) {
                    // An estimated rate of 5,000,000 gives a ceiling of 10,000,000 and a buffer of
                    // the same number of bits, one second at the ceiling.
                    const int64_t ceiling = std::min<int64_t>(2 * static_cast<int64_t>(video->bitRate),
                                                              std::numeric_limits<int>::max());
                    codec_->rc_max_rate = ceiling;
                    codec_->rc_buffer_size = static_cast<int>(ceiling);
                    // Replaces the qmax set at the top of this case, so it has to come after it.
                    // 51 is the top of the quantizer scale for 8-bit H.264 and HEVC.
                    codec_->qmax = 51;
                }
                if (parameter->encoderName == "libxvid") {
                    codec_->bit_rate = video->bitRate;
                }
                break;
            default:
                break;
        }
        // Comes after the switch so that these two get a rate in every mode, also in mode 0, whose
        // own branch sets bit_rate for libxvid alone.
        if (parameter->encoderName == "h264_videotoolbox" || parameter->encoderName == "hevc_videotoolbox") {
            codec_->bit_rate = video->bitRate;
        }
        codec_->width = video->width;
        codec_->height = video->height;
        codec_->framerate = AVRational{video->frameRate.num, video->frameRate.den};
        codec_->pix_fmt = static_cast<AVPixelFormat>(video->pixelFormat);
        // At 30000/1001 frames a second with no time base set, a tick lasts 1001/30000 s, so frame
        // n has timestamp n.
        AVRational timeBase{video->timeBase.num, video->timeBase.den};
        if (timeBase.num <= 0 || timeBase.den <= 0) {
            // An unset time base numbers the frames at the frame rate.
            timeBase = AVRational{video->frameRate.den, video->frameRate.num};
        }
        codec_->time_base = timeBase;
        stream_->time_base = timeBase;
        // These tags only describe the samples and convert nothing. VideoFilter::init reads the
        // same flag when it picks the matrix for RGB input.
        if (video->bt709) {
            codec_->colorspace = AVCOL_SPC_BT709;
            codec_->color_range = AVCOL_RANGE_MPEG;
            codec_->color_primaries = AVCOL_PRI_BT709;
            codec_->color_trc = AVCOL_TRC_BT709;
        }
        // Frame and slice threads as the encoder sees fit; an option "threads" still overrides.
        codec_->thread_count = 0;
    } else {
        fail("invalid parameters");
    }
    // Containers such as mp4 keep the codec's headers once, in the file's header, instead of
    // repeating them in the stream. The encoder has to know this before it is opened.
    if ((format->oformat->flags & AVFMT_GLOBALHEADER) != 0) {
        codec_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    }
    AVDictionary* options = nullptr;
    for (const auto& [key, value] : parameter->options) {
        if (key == kCodecTagOption) {
            // No codec option: the stream's four-character code, which the muxer writes.
            if (value.size() == 4) {
                codec_->codec_tag = MKTAG(value[0], value[1], value[2], value[3]);
            } else {
                FW_LOG(LOG_WARN, "a codec tag has four characters: \"%s\" is ignored", value.c_str());
            }
            continue;
        }
        av_dict_set(&options, key.c_str(), value.c_str(), 0);
    }
    // The call takes out the options it used and leaves unknown ones in the dictionary, which is
    // therefore freed whatever the result. An unknown option does not make the opening fail.
    int result = avcodec_open2(codec_, codec, &options);
    av_dict_free(&options);
    if (result < 0) {
        fail(ffmpegErrorText(result));
    }
    // Only an opened encoder has its extradata and final settings, so the copy cannot be made
    // earlier.
    result = avcodec_parameters_from_context(stream_->codecpar, codec_);
    if (result < 0) {
        fail(ffmpegErrorText(result));
    }
    // Marks HEVC as having its parameter sets in the file's header, the form Apple's players
    // expect. It follows the copy above, which would overwrite it, and so also wins over a "tag"
    // option.
    if (codec_->codec_type == AVMEDIA_TYPE_VIDEO && codec_->codec_id == AV_CODEC_ID_HEVC) {
        stream_->codecpar->codec_tag = MKTAG('h', 'v', 'c', '1');
    }
}

// Numbers the frames in the order they arrive and drops the times they came with, which fits a
// time base of one tick per frame. The null that ends the input is passed on unnumbered.
AVFrame* Encoder::getFrame() {
    AVFrame* frame = input_->pop();
    if (frame != nullptr) {
        frame->pts = nextPts_++;
    }
    return frame;
}

// Alternates between sending one frame and reading out the packets that are ready. The null from
// getFrame() starts the encoder's drain, which gives the packets still held back and then
// AVERROR_EOF.
void Encoder::run() {
    if (input_ == nullptr) {
        return;
    }
    for (;;) {
        AVFrame* frame = getFrame();
        const bool ended = frame == nullptr;
        int result = avcodec_send_frame(codec_, frame);
        // The encoder keeps its own reference to what it needs, so ours goes at once, whether or
        // not the frame was accepted.
        av_frame_free(&frame);
        // The encoder was already drained, so there is nothing left to read and the end is passed
        // on.
        if (result == AVERROR_EOF) {
            output_.push(nullptr);
            return;
        }
        if (result < 0 && result != AVERROR(EAGAIN)) {
            output_.push(nullptr);
            fail(ffmpegErrorText(result));
        }
        // One frame can give no packet, for instance while the encoder looks ahead, or several.
        // Reading until none is left also makes room for the next frame.
        for (;;) {
            AVPacket* packet = av_packet_alloc();
            if (packet == nullptr) {
                output_.push(nullptr);
                fail("could not allocate packet");
            }
            result = avcodec_receive_packet(codec_, packet);
            if (result < 0) {
                av_packet_free(&packet);
                break;
            }
            // A video packet without a duration would end the stream a frame early in containers
            // that time a sample by its successor (mp4).
            if (packet->duration == 0 && codec_->codec_type == AVMEDIA_TYPE_VIDEO && codec_->framerate.num > 0 &&
                codec_->framerate.den > 0) {
                // At 25 frames a second this is 1 in a time base of 1/25 and 3600 in one of
                // 1/90000.
                packet->duration = av_rescale_q(1, av_inv_q(codec_->framerate), codec_->time_base);
            }
            output_.push(packet);
        }
        // The encoder wants more input, so the loop goes on unless the input has ended, when
        // waiting for another frame would never finish.
        if (result == AVERROR(EAGAIN)) {
            if (!ended) {
                continue;
            }
            output_.push(nullptr);
            return;
        }
        // Reached at the regular end and on errors. The null goes out before the throw, so that
        // whoever reads the packets is not left waiting.
        output_.push(nullptr);
        if (result == AVERROR_EOF) {
            return;
        }
        fail(ffmpegErrorText(result));
    }
}

// Returns false and leaves `out` alone until open() has made a context.
bool Encoder::codecTimeBase(Ratio* out) const {
    if (codec_ == nullptr) {
        return false;
    }
    *out = Ratio{codec_->time_base.num, codec_->time_base.den};
    return true;
}

// Reads the stream itself, so it shows the muxer's choice once the header is written.
bool Encoder::streamTimeBase(Ratio* out) const {
    if (stream_ == nullptr) {
        return false;
    }
    *out = Ratio{stream_->time_base.num, stream_->time_base.den};
    return true;
}

// -1 stands for no stream yet, as real indexes start at 0.
int Encoder::streamIndex() const { return stream_ == nullptr ? -1 : stream_->index; }

// ---- AudioEncoder ----

AudioEncoder::~AudioEncoder() {
    if (fifo_ != nullptr) {
        av_audio_fifo_free(fifo_);
        fifo_ = nullptr;
    }
}

// The base must open first: sample format and channel count are read from the opened codec, whose
// layout may not be the one asked for. Sample counting starts over at 0, so leadWithSilence()
// belongs between this call and run().
void AudioEncoder::open(const MediaParameter* parameter, AVFormatContext* format) {
    Encoder::open(parameter, format);
    nextPts_ = 0;
    inputEnded_ = false;
    if (fifo_ != nullptr) {
        av_audio_fifo_free(fifo_);
    }
    // Room for one sample is enough to begin with, since the fifo grows as it is written.
    fifo_ = av_audio_fifo_alloc(codec_->sample_fmt, codec_->ch_layout.nb_channels, 1);
    if (fifo_ == nullptr) {
        fail("could not allocate fifo");
    }
}

// Puts silence ahead of the input and moves the start time back by as much, so the first real
// sample keeps its time. With 1024 samples the stream starts at -1024 and the input still at 0.
// Without an open fifo, or with a count of 0 or less, nothing happens.
void AudioEncoder::leadWithSilence(int samples) {
    if (samples <= 0 || fifo_ == nullptr) {
        return;
    }
    const int channels = codec_->ch_layout.nb_channels;
    uint8_t** planes = nullptr;
    if (av_samples_alloc_array_and_samples(&planes, nullptr, channels, samples, codec_->sample_fmt, 0) < 0) {
        fail("could not allocate the leading silence");
    }
    av_samples_set_silence(planes, 0, samples, channels, codec_->sample_fmt);
    const int written = av_audio_fifo_write(fifo_, reinterpret_cast<void**>(planes), samples);
    // There are two allocations: planes[0] is the start of one block that holds all channels, and
    // `planes` is the array of pointers to it.
    av_freep(&planes[0]);
    av_freep(&planes);
    if (written < samples) {
        fail("could not write the leading silence to the fifo");
    }
    nextPts_ -= samples;
}

namespace {

// Non-finite samples become silence; the rest is held within full scale, which a mix of several
// tracks can pass and which the encoders would otherwise write as it is.
template <typename T>
void clearNonFinite(T* samples, int count) {
    for (int i = 0; i < count; ++i) {
        // NaN has to be caught first, since it compares false with both limits and would slip
        // through them. Of the finite samples, 1.3 becomes 1 and -2 becomes -1.
        if (!std::isfinite(samples[i])) {
            samples[i] = 0;
            CLogLog1(LOG_WARN, __FILE__, __LINE__, "audio-log: getFrame:NaN/+-Inf");
        } else if (samples[i] > T(1)) {
            samples[i] = T(1);
        } else if (samples[i] < T(-1)) {
            samples[i] = T(-1);
        }
    }
}

// Stereo with 1024 samples is 2 planes of 1024 when planar and 1 plane of 2048 when interleaved.
// Integer formats are left as they are, as they cannot hold NaN or pass full scale.
void sanitise(AVFrame* frame) {
    const auto format = static_cast<AVSampleFormat>(frame->format);
    const int channels = frame->ch_layout.nb_channels;
    const bool planar = av_sample_fmt_is_planar(format) != 0;
    const int planes = planar ? channels : 1;
    const int perPlane = planar ? frame->nb_samples : frame->nb_samples * channels;
    for (int p = 0; p < planes; ++p) {
        if (format == AV_SAMPLE_FMT_FLT || format == AV_SAMPLE_FMT_FLTP) {
            // extended_data reaches every channel, while `data` has room for 8 plane pointers
            // only.
            clearNonFinite(reinterpret_cast<float*>(frame->extended_data[p]), perPlane);
        } else if (format == AV_SAMPLE_FMT_DBL || format == AV_SAMPLE_FMT_DBLP) {
            clearNonFinite(reinterpret_cast<double*>(frame->extended_data[p]), perPlane);
        }
    }
}

}  // namespace

// Regroups input of whatever length into frames of the size the encoder takes, with the fifo
// holding the remainder between calls. With a size of 1024, an input of 2500 samples comes out as
// 1024, 1024 and a last 452.
AVFrame* AudioEncoder::getFrame() {
    // Encoders without a fixed frame size, such as PCM, report 0 and get 1024 samples at a time.
    const int frameSize = codec_->frame_size > 0 ? codec_->frame_size : 1024;
    // inputEnded_ outlives the call: once the null has come, later calls must empty the fifo
    // without popping the queue again.
    while (!inputEnded_ && av_audio_fifo_size(fifo_) < frameSize) {
        AVFrame* input = input_->pop();
        if (input == nullptr) {
            inputEnded_ = true;
            break;
        }
        if (av_audio_fifo_realloc(fifo_, av_audio_fifo_size(fifo_) + input->nb_samples) < 0) {
            av_frame_free(&input);
            fail("could not reallocate fifo");
        }
        const int written =
            av_audio_fifo_write(fifo_, reinterpret_cast<void**>(input->extended_data), input->nb_samples);
        // Taken before the input is freed, as the check after it still needs the count.
        const int expected = input->nb_samples;
        av_frame_free(&input);
        if (written < expected) {
            fail("could not write data to fifo");
        }
    }
    const int available = av_audio_fifo_size(fifo_);
    // The loop above leaves an empty fifo only when the input has ended, so null here is the true
    // end of the stream.
    if (available == 0) {
        return nullptr;
    }
    AVFrame* frame = av_frame_alloc();
    if (frame == nullptr) {
        fail("could not allocate output frame");
    }
    const int n = available > frameSize ? frameSize : available;
    // The stream's last samples: a frame of their own where the encoder takes a short last frame
    // (FLAC, MP3, AAC, PCM), otherwise a whole frame with silence after them.
    const bool shortLast = (codec_->codec->capabilities &
                            (AV_CODEC_CAP_SMALL_LAST_FRAME | AV_CODEC_CAP_VARIABLE_FRAME_SIZE)) != 0;
    // With 452 samples left, an encoder that takes short frames gets 452, and another gets 1024 of
    // which the last 572 are silent.
    frame->nb_samples = n < frameSize && shortLast ? n : frameSize;
    av_channel_layout_copy(&frame->ch_layout, &codec_->ch_layout);
    frame->format = codec_->sample_fmt;
    frame->sample_rate = codec_->sample_rate;
    if (av_frame_get_buffer(frame, 0) < 0) {
        av_frame_free(&frame);
        fail("could not allocate output frame sample");
    }
    // The whole frame is silenced first and the read then covers its first n samples; the other
    // way round would wipe them.
    if (n < frame->nb_samples) {
        av_samples_set_silence(frame->extended_data, 0, frame->nb_samples, frame->ch_layout.nb_channels,
                               codec_->sample_fmt);
    }
    if (av_audio_fifo_read(fifo_, reinterpret_cast<void**>(frame->extended_data), n) < n) {
        av_frame_free(&frame);
        fail("could not read data from fifo");
    }
    sanitise(frame);
    frame->pts = nextPts_;
    // Counts the padding as well, so times follow the samples really sent, in the codec's time
    // base of one tick per sample.
    nextPts_ += frame->nb_samples;
    return frame;
}

// ---- Filter ----

Filter::Filter(size_t frameCapacity, size_t byteBudget)
    : output_(frameCapacity, &discardFrame, byteBudget, byteBudget != 0 ? &FrameBufferBytes : nullptr) {}

Filter::~Filter() {
    freeGraph();
    output_.stop();
}

// The graph owns its filter contexts, so source_ and sink_ are only cleared, not freed. The
// description and the deferred mark go too, which is why the init() methods call this before they
// set up anything new.
void Filter::freeGraph() {
    avfilter_graph_free(&graph_);
    source_ = nullptr;
    sink_ = nullptr;
    graphDeferred_ = false;
    description_.clear();
}

// A plain filter has no graph to prepare, so its frames go through as they came.
void Filter::init(const MediaParameter* /*input*/, const MediaParameter* /*output*/) { output_.reopen(); }

bool Filter::passesUnchanged(const AVFrame* /*frame*/) const { return false; }

// Lets frames skip the graph that arrive already in the output's format and size, though the graph
// was set up for another format. Frames in the graph's own input format are never skipped, so a
// flip in the graph still reaches them.
bool VideoFilter::passesUnchanged(const AVFrame* frame) const {
    return frame->format != inputFormat_ && frame->format == outputFormat_ && frame->width == outputWidth_ &&
           frame->height == outputHeight_;
}

// Moves each frame across unchanged or sends it through the graph and pushes what comes out.
// Without a graph the loop ends at the input's null; with one it ends when the sink reports
// AVERROR_EOF after that null was sent in.
void Filter::run() {
    if (input_ == nullptr) {
        return;
    }
    bool drained = false;
    bool ended = false;
    while (!drained && !ended) {
        // A frame taken while the output is full would wait here, one more picture held.
        output_.waitForRoom();
        // A frame that goes on unchanged moves across at once: it is always in one of the two
        // queues, so that a feed waiting for room in both makes its next frame only once the
        // encoder has taken this one.
        if (const AVFrame* next = input_->front();
            next != nullptr && (!hasGraph() || passesUnchanged(next)) && output_.moveFrontFrom(*input_)) {
            continue;
        }
        AVFrame* frame = input_->pop();
        // Noted before the frame is handed on, since the pointer is null again after it is freed.
        ended = frame == nullptr;
        if (!hasGraph() || (frame != nullptr && passesUnchanged(frame))) {
            if (frame != nullptr) {
                output_.push(frame);
            }
            continue;
        }
        if (graph_ == nullptr) {
            if (frame == nullptr) {
                continue;  // no frame went into the graph: it has nothing to drain
            }
            // On failure the frame is still ours to free, and the null releases the reader of the
            // output before the exception goes on.
            try {
                buildGraph();
            } catch (...) {
                av_frame_free(&frame);
                output_.push(nullptr);
                throw;
            }
        }
        // KEEP_REF makes the graph take its own reference, so ours is freed on success and failure
        // alike. A null frame tells the source that the input has ended.
        int result = av_buffersrc_add_frame_flags(source_, frame, AV_BUFFERSRC_FLAG_KEEP_REF);
        av_frame_free(&frame);
        if (result < 0) {
            output_.push(nullptr);
            fail(ffmpegErrorText(result));
        }
        // Resampling regroups audio, so one frame in can give none or several out; the sink is
        // read until it has no more.
        for (;;) {
            AVFrame* filtered = av_frame_alloc();
            if (filtered == nullptr) {
                output_.push(nullptr);
                fail("could not allocate output frame");
            }
            result = av_buffersink_get_frame(sink_, filtered);
            if (result < 0) {
                av_frame_free(&filtered);
                break;
            }
            output_.push(filtered);
        }
        // EAGAIN just means the graph wants another frame, so the outer loop goes on. Other errors
        // pass the end downstream and throw.
        if (result == AVERROR_EOF) {
            drained = true;
        } else if (result != AVERROR(EAGAIN)) {
            output_.push(nullptr);
            fail(ffmpegErrorText(result));
        }
    }
    // The one end mark for the regular ways out of the loop; the failing paths above push their
    // own before they throw.
    output_.push(nullptr);
}

namespace {

// Links `source` and `sink` through `description` inside `graph` and configures it; throws with
// `prefix` + the step's message on failure.
void linkGraph(AVFilterGraph* graph, AVFilterContext* source, AVFilterContext* sink, const std::string& description,
               const std::string& prefix) {
    AVFilterInOut* outputs = avfilter_inout_alloc();
    AVFilterInOut* inputs = avfilter_inout_alloc();
    if (outputs == nullptr || inputs == nullptr) {
        avfilter_inout_free(&outputs);
        avfilter_inout_free(&inputs);
        fail(prefix + "allocation filter");
    }
    // The names are seen from the description's side: `outputs` is the open output of `source`,
    // which feeds the pad labelled "in", and `inputs` is the open input of `sink`, fed by "out".
    // The labels are duplicated because avfilter_inout_free frees them.
    outputs->name = av_strdup("in");
    outputs->filter_ctx = source;
    outputs->pad_idx = 0;
    outputs->next = nullptr;
    inputs->name = av_strdup("out");
    inputs->filter_ctx = sink;
    inputs->pad_idx = 0;
    inputs->next = nullptr;
    const int parsed = avfilter_graph_parse_ptr(graph, description.c_str(), &inputs, &outputs, nullptr);
    // Parsing takes what it linked and leaves the rest in the lists, so both are freed before the
    // result is looked at.
    avfilter_inout_free(&outputs);
    avfilter_inout_free(&inputs);
    if (parsed < 0) {
        fail(prefix + "add a graph described");
    }
    // Formats are negotiated across all links here, so the source's arguments and the sink's
    // format list must be set by now.
    if (avfilter_graph_config(graph, nullptr) < 0) {
        fail(prefix + "configure graph");
    }
}

}  // namespace

void VideoFilter::init(const MediaParameter* input, const MediaParameter* output) {
    output_.reopen();
    freeGraph();
    const std::string prefix = "initialization video filter error : ";
    const auto* in = dynamic_cast<const VideoParameter*>(input);
    const auto* out = dynamic_cast<const VideoParameter*>(output);
    if (in == nullptr || out == nullptr) {
        fail(prefix + "invalid parameter");
    }
    inputFormat_ = in->pixelFormat;
    outputFormat_ = out->pixelFormat;
    outputWidth_ = out->width;
    outputHeight_ = out->height;
    // Equal sizes and formats need no graph, and run() then moves the frames across as they are.
    if (in->width == out->width && in->height == out->height && in->pixelFormat == out->pixelFormat) {
        return;
    }
    char args[512];
    // The frame rate turned upside down stands in for an unset time base: 25/1 frames a second
    // gives 1/25.
    snprintf(args, sizeof args, "video_size=%dx%d:pix_fmt=%d:time_base=%d/%d:pixel_aspect=%d/%d", in->width,
             in->height, in->pixelFormat, in->timeBase.num > 0 ? in->timeBase.num : in->frameRate.den,
             in->timeBase.num > 0 ? in->timeBase.den : in->frameRate.num, in->aspect.num, in->aspect.den);
    sourceArguments_ = args;
    const auto* inFormat = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(in->pixelFormat));
    const auto* outFormat = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(out->pixelFormat));
    // The matrix is named only when RGB turns into YUV, where one has to be chosen; YUV input is
    // not moved to another matrix by this option.
    const bool toYuv = inFormat != nullptr && outFormat != nullptr && (inFormat->flags & AV_PIX_FMT_FLAG_RGB) != 0 &&
                       (outFormat->flags & AV_PIX_FMT_FLAG_RGB) == 0;
    const char* matrix = out->bt709 && toYuv ? ":out_color_matrix=bt709:out_range=tv" : "";
    char description[1024];
    // RGBA to 1920 x 1080 YUV with bt709 and flip gives
    // "scale=1920:1080:out_color_matrix=bt709:out_range=tv,vflip".
    snprintf(description, sizeof description, "scale=%d:%d%s%s", out->width, out->height, matrix,
             out->flip ? ",vflip" : "");
    description_ = description;
    // Checked now, so that a graph that cannot be built fails the export's start; built again when a
    // frame first needs it.
    build(prefix);
    // Frees the trial graph directly, because freeGraph() would also clear the description that
    // buildGraph() needs later.
    avfilter_graph_free(&graph_);
    source_ = nullptr;
    sink_ = nullptr;
    // Tells a graph still to be built from no graph at all, which a null graph_ alone cannot.
    graphDeferred_ = true;
}

void VideoFilter::buildGraph() {
    build("video filter error : ");
}

// Works from sourceArguments_, description_ and outputFormat_, so init() must have set them. Any
// failure frees what was made so far and clears the description before the exception goes on.
void VideoFilter::build(const std::string& prefix) {
    try {
        const AVFilter* buffer = avfilter_get_by_name("buffer");
        const AVFilter* buffersink = avfilter_get_by_name("buffersink");
        graph_ = avfilter_graph_alloc();
        if (graph_ == nullptr || buffer == nullptr || buffersink == nullptr) {
            fail(prefix + "allocation filter");
        }
        if (avfilter_graph_create_filter(&source_, buffer, "in", sourceArguments_.c_str(), nullptr, graph_) < 0) {
            fail(prefix + "Cannot create buffer source");
        }
        if (avfilter_graph_create_filter(&sink_, buffersink, "out", nullptr, nullptr, graph_) < 0) {
            fail(prefix + "Cannot create buffer sink");
        }
        // Pins the sink to one format, so negotiation has to deliver exactly that one.
        // AV_PIX_FMT_NONE ends the list.
        const AVPixelFormat formats[] = {static_cast<AVPixelFormat>(outputFormat_), AV_PIX_FMT_NONE};
        if (av_opt_set_int_list(sink_, "pix_fmts", formats, AV_PIX_FMT_NONE, AV_OPT_SEARCH_CHILDREN) < 0) {
            fail(prefix + "Cannot set output pixel format");
        }
        linkGraph(graph_, source_, sink_, description_, prefix);
    } catch (...) {
        freeGraph();
        throw;
    }
}

// Builds its graph at once and keeps it, unlike the video filter, which defers it to the first
// frame that needs it. Equal layout, rate and sample format leave no graph, and frames pass as
// they are.
void AudioFilter::init(const MediaParameter* input, const MediaParameter* output) {
    output_.reopen();
    freeGraph();
    const std::string prefix = "initialization audio filter error : ";
    const auto* in = dynamic_cast<const AudioParameter*>(input);
    const auto* out = dynamic_cast<const AudioParameter*>(output);
    if (in == nullptr || out == nullptr) {
        fail(prefix + "invalid parameter");
    }
    if (in->channelLayout == out->channelLayout && in->sampleRate == out->sampleRate &&
        in->sampleFormat == out->sampleFormat) {
        return;
    }
    // An unknown sample format gives a null name, which is tested below before it can reach the
    // option calls or the description.
    const char* inFormat = av_get_sample_fmt_name(static_cast<AVSampleFormat>(in->sampleFormat));
    const char* outFormat = av_get_sample_fmt_name(static_cast<AVSampleFormat>(out->sampleFormat));
    try {
        graph_ = avfilter_graph_alloc();
        if (graph_ == nullptr) {
            fail(prefix + "allocation filter graph");
        }
        const AVFilter* abuffer = avfilter_get_by_name("abuffer");
        if (abuffer == nullptr) {
            fail("could not find the abuffer filter.");
        }
        const AVFilter* abuffersink = avfilter_get_by_name("abuffersink");
        if (abuffersink == nullptr) {
            fail("could not find the abuffersink filter.");
        }
        if (inFormat == nullptr || outFormat == nullptr || in->sampleRate <= 0 || out->sampleRate <= 0) {
            fail(prefix + "invalid parameter");
        }
        source_ = avfilter_graph_alloc_filter(graph_, abuffer, "in");
        if (source_ == nullptr) {
            fail(prefix + "Cannot create audio buffer source");
        }
        const std::string inLayout = describeLayout(in->channelLayout, in->channels);
        // Without a usable time base the timestamps are taken to count samples, one tick being
        // 1/48000 s at 48000 Hz.
        const AVRational timeBase = in->timeBase.num > 0 && in->timeBase.den > 0
                                        ? AVRational{in->timeBase.num, in->timeBase.den}
                                        : AVRational{1, in->sampleRate};
        // The filter is allocated without being initialised so that its options can be set in
        // between; avfilter_init_str then reads them.
        av_opt_set(source_, "channel_layout", inLayout.c_str(), AV_OPT_SEARCH_CHILDREN);
        av_opt_set(source_, "sample_fmt", inFormat, AV_OPT_SEARCH_CHILDREN);
        av_opt_set_q(source_, "time_base", timeBase, AV_OPT_SEARCH_CHILDREN);
        av_opt_set_int(source_, "sample_rate", in->sampleRate, AV_OPT_SEARCH_CHILDREN);
        if (avfilter_init_str(source_, nullptr) < 0) {
            fail(prefix + "could not initialize the abuffer filter");
        }
        sink_ = avfilter_graph_alloc_filter(graph_, abuffersink, "out");
        if (sink_ == nullptr) {
            fail(prefix + "Cannot create audio buffersink source");
        }
        if (avfilter_init_str(sink_, nullptr) < 0) {
            fail(prefix + "could not initialize the abuffersink filter");
        }
        // Stereo to mono is the mean of the two channels, whatever the sample format: the
        // resampler's own matrix keeps (L+R)/2 only for integer output and raises float output
        // to 0.71·(L+R), beyond full scale.
        const bool toMono = describeLayout(in->channelLayout, in->channels) == "stereo" &&
                            describeLayout(out->channelLayout, out->channels) == "mono";
        char description[512];
        // Stereo to 48000 Hz mono s16 gives
        // "pan=mono|c0=0.5*c0+0.5*c1,aresample=48000,aformat=sample_fmts=s16:channel_layouts=mono".
        // With pan in front the resampler gets mono already and has no channels left to mix.
        snprintf(description, sizeof description, "%saresample=%d,aformat=sample_fmts=%s:channel_layouts=%s",
                 toMono ? "pan=mono|c0=0.5*c0+0.5*c1," : "", out->sampleRate, outFormat,
                 describeLayout(out->channelLayout, out->channels).c_str());
        linkGraph(graph_, source_, sink_, description, prefix);
        description_ = description;
    } catch (const std::exception&) {
        freeGraph();
        throw;
    } catch (...) {
        // Something thrown that is no std::exception is turned into one, so callers need to catch
        // a single kind; the branch above keeps the original message.
        freeGraph();
        fail("unknown error");
    }
}

}  // namespace encoder
