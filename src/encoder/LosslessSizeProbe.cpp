/*
 * Turns a timeline into lists of sound sources once, then for each measurement decodes and mixes
 * some stretches of it, compresses them to FLAC and counts the packets' bytes. The decoder, given
 * the lists, feeds a merge whose blocks are pushed through a resampler and a FIFO into the
 * encoder. One encoder takes the stretches one after another and is drained once after the last,
 * so its tail counts towards the rate. The decoder and the lists are shared by successive
 * measurements, and one mutex keeps these apart from each other and from destruction.
 */
#include "encoder/LosslessSizeProbe.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
#include <libavutil/mem.h>
#include <libavutil/samplefmt.h>
#include <libswresample/swresample.h>
}

#include "AudioSampleBuffer.h"
#include "base/CLog.h"
#include "encoder/IExportDecoder.h"
#include "player/AudioFrameMerge.h"
#include "player/DataTransformer.h"
#include "player/PlayerSource.h"
#include "player/SourceMap.h"

namespace {

// The audio merge's output, which every export's audio filter converts from.
constexpr int kProbeMergeRate = 44100;
constexpr int kProbeMergeBytesPerFrame = 8;  // stereo packed float

// The FLAC encoder of one measurement with the conversion in front of it: frames of the merge go
// in, the packets' bytes are counted.
class LosslessProbeEncoder {
public:
    LosslessProbeEncoder() = default;
    // Each of these calls accepts a member that is still null, so an encoder whose `open` stopped
    // half-way is destroyed the same way as a complete one.
    ~LosslessProbeEncoder() {
        av_packet_free(&packet_);
        av_frame_free(&frame_);
        av_audio_fifo_free(fifo_);
        swr_free(&resampler_);
        avcodec_free_context(&codec_);
    }
    LosslessProbeEncoder(const LosslessProbeEncoder&) = delete;
    LosslessProbeEncoder& operator=(const LosslessProbeEncoder&) = delete;

    bool open(const LosslessProbeSettings& settings) {
        const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_FLAC);
        if (codec == nullptr || settings.sampleRate <= 0) {
            return false;
        }
        codec_ = avcodec_alloc_context3(codec);
        if (codec_ == nullptr) {
            return false;
        }
        // The export takes the encoder's first sample format (FLAC has no float one).
        codec_->sample_fmt = codec->sample_fmts != nullptr ? codec->sample_fmts[0] : AV_SAMPLE_FMT_S16;
        codec_->sample_rate = settings.sampleRate;
        // A count other than 1 becomes stereo (6 gives 2), so the rest of the class has just the
        // mono and two-sided cases to handle.
        av_channel_layout_default(&codec_->ch_layout, settings.channels == 1 ? 1 : 2);
        codec_->compression_level = settings.compressionLevel;
        // One tick is one sample, which lets `encodeWhole` advance the timestamps by sample
        // counts.
        codec_->time_base = AVRational{1, settings.sampleRate};
        if (avcodec_open2(codec_, codec, nullptr) < 0) {
            return false;
        }
        // The conversion takes the sound already in the export's channels (see push).
        const int made = swr_alloc_set_opts2(&resampler_, &codec_->ch_layout, codec_->sample_fmt, codec_->sample_rate,
                                             &codec_->ch_layout, AV_SAMPLE_FMT_FLT, kProbeMergeRate, 0, nullptr);
        if (made < 0 || resampler_ == nullptr || swr_init(resampler_) < 0) {
            return false;
        }
        // The resampler gives out blocks of varying length while the encoder wants frames of one
        // size; the FIFO sits between them. 4096 is only its first capacity, as a write grows it
        // when needed.
        fifo_ = av_audio_fifo_alloc(codec_->sample_fmt, codec_->ch_layout.nb_channels, 4096);
        frame_ = av_frame_alloc();
        packet_ = av_packet_alloc();
        return fifo_ != nullptr && frame_ != nullptr && packet_ != nullptr;
    }

