/*
 * Loads the audio of a timeline clip into cache files that a WavSequence can play and edit.
 * `LoadAudio::load` checks the clip on the calling thread and starts one worker, whose Job decodes
 * the cut range, resamples it to 44100 Hz float, applies the clip's speed and writes one mono WAV
 * per channel. A reversed clip is decoded forward first and its files are then turned round.
 * Finally a thumb is generated per channel and the tracks are handed to the sequence. The owner's
 * atomic cancel flag is polled throughout, and the outcome is stored before the result callback
 * runs.
 */
#include "audioeditor/LoadAudio.h"

#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
#include <libswresample/swresample.h>
}

#include "attr/CSpeedAttribute.h"
#include "attr/MediaAttribute.h"
#include "attr/audioproperty/ItemAudioProperty.h"
#include "attr/audiospeed/AudioSpeedRateInterpolate.h"
#include "attr/audiospeed/AudioSpeedTempo.h"
#include "audioeditor/Directory.h"
#include "audioeditor/FileNameManage.h"
#include "audioeditor/WavReader.h"
#include "audioeditor/WavSequence.h"
#include "audioeditor/WavWriter.h"
#include "base/CLog.h"
#include "base/FileUtil.h"
#include "model/BlockResource.h"
#include "audioeditor/PeakDecoder.h"
#include "platform/LocalMediaInput.h"
#include "resource/MediaFileResource.h"

namespace {

constexpr int kStoreRateHz = 44100;
// Has to stay a multiple of 4, the size of a float sample: `reverseFiles` sizes its buffer and
// aligns its offsets by it, and would otherwise cut samples apart.
constexpr int64_t kReverseChunkBytes = 40960;
// Decoding starts this far before the cut so the decoder has settled when the range begins.
constexpr double kPrerollSec = 0.2;

std::string errorText(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof(text));
    return text;
}

struct ClipAttributes {
    CSpeedAttribute* speed = nullptr;
    ItemAudioProperty* audio = nullptr;
    MediaFileResource* media = nullptr;
};

// Leaves a field null when the block, its resource or its attribute is not of the expected kind.
// `LoadAudio::load` refuses the clip if one of the three is null, so Job uses them without
// checking.
ClipAttributes findAttributes(BlockBase* block) {
    ClipAttributes found;
    auto* resourceBlock = dynamic_cast<BlockResource*>(block);
    if (resourceBlock == nullptr) {
        return found;
    }
    found.media = dynamic_cast<MediaFileResource*>(resourceBlock->GetResource());
    auto* attribute = dynamic_cast<MediaAttribute*>(resourceBlock->GetAttribute());
    if (attribute != nullptr) {
        found.speed = dynamic_cast<CSpeedAttribute*>(attribute->getSpeedAttribute());
        found.audio = dynamic_cast<ItemAudioProperty*>(attribute->getAudioAttribute());
    }
    return found;
}

// A mono float frame at the store's rate without samples, for the tempo units to fill.
AVFrame* newMonoFrame() {
    AVFrame* frame = av_frame_alloc();
    if (frame != nullptr) {
        frame->format = AV_SAMPLE_FMT_FLT;
        frame->sample_rate = kStoreRateHz;
        av_channel_layout_default(&frame->ch_layout, 1);
        frame->nb_samples = 0;
    }
    return frame;
}

}  // namespace

// One load, run on the worker thread. Every FFmpeg object it makes is freed with it.
class LoadAudio::Job {
public:
    // Keeps references and raw pointers only. The owner, the sequence and the clip's attributes
    // and media have to outlive the worker thread.
    Job(LoadAudio& owner, WavSequence& sequence, const ClipAttributes& clip, AudioCutType cutType, double value)
        : owner_(owner), sequence_(sequence), clip_(clip), cutType_(cutType), value_(value) {}
    ~Job();
    Job(const Job&) = delete;
    Job& operator=(const Job&) = delete;

    // Loads and reports once.
    void run();

private:
    // None writes the resampled samples unchanged; the other two send them through one stateful
    // unit per channel.
    enum class SpeedMode { None, Rate, Tempo };

    bool load(std::vector<std::unique_ptr<WavTrack>>& tracks);
    bool openDecoder();
    void seekToCut();
    bool openWriters();
    void setUpSpeed();
    void decode();
    void receiveFrames();
    void handleFrame(AVFrame* frame);
    bool configureResampler(AVFrame* frame);
    // Converts `count` input frames (null input: what the resampler still holds) and writes them.
    void convertAndWrite(const uint8_t** input, int count);
    void processChannel(size_t channel, const float* samples, int count);
    void writeChannel(size_t channel, const float* samples, int count);
    void finishSpeed();
    bool reverseFiles();
    void makeTracks(std::vector<std::unique_ptr<WavTrack>>& tracks);
    void progress(double value);
    bool cancelled() const { return owner_.cancel_.load(); }
    void removeMadeFiles();

    LoadAudio& owner_;
    WavSequence& sequence_;
    ClipAttributes clip_;
    AudioCutType cutType_;
    double value_;

    std::string path_;
    std::string folder_;
    bool reverse_ = false;
    bool rateMode_ = false;
    // Seconds into the media file. `seekToCut` later adds the stream's own start time, so from
    // then on it is on the time scale of the packets.
    double cutStartSec_ = 0.0;
    // Seconds of audio to write, measured after the speed has been applied.
    double loadDurationSec_ = 0.0;
    double cap_ = 0.0;  // samples per channel
    double totalSamples_ = 1.0;
    // Number of passes that share the first 90% of the progress: one for decoding, plus one per
    // channel for a reversed clip.
    int passes_ = 1;
    double lastProgress_ = 0.0;

    AVFormatContext* format_ = nullptr;
    AVCodecContext* codec_ = nullptr;
    SwrContext* swr_ = nullptr;
    AVPacket* packet_ = nullptr;
    AVFrame* frame_ = nullptr;
    int stream_ = -1;
    AVRational timeBase_{1, 1};
    int64_t startPts_ = 0;
    // Where the next frame should start, in `timeBase_` units; it stands in for a frame that
    // carries no timestamp. `packetPts_` is the second choice, used before a first frame has been
    // timed.
    int64_t nextPts_ = AV_NOPTS_VALUE;
    int64_t packetPts_ = AV_NOPTS_VALUE;
    AVChannelLayout layout_{};
    // The input format, rate and layout that the current resampler was built for;
    // `configureResampler` compares each frame with them.
    int swrFormat_ = -1;
    int swrRate_ = 0;
    AVChannelLayout swrLayout_{};

    size_t channels_ = 0;
    std::vector<std::unique_ptr<WavWriter>> writers_;
    std::vector<std::string> names_;
    std::vector<std::string> reversedNames_;
    // Files still owned by this job, which a failed load deletes. The list is emptied once the
    // track pieces own their files.
    std::vector<std::string> made_;
    std::vector<int64_t> written_;
    std::vector<std::vector<float>> planes_;
    // Samples per channel that left the resampler, counted before the speed change; used for
    // progress only.
    double converted_ = 0.0;
    // Set as soon as one channel is full. It stops decoding but not the loop over channels, so the
    // others still receive the same chunk.
    bool capReached_ = false;
    bool writeError_ = false;
    AudioLoadFailure failure_ = AudioLoadFailure::Unreadable;  // reported when the load fails

    SpeedMode speedMode_ = SpeedMode::None;
    std::vector<std::unique_ptr<AudioSpeedRateInterpolate>> rateUnits_;
    std::vector<std::unique_ptr<AudioSpeedTempo>> tempoUnits_;
};

// The FFmpeg free functions accept pointers that are still null, so a job that stopped halfway
// through opening is released the same way as a finished one.
LoadAudio::Job::~Job() {
    av_packet_free(&packet_);
    av_frame_free(&frame_);
    swr_free(&swr_);
    avcodec_free_context(&codec_);
    CloseLocalMediaInput(&format_);
    av_channel_layout_uninit(&layout_);
    av_channel_layout_uninit(&swrLayout_);
}

// The value is clamped to the last one reported, so the bar never moves back even where the
// estimates of two passes do not meet exactly.
void LoadAudio::Job::progress(double value) {
    value = std::clamp(value, lastProgress_, 1.0);
    lastProgress_ = value;
    if (owner_.progressCallback) {
        owner_.progressCallback(value);
    }
}

void LoadAudio::Job::removeMadeFiles() {
    // The list may hold an empty name from a cache file that could not be made; unlink merely
    // fails on it.
    for (const std::string& name : made_) {
        unlink(name.c_str());
    }
}

// Publishes the result in a fixed order: channel data and tracks, then the failure code, then the
// callback, so the callback can already read both. A load that fails while the cancel flag is set
// is reported as Cancelled, whatever step gave up.
void LoadAudio::Job::run() {
    std::vector<std::unique_ptr<WavTrack>> tracks;
    const bool loaded = load(tracks);
    if (loaded) {
        sequence_.setChannels(static_cast<int32_t>(channels_));
        // A layout that is not in native order has no channel mask, so 0 is passed.
        sequence_.setChannelLayout(layout_.order == AV_CHANNEL_ORDER_NATIVE
                                       ? static_cast<int32_t>(layout_.u.mask & 0xFFFFFFFFu)
                                       : 0);
        sequence_.setTracks(std::move(tracks));
    } else {
        tracks.clear();  // their pieces release the files
        removeMadeFiles();
        sequence_.setTracks({});
    }
    if (loaded) {
        failure_ = AudioLoadFailure::None;
    } else if (cancelled()) {
        failure_ = AudioLoadFailure::Cancelled;
    } else {
        FW_LOG(LOG_WARN, "audio-log:load of %s failed: %s", path_.c_str(), AudioLoadFailureText(failure_));
    }
    owner_.failure_.store(failure_);
    if (owner_.resultCallback) {
        owner_.resultCallback(loaded);
    }
}