    // Interleaved stereo float at the merge's rate. As the export's stages do: mono is the mean of
    // the two sides, non-finite samples are silence and full scale is held.
    bool push(const float* samples, int frames) {
        const bool mono = codec_->ch_layout.nb_channels == 1;
        scratch_.resize(static_cast<size_t>(frames) * (mono ? 1 : 2));
        for (size_t i = 0; i < scratch_.size(); ++i) {
            const float value = mono ? 0.5f * samples[2 * i] + 0.5f * samples[2 * i + 1] : samples[i];
            // The finite test has to come before the clamp: clamping would let NaN through and
            // turn an infinity into full scale instead of silence.
            scratch_[i] = std::isfinite(value) ? std::clamp(value, -1.0f, 1.0f) : 0.0f;
        }
        const auto* in = reinterpret_cast<const uint8_t*>(scratch_.data());
        return convert(&in, frames) && encodeWhole(false);
    }

    // Drains the conversion and the encoder.
    bool finish() {
        // The order matters: the resampler's held samples must reach the FIFO before the last
        // short frame is cut, and only then does the null frame put the encoder into draining.
        // After that it takes no more frames, so nothing may be pushed.
        if (!convert(nullptr, 0) || !encodeWhole(true)) {
            return false;
        }
        return send(nullptr);
    }

    int64_t bytes() const { return bytes_; }
    AVCodecContext* context() const { return codec_; }

private:
    // Resamples into a temporary buffer and appends the result to the FIFO. A null `in` with 0
    // frames flushes what the resampler still holds.
    bool convert(const uint8_t** in, int frames) {
        // An upper bound that includes samples held from earlier calls, so the whole input is
        // consumed in one call.
        const int room = swr_get_out_samples(resampler_, frames);
        if (room < 0) {
            return false;
        }
        // The allocation below refuses a count of zero, so a flush with nothing held ends here as
        // a success.
        if (room == 0) {
            return true;
        }
        uint8_t** out = nullptr;
        if (av_samples_alloc_array_and_samples(&out, nullptr, codec_->ch_layout.nb_channels, room, codec_->sample_fmt,
                                               0) < 0) {
            return false;
        }
        const int got = swr_convert(resampler_, out, room, in, frames);
        const bool ok = got >= 0 && av_audio_fifo_write(fifo_, reinterpret_cast<void**>(out), got) == got;
        // The samples of all planes lie in one block that starts at the first plane; it is freed
        // before the array of plane pointers that leads to it.
        av_freep(&out[0]);
        av_freep(&out);
        return ok;
    }

    // Encodes every whole frame the FIFO holds, and the rest too when `all`.
    bool encodeWhole(bool all) {
        // With a size of 4096 and 10000 samples waiting, two frames go out and 1808 samples stay
        // for the next push; with `all` they become a third, short frame. An encoder with a fixed
        // frame size takes a short frame only as its last, so `all` is for `finish` alone.
        const int size = codec_->frame_size > 0 ? codec_->frame_size : 4096;
        while (av_audio_fifo_size(fifo_) >= size || (all && av_audio_fifo_size(fifo_) > 0)) {
            const int count = std::min(size, av_audio_fifo_size(fifo_));
            // Drops the previous buffer and resets the fields. Count, format and layout must be
            // set again before a new buffer is requested, because its size follows from them.
            av_frame_unref(frame_);
            frame_->nb_samples = count;
            frame_->format = codec_->sample_fmt;
            frame_->sample_rate = codec_->sample_rate;
            if (av_channel_layout_copy(&frame_->ch_layout, &codec_->ch_layout) < 0 ||
                av_frame_get_buffer(frame_, 0) < 0 ||
                av_audio_fifo_read(fifo_, reinterpret_cast<void**>(frame_->data), count) != count) {
                return false;
            }
            frame_->pts = nextPts_;
            nextPts_ += count;
            if (!send(frame_)) {
                return false;
            }
        }
        return true;
    }