// Runs the steps in the order their data needs: the decoder gives the channel count, which the
// pass count, writers and speed units depend on. On a false return `failure_` names the reason,
// with Unreadable as the default.
bool LoadAudio::Job::load(std::vector<std::unique_ptr<WavTrack>>& tracks) {
    path_ = sequence_.getSourcePath();
    folder_ = sequence_.getTempFolder();
    reverse_ = clip_.speed->isReversePlay();
    rateMode_ = clip_.speed->isAudioSpeedRate();
    // A reversed clip's range is kept in the reversed file's time: map it back to the media file,
    // where the clip's start is the range's end.
    const double fileStart = clip_.speed->getFileCuttedStart();
    cutStartSec_ = clip_.speed->mapReverseRangeStart(fileStart, fileStart + clip_.speed->getFileCuttedDuration());
    loadDurationSec_ = clip_.speed->getHandledCuttedDuration();
    // At normal speed, take a range starting at 10 s and lasting 5 s. Extending the start by -2
    // gives 8 s and 7 s; in reverse play the added part lies at the far end of the file, so the
    // start stays at 10 s. Extending the end by 3 gives 10 s and 8 s forward, but 7 s and 8 s in
    // reverse. A value of the other sign leaves the range as it is.
    if (cutType_ == CutExtendStart && value_ < 0.0) {
        cutStartSec_ += reverse_ ? 0.0 : value_;
        loadDurationSec_ -= value_;
    } else if (cutType_ == CutExtendEnd && value_ > 0.0) {
        cutStartSec_ -= reverse_ ? value_ : 0.0;
        loadDurationSec_ += value_;
    }
    // For example a start of -1 s with 7 s to load becomes 0 s with 6 s.
    if (cutStartSec_ < 0.0) {  // an extension before the file's start: only what the file has
        loadDurationSec_ += cutStartSec_;
        cutStartSec_ = 0.0;
    }
    cap_ = kStoreRateHz * loadDurationSec_;
    if (!openDecoder()) {
        return false;
    }
    seekToCut();
    passes_ = 1 + (reverse_ ? static_cast<int>(channels_) : 0);
    if (!openWriters()) {
        failure_ = AudioLoadFailure::WriteFailed;
        return false;
    }
    setUpSpeed();
    decode();
    if (!cancelled() && !writeError_) {
        finishSpeed();
    }
    // Closed on failure too, and before `reverseFiles` opens the same files again by name.
    for (auto& writer : writers_) {
        writer->close();
    }
    if (writeError_) {
        failure_ = AudioLoadFailure::WriteFailed;
    }
    if (cancelled() || writeError_) {
        return false;
    }
    // Channel 0 speaks for the others here, since every resampled chunk is handed to all channels.
    if (written_[0] <= 0) {
        FW_LOG(LOG_WARN, "audio-log:no audio decoded from %s", path_.c_str());
        return false;
    }
    // A shortfall of up to 10 ms, 441 samples, is tolerated silently. A larger one is logged, but
    // the load still succeeds with what the file had.
    if (static_cast<double>(written_[0]) < cap_ - 0.01 * kStoreRateHz) {
        FW_LOG(LOG_WARN, "audio-log:the media file ends before the clip's range: %lld of %.0f samples loaded",
               static_cast<long long>(written_[0]), cap_);
    }
    if (reverse_ && !reverseFiles()) {
        return false;
    }
    if (cancelled()) {
        return false;
    }
    makeTracks(tracks);
    return !cancelled();
}

bool LoadAudio::Job::openDecoder() {
    if (!OpenAudioDecoder(path_, LOG_WARN, LOG_WARN, &format_, &codec_, &stream_)) {
        // When the container opened but no decoder did, its streams tell a file without audio from
        // one whose audio cannot be decoded; the latter stays Unreadable.
        if (format_ != nullptr && format_->nb_streams > 0) {
            bool audio = false;
            for (unsigned i = 0; i < format_->nb_streams; ++i) {
                audio = audio || format_->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO;
            }
            if (!audio) {
                failure_ = AudioLoadFailure::NoAudioStream;
            }
        }
        return false;
    }
    AVStream* stream = format_->streams[stream_];
    const int count = codec_->ch_layout.nb_channels;
    if (count > kMaxChannels) {
        FW_LOG(LOG_ERROR, "audio-log:the audio of %s has %d channels; at most %d can be edited", path_.c_str(), count,
               kMaxChannels);
        failure_ = AudioLoadFailure::TooManyChannels;
        return false;
    }
    // Any other channel order is replaced by the default layout for the same count, so that each
    // channel has a known position for the resampler and the track names. An unknown count is
    // taken as stereo.
    if (codec_->ch_layout.order == AV_CHANNEL_ORDER_NATIVE) {
        av_channel_layout_copy(&layout_, &codec_->ch_layout);
    } else {
        av_channel_layout_default(&layout_, count > 0 ? count : 2);
    }
    channels_ = static_cast<size_t>(layout_.nb_channels);
    timeBase_ = stream->time_base;
    packet_ = av_packet_alloc();
    frame_ = av_frame_alloc();
    return packet_ != nullptr && frame_ != nullptr;
}

// Turns the cut into stream time. With a time base of 1/1000, a stream start of 500 and a cut at
// 2.0 s, the cut becomes 2.5 s, `startPts_` is 2500 and the seek aims at about 2.3 s.
void LoadAudio::Job::seekToCut() {
    const AVStream* stream = format_->streams[stream_];
    const double timeBase = av_q2d(timeBase_);
    if (stream->start_time != AV_NOPTS_VALUE) {
        cutStartSec_ += static_cast<double>(stream->start_time) * timeBase;
    }
    startPts_ = static_cast<int64_t>(std::trunc(cutStartSec_ / timeBase));
    const double seekSec = std::max(0.0, cutStartSec_ - kPrerollSec);
    const int rc = av_seek_frame(format_, -1, static_cast<int64_t>(std::trunc(seekSec * AV_TIME_BASE)),
                                 AVSEEK_FLAG_BACKWARD);
    // Not fatal: decoding goes on from the current position, and `handleFrame` drops whatever lies
    // before `startPts_`.
    if (rc < 0) {
        FW_LOG(LOG_ERROR, "audio-log:av_seek_frame fail:%d %s", rc, errorText(rc).c_str());
    }
    // Progress over the container's length; a file without one counts the load's length.
    const double durationSec = format_->duration > 0 ? static_cast<double>(format_->duration) / AV_TIME_BASE : 0.0;
    totalSamples_ = std::max(1.0, (durationSec > 0.0 ? durationSec : loadDurationSec_) * kStoreRateHz);
}

// Makes one mono 32-bit file per channel. Each name enters `made_` before its writer is opened, so
// a failure on a later channel still gets the earlier files deleted.
bool LoadAudio::Job::openWriters() {
    written_.assign(channels_, 0);
    planes_.resize(channels_);
    for (size_t c = 0; c < channels_; ++c) {
        names_.push_back(makeCacheFilePath(folder_, WAV_PREFIX));
        made_.push_back(names_.back());
        writers_.push_back(std::make_unique<WavWriter>());
        if (names_.back().empty() || !writers_.back()->open(names_.back(), kStoreRateHz, 1, 32)) {
            FW_LOG(LOG_ERROR, "audio-log:cannot create a cache file in %s", folder_.c_str());
            return false;
        }
    }
    return true;
}

void LoadAudio::Job::setUpSpeed() {
    CSpeedAttribute* speed = clip_.speed;
    // A constant speed within 0.000001 of 1 counts as normal and skips the units altogether.
    if (!speed->isVariableSpeed() && std::fabs(speed->getConstantSpeed() - 1.0) < 1e-6) {
        speedMode_ = SpeedMode::None;
        return;
    }
    // Each channel gets its own unit because a unit carries samples over from one chunk to the
    // next, and mixing channels in it would join unrelated audio.
    for (size_t c = 0; c < channels_; ++c) {
        if (rateMode_) {
            speedMode_ = SpeedMode::Rate;
            auto unit = std::make_unique<AudioSpeedRateInterpolate>();
            unit->setSpeedAttribute(speed);
            unit->setChannels(1);
            unit->initAudioSpeed(0.0);
            rateUnits_.push_back(std::move(unit));
        } else {
            speedMode_ = SpeedMode::Tempo;
            auto unit = std::make_unique<AudioSpeedTempo>();
            unit->setSampleRate(kStoreRateHz);
            unit->setChannels(1);
            unit->setSetting(2, 1);
            unit->setSetting(0, 1);
            unit->setSetting(3, 40);
            unit->setSetting(4, 15);
            unit->setSetting(5, 8);
            unit->clear();
            if (speed->isVariableSpeed()) {
                unit->setCurveMode(1);
                // The curve is positioned in media-file time, so the clip's start in play time is
                // converted first.
                unit->setCurvePosition(speed->playTimeToFileTime(speed->getHandledCuttedStart()));
            } else {
                unit->setCurveMode(0);
                unit->setTempo(speed->getConstantSpeed());
            }
            unit->setOutputLength(speed->getHandledCuttedDuration() * kStoreRateHz);
            unit->setStartSample(0);
            tempoUnits_.push_back(std::move(unit));
        }
    }
}