    // Hands over one frame, or null to start draining, and then takes packets until the encoder
    // wants more input or has ended. Emptying it each time keeps the next frame from being
    // refused.
    bool send(AVFrame* frame) {
        if (avcodec_send_frame(codec_, frame) < 0) {
            return false;
        }
        while (true) {
            const int result = avcodec_receive_packet(codec_, packet_);
            if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) {
                return true;
            }
            if (result < 0) {
                return false;
            }
            bytes_ += packet_->size;
            av_packet_unref(packet_);
        }
    }

    AVCodecContext* codec_ = nullptr;
    SwrContext* resampler_ = nullptr;
    AVAudioFifo* fifo_ = nullptr;
    AVFrame* frame_ = nullptr;
    AVPacket* packet_ = nullptr;
    std::vector<float> scratch_;
    // In samples at the export's rate; it runs on across stretches, so the encoder sees one
    // continuous sound.
    int64_t nextPts_ = 0;
    int64_t bytes_ = 0;
};

// The bytes of a FLAC file that holds no sound frames: what the muxer writes around them.
int64_t EmptyLosslessFileBytes(AVCodecContext* codec) {
    // Needs an opened encoder, whose parameters supply the stream header. A failure before the
    // memory buffer is opened gives 0.
    AVFormatContext* format = nullptr;
    if (avformat_alloc_output_context2(&format, nullptr, "flac", nullptr) < 0 || format == nullptr) {
        return 0;
    }
    int64_t bytes = 0;
    AVStream* stream = avformat_new_stream(format, nullptr);
    if (stream != nullptr && avcodec_parameters_from_context(stream->codecpar, codec) >= 0 &&
        avio_open_dyn_buf(&format->pb) >= 0) {
        stream->time_base = codec->time_base;
        // The trailer may be written only after a header that succeeded, but the buffer is closed
        // either way, and its memory then belongs to this function.
        if (avformat_write_header(format, nullptr) >= 0) {
            av_write_trailer(format);
        }
        uint8_t* buffer = nullptr;
        bytes = avio_close_dyn_buf(format->pb, &buffer);
        format->pb = nullptr;
        av_free(buffer);
    }
    avformat_free_context(format);
    return std::max<int64_t>(bytes, 0);
}

}  // namespace

int64_t LosslessProbeResult::fileBytes() const {
    // For example, 800000 bits per second over 10 seconds add 1000000 bytes to the container's.
    // Negative values count as 0, and the cap keeps the rounding within 64 bits.
    const double sound = std::max(bitsPerSecond, 0.0) * std::max(seconds, 0.0) / 8.0;
    return containerBytes + static_cast<int64_t>(std::llround(std::min(sound, 1e18)));
}

LosslessSizeProbe::LosslessSizeProbe(GraphicItem* timeline, std::pair<int, int> canvas)
    : transformer_(std::make_unique<DataTransformer>(true)),
      videoMap_(std::make_unique<SourceMap>()),
      audioMap_(std::make_unique<SourceMap>()) {
    // Leaves the duration at 0 and the lists empty, so `measure` reports the container's bytes
    // with a rate of 0.
    if (timeline == nullptr) {
        return;
    }
    double videoDuration = 0.0;
    double startOffset = 0.0;
    FrameRatePair rate{25, 1};
    transformer_->transform(canvas, timeline, nullptr, videoMap_.get(), audioMap_.get(), &videoDuration, &duration_,
                            &startOffset, &rate, true, false);
    // The maps are the probe's own: the model's later edits must not reach them.
    transformer_->releaseMaps();
    // Written as a negation so that NaN is caught along with zero and negative lengths.
    if (!(duration_ > 0.0)) {
        duration_ = 0.0;
        return;
    }
    lists_ = audioMap_->getSources(nullptr);
    audioMap_->prepare(nullptr);
    decoder_ = makeExportDecoder();
    if (decoder_ == nullptr) {
        // Empty lists make `hasSound` false, which keeps `measure` from reaching the null decoder.
        lists_.clear();
        return;
    }
    decoder_->setAudioParameters(AV_CH_LAYOUT_STEREO, kProbeMergeRate, AV_SAMPLE_FMT_FLT);
}