// Feeds packets until the cap, an error, a cancel or the end of the file; a read error ends the
// loop just as the end does. The drain after it runs only if the file ended first.
void LoadAudio::Job::decode() {
    while (!capReached_ && !writeError_ && !cancelled()) {
        const int rc = av_read_frame(format_, packet_);
        if (rc < 0) {
            break;
        }
        if (packet_->stream_index != stream_) {
            av_packet_unref(packet_);
            continue;
        }
        // Copied now because the packet is released before its frames are received.
        packetPts_ = packet_->pts;
        const int sent = avcodec_send_packet(codec_, packet_);
        av_packet_unref(packet_);
        // A packet the decoder rejects is dropped and decoding continues with the next one, so a
        // damaged spot does not end the load.
        if (sent < 0) {
            FW_LOG(LOG_WARN, "audio-log:avcodec_send_packet < 0");
            continue;
        }
        receiveFrames();
    }
    if (capReached_ || writeError_ || cancelled()) {
        return;
    }
    // The end of the file: what the decoder and the resampler still hold.
    packetPts_ = AV_NOPTS_VALUE;
    // A null packet puts the decoder into draining mode. The decoder is emptied before the
    // resampler, as its last frames still have to pass through it.
    if (avcodec_send_packet(codec_, nullptr) >= 0) {
        receiveFrames();
    }
    if (swr_ != nullptr && !capReached_ && !writeError_) {
        convertAndWrite(nullptr, 0);
    }
}

// Takes out the frames that are ready, since one packet may yield none or several. EAGAIN means
// the decoder wants more input, and EOF that draining is done.
void LoadAudio::Job::receiveFrames() {
    for (;;) {
        // Decoding gets an equal share of the first 0.9. A forward load can reach 0.9 here, while
        // a reversed stereo load has three passes and stops at 0.3.
        progress(std::min(1.0, converted_ / totalSamples_) / passes_ * 0.9);
        const int rc = avcodec_receive_frame(codec_, frame_);
        if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) {
            return;
        }
        if (rc < 0) {
            FW_LOG(LOG_ERROR, "audio-log:avcodec_receive_frame:%d %s", rc, errorText(rc).c_str());
            return;
        }
        handleFrame(frame_);
        av_frame_unref(frame_);
        if (capReached_ || writeError_) {
            return;
        }
    }
}

// Times the frame, cuts off what lies before the range and passes the rest to the resampler. A
// frame without any usable time is dropped, as its place relative to the cut is unknown.
void LoadAudio::Job::handleFrame(AVFrame* frame) {
    int64_t pts = frame->pts;
    if (pts == AV_NOPTS_VALUE) {
        pts = nextPts_ != AV_NOPTS_VALUE ? nextPts_ : packetPts_;
    }
    if (pts == AV_NOPTS_VALUE) {
        FW_LOG(LOG_ERROR, "audio-log:audio pts invalid");
        return;
    }
    if (frame->sample_rate <= 0 || frame->nb_samples <= 0) {
        return;
    }
    // Updated before the frame can be skipped, so that a following frame without a timestamp is
    // still placed correctly.
    nextPts_ = pts + av_rescale_q(frame->nb_samples, AVRational{1, frame->sample_rate}, timeBase_);
    int skip = 0;
    if (pts < startPts_) {
        if (nextPts_ <= startPts_) {
            return;  // wholly before the cut
        }
        // The frame straddles the cut: keep it from the sample at the cut on.
        const double skipSec = static_cast<double>(startPts_ - pts) * av_q2d(timeBase_);
        // With a time base of 1/48000, a frame of 1024 samples at pts 9600 and a cut at 10000, the
        // first 400 samples are skipped and 624 kept.
        skip = static_cast<int>(std::llround(skipSec * frame->sample_rate));
        // Rounding can bring the skip up to the full frame, which leaves nothing to convert.
        if (skip >= frame->nb_samples) {
            return;
        }
    }
    if (!configureResampler(frame)) {
        return;
    }
    const int bytes = av_get_bytes_per_sample(static_cast<AVSampleFormat>(frame->format));
    const int inChannels = frame->ch_layout.nb_channels;
    const bool planar = av_sample_fmt_is_planar(static_cast<AVSampleFormat>(frame->format)) != 0;
    // Planar audio has one pointer per channel, interleaved audio a single one. Skipping 400
    // samples of 16-bit stereo therefore moves each plane by 800 bytes, or the one interleaved
    // buffer by 1600.
    std::vector<const uint8_t*> input(planar ? static_cast<size_t>(inChannels) : 1);
    for (size_t i = 0; i < input.size(); ++i) {
        input[i] = frame->extended_data[i] + static_cast<size_t>(skip) * bytes * (planar ? 1 : inChannels);
    }
    convertAndWrite(input.data(), frame->nb_samples - skip);
}