LosslessSizeProbe::~LosslessSizeProbe() {
    // Waits for a running measurement. The decoder is then stopped and destroyed before the map
    // its lists came from.
    std::lock_guard<std::mutex> guard(measureLock_);
    if (decoder_ != nullptr) {
        decoder_->stop();
        decoder_->wait();
        decoder_.reset();
    }
    audioMap_.reset();
    videoMap_.reset();
    transformer_.reset();
}

std::vector<std::pair<double, double>> LosslessSizeProbe::stretchesFor(double duration) {
    if (!(duration > 0.0)) {
        return {};
    }
    if (duration <= kStretchCount * kStretchSeconds) {
        return {{0.0, duration}};
    }
    std::vector<std::pair<double, double>> stretches;
    const double part = duration / kStretchCount;
    for (int i = 0; i < kStretchCount; ++i) {
        // For 80 seconds each part is 10, the centres are 5, 15 and so on to 75, and the stretches
        // start at 4, 14 up to 74. Past 16 seconds a part is longer than a stretch, so they never
        // overlap.
        const double centre = part * (i + 0.5);
        stretches.emplace_back(std::clamp(centre - kStretchSeconds / 2.0, 0.0, duration - kStretchSeconds),
                               kStretchSeconds);
    }
    return stretches;
}

LosslessProbeResult LosslessSizeProbe::measure(const LosslessProbeSettings& settings,
                                               const std::atomic<bool>& cancel) {
    std::lock_guard<std::mutex> guard(measureLock_);
    // `ok` stays false until the end, so an early return reads as a failure even though the length
    // and the container's bytes may already be filled in.
    LosslessProbeResult result;
    result.seconds = duration_;
    LosslessProbeEncoder encoder;
    if (!encoder.open(settings)) {
        FW_LOG(LOG_WARN, "lossless size probe: the FLAC encoder does not open at %d Hz", settings.sampleRate);
        return result;
    }
    result.containerBytes = EmptyLosslessFileBytes(encoder.context());
    if (!hasSound()) {
        result.ok = !cancel.load();
        return result;
    }
    double sampled = 0.0;
    for (const auto& [start, length] : stretchesFor(duration_)) {
        for (MediaList* list : lists_) {
            // Switched on again for each stretch, since the end of the previous one switched the
            // queues off.
            list->frameQueue().setActive(true);
        }
        decoder_->decode(nullptr, &lists_, start, length);
        AudioFrameMerge merge;
        merge.setOutputFormat(2, kProbeMergeRate);
        merge.initMerge(audioMap_.get(), start, start + length);
        int64_t frames = 0;
        bool failed = false;
        while (!cancel.load()) {
            std::unique_ptr<AudioSampleBuffer> block(merge.getNextAudioSampleBuffer());
            if (block == nullptr) {
                break;
            }
            // A block of 8192 bytes holds 1024 frames. An empty block is not encoded but may still
            // carry the end mark checked below.
            const int count = static_cast<int>(block->size() / kProbeMergeBytesPerFrame);
            if (count > 0 && !encoder.push(reinterpret_cast<const float*>(block->data()), count)) {
                failed = true;
                break;
            }
            frames += count;
            if (block->getIsEndFrame()) {
                break;
            }
        }
        // The loop is left by `break` on failure and cancellation too, so the queues are switched
        // off and the decoder has stopped before any return below.
        for (MediaList* list : lists_) {
            list->frameQueue().setActive(false);
        }
        decoder_->stop();
        decoder_->wait();
        if (failed) {
            FW_LOG(LOG_WARN, "lossless size probe: encoding failed");
            return result;
        }
        if (cancel.load()) {
            return result;
        }
        // Counts the frames the merge really delivered, not the length asked for, so a stretch
        // that ends early does not lower the rate.
        sampled += static_cast<double>(frames) / kProbeMergeRate;
    }
    if (!encoder.finish()) {
        return result;
    }
    // For example, 2000000 bytes from 16 sampled seconds give 1000000 bits per second. Without any
    // frames the rate is 0 rather than a division by zero.
    result.bitsPerSecond = sampled > 0.0 ? static_cast<double>(encoder.bytes()) * 8.0 / sampled : 0.0;
    result.ok = true;
    return result;
}