// Keeps one resampler as long as the input form stays the same and rebuilds it when format, rate
// or layout changes within the stream. The output side is fixed to `layout_`, planar float and the
// store rate, so the number of files never changes during a load.
bool LoadAudio::Job::configureResampler(AVFrame* frame) {
    if (frame->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC) {
        const int count = frame->ch_layout.nb_channels;
        av_channel_layout_uninit(&frame->ch_layout);
        av_channel_layout_default(&frame->ch_layout, count);
    }
    if (swr_ != nullptr && frame->format == swrFormat_ && frame->sample_rate == swrRate_ &&
        av_channel_layout_compare(&frame->ch_layout, &swrLayout_) == 0) {
        return true;
    }
    swr_free(&swr_);
    if (swr_alloc_set_opts2(&swr_, &layout_, AV_SAMPLE_FMT_FLTP, kStoreRateHz, &frame->ch_layout,
                            static_cast<AVSampleFormat>(frame->format), frame->sample_rate, 0, nullptr) < 0 ||
        swr_init(swr_) < 0) {
        FW_LOG(LOG_ERROR, "audio-log:swr_convert_frame failed");
        // Left null on failure, so this frame is dropped and the next one tries to set up a
        // resampler again.
        swr_free(&swr_);
        return false;
    }
    swrFormat_ = frame->format;
    swrRate_ = frame->sample_rate;
    av_channel_layout_uninit(&swrLayout_);
    av_channel_layout_copy(&swrLayout_, &frame->ch_layout);
    return true;
}

void LoadAudio::Job::convertAndWrite(const uint8_t** input, int count) {
    // The room covers what the resampler may still hold as well as the new input, plus a small
    // margin. The planes are members so that their memory is reused between frames.
    const int room = swr_get_out_samples(swr_, count) + 32;
    std::vector<uint8_t*> output(channels_);
    for (size_t c = 0; c < channels_; ++c) {
        planes_[c].resize(static_cast<size_t>(room));
        output[c] = reinterpret_cast<uint8_t*>(planes_[c].data());
    }
    const int n = swr_convert(swr_, output.data(), room, input, input == nullptr ? 0 : count);
    if (n < 0) {
        FW_LOG(LOG_ERROR, "audio-log:swr_convert_frame failed");
        return;
    }
    for (size_t c = 0; c < channels_ && n > 0; ++c) {
        processChannel(c, planes_[c].data(), n);
    }
    converted_ += n;
}

// Sends one channel's samples through its speed unit, if any, to its file. The rate unit returns a
// frame of its own or null, while the tempo unit fills the frame it is given; both frames are
// freed here.
void LoadAudio::Job::processChannel(size_t channel, const float* samples, int count) {
    switch (speedMode_) {
        case SpeedMode::None:
            writeChannel(channel, samples, count);
            break;
        case SpeedMode::Rate: {
            AVFrame* out = rateUnits_[channel]->audioSpeedFilter(samples, count, false);
            if (out != nullptr) {
                writeChannel(channel, reinterpret_cast<const float*>(out->data[0]), out->nb_samples);
                av_frame_free(&out);
            }
            break;
        }
        case SpeedMode::Tempo: {
            AVFrame* out = newMonoFrame();
            if (out != nullptr) {
                tempoUnits_[channel]->process(samples, count, clip_.speed, out);
                writeChannel(channel, reinterpret_cast<const float*>(out->data[0]), out->nb_samples);
                av_frame_free(&out);
            }
            break;
        }
    }
}

// Writes up to the cap and discards the rest. With a cap of 441000 and 440500 samples written, a
// chunk of 1024 adds 500 and sets `capReached_`. It does not test that flag itself, because the
// remaining channels still have to be filled to the same length.
void LoadAudio::Job::writeChannel(size_t channel, const float* samples, int count) {
    if (count <= 0 || samples == nullptr || writeError_) {
        return;
    }
    int64_t take = count;
    if (static_cast<double>(written_[channel] + count) > cap_) {
        take = std::max<int64_t>(0, static_cast<int64_t>(std::trunc(cap_ - static_cast<double>(written_[channel]))));
        capReached_ = true;
    }
    // The writer takes a size in bytes, 4 per float sample.
    if (take > 0 && writers_[channel]->write(samples, static_cast<int32_t>(take * 4)) < 0) {
        FW_LOG(LOG_ERROR, "audio-log:wavWrite error");
        writeError_ = true;
        return;
    }
    written_[channel] += take;
}

// Brings out the samples the speed units still hold, which would otherwise be missing from the
// clip's end. Channels already at the cap take nothing more. Has to run after the last chunk and
// before the writers close.
void LoadAudio::Job::finishSpeed() {
    const float none = 0.0f;
    for (size_t c = 0; c < channels_ && !writeError_; ++c) {
        AVFrame* out = nullptr;
        if (speedMode_ == SpeedMode::Rate) {
            // With a count of 0 there are no samples to read; the address only gives the call a
            // non-null pointer.
            out = rateUnits_[c]->audioSpeedFilter(&none, 0, true);
        } else if (speedMode_ == SpeedMode::Tempo) {
            out = newMonoFrame();
            if (out != nullptr) {
                tempoUnits_[c]->flush(out);
            }
        }
        if (out != nullptr) {
            writeChannel(c, reinterpret_cast<const float*>(out->data[0]), out->nb_samples);
            av_frame_free(&out);
        }
    }
}

// Writes a second file per channel by walking the first from its end, reversing the samples inside
// each chunk. Only one chunk is in memory at a time, whatever the length of the clip.
bool LoadAudio::Job::reverseFiles() {
    std::vector<float> chunk(kReverseChunkBytes / 4);
    for (size_t c = 0; c < channels_; ++c) {
        reversedNames_.push_back(makeCacheFilePath(folder_, WAV_PREFIX));
        made_.push_back(reversedNames_.back());
        WavReader reader;
        WavWriter writer;
        if (!reader.open(names_[c]) || reversedNames_.back().empty() ||
            !writer.open(reversedNames_.back(), kStoreRateHz, 1, 32)) {
            FW_LOG(LOG_ERROR, "audio-log: cannot reverse %s", names_[c].c_str());
            return false;
        }
        const int64_t size = reader.dataSize() / 4 * 4;
        int64_t offset = size;
        while (offset > 0) {
            if (cancelled()) {
                return false;
            }
            // The odd remainder is taken first, so the later offsets are whole chunks: 100000
            // bytes are read as 18080 at 81920, then 40960 at 40960, then 40960 at 0.
            const int64_t bytes = offset % kReverseChunkBytes != 0 ? offset % kReverseChunkBytes : kReverseChunkBytes;
            offset -= bytes;
            reader.seek(offset);
            const int64_t got = reader.read(chunk.data(), bytes);
            const auto samples = static_cast<size_t>(std::max<int64_t>(0, got) / 4);
            std::reverse(chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(samples));
            if (writer.write(chunk.data(), static_cast<int32_t>(samples * 4)) < 0 || got != bytes) {
                FW_LOG(LOG_ERROR, "audio-log: wavWrite error");
                return false;
            }
            if (offset > 0) {
                // The added 1 stands for the finished decoding pass. For stereo, channel 0 moves
                // from 0.3 to 0.6 and channel 1 from 0.6 to 0.9.
                progress((std::min(1.0, 1.0 - static_cast<double>(offset) / static_cast<double>(size)) +
                          static_cast<double>(c) + 1.0) /
                         passes_ * 0.9);
            }
        }
        writer.close();
    }
    return true;
}

// Builds one track with a single piece per channel. On a cancel it returns before `made_` is
// cleared; the finished pieces release their files, and `run` deletes the others by name.
void LoadAudio::Job::makeTracks(std::vector<std::unique_ptr<WavTrack>>& tracks) {
    for (size_t c = 0; c < channels_; ++c) {
        auto track = std::make_unique<WavTrack>();
        track->setVolume(clip_.audio->getVolume());
        track->sourcePath = path_;
        track->sampleRate = kStoreRateHz;
        const AVChannel channel = av_channel_layout_channel_from_index(&layout_, static_cast<unsigned>(c));
        // The id is a single bit, so channel position 1 gives 2. Positions from 31 on do not fit a
        // positive int32 and give 0.
        track->channelId = channel >= 0 && channel < 31 ? static_cast<int32_t>(1u << channel) : 0;
        char name[32] = {};
        if (channel >= 0 && av_channel_name(name, sizeof(name), channel) > 0) {
            track->channelName = name;
        }
        auto files = std::make_shared<FileNameManage>();
        const std::string thumb = makeCacheFilePath(folder_, THUMB_PREFIX);
        files->setPaths(reverse_ ? reversedNames_[c] : names_[c], thumb);
        // Thumbs share the last tenth of the progress: for stereo, channel 1 at half way reports
        // 0.9 + 1.5 / 2 * 0.1 = 0.975.
        owner_.thumbWriter_.progressCallback = [this, c](double p) {
            progress(0.9 + (std::min(1.0, p) + static_cast<double>(c)) / static_cast<double>(channels_) * 0.1);
        };
        if (!owner_.thumbWriter_.generate(*files, &owner_.cancel_)) {
            if (cancelled()) {
                return;
            }
            // A thumb that fails without a cancel is only logged; the track is still made, as its
            // audio is complete.
            FW_LOG(LOG_ERROR, "audio-log:generateWavThumb error");
        }
        auto piece = std::make_shared<WavClip>();
        piece->length = written_[c];
        piece->files = std::move(files);
        track->appendClip(std::move(piece));
        tracks.push_back(std::move(track));
    }
    // The pieces own the files they read from now; the forward files of a reversed load are
    // not needed any more.
    made_.clear();
    if (reverse_) {
        for (const std::string& name : names_) {
            unlink(name.c_str());
        }
    }
}

// ---- LoadAudio ----

LoadAudio::~LoadAudio() {
    cancel();
}

// Blocks until the worker has ended, and callbacks may still arrive meanwhile. A callback that
// waits for the cancelling thread would therefore deadlock.
void LoadAudio::cancel() {
    cancel_.store(true);
    // From the worker's own callbacks the flag is all that can be done: the worker ends after
    // the callback returns and is joined by the next load or the destructor.
    if (worker_.joinable() && worker_.get_id() != std::this_thread::get_id()) {
        worker_.join();
    }
}

const char* AudioLoadFailureText(AudioLoadFailure failure) {
    switch (failure) {
        case AudioLoadFailure::None:
            return "none";
        case AudioLoadFailure::NotAMediaClip:
            return "not a media clip";
        case AudioLoadFailure::NoAudioStream:
            return "no audio stream";
        case AudioLoadFailure::TooManyChannels:
            return "too many channels";
        case AudioLoadFailure::Unreadable:
            return "unreadable";
        case AudioLoadFailure::MissingFile:
            return "missing file";
        case AudioLoadFailure::NoCacheFolder:
            return "no cache folder";
        case AudioLoadFailure::WriteFailed:
            return "cache file not written";
        case AudioLoadFailure::Cancelled:
            return "cancelled";
        case AudioLoadFailure::Busy:
            return "busy";
    }
    return "unknown";
}

// Returns false for a clip it refuses, with the reason in `failure_` and without calling the
// result callback. True means only that the worker started; the outcome then comes through the
// callback. A load still running is cancelled and joined first.
bool LoadAudio::load(BlockBase* block, WavSequence* sequence, double value, AudioCutType cutType) {
    // The worker cannot join itself, and assigning a new thread to one that is still joinable
    // would terminate the program.
    if (worker_.joinable() && worker_.get_id() == std::this_thread::get_id()) {
        FW_LOG(LOG_ERROR, "audio-log:LoadAudio::load called from its own report");
        failure_.store(AudioLoadFailure::Busy);
        return false;
    }
    cancel();
    const ClipAttributes clip = findAttributes(block);
    if (sequence == nullptr || clip.media == nullptr || clip.speed == nullptr || clip.audio == nullptr) {
        const bool silent = clip.media != nullptr && clip.media->GetBastAudioTrack() == nullptr;
        FW_LOG(LOG_ERROR, "audio-log:LoadAudio::load: %s", silent ? "the media file holds no audio stream"
                                                                   : "not a media clip with speed and audio attributes");
        failure_.store(silent ? AudioLoadFailure::NoAudioStream : AudioLoadFailure::NotAMediaClip);
        return false;
    }
    const std::string path = clip.media->GetPath();
    sequence->setSourcePath(path);
    const std::string folder = sequence->getTempFolder();
    if (folder.empty() || !Directory::pathExists(folder)) {
        FW_LOG(LOG_WARN, "audio-log:cacheFilePath  fail: %s", folder.c_str());
        failure_.store(AudioLoadFailure::NoCacheFolder);
        return false;
    }
    if (!FileExists(path)) {
        FW_LOG(LOG_WARN, "fileName  fail: %s", path.c_str());
        failure_.store(AudioLoadFailure::MissingFile);
        return false;
    }
    failure_.store(AudioLoadFailure::None);
    // Reached only after all checks passed, so a refused load leaves the sequence's tracks in
    // place.
    sequence->setTracks({});
    // Cleared only now, after the previous worker was joined and before the new one starts;
    // otherwise the old job could miss its cancel or the new one would stop at once.
    cancel_.store(false);
    worker_ = std::thread([this, sequence, clip, cutType, value] {
        pthread_setname_np(pthread_self(), "fw-audio-load");
        Job job(*this, *sequence, clip, cutType, value);
        job.run();
    });
    return true;
}
